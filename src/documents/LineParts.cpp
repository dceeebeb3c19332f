#include "LineParts.h"

#include <QSet>

#include "WareRow.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/Format.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/DbError.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

QList<TNamedPart> NamedParts(IWareSet *set)
{
    QList<TNamedPart> out;
    Ref<IInterfaceList> lines = set ? set->GetItems() : Ref<IInterfaceList>();
    if (lines)
        out.reserve(lines->GetCount());
    for (int i = 0; lines && i < lines->GetCount(); ++i) {
        Ref<IWareRow> line = query<IWareRow>(lines->Get(i));
        // The part's GUID as stored, not the looked-up part: a part that is gone has none.
        auto *row = dynamic_cast<TWareRow *>(line.get());
        if (row && !row->WareIID.isNull())
            out.append({i + 1, row->WareIID});
    }
    return out;
}

QList<int> LinesWithMissingParts(IZqAccountBookElement *book, IWareSet *lines, bool &ok, const Guid &room,
                                 TRoomStock *stock)
{
    ok = true;
    const QList<TNamedPart> parts = NamedParts(lines);
    if (parts.isEmpty())
        return {};
    Ref<ISqlAccountBookElement> ado = query<ISqlAccountBookElement>(book);
    Ref<ISqlDataConn> conn = ado ? ado->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!conn) {
        ok = false;
        return {};
    }
    QList<Guid> asked;
    QSet<Guid> seen;
    for (const TNamedPart &p : parts)
        if (!seen.contains(p.Ware)) {
            seen.insert(p.Ware);
            asked << p.Ware;
        }
    // The rows are asked for, not the session's look-up: it keeps a part that another operator
    // deleted since. One text for any number of parts: the server keeps it compiled and binds the
    // parts as one array. The stock is looked up part by part: a plan kept for any number of parts
    // must never join a whole room's rows.
    QSet<Guid> present;
    const TSqlDialect &dialect = conn->GetDialect();
    const TBoundStatement statement =
        stock ? TBoundStatement{QStringLiteral(
                                    "select EWare.IID, (select s.Amount From QWareStoreByStoreRoom s "
                                    "where s.WareIID=EWare.IID and s.StoreRoomIID=$1), EWare.WareName From "
                                    "EWare where ") +
                                    dialect.InGuidsSQL(QStringLiteral("EWare.IID"), QStringLiteral("$2")),
                                {QVariant::fromValue(room), QVariant::fromValue(asked)}}
              : TBoundStatement{QStringLiteral("select IID From EWare where ") +
                                    dialect.InGuidsSQL(QStringLiteral("IID"), QStringLiteral("$1")),
                                {QVariant::fromValue(asked)}};
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(statement);
        for (; rs && !rs->Eof(); rs->Next()) {
            const Guid id = Guid::fromStringOrNull(rs->Value(0).toString().trimmed());
            present.insert(id);
            if (!stock)
                continue;
            if (!rs->Value(1).isNull())
                stock->Stock[id] = VariantToCurrency(rs->Value(1));
            stock->Names[id] = rs->Value(2).toString();
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        ok = false;
        return {};
    }
    QList<int> missing;
    for (const TNamedPart &p : parts)
        if (!present.contains(p.Ware))
            missing.append(p.Line);
    return missing;
}

void DropPartFigures(IZqAccountBookElement *book, IWareSet *lines)
{
    if (!book)
        return;
    Ref<IFilterAble> manager;
    if (Ref<ISqlAccountBookElement> ado = query<ISqlAccountBookElement>(book); ado && ado->GetLoginUser())
        manager = query<IFilterAble>(ado->ResolvePath(GUID_ModuleWare.toString()));
    QSet<Guid> done;
    for (const TNamedPart &p : NamedParts(lines)) {
        if (done.contains(p.Ware))
            continue;
        done.insert(p.Ware);
        // A part the session never made has no figures kept: it is not read just to drop them.
        Ref<IWareElement> cached = book->FindLoadedWare(p.Ware);
        if (cached)
            cached->ClearCachedValues();
        // The parts list may hold a row of its own for the part.
        Ref<IInterface> loaded;
        if (manager && manager->FindLoaded(p.Ware, loaded) == S_OK)
            if (Ref<IWareElement> row = query<IWareElement>(loaded); row && row.get() != cached.get())
                row->ClearCachedValues();
    }
}

} // namespace zq
