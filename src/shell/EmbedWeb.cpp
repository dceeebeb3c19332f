/*
 * Shows HTML pages the program writes and hands each followed link to the window's hook before
 * acting on it. A mouse press records the anchor's own text, the click that follows sends it
 * through FollowLink to the hook, and Navigate runs if cancel stays false. Page writes, the blank
 * page included, go through WriteHtml, which also reapplies the text size. loadResource answers a
 * page's requests from the resource library, draws its bar codes and refuses other addresses.
 */
#include "EmbedWeb.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "framework/comm/BarCode.h"
#include "framework/comm/ResourceLibrary.h"

namespace zq {

namespace {

// Text sizes relative to the normal one.
constexpr qreal kZoomFactors[] = {0.75, 0.875, 1.0, 1.25, 1.5};

// A browser hands a link over with its scheme in lower case; folder pages write "Vantis:".
QString withLowerCaseScheme(const QString &link)
{
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    // Without a colon, with one at position 0, or with a first character that is no ASCII letter,
    // there is no scheme and the text goes back unchanged.
    if (colon <= 0 || !link.at(0).isLetter() || link.at(0).unicode() > 127)
        return link;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = link.at(i);
        const bool ascii = c.unicode() < 128 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.');
        if (!ascii)
            return link;
    }
    // The part after the colon keeps its case: "Vantis:Open?ID=A" becomes "vantis:Open?ID=A".
    return link.left(colon).toLower() + link.mid(colon);
}

} // namespace

TEmbeddedWB::TEmbeddedWB(QWidget *parent) : QTextBrowser(parent)
{
    // Following a link itself would replace the page by the link's target.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Taken before any zoom, so every size is computed from the same base and repeated zooming
    // does not add up. A font set in pixels gives -1 here, which makes applyZoom do nothing.
    basePointSize_ = document()->defaultFont().pointSizeF();
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // The click hands the link over percent-encoded: the pressed anchor keeps its own text.
        QString link = pressedLink_;
        // Cleared at once, so that a later activation by keyboard does not reuse the link of an
        // old press.
        pressedLink_.clear();
        if (link.isEmpty())
            link = QUrl::fromPercentEncoding(url.toEncoded());
        FollowLink(link);
    });
}

void TEmbeddedWB::FollowLink(const QString &text)
{
    const QString link = withLowerCaseScheme(text);
    bool cancel = false;
    if (OnBeforeNavigate2)
        OnBeforeNavigate2(link, cancel);
    if (!cancel)
        Navigate(link);
}

void TEmbeddedWB::mousePressEvent(QMouseEvent *event)
{
    // A press beside a link stores an empty string; the click handler then falls back to the
    // decoded URL.
    pressedLink_ = anchorAt(event->position().toPoint());
    QTextBrowser::mousePressEvent(event);
}

void TEmbeddedWB::Navigate(const QString &url)
{
    if (url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        Clear();
        return;
    }
    const QUrl target(url);
    // When set, this hook gets every address but about:blank, whatever its scheme; the scheme
    // check below applies only without it.
    if (OnExternalLink) {
        OnExternalLink(target);
        return;
    }
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(target);
}

bool TEmbeddedWB::WriteHtml(const QString &html, bool)
{
    html_ = html;
    setHtml(html);
    applyZoom();
    return true;
}

bool TEmbeddedWB::WriteHtmlText(const QString &html, bool close)
{
    return WriteHtml(html, close);
}

void TEmbeddedWB::Clear()
{
    WriteHtml(QStringLiteral("<html></html>"));
}

QVariant TEmbeddedWB::loadResource(int type, const QUrl &name)
{
    if (IsResourceLibraryUrl(name)) {
        const QByteArray bytes = LoadResourceLibraryUrl(name);
        // A picture that is empty or cannot be decoded gives an invalid QVariant; other resource
        // types get the raw bytes.
        if (type == QTextDocument::ImageResource) {
            QImage image;
            if (!bytes.isEmpty() && image.loadFromData(bytes))
                return image;
            return {};
        }
        return bytes;
    }
    if (IsBarCodeUrl(name) && type == QTextDocument::ImageResource)
        return DrawEan13(name.path());
    // Pages hold record data: nothing else is fetched, neither from the network nor from disk.
    return {};
}

void TEmbeddedWB::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint global =
        event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0)) : event->globalPos();
    // On selected text, and without a menu of the window, the view's own menu.
    if (!popupMenu_ || textCursor().hasSelection()) {
        // The caller owns the menu Qt creates here, so the unique_ptr deletes it once exec
        // returns.
        std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
        if (menu)
            menu->exec(global);
        return;
    }
    bool handled = false;
    if (OnContextPopup)
        OnContextPopup(event->pos(), handled);
    if (handled)
        return;
    popupMenu_->popup(global);
}

void TEmbeddedWB::Copy()
{
    copy();
}

void TEmbeddedWB::SelectAll()
{
    selectAll();
}

bool TEmbeddedWB::Find()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容:"),
                                               QLineEdit::Normal, QString(), &ok);
    return ok && !text.isEmpty() && FindText(text);
}

bool TEmbeddedWB::FindText(const QString &text)
{
    if (find(text))
        return true;
    // Start again from the top once the end is reached.
    QTextCursor cursor = textCursor();
    // The first search runs from the cursor, which is how repeated calls step through the page. If
    // the text is nowhere in it, the cursor stays at the top.
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    return find(text);
}

void TEmbeddedWB::PrintTo(QPrinter *printer)
{
    document()->print(printer);
}

void TEmbeddedWB::Print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(&printer);
}

void TEmbeddedWB::PrintPreview()
{
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer, this);
    // The preview may ask for its pages again whenever its settings change, each time with the
    // printer to paint on.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintTo(p); });
    dialog.exec();
}

void TEmbeddedWB::PageSetup()
{
    QPrinter printer;
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
}

void TEmbeddedWB::SetZoom(int value)
{
    // The bound keeps zoom_ a valid index into kZoomFactors: 7 becomes 4 and -1 becomes 0.
    zoom_ = qBound(MinZoom, value, MaxZoom);
    applyZoom();
}

void TEmbeddedWB::applyZoom()
{
    if (basePointSize_ <= 0)
        return;
    QFont font = document()->defaultFont();
    // With a base of 10 points, zoom 0 gives 7.5 points and zoom 4 gives 15.
    font.setPointSizeF(basePointSize_ * kZoomFactors[zoom_]);
    document()->setDefaultFont(font);
}

} // namespace zq
