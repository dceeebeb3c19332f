#pragma once
// Master data over a product book on each engine (ProductBook.h): records, parts and stock rows
// written directly, and a business date the test sets.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/BookFixture.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/DocumentIntf.h"
#include "masterdata/Customer.h"
#include "masterdata/MyCompany.h"
#include "masterdata/Provider.h"
#include "masterdata/RefOrgan.h"
#include "masterdata/StoreRoom.h"
#include "masterdata/Ware.h"
#include "support/OpFixture.h"
#include "support/ProductBook.h"

namespace zq::test {

// A product book whose business date the test sets.
template <class Base> class MdBook : public Base
{
public:
    using Base::Base;
    void SetBusinessDate(const TDateTime &date) { this->setBusinessDate(date); }
};

class MasterDataTest : public ProductBookTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    Ref<ISqlAccountBookElement> openBook() override
    {
        return OpenProductBook<MdBook>(GetParam(), dataFile, database);
    }

    void setBusinessDate(const TDateTime &date);

    template <class T> Ref<T> newRecord(ISqlAccountBookElement *on = nullptr)
    {
        Ref<T> r = make<T>();
        r->SetAccountBook(on ? on : book.get());
        r->ClearFields();
        return r;
    }
    template <class T> Ref<T> load(const Guid &id, ISqlAccountBookElement *on = nullptr)
    {
        Ref<T> r = make<T>();
        r->SetAccountBook(on ? on : book.get());
        r->SetID(id);
        EXPECT_EQ(r->SqlOp()->Load(), S_OK);
        return r;
    }
    Ref<TWareElement> newWare(const QString &name, Currency inPrice = {}, Currency outPrice = {});

    // Stock rows; seconds orders the rows of one day (EstablishTime = date + seconds). A receipt row
    // is a purchase receipt's of its own; an issue row
    // is a sales issue's unless comeFrom names another document kind's manager.
    void stockIn(const Guid &ware, const Guid &room, double amount, Currency price, const TDateTime &date,
                 int seconds = 0, const Guid &provider = {});
    void stockOut(const Guid &ware, const Guid &room, double amount, Currency price, const TDateTime &date,
                  int seconds = 0, const Guid &customer = {},
                  const Guid &comeFrom = GUID_OutStoreRoomManager);
    static TDateTime date(int y, int m, int d, int sec = 0) { return *TDateTime::encode(y, m, d, 0, 0, sec); }
};

} // namespace zq::test
