#pragma once
// The main window's preview page and the printing of the shown element: the tool bar (print,
// page setup, print options, whole page, zoom, close), the page thumbnails, the preview and the
// print-options panel. Elements print themselves into the preview (or straight to the printer)
// through IPrintAble; without a printer the pages go to a PDF file.
#include <functional>

#include <QWidget>

#include "framework/comm/CellsetIntf.h"

class QAction;
class QComboBox;
class QListWidget;
class QMenu;
class QPagedPaintDevice;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QSplitter;

namespace zq {

class TFmMain;
class TPrintPreview;

class TPreviewPage : public QWidget
{
public:
    explicit TPreviewPage(TFmMain *window);
    ~TPreviewPage() override;

    TPrintPreview *Preview() const { return preview_; }
    // The element shown in the preview; null before the first preview.
    Ref<IInterface> Element() const { return element_; }

    // Prints the element into the preview and shows the page. False when it cannot print.
    bool PreviewElement(const Ref<IInterface> &element);
    // Prints the element straight to the printer (a PDF file without one).
    bool PrintElement(const Ref<IInterface> &element);
    // "打印...": the stored pages to the printer chosen in the print dialog.
    void PrintStoredPages();
    // "页面设置": the element's own page setup, else the preview's; the preview is redrawn after OK.
    void PageSetup(const Ref<IInterface> &element);
    // The print-options panel beside the preview.
    void ShowPrintLayer();
    void ApplyPrintLayer();
    // Zoom box entries: "50%", "100%", "150%", "200%", "页宽", "页高", "整页".
    void SetZoomChoice(int index);
    // Prints the shown element into the preview again.
    void Reprint();

    QAction *AcPreviewprint;
    QAction *AcPageSet;
    QAction *AcViewByDesignPrintLayer;
    QAction *AcZoomtoFit;
    QComboBox *ZoomBox;
    QListWidget *LThumbView;
    QWidget *PlPrintDocLayer;
    QPushButton *BtApply;

    // Where pages go without a printer: the chosen PDF file, empty when cancelled. A save dialog
    // when not set.
    std::function<QString(const QString &title)> ChoosePdfFile;
    // Shows the print dialog; true when accepted. exec() when not set.
    std::function<bool(QPrintDialog &dialog)> RunPrintDialog;
    // Called with every printer made for a printout (tests send it to a PDF file).
    std::function<void(QPrinter &printer)> SetUpPrinter;

private:
    bool print(IPrintAble *printable, bool direct);
    // Runs work with the pages going to a printer or, without one, to a PDF file.
    bool withOutputDevice(const QString &title,
                          const std::function<bool(QPagedPaintDevice *device, QPrinter *printer)> &work,
                          bool dialog);
    void syncThumbnails(int count);
    void showPageCount();
    void contextMenu(const QPoint &pos);

    TFmMain *window_;
    TPrintPreview *preview_;
    QSplitter *splitter_;
    QWidget *plDocLayer_;
    QMenu *menu_;
    Ref<IInterface> element_;
    bool previewJob_ = false;
};

} // namespace zq
