/*
 * Lays out the preview window's tool bar, page thumbnails, sheet view and options panel, and
 * carries print jobs from an element to the preview, a printer or a PDF file. PreviewElement keeps
 * its element in element_, and reprinting, the options panel and the context menu work on that
 * stored element afterwards. An element prints itself into preview_, whose job signals fill the
 * thumbnails unless DirectPrint is set. Both ways to paper go through withOutputDevice, which owns
 * the device, so the preview must let go of it before the work function returns.
 */
#include "PreviewPage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "widgets/UserMessages.h"
#include "widgets/MenuActions.h"
#include "FmMain.h"
#include "Option.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/OpenBookFiles.h"
#include "widgets/preview/PrintPreview.h"

namespace zq {

namespace {

constexpr int kPanelWidth = 160;
// Taken off the list's width to get the thumbnail width: 160 - 68 leaves pictures 92 pixels wide.
constexpr int kThumbMargin = 68;
// These two are positions in ZoomBox's list, not percentages, and have to follow any change in the
// order of its entries.
constexpr int kZoom100 = 1;
constexpr int kZoomWhole = 6;

// The arrow keys leave the zoom box for the preview.
class TZoomBoxKeys : public QObject
{
public:
    TZoomBoxKeys(QWidget *target, QObject *parent) : QObject(parent), target_(target) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true swallows the key, so the first arrow press moves the focus and leaves the
        // zoom choice alone. When the target takes no focus, the box handles the arrow itself.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) &&
                target_->focusPolicy() != Qt::NoFocus) {
                target_->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *target_;
};

// Replaces the characters that Windows forbids in file names, so the title "A/B:1" is offered as
// "A_B_1.pdf". An empty title still gets a usable name.
QString pdfFileName(const QString &name)
{
    QString file = name;
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        file.replace(c, QLatin1Char('_'));
    return (file.isEmpty() ? QStringLiteral("打印") : file) + QStringLiteral(".pdf");
}

} // namespace

TPreviewPage::TPreviewPage(TFmMain *window) : QWidget(nullptr), window_(window)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    AcPreviewprint = bar->addAction(QStringLiteral("打印..."));
    bar->addSeparator();
    AcPageSet = bar->addAction(QStringLiteral("页面设置"));
    AcViewByDesignPrintLayer = bar->addAction(QStringLiteral("布局视图"));
    AcViewByDesignPrintLayer->setCheckable(true);
    bar->addSeparator();
    AcZoomtoFit = bar->addAction(QStringLiteral("整页"));
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("显示比例:"), bar));
    ZoomBox = new QComboBox(bar);
    // Percentages read as a Chinese desktop writes them: the sign after the number.
    ZoomBox->addItems({QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("150%"),
                       QStringLiteral("200%"), QStringLiteral("页宽"), QStringLiteral("页高"),
                       QStringLiteral("整页")});
    ZoomBox->setCurrentIndex(kZoom100);
    bar->addWidget(ZoomBox);
    bar->addSeparator();
    // The close action belongs to the main window and is shared with this bar; when the window has
    // none by that name the bar goes without it.
    if (QAction *close = window_->Action(QStringLiteral("acClosePreview")))
        bar->addAction(close);
    layout->addWidget(bar);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    LThumbView = new QListWidget(splitter_);
    LThumbView->setViewMode(QListView::IconMode);
    LThumbView->setFlow(QListView::TopToBottom);
    LThumbView->setMovement(QListView::Static);
    LThumbView->setResizeMode(QListView::Adjust);
    LThumbView->setWrapping(false);
    LThumbView->setFixedWidth(kPanelWidth);
    preview_ = new TPrintPreview(splitter_);
    // Has to agree with the zoom box's initial entry, as the constructor sets the two separately
    // and not through SetZoomChoice.
    preview_->SetZoom(100);
    if (QMargins margins; GlobalOption && GlobalOption->ReadPrintMargins(margins))
        preview_->SetMarginsMM(margins);
    PlPrintDocLayer = new QWidget(splitter_);
    PlPrintDocLayer->setFixedWidth(kPanelWidth + 90);
    auto *panelLayout = new QVBoxLayout(PlPrintDocLayer);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    // An empty host for the options frame that the element lends; ShowPrintLayer puts the frame in
    // and takes it out again.
    plDocLayer_ = new QWidget(PlPrintDocLayer);
    auto *docLayout = new QVBoxLayout(plDocLayer_);
    docLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(plDocLayer_, 1);
    BtApply = new QPushButton(QStringLiteral("应用"), PlPrintDocLayer);
    panelLayout->addWidget(BtApply);
    PlPrintDocLayer->hide();
    // Index 1 is the preview, the second widget put into the splitter, so it takes the extra width
    // while the side panels keep their fixed one.
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);
    menu_ = new QMenu(this);
    preview_->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(AcPreviewprint, &QAction::triggered, this, [this] { PrintStoredPages(); });
    connect(AcPageSet, &QAction::triggered, this, [this] { PageSetup(element_); });
    connect(AcViewByDesignPrintLayer, &QAction::triggered, this, [this] { ShowPrintLayer(); });
    connect(AcZoomtoFit, &QAction::triggered, this, [this] { SetZoomChoice(kZoomWhole); });
    connect(BtApply, &QPushButton::clicked, this, [this] { ApplyPrintLayer(); });
    // activated comes from the user's choice and not from setCurrentIndex, so SetZoomChoice can
    // set the box without being called again.
    connect(ZoomBox, &QComboBox::activated, this, [this](int index) { SetZoomChoice(index); });
    ZoomBox->installEventFilter(new TZoomBoxKeys(preview_, ZoomBox));
    // A double click toggles: from exactly 100% to the whole page, and from any other zoom back to
    // 100%.
    connect(preview_, &TPrintPreview::SheetDoubleClicked, this, [this] {
        SetZoomChoice(preview_->ZoomState() == zsZoomOther && preview_->Zoom() == 100 ? kZoomWhole
                                                                                      : kZoom100);
    });
    connect(preview_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { contextMenu(pos); });
    // Sizes the thumbnails to the job's paper before any page arrives. With a width of 92 and
    // paper of 210 by 297 units the height is 297 * 92 / 210 = 130. The product is formed in 64
    // bits, and the lower bounds keep the width usable and the divisor above zero.
    connect(preview_, &TPrintPreview::JobBegun, this, [this] {
        if (preview_->DirectPrint)
            return;
        const int w = std::max(16, LThumbView->width() - kThumbMargin);
        LThumbView->setIconSize(
            QSize(w, int(qint64(preview_->PaperHeight()) * w / std::max(1, preview_->PaperWidth()))));
        // syncThumbnails keeps the pictures it finds, so the old job's pictures must go here or
        // they would stand for the new pages.
        LThumbView->clear();
    });
    // Thumbnails are added in batches of four: a ten-page job updates the list at 4 and 8 pages,
    // and JobEnded adds the last two. User input is held back while events run, so a click can't
    // start another job in the middle of this one.
    connect(preview_, &TPrintPreview::PageFinished, this, [this] {
        if (preview_->DirectPrint)
            return;
        const int pages = preview_->GetTotalPages();
        if (pages == 0 || pages % 4 == 0) {
            syncThumbnails(pages);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    });
    connect(preview_, &TPrintPreview::JobEnded, this, [this] {
        if (preview_->DirectPrint)
            return;
        syncThumbnails(preview_->GetTotalPages());
        showPageCount();
    });
    // Rows count from 0 and pages from 1. Clearing the list reports row -1, which must not reach
    // the preview.
    connect(LThumbView, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            preview_->SetCurrentPage(row + 1);
    });
    // The way back from preview to list. Comparing with the current row first stops the two
    // handlers from calling each other in turn.
    connect(preview_, &TPrintPreview::Changed, this, [this] {
        const int row = preview_->CurrentPage() - 1;
        if (row >= 0 && row < LThumbView->count() && LThumbView->currentRow() != row)
            LThumbView->setCurrentRow(row);
    });
}

// Runs before QWidget deletes its children, so a frame still in the panel is released and not
// destroyed along with the page.
TPreviewPage::~TPreviewPage()
{
    // The options frame belongs to its element.
    for (QWidget *child : plDocLayer_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setParent(nullptr);
}

// Brings the list to count entries by dropping surplus ones from the end and drawing those that
// are missing. Entries already present aren't drawn again, which keeps the repeated calls during a
// job cheap.
void TPreviewPage::syncThumbnails(int count)
{
    // takeItem hands the item over to the caller, so it has to be deleted here.
    while (LThumbView->count() > count)
        delete LThumbView->takeItem(LThumbView->count() - 1);
    const QSize icon = LThumbView->iconSize();
    for (int i = LThumbView->count(); i < count && i < preview_->Pages().Count(); ++i) {
        QPixmap pixmap(icon);
        pixmap.fill(Qt::white);
        {
            // The inner block ends the painter before the pixmap is made into an icon. The page is
            // drawn one pixel inside the edge, leaving room for the black frame: a 92 by 130
            // picture holds a page of 90 by 128.
            QPainter painter(&pixmap);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            DrawPage(painter, QRect(1, 1, icon.width() - 2, icon.height() - 2), preview_->GetPage(i + 1),
                     QSize(preview_->PaperWidth(), preview_->PaperHeight()), false);
            painter.setPen(Qt::black);
            painter.drawRect(0, 0, icon.width() - 1, icon.height() - 1);
        }
        auto *item = new QListWidgetItem(QIcon(pixmap), QString::number(i + 1));
        item->setTextAlignment(Qt::AlignHCenter);
        LThumbView->addItem(item);
    }
    const int row = preview_->CurrentPage() - 1;
    if (row >= 0 && row < LThumbView->count())
        LThumbView->setCurrentRow(row);
}

void TPreviewPage::showPageCount()
{
    window_->SetStatusText(Format(QStringLiteral("共计%d页"), {preview_->GetTotalPages()}));
}

void TPreviewPage::SetZoomChoice(int index)
{
    // Matches the first four entries of the zoom box; entries 4, 5 and 6 are fitted sizes and go
    // through SetZoomState.
    static constexpr int percents[] = {50, 100, 150, 200};
    if (index < 0 || index > kZoomWhole)
        return;
    // Needed for calls that don't come from the box, such as the tool bar's whole-page action and
    // the double click.
    ZoomBox->setCurrentIndex(index);
    if (index < 4)
        preview_->SetZoom(percents[index]);
    else
        preview_->SetZoomState(index == 4 ? zsZoomToWidth : index == 5 ? zsZoomToHeight : zsZoomToFit);
}

// DirectPrint must be set before the element prints, since the job handlers read it to decide
// whether the thumbnails change. It is cleared afterwards so that later jobs fill the preview
// again.
bool TPreviewPage::print(IPrintAble *printable, bool direct)
{
    preview_->DirectPrint = direct;
    previewJob_ = !direct;
    const HResult r =
        RunWithUser([&] { return printable->Print(preview_, window_->GetProgressCallback().get()); });
    preview_->DirectPrint = false;
    previewJob_ = false;
    return Succeeded(r);
}

void TPreviewPage::Reprint()
{
    if (auto printable = query<IPrintAble>(element_)) {
        print(printable.get(), false);
        showPageCount();
    }
}

// An element that can't print is turned away before anything changes, so the earlier preview
// stays. element_ has to be stored before ShowPrintLayer, which takes its options frame from
// there.
bool TPreviewPage::PreviewElement(const Ref<IInterface> &element)
{
    auto printable = query<IPrintAble>(element);
    if (!printable || !printable->CanPrint())
        return false;
    element_ = element;
    preview_->DirectPrint = false;
    window_->ShowPreviewPage();
    ShowPrintLayer();
    window_->setWindowTitle(Format(QStringLiteral("%s(预览)"), {printable->GetPrintTitle()}));
    print(printable.get(), false);
    showPageCount();
    preview_->setFocus();
    return true;
}

// Hands work the device plus the printer, which is null on the PDF path, and returns work's
// result. The device is a local object and ends with this call.
bool TPreviewPage::withOutputDevice(const QString &title,
                                    const std::function<bool(QPagedPaintDevice *, QPrinter *)> &work,
                                    bool dialog)
{
    if (IsPrinterInstalled()) {
        QPrinter printer(QPrinter::HighResolution);
        if (SetUpPrinter)
            SetUpPrinter(printer);
        return work(&printer, &printer);
    }
    // No printer: the pages go to a PDF file.
    const QString file =
        ChoosePdfFile ? ChoosePdfFile(title)
                      : QFileDialog::getSaveFileName(window_, QStringLiteral("打印到PDF文件"),
                                                     pdfFileName(title), QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty name means the user cancelled, so no message follows.
    if (file.isEmpty())
        return false;
    // The check comes before the writer is made, so a refused file isn't opened for writing.
    if (const QString refusal = OpenBookFileRefusal(file); !refusal.isEmpty()) {
        if (GlobalProgram)
            GlobalProgram->MessageBox(refusal, title, MB_ICONERROR);
        return false;
    }
    QPdfWriter writer(file);
    writer.setCreator(QGuiApplication::applicationDisplayName());
    // On this path false is reported as a failed write. Cancelling the print dialog can't end up
    // here, because PrintStoredPages opens that dialog when it was given a printer.
    const bool done = work(&writer, nullptr);
    if (!done && GlobalProgram)
        GlobalProgram->MessageBox(Format(QStringLiteral("无法写入文件 %s。"), {file}), title, MB_ICONERROR);
    return done;
}

bool TPreviewPage::PrintElement(const Ref<IInterface> &element)
{
    auto printable = query<IPrintAble>(element);
    if (!printable || !printable->CanPrint())
        return false;
    const QString title = printable->GetPrintTitle();
    return withOutputDevice(
        title,
        [&](QPagedPaintDevice *device, QPrinter *) {
            // Tied to the SetPrinter(nullptr) below: without it the preview would keep a pointer
            // to a device that is gone.
            preview_->SetPrinter(device);
            preview_->PrintJobTitle = title;
            const bool done = print(printable.get(), true);
            preview_->SetPrinter(nullptr);
            return done;
        },
        false);
}

// Prints the pages the preview already holds and has the element print again when the paper
// changes in the dialog. On the PDF path there is no dialog and the whole range is written.
void TPreviewPage::PrintStoredPages()
{
    auto printable = query<IPrintAble>(element_);
    if (!printable || preview_->GetTotalPages() == 0)
        return;
    const QString title = printable->GetPrintTitle();
    withOutputDevice(
        title,
        [&](QPagedPaintDevice *device, QPrinter *printer) {
            preview_->SetPrinter(device);
            preview_->DirectPrint = false;
            preview_->PrintJobTitle = title;
            int from = 1;
            int to = preview_->GetTotalPages();
            if (printer) {
                // Gives the dialog the preview's paper to start from; paper and landscape are
                // noted first, to tell afterwards whether the user changed them.
                preview_->ApplyPaperToPrinter();
                const QSize paper(preview_->PaperWidth(), preview_->PaperHeight());
                const bool landscape = preview_->Landscape();
                QPrintDialog dialog(printer, window_);
                dialog.setOptions(QAbstractPrintDialog::PrintPageRange |
                                  QAbstractPrintDialog::PrintSelection);
                dialog.setMinMax(1, preview_->GetTotalPages());
                dialog.setFromTo(1, preview_->GetTotalPages());
                const bool accepted =
                    RunPrintDialog ? RunPrintDialog(dialog) : dialog.exec() == QDialog::Accepted;
                if (!accepted) {
                    preview_->SetPrinter(nullptr);
                    return false;
                }
                // Takes over the paper chosen in the dialog. Another size or orientation makes the
                // stored pages unfit, so the element is laid out again before printing.
                preview_->ReadPaperFromPrinter();
                if (preview_->Landscape() != landscape ||
                    QSize(preview_->PaperWidth(), preview_->PaperHeight()) != paper)
                    Reprint();
                preview_->SetPrinter(device);
                // A selection stands for the page now shown in the preview; a page range takes the
                // dialog's own numbers.
                if (printer->printRange() == QPrinter::Selection) {
                    from = to = preview_->CurrentPage();
                } else if (printer->printRange() == QPrinter::PageRange) {
                    from = printer->fromPage();
                    to = printer->toPage();
                }
            }
            const bool done = preview_->PrintPages(from, to);
            preview_->SetPrinter(nullptr);
            return done;
        },
        true);
}

// A result of 0 means the setup was accepted. The redraw goes through Reprint and so concerns
// element_, and it is left out while the preview isn't shown.
void TPreviewPage::PageSetup(const Ref<IInterface> &element)
{
    int result = 1;
    if (auto layer = query<IPrintLayerAble>(element))
        result = AskUserForPageSetup(layer->PaperSetting());
    else
        result = preview_->PageSetupDialog();
    if (result == 0 && window_->IsPreviewShown())
        Reprint();
}

void TPreviewPage::ShowPrintLayer()
{
    // Releases the previous element's frame first, both to leave its ownership alone and to empty
    // the host for the next one.
    for (QWidget *child : plDocLayer_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setParent(nullptr);
    auto layer = query<IPrintLayerAble>(element_);
    QWidget *frame = AcViewByDesignPrintLayer->isChecked() && layer ? layer->GetPrintOptionsFrame() : nullptr;
    if (!frame) {
        PlPrintDocLayer->hide();
        return;
    }
    // Changing a widget's parent hides it, hence the show() after it is placed. Synchronize then
    // gets 0 for opening the panel, where ApplyPrintLayer passes 1.
    frame->setParent(plDocLayer_);
    plDocLayer_->layout()->addWidget(frame);
    frame->show();
    if (auto sync = layer->GetPrintOptionsSync())
        sync->Synchronize(0, window_->GetProgressCallback().get());
    PlPrintDocLayer->show();
}

void TPreviewPage::ApplyPrintLayer()
{
    auto layer = query<IPrintLayerAble>(element_);
    if (!layer)
        return;
    // Comes before Reprint so that the element has handled the panel's settings when it prints.
    if (auto sync = layer->GetPrintOptionsSync())
        sync->Synchronize(1, window_->GetProgressCallback().get());
    Reprint();
}

void TPreviewPage::contextMenu(const QPoint &pos)
{
    // The menu is built anew for each request. popup returns at once, so the menu has to be a
    // member that outlives this call.
    menu_->clear();
    auto menu = query<IContextMenuAble>(element_);
    if (!menu)
        return;
    TMenuItemDynArray items;
    // The callback handed to the items redraws the preview and then has the window show the
    // current element again.
    menu->GetMenuItems(items, IPrintAble::IID, [this] {
        Reprint();
        window_->ShowCurrentElement(false);
    });
    AddMenuItems(menu_, items);
    if (!menu_->isEmpty())
        menu_->popup(preview_->mapToGlobal(pos));
}

} // namespace zq
