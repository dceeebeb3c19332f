#pragma once
// What the database operation objects share: the connection of an element, the program's
// message box and the application title.
#include <functional>
#include <type_traits>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DbError.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

// The connection of the element's account book: ISqlElement, its book syntax, the book.
// Null when the element is detached or its book has no connection.
Ref<ISqlDataConn> SqlDataConnOf(IInterface *element);
Ref<ISqlAccountBookElement> AccountBookOf(IInterface *element);
// The logged-in user of the element's book; null when nobody is logged in.
Ref<IAccountElement> LoginUserOf(IInterface *element);

// Whether the logged-in user holds the right bit the element's action asks. An element that
// names no right is open to everyone; without a logged-in user nothing is granted.
bool UserHoldsActionRight(IInterface *element, int rightBit);

// Sets the element's fields from the record rs stands on, the rows of its select statement (column
// 0 is its IID and stays). S_FALSE when no record answered.
template <class E> HResult ReadElementFields(E *element, IRecordset *rs)
{
    if (!rs || rs->Eof())
        return S_FALSE;
    const int n = rs->FieldCount();
    for (int i = 1; i < n; ++i)
        element->SetFieldValue(i, rs->Value(i));
    return S_OK;
}

// The rows of an element's select statement, whether it comes as text or with its values.
inline Ref<IRecordset> OpenSelectRows(ISqlDataConn *conn, const QString &sql)
{
    return conn->OpenRecordset(sql);
}
inline Ref<IRecordset> OpenSelectRows(ISqlDataConn *conn, const TBoundStatement &select)
{
    return conn->OpenBoundRecordset(select);
}

// Loads the first record of the element's select statement into its fields (column 0 is its
// IID and stays). S_FALSE when no record answers, E_FAIL without a connection or on an error.
template <class E> HResult LoadElementFields(E *element, ISqlDataConn *conn)
{
    if (!element || !conn)
        return E_FAIL;
    try {
        Ref<IRecordset> rs = OpenSelectRows(conn, element->GetSelectSQL());
        return ReadElementFields(element, rs.get());
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
}

// Whether the object (offering IFormEditAble) has a form to enter a record with: commands that
// would open a form that does not exist yet are shown disabled, not enabled and silent.
bool HasEditForm(IInterface *editor);
// Whether a "new" command through gate opens a form: a list's own new-item operation needs its
// item's form; gates that create their items otherwise, or refuse with a message, count as one.
bool NewCommandHasForm(INewable *gate);

QString ApplicationTitle();
// Whether the last database failure was the server book's connection: lost, or not to be made again.
bool FailedOnServerConnection(ISqlDataConn *conn);
// When the last database failure of a server book was its connection (lost, or not to be made
// again): the message that says so for a document's action (过账, 保存 ...), which did not happen,
// or, when the session was lost after its COMMIT had been sent (or mayBeStored: an earlier such
// loss is not settled yet), which may have happened, to be found out once the server answers;
// empty for any other failure.
QString LostConnectionMessage(ISqlDataConn *conn, const QString &typeCaption, const QString &caption,
                              const QString &actionWord, bool mayBeStored = false);
// Whether the last database failure was another desk holding what the action had to write (the
// file book's write lock, a row on the server) past the busy limit: nothing was written, and the
// same action may go in once the other desk is done.
bool FailedOnBusyBook();
// The message for a document whose action (过账, 保存 ...) failed for reason and changed nothing.
QString DocumentNotChangedMessage(const QString &typeCaption, const QString &caption,
                                  const QString &actionWord, const QString &reason);
// The message for a document whose action did not happen because the book was out of reach: the
// server's connection lost (LostConnectionMessage) or another desk writing past the busy limit
// (the reason that says so); empty for any other failure.
QString BookOutOfReachMessage(ISqlDataConn *conn, const QString &typeCaption, const QString &caption,
                              const QString &actionWord);
// What follows a save of what a document's form holds. When the book was out of reach (the
// server's connection lost, another desk writing past the busy limit) nothing was stored and
// nothing typed may be lost: after another desk's write the user is asked whether to store the
// same document again at once (SaveAgain) or go back to the form (ShowForm, everything typed still
// in it); after a lost connection the form comes back. Any other outcome is Done.
enum class TFormSaveNext { Done, SaveAgain, ShowForm };
TFormSaveNext AfterFormSave(HResult saved, ISqlDataConn *conn);

// What storing an entry through its form came to: the save's result, and whether the user asked
// for another entry.
struct TFormSave
{
    HResult result = E_FAIL;
    bool again = false;
};
// Shows the form (as for a new entry or an edit), writes it into element and saves. A save that
// failed (E_FAIL; it has told the user why) brings the form back with what was typed, to be saved
// again or given up; any other result ends it. The form must have been filled already.
TFormSave SaveThroughForm(IEditDialog *editor, IInterface *element, bool isNew,
                          const std::function<HResult()> &save);

// The message of a user without the right for an action.
void NoPowerMessage(IInterface *controller, const QString &actionWord);
// The check an operation makes itself, whoever calls it: whether the logged-in user holds the
// right of action (an element action code) on the element's rights item, and when not, the
// message (unless silent).
bool CheckActionRight(IInterface *element, int action, const QString &actionWord, bool silent);

} // namespace zq
