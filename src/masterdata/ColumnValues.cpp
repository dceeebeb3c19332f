/*
 * Holds a record's own values in a vector parallel to the kind's column list, so one index serves
 * both. A value is converted to its column's type when stored and once more when bound to a
 * statement. An invalid QVariant stands for Null; it also fills the slots of base columns and
 * computed cells, whose values are not kept here. For the base columns, two free functions map the
 * column type to the record's own member.
 */
#include "ColumnValues.h"

#include "RecordHelpers.h"
#include "framework/opclass/DBBaseElement.h"

namespace zq {

// Keeps a pointer to the list, so the list must outlive this object and keep its length; the
// vector is sized once, here. Numbers start at 0 whatever their Cleared value: a customer's
// PriceRate is 0 here and becomes 120 only through Clear.
TColumnValues::TColumnValues(const QList<TRecordColumn> &columns)
    : columns_(&columns), values_(size_t(columns.size()))
{
    for (size_t i = 0; i < values_.size(); ++i) {
        const TRecordColumn &c = columns[qsizetype(i)];
        switch (c.Type) {
        case TColumnType::Text:
            values_[i] = QString();
            break;
        case TColumnType::Integer:
        case TColumnType::Byte:
            values_[i] = 0;
            break;
        case TColumnType::Boolean:
            // A Boolean starts as ClearFields leaves it: a heading's direction is its tree's.
            values_[i] = c.Cleared != 0;
            break;
        case TColumnType::Money:
            values_[i] = QVariant::fromValue(Currency());
            break;
        default:
            break;
        }
    }
}

// A base column or computed cell is passed over without a sign. An invalid value given to a text
// or integer column becomes an empty text or 0, so Null is reached through SetNull and not through
// here. The index is not checked.
void TColumnValues::Store(int column, const QVariant &v)
{
    const TRecordColumn &c = (*columns_)[column];
    QVariant &slot = values_[size_t(column)];
    switch (c.Type) {
    case TColumnType::Text:
        slot = v.toString();
        break;
    case TColumnType::Integer:
        slot = v.toInt();
        break;
    case TColumnType::Byte:
        // Keeps the low eight bits: 300 is stored as 44 and -1 as 255.
        slot = v.toInt() & 0xFF;
        break;
    case TColumnType::Boolean:
        // A file book stores true as -1, a server book as 1.
        slot = v.metaType() == QMetaType::fromType<bool>() ? v.toBool() : v.toInt() != 0;
        break;
    case TColumnType::Money:
        // A value that is a Currency already is taken as it is; anything else goes through the
        // conversion.
        slot = QVariant::fromValue(v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>()
                                                                                   : VariantToCurrency(v));
        break;
    default:
        break;
    }
}

QVariant TColumnValues::Bound(int column) const
{
    const QVariant &v = values_[size_t(column)];
    // Tested before the types, since toInt or toString would turn a Null into 0 or an empty text.
    if (!v.isValid())
        return {};
    switch ((*columns_)[column].Type) {
    case TColumnType::Integer:
    case TColumnType::Byte:
        return v.toInt();
    case TColumnType::Money:
        return QVariant::fromValue(v.value<Currency>());
    case TColumnType::Boolean:
        return v.toBool();
    default:
        return v.toString();
    }
}

void TColumnValues::Clear()
{
    for (size_t i = 0; i < values_.size(); ++i) {
        const TRecordColumn &c = (*columns_)[qsizetype(i)];
        // Base columns belong to the record and computed cells have no value to reset. A kept
        // column, such as the customer's PriceStyle, carries its value over, even a Null.
        if (c.IsBase() || !c.IsStored() || c.Kept)
            continue;
        // Cleared is one number read by type: 120 for PriceRate, true for the Direction of an
        // income heading, an amount for money. Texts ignore it and become empty. A slot set Null
        // gets a typed value again.
        if (c.Type == TColumnType::Text)
            values_[i] = QString();
        else if (c.Type == TColumnType::Money)
            values_[i] = QVariant::fromValue(Currency(c.Cleared));
        else if (c.Type == TColumnType::Boolean)
            values_[i] = c.Cleared != 0;
        else
            values_[i] = c.Cleared;
    }
}

QVariant BaseColumnValue(TDBBaseElement &record, TColumnType type)
{
    switch (type) {
    case TColumnType::ID:
        return QVariant::fromValue(record.GetID());
    case TColumnType::Path:
        return QVariant::fromValue(record.PathIID);
    case TColumnType::Status:
        return record.Status;
    case TColumnType::Comments:
        return record.Comments;
    case TColumnType::Established:
        return QVariant::fromValue(record.EstablishTime);
    case TColumnType::Modified:
        return QVariant::fromValue(record.ModifiedTime);
    default:
        return {};
    }
}

// False leaves the record untouched and tells the caller that the column is one of the kind's own.
// TColumnValues::Store is the counterpart: it ignores the types handled here.
bool StoreBaseColumn(TDBBaseElement &record, TColumnType type, const QVariant &v)
{
    switch (type) {
    case TColumnType::ID:
        record.SetID(VariantToGuid(v));
        return true;
    case TColumnType::Path:
        record.PathIID = VariantToGuid(v);
        return true;
    case TColumnType::Status:
        record.Status = v.toInt();
        return true;
    case TColumnType::Comments:
        record.Comments = v.toString();
        return true;
    case TColumnType::Established:
        record.EstablishTime = VariantToDateTime(v);
        return true;
    case TColumnType::Modified:
        record.ModifiedTime = VariantToDateTime(v);
        return true;
    default:
        return false;
    }
}

} // namespace zq
