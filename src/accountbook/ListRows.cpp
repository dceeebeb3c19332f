/*
 * Runs a list's query on the book's connection and turns each record into an element through the
 * caller's callback.
 */
#include "ListRows.h"

#include "framework/comm/DbError.h"

namespace zq {

HResult LoadListRows(ISqlAccountBookElement *book, const QString &sql, IInterfaceList *items,
                     const std::function<Ref<IInterface>(IRecordset *)> &makeRow)
{
    items->Clear();
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!conn)
        return E_FAIL;
    try {
        for (Ref<IRecordset> rs = conn->OpenRecordset(sql); !rs->Eof(); rs->Next())
            items->Add(makeRow(rs.get()));
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        // Rows added before the failure go too, so E_FAIL never comes with half a list.
        items->Clear();
        return E_FAIL;
    }
    return S_OK;
}

} // namespace zq
