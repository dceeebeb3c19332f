#pragma once
// The values a record holds by its kind's column list: one value per column of the kind's own,
// typed as the column stores it. The base columns (IID, path, status, remarks, times) stay the
// record base's members; BaseColumnValue and StoreBaseColumn read and write them by column type.
#include <vector>

#include <QList>
#include <QVariant>

#include "RecordKind.h"

namespace zq {

class TDBBaseElement;

class TColumnValues
{
public:
    // The kind's columns (kept by the kind for the life of the program).
    explicit TColumnValues(const QList<TRecordColumn> &columns);

    // The value held for the column at that index of the list; invalid for a base column, a
    // computed cell or a column set Null.
    const QVariant &At(int column) const { return values_[size_t(column)]; }
    // Stored as the column's type; a text as it stands (the record refuses to save one past its
    // column, TMasterRecord::UnstorableFields).
    void Store(int column, const QVariant &value);
    // Null until the next Store or Clear: a statement then writes NULL.
    void SetNull(int column) { values_[size_t(column)] = QVariant(); }
    // The value as a statement binds it: typed as the column stores it, Null when set so.
    QVariant Bound(int column) const;
    // Every column not kept goes back to what a cleared record holds.
    void Clear();

private:
    const QList<TRecordColumn> *columns_;
    std::vector<QVariant> values_;
};

// A base column of the record (the IID and path as GUIDs, the times as TDateTime); invalid for
// any other column type.
QVariant BaseColumnValue(TDBBaseElement &record, TColumnType type);
// Writes a base column into the record; false when the type is not a base column's.
bool StoreBaseColumn(TDBBaseElement &record, TColumnType type, const QVariant &value);

} // namespace zq
