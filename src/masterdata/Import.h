#pragma once
// The batch import of parts, customers and providers into a folder of their tree. One shape for
// the three: a kind is a description of its columns and checks (TImportKind); rows are filled from
// a worksheet or, for parts, from a catalogue server's XML list, checked, and saved one by one,
// each in its own transaction. A row whose IID names a stored record updates that record, and
// only in the columns the user mapped.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Currency.h"
#include "framework/opclass/DBBaseElement.h"

namespace zq {

struct TSheetData;

// What a column of the sheet writes into a row.
enum class TImportTarget {
    Text,     // a text field
    Money,    // a money field: a number, or the row is refused
    Stock,    // the opening quantity of a store room
    Position, // the store position of a store room
};

struct TImportColumn
{
    QString Caption;     // on the mapping page
    QString ListCaption; // in the preview
    QString Field;       // the record's field (Text, Money)
    TImportTarget Target = TImportTarget::Text;
    Guid Room;           // Stock, Position
    QStringList Aliases; // other headings that name it: the record form's label, the list's caption
};

// A field the row must hold, checked in order: EmptyReason when it is empty, TakenReason (when
// there is one) when another record of the kind holds it already.
struct TImportCheck
{
    QString Field;
    QString EmptyReason;
    QString TakenReason;
};

struct TImportKind
{
    Guid Module;
    QString SourceHeader; // header of the data-source page
    QString TaskCaption;  // progress task of the save
    QString StepText;     // before the row's caption in the progress
    QString NameField;    // caption of a row
    QList<TImportColumn> Columns;
    QList<TImportCheck> Checks;
    bool WithStock = false; // opening stock and positions per store room, and the catalogue server
};

// The kinds by their module GUID; null for a module without an import.
const TImportKind *ImportKindOf(const Guid &module);

// One record of the source. Only the cells it gives are kept: a sheet at the reader's limits is
// a million of these.
class TImportRow
{
public:
    int Line = 0; // sheet row (the first record is line 2), or the element's position
    Guid ID;      // from the source's IID column, null when none
    // (import column, value) of each column the source gives a value, in column order.
    QList<std::pair<int, QVariant>> Cells;
    // The value of an import column, null when the source gives none.
    const QVariant *Cell(int column) const;
};

// The rows of one import and their saving.
class TImportCollection
{
public:
    TImportCollection(const TImportKind &kind, ISqlAccountBookElement *book, const Guid &folder);

    const TImportKind &Kind() const { return kind_; }
    // The kind's columns, then the stock and position columns of the book's store rooms.
    const QList<TImportColumn> &Columns() const { return columns_; }
    const QList<TImportRow> &Rows() const { return rows_; }
    void Clear()
    {
        rows_.clear();
        reasons_.clear();
        leftOut_.clear();
    }

    // For each import column the sheet column named by its caption, its preview caption or one of
    // its aliases (letter case and blanks around ignored), or -1.
    QList<int> MapByCaption(const QStringList &sheetColumns) const;
    // The sheet column named "IID" (letter case ignored), or -1.
    static int IIDColumnOf(const QStringList &sheetColumns);
    // map[i]: the sheet column of import column i, or -1; iidColumn the sheet column of the
    // records' GUIDs, or -1. The sheet's records are emptied as they are taken, so that a large
    // sheet is not held twice.
    void LoadFromSheet(TSheetData &sheet, const QList<int> &map, int iidColumn);
    // The children of the document element of a catalogue list, one row each. False, with the
    // reason, when the text is no well-formed XML, holds a DTD, or an IID does not parse; no row
    // is kept then.
    bool LoadFromXml(const QByteArray &xml, QString &error);

    // Why the row cannot be saved as things stand (empty when it can); remembered for the preview.
    QStringList Reasons(int row);
    // The row's caption (its name).
    QString Caption(int row) const;
    QVariant DisplayValue(int row, int column) const;

    struct Outcome
    {
        int Saved = 0, Updated = 0;
        QList<std::pair<int, QString>> Skipped; // (line, reasons)
        bool Cancelled = false;
        // Why the import stopped before its last row (the disk is full): the rows saved stay.
        QString Stopped;
        QList<Guid> Stored;  // saved and updated records, in order
        QStringList LeftOut; // the source's columns that were not imported
    };
    // Checks each row again against the book and saves it (a row is stored whole or not at all);
    // reports progress and stops when the user cancels or the disk is full (what was saved stays).
    Outcome SaveAll(IProgressTaskCallback *progress);
    // The summary text of an outcome.
    static QString Summary(const Outcome &outcome);

    // The record a row becomes: the stored one when its IID names one (loaded), else a new one.
    // existing tells which.
    Ref<TDBBaseElement> BuildRecord(int row, bool &existing, QStringList &reasons);

private:
    // The kind's checks, then the reasons of the values; pendingValues are unique values of rows
    // accepted but not written yet.
    QStringList check(TDBBaseElement *record, const QStringList &valueReasons,
                      const QSet<QString> *pendingValues = nullptr);
    // The new record's insert, its store positions and its opening stock.
    QList<TBoundStatement> insertStatements(int row, TDBBaseElement *record);

    const TImportKind &kind_;
    Ref<ISqlAccountBookElement> book_;
    Guid folder_;
    QList<TImportColumn> columns_;
    QList<TImportRow> rows_;
    QHash<int, QStringList> reasons_;
    QStringList leftOut_;
};

// ---- The parts-catalogue server ----------------------------------------------------------------

// Limits on the server's answer.
struct TCatalogueLimits
{
    qint64 MaxBytes = 16 * 1024 * 1024;
    int TimeLimitMs = 60000;
};
// Posts the folder's GUID to "<server>/WareList/WareList.Xml" and answers the body of a 2xx answer.
// 0 answered, 1 no answer (cancelled, timed out, unreachable), E_FAIL refused (no http or https
// address, a status outside 200-299, an answer over the size limit); error says why.
HResult FetchCatalogue(const QString &server, const Guid &folder, const TCatalogueLimits &limits,
                       IProgressTaskCallback *progress, QByteArray &body, QString &error);

} // namespace zq
