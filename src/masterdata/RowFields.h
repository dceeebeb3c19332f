#pragma once
// How a row takes the fields its statement reads, described once: per field, in select order,
// the member it fills. A Null field leaves its member as it is.
#include <type_traits>
#include <variant>

#include <QList>
#include <QVariant>

#include "framework/comm/Format.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

// The field that is the row's own GUID.
struct TRowIDField
{
};

template <class Row>
using TRowField = std::variant<TRowIDField, Guid Row::*, QString Row::*, TDateTime Row::*, Currency Row::*,
                               int Row::*, bool Row::*>;

template <class Row> using TRowFields = QList<TRowField<Row>>;

template <class Row> void SetRowField(Row &row, const TRowFields<Row> &fields, int index, const QVariant &v)
{
    if (v.isNull() || !v.isValid() || index < 0 || index >= fields.size())
        return;
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, TRowIDField>)
                row.SetID(VariantToGuid(v));
            else if constexpr (std::is_same_v<M, Guid Row::*>)
                row.*member = VariantToGuid(v);
            else if constexpr (std::is_same_v<M, QString Row::*>)
                row.*member = v.toString();
            else if constexpr (std::is_same_v<M, TDateTime Row::*>)
                row.*member = VariantToDateTime(v);
            else if constexpr (std::is_same_v<M, Currency Row::*>)
                row.*member = VariantToCurrency(v);
            else if constexpr (std::is_same_v<M, int Row::*>)
                row.*member = v.toInt();
            else
                // Engines give Booleans as numbers or as Booleans.
                row.*member = VarIsNumeric(v) ? v.toDouble() != 0 : v.toBool();
        },
        fields[index]);
}

} // namespace zq
