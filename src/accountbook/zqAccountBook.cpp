#include "zqAccountBook.h"

#include "Account.h"
#include "AccountCollection.h"
#include "AuthoritySet.h"
#include "DbValue.h"
#include "zqAuthority.h"
#include "zqLogin.h"
#include "framework/comm/Format.h"

namespace zq {

namespace {

// The quick-search result: the matching parts under the caption "搜索配件 (%s)".
class TSmartSearchResult : public TAggregateParentUniqueElement, public ICollection
{
    ZQ_INTERFACES(TAggregateParentUniqueElement, ICollection)
public:
    TSmartSearchResult(const QString &caption, Ref<IInterfaceList> items)
        : caption_(caption), items_(items ? items : newInterfaceList())
    {
    }
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return caption_; }
    QString GetHint() override { return caption_; }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    Ref<IInterfaceList> GetItems() override { return items_; }
    QString className() const override { return QStringLiteral("TFilterCollection"); }

private:
    QString caption_;
    Ref<IInterfaceList> items_;
};

} // namespace

HResult RegisterProductTopElements(IAdoAccountBookElement *book, ISyntaxManage *resolver)
{
    if (!resolver)
        return S_FALSE;
    // The users folder shows only when the user's rights publish it.
    Ref<TAccountCollection> users = book && book->GetSqlDialect() == 2 ? Ref<TAccountCollection>(new TAllMD5Account)
                                                                       : Ref<TAccountCollection>(new TAllAccount);
    users->SetAccountBook(book);
    resolver->Register(Ref<IInterface>(static_cast<ICollection *>(users.get())), false);
    Ref<TzqLoginManager> log = make<TzqLoginManager>();
    resolver->Register(Ref<IInterface>(static_cast<ISyntax *>(log.get())), true);
    return S_OK;
}

Ref<IInterface> ProductSmartSearch(IAdoAccountBookElement *book, const QString &text, IProgressTaskCallback *progress)
{
    if (!book)
        return {};
    Ref<IFilterAble> parts = query<IFilterAble>(book->ResolvePath(GUID_WareAuthority.toString()));
    if (!parts)
        return {};
    Ref<IInterfaceList> found;
    parts->Filter(text, progress, found);
    Ref<IInterface> result(static_cast<ICollection *>(
        new TSmartSearchResult(Format(QStringLiteral("搜索配件 (%s)"), {text}), found)));
    return result;
}

Ref<IInterface> NewAuthoritySet(IAdoAccountBookElement *book, const QString &rightsXml)
{
    Ref<TAuthoritySet> set = TAuthoritySet::Create(book, rightsXml);
    return Ref<IInterface>(static_cast<IRowSet *>(set.get()));
}

// ---- TMdbzqAccountBookElement ------------------------------------------------------------------

Guid TMdbzqAccountBookElement::GetAuthorityID()
{
    return GUID_zqProgramAuthority;
}

int TMdbzqAccountBookElement::GetActionRightBit(int action)
{
    switch (action) {
    case 17: // backup
        return 0;
    case 18: // restore
        return 1;
    case 16: // carry-over
        return 2;
    default:
        return -1;
    }
}

} // namespace zq
