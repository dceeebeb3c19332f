/*
 * Shows recorded pages on a scrollable sheet and runs the jobs that record them or send them to a
 * printer. A job starts in BeginDoc, moves on with NewPage and finishes in EndDoc. Pages are
 * either recorded as pictures in pages_, which the sheet paints and PrintPages can print later, or
 * drawn straight on the device when DirectPrint is set. jobState_ ties this together: 0 is idle, 1
 * recording and 2 sending to a device, and paper changes are ignored unless it is 0. Paper sizes
 * are held as oriented, in tenths of a millimetre, and the view and the printer both scale from
 * them.
 */
#include "PrintPreview.h"

#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>

#include "widgets/FmPageSetup.h"

namespace zq {

namespace {

std::function<bool()> &printerCheck()
{
    // Built on the first call, so it can be set or asked from other static initialisers whatever
    // their order.
    static std::function<bool()> check;
    return check;
}

constexpr int kMargin = 8;       // room round the sheet
constexpr int kMaxPageMM = 1200; // continuous feed is cut into pages of at most this height
constexpr int kFeedPageMM = 130; // the page height chosen for continuous feed in the dialog
constexpr int kGreyDpi = 200;    // resolution of pages printed grey

} // namespace

bool IsPrinterInstalled()
{
    if (printerCheck())
        return printerCheck()();
    // Reached while no check is set; setting an empty function brings this answer back.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void SetPrinterCheck(std::function<bool()> check)
{
    printerCheck() = std::move(check);
}

QImage GrayscaleImage(const QImage &image)
{
    QImage grey = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        // The writable scanLine detaches the copy, so the caller's image keeps its colours even
        // when it already was RGB32 and the conversion shared its data.
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // The weights add up to 100, so white stays 255 and black 0; pure red gives 30 * 255 /
            // 100 = 76.
            const int g = GrayOf(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
            line[x] = qRgb(g, g, g);
        }
    }
    return grey;
}

void DrawPage(QPainter &painter, const QRect &target, const QPicture &page, QSize paperUnits, bool grey)
{
    // Both sizes are divisors or scales below, so an empty one draws nothing.
    if (paperUnits.isEmpty() || target.isEmpty())
        return;
    if (!grey) {
        painter.save();
        painter.translate(target.topLeft());
        // A picture plays itself scaled by the device's resolution over its own: undone here.
        const QPaintDevice *device = painter.device();
        const double dpiX = device ? double(page.logicalDpiX()) / device->logicalDpiX() : 1.0;
        const double dpiY = device ? double(page.logicalDpiY()) / device->logicalDpiY() : 1.0;
        // Maps paper units to the target: with equal resolutions, 2100 units on a target 1050
        // pixels wide scale by 0.5. The two axes are scaled separately, so the page always fills
        // the target.
        painter.scale(dpiX * target.width() / paperUnits.width(),
                      dpiY * target.height() / paperUnits.height());
        painter.drawPicture(0, 0, page);
        painter.restore();
        return;
    }
    // Grey pages go through an image of at most kGreyDpi.
    const double maxScale = kGreyDpi / 254.0;
    // Starts from the target's size and only comes down to the limit, never up. With 254 units to
    // the inch the limit is 200 / 254 pixels a unit, so a sheet of 2100 x 2970 units needs at most
    // 1653 x 2338 pixels however fine the printer is.
    QSize size = target.size();
    if (size.width() > paperUnits.width() * maxScale)
        size = QSize(int(paperUnits.width() * maxScale), int(paperUnits.height() * maxScale));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends this painter before the image is read below; an image must not be
        // converted while a painter is still active on it.
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.scale(double(page.logicalDpiX()) / image.logicalDpiX() * size.width() / paperUnits.width(),
                double(page.logicalDpiY()) / image.logicalDpiY() * size.height() / paperUnits.height());
        p.drawPicture(0, 0, page);
    }
    painter.drawImage(target, GrayscaleImage(image));
}

// ---- The sheet ---------------------------------------------------------------------------------

TPaperPreview::TPaperPreview(TPrintPreview *preview) : QWidget(nullptr), preview_(preview)
{
    // Qt then skips erasing the background, so paintEvent has to cover every pixel itself; its
    // first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

QRect TPaperPreview::GetPaperRect() const
{
    // QRect takes its second corner as inclusive, hence the 1 taken off. The right and bottom
    // sides also leave out the shadow strip.
    return QRect(QPoint(BorderSize, BorderSize),
                 QPoint(width() - BorderSize - ShadowSize - 1, height() - BorderSize - ShadowSize - 1));
}

void TPaperPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect frame(0, 0, width() - ShadowSize, height() - ShadowSize);
    painter.fillRect(frame.translated(ShadowSize, ShadowSize), ShadowColor);
    painter.fillRect(frame, BorderColor);
    const QRect paper = GetPaperRect();
    painter.fillRect(paper, PaperColor);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // Keeps whatever a page draws beyond its paper off the border and shadow.
    painter.setClipRect(paper);
    preview_->paintPage(painter, paper);
}

void TPaperPreview::mousePressEvent(QMouseEvent *event)
{
    preview_->setFocus();
    if (event->button() == Qt::LeftButton) {
        // Global coordinates are needed because the sheet moves under the pointer while it is
        // dragged; local ones would shift with each scroll and make the drag jitter.
        press_ = event->globalPosition().toPoint();
        pressScroll_ =
            QPoint(preview_->horizontalScrollBar()->value(), preview_->verticalScrollBar()->value());
        panning_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void TPaperPreview::mouseMoveEvent(QMouseEvent *event)
{
    if (panning_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = event->globalPosition().toPoint() - press_;
        // Counted from the position at the press and not from the last move, so clamping at the
        // ends adds up no error. Dragging 30 pixels to the right from value 100 gives 70.
        preview_->horizontalScrollBar()->setValue(pressScroll_.x() - d.x());
        preview_->verticalScrollBar()->setValue(pressScroll_.y() - d.y());
    }
    QWidget::mouseMoveEvent(event);
}

void TPaperPreview::mouseReleaseEvent(QMouseEvent *event)
{
    panning_ = false;
    setCursor(Qt::OpenHandCursor);
    QWidget::mouseReleaseEvent(event);
}

void TPaperPreview::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit preview_->SheetDoubleClicked();
    // The base handler calls mousePressEvent, so the second press can start a drag as well.
    QWidget::mouseDoubleClickEvent(event);
}

// ---- The preview -------------------------------------------------------------------------------

TPrintPreview::TPrintPreview(QWidget *parent) : QScrollArea(parent)
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    sheet_ = new TPaperPreview(this);
    setWidget(sheet_);
    // The sheet keeps the size UpdateExtends gives it instead of being stretched to the viewport.
    setWidgetResizable(false);
    sheet_->hide();
    surface_.PaperUnits = paper_;
    // While a page is being drawn this is the number of pages before it, since NewPage counts or
    // stores the previous page before it prepares the next.
    surface_.PageCount = [this] { return GetTotalPages(); };
    pages_.OnChange = [this] { pagesChanged(); };
    pages_.OnPageChange = [this](int index) {
        // Store indexes count from 0 and currentPage_ from 1; a change to a page that is not on
        // view needs no repaint.
        if (index + 1 == currentPage_)
            sheet_->update();
        emit Changed();
    };
}

TPrintPreview::~TPrintPreview()
{
    // The callbacks are cut first, so that clearing the store during destruction cannot reach a
    // half-destroyed widget.
    pages_.OnChange = nullptr;
    pages_.OnPageChange = nullptr;
    // A painter must end before its device goes, and the picture or printer it draws on may be
    // destroyed along with the members.
    if (painter_ && painter_->isActive())
        painter_->end();
}

HResult TPrintPreview::queryInterface(const Guid &iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Going through IPrintDocument fixes which IInterface base is handed out, so repeated queries
    // return the same pointer.
    if (iid == IInterface::IID)
        *out = static_cast<IInterface *>(static_cast<IPrintDocument *>(this));
    else if (!answerInterfaces<IPrintDocument, IPagePaper, IFootBandPaper>(this, iid, out))
        return E_NOINTERFACE;
    return S_OK;
}

// ---- Paper

void TPrintPreview::setPaperUnits(QSize size)
{
    // The surface keeps its own copy of the size, used for page layout, so both are set together
    // before the sheet is sized again.
    paper_ = size;
    surface_.PaperUnits = size;
    UpdateExtends();
}

void TPrintPreview::SetPaperType(int type)
{
    if (jobState_ != 0 || type < 0 || type >= PaperTypeCount)
        return;
    paperType_ = type;
    if (type == pCustom)
        return; // keeps the current size
    QSize size = PaperTypeSizeLoMetric(type);
    // The size of a paper type is taken as portrait here and turned to the current orientation.
    if (landscape_)
        size.transpose();
    setPaperUnits(size);
}

void TPrintPreview::SetPaperSize(int width, int height)
{
    if (jobState_ != 0)
        return;
    // The size is expected as oriented. The lower bound of 1 keeps later divisions by the paper
    // size away from zero.
    QSize size(std::clamp(width, 1, 32767), std::clamp(height, 1, 32767));
    QSize portrait = landscape_ ? size.transposed() : size;
    paperType_ = pCustom;
    // Known papers are compared in portrait form: 2970 x 2100 in landscape is looked up as 2100 x
    // 2970. The first match wins, and without one the type stays custom.
    for (int kind = 0; kind < pCustom; ++kind)
        if (PaperTypeSizeLoMetric(kind) == portrait) {
            paperType_ = kind;
            break;
        }
    setPaperUnits(size);
}

void TPrintPreview::SetLandscape(bool landscape)
{
    if (jobState_ != 0 || landscape == landscape_)
        return;
    landscape_ = landscape;
    setPaperUnits(paper_.transposed());
}

TPaperSetting TPrintPreview::PaperSetting() const
{
    TPaperSetting s;
    // A setting carries the portrait size and the orientation separately, so landscape 2970 x 2100
    // is reported as 210 x 297 mm with orientation 1.
    const QSize portrait = landscape_ ? paper_.transposed() : paper_;
    s.PaperType = paperType_;
    s.PaperWidthMM = TPageSurface::UnitsToMM(portrait.width());
    s.PaperHeightMM = TPageSurface::UnitsToMM(portrait.height());
    s.AutoHeight = autoPaperHeight_;
    s.Orientation = landscape_ ? 1 : 0;
    s.MarginLeftMM = surface_.MarginsMM.left();
    s.MarginTopMM = surface_.MarginsMM.top();
    s.MarginRightMM = surface_.MarginsMM.right();
    s.MarginBottomMM = surface_.MarginsMM.bottom();
    return s;
}

HResult TPrintPreview::ApplyPaperSetting(const TPaperSetting &s)
{
    if (s.AutoHeight) {
        SetLandscape(false);
        int height = s.PaperHeightMM;
        // Divides the whole height by 2, 3 and so on until a part fits: 2500 mm gives 1250, still
        // above 1200, then 833. Each try starts from the full height, so the parts are equal.
        for (int parts = 2; height > kMaxPageMM; ++parts)
            height = s.PaperHeightMM / parts;
        SetPaperSize(MMToUnits(s.PaperWidthMM), MMToUnits(height));
        // Set after SetPaperSize, which would otherwise leave a known type when the size happens
        // to match one.
        paperType_ = pCustom;
    } else if (s.PaperType == pCustom || s.PaperType < 0 || s.PaperType >= PaperTypeCount) {
        SetLandscape(false);
        SetPaperSize(MMToUnits(s.PaperWidthMM), MMToUnits(s.PaperHeightMM));
        paperType_ = pCustom;
    } else {
        // Orientation comes first, because SetPaperType turns the size by the orientation in
        // force.
        SetLandscape(s.Orientation != 0);
        SetPaperType(s.PaperType);
    }
    surface_.MarginsMM = QMargins(s.MarginLeftMM, s.MarginTopMM, s.MarginRightMM, s.MarginBottomMM);
    return S_OK;
}

// Returns 0 when the choice was taken over and 1 when the dialog was cancelled, which leaves the
// paper and margins as they were. A caller can pass run to work the form in place of the modal
// exec.
int TPrintPreview::PageSetupDialog(const std::function<bool(QDialog &)> &run)
{
    TFmPageSetup form(this);
    form.FillPaperNames();
    const TPaperSetting s = PaperSetting();
    if (autoPaperHeight_) {
        // With automatic height only the width says anything about the paper, so the type is
        // looked up from it and the height field is not filled.
        form.SetPaperType(PaperTypeOfSize(s.PaperWidthMM * 10, mmLoMetric));
        form.EPaperWidth->setText(CentimetreText(s.PaperWidthMM / 10.0));
    } else {
        form.SetPaperType(paperType_);
        form.EPaperWidth->setText(CentimetreText(s.PaperWidthMM / 10.0));
        form.EPaperHight->setText(CentimetreText(s.PaperHeightMM / 10.0));
    }
    form.SetLandscape(landscape_);
    form.SetAutoHeight(autoPaperHeight_);
    form.SetMarginLeftMM(s.MarginLeftMM);
    form.SetMarginTopMM(s.MarginTopMM);
    form.SetMarginRightMM(s.MarginRightMM);
    form.SetMarginBottomMM(s.MarginBottomMM);
    const bool accepted = run ? run(form) : form.exec() == QDialog::Accepted;
    if (!accepted)
        return 1;
    autoPaperHeight_ = form.AutoHeight();
    surface_.MarginsMM =
        QMargins(form.MarginLeftMM(), form.MarginTopMM(), form.MarginRightMM(), form.MarginBottomMM());
    if (autoPaperHeight_) {
        SetLandscape(false);
        SetPaperSize(MMToUnits(std::max(1, form.PaperWidthMM())), MMToUnits(kFeedPageMM));
        paperType_ = pCustom;
    } else {
        SetLandscape(form.Landscape());
        if (form.PaperType() == pCustom) {
            // The form gives a custom size in portrait, while SetPaperSize wants it oriented: 100
            // x 150 mm in landscape is passed as 1500 x 1000. SetLandscape has to run before this,
            // since landscape_ decides the swap.
            QSize size(MMToUnits(form.PaperWidthMM()), MMToUnits(form.PaperHeightMM()));
            SetPaperSize(landscape_ ? size.height() : size.width(),
                         landscape_ ? size.width() : size.height());
            paperType_ = pCustom;
        } else {
            SetPaperType(form.PaperType());
        }
    }
    return 0;
}

// ---- View

QSize TPrintPreview::PageExtent() const
{
    const int ppi = ScreenPixelsPerInch();
    // The page in screen pixels at 100 percent: 2100 x 2970 units at 96 pixels an inch give 793 x
    // 1122. At least one pixel is kept because the results are divisors in UpdateExtends.
    return QSize(std::max(1, paper_.width() * ppi / 254), std::max(1, paper_.height() * ppi / 254));
}

void TPrintPreview::UpdateExtends()
{
    // Without pages the sheet is hidden; pagesChanged calls this again when the first one arrives.
    if (pages_.Count() == 0)
        return;
    const QSize extent = PageExtent();
    const int frame = sheet_->FrameSize();
    const QSize avail = viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
    // Only the paper scales with the page's proportions, so the fixed frame is taken off before
    // the division and put back after it. The minimum of frame + 1 leaves a pixel of paper in a
    // tiny viewport, and the product is formed in 64 bits against overflow.
    const auto toWidth = [&] {
        const int w = std::max(frame + 1, avail.width());
        return QSize(w, frame + int(qint64(w - frame) * extent.height() / extent.width()));
    };
    const auto toHeight = [&] {
        const int h = std::max(frame + 1, avail.height());
        return QSize(frame + int(qint64(h - frame) * extent.width() / extent.height()), h);
    };
    QSize size;
    switch (zoomState_) {
    case zsZoomOther:
        size = QSize(frame + extent.width() * zoom_ / 100, frame + extent.height() * zoom_ / 100);
        break;
    case zsZoomToWidth:
        size = toWidth();
        break;
    case zsZoomToHeight:
        size = toHeight();
        break;
    case zsZoomToFit:
        // A viewport taller in proportion than the page is limited by its width, otherwise by its
        // height. With 800 x 600 available and a page of 793 x 1122, 0.75 is less than 1.41, so
        // the height decides.
        size = double(avail.height()) / std::max(1, avail.width()) > double(extent.height()) / extent.width()
                   ? toWidth()
                   : toHeight();
        break;
    }
    const int oldZoom = zoom_;
    // In the fitting modes the percentage follows from the size: 561 pixels of paper height
    // against 1122 is 50. Stepping the zoom afterwards therefore goes on from what is on view.
    if (zoomState_ != zsZoomOther)
        zoom_ = int(std::lround((size.height() - frame) * 100.0 / extent.height()));
    sheet_->resize(size);
    sheet_->update();
    if (zoom_ != oldZoom)
        emit ZoomChanged();
}

void TPrintPreview::SetZoom(int zoom)
{
    zoom = std::clamp(zoom, ZoomMin, ZoomMax);
    // The same percentage still counts as a change while a fitting mode is on, because the view
    // then stops following the window.
    if (zoom == zoom_ && zoomState_ == zsZoomOther)
        return;
    zoom_ = zoom;
    zoomState_ = zsZoomOther;
    UpdateExtends();
    // UpdateExtends leaves zoom_ alone at a fixed zoom and so does not signal; this does.
    emit ZoomChanged();
}

void TPrintPreview::SetZoomState(TZoomState state)
{
    if (state == zoomState_)
        return;
    zoomState_ = state;
    UpdateExtends();
    emit ZoomChanged();
}

void TPrintPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A scroll bar that appears or goes also resizes the viewport, so a fitted sheet is then
    // fitted again.
    UpdateExtends();
}

void TPrintPreview::paintPage(QPainter &painter, const QRect &paperRect)
{
    // currentPage_ is 0 while there are no pages; the sheet then shows blank paper.
    if (currentPage_ < 1 || currentPage_ > pages_.Count())
        return;
    DrawPage(painter, paperRect, pages_.Page(currentPage_ - 1), paper_, Grayscale & gsPreview);
}

int TPrintPreview::GetTotalPages() const
{
    // A direct job stores no pages, so its count comes from those sent.
    return directJob_ ? pagesSent_ : pages_.Count();
}

const QPicture &TPrintPreview::GetPage(int page)
{
    return pages_.Page(page - 1);
}

void TPrintPreview::SetCurrentPage(int page)
{
    if (pages_.Count() == 0)
        return;
    // Clamping lets the key and wheel handlers step past either end freely; at the last page the
    // next step changes nothing and sends no signal.
    page = std::clamp(page, 1, pages_.Count());
    if (page == currentPage_)
        return;
    currentPage_ = page;
    sheet_->update();
    emit Changed();
}

void TPrintPreview::pagesChanged()
{
    if (pages_.Count() == 0) {
        sheet_->hide();
        currentPage_ = 0;
    } else if (currentPage_ == 0) {
        UpdateExtends();
        sheet_->show();
        currentPage_ = 1;
    }
    sheet_->update();
    emit Changed();
}

void TPrintPreview::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        SetCurrentPage(ctrl ? pages_.Count() : currentPage_ + 1);
        return;
    case Qt::Key_PageUp:
        SetCurrentPage(ctrl ? 1 : currentPage_ - 1);
        return;
    case Qt::Key_Home:
        (ctrl ? verticalScrollBar() : horizontalScrollBar())->setValue(0);
        return;
    case Qt::Key_End:
        (ctrl ? verticalScrollBar() : horizontalScrollBar())
            ->setValue(ctrl ? verticalScrollBar()->maximum() : horizontalScrollBar()->maximum());
        return;
    case Qt::Key_Plus:
        // Only the keypad keys zoom; plus and minus of the main keyboard go on to the base class.
        if (event->modifiers() & Qt::KeypadModifier) {
            SetZoom(zoom_ + ZoomStep);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (event->modifiers() & Qt::KeypadModifier) {
            SetZoom(zoom_ - ZoomStep);
            return;
        }
        break;
    default:
        break;
    }
    QScrollArea::keyPressEvent(event);
}

void TPrintPreview::wheelEvent(QWheelEvent *event)
{
    // Fine wheels and touchpads send parts of a notch, which is 120, so the rest is carried over:
    // three deltas of 50 make one step and leave 30.
    wheelRemainder_ += event->angleDelta().y();
    const Qt::KeyboardModifiers mods = event->modifiers();
    while (std::abs(wheelRemainder_) >= 120) {
        const bool towardsUser = wheelRemainder_ < 0;
        wheelRemainder_ += towardsUser ? 120 : -120;
        // Modifiers are compared exactly, so Ctrl with Shift uses up the notch without any action.
        // A held middle button turns pages whatever the modifiers.
        if (mods == Qt::NoModifier && !(event->buttons() & Qt::MiddleButton)) {
            QScrollBar *bar = verticalScrollBar();
            bar->setValue(bar->value() + (towardsUser ? bar->singleStep() : -bar->singleStep()));
        } else if (mods == Qt::ShiftModifier || (event->buttons() & Qt::MiddleButton)) {
            SetCurrentPage(currentPage_ + (towardsUser ? 1 : -1));
        } else if (mods == Qt::ControlModifier) {
            SetZoom(zoom_ + (towardsUser ? -ZoomStep : ZoomStep));
        }
    }
    event->accept();
}

// ---- Jobs

Ref<IPagePaper> TPrintPreview::GetPagePaper()
{
    return Ref<IPagePaper>(static_cast<IPagePaper *>(this));
}

QPagedPaintDevice *TPrintPreview::Printer()
{
    if (device_)
        return device_;
    // Created on first need and kept, so settings made on it last from job to job.
    if (!ownPrinter_)
        ownPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return ownPrinter_.get();
}

void TPrintPreview::mapPrinterPainter(QPainter &painter)
{
    QPagedPaintDevice *device = Printer();
    // Makes the painter's logical unit a tenth of a millimetre at any resolution: at 600 dots an
    // inch, 2100 units span about 4960 dots. It has to follow begin, which resets the painter's
    // mapping.
    painter.setWindow(0, 0, paper_.width(), paper_.height());
    painter.setViewport(0, 0, device->width(), device->height());
}

void TPrintPreview::ApplyPaperToPrinter()
{
    QPagedPaintDevice *device = Printer();
    // Full page and zero margins put the origin at the corner of the paper and let the device's
    // width and height stand for the whole sheet, as the scaling of pages expects. The document's
    // own margins are left to the surface.
    if (auto *printer = dynamic_cast<QPrinter *>(device))
        printer->setFullPage(true);
    QPageLayout layout(PaperPageSize(PaperSetting()),
                       landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    device->setPageLayout(layout);
}

void TPrintPreview::ReadPaperFromPrinter()
{
    const QPageLayout layout = Printer()->pageLayout();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    // Assigned directly, since SetLandscape would transpose the old size; SetPaperSize needs the
    // new orientation to find the paper type.
    landscape_ = landscape;
    const QSize portrait(int(std::lround(mm.width() * 10)), int(std::lround(mm.height() * 10)));
    SetPaperSize(landscape ? portrait.height() : portrait.width(),
                 landscape ? portrait.width() : portrait.height());
}

static void setJobTitle(QPagedPaintDevice *device, const QString &title)
{
    if (auto *printer = dynamic_cast<QPrinter *>(device))
        printer->setDocName(title);
    else if (auto *writer = dynamic_cast<QPdfWriter *>(device))
        writer->setTitle(title);
}

HResult TPrintPreview::BeginDoc()
{
    // A running job is left as it is, and the caller learns this from S_FALSE.
    if (jobState_ != 0)
        return S_FALSE;
    // An empty canvas tells NewPage that no page is open yet.
    surface_.Canvas = nullptr;
    surface_.ForgetTableMeasures();
    aborted_ = false;
    if (DirectPrint) {
        // The paper must be settled before jobState_ leaves 0, because the paper setters do
        // nothing during a job.
        if (UsePrinterOptions)
            ReadPaperFromPrinter();
        else
            ApplyPaperToPrinter();
        directJob_ = true;
        pagesSent_ = 0;
        jobState_ = 2;
        // Set before the painter begins, since the print system takes the name when the job
        // starts.
        setJobTitle(Printer(), PrintJobTitle);
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(Printer())) {
            // Puts the state back to idle, so a later BeginDoc can try again.
            painter_.reset();
            directJob_ = false;
            jobState_ = 0;
            return E_FAIL;
        }
        mapPrinterPainter(*painter_);
    } else {
        pages_.Clear();
        if (UsePrinterOptions)
            ReadPaperFromPrinter();
        jobState_ = 1;
        directJob_ = false;
        UpdateExtends();
    }
    emit JobBegun();
    return NewPage();
}

void TPrintPreview::closeOpenPage(bool keep)
{
    if (!openPage_)
        return;
    // A picture is complete only once its painter has ended, so this comes before the page is
    // stored.
    if (painter_)
        painter_->end();
    painter_.reset();
    surface_.Canvas = nullptr;
    // Moved out before the store and the signal run, so that handlers they call find no open page
    // and cannot close it twice.
    std::unique_ptr<QPicture> page = std::move(openPage_);
    if (keep) {
        pages_.Add(*page);
        emit PageFinished();
    }
}

HResult TPrintPreview::NewPage()
{
    if (jobState_ == 0)
        return E_FAIL;
    if (directJob_) {
        // Beginning the painter already opened the device's first page, so the first call only
        // prepares the canvas; the second counts page one as sent and feeds the next.
        if (surface_.Canvas) {
            ++pagesSent_;
            emit PageFinished();
            if (!Printer()->newPage()) {
                Abort();
                return E_FAIL;
            }
        }
        surface_.PreparePage(painter_.get());
        return S_OK;
    }
    // Stored before the new page is prepared, so the page count is right while it is being drawn.
    // On the first call nothing is open and this does nothing.
    closeOpenPage(true);
    openPage_ = std::make_unique<QPicture>();
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(openPage_.get())) {
        painter_.reset();
        openPage_.reset();
        return E_FAIL;
    }
    surface_.PreparePage(painter_.get());
    return S_OK;
}

HResult TPrintPreview::EndDoc()
{
    if (jobState_ == 0)
        return S_FALSE;
    if (directJob_) {
        if (surface_.Canvas)
            ++pagesSent_;
        surface_.Canvas = nullptr;
        if (painter_)
            painter_->end();
        painter_.reset();
        // Sent while directJob_ is still true, so a handler that asks GetTotalPages gets the
        // number sent, the last page included.
        emit PageFinished();
        directJob_ = false;
    } else {
        closeOpenPage(!aborted_);
    }
    // Idle before the signal, so a handler of JobEnded may change the paper or begin another job.
    jobState_ = 0;
    emit JobEnded();
    return S_OK;
}

void TPrintPreview::Abort()
{
    if (aborted_)
        return;
    // Set before anything is cleared, so a handler that calls Abort again returns at once.
    // jobState_ stays as it is until EndDoc or PrintPages resets it.
    aborted_ = true;
    if (jobState_ == 1) {
        // Stopping a recording drops the open page and those already stored.
        closeOpenPage(false);
        pages_.Clear();
    } else if (jobState_ == 2) {
        if (auto *printer = dynamic_cast<QPrinter *>(Printer());
            printer && printer->printerState() == QPrinter::Active)
            printer->abort();
    }
}

void TPrintPreview::DoPrintProgress(int page, int done, int total)
{
    if (aborted_ || !OnPrintProgress)
        return;
    bool abort = false;
    // The percentage is rounded: 1 page done of 3 gives 33. The callback stops the job by setting
    // abort, which is passed by reference.
    OnPrintProgress(page, int(std::lround(100.0 * done / std::max(1, total))), abort);
    if (abort)
        Abort();
}

bool TPrintPreview::PrintPages(int fromPage, int toPage)
{
    if (jobState_ != 0 || pages_.Count() == 0)
        return false;
    // The range is cut to the stored pages: 0 to 99 with five pages prints 1 to 5, while 4 to 3
    // prints nothing and returns false.
    fromPage = std::max(1, fromPage);
    toPage = std::min(pages_.Count(), toPage);
    if (toPage < fromPage)
        return false;
    aborted_ = false;
    jobState_ = 2;
    QPagedPaintDevice *device = Printer();
    // With the printer's own options its layout stays, and the pages are stretched from the paper
    // they were recorded on to the device's size.
    if (!UsePrinterOptions)
        ApplyPaperToPrinter();
    setJobTitle(device, PrintJobTitle);
    QPainter painter;
    if (!painter.begin(device)) {
        jobState_ = 0;
        return false;
    }
    const QRect target(0, 0, device->width(), device->height());
    const int total = toPage - fromPage + 1;
    int done = 0;
    for (int page = fromPage; page <= toPage && !aborted_; ++page) {
        // Progress is reported before and after each page, so the first of four shows 0 and then
        // 25. The callback may abort either time, hence the test that follows.
        DoPrintProgress(page, done, total);
        if (aborted_)
            break;
        DrawPage(painter, target, pages_.Page(page - 1), paper_, Grayscale & gsPrint);
        ++done;
        DoPrintProgress(page, done, total);
        // Fed only between pages, so no blank sheet follows the last one.
        if (page < toPage && !aborted_ && !device->newPage())
            aborted_ = true;
    }
    if (done < total && !aborted_)
        Abort();
    if (painter.isActive())
        painter.end();
    // The device outlives this job, so the title is cleared and does not carry over to the next.
    setJobTitle(device, QString());
    jobState_ = 0;
    return !aborted_;
}

} // namespace zq
