/*
 * Supplies the expected columns that tests compare real rows with, one list per kind of row. An
 * entry gives a caption and its cell flags, then, where needed, whether the column starts hidden
 * and which flags its cell has when the price is withheld. Each function builds its list on the
 * first call and returns the same constant list from then on, so callers share it and cannot
 * change it. Being inline, the functions share one list across all source files that include them.
 */
#pragma once
// The list columns of the document line classes, as a list of lines (a document's lines, a
// report's line rows) shows them: the same for lines read from a grid or from a stored document.
// Cost and sale-price columns need the price rights; a user without them (or a line without a
// book) sees them withheld.
#include "framework/comm/RowColumns.h"
#include "support/ColumnChecks.h"

namespace zq::test {

// Transfers.
inline const QList<TColumnCase> &MoveLineListColumns()
{
    // All currency columns here have withheld flags, including 单价 and 合计, which are shown by
    // default. So a user without the price rights still gets both columns, but with their cells
    // withheld.
    static const QList<TColumnCase> columns = {
        {"配件编号", cfText},
        {"工厂编码", cfText, TShow::Hidden},
        {"名称", cfText},
        {"规格型号", cfText, TShow::Hidden},
        {"产地", cfText, TShow::Hidden},
        {"车型", cfText, TShow::Hidden},
        {"商品条码", cfText, TShow::Hidden},
        {"配件路径", cfText, TShow::Hidden},
        {"单位", cfText},
        {"数量", cfNumber | cfSummable},
        {"库存数", cfNumber, TShow::Hidden},
        {"单价", cfCurrency, TShow::Shown, cfWithheld},
        {"合计", cfCurrency | cfSummable, TShow::Shown, cfWithheld},
        {"成本价", cfCurrency, TShow::Hidden, cfWithheld},
        {"成本合计", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
        {"销价", cfCurrency, TShow::Hidden, cfWithheld},
        {"销价合计", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
        {"备注", cfText, TShow::Hidden},
    };
    return columns;
}

// Both sides of an assembly.
inline const QList<TColumnCase> &AssemblyLineListColumns()
{
    // As with transfers, 单价 and 合计 are withheld along with the costs. Only 数量 and 合计 can be
    // summed; 成本价 and 装配成本 are per-unit figures with no total column beside them.
    static const QList<TColumnCase> columns = {
        {"配件编号", cfText},
        {"名称", cfText},
        {"规格型号", cfText, TShow::Hidden},
        {"产地", cfText, TShow::Hidden},
        {"商品条码", cfText, TShow::Hidden},
        {"库存数", cfNumber, TShow::Hidden},
        {"成本价", cfCurrency, TShow::Hidden, cfWithheld},
        {"装配成本", cfCurrency, TShow::Hidden, cfWithheld},
        {"单位", cfText},
        {"数量", cfNumber | cfSummable},
        {"单价", cfCurrency, TShow::Shown, cfWithheld},
        {"合计", cfCurrency | cfSummable, TShow::Shown, cfWithheld},
        {"备注", cfText, TShow::Hidden},
    };
    return columns;
}

// Receipts.
inline const QList<TColumnCase> &ReceiptLineListColumns()
{
    // Unlike in transfers, 单价 and 合计 have no withheld flags: they stay readable without the price
    // rights, and only the cost pair is guarded. 合计 also has cfFixedWidth here, as it does for
    // issues and quotations.
    static const QList<TColumnCase> columns = {
        {"配件编号", cfText},
        {"工厂编码", cfText, TShow::Hidden},
        {"名称", cfText},
        {"规格型号", cfText, TShow::Hidden},
        {"产地", cfText, TShow::Hidden},
        {"车型", cfText},
        {"适用车型", cfText, TShow::Hidden},
        {"商品条码", cfText, TShow::Hidden},
        {"配件路径", cfText, TShow::Hidden},
        {"库存数", cfNumber, TShow::Hidden},
        {"成本价", cfCurrency, TShow::Hidden, cfWithheld},
        {"成本合计", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
        {"单位", cfText},
        {"数量", cfNumber | cfSummable},
        {"单价", cfCurrency},
        {"合计", cfCurrency | cfSummable | cfFixedWidth},
        {"备注", cfText, TShow::Hidden},
    };
    return columns;
}

// Issues.
inline const QList<TColumnCase> &IssueLineListColumns()
{
    // Profit and margin are guarded like the cost itself, because beside the readable 单价 they
    // would give it away: a price of 100 with a profit of 30 means a cost of 70. 毛利 can be summed
    // but 毛利率 cannot, since margins of 10% and 20% on two lines do not make 30% for the document.
    static const QList<TColumnCase> columns = {
        {"配件编号", cfText},
        {"工厂编码", cfText, TShow::Hidden},
        {"名称", cfText},
        {"规格型号", cfText, TShow::Hidden},
        {"产地", cfText, TShow::Hidden},
        {"车型", cfText},
        {"适用车型", cfText, TShow::Hidden},
        {"商品条码", cfText, TShow::Hidden},
        {"配件路径", cfText, TShow::Hidden},
        {"单位", cfText},
        {"库存数", cfNumber, TShow::Hidden},
        {"数量", cfNumber | cfSummable},
        {"单价", cfCurrency},
        {"合计", cfCurrency | cfSummable | cfFixedWidth},
        {"成本价", cfCurrency, TShow::Hidden, cfWithheld},
        {"成本合计", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
        {"毛利", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
        {"毛利率", cfNumber | cfPercent, TShow::Hidden, cfWithheld},
        {"参考单价", cfCurrency, TShow::Hidden, cfWithheld},
        {"销售折扣", cfNumber | cfPercent, TShow::Hidden, cfWithheld},
        {"备注", cfText, TShow::Hidden},
    };
    return columns;
}

// Quotations.
inline const QList<TColumnCase> &QuotationLineListColumns()
{
    // The starred pair is hidden but not withheld, so it needs no price right. 合计* lacks
    // cfSummable, unlike 合计, so only the unstarred column adds up to a total. The cost pair stands
    // before 单价 here, while in issues it follows 合计.
    static const QList<TColumnCase> columns = {
        {"配件编号", cfText},
        {"工厂编码", cfText, TShow::Hidden},
        {"名称", cfText},
        {"规格型号", cfText, TShow::Hidden},
        {"产地", cfText, TShow::Hidden},
        {"车型", cfText},
        {"适用车型", cfText, TShow::Hidden},
        {"商品条码", cfText, TShow::Hidden},
        {"配件路径", cfText, TShow::Hidden},
        {"库存数", cfNumber, TShow::Hidden},
        {"单位", cfText},
        {"数量", cfNumber | cfSummable},
        {"成本价", cfCurrency, TShow::Hidden, cfWithheld},
        {"成本合计", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
        {"单价", cfCurrency},
        {"合计", cfCurrency | cfSummable | cfFixedWidth},
        {"单价*", cfCurrency, TShow::Hidden},
        {"合计*", cfCurrency, TShow::Hidden},
        {"备注", cfText, TShow::Hidden},
    };
    return columns;
}

// The parts list (a part folder's rows). The purchase prices need bits of the purchase-price item,
// the reference sale price the sale-price item; a clerk without them sees those cells withheld.
inline const QList<TColumnCase> &PartListColumns()
{
    // A withheld cell loses cfCurrency and is always right-aligned, even in 参考购价 and 参考销价, whose
    // readable cells do not set cfAlignRight.
    constexpr CellFlags withheld = cfConcealed | cfAlignRight;
    // 参考销价 is the only price shown by default; the others start hidden. No column here is
    // summable, not even 库存量, in contrast to 数量 in the line lists above.
    static const QList<TColumnCase> columns = {
        {"编号", cfText},
        {"原厂编号", cfText, TShow::Hidden},
        {"配件名称", cfText},
        {"规格型号", cfText},
        {"车型", cfText},
        {"产地", cfText},
        {"单位", cfText},
        {"计量方式", cfText, TShow::Hidden},
        {"库存量", cfNumber, TShow::Hidden},
        {"加权单价", cfCurrency | cfAlignRight, TShow::Hidden, withheld},
        {"最近购价", cfCurrency | cfAlignRight, TShow::Hidden, withheld},
        {"参考购价", cfCurrency, TShow::Hidden, withheld},
        {"参考销价", cfCurrency, TShow::Shown, withheld},
        {"装配成本", cfCurrency | cfAlignRight, TShow::Hidden, withheld},
        {"装配模板", cfText, TShow::Hidden},
        {"仓位描述", cfText},
        {"配件路径", cfText, TShow::Hidden},
        {"图释", cfText, TShow::Hidden},
        {"备注", cfText},
        {"类型", cfText, TShow::Hidden},
        {"建立时间", cfText, TShow::Hidden},
        {"修改时间", cfText, TShow::Hidden},
    };
    return columns;
}

} // namespace zq::test
