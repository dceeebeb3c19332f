#pragma once
// "应收账款分析" and "应付账款分析": the customers and providers that the book's receivables and
// payables functions return, as ordinary customer and provider rows with fewer columns shown;
// and the business analysis folder "经营状况管理" that holds them.
#include "framework/opclass/DBCollection.h"
#include "framework/opclass/DbClass.h"
#include "masterdata/Customer.h"
#include "masterdata/Provider.h"

namespace zq {

inline constexpr Guid GUID_ReceiveAbleCustomer = Guid::literal("{CBA1C5DE-26EF-42C1-AF50-CB48EF0CDCCE}");
inline constexpr Guid GUID_PayAbleProvider = Guid::literal("{831EADBF-8629-4629-8A9E-379598F9F68B}");

class TReceiveAbleCustomerElement : public TAdvCustomerElement
{
public:
    int GetColumnHidden(int column) override;
    QString className() const override { return QStringLiteral("TReceiveAbleCustomerElement"); }
};

class TPayAbleProviderElement : public TAdvProviderElement
{
public:
    int GetColumnHidden(int column) override;
    QString className() const override { return QStringLiteral("TPayAbleProviderElement"); }
};

class TOrganBalanceList : public TDBCollection, public IHrefElement
{
    ZQ_INTERFACES(TDBCollection, IHrefElement)
public:
    Guid GetID() override { return TDBCollection::GetID(); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER_REPORT.BMP"); }
    QString GetHref() override;
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    QString className() const override { return QStringLiteral("TOrganBalanceList"); }

protected:
    virtual Ref<TDBBaseElement> newRow() = 0;
};

class TReceiveAbleCustomer : public TOrganBalanceList
{
public:
    TReceiveAbleCustomer() { SetID(GUID_ReceiveAbleCustomer); }
    QString GetCaption() override { return QStringLiteral("应收账款分析"); }
    QString GetHint() override { return QStringLiteral("应收"); }
    TBoundStatement GetListStatement() override;
    QString className() const override { return QStringLiteral("TReceiveAbleCustomer"); }

protected:
    Ref<TDBBaseElement> newRow() override;
};

class TPayAbleProvider : public TOrganBalanceList
{
public:
    TPayAbleProvider() { SetID(GUID_PayAbleProvider); }
    QString GetCaption() override { return QStringLiteral("应付账款分析"); }
    QString GetHint() override { return QStringLiteral("应付"); }
    TBoundStatement GetListStatement() override;
    QString className() const override { return QStringLiteral("TPayAbleProvider"); }

protected:
    Ref<TDBBaseElement> newRow() override;
};

// The business analysis folder: the overview, the monthly figures and charts, the best sellers, the
// receivables and the payables.
class TBusinessperformanceManager : public TDBPageFolder
{
public:
    TBusinessperformanceManager() { SetID(GUID_BusinessPerformanceManager); }
    QString GetCaption() override { return QStringLiteral("经营状况管理"); }
    QString GetHint() override { return QStringLiteral("包括：\r\n管理"); }
    QString GetImageURL() override { return {}; }
    Guid GetImageKindID() override { return GUID_ImageBusinessPerformance; }
    HResult DoLoad() override;
    QString className() const override { return QStringLiteral("TBusinessperformanceManager"); }
};

// "今日盘点": the stock rows and documents of the business day. Its lists read the business date
// when they load, so after a change of date they show the new day at their next load.
class TTodayCheckManager : public TDBPageFolder
{
public:
    TTodayCheckManager() { SetID(GUID_TodayCheckManager); }
    QString GetCaption() override { return QStringLiteral("今日盘点"); }
    QString GetHint() override { return QStringLiteral("包括：\r\n管理"); }
    QString GetImageURL() override { return {}; }
    HResult DoLoad() override;
    QString className() const override { return QStringLiteral("TTodayCheckManager"); }
};

} // namespace zq
