#pragma once
// A balloon tip with a title, an icon and a text that points at a control or a screen point
// and closes after a time, on the user's next action, or never.
#include <functional>
#include <memory>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace zq {

enum TBalloonIconType { bNoIcon, bInfo, bWarning, bError };
enum TAutoCloseMode { acNone, acAction, acTimeOut, acAutoCalc };

// The tip window itself: frameless, never activated, drawn with a stem to its target point.
class TBalloonWindow : public QWidget
{
public:
    TBalloonWindow();
    void setContent(const QString &title, const QString &text, TBalloonIconType icon, const QColor &back,
                    const QFont &font, const QColor &textColor, int maxWidth);
    // Places the window so that its stem ends at the screen point.
    void pointAt(const QPoint &target);
    std::function<void()> onClicked;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutContent();

    QString title_, text_;
    TBalloonIconType icon_ = bInfo;
    QColor back_, textColor_;
    QFont font_;
    int maxWidth_ = -1;
    bool stemDown_ = true; // stem at the bottom edge (balloon above the point)
    int stemX_ = 20;
    QRect body_, titleRect_, textRect_;
};

class TzAPIBalloon : public QObject
{
public:
    explicit TzAPIBalloon(QObject *owner = nullptr);
    ~TzAPIBalloon() override;

    QString Title() const { return title_; }
    // An empty title is not accepted.
    void SetTitle(const QString &title);
    QStringList Prompt() const { return prompt_; }
    // A text that is blank after trimming is not accepted.
    void SetPrompt(const QStringList &lines);
    void SetPromptText(const QString &text) { SetPrompt(text.split(QLatin1Char('\n'))); }
    TBalloonIconType BalloonIcon() const { return icon_; }
    void SetBalloonIcon(TBalloonIconType icon) { icon_ = icon; }
    TAutoCloseMode AutoCloseMode() const { return mode_; }
    void SetAutoCloseMode(TAutoCloseMode mode) { mode_ = mode; }
    void SetTimeOut(int ms) { timeOut_ = ms; }

    std::function<void()> BeforeShow, AfterShow, AfterClose;
    std::function<void()> OnClick() const { return onClick_; }
    // A null handler is not accepted.
    void SetOnClick(std::function<void()> handler);

    void ShowAtControl(QWidget *control);
    void ShowAtPoint(int x, int y);
    void Hide();

    bool IsShowing() const { return shown_; }
    // The close timer as last prepared; running unless the mode is acNone.
    const QTimer &CloseTimer() const { return timer_; }
    // The timer's end: closes the balloon, or in acAction mode starts watching for the user.
    void TimerFired();
    // True once the grace period of acAction mode is over.
    bool IsWatchingInput() const { return watching_; }
    TBalloonWindow *Window() const { return window_.data(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PrepareTip();
    void showAt(const QPoint &target);
    void stopWatching();

    QString title_;
    QStringList prompt_;
    TBalloonIconType icon_ = bInfo;
    QColor back_;
    QFont font_;
    QColor fontColor_;
    TAutoCloseMode mode_ = acNone;
    int timeOut_ = 5000;
    int maxTipWidth_ = -1;
    std::function<void()> onClick_;

    QPointer<TBalloonWindow> window_;
    QTimer timer_;
    bool shown_ = false;
    bool watching_ = false;
    bool destroying_ = false;
    QMetaObject::Connection activeWindowConn_, focusConn_;
};

} // namespace zq
