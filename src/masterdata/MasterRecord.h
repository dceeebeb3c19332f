#pragma once
// The record, folder and tree root that customers, providers, other business units and store
// rooms share. Each kind gives its descriptor (RecordKind.h) and only what truly differs: its
// own interfaces, computed figures and the odd rule.
#include "ColumnValues.h"
#include "MasterFolder.h"
#include "RecordKind.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/DBBaseElement.h"

namespace zq {

class TMasterRecord : public TDBBaseElement,
                      public IHoldMenuAble,
                      public IPathTextAble,
                      public IAuthorityAble,
                      public IListItemEx,
                      public ISyntax
{
    ZQ_FORWARD_IINTERFACE(TDBBaseElement)
public:
    // A list row (listRow) shows the kind's full row, else the short row of the plain record.
    explicit TMasterRecord(const TRecordKind &kind, bool listRow = false);

    const TRecordKind &Kind() const { return kind_; }

    // ---- Fields by column name (the kind's own and the base ones) -----------------------------
    QVariant Value(const QString &column) const;
    QString Text(const QString &column) const { return Value(column).toString(); }
    int Int(const QString &column) const { return Value(column).toInt(); }
    Currency Money(const QString &column) const;
    // Stored as the column's type, a text as it stands (a save refuses one past its column).
    void SetValue(const QString &column, const QVariant &value);
    void SetValue(const QString &column, const Currency &value)
    {
        SetValue(column, QVariant::fromValue(value));
    }
    void SetValue(const QString &column, int value) { SetValue(column, QVariant(value)); }

    // ---- Virtual operations, in slot order ----------------------------------------------------
    QString GetName() override { return Text(kind_.NameColumn); }
    QString GetHint() override;
    QString GetSearchText() override;
    void ClearFields() override;
    QString GetTypeCaption() override { return kind_.TypeCaption; }
    QVariant GetViewContent() override;
    HResult BeforeSave() override;
    // The fields that cannot be stored as they stand (a text with a NUL or half a surrogate pair,
    // or longer than its column holds, in characters or, for a kind that counts GBK bytes, in
    // bytes; an amount past the stored range), one reason each; a save refuses the record while
    // there is one.
    QStringList UnstorableFields();
    void SetFieldValue(int column, const QVariant &value) override;
    TBoundStatement GetInsertSQL() override;
    TBoundStatement GetUpdateSQL() override;
    TBoundStatement GetSelectSQL() override;
    // The kind's form (RecordKind.h); null for a kind without one.
    Ref<IEditDialog> CreateEditor() override;
    QString RecordTable() override { return kind_.Table; }
    // The kind's one in-use statement (TRecordKind::InUseCountSQL).
    TBoundStatement GetInUseCountSQL() override;

    // ---- Element texts ------------------------------------------------------------------------
    Guid GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return GetName(); }
    Guid GetImageKindIDOf() override { return kind_.ImageKind; }
    QString Href();
    QString AnchorHtml();
    QString GetPathText() override;
    Guid GetAuthorityID() override { return kind_.RightsItem(); }
    int GetActionRightBit(int action) override { return kind_.RightBit(action); }

    QString GetHoldKey() override { return className(); }
    QString GetHoldItemCaption(int index) override;
    bool GetHoldItemDefault(int index) override { return index >= 0 && index < kind_.HoldItems.size(); }
    int GetHoldItemCount() override { return int(kind_.HoldItems.size()); }

    int GetColCount() override;
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override;
    int GetColFlags(int column) override;

    // The kind's ledgers ("folders[GUID]") for a user holding their rights.
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return 0; }

    // ---- Record operations --------------------------------------------------------------------
    // Clears for the next new entry: hold item 0 numbers it, the others keep their columns.
    void ResetForNew(int holdMask);
    // True when another record of the kind has the name; a query that cannot run counts as
    // taken, so a failed check never lets a duplicate through.
    bool IsNameTaken(const QString &name);
    // Copies the base data, ModifiedTime and every column of the kind.
    void AssignTo(TMasterRecord *dest);
    HResult SetKindFrequency(int weight) { return SetTableFrequency(kind_.Table, weight); }

    QString className() const override { return listRow_ ? kind_.RowClass : kind_.RecordClass; }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    // A cell the kind computes (totals, price rule); the type caption and path are shared.
    virtual QVariant DerivedValue(TDerived derived);
    // Whether the record answers ISyntax: list rows of kinds with ledgers.
    virtual bool AnswersSyntax() { return listRow_ && !kind_.Ledgers.isEmpty(); }

public:
    // ---- What a counterpart owes or is owed (the kind's OwedSQL, SettledSQL, OpeningColumn) ----
    // 0 read, 1 no row, E_FAIL; the amount is 0 unless a value was read.
    HResult OwedAmount(Currency &amount) { return QueryAmount(kind_.OwedSQL, amount); }
    HResult SettledAmount(Currency &amount) { return QueryAmount(kind_.SettledSQL, amount); }
    // What the documents add plus the opening amount (a failed query counts as 0).
    Currency TotalOwed();
    // What is still open: the total owed less the money settled (a failed query counts as 0).
    Currency OpenBalance();
    // The list cells: an amount, or "Err" when the query failed; kept for the life of the row.
    QVariant TotalOwedValue();
    QVariant SettledValue();

private:
    HResult QueryAmount(const std::pair<QString, QString> &sql, Currency &amount);
    QVariant computeTotalOwed();
    QVariant computeSettled();
    const TRecordColumn *listColumn(int column) const;
    void store(int column, const QVariant &value);

    const TRecordKind &kind_;
    const bool listRow_;
    TColumnValues values_;
    // Weak: the folder, or the module's root list, holds this row among its items.
    WeakRef<IInterface> folder_;
};

// The classes a kind makes for its records and for its list rows.
template <class Record, class Row> void MakeRecordsOf(TRecordKind &kind)
{
    kind.NewRecord = [] { return Ref<TMasterRecord>(make<Record>().get()); };
    kind.NewRow = [] { return Ref<TMasterRecord>(make<Row>().get()); };
}

// The record of that GUID read from the book, marked loaded; null when it cannot be loaded.
Ref<IInterface> LoadKindRecord(const TRecordKind &kind, ISqlAccountBookElement *book, const Guid &id);

// The kind interfaces on top of the shared record: their element texts come from it.
template <class... Interfaces> class TKindRecord : public TMasterRecord, public Interfaces...
{
    ZQ_INTERFACES(TMasterRecord, Interfaces...)
public:
    using TMasterRecord::TMasterRecord;

    Guid GetID() override { return TMasterRecord::GetID(); }
    QString GetCaption() override { return TMasterRecord::GetCaption(); }
    QString GetHint() override { return TMasterRecord::GetHint(); }
    QString GetTypeCaption() override { return TMasterRecord::GetTypeCaption(); }
    QString GetHref() override { return Href(); }
    QString GetImageURL() override { return Kind().ImageURL; }
    QString GetAnchorHtml() override { return AnchorHtml(); }
};

// A counterpart of documents (IOrganElement): customers, providers, other units.
template <class... Interfaces> class TOrganRecord : public TKindRecord<IOrganElement, Interfaces...>
{
    using Base = TKindRecord<IOrganElement, Interfaces...>;

public:
    using Base::Base;

    QString GetOrganName() override { return this->GetName(); }
    QString GetPhone() override { return this->Text(QStringLiteral("Phone")); }
    QString GetAddress() override { return this->Text(QStringLiteral("Address")); }
    int GetOrganType() override { return this->Kind().OrganType; }
};

// A counterpart that documents name with its contact (IOrganise): customers and providers.
template <class Organ, class... Interfaces>
class TCounterpartRecord : public TOrganRecord<Organ, Interfaces...>
{
    using Base = TOrganRecord<Organ, Interfaces...>;

public:
    using Base::Base;

    // "客户:" or "供货商:" before the name.
    QString GetOrganCaption() override
    {
        return this->Kind().ItemCaption + QLatin1Char(':') + this->GetName();
    }
    TDateTime GetEstablishTime() override { return this->EstablishTime; }
    HResult SetFrequency(int weight) override { return this->SetKindFrequency(weight); }
};

// A folder of a kind's tree.
class TRecordKindFolder : public TMasterDataFolder
{
    ZQ_FORWARD_IINTERFACE(TMasterDataFolder)
public:
    explicit TRecordKindFolder(const TRecordKind &kind);

    TBoundStatement GetChildItemCountSQL() override;
    TBoundStatement GetChildItemsSQL() override;
    QString GetChildItemTypeCaption() override { return kind_.ItemCaption; }
    TBoundStatement GetChildFoldersSQL() override;
    Guid GetAuthorityID() override { return kind_.RightsItem(); }
    int GetActionRightBit(int action) override { return kind_.RightBit(action); }
    const TRecordKind &Kind() const { return kind_; }
    QString className() const override { return kind_.FolderClass; }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    bool IsRecord(IInterface *element) override;
    // " and <column>=$n" of a kind that shares its table, its value added to values; empty
    // otherwise.
    QString kindFilter(QVariantList &values);
    QString RecordTable() override { return kind_.Table; }
    Ref<TDBBaseElement> NewRow() override;
    Ref<TMasterDataFolder> NewSubFolder() override;
    Ref<IInterface> LookUpFolder(IZqAccountBookElement *book, const Guid &id) override;
    QString OrderTaskCaption() override { return kind_.OrderTaskCaption; }
    QString OrderStepText() override { return kind_.OrderStepText; }
    HResult SetRecordFrequency(IInterface *record, int weight) override;
    bool OffersImportAndOrder() override { return kind_.OffersImportAndOrder; }

    const TRecordKind &kind_;
};

// The root of a kind's tree, also a row of the organisation folder: "名称" and "类型".
class TRecordKindManager : public TRecordKindFolder, public IListItemEx
{
    ZQ_INTERFACES(TRecordKindFolder, IListItemEx)
public:
    explicit TRecordKindManager(const TRecordKind &kind);

    Guid GetID() override { return TRecordKindFolder::GetID(); }
    QString GetCaption() override { return kind_.ManagerCaption; }
    QString GetHint() override { return kind_.ManagerHint; }
    QString GetTypeCaption() override { return QStringLiteral("管理器"); }
    int GetColCount() override { return 2; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override { return column == 0 || column == 1 ? 0 : -1; }
    int GetColFlags(int) override { return int(kind_.ManagerFlags); }
    QString className() const override { return kind_.ManagerClass; }
};

} // namespace zq
