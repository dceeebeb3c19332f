#pragma once
// The page view of the main window: HTML written by the program, internal links handed to the
// window before anything is followed, pictures of the resource library, copy, find, print,
// preview, page setup and five text sizes.
#include <functional>

#include <QPointer>
#include <QTextBrowser>

#include <QMenu>
class QPrinter;

namespace zq {

class TEmbeddedWB : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TEmbeddedWB(QWidget *parent = nullptr);

    // Told before a link is followed, with the link exactly as the page wrote it; setting
    // cancel keeps the page. Links that are not cancelled go to Navigate.
    std::function<void(const QString &url, bool &cancel)> OnBeforeNavigate2;
    // Before the window's menu pops up; setting handled suppresses it.
    std::function<void(const QPoint &pos, bool &handled)> OnContextPopup;
    // Opens addresses the view cannot show itself; by default the desktop's handler for web and
    // mail addresses, nothing for any other scheme.
    std::function<void(const QUrl &url)> OnExternalLink;

    void SetPopupMenu(QMenu *menu) { popupMenu_ = menu; }

    // "about:blank" empties the page; other addresses open outside the program.
    void Navigate(const QString &url);
    // Writes a page; close has no effect here (a written page is complete at once). True.
    bool WriteHtml(const QString &html, bool close = true);
    bool WriteHtmlText(const QString &html, bool close = true);
    void Clear();

    void Copy();
    void SelectAll();
    // Asks for a text and selects its next occurrence; false when none was found.
    bool Find();
    bool FindText(const QString &text);
    void Print();
    void PrintPreview();
    void PageSetup();
    void PrintTo(QPrinter *printer);

    // Text size 0 (smallest) to 4 (largest); 2 is the normal size.
    int GetZoom() const { return zoom_; }
    void SetZoom(int value);
    static constexpr int MinZoom = 0;
    static constexpr int MaxZoom = 4;

    // The link under a point of the viewport (the text the page wrote).
    QString LinkAt(const QPoint &pos) const { return anchorAt(pos); }
    // Follows a link as a click would (also used for keyboard activation); the link reaches the
    // navigation hook with its scheme in lower case, the rest exactly as written.
    void FollowLink(const QString &link);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyZoom();

    QPointer<QMenu> popupMenu_;
    QString pressedLink_;
    QString html_;
    qreal basePointSize_ = 0;
    int zoom_ = 2;
};

} // namespace zq
