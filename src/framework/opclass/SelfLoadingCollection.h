#pragma once
// An SQL list that reads itself the first time its items are asked for: the folders that pages,
// look-ups and the tree reach without showing them first (users, login lists, store rooms).
#include "DBCollection.h"

namespace zq {

template <class Base> class TSelfLoadingCollection : public Base, public ICollection
{
    ZQ_FORWARD_IINTERFACE(Base)
public:
    using Base::Base;

    Guid GetID() override { return Base::GetID(); }
    QString GetCaption() override { return Base::GetCaption(); }
    QString GetHint() override { return Base::GetHint(); }
    QString GetTypeCaption() override { return Base::GetTypeCaption(); }

    // The rows of the last read; read now when none was made. A read that failed is not tried
    // again until the next refresh, so drawing a list over a broken book stays quiet.
    Ref<IInterfaceList> GetItems() override
    {
        TSqlCollectionOP *op = this->SqlOp();
        if (op->GetState() != ssLoaded && !failed_ && !loading_)
            Load();
        return op->GetItems();
    }
    bool IsLoaded() { return this->SqlOp()->GetState() == ssLoaded; }
    // Reads the list again: 0, E_FAIL when the statement failed (the list is left empty).
    HResult Refresh() { return Load(); }
    HResult Load(IProgressTaskCallback *progress = nullptr)
    {
        Ref<IInterface> keep(static_cast<IViewElement *>(this));
        loading_ = true;
        const HResult r = this->SqlOp()->Synchronize(0, progress);
        loading_ = false;
        failed_ = r == E_FAIL;
        return r;
    }

protected:
    bool getInterface(const Guid &iid, void **out) override
    {
        // queryInterface adds the reference of the answer.
        if (iid == ICollection::IID) {
            *out = static_cast<ICollection *>(this);
            return true;
        }
        return Base::getInterface(iid, out);
    }

private:
    bool failed_ = false;
    bool loading_ = false;
};

} // namespace zq
