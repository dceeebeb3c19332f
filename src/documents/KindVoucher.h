#pragma once
// A stored document of one kind in its own table: its path, page, sum, rights item and the
// statements every kind builds the same way on its table (existence, optimistic check, recheck,
// uncheck, delete).
#include <functional>
#include <memory>
#include <optional>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/BoundStatement.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/Html.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/RowColumns.h"
#include "framework/opclass/DBVoucher.h"
#include "framework/opclass/DocumentPrint.h"
#include "DocumentColumns.h"
#include "LineParts.h"

namespace zq {

// The short date text of a date (the pages' and printed headers' date form); empty for an empty date.
QString DateText(const TDateTime &value);
// The caption of an element a document names; empty when there is none.
inline QString CaptionOf(IElement *e)
{
    return e ? e->GetCaption() : QString();
}
// Markup that goes into a page as it is (links and tables built by the program itself).
QVariant PageMarkup(const QString &html);

// A part that a document takes out of a room beyond the room's stock.
struct TShortLine
{
    QString Part, Room;
    Currency Stock, Asked;
    int Line = 0; // the part's first line, from 0
};
// The parts of lines whose quantity (the same part on several lines counts once with their sum)
// is more than the room holds, in the order of their first lines. The stock is read unless it
// was read already (stock: of every part of the lines).
QList<TShortLine> ShortLines(IWareSet *lines, const Guid &room, const QString &roomCaption,
                             const TRoomStock *stock = nullptr);
// Asks whether a document numbered number may take stock out beyond it: each short line with
// its part, room, stock and quantity asked. True when nothing is short or the answer is yes.
bool AcceptShortLines(const QString &typeCaption, const QString &number, const QList<TShortLine> &shortLines);

class TKindVoucher : public TDBVoucher,
                     public IVoucherElement,
                     public IHtmlPage,
                     public ISumAble,
                     public IAuthorityAble,
                     public IHoldMenuAble,
                     public IVoucherPrintSource
{
    ZQ_FORWARD_IINTERFACE(TDBVoucher)
protected:
    // A kind that prints answers IPrintAble (and IPrintLayerAble with a frame) through its print
    // operation object.
    bool getInterface(const Guid &iid, void **out) override;

public:
    Guid GetID() override { return TDBVoucher::GetID(); }
    void SetID(const Guid &id) override { TDBVoucher::SetID(id); }
    QString GetCaption() override { return TDBVoucher::GetCaption(); }
    QString GetHint() override { return TDBVoucher::GetHint(); }
    QString GetTypeCaption() override = 0;
    int GetStatus() override { return TDBVoucher::GetStatus(); }

    // ---- What each kind tells ------------------------------------------------------------------
    // The kind's manager: rights item, document type and first component of the path.
    virtual Guid GetManagerID() = 0;
    QString GetTableName() override = 0;
    // How the kind prints; null: it prints only as its page.
    virtual const TVoucherPrintKind *PrintKind() { return nullptr; }
    // The figure the document's amount is worked out at (a transfer's or an assembly's: the
    // cost), or none when its prices are the user's own. A user who may not see that figure gets
    // no sum of the document (ISumAble), so that no total of a list or page adds it up.
    virtual std::optional<TPriceFigure> AmountFigure() { return std::nullopt; }
    bool AmountShown();

    // ---- Printing --------------------------------------------------------------------------------
    // The own company's caption followed by the type caption.
    QString DefaultPrintTitle() override;
    TVoucherPrintContent GetPrintContent(const TVoucherPrintOptions &) override { return {}; }
    // Null for a kind that does not print.
    TVoucherPrintOP *PrintOp();

    // ---- IVoucherElement / IHrefElement ---------------------------------------------------------
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/AGREEMENTELEMENT.BMP"); }
    QString GetSN() override { return SN; }
    QString GetComments() override { return Comments; }
    QString GetCreatorName() override { return TDBVoucher::GetCreatorName(); }
    double GetCreateTime() override { return TDBVoucher::GetCreateTime(); }
    Guid GetCreatorID() override { return TDBVoucher::GetCreatorID(); }
    QString GetPageHtml() override { return GetViewContent().toString(); }
    Guid GetAuthorityID() override { return GetManagerID(); }
    int GetActionRightBit(int action) override { return TDBVoucher::GetActionRightBit(action); }
    QString GetHoldKey() override { return className(); }

    // ---- The kind's header columns ---------------------------------------------------------------
    // The table every statement below and SetFieldValue are derived from.
    virtual const TDocColumns &Columns() = 0;
    // By place in the select list (0 the identity); a Null value leaves its field as it is.
    void SetFieldValue(int column, const QVariant &value) override;
    TBoundStatement GetSelectSQL() override;
    // The select list without the line texts: the times the book sets, and the texts it keeps cut.
    TBoundStatement GetSavedStampSQL() override;
    // The header row alone: every column the kind inserts; every column it updates, in the row of
    // the document's IID (and, given onlyStatus, of that status only). The lines are read first.
    TBoundStatement HeaderInsertBound();
    TBoundStatement HeaderUpdateBound(std::optional<int> onlyStatus = std::nullopt);
    // A kind whose posting writes more adds it to these.
    QList<TBoundStatement> GetInsertSQL() override { return {HeaderInsertBound()}; }
    QList<TBoundStatement> GetUpdateSQL() override { return {HeaderUpdateBound()}; }

    // ---- Statements on the kind's table ---------------------------------------------------------
    TBoundStatement GetExistsCountSQL() override;
    TBoundStatement GetUnchangedCountSQL() override;
    QString UnchangedCondition(QVariantList &values) override;
    QList<TBoundStatement> GetDeleteSQL() override;
    // Only a posted document is rechecked.
    QList<TBoundStatement> GetRecheckSQL() override;
    QList<TBoundStatement> GetUncheckSQL() override;
    HResult CheckExists(ISqlDataConn *conn, bool &exists) override;
    // A draft is edited, posted, voided or deleted; a posted one voided or rechecked; a rechecked
    // one unchecked; a voided draft deleted; nothing else.
    int GetActionsForStatus(int status) override;

    // The next number of the business day in the kind's table.
    QString NewSN() { return NewDocumentNumber(GetTableName()); }
    // A new entry after a saved one: the fields cleared, then bit 0 a new number and bit 1 the
    // date kept; a kind keeps more with further bits.
    virtual void ResetForNew(int holdFlags);
    // The next number of the business day in another table, without touching this document's
    // own automatic number.
    QString NextNumberIn(const QString &table);
    // The statement that logs the creation of a generated document by the logged-in user.
    TBoundStatement NewLogSQLFor(const Guid &id);
    // The cash money document a posting generates (a first payment, an assembly's charge), dated
    // and sourced as this document, with its creation log; partnerColumn empty: no partner.
    QList<TBoundStatement> GeneratedMoneyDocument(const QString &table, const QString &partnerColumn,
                                                  const Guid &partner, const QString &comments,
                                                  const QString &number, const Currency &amount,
                                                  const QString &useFor);
    QString className() const override { return QStringLiteral("TKindVoucher"); }

    // Set by a form whose user accepted the short lines of this posting already: the save that
    // follows does not ask again.
    bool ShortStockAccepted = false;

    // ---- Lines read later --------------------------------------------------------------------------
    // A row of a long list is read without its line texts, most of what a document's row holds:
    // the list gives it a reader of those columns (by position and name), run when the lines are
    // first needed. The reader answers nullopt when it cannot tell (its list was read again or is
    // gone): the document then reads them by itself.
    using TLaterReader = std::function<std::optional<QVariantList>()>;
    void ReadLater(QList<int> columns, QStringList names, TLaterReader reader);
    // Reads the columns left for later now; false when they could not be read (they stay to be
    // read). A document read whole has none.
    bool EnsureLines();
    bool LinesPending() const { return bool(laterReader_); }
    void ClearFields() override;
    // The line texts written are those the book holds now.
    void Stored() override;
    // A document whose lines could not be read is not saved: its stored lines would be lost.
    // Texts are cut to what their columns keep; a text holding what no engine stores as typed
    // refuses the save, naming its field. A quantity, price or amount past what is stored
    // exactly refuses the save with a message naming it.
    HResult BeforeSave() override;
    // The figures of the document and its lines past Currency's stored range, one reason each.
    QStringList FiguresPastStoredRange();
    // Why texts cannot be stored as they stand (a NUL, half a character), each naming its field;
    // empty when all can.
    QStringList TextsNotStorable();

protected:
    TBoundStatement statusUpdate(int to, int from);

    // ---- What the kinds with lines share ----------------------------------------------------------
    // The lines of xml as the cell set of the page and the printout; read again only when the text
    // changed, and a set read again keeps the column layout the user gave the one before.
    Ref<IWareSet> DisplayLines(const QString &xml, const Guid &lineKind)
    {
        return DisplayLines(xml, lineKind, shown_);
    }
    // A kind with a second line set keeps its display set in a cache of its own.
    struct TShownLines
    {
        Ref<IWareSet> Set;
        QString Text;
    };
    Ref<IWareSet> DisplayLines(const QString &xml, const Guid &lineKind, TShownLines &cache);
    // The lines of xml as plain rows, for the steps of a posting or a status change (their parts
    // checked, their stock rows written, the parts' kept figures dropped): one parse whatever
    // number of steps read them, parsed again only when the text changed.
    Ref<IWareSet> ParsedLines(const QString &xml, const Guid &lineKind)
    {
        return ParsedLines(xml, lineKind, parsed_);
    }
    Ref<IWareSet> ParsedLines(const QString &xml, const Guid &lineKind, TShownLines &cache);
    // The plain rows of a lines column for the save's range check: a kind gives the parse its
    // posting uses, so that a posting parses its lines once.
    virtual Ref<IWareSet> SavedLines(const TDocColumn &column);
    // caption ("配件清单") with its submenu: "显示列" holding the column items of the lines' layout,
    // and on a page a separator and the lines' own items. onChanged runs after a change of columns.
    void AddLinesMenu(TMenuItemDynArray &items, IWareSet *lines, const Guid &context, TNotifyEvent onChanged,
                      const QString &caption = QStringLiteral("配件清单"));
    // The store room of id from the session's look-up, kept while the id stays.
    Ref<IStoreRoomElement> StoreRoomOf(const Guid &id, TKeptLookup<IStoreRoomElement> &kept);
    // The counterpart of id, a provider or a customer, from the session's look-ups, kept while the
    // id stays.
    Ref<IOrganise> PartnerOf(const Guid &id, bool provider, TKeptLookup<IOrganise> &kept);
    // The type caption of a stock document: "<word>单", "<word>草稿", "<word>红单", "作废的<word>单".
    QString StockTypeCaption(const QString &word);
    // After SetFieldValue stored a column: a kind drops what it worked out from the old value.
    virtual void FieldRead(const TDocColumn &) {}
    // False, after telling the user, when a line names a part that has no row any more: a posting
    // would leave the line out of the stock rows while the amount still counts it. With a stock, the
    // parts' stock in room is read into it with the same statement, for AcceptShortStock.
    bool CheckLinePartsExist(IWareSet *lines, const Guid &room = {}, TRoomStock *stock = nullptr);
    // Before a posting takes the lines out of room: nothing takes a room below zero without the
    // question naming the short lines and a yes to it (or the form's, which asked already).
    bool AcceptShortStock(IWareSet *lines, const Guid &room, const TRoomStock *stock = nullptr);

private:
    QVariant boundValue(const TDocColumn &column);
    TShownLines shown_, parsed_;
    // The line texts the book holds for the document storedLinesOf_ (read or written by it): the
    // update leaves out those unchanged, most of a posting's writing. The save's guard makes sure
    // that the row is still as it was read.
    Guid storedLinesOf_;
    QHash<QString, QString> storedLines_;
    void keepStoredLines(const TDocColumn &column);
    std::unique_ptr<TVoucherPrintOP> printOp_;
    QList<int> laterColumns_;
    QStringList laterNames_;
    TLaterReader laterReader_;
};

// The common 11 search columns: number, company, handler, content, amount, date, type and the
// framework's four.
QString SearchColCaption(int column);
int SearchColFlags(int column);
// The value of an own search column of d.
QVariant SearchColValue(TKindVoucher *d, const QString &company, const QString &employee,
                        const QString &content, const Currency &amount, int column);

// A number-search row's own columns but their values, which its class reads (SearchColValue).
#define ZQ_SEARCH_COLUMNS()                                                                                  \
    int GetOwnColCount() override                                                                            \
    {                                                                                                        \
        return 7;                                                                                            \
    }                                                                                                        \
    QString GetOwnColCaption(int column) override                                                            \
    {                                                                                                        \
        return SearchColCaption(column);                                                                     \
    }                                                                                                        \
    int GetOwnColumnHidden(int) override                                                                     \
    {                                                                                                        \
        return 0;                                                                                            \
    }                                                                                                        \
    int GetOwnColFlags(int column) override                                                                  \
    {                                                                                                        \
        return column == 4 && !this->AmountShown() ? cfWithheld : SearchColFlags(column);                    \
    }

// A kind's list row Adv, whose own columns Adv::ListColumns describes, and its number-search row
// Srch, whose Srch::GetOwnColValue reads their values: both documents of Base.
#define ZQ_DOCUMENT_ROWS(Base, Adv, Srch)                                                                    \
    class Adv : public Base                                                                                  \
    {                                                                                                        \
    public:                                                                                                  \
        ZQ_OWN_COLUMN_TABLE()                                                                                \
        static const TColumnTable<Adv> &ListColumns();                                                       \
        QString className() const override { return QStringLiteral(#Adv); }                                  \
    };                                                                                                       \
    class Srch : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        ZQ_SEARCH_COLUMNS()                                                                                  \
        QVariant GetOwnColValue(int column) override;                                                        \
        QString className() const override { return QStringLiteral(#Srch); }                                 \
    };

} // namespace zq
