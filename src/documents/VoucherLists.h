#pragma once
// What the lists of one document kind share: the period lists, the all and draft lists and the
// number search all read the kind's table with the same columns and order, differ only in their
// condition, and build their rows through the kind's row factory.
#include <functional>
#include <memory>

#include "framework/comm/DateRange.h"
#include "framework/opclass/DBCollection.h"
#include "framework/opclass/DBVoucher.h"
#include "framework/opclass/DbClass.h"

namespace zq {

// What a kind's lists read and create.
struct TVoucherListKind
{
    Guid Manager;        // rights item and first component of the lists' paths
    QString Table;       // e.g. "VInStoreRoom"
    QString Columns;     // the select list, in the order of the row's SetFieldValue
    QString ItemType;    // "入库单": the "new" caption and the manager's caption
    int SortColumn = -1; // default sort of the folder lists, descending
    // A new row element: search rows for the number search, else the folder lists' rows.
    std::function<Ref<TDBVoucher>(bool search)> NewRow;
    // The statuses the period and all lists show.
    QString Listed = QStringLiteral("(status in (0,-3,-4,1))");
};

enum class TPeriod { Day, Week, Month, PriorMonth, Year, PriorYear };

// Whether the lists leave the documents' line texts out of their rows (on by default) and read
// them for a row when it needs them. Off, they read them with the rows, as the comparisons in
// tests and benchmarks do.
void SetListLinesLater(bool on);

class TLaterColumns;

// The range of a period list on the business date: start to the end of the period.
TDateRange PeriodRange(TPeriod period, const TDateTime &businessDate);

// The base of every list of one kind.
class TKindVoucherCollection : public TDBVoucherCollection, public IAuthorityAble
{
    ZQ_INTERFACES(TDBVoucherCollection, IAuthorityAble)
public:
    explicit TKindVoucherCollection(TVoucherListKind kind);

    Guid GetID() override { return TDBVoucherCollection::GetID(); }
    QString GetItemTypeCaption() override { return kind_.ItemType; }
    Ref<IInterface> GetItemEditor() override;
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    // The loaded row, else the document read from the book; null when it cannot be read.
    HResult FindItem(const Guid &id, Ref<IInterface> &element) override;
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    Guid GetAuthorityID() override { return kind_.Manager; }
    int GetActionRightBit(int action) override { return TDBCollection::GetActionRightBit(action); }
    std::optional<QString> RowsOnDemand() override { return QStringLiteral("IID"); }

    const TVoucherListKind &Kind() const { return kind_; }
    // "select <columns> From <table> Where <condition> order by VrDate desc ,EstablishTime desc;"
    QString RowsSQL(const QString &condition);
    QString className() const override { return QStringLiteral("TKindVoucherCollection"); }

protected:
    virtual bool IsSearchList() { return false; }

private:
    Ref<TDBVoucher> newRow(bool search);
    void preloadPartners();
    TVoucherListKind kind_;
    const void *partnersRead_ = nullptr; // the stored rows whose first partners were read
    // The line texts left out of the rows: their places in the select list, their names, and
    // what reads them for a block of rows at a time.
    QList<int> laterPositions_;
    QStringList laterNames_;
    std::shared_ptr<TLaterColumns> later_;
    friend class TLaterColumns;
};

// A folder list of the manager: a period list, the all list or the drafts list.
class TKindFolderList : public TKindVoucherCollection, public IHrefElement
{
    ZQ_FORWARD_IINTERFACE(TKindVoucherCollection)
public:
    enum Mode { Period, All, Drafts };
    TKindFolderList(TVoucherListKind kind, Mode mode, TPeriod period, const Guid &id, QString caption,
                    QString hint = {}, const Guid &folder = GUID_NULL);

    Guid GetID() override { return TKindVoucherCollection::GetID(); }
    QString GetCaption() override { return caption_; }
    QString GetHint() override;
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER.BMP"); }
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override;
    // The period on the book's business date, computed again for every statement.
    virtual TDateRange CalcDateRange();
    QString className() const override { return QStringLiteral("TKindFolderList"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    // The rows listed, the period's two dates added to values.
    QString condition(QVariantList &values);
    Mode mode_;
    TPeriod period_;
    QString caption_;
    QString hint_;
    Guid folder_;
};

// The number search: every status, by the whole number or by a part of it.
class TKindSearchList : public TKindVoucherCollection, public ISrchSqlCollection
{
    ZQ_INTERFACES(TKindVoucherCollection, ISrchSqlCollection)
public:
    using TKindVoucherCollection::TKindVoucherCollection;
    Guid GetID() override { return TKindVoucherCollection::GetID(); }
    void SetID(const Guid &id) override { TKindVoucherCollection::SetID(id); }
    QString GetCaption() override { return {}; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    Ref<IAccountBookSyntax> GetAccountBookSyntax() override
    {
        return TKindVoucherCollection::GetAccountBookSyntax();
    }
    HResult CreateItemFromFields(IRecordset *f, Ref<IInterface> &e) override
    {
        return TKindVoucherCollection::CreateItemFromFields(f, e);
    }
    HResult FindItem(const Guid &id, Ref<IInterface> &e) override
    {
        return TKindVoucherCollection::FindItem(id, e);
    }
    Ref<IInterface> GetItemEditor() override { return TKindVoucherCollection::GetItemEditor(); }
    QString GetItemTypeCaption() override { return TKindVoucherCollection::GetItemTypeCaption(); }
    TBoundStatement GetCountStatement() override { return {}; }
    // Typed text matches literally: its wildcards are escaped; numbers compare without case.
    TBoundStatement GetListStatement() override;
    QString GetSearchText() override { return text_; }
    void SetSearchText(const QString &text) override { text_ = text; }
    void SetFuzzy(bool fuzzy) override { fuzzy_ = fuzzy; }
    QString className() const override { return QStringLiteral("TKindSearchList"); }

protected:
    bool IsSearchList() override { return true; }

private:
    QString text_;
    bool fuzzy_ = false;
};

// The manager of one kind: its folder lists and its search list.
class TKindManager : public TVrManager
{
public:
    using ListFactory = std::function<QList<Ref<TKindFolderList>>()>;
    TKindManager(TVoucherListKind kind, ListFactory children);
    Ref<IInterface> GetSearchCollection() override;
    HResult CreateChildren() override;
    QString className() const override { return QStringLiteral("TKindManager"); }

private:
    TVoucherListKind kind_;
    ListFactory children_;
    Ref<TKindSearchList> search_;
};

// One folder list of a kind: a class named for the list (its column layout is stored under that
// name) over the kind's lists.
#define ZQ_KIND_LIST(Name, Kind, Mode, Period, Id, Caption, Hint, Folder)                                    \
    class Name : public TKindFolderList                                                                      \
    {                                                                                                        \
    public:                                                                                                  \
        Name()                                                                                               \
            : TKindFolderList(Kind(), TKindFolderList::Mode, TPeriod::Period, Guid::literal(Id),             \
                              QStringLiteral(Caption), QStringLiteral(Hint), Folder)                         \
        {}                                                                                                   \
        QString className() const override { return QStringLiteral(#Name); }                                 \
    };

// The manager's children, one of each list class.
template <class... L> QList<Ref<TKindFolderList>> KindLists()
{
    return {Ref<TKindFolderList>(make<L>().get())...};
}

} // namespace zq
