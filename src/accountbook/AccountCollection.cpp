/*
 * Presents the users of a book as a folder: it supplies the list query, turns a record into a user
 * element, finds one user by GUID and runs the creation form. Listed rows are filled from the
 * query and marked loaded, while a user outside the list is loaded through its own operation
 * object. The right to create is checked when GetNewOp hands out INewable, not inside New.
 */
#include "AccountCollection.h"

#include "AccountElementOP.h"
#include "zqAuthority.h"
#include "framework/comm/Format.h"

namespace zq {

TAccountCollection::TAccountCollection()
{
    SetID(GUID_AllAccount);
}

bool TAccountCollection::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IHrefElement>(this, iid, out) || Base::getInterface(iid, out);
}

QString TAccountCollection::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"),
                  {GUID_AccountFolderHrefRoot.toString(), GetID().toString()});
}

QString TAccountCollection::GetImageURL()
{
    return Format(QStringLiteral("res://%s/FOLDER.BMP"), {QStringLiteral("kestromaui.dll")});
}

TBoundStatement TAccountCollection::GetListStatement()
{
    // The column order is a contract, since CreateItemFromFields passes the field index on
    // unchanged. Null fills index 3, so AuthorityXML stays at index 4. The two arguments give
    // "Status in (0,-1)".
    return {
        Format(QStringLiteral("select IID,UserName,NikeName,Null,AuthorityXML,Comments,EstablishTime,Status "
                              "From Audit where Status in (%0:d,%1:d);"),
               {0, -1}),
        {}};
}

HResult TAccountCollection::CreateItemFromFields(IRecordset *record, Ref<IInterface> &element)
{
    element = nullptr;
    if (!record)
        return E_FAIL;
    Ref<TAccountElement> item = NewAccountElement(GetAccountBook().get(), false);
    for (int i = 0; i < record->FieldCount(); ++i)
        item->SetFieldValue(i, record->Value(i));
    // The row was filled without Load, so the state has to be set by hand.
    item->Operation()->SetState(ssLoaded);
    element = Ref<IInterface>(static_cast<IAccountElement *>(item.get()));
    return S_OK;
}

HResult TAccountCollection::FindItem(const Guid &id, Ref<IInterface> &element)
{
    if (Base::FindItem(id, element) == S_OK || id.isNull())
        return element ? S_OK : S_FALSE;
    Ref<TAccountElement> user = NewAccountElement(GetAccountBook().get(), true);
    user->SetID(id);
    // S_OK here means that a row was found; a missing row and a database error both come back as
    // S_FALSE.
    if (user->Operation()->Synchronize(0, nullptr) != S_OK)
        return S_FALSE;
    element = Ref<IInterface>(static_cast<IAccountElement *>(user.get()));
    return S_OK;
}

Ref<TAccountElement> TAccountCollection::FindItem(const Guid &id)
{
    Ref<IInterface> element;
    FindItem(id, element);
    Ref<IAccountElement> user = query<IAccountElement>(element);
    return user ? Ref<TAccountElement>(static_cast<TAccountElement *>(user.get())) : Ref<TAccountElement>();
}

Ref<IInterface> TAccountCollection::GetItemEditor()
{
    Ref<TAccountElement> user = NewAccountElement(GetAccountBook().get(), true);
    return Ref<IInterface>(static_cast<IAccountElement *>(user.get()));
}

Ref<INewable> TAccountCollection::GetNewOp()
{
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    Ref<IAccountElement> login = book ? book->GetLoginUser() : Ref<IAccountElement>();
    if (!login || !login->HasRight(GUID_AllAccount, 1))
        return {};
    return Ref<INewable>(static_cast<INewable *>(this));
}

HResult TAccountCollection::New(Ref<IInterface> &element)
{
    element = nullptr;
    HResult result = S_FALSE;
    bool again = true;
    // Each round gets a new element, because the one before it is already a saved user. If the
    // first round saves A and the second is cancelled, the result is S_OK with A in element.
    while (again) {
        again = false;
        Ref<TAccountElement> user = NewAccountElement(GetAccountBook().get(), true);
        Ref<IEditDialog> editor = user->CreateEditor();
        if (!editor)
            break;
        const HResult round = user->EditWith(again, editor.get());
        if (round != S_OK) {
            // Users saved in earlier rounds stay saved: a cancelled last round is no failure.
            if (!element)
                result = round;
            break;
        }
        result = S_OK;
        element = user->GetElementInstance();
    }
    if (result == S_OK)
        Refresh();
    return result;
}

QString TAccountCollection::GetNewCaption()
{
    return Format(QStringLiteral("新建 %0:s (&N)"), {GetItemTypeCaption()});
}

} // namespace zq
