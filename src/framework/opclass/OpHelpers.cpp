/*
 * Gives the database operations their common ground: finding an element's book, connection and
 * user, checking rights, running a form until its entry is stored, and wording database failures.
 * Rights checks lead from the element through AccountBookOf to the logged-in user. The failure
 * functions take no error argument but read LastDbError, so they belong right after the call that
 * failed.
 */
#include "OpHelpers.h"

#include "CollectionOP.h"
#include "framework/comm/WidgetHelpers.h"

#include <QGuiApplication>

#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/SqlDialect.h"
#include "framework/comm/Conversation.h"

namespace zq {

Ref<ISqlAccountBookElement> AccountBookOf(IInterface *element)
{
    Ref<IAccountBookSyntax> syntax;
    if (auto sql = query<ISqlElement>(element))
        syntax = sql->GetAccountBookSyntax();
    // The element itself is asked only when its ISqlElement side gave no syntax, which also serves
    // objects that are no ISqlElement.
    if (!syntax)
        syntax = query<IAccountBookSyntax>(element);
    return syntax ? syntax->GetAccountBook() : Ref<ISqlAccountBookElement>();
}

Ref<ISqlDataConn> SqlDataConnOf(IInterface *element)
{
    auto book = AccountBookOf(element);
    return book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
}

Ref<IAccountElement> LoginUserOf(IInterface *element)
{
    auto book = AccountBookOf(element);
    return book ? book->GetLoginUser() : Ref<IAccountElement>();
}

bool UserHoldsActionRight(IInterface *element, int rightBit)
{
    auto authority = query<IAuthorityAble>(element);
    if (!authority)
        return true;
    auto user = LoginUserOf(element);
    return user && user->HasRight(authority->GetAuthorityID(), rightBit);
}

bool HasEditForm(IInterface *editor)
{
    // The test really creates an editor and lets it go again at the end of the statement.
    Ref<IFormEditAble> form = query<IFormEditAble>(editor);
    return form && form->CreateEditor();
}

bool NewCommandHasForm(INewable *gate)
{
    // A gate that is no TSqlCollectionOP, or a null one, fails the cast and counts as having a
    // form.
    auto *list = dynamic_cast<TSqlCollectionOP *>(gate);
    return !list || list->HasNewForm();
}

QString ApplicationTitle()
{
    return GlobalProgram ? GlobalProgram->GetCaption() : ApplicationTitleText();
}

void NoPowerMessage(IInterface *controller, const QString &actionWord)
{
    auto user = LoginUserOf(controller);
    const QString name = user ? user->GetWideUserName() : QString();
    TellTheUser(
        Format(
            QStringLiteral(
                "用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。"),
            {name, actionWord}),
        ApplicationTitle(), MB_ICONINFORMATION);
}

bool CheckActionRight(IInterface *element, int action, const QString &actionWord, bool silent)
{
    auto authority = query<IAuthorityAble>(element);
    // The element turns the action code into a right bit of its own, so callers pass codes and
    // never bits.
    if (!authority || UserHoldsActionRight(element, authority->GetActionRightBit(action)))
        return true;
    if (!silent)
        NoPowerMessage(element, actionWord);
    return false;
}

TFormSave SaveThroughForm(IEditDialog *editor, IInterface *element, bool isNew,
                          const std::function<HResult()> &save)
{
    TFormSave out;
    for (;;) {
        // The answer is a set of bits: 2 means store, 1 asks for another entry. So 3 saves and
        // sets again, 2 only saves, and 1 or 0 leaves with result still E_FAIL and again false.
        const int shown = isNew ? editor->ShowForNew() : editor->ShowForEdit();
        if (!(shown & 2))
            return out;
        editor->SaveToElement(element);
        out.result = save();
        out.again = (shown & 1) != 0;
        // Only E_FAIL goes round once more; S_FALSE, for one, ends the loop as S_OK does.
        if (out.result != E_FAIL)
            return out;
    }
}

bool FailedOnServerConnection(ISqlDataConn *conn)
{
    const TDbErrorKind kind = LastDbError().kind;
    // The same error kinds on a book that is not on a server answer false, as does a null
    // connection.
    return conn && conn->GetDialect().Engine() == TSqlEngine::Server &&
           (kind == TDbErrorKind::ConnectionLost || kind == TDbErrorKind::NoConnection);
}

QString LostConnectionMessage(ISqlDataConn *conn, const QString &typeCaption, const QString &caption,
                              const QString &actionWord, bool mayBeStored)
{
    if (!FailedOnServerConnection(conn))
        return {};
    const TDbError &error = LastDbError();
    // Only a session lost before the COMMIT went out is known to have changed nothing.
    QString text =
        mayBeStored || error.commitUnanswered
            ? Format(QStringLiteral("与服务器的连接在提交时中断,无法确定%0:s %1:s 是否已经%2:s。\r\n\r\n"
                                    "程序会自动重新连接服务器;连接恢复后再次%2:s时,程序会先到服务器上查找"
                                    "该单据:已经%2:s的,不会重复%2:s。"),
                     {typeCaption, caption, actionWord})
            : Format(QStringLiteral("与服务器的连接中断,单据没有%2:s。\r\n\r\n%0:s %1:s 未作任何改动;"
                                    "程序会自动重新连接服务器,连接恢复后可以再次%2:s。"),
                     {typeCaption, caption, actionWord});
    LogLastDbError();
    return text;
}

bool FailedOnBusyBook()
{
    const TDbErrorKind kind = LastDbError().kind;
    return kind == TDbErrorKind::Busy || kind == TDbErrorKind::LockTimeout;
}

QString DocumentNotChangedMessage(const QString &typeCaption, const QString &caption,
                                  const QString &actionWord, const QString &reason)
{
    return Format(QStringLiteral("%0:s %1:s 未能%2:s,单据未作任何改动。\r\n\r\n原因:%3:s"),
                  {typeCaption, caption, actionWord, reason});
}

QString BookOutOfReachMessage(ISqlDataConn *conn, const QString &typeCaption, const QString &caption,
                              const QString &actionWord)
{
    // mayBeStored keeps its default here, so only commitUnanswered can choose the wording that
    // leaves the outcome open.
    if (QString lost = LostConnectionMessage(conn, typeCaption, caption, actionWord); !lost.isEmpty())
        return lost;
    return FailedOnBusyBook()
               ? DocumentNotChangedMessage(typeCaption, caption, actionWord, LastDbErrorDetails())
               : QString();
}

TFormSaveNext AfterFormSave(HResult saved, ISqlDataConn *conn)
{
    // A save that answered S_OK is done, whatever LastDbError holds.
    if (saved == S_OK || !(FailedOnServerConnection(conn) || FailedOnBusyBook()))
        return TFormSaveNext::Done;
    // Another desk's write is over in moments: the same document may go in at once. A lost server
    // takes longer; the form waits for it.
    if (FailedOnBusyBook() &&
        AskTheUserNow(QStringLiteral("现在重试吗?选择“取消”回到单据,填写的内容都还在。"),
                      MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY)
        return TFormSaveNext::SaveAgain;
    // Reached after a lost connection, without a question, and when the user declined to retry.
    return TFormSaveNext::ShowForm;
}

} // namespace zq
