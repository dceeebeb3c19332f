/*
 * Resolves element paths for a session and keeps the elements such paths may start from. Register
 * puts an element into the manager's own collection; publishing also hands it the session's book
 * and enters it among the top elements. Resolve begins at those top elements, lets each element
 * found look up the next path component through ISyntax, and keeps the final one in resolved_. The
 * code at the end moves an element between the attached lists of two account books.
 */
#include "Syntax.h"

#include "ElementPath.h"

namespace zq {

// ---- TTopSyntaxObject ----------------------------------------------------------------------

HResult TTopSyntaxObject::Resolve(const QString &component, Ref<IInterface> &element)
{
    // Stamped before the text is parsed, so a component that is no GUID or finds nothing counts as
    // an access too.
    accessTick_ = GetTickCount();
    element = nullptr;
    const auto id = Guid::fromString(component);
    if (!id)
        return S_FALSE;
    return Find(*id, element);
}

HResult TTopSyntaxObject::ClearSyntax()
{
    TCommCollection::Clear();
    return S_OK;
}

HResult TTopSyntaxObject::Find(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    Ref<IInterfaceList> items = GetItems();
    const int i = IndexOfElementID(id, items.get());
    if (i < 0)
        return S_FALSE;
    element = items->Get(i);
    return S_OK;
}

HResult TTopSyntaxObject::Add(IUniqueObject *element)
{
    if (!element)
        return S_FALSE;
    Ref<IInterfaceList> items = GetItems();
    if (IndexOfElementID(element->GetID(), items.get()) >= 0)
        return S_FALSE;
    items->Add(Ref<IInterface>(element));
    return S_OK;
}

// ---- TSyntaxManage -------------------------------------------------------------------------

TSyntaxManage::TSyntaxManage() : top_(make<TTopSyntaxObject>()), resolved_(newInterfaceList()) {}

HResult TSyntaxManage::Resolve(const QString &path, Ref<IInterface> &element)
{
    element = nullptr;
    Ref<IInterface> current = query<IInterface>(static_cast<ITopSyntax *>(top_.get()));
    for (const QString &component : SplitElementPath(path)) {
        if (!current)
            continue;
        Ref<ISyntax> syntax = query<ISyntax>(current);
        if (!syntax)
            return S_FALSE;
        // The answer is not looked at: a miss is read from current being null, after which the
        // loop skips the remaining components. syntax holds its own reference, so the element
        // doing the lookup survives current being overwritten.
        syntax->Resolve(component, current);
    }
    if (!current)
        return S_FALSE;
    resolved_->Add(current);
    element = current;
    return S_OK;
}

void TSyntaxManage::attach(IInterface *element)
{
    if (Ref<IAccountBookSyntax> s = query<IAccountBookSyntax>(element)) {
        Ref<ISqlAccountBookElement> book = book_.lock();
        s->SetAccountBook(book.get());
    }
}

HResult TSyntaxManage::Register(const Ref<IInterface> &element, bool publish)
{
    GetItems()->Add(element);
    if (publish) {
        attach(element.get());
        if (Ref<IUniqueObject> u = query<IUniqueObject>(element))
            top_->Add(u.get());
    }
    return S_OK;
}

HResult TSyntaxManage::Publish(const Guid &id, bool publish)
{
    if (publish) {
        Ref<IInterfaceList> registered = GetItems();
        const int i = IndexOfElementID(id, registered.get());
        if (i < 0)
            return S_FALSE;
        Ref<IInterface> element = registered->Get(i);
        attach(element.get());
        if (Ref<IUniqueObject> u = query<IUniqueObject>(element))
            top_->Add(u.get());
        return S_OK;
    }
    Ref<IInterfaceList> tops = top_->GetElements();
    const int i = IndexOfElementID(id, tops.get());
    if (i < 0)
        return S_FALSE;
    // Only the top entry goes; the element stays registered and keeps its book, so Publish can
    // find it by GUID again.
    tops->Delete(i);
    return S_OK;
}

HResult TSyntaxManage::ClearSyntax()
{
    // Named with its class because the interface's Clear leads back into ClearSyntax.
    TCommCollection::Clear();
    top_->ClearSyntax();
    resolved_->Clear();
    return S_OK;
}

HResult TSyntaxManage::SetAccountBook(ISqlAccountBookElement *book)
{
    // Reaches only elements published from now on; those attached earlier are not told of the
    // change.
    book_ = WeakRef<ISqlAccountBookElement>(book);
    return S_OK;
}

// ---- TBuffPool ----------------------------------------------------------------------------

HResult TBuffPool::Find(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    Ref<IInterfaceList> items = GetItems();
    const int i = IndexOfElementID(id, items.get());
    if (i < 0)
        return S_FALSE;
    element = items->Get(i);
    return S_OK;
}

// ---- Attachment ---------------------------------------------------------------------------

void MoveAttachment(IInterface *element, ISqlAccountBookElement *oldBook, ISqlAccountBookElement *newBook)
{
    if (oldBook == newBook)
        return;
    // Both lists are given the identity pointer, so the entry removed is the one an earlier move
    // added.
    Ref<IInterface> self = identity(element);
    if (oldBook) {
        if (Ref<IInterfaceList> list = oldBook->GetAttachedList())
            list->Remove(self.get());
    }
    if (newBook) {
        if (Ref<IInterfaceList> list = newBook->GetAttachedList())
            list->Add(self);
    }
}

bool TAccountBookSyntax::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IAccountBookSyntax>(this, iid, out) || TContainedObject::getInterface(iid, out);
}

HResult TAccountBookSyntax::SetAccountBook(ISqlAccountBookElement *book)
{
    if (book == book_.get())
        return S_OK;
    // old keeps the former book alive after book_ lets go of it, since its attached list is still
    // to be edited.
    Ref<ISqlAccountBookElement> old = book_;
    book_ = Ref<ISqlAccountBookElement>(book);
    MoveAttachment(controller(), old.get(), book);
    return S_OK;
}

} // namespace zq
