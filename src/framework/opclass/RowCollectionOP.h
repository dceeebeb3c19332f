#pragma once
// The editable row set behind the document line grid and the rights grid, with the grid's cell
// painter; and money drawn in ruled accounting digit columns.
#include <memory>

#include <QColor>
#include <QFont>
#include <QStringList>

#include "framework/comm/RowIntf.h"
#include "framework/comm/CellsetIntf.h"

class QPainter;
class QRect;

namespace zq {

// How money is drawn in digit columns: one character per column, a line between columns,
// coloured before the first decimal and every three integer digits.
class TCurrencyViewOption
{
public:
    TCurrencyViewOption();

    int Decimals = 2;
    int LineWidth = 1;
    int ColumnCount = 10;
    bool NegativeBackground = false; // negative amounts on NegativeColor
    QColor NegativeColor = Qt::red;
    QColor BackgroundColor; // the window colour
    QColor DecimalLineColor = Qt::red;
    QColor ThousandsLineColor = Qt::black;
    QColor LineColor = QColor(0xC0, 0xC0, 0xC0);
    QFont Font;
    bool HideZero = false;
    bool ShowMinus = true;
    QString CurrencySymbol;
    int VerticalAlignment = 1; // 0 top, 1 centre, 2 bottom
    bool SymbolLeftmost = false;

    // Left edge of a column (from 0) in a cell; the first column takes the spare pixels.
    int ColumnLeft(const QRect &rect, int column) const;
    int ColumnWidth(const QRect &rect, int column) const;
    // Colour of the line before a column (1 to ColumnCount - 1).
    QColor LineColorBefore(int column) const;
    // The character of every column, empty for an empty one (the point is not shown). A text
    // that does not fit shows "*" in every column.
    QStringList ColumnTexts(double amount) const;
    // Draws an amount in yuan into the cell with the option's font; the painter is left as it was.
    void Draw(QPainter &painter, const QRect &rect, double amount) const;
};

// Aggregated by an owner that offers IRowSource; the rows are the owner's items. Column count,
// captions and flags come from a template row made once by the owner.
class TRowCollectionOP : public TAggregatedObject, public ICellPainter, public IRowSet
{
public:
    explicit TRowCollectionOP(IInterface *controller);
    ~TRowCollectionOP() override;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    // ICellPainter
    HResult DrawCell(QPainter &canvas, int column, const QRect &rect, int row) override;

    // IRowSet
    Guid GetID() override;
    QString GetCaption() override;
    QString GetHint() override;
    QString GetTypeCaption() override { return {}; }
    Ref<IInterfaceList> GetItems() override;
    HResult PasteRows(int index, IInterfaceList *rows) override;
    int GetColCount() override;
    QString GetColCaption(int column) override;
    HResult GetColSum(int column, QVariant &value) override;
    int GetColFlags(int column) override;
    HResult AddRow(Ref<IRow> &row) override;
    HResult InsertRow(int index, Ref<IRow> &row) override;
    HResult GetRow(int index, Ref<IRow> &row) override;
    QVariant GetCellValue(int column, int row) override;
    void SetCellValue(int column, int row, const QVariant &value) override;
    int GetCellFlags(int column, int row) override;
    QString GetCellHint(int column, int row) override;

    // Made on first need and kept; null when the owner makes no row.
    Ref<IRow> TemplateRow();
    // Made on first drawing.
    TCurrencyViewOption *CurrencyView();
    QString className() const override { return QStringLiteral("TRowCollectionOP"); }

private:
    Ref<IRowSource> source() { return query<IRowSource>(controller()); }
    Ref<IRow> rowAt(int index);
    // A new row from the owner, inserted at the index (appended outside the rows).
    HResult newRow(int index, Ref<IRow> &row);

    Ref<IRow> template_;
    std::unique_ptr<TCurrencyViewOption> currencyView_;
};

// True when the text reads as a Boolean ("True"/"False" in any case, or a number: 0 is false).
bool TryStrToBool(const QString &text, bool &value);

} // namespace zq
