/*
 * Supplies the grid with an in-memory row set whose cells can be read, written, summed and painted
 * without a database behind them. The set owns one list of rows; adding or inserting makes a row,
 * puts it in the list and hands the same object back, so later edits through that reference show
 * in the set. Cell calls look the row up by index and pass the column on to it. The row converts
 * numbers and money as they are written, and the sums and the painter read those converted values.
 */
#pragma once
// A small editable row set of document lines for the grid: part, unit (pick list), quantity,
// price (money), a check box and a date, with sums, hints and a cell painter.
#include <QPainter>

#include "framework/comm/CellText.h"
#include "framework/comm/InterfaceList.h"
#include "framework/comm/RowIntf.h"
#include "framework/comm/CellsetIntf.h"
#include "framework/comm/UniqueElement.h"

namespace zq::testing {

class TLineRow : public TUniqueElement, public IRowEx
{
    ZQ_INTERFACES(TUniqueElement, IRowEx)
public:
    static constexpr int Cols = 6;
    TLineRow() { SetID(Guid::create()); }
    Guid GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override { return values[0].toString(); }
    int GetColCount() override { return Cols; }
    QString GetColCaption(int c) override { return captions()[c]; }
    int GetColFlags(int c) override
    {
        static const int flags[Cols] = {cfText,     cfText, cfNumber | cfSummable, cfCurrency | cfSummable,
                                        cfCheckBox, cfText};
        return c >= 0 && c < Cols ? flags[c] : cfText;
    }
    int GetColEditStyle(int c) override
    {
        static const int kinds[Cols] = {1, 2, 0, 0, 3, 5};
        return c >= 0 && c < Cols ? kinds[c] : 0;
    }
    QVariant GetColValue(int c) override { return c >= 0 && c < Cols ? values[c] : QVariant(); }
    // Quantity and price are parsed from their text, and text that does not parse empties the cell
    // instead of keeping the old value: "abc" or "" as a quantity leaves an invalid variant, which
    // GetColSum skips. The other columns keep the variant as it was given. A column outside 0 to 5
    // changes nothing.
    void SetColValue(int c, const QVariant &v) override
    {
        if (c < 0 || c >= Cols)
            return;
        if (c == 2) {
            bool ok = false;
            const double d = v.toString().toDouble(&ok);
            values[c] = ok ? QVariant(d) : QVariant();
        } else if (c == 3) {
            const auto m = Currency::parse(v.toString());
            values[c] = m ? QVariant::fromValue(*m) : QVariant();
        } else {
            values[c] = v;
        }
    }
    bool IsFilled() override { return !values[0].toString().isEmpty(); }
    bool Validate(int &) override { return true; }
    void Clear() override
    {
        for (QVariant &v : values)
            v = QVariant();
    }
    QString GetColHint(int c) override
    {
        return c == 0 ? QStringLiteral("配件:") + values[0].toString() : QString();
    }
    static QStringList captions()
    {
        return {QStringLiteral("配件"), QStringLiteral("单位"), QStringLiteral("数量"),
                QStringLiteral("单价"), QStringLiteral("赠品"), QStringLiteral("日期")};
    }
    QVariant values[Cols];
};

class TLineRowSet : public TUniqueElement, public IRowSet, public ICellPainter
{
    ZQ_INTERFACES(TUniqueElement, IRowSet, ICellPainter)
public:
    Guid GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override { return QStringLiteral("明细"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    Ref<IInterfaceList> GetItems() override { return rows; }
    // Takes over no rows; it notes the target index in pasted, so a test can see where a paste was
    // asked for.
    HResult PasteRows(int index, IInterfaceList *list) override
    {
        pasted.append(index);
        return S_OK;
    }
    int GetColCount() override { return TLineRow::Cols; }
    QString GetColCaption(int c) override { return TLineRow::captions().value(c); }
    // The sum comes back as a number for quantity and price, and as an empty string for other
    // columns or a zero sum, so a total of 0 shows as blank. After Fill(3) the quantity column
    // gives 1 + 2 + 3 = 6.
    HResult GetColSum(int c, QVariant &value) override
    {
        double sum = 0;
        for (int i = 0; i < rows->GetCount(); ++i) {
            const QVariant v = row(i)->values[c];
            if (v.isValid())
                sum += v.toDouble();
        }
        value = (c == 2 || c == 3) && sum != 0 ? QVariant(sum) : QVariant(QString());
        return S_OK;
    }
    // Flags depend on the column alone, so a throwaway row can answer even while the set is empty.
    int GetColFlags(int c) override { return TLineRow().GetColFlags(c); }
    HResult AddRow(Ref<IRow> &r) override
    {
        auto line = make<TLineRow>();
        rows->Add(Ref<IInterface>(static_cast<IRowEx *>(line.get())));
        r = Ref<IRow>(static_cast<IRowEx *>(line.get()));
        return S_OK;
    }
    // An index that names no existing row appends: with three rows, 1 inserts before the second,
    // while 3 and -1 add at the end.
    HResult InsertRow(int index, Ref<IRow> &r) override
    {
        auto line = make<TLineRow>();
        const Ref<IInterface> item(static_cast<IRowEx *>(line.get()));
        if (index >= 0 && index < rows->GetCount())
            rows->Insert(index, item);
        else
            rows->Add(item);
        r = Ref<IRow>(static_cast<IRowEx *>(line.get()));
        return S_OK;
    }
    // Returns S_OK even for an index out of range; the caller has to test r, which is then null.
    HResult GetRow(int index, Ref<IRow> &r) override
    {
        r = index >= 0 && index < rows->GetCount() ? query<IRow>(rows->Get(index)) : Ref<IRow>();
        return S_OK;
    }
    QVariant GetCellValue(int c, int r) override
    {
        TLineRow *l = row(r);
        return l ? l->GetColValue(c) : QVariant();
    }
    void SetCellValue(int c, int r, const QVariant &v) override
    {
        if (TLineRow *l = row(r))
            l->SetColValue(c, v);
    }
    int GetCellFlags(int c, int r) override { return row(r) ? row(r)->GetColFlags(c) : cfText; }
    // A negative column asks for the hint of the row itself, numbered from 1: row 0 answers "第1行".
    QString GetCellHint(int c, int r) override
    {
        if (c < 0)
            return row(r) ? QStringLiteral("第%1行").arg(r + 1) : QString();
        return row(r) ? row(r)->GetColHint(c) : QString();
    }
    HResult DrawCell(QPainter &p, int c, const QRect &rect, int r) override
    {
        const int flags = GetCellFlags(c, r);
        const QVariant v = GetCellValue(c, r);
        const QRect inner = rect.adjusted(3, 0, -3, 0);
        if (flags & cfCheckBox) {
            // The box keeps 3 pixels free on the shorter side: a cell of 80 by 20 gets a square of
            // 14.
            const int side = std::min(rect.width(), rect.height()) - 6;
            const QRect box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
            p.setPen(Qt::darkGray);
            p.drawRect(box);
            // Both spellings count as ticked: "-1" as Fill stores it, and "true", which is what a
            // boolean variant turns into as text.
            if (v.toString() == QLatin1String("-1") || v.toString() == QLatin1String("true"))
                p.drawText(box, Qt::AlignCenter, QStringLiteral("✓"));
            return S_OK;
        }
        p.setPen(Qt::black);
        const int align = flags & (cfNumber | cfCurrency) ? Qt::AlignRight : Qt::AlignLeft;
        p.drawText(inner, align | Qt::AlignVCenter | Qt::TextSingleLine, FormatCellText(flags, v));
        return S_OK;
    }

    // The downcast holds only while every item of the list is a TLineRow, so no other row type may
    // be added through GetItems. The pointer is not owned: the list keeps the row alive, and the
    // pointer ends with the row's removal.
    TLineRow *row(int index)
    {
        if (index < 0 || index >= rows->GetCount())
            return nullptr;
        return static_cast<TLineRow *>(static_cast<IRowEx *>(query<IRowEx>(rows->Get(index)).get()));
    }
    // Appends n lines named "配件<i>" with quantity i and price i.5.
    void Fill(int n)
    {
        for (int i = 1; i <= n; ++i) {
            Ref<IRow> r;
            AddRow(r);
            r->SetColValue(0, QStringLiteral("配件%1").arg(i));
            r->SetColValue(1, QStringLiteral("个"));
            r->SetColValue(2, QString::number(i));
            r->SetColValue(3, QStringLiteral("%1.5").arg(i));
            r->SetColValue(4, i % 2 ? QStringLiteral("-1") : QStringLiteral("0"));
            r->SetColValue(5, QStringLiteral("2024/05/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
        }
    }

    Ref<IInterfaceList> rows = newInterfaceList();
    QList<int> pasted;
};

} // namespace zq::testing
