#pragma once
// The print preview: print jobs draw their pages through IPrintDocument and IPagePaper into
// recorded pictures (the page store); the control shows one page at a time on a sheet with zoom,
// scrolling and panning, and sends stored pages to a printer or a PDF file. A job may instead go
// straight to the printer (DirectPrint).
#include <functional>
#include <memory>

#include <QPicture>
#include <QPointer>
#include <QScrollArea>

#include "PageStore.h"
#include "PageSurface.h"
#include "framework/comm/PaperSetting.h"
#include "framework/comm/PaperSize.h"

class QPagedPaintDevice;
class QPrinter;

namespace zq {

class TPrintPreview;

// True when the printing system lists at least one printer. Tests replace the check
// (an empty function restores it).
bool IsPrinterInstalled();
void SetPrinterCheck(std::function<bool()> check);

enum TZoomState { zsZoomOther, zsZoomToWidth, zsZoomToHeight, zsZoomToFit };
enum TGrayscaleOption { gsPreview = 0x1, gsPrint = 0x2 };

// Draws a page picture over a rectangle of the painter, in grey when asked.
void DrawPage(QPainter &painter, const QRect &target, const QPicture &page, QSize paperUnits, bool grey);
// A page turned grey: each pixel becomes (30 R + 59 G + 11 B) / 100.
QImage GrayscaleImage(const QImage &image);

// The sheet: a page-sized paper with border and shadow.
class TPaperPreview : public QWidget
{
public:
    explicit TPaperPreview(TPrintPreview *preview);
    QColor PaperColor = Qt::white;
    QColor BorderColor = Qt::black;
    int BorderSize = 1;
    QColor ShadowColor = QColor(128, 128, 128);
    int ShadowSize = 3;
    QRect GetPaperRect() const;
    int FrameSize() const { return 2 * BorderSize + ShadowSize; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TPrintPreview *preview_;
    QPoint press_;
    QPoint pressScroll_;
    bool panning_ = false;
};

class TPrintPreview : public QScrollArea, public IPrintDocument, public IPagePaper, public IFootBandPaper
{
    Q_OBJECT
public:
    explicit TPrintPreview(QWidget *parent = nullptr);
    ~TPrintPreview() override;

    // Lives as long as its parent widget: references do not own it.
    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    // ---- IPrintDocument
    HResult ApplyPaperSetting(const TPaperSetting &setting) override;
    int MMToUnits(int mm) override { return TPageSurface::MMToUnits(mm); }
    QRect MMRectToUnits(const QRect &mm) override { return TPageSurface::MMRectToUnits(mm); }
    int UnitsToMM(int units) override { return TPageSurface::UnitsToMM(units); }
    QRect UnitsRectToMM(const QRect &units) override { return TPageSurface::UnitsRectToMM(units); }
    HResult BeginDoc() override;
    HResult EndDoc() override;
    HResult NewPage() override;
    Ref<IPagePaper> GetPagePaper() override;
    int GetPageCount() override { return GetTotalPages(); }

    // ---- IPagePaper
    QRect GetPrintAreaMM() override { return surface_.GetPrintAreaMM(); }
    QRect GetPrintArea() override { return surface_.GetPrintArea(); }
    QPainter *GetCanvas() override { return surface_.Canvas; }
    int MMFloatToUnits(double mm) override { return TPageSurface::MMFloatToUnits(mm); }
    void SetFontSize(int pointSize) override { surface_.BaseFontSize = pointSize; }
    void SelectFont(int kind) override { surface_.SelectFont(kind); }
    int DrawCellset(ICellSet *cellSet, QRect &rectMM, int flags, QRect &rows,
                    const TPrintColumns *columns = nullptr) override
    {
        return surface_.DrawCellset(cellSet, rectMM, flags, rows, columns);
    }
    int DrawText(const QString &text, QRect &rectMM, int format) override
    {
        return surface_.DrawText(text, rectMM, format);
    }
    int DrawTextInFont(const QString &text, QRect &rectMM, int fontKind, int format) override
    {
        return surface_.DrawTextInFont(text, rectMM, fontKind, format);
    }
    int DrawTextRuns(const QRect &rectMM, const QStringList &texts,
                     const TIntegerDynArray &fontKinds) override
    {
        return surface_.DrawTextRuns(rectMM, texts, fontKinds);
    }
    int DrawTextOnFill(const QString &text, QRect &rectMM, int format) override
    {
        return surface_.DrawTextOnFill(text, rectMM, format);
    }
    int TextHeightMM(const QString &text) override { return surface_.TextHeightMM(text); }
    int CellsetHeightMM(ICellSet *cellSet) override { return surface_.CellsetHeightMM(cellSet); }

    // ---- IFootBandPaper
    void DrawFootBand(const TPrintFootBand &band, const QRect &rectMM) override
    {
        surface_.DrawFootBand(band, rectMM);
    }

    // ---- Paper
    int PaperType() const { return paperType_; }
    void SetPaperType(int type);
    // In units (tenths of a millimetre), as oriented.
    int PaperWidth() const { return paper_.width(); }
    int PaperHeight() const { return paper_.height(); }
    void SetPaperSize(int width, int height);
    bool Landscape() const { return landscape_; }
    void SetLandscape(bool landscape);
    QMargins MarginsMM() const { return surface_.MarginsMM; }
    void SetMarginsMM(const QMargins &margins) { surface_.MarginsMM = margins; }
    // The preview's paper as a page setting.
    TPaperSetting PaperSetting() const;
    // The preview's own page-setup dialog: 0 confirmed, 1 cancelled. run shows the dialog and
    // answers whether it was accepted (exec() when not given).
    int PageSetupDialog(const std::function<bool(QDialog &)> &run = {});

    // ---- Pages and view
    int GetTotalPages() const;
    const QPicture &GetPage(int page); // 1-based; empty out of range
    int CurrentPage() const { return currentPage_; }
    void SetCurrentPage(int page);
    TMetafileList &Pages() { return pages_; }
    int Zoom() const { return zoom_; }
    void SetZoom(int zoom);
    TZoomState ZoomState() const { return zoomState_; }
    void SetZoomState(TZoomState state);
    int ZoomMin = 10;
    int ZoomMax = 500;
    int ZoomStep = 10;
    int Grayscale = 0; // TGrayscaleOption bits
    bool UsePrinterOptions = false;
    bool DirectPrint = false;
    QString PrintJobTitle;
    TPaperPreview *Sheet() const { return sheet_; }
    // Paper size in screen pixels.
    QSize PageExtent() const;

    // ---- Printer output
    // The device pages go to: a printer or a PDF writer; null: the system's default printer.
    void SetPrinter(QPagedPaintDevice *device) { device_ = device; }
    QPagedPaintDevice *Printer();
    void ApplyPaperToPrinter();
    void ReadPaperFromPrinter();
    // Stored pages (1-based) to the printer; false when nothing was printed or it was aborted.
    bool PrintPages(int fromPage, int toPage);
    bool PrintAll() { return PrintPages(1, GetTotalPages()); }
    void Abort();
    bool Aborted() const { return aborted_; }
    int JobState() const { return jobState_; }

    // page, percent done, abort flag.
    std::function<void(int, int, bool &)> OnPrintProgress;
    std::function<void(int)> OnPrintSummary;

signals:
    void Changed();
    void ZoomChanged();
    void JobBegun();
    void PageFinished();
    void JobEnded();
    void SheetDoubleClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class TPaperPreview;
    void UpdateExtends();
    void paintPage(QPainter &painter, const QRect &paperRect);
    void closeOpenPage(bool keep);
    void mapPrinterPainter(QPainter &painter);
    void pagesChanged();
    void DoPrintProgress(int page, int done, int total);
    void setPaperUnits(QSize size);

    TPageSurface surface_;
    TPaperPreview *sheet_;
    TMetafileList pages_;
    QSize paper_{2100, 2970};
    int paperType_ = pA4;
    bool landscape_ = false;
    bool autoPaperHeight_ = false;
    int zoom_ = 100;
    TZoomState zoomState_ = zsZoomToFit;
    int currentPage_ = 0;
    int jobState_ = 0; // 0 idle, 1 into the preview, 2 to the printer
    bool aborted_ = false;
    bool directJob_ = false;
    int pagesSent_ = 0;
    int wheelRemainder_ = 0;
    std::unique_ptr<QPicture> openPage_;
    std::unique_ptr<QPainter> painter_;
    QPagedPaintDevice *device_ = nullptr;
    std::unique_ptr<QPrinter> ownPrinter_;
};

} // namespace zq
