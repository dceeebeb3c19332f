#pragma once
// The figures' test book: one customer and one provider with an opening amount, a posted document
// and money settled, units whose documents leave nothing open, and two months of business.
#include "support/LinesFixture.h"
#include <QCoreApplication>
#include <QImage>
#include "documents/TradeLists.h"
#include "framework/comm/TextUtils.h"
#include "masterdata/Customer.h"
#include "masterdata/MasterDataInstall.h"
#include "masterdata/Provider.h"
#include "masterdata/RecordHelpers.h"
#include "masterdata/StoreRoom.h"
#include "money/MoneyLists.h"
#include "framework/comm/ResourceLibrary.h"
#include "masterdata/WareManager.h"
#include "reports/C_A.h"
#include "reports/ProfitPage.h"
#include "reports/ReceivePayAble.h"
#include "reports/BestSeller.h"
#include "reports/ReportsInstall.h"
#include "reports/StoreWare.h"
#include "reports/YMMoney.h"
#include "accountbook/SchemaMend.h"

namespace zq::test {

// One customer and one provider with an opening amount, a posted document and money settled;
// beside them units whose documents leave nothing open.
class FiguresTest : public LinesTest
{
protected:
    void SetUp() override
    {
        InstallMasterData();
        InstallReports();
        LinesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        part = newWare(QStringLiteral("F-1"), Currency(8), Currency(15));
        room = newRoom(QStringLiteral("一号库"));
        customer = newUnit("ECustomer", "CustomerName,ReceiveAble", "'甲公司',500");
        settled = newUnit("ECustomer", "CustomerName,ReceiveAble", "'乙公司',0");
        draftsOnly = newUnit("ECustomer", "CustomerName,ReceiveAble", "'丙公司',0");
        provider = newUnit("EProvider", "ProviderName,PayAble", "'丁供货商',100");

        // Provider: opening 100, a receipt of 400, 150 paid.
        post<TInStoreRoomElement>(provider, vsPosted, Currency(4), Currency(100));
        pay<TAdvPayMoneyElement>(provider, Currency(150));
        // Customer: opening 500, an issue of 300 with 200 received at once.
        post<TOutStoreRoomElement>(customer, vsPosted, Currency(3), Currency(100), Currency(200));
        // Issued 100 and paid 100: nothing open. Drafts and voided documents count for nothing.
        post<TOutStoreRoomElement>(settled, vsPosted, Currency(1), Currency(100));
        pay<TAdvReceiveMoneyElement>(settled, Currency(100));
        post<TOutStoreRoomElement>(draftsOnly, vsDraft, Currency(1), Currency(50));
        post<TOutStoreRoomElement>(draftsOnly, vsInvalidPosted, Currency(1), Currency(70));
    }
    void TearDown() override
    {
        LinesTest::TearDown();
        InstallReports(false);
    }

    Guid newUnit(const char *table, const char *columns, const char *values)
    {
        const Guid id = Guid::create();
        const Guid module = QByteArray(table) == "ECustomer" ? GUID_ModuleCustomer : GUID_ModuleProvider;
        run(QStringLiteral("insert into %1 (IID,PathIID,%2) values (%3,%4,%5);")
                .arg(QLatin1String(table), QLatin1String(columns), lit(id), lit(module),
                     QString::fromUtf8(values)));
        return id;
    }

    // A document of one line of qty x price per part (the fixture's part when none are named).
    template <class T>
    Ref<T> post(const Guid &partner, int status, Currency qty, Currency price, Currency first = {},
                const QList<Guid> &parts = {})
    {
        Entries entries;
        for (const Guid &p : parts.isEmpty() ? QList<Guid>{part->GetID()} : parts)
            entries.append({p, qty, price});
        return newTradeDoc<T>(status, room, partner, entries, first);
    }

    template <class R> Ref<R> loaded(const Guid &id)
    {
        auto r = make<R>();
        r->SetAccountBook(book.get());
        r->SetID(id);
        EXPECT_EQ(r->SqlOp()->Load(), S_OK);
        return r;
    }

    template <class R> Ref<TDBBaseElement> asRecord(const Guid &id)
    {
        return Ref<TDBBaseElement>(loaded<R>(id).get());
    }

    Currency sumOf(TC_AOrganCollection *statement)
    {
        statement->SetAccountBook(book.get());
        EXPECT_EQ(statement->SqlOp()->Synchronize(0, nullptr), S_OK);
        return query<ISumAble>(static_cast<IViewElement *>(statement))->GetSum();
    }

    Currency money(const QString &sql) { return VariantToCurrency(value(sql)); }
    QString pick(const char *file, const char *server)
    {
        return book->SelectSQL(QString::fromUtf8(file), QString::fromUtf8(server));
    }

    Ref<TTestWare> part;
    Guid room, customer, settled, draftsOnly, provider;
};

// Opening, total, settled and open amount of the customer and the provider, as every place that
// shows them reads them.
// The weighted purchase price of each part over all its receipt rows, summed from the history.
inline const QString WeightedPrices = QStringLiteral(
    "select WareIID, case when sum(Amount) = 0 then 0 else sum(PerPrice * Amount) / sum(Amount) end as W "
    "from RWareIn group by WareIID");

// Two months of business: the fixture's documents moved to November 2025, and in the business
// day's month a receipt, an issue with a discount and an issue of a part bought at no cost.
class AnalysisTest : public FiguresTest
{
protected:
    void SetUp() override
    {
        FiguresTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        const QString past = dt(TDateTime::encode(2025, 11, 20).value());
        for (const char *table :
             {"VInStoreRoom", "VOutStoreRoom", "VPayMoney", "VReceiveMoney", "RWareIn", "RWareOut"})
            run(QStringLiteral("update %1 set VrDate=%2;").arg(QLatin1String(table), past));
        free = newWare(QStringLiteral("P-2"), Currency(0), Currency(60));
        newTradeDoc<TInStoreRoomElement>(
            vsPosted, room, provider,
            {{part->GetID(), Currency(1), Currency(100)}, {free->GetID(), Currency(10), Currency(0)}});
        auto discounted = post<TOutStoreRoomElement>(customer, vsPosted, Currency(1), Currency(130));
        // Sold at 130 after a discount of 10.
        run(QStringLiteral("update VOutStoreRoom set WareAmountbeforeDiscount=140 where IID=%1;")
                .arg(lit(discounted->GetID())));
        post<TOutStoreRoomElement>(settled, vsPosted, Currency(6), Currency(50), {}, {free->GetID()});
        thisYear = book->GetBusinessDate().toQDateTime().date().year();
        thisMonth = book->GetBusinessDate().toQDateTime().date().month();
    }

    // The monthly list loaded from the book, newest month first.
    QList<Ref<TAdvYMMoneyElement>> months(TAllYMMoney *list)
    {
        list->SetAccountBook(book.get());
        EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        return list->Months();
    }

    Ref<TTestWare> free;
    int thisYear = 0, thisMonth = 0;
};

} // namespace zq::test
