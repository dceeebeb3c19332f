#include "SessionCache.h"

#include "framework/comm/DocumentIntf.h"
#include "framework/comm/Format.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/MasterDataServices.h"
#include "framework/comm/DbError.h"
#include "framework/comm/InterfaceAnswers.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

namespace {

struct RecordKind
{
    Guid module;  // the manager resolved for what it has loaded, and the record class
    Guid kindIID; // what a found element must answer
};

RecordKind recordKind(int kind)
{
    switch (kind) {
    case sckProvider:
        return {GUID_ModuleProvider, IProviderElement::IID};
    case sckStoreRoom:
        return {GUID_ModuleStoreRoom, IStoreRoomElement::IID};
    case sckCustomer:
        return {GUID_ModuleCustomer, ICustomerElement::IID};
    case sckRefOrgan:
        return {GUID_ModuleRefOrgan, IRefOrganElement::IID};
    case sckWare:
        return {GUID_ModuleWare, IWareElement::IID};
    default:
        return {GUID_AccountHeadingManager, IAccountHeadingElement::IID};
    }
}

Guid folderModule(int kind)
{
    switch (kind) {
    case sckWareFolder:
        return GUID_ModuleWare;
    case sckCustomerFolder:
        return GUID_ModuleCustomer;
    case sckProviderFolder:
        return GUID_ModuleProvider;
    case sckRefOrganFolder:
        return GUID_ModuleRefOrgan;
    case sckIncomeHeadingFolder:
        return GUID_IncomeHeadingManager;
    case sckChargeHeadingFolder:
        return GUID_ChargeHeadingManager;
    default:
        return GUID_NULL;
    }
}

} // namespace

Ref<IInterface> TSessionCaches::Loaded(int kind, const Guid &id)
{
    if (id.isNull() || kind < sckProvider || kind > sckAccountHeading)
        return {};
    const auto it = pools_[kind].constFind(id);
    return it != pools_[kind].constEnd() && answers(it->get(), recordKind(kind).kindIID) ? *it
                                                                                         : Ref<IInterface>();
}

Ref<IInterface> TSessionCaches::Element(int kind, const Guid &id)
{
    if (id.isNull() || kind < sckProvider || kind > sckAccountHeading)
        return {};
    auto &pool = pools_[kind];
    const RecordKind k = recordKind(kind);
    // What the manager has read is shared, not read again; it comes first, since a list read again
    // (opened or refreshed, to show other desks' changes) holds the record as it is now, and an edit
    // made from the list changes that one.
    if (Ref<IFilterAble> manager = query<IFilterAble>(book_->ResolvePath(k.module.toString()))) {
        Ref<IInterface> loaded;
        manager->FindLoaded(id, loaded);
        if (answers(loaded.get(), k.kindIID)) {
            pool.insert(id, loaded);
            return loaded;
        }
    }
    if (auto it = pool.constFind(id); it != pool.constEnd() && answers(it->get(), k.kindIID))
        return *it;
    const auto &load = MasterDataServices().LoadRecord;
    if (!load)
        return {};
    bool ok = false;
    Ref<IInterface> record = load(book_, k.module, id, ok);
    if (!record)
        return {};
    if (ok) {
        pool.insert(id, record);
        return record;
    }
    // A customer or store room that is gone still shows with its GUID and empty fields.
    return kind == sckCustomer || kind == sckStoreRoom ? record : Ref<IInterface>();
}

void TSessionCaches::Preload(int kind, const QList<Guid> &ids)
{
    if (kind < sckProvider || kind > sckAccountHeading)
        return;
    auto &pool = pools_[kind];
    const RecordKind k = recordKind(kind);
    Ref<IFilterAble> manager = query<IFilterAble>(book_->ResolvePath(k.module.toString()));
    const auto &create = MasterDataServices().NewRecord;
    Ref<ISqlDataConn> conn = book_->GetSqlDataConn();
    if (!create || !conn)
        return;
    QHash<Guid, Ref<ISqlBaseElement>> wanted;
    for (const Guid &id : ids) {
        if (id.isNull() || wanted.contains(id) || pool.contains(id))
            continue;
        // What the manager has read already is shared, not read again.
        Ref<IInterface> loaded;
        if (manager)
            manager->FindLoaded(id, loaded);
        if (answers(loaded.get(), k.kindIID)) {
            pool.insert(id, loaded);
            continue;
        }
        Ref<ISqlBaseElement> record = query<ISqlBaseElement>(create(book_, k.module));
        if (!record)
            return;
        record->SetID(id);
        wanted.insert(id, record);
    }
    if (wanted.isEmpty())
        return;
    // The record's own statement for one row, asked for all of them: "IID= $1" becomes the column
    // being one of a list bound as one value, so that the server keeps one text compiled for any
    // number of them. A statement of another shape is left to the one-row look-ups.
    const TBoundStatement one = wanted.constBegin().value()->GetSelectSQL();
    QString sql = one.Sql;
    const QString literal = QStringLiteral("$1");
    const qsizetype at = sql.indexOf(literal);
    qsizetype eq = at - 1;
    while (eq > 0 && sql[eq] == u' ')
        --eq;
    if (one.Values.size() != 1 || at < 0 || eq <= 0 || sql[eq] != u'=' || sql.indexOf(u'$', at + 1) >= 0 ||
        (at + literal.size() < sql.size() && sql[at + literal.size()].isDigit()))
        return;
    qsizetype columnEnd = eq;
    while (columnEnd > 0 && sql[columnEnd - 1] == u' ')
        --columnEnd;
    qsizetype column = columnEnd;
    while (column > 0 &&
           (sql[column - 1].isLetterOrNumber() || sql[column - 1] == u'_' || sql[column - 1] == u'.'))
        --column;
    if (column == columnEnd)
        return;
    sql = sql.left(column) +
          conn->GetDialect().InGuidsSQL(sql.mid(column, columnEnd - column), QStringLiteral("$1")) +
          sql.mid(at + literal.size());
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(
            {sql, {QVariant::fromValue(QList<Guid>(wanted.keyBegin(), wanted.keyEnd()))}});
        for (; rs && !rs->Eof(); rs->Next()) {
            const auto id = Guid::fromString(rs->Value(0).toString().trimmed());
            Ref<ISqlBaseElement> record = id ? wanted.value(*id) : Ref<ISqlBaseElement>();
            if (!record)
                continue;
            const int n = rs->FieldCount();
            for (int i = 1; i < n; ++i)
                record->SetFieldValue(i, rs->Value(i));
            pool.insert(*id, identity(record.get()));
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        // The one-row look-ups still answer.
    }
}

Ref<IInterface> TSessionCaches::Folder(int kind, const Guid &id, IInterface *parent)
{
    if (id.isNull() || kind < sckWareFolder || kind >= sckCount)
        return {};
    auto &pool = pools_[kind];
    if (auto it = pool.constFind(id); it != pool.constEnd())
        return *it;
    const Guid module = folderModule(kind);
    if (module.isNull())
        return {};
    // The root has no row: it is the session's top element.
    if (id == module)
        return book_->ResolvePath(module.toString());
    const auto &load = MasterDataServices().LoadFolder;
    Ref<IInterface> folder = load ? load(book_, module, id, parent) : Ref<IInterface>();
    if (folder)
        pool.insert(id, folder);
    return folder;
}

Ref<IInterface> TSessionCaches::wareByColumn(const QString &column, const QString &value)
{
    Ref<ISqlDataConn> conn = book_->GetSqlDataConn();
    if (!conn)
        return {};
    QVariant v;
    if (conn->QueryBoundValue(
            {Format(QStringLiteral("select IID  From EWare where %s=$1;"), {column}), {value}}, v) != S_OK ||
        v.isNull() || !v.isValid())
        return {};
    const auto id = Guid::fromString(v.toString().trimmed());
    return id ? Element(sckWare, *id) : Ref<IInterface>();
}

Ref<IInterface> TSessionCaches::WareBySerialCode(const QString &code)
{
    return wareByColumn(QStringLiteral("SerialCode"), code);
}

Ref<IInterface> TSessionCaches::WareByBarCode(const QString &code)
{
    return wareByColumn(QStringLiteral("BarCode"), code);
}

Ref<IInterface> TSessionCaches::DefaultProvider()
{
    Ref<ISqlDataConn> conn = book_->GetSqlDataConn();
    if (!conn)
        return {};
    QVariant count;
    conn->QueryValueOrNull(QStringLiteral("Select Count(*) From EProvider;"), count);
    bool isNumber = false;
    const double n = count.toDouble(&isNumber);
    if (count.isNull() || !isNumber || n < 1)
        return {};
    QVariant v;
    // The default provider carries the weight 1000; a single provider is the default anyway.
    conn->QueryValueOrNull(n == 1 ? QStringLiteral("select IID From EProvider limit 1")
                                  : QStringLiteral("select IID From EProvider where Frequency=1000 limit 1"),
                           v);
    if (v.isNull() || !v.isValid())
        return {};
    const auto id = Guid::fromString(v.toString().trimmed());
    return id ? Element(sckProvider, *id) : Ref<IInterface>();
}

Ref<IInterface> TSessionCaches::AreaByPostCode(const QString &postCode)
{
    if (postCode.size() != 6)
        return {};
    Ref<ISqlDataConn> conn = book_->GetSqlDataConn();
    if (!conn)
        return {};
    QVariant v;
    conn->QueryBoundValue({QStringLiteral("select IID From EArea Where PostCode=$1;"),
                           {postCode.left(4) + QStringLiteral("00")}},
                          v);
    return {};
}

Ref<IInterfaceList> TSessionCaches::StoreRooms()
{
    Ref<ICollection> list = query<ICollection>(book_->ResolvePath(GUID_ModuleStoreRoom.toString()));
    return list ? list->GetItems() : Ref<IInterfaceList>();
}

} // namespace zq
