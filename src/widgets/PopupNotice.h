#pragma once
// A notice that slides up at the bottom-right corner of the screen, stays a while and slides
// away again. Its text can be a link that leads back into the program.
#include <functional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QToolButton;

namespace zq {

enum TPopupNoticeOption : int {
    msnAllowHyperlink = 0x01, // the text is a link; a click calls OnURLClick with the address
    msnCloseButton = 0x02,    // a small close button in the title bar
};

class TPopupNotice : public QWidget
{
public:
    TPopupNotice();

    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }
    QString Text() const { return text_; }
    void SetText(const QString &text) { text_ = text; }
    void SetURL(const QString &url) { url_ = url; }
    int Options() const { return options_; }
    void SetOptions(int options) { options_ = options; }
    // Without animation the notice appears and goes at once (tests, remote desktops).
    void SetAnimated(bool animated) { animated_ = animated; }

    std::function<void(const QString &url)> OnURLClick;

    // Shows the notice with the current title, text and options; true when it is up.
    bool ShowPopUp();
    void ClosePopUp();

    QLabel *TextLabel() const { return textLabel_; }
    QLabel *TitleLabel() const { return titleLabel_; }
    // The place where the notice rests while shown.
    QPoint RestPosition() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void applyContent();
    void slide(const QPoint &from, const QPoint &to, bool hideAtEnd);

    QString title_, text_, url_;
    int options_ = msnCloseButton;
    int showTime_ = 8000;
    bool animated_ = true;
    QLabel *titleLabel_;
    QLabel *textLabel_;
    QToolButton *closeButton_;
    QTimer stayTimer_;
    QPointer<QPropertyAnimation> animation_;
};

} // namespace zq
