#include "AccountCollection.h"

#include "AccountElementOP.h"
#include "ListRows.h"
#include "zqAuthority.h"
#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"

namespace zq {

TAccountCollection::TAccountCollection()
{
    SetID(GUID_AccountAuthority);
}

bool TAccountCollection::getInterface(const Guid &iid, void **out)
{
    if (iid == INewable::IID) {
        // New users only for those granted "新增" of the users item.
        Ref<IAdoAccountBookElement> book = book_.lock();
        Ref<IAccountElement> login = book ? book->GetLoginUser() : Ref<IAccountElement>();
        if (!login || !login->HasRight(GUID_AccountAuthority, 1))
            return false;
    }
    return answerInterfaces<ICollection, IHrefElement, IAccountBookSyntax, IImageAble, IRefreshAble, INewable>(
               this, iid, out)
           || TAggregateParentUniqueElement::getInterface(iid, out);
}

QString TAccountCollection::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {GUID_AccountFolderHrefRoot.toString(), GetID().toString()});
}

QString TAccountCollection::GetImageURL()
{
    return Format(QStringLiteral("res://%s/FOLDER.BMP"), {QStringLiteral("kestromaui.dll")});
}

HResult TAccountCollection::SetAccountBook(IAdoAccountBookElement *book)
{
    book_ = WeakRef<IAdoAccountBookElement>(book);
    return S_OK;
}

QString TAccountCollection::GetListSQL()
{
    return Format(QStringLiteral("select IID,UserName,NikeName,Null,AuthorityXML,Comments,EstablishTime,Status "
                                 "From Audit where Status in (%0:d,%1:d);"),
                  {0, -1});
}

Ref<IInterfaceList> TAccountCollection::GetItems()
{
    if (!loaded_)
        Refresh();
    if (!items_)
        items_ = newInterfaceList();
    return items_;
}

HResult TAccountCollection::Refresh()
{
    if (!items_)
        items_ = newInterfaceList();
    loaded_ = true;
    return LoadListRows(book_.lock().get(), GetListSQL(), items_.get(), [this](IRecordset *record) {
        Ref<TAccountElement> item = CreateItemFromFields(record);
        return Ref<IInterface>(static_cast<IAccountElement *>(item.get()));
    });
}

Ref<TAccountElement> TAccountCollection::CreateItemFromFields(IRecordset *record)
{
    Ref<TAccountElement> item = NewAccountElement(book_.lock().get(), false);
    for (int i = 0; i < record->FieldCount(); ++i)
        item->SetFieldValue(i, record->Value(i));
    item->Operation()->SetState(ssLoaded);
    return item;
}

Ref<TAccountElement> TAccountCollection::FindItem(const Guid &id)
{
    if (id.isNull())
        return {};
    if (items_) {
        for (int i = 0; i < items_->GetCount(); ++i) {
            Ref<IAccountElement> user = query<IAccountElement>(items_->Get(i));
            if (user && user->GetID() == id)
                return Ref<TAccountElement>(static_cast<TAccountElement *>(user.get()));
        }
    }
    Ref<TAccountElement> user = NewAccountElement(book_.lock().get(), true);
    user->SetID(id);
    return user->Operation()->Synchronize(0, nullptr) == S_OK ? user : Ref<TAccountElement>();
}

Ref<TAccountElement> TAccountCollection::GetItemEditor()
{
    return NewAccountElement(book_.lock().get(), true);
}

HResult TAccountCollection::New(Ref<IInterface> &element)
{
    element = nullptr;
    HResult result = S_FALSE;
    bool again = true;
    while (again) {
        again = false;
        Ref<TAccountElement> user = GetItemEditor();
        Ref<IEditDialog> editor = user->CreateEditor();
        if (!editor)
            break;
        result = user->EditWith(again, editor.get());
        if (result != S_OK)
            break;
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
