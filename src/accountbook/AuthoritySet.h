#pragma once
// A user's rights: one mask per rights item of the book, stored as the text
// "<__AuthorityElements><{GUID}>mask</{GUID}>...</__AuthorityElements>" (not well-formed XML:
// the tags hold braces, so it is searched as plain text), and the editable set of the book's
// rights items behind the rights grid.
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/UniqueElement.h"
#include "framework/opclass/RowCollectionOP.h"

namespace zq {

struct IAuthorityXmlText : IInterface
{
    ZQ_IID(IInterface, "{0B6B1D0E-58F2-4C1A-9E43-7A2C5D8E3F61}")
    virtual QString SaveToXmlText() = 0;
    virtual HResult LoadFromXmlText(const QString &text) = 0;
};

// The text of the items that answer IAuthorityElement, in list order, every item written.
QString AuthorityItemsToXmlText(IInterfaceList *items);
QString AuthorityItemsToXmlText(const TAuthorityElementDynArray &items);

// Sets each item's mask from its tag; an item without a tag or with a value that is no integer
// keeps its mask. closeFromStart: look for the closing tag from the start of the text (the set's
// reader); otherwise after the opening tag (the user's reader). Both read what the writer writes.
void LoadAuthorityItemsFromXmlText(IInterfaceList *items, const QString &text, bool closeFromStart);
void LoadAuthorityItemsFromXmlText(const TAuthorityElementDynArray &items, const QString &text,
                                   bool closeFromStart);

class TAuthoritySet : public TAggregateParentUniqueElement,
                      public IRowSet,
                      public IRowSource,
                      public IAccountBookSyntax,
                      public ISumAble,
                      public IXmlNodeAble,
                      public IAuthorityXmlText,
                      public ITextHashAble,
                      public IContextMenuAble
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    TAuthoritySet() = default;
    ~TAuthoritySet() override;

    // A set attached to book for the text, as the book hands it out.
    static Ref<TAuthoritySet> Create(ISqlAccountBookElement *book, const QString &text);

    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }

    // IElement
    QString GetCaption() override { return {}; }
    QString GetHint() override;
    QString GetTypeCaption() override { return QStringLiteral("权限"); }
    // ICollection
    Ref<IInterfaceList> GetItems() override;

    // The row-set view of the grid: the item's caption column and six action columns.
    int GetColCount() override { return 7; }
    QString GetColCaption(int column) override;
    HResult GetColSum(int, QVariant &value) override
    {
        value = QString();
        return S_OK;
    }
    int GetColFlags(int) override { return 0x8000000; } // check boxes
    HResult GetRow(int index, Ref<IRow> &row) override
    {
        row = GetRow(index);
        return S_OK;
    }
    Ref<IRow> GetRow(int index);
    int GetRowCount() { return GetItems()->GetCount(); }
    QVariant GetCellValue(int column, int row) override;
    void SetCellValue(int column, int row, const QVariant &value) override;
    int GetCellFlags(int column, int row) override;
    QString GetCellHint(int, int) override { return {}; }
    // Rights items come from the book only: no row can be added or pasted.
    HResult PasteRows(int, IInterfaceList *) override { return S_FALSE; }
    // IRowSource: the rights items are fixed, no row is ever made.
    HResult CreateRow(Ref<IInterface> &row) override
    {
        row = nullptr;
        return S_FALSE;
    }
    HResult AddRow(Ref<IRow> &row) override
    {
        row = nullptr;
        return S_OK;
    }
    HResult InsertRow(int, Ref<IRow> &row) override
    {
        row = nullptr;
        return S_OK;
    }

    // IAccountBookSyntax
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_.lock(); }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    // ISumAble: rights items carry no amounts.
    Currency GetSum() override { return Currency(); }

    // IXmlNodeAble: an "Authorityset" element with each item's node; reading back is not needed.
    HResult LoadFromXmlNode(const QDomElement &) override { return E_NOTIMPL; }
    HResult SaveToXmlNode(QDomElement &node) override;

    // IAuthorityXmlText
    QString SaveToXmlText() override { return AuthorityItemsToXmlText(GetItems().get()); }
    HResult LoadFromXmlText(const QString &text) override;

    // ITextHashAble: the hash of the text the set was built from.
    int32_t GetTextHash() override { return textHash_; }
    void SetTextHash(int32_t hash) { textHash_ = hash; }

    // IContextMenuAble: copy and the two export entries, for the grid's contexts only.
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    // The grid as tab-separated text (what "复制(&C)" copies).
    QString CellsAsText();

    QString className() const override { return QStringLiteral("TAuthoritySet"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    // Draws the grid's cells (check boxes) from this set's rows.
    std::unique_ptr<TRowCollectionOP> painter_;
    WeakRef<ISqlAccountBookElement> book_;
    Ref<IInterfaceList> items_;
    int32_t textHash_ = 0;
    TNotifyEvent onChanged_;
};

} // namespace zq
