#pragma once
// The login log, read side: the folder "登录日志" with its seven lists of login records by
// period, and the records they show. Nothing here writes a record.
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DateRange.h"
#include "framework/comm/UniqueElement.h"
#include "framework/opclass/SelfLoadingCollection.h"

namespace zq {

inline constexpr Guid GUID_zqLoginManager = Guid::literal("{F1514A57-A4A9-4F90-949F-5D050C4092D8}");

// One login or logout record.
class TzqLoginElement : public TAggregateParentUniqueElement, public IElement, public IAccountBookSyntax
{
    ZQ_INTERFACES(TAggregateParentUniqueElement, IElement, IAccountBookSyntax)
public:
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return UserName; }
    QString GetHint() override { return Action; }
    QString GetTypeCaption() override { return QStringLiteral("登录日志"); }

    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_.lock(); }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    TBoundStatement GetSelectSQL();
    TBoundStatement GetExistsCountSQL();
    // 0 and whether the row exists; E_FAIL when the statement fails.
    HResult CheckExists(ISqlDataConn *conn, bool &exists);
    // Columns in the order of every select of the log: a Null value leaves the field alone.
    void SetFieldValue(int column, const QVariant &value);
    // Loads the record by its IID: 0, 1 when missing, E_FAIL on a database error.
    HResult Load();

    TDateTime EstablishTime;
    Guid UserIID;
    QString UserName;
    QString Action;
    Guid Computer_IID;
    QString Client;
    int Status = 0;

    QString className() const override { return QStringLiteral("TzqLoginElement"); }

private:
    WeakRef<ISqlAccountBookElement> book_;
};

// The record as a row of a list.
class TAdvzqLoginElement : public TzqLoginElement, public IListItemEx
{
    ZQ_INTERFACES(TzqLoginElement, IListItemEx)
public:
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    int GetColCount() override { return 7; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override { return column == 0 || (column >= 2 && column <= 6) ? 0 : -1; }
    int GetColFlags(int) override { return 0; }

    // The computer identifier as four little-endian words in hexadecimal, "%x-%x-%x-%x".
    static QString ComputerText(const Guid &id);

    QString className() const override { return QStringLiteral("TAdvzqLoginElement"); }
};

// A list of login records, newest first.
class TzqLoginCollection : public TSelfLoadingCollection<TDBVoucherCollection>,
                           public IHrefElement,
                           public IAuthorityAble
{
    using Base = TSelfLoadingCollection<TDBVoucherCollection>;
    ZQ_INTERFACES(Base, IHrefElement, IAuthorityAble)
public:
    Guid GetID() override { return Base::GetID(); }
    QString GetCaption() override = 0;
    QString GetHint() override = 0;
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER.BMP"); }

    // Also sets the list view's default order.
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    // The folder's GUID, which no rights item carries; "new" maps to bit 1, nothing else.
    Guid GetAuthorityID() override { return GUID_zqLoginManager; }
    int GetActionRightBit(int action) override { return action == 1 ? 1 : -1; }

    TBoundStatement GetListStatement() override = 0;
    TBoundStatement GetCountStatement() override = 0;
    QString GetItemTypeCaption() override { return QStringLiteral("主机登录日志"); }
    // Login records are read-only: no editor, so the lists offer no "new".
    Ref<IInterface> GetItemEditor() override { return {}; }
    HResult CreateItemFromFields(IRecordset *record, Ref<IInterface> &element) override;
    // The default sort of the list view: column 19, descending.
    static constexpr int DefaultSortColumn = 19;
    static constexpr int DefaultSortState = 2;

    QString className() const override { return QStringLiteral("TzqLoginCollection"); }

protected:
    static QString selectText();
};

// A list restricted to a period around the book's business date, computed before every use.
class TBetweenandzqLogin : public TzqLoginCollection, public IDateRangeList
{
    ZQ_INTERFACES(TzqLoginCollection, IDateRangeList)
public:
    QString GetHint() override;
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override;
    // Recomputes the range from the business date.
    virtual void CalcDateRange();
    const TDateRange &Range() const { return range_; }
    QString className() const override { return QStringLiteral("TBetweenandzqLogin"); }

protected:
    // The period that contains the date.
    virtual void RangeOf(TDateTime date, TDateRange &range) = 0;
    // The period's rows, its first moment and the next period's first moment added to values.
    QString condition(QVariantList &values);

private:
    TDateRange range_;
};

#define ZQ_LOGIN_PERIOD(Name)                                                                                \
    class Name : public TBetweenandzqLogin                                                                   \
    {                                                                                                        \
    public:                                                                                                  \
        Name();                                                                                              \
        QString GetCaption() override;                                                                       \
        QString className() const override { return QStringLiteral(#Name); }                                 \
                                                                                                             \
    protected:                                                                                               \
        void RangeOf(TDateTime date, TDateRange &range) override;                                            \
    };

ZQ_LOGIN_PERIOD(TToDayzqLogin)
ZQ_LOGIN_PERIOD(TThisWeekzqLogin)
ZQ_LOGIN_PERIOD(TThisMouthzqLogin)
ZQ_LOGIN_PERIOD(TPriorMouthzqLogin)
ZQ_LOGIN_PERIOD(TThisYearzqLogin)
ZQ_LOGIN_PERIOD(TPriorYearzqLogin)
#undef ZQ_LOGIN_PERIOD

class TAllzqLogin : public TzqLoginCollection
{
public:
    TAllzqLogin();
    QString GetCaption() override { return QStringLiteral("所有登录日志"); }
    QString GetHint() override { return QStringLiteral("所有登录日志"); }
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override;
    QString className() const override { return QStringLiteral("TAllzqLogin"); }
};

// The folder: its page links the seven lists, and paths reach them as "folders[{GUID}]".
class TzqLoginManager : public TAggregateParentUniqueElement,
                        public ISyntax,
                        public IHrefElement,
                        public IViewElement,
                        public IImageAble,
                        public IAccountBookSyntax
{
    ZQ_INTERFACES(TAggregateParentUniqueElement, ISyntax, IHrefElement, IViewElement, IImageAble,
                  IAccountBookSyntax)
public:
    TzqLoginManager();

    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return QStringLiteral("登录日志"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    QString GetHref() override { return GetID().toString(); }
    QString GetImageURL() override { return {}; }
    Guid GetImageKindID() override { return GUID_ImageLoginLog; }
    int GetImageIndex() override { return 0; }

    int GetViewKind() override { return vkHtml; }
    QVariant GetViewContent() override;
    Guid GetKindID() override { return GUID_NULL; }
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }
    Ref<ISynchronizationAble> GetSynchronization() override { return {}; }

    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return accessTick_; }

    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_.lock(); }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    // Creates the seven lists anew and hands them the folder's book.
    HResult DoLoad();
    Ref<IInterfaceList> GetItems();

    QString className() const override { return QStringLiteral("TzqLoginManager"); }

private:
    WeakRef<ISqlAccountBookElement> book_;
    Ref<IInterfaceList> items_;
    bool loaded_ = false;
    uint32_t accessTick_ = 0;
};

} // namespace zq
