#pragma once
// Printing a document (a receipt, an issue, an invoice): on every page the title, the header
// fields, the lines as a ruled table continued from the page before, the foot fields and the
// book's header band; on the last page the comments. All through the job's page surface, so
// the document previews, prints and goes to PDF like a list.
//
//     TDocumentPrintPage page;
//     page.Title = "采购入库单";
//     page.HeaderFields = {{"单号", number}, {"日期", date}, {"供应商", provider}};
//     page.Lines = query<ICellSet>(lines);
//     page.FootFields = {{"合计金额(大写)", capitals}, {"制单人", user}};
//     page.Book = book;
//     PrintDocumentPages(doc, page, paper);   // doc: the IPrintDocument handed to Print
#include <QList>
#include <QString>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/PaperSetting.h"

namespace zq {

struct TPrintField
{
    QString Label;
    QString Value;
};

struct TDocumentPrintPage
{
    QString Title;
    QList<TPrintField> HeaderFields;
    int HeaderColumns = 3; // fields per line
    Ref<ICellSet> Lines;
    int TableFlags = cpSerial | cpPageSums | cpRuleLines;
    TPrintColumns Columns; // empty: the lines' visible columns, measured
    QList<TPrintField> FootFields;
    int FootColumns = 3;
    QString Comments;                 // after the table on the last page, word-wrapped
    int FontSize = 11;                // body points
    Ref<IAdoAccountBookElement> Book; // null: no header band
    int BandStyle = 1;                // DrawPrintHeader's style
};

// Prints the document into the job (BeginDoc .. EndDoc) on the paper. S_OK; E_FAIL when the
// job could not start; S_FALSE when a page has no room for a single line.
HResult PrintDocumentPages(IPrintDocument *doc, const TDocumentPrintPage &page, const TPaperSetting &paper);

} // namespace zq
