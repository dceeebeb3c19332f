#include "DocumentPrint.h"

#include <QRect>

namespace zq {

namespace {

constexpr int kGapMM = 2;
constexpr int kBandGapMM = 3;

// Fields in lines of `columns` label-value runs; returns the height used.
int drawFields(IPagePaper *paper, const QList<TPrintField> &fields, int columns, const QRect &area, bool draw)
{
    if (fields.isEmpty())
        return 0;
    columns = std::max(1, columns);
    const int lineMM = paper->TextHeightMM(QStringLiteral("Aa")) + 1;
    const int width = area.width() / columns;
    int lines = 0;
    for (int i = 0; i < fields.size(); ++i) {
        const int line = i / columns;
        lines = line + 1;
        if (!draw)
            continue;
        const QRect cell(QPoint(area.left() + (i % columns) * width, area.top() + line * lineMM),
                         QSize(width, lineMM));
        paper->DrawTextRuns(cell, {fields[i].Label + QStringLiteral(":"), fields[i].Value},
                            {pfBodyBold, pfBody});
    }
    paper->SelectFont(pfBody);
    return lines * lineMM;
}

} // namespace

HResult PrintDocumentPages(IPrintDocument *doc, const TDocumentPrintPage &page, const TPaperSetting &paper)
{
    if (!doc || !page.Lines)
        return E_INVALIDARG;
    Ref<IInterfaceList> rows = page.Lines->GetRows();
    const int rowCount = rows ? rows->GetCount() : 0;
    doc->ApplyPaperSetting(paper);
    if (Failed(doc->BeginDoc()))
        return E_FAIL;
    HResult result = S_OK;
    int next = 0;
    for (;;) {
        Ref<IPagePaper> p = doc->GetPagePaper();
        if (!p)
            break;
        p->SetFontSize(page.FontSize);
        const QRect area = p->GetPrintAreaMM();
        QRect r = area;
        if (!page.Title.isEmpty()) {
            p->SelectFont(pfTitle);
            QRect title = r;
            p->DrawText(page.Title, title, DT_CENTER | DT_NOPREFIX);
            r.setTop(r.top() + p->TextHeightMM(page.Title) + kGapMM);
        }
        p->SelectFont(pfBody);
        r.setTop(r.top() + drawFields(p.get(), page.HeaderFields, page.HeaderColumns, r, true) + kGapMM);

        // Room below the table: the foot fields and the band.
        const int band = page.Book ? page.Book->GetPrintHeaderHeight() : 0;
        const int footHeight = drawFields(p.get(), page.FootFields, page.FootColumns, r, false);
        QRect table = r;
        table.setBottom(area.bottom() - band - (band ? kBandGapMM : 0) - footHeight - kGapMM);
        QRect printed(0, next, 0, 0);
        printed.setTop(next);
        p->DrawCellset(page.Lines.get(), table, page.TableFlags | cpReturnBottom, printed,
                       page.Columns.Order.isEmpty() ? nullptr : &page.Columns);
        r.setTop(table.bottom() + kGapMM);
        const bool noRoom = printed.bottom() < printed.top() && next < rowCount;
        const bool last = noRoom || printed.bottom() + 1 >= rowCount;
        if (last && !page.Comments.isEmpty()) {
            QRect measured = r;
            p->DrawText(page.Comments, measured, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
            QRect drawn = r;
            p->DrawText(page.Comments, drawn, DT_WORDBREAK | DT_NOPREFIX);
            r.setTop(measured.bottom() + kGapMM);
        }
        drawFields(p.get(), page.FootFields, page.FootColumns, r, true);
        if (page.Book) {
            QRect f = area;
            f.setTop(f.bottom() - band);
            page.Book->DrawPrintHeader(p.get(), f, page.BandStyle);
        }
        if (noRoom) {
            result = S_FALSE;
            break;
        }
        if (last)
            break;
        next = printed.bottom() + 1;
        doc->NewPage();
    }
    doc->EndDoc();
    return result;
}

} // namespace zq
