#pragma once
// A list row's columns described once: each column's caption, flags, whether the list shows it
// by default, the price right that withholds it and how its cell is read. A row class answers
// GetColCount / GetColCaption / GetColValue / GetColFlags / GetColumnHidden from its table
// (ZQ_COLUMN_TABLE_ROW; a document kind its own columns, ZQ_OWN_COLUMN_TABLE), so that a column is
// one line of the table.
#include <functional>

#include <QList>
#include <QString>
#include <QVariant>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Currency.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"

namespace zq {

// True when the logged-in user of the book holds the bit; nobody logged in holds nothing.
bool BookUserHolds(ISqlAccountBookElement *book, const Guid &right, int bit);

// The two price items of the rights catalogue; they govern no folder, only figures.
inline constexpr Guid GUID_InPriceAuthority = Guid::literal("{BBA351FF-E435-4BB4-B9B5-D74FCD715724}");
inline constexpr Guid GUID_OutPriceAuthority = Guid::literal("{F979314D-0B74-4ADE-B929-813FBFAA4999}");

// The price figures a right withholds, each with the one bit that shows it: every list column,
// page, printout, status-bar total, form and suggested price asks here, so that a figure is shown
// to the same users wherever it appears.
enum class TPriceFigure {
    ReferencePurchase, // the part's reference purchase price ("参考进价")
    Cost,              // the weighted purchase price and all worked out from it ("加权均价")
    RecentPurchase,    // the recent purchase price and the stock valued at it ("最近进价")
    ReferenceSale,     // the part's reference sale price ("参考销价")
    RecentSale,        // the sale prices of past issues ("最近销价")
    ReceiptPrice,      // a purchase receipt's own prices: whoever may view receipts
};
struct TFigureRight
{
    Guid Item;
    int Bit;
};
inline constexpr TFigureRight FigureRight(TPriceFigure figure)
{
    switch (figure) {
    case TPriceFigure::ReferencePurchase:
        return {GUID_InPriceAuthority, 1};
    case TPriceFigure::Cost:
        return {GUID_InPriceAuthority, 2};
    case TPriceFigure::RecentPurchase:
        return {GUID_InPriceAuthority, 3};
    case TPriceFigure::ReferenceSale:
        return {GUID_OutPriceAuthority, 1};
    case TPriceFigure::RecentSale:
        return {GUID_OutPriceAuthority, 2};
    case TPriceFigure::ReceiptPrice:
        return {GUID_InStoreRoomManager, 0};
    }
    return {GUID_InPriceAuthority, 31};
}
// Whether the user logged in to book may see the figure (false without a user).
inline bool SeesFigure(ISqlAccountBookElement *book, TPriceFigure figure)
{
    const TFigureRight r = FigureRight(figure);
    return BookUserHolds(book, r.Item, r.Bit);
}

inline constexpr CellFlags cfWithheld = cfConcealed | cfAlignRight;

template <class Row> struct TRowColumn
{
    const char *Caption; // UTF-8
    std::function<QVariant(Row &row)> Value;
    int Flags = cfText;
    bool Hidden = false;
    // The right the cell needs: a bit of a rights item or a rule (neither: everybody may see
    // it). A user without it sees an empty cell with the flags Withheld.
    Guid Right = {};
    int Bit = 0;
    bool (*Rule)(Row &row) = nullptr;
    int Withheld = cfWithheld;

    // A column of a price figure: shown by that figure's right.
    static TRowColumn Figure(const char *caption, std::function<QVariant(Row &row)> value, int flags,
                             bool hidden, TPriceFigure figure)
    {
        const TFigureRight r = FigureRight(figure);
        return {caption, std::move(value), flags, hidden, r.Item, r.Bit};
    }

    bool ShownTo(Row &row) const
    {
        if (Rule)
            return Rule(row);
        if (Right.isNull())
            return true;
        // A row that knows no book answers by rules only: a right it names is not held.
        if constexpr (requires { row.AccountBook(); })
            return BookUserHolds(row.AccountBook().get(), Right, Bit);
        return false;
    }
};

template <class Row> struct TColumnTable
{
    QList<TRowColumn<Row>> Columns;
    // What a column outside the table answers.
    QString OutsideCaption = QString();
    int OutsideFlags = cfText;
    int OutsideHidden = 0;
    QVariant OutsideValue = QString();
    // What a withheld cell holds, and what a column the list hides by default answers.
    QVariant WithheldValue = QString();
    int HiddenMark = -1;

    int Count() const { return int(Columns.size()); }
    bool Has(int column) const { return column >= 0 && column < Columns.size(); }
    QString Caption(int column) const
    {
        return Has(column) ? QString::fromUtf8(Columns[column].Caption) : OutsideCaption;
    }
    int Hidden(int column) const
    {
        return Has(column) ? (Columns[column].Hidden ? HiddenMark : 0) : OutsideHidden;
    }
    QVariant Value(Row &row, int column) const
    {
        if (!Has(column))
            return OutsideValue;
        const TRowColumn<Row> &c = Columns[column];
        if (!c.ShownTo(row))
            return WithheldValue;
        return c.Value(row);
    }
    int Flags(Row &row, int column) const
    {
        if (!Has(column))
            return OutsideFlags;
        const TRowColumn<Row> &c = Columns[column];
        // A withheld cell of a summable column keeps the mark: the column's total is withheld too.
        if (!c.ShownTo(row))
            return c.Withheld | (c.Flags & cfSummable);
        return c.Flags;
    }
};

// The list-row methods Get<P>ColCount ... Get<P>ColumnHidden of a class whose table() answers its
// TColumnTable.
#define ZQ_COLUMN_TABLE_METHODS(P, table)                                                                    \
    int Get##P##ColCount() override                                                                          \
    {                                                                                                        \
        return table().Count();                                                                              \
    }                                                                                                        \
    QString Get##P##ColCaption(int column) override                                                          \
    {                                                                                                        \
        return table().Caption(column);                                                                      \
    }                                                                                                        \
    QVariant Get##P##ColValue(int column) override                                                           \
    {                                                                                                        \
        return table().Value(*this, column);                                                                 \
    }                                                                                                        \
    int Get##P##ColumnHidden(int column) override                                                            \
    {                                                                                                        \
        return table().Hidden(column);                                                                       \
    }                                                                                                        \
    int Get##P##ColFlags(int column) override                                                                \
    {                                                                                                        \
        return table().Flags(*this, column);                                                                 \
    }

// The list-row methods of a class whose Columns() answers its TColumnTable.
#define ZQ_COLUMN_TABLE_ROW() ZQ_COLUMN_TABLE_METHODS(, Columns)

// A cell of money.
inline QVariant MoneyCell(const Currency &c)
{
    return QVariant::fromValue(c);
}

// The texts of a part that rows show in their columns; empty without part.
enum class TPartText {
    SerialCode,
    FactorySN,
    Name,
    OtherDeploy,
    Manufacturer,
    ApplyFor,
    BarCode,
    PathText,
    Unit
};
QString PartText(IWareElement *ware, TPartText which);

// What find of the book answers for id; nothing without a book.
template <class I>
Ref<I> LookUp(IZqAccountBookElement *book, Ref<I> (IZqAccountBookElement::*find)(const Guid &),
              const Guid &id)
{
    return book ? (book->*find)(id) : Ref<I>();
}

// An element a row names by GUID, looked up when first asked and kept until the GUID changes.
template <class I> class TKeptLookup
{
public:
    template <class Find> Ref<I> Get(const Guid &id, Find find)
    {
        if (kept_ && kept_->GetID() == id)
            return kept_;
        kept_ = nullptr;
        if (!id.isNull())
            kept_ = find();
        return kept_;
    }

private:
    Ref<I> kept_;
};

} // namespace zq
