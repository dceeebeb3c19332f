#pragma once
// The line classes of the document kinds: grid columns, cell editing, the checks that mark
// doubtful cells with their hints, and (for the kinds) the list columns.
#include <optional>

#include "WareRow.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/Format.h"
#include "framework/comm/RowColumns.h"

namespace zq {

// IRow and IListItem share method names with different meanings (grid columns, list columns):
// each side is reached through a facet that forwards to distinct names.
struct TRowFacet : IRowEx
{
    int GetColCount() final { return RowColCount(); }
    QString GetColCaption(int column) final { return RowColCaption(column); }
    int GetColFlags(int column) final { return RowColFlags(column); }
    QVariant GetColValue(int column) final { return RowColValue(column); }
    virtual int RowColCount() = 0;
    virtual QString RowColCaption(int column) = 0;
    virtual int RowColFlags(int column) = 0;
    virtual QVariant RowColValue(int column) = 0;
};

struct TListFacet : IListItemEx
{
    int GetColCount() final { return ListColCount(); }
    QString GetColCaption(int column) final { return ListColCaption(column); }
    QVariant GetColValue(int column) final { return ListColValue(column); }
    int GetColumnHidden(int column) final { return ListColumnHidden(column); }
    int GetColFlags(int column) final { return ListColFlags(column); }
    virtual int ListColCount() = 0;
    virtual QString ListColCaption(int column) = 0;
    virtual QVariant ListColValue(int column) = 0;
    virtual int ListColumnHidden(int column) = 0;
    virtual int ListColFlags(int column) = 0;
};

// What a grid cell holds.
enum class TLineCol { Code, Name, Car, Unit, Number, Price, Amount, None };

// What both column families share: values, entry, validation, list columns by table.
class TAdvWareRowBase : public TWareRow, public TRowFacet, public TListFacet
{
    ZQ_FORWARD_IINTERFACE(TWareRow)
public:
    Guid GetID() override { return TWareRow::GetID(); }
    // IRow
    QString GetCaption() override;
    int GetColEditStyle(int column) override;
    void SetColValue(int column, const QVariant &value) override;
    bool IsFilled() override { return TWareRow::IsFilled(); }
    bool Validate(int &column) override;
    void Clear() override;
    QString GetColHint(int column) override { return ColHint(column); }

    int RowColCount() override { return HasCarModel() ? 7 : 6; }
    QString RowColCaption(int column) override;
    int RowColFlags(int column) override { return ColFlags(column); }
    QVariant RowColValue(int column) override;

    // List columns: none unless the class has a table.
    int ListColCount() override;
    QString ListColCaption(int column) override;
    QVariant ListColValue(int column) override;
    int ListColumnHidden(int column) override;
    int ListColFlags(int column) override;

    TLineCol ColKind(int column);
    int ColumnOf(TLineCol kind);

    // How a line class checks its grid cells: per cell its flags and its hint from what the line
    // holds (no rule, or no function in it: the cell's plain flags, no hint), and the hint of the
    // row's header.
    struct TCellRule
    {
        TLineCol Col;
        int (*Flags)(TAdvWareRowBase &line);
        QString (*Hint)(TAdvWareRowBase &line);
    };
    struct TLineRules
    {
        QList<TCellRule> Cells;
        QString (*RowHint)(TAdvWareRowBase &line) = nullptr;
    };
    virtual const TLineRules &Rules();
    int ColFlags(int column);
    QString ColHint(int column);

    // What a list column shows.
    enum class V {
        SerialCode,
        FactorySN,
        WareName,
        OtherDeploy,
        Manufacturer,
        LineCar,
        WareCar,
        BarCode,
        PathText,
        Stock,
        Cost,
        CostTotal,
        Unit,
        Number,
        Price,
        Amount,
        Comments,
        Margin,
        MarginRatio,
        OutPrice,
        Discount,
        OutPriceTotal,
        Blank,
        AssemblyCost
    };
    using TListColumns = TColumnTable<TAdvWareRowBase>;
    // A list column as the line classes give it: caption, value, shown by default, flags with
    // the right, the figure it shows (Own: the line's own price and amount, withheld when the
    // kind's lines are priced at a figure the user may not see); a list of them makes the table.
    enum class R { None, Cost, ReferenceSale, Own };
    struct TListCol
    {
        const char *caption;
        V value;
        bool shown;
        int flags;
        R right;
    };
    static TListColumns ListTable(const QList<TListCol> &cols);
    virtual const TListColumns *ListColumns() { return nullptr; }
    QVariant ListValue(V value);

    // The text typed into a cell (quantity, price, unit, car model) that was refused, and why,
    // naming the cell; the cell shows the text until it is mended, and the line does not validate.
    struct TRefusedEntry
    {
        QString Text;
        QString Reason;
    };
    const TRefusedEntry *RefusedEntry(TLineCol kind) const;

    // The figure a kind prices its lines at (a transfer's or an assembly's: the cost), or none when
    // the user enters the price; such a price and the line's amount are shown, taken from the
    // grid and compared in hints only for a user who may see that figure.
    virtual std::optional<TPriceFigure> OwnPriceFigure() { return std::nullopt; }
    // Whether the user may see the line's own price; a line that knows no user (made apart from
    // a book) withholds nothing of its own.
    bool SeesOwnPrice();
    bool Sees(TPriceFigure figure) { return SeesFigure(AccountBook().get(), figure); }

protected:
    friend struct TLineChecks;
    bool getInterface(const Guid &iid, void **out) override;
    void FillFromWare(IWareElement *ware) override;
    bool hasWare() { return bool(GetWare()); }
    bool unitDiffers();
    bool carDiffers();
    // Hint texts shared by several kinds.
    QString invalidCodeHint() { return Format(QStringLiteral("无效的配件编号 %0:s "), {EnteredCode}); }
    QString purchasePriceHint();
    QString salePriceHint();
    // Quantity checks of lines that take stock out; okText (with %s the stock) when none fails.
    QString outNumberHint(const QString &okText);
    QString rowHeaderHint();
    int purchasePriceFlags();
    bool holdsInPrice();
    std::optional<Currency> seenBound(std::initializer_list<TPriceFigure> figures);
    bool knowsUser();
    // A price or amount cell of a part's line priced at a figure the user may not see.
    bool withheldCell(TLineCol kind)
    {
        return (kind == TLineCol::Price || kind == TLineCol::Amount) && hasWare() && !SeesOwnPrice();
    }

private:
    TRefusedEntry *refusedEntry(TLineCol kind);
    // Reads a typed number into the field, or keeps the field and records the refusal.
    void enterNumber(TLineCol kind, Currency &field, const QVariant &value);
    // Takes a typed text into the field when it can be stored as typed (within maxBytes of GBK),
    // or keeps the field and records the refusal.
    void enterText(TLineCol kind, QString &field, const QString &text, int maxBytes);
    TRefusedEntry refusedNumber_, refusedPrice_, refusedUnit_, refusedCar_;
};

// Lines without a car-model column: assembly templates and any other kind.
class TAdvCommWareRow : public TAdvWareRowBase
{
public:
    const TLineRules &Rules() override;
    QString className() const override { return QStringLiteral("TAdvCommWareRow"); }
};

// A part's assembly template: each raw part at its cost, so its price is withheld as a cost is;
// stored under the plain line's name, as templates were before.
class TAssemblyModelAdvWareRow : public TAdvCommWareRow
{
public:
    std::optional<TPriceFigure> OwnPriceFigure() override { return TPriceFigure::Cost; }
};

class TMoveAdvWareRow : public TAdvCommWareRow
{
public:
    const TLineRules &Rules() override;
    const TListColumns *ListColumns() override;
    std::optional<TPriceFigure> OwnPriceFigure() override { return TPriceFigure::Cost; }
    QString className() const override { return QStringLiteral("TMoveAdvWareRow"); }
};

class TAssemblyFromAdvWareRow : public TAdvCommWareRow
{
public:
    const TLineRules &Rules() override;
    const TListColumns *ListColumns() override;
    std::optional<TPriceFigure> OwnPriceFigure() override { return TPriceFigure::Cost; }
    QString className() const override { return QStringLiteral("TAssmblyFromAdvWareRow"); }
};

class TAssemblyToAdvWareRow : public TAdvCommWareRow
{
public:
    const TLineRules &Rules() override;
    const TListColumns *ListColumns() override;
    std::optional<TPriceFigure> OwnPriceFigure() override { return TPriceFigure::Cost; }
    QString className() const override { return QStringLiteral("TAssmblyToAdvWareRow"); }
};

// Lines with a car-model column and a memo command.
class TAdvCarWareRow : public TAdvWareRowBase, public ICarWareRow, public IContextMenuAble
{
    ZQ_FORWARD_IINTERFACE(TAdvWareRowBase)
public:
    bool HasCarModel() const override { return true; }
    Guid GetID() override { return TWareRow::GetID(); }
    // IWareRow through the car interface: the same line.
    Ref<IWareElement> GetWare() override { return TWareRow::GetWare(); }
    Guid GetWareIID() override { return WareIID; }
    void SetWare(IWareElement *ware) override { TWareRow::SetWare(ware); }
    QString GetUnitName() override { return UnitName; }
    Currency GetNumber() override { return Number; }
    void SetNumber(const Currency &number) override { Number = number; }
    QString GetComments() override { return Comments; }
    Currency GetPerPrice() override { return PerPrice; }
    Currency GetAmount() override { return TWareRow::GetAmount(); }
    Currency GetSalePriceAmount() override { return TWareRow::GetSalePriceAmount(); }
    Currency GetCostAmountAt(const TDateTime &date) override { return TWareRow::GetCostAmountAt(date); }
    Currency GetCostAmount() override { return TWareRow::GetCostAmount(); }
    int NegateNumber() override { return TWareRow::NegateNumber(); }
    void AssignRow(IWareRow *source) override { TWareRow::AssignRow(source); }
    void AssignWare(IWareElement *ware) override { TWareRow::SetWare(ware); }
    QString GetApplyCar() override { return ApplyCar; }

    int GetColEditStyle(int column) override;
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    // The memo box; true when the memo was stored.
    bool EditRowMemo();

    QString className() const override { return QStringLiteral("TAdvCarWareRow"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    TNotifyEvent menuNotify_;
};

class TInAdvWareRow : public TAdvCarWareRow
{
public:
    const TLineRules &Rules() override;
    const TListColumns *ListColumns() override;
    QString className() const override { return QStringLiteral("TInAdvWareRow"); }
};

class TOutAdvWareRow : public TAdvCarWareRow
{
public:
    int GetColEditStyle(int column) override;
    const TLineRules &Rules() override;
    const TListColumns *ListColumns() override;
    QString className() const override { return QStringLiteral("TOutAdvWareRow"); }
};

class TQuotationAdvWareRow : public TAdvCarWareRow
{
public:
    const TLineRules &Rules() override;
    const TListColumns *ListColumns() override;
    QString className() const override { return QStringLiteral("TQuotationAdvWareRow"); }
};

// The line class of a document kind; a line class is a factory of new lines.
using TWareRowClass = Ref<TWareRow> (*)();
template <class T> Ref<TWareRow> NewWareRowOf()
{
    return Ref<TWareRow>(make<T>().get());
}
TWareRowClass WareRowClassOfKind(const Guid &kind);

} // namespace zq
