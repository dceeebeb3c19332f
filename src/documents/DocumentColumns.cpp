/*
 * Builds the column table that a document kind's select list and writes are derived from, and
 * answers lookups in it. The order of the entries is the contract: SelectList and Selected walk
 * the same list with the same filter, so a position in one is the same column in the other.
 */
#include "DocumentColumns.h"

#include "KindVoucher.h"

namespace zq {

TDocColumns::TDocColumns()
{
    TDocColumn id;
    id.Name = QStringLiteral("IID");
    id.Type = TDocColumnType::ID;
    id.Updated = false;
    TDocColumn established = TDocColumn::Of(QStringLiteral("EstablishTime"), &TVoucher::EstablishTime);
    established.Inserted = established.Updated = false;
    TDocColumn modified = TDocColumn::Of(QStringLiteral("ModifiedTime"), &TVoucher::ModifiedTime);
    modified.Inserted = false;
    modified.Now = true;
    // IID stays without a Field, so whoever walks the table must handle the identity apart.
    columns_ << id << TDocColumn::Of(QStringLiteral("Status"), &TVoucher::Status)
             << TDocColumn::Of(QStringLiteral("Comments"), &TVoucher::Comments)
             << TDocColumn::Of(QStringLiteral("SN"), &TVoucher::SN)
             << TDocColumn::Of(QStringLiteral("VrDate"), &TVoucher::VrDate) << established << modified;
}

TDocColumn &TDocColumns::Column(const QString &name)
{
    for (TDocColumn &c : columns_)
        if (c.Name == name)
            return c;
    Q_ASSERT_X(false, "TDocColumns::Column", "no such column");
    return columns_.first();
}

const TDocColumn *TDocColumns::Selected(int position) const
{
    // The position counts down on selected columns only, so unselected ones take no place.
    for (const TDocColumn &c : columns_)
        if (c.Selected && position-- == 0)
            return &c;
    return nullptr;
}

QString TDocColumns::SelectList() const
{
    QStringList names;
    for (const TDocColumn &c : columns_)
        if (c.Selected)
            names << c.Name;
    return names.join(QLatin1Char(','));
}

} // namespace zq
