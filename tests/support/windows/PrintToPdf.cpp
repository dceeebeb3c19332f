// The printing half of the PDF helpers: it needs the preview, a widget.
#include "support/PdfOutput.h"

#include <QPdfWriter>

#include <gtest/gtest.h>

#include "framework/comm/CellsetIntf.h"
#include "widgets/preview/PrintPreview.h"

namespace zq::test {

QStringList PrintToPdf(IInterface *element, const QString &file)
{
    auto printable = query<IPrintAble>(element);
    EXPECT_TRUE(printable) << "the element prints";
    if (!printable)
        return {};
    {
        TPrintPreview preview;
        QPdfWriter writer(file);
        preview.SetPrinter(&writer);
        preview.DirectPrint = true;
        EXPECT_EQ(printable->Print(&preview, nullptr), S_OK);
        preview.SetPrinter(nullptr);
    }
    return PdfPageTexts(file);
}

} // namespace zq::test
