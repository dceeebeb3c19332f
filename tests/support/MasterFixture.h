#pragma once
// A product book on each engine with a logged-in user whose rights the test scripts, the
// store-room folder and the own company of the session, a program object that records and
// answers message boxes, and shortcuts that write stock rows and documents.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/BookFixture.h"
#include "accountbook/zqAccountBook.h"
#include "masterdata/Customer.h"
#include "masterdata/MyCompany.h"
#include "masterdata/Provider.h"
#include "masterdata/RefOrgan.h"
#include "masterdata/StoreRoom.h"
#include "masterdata/Ware.h"
#include "support/OpFixture.h"

namespace zq::test {

// A product book whose business date the test sets.
template <class Base> class MdBook : public Base
{
public:
    using Base::Base;
    void SetBusinessDate(const TDateTime &date) { this->setBusinessDate(date); }
};

class MasterDataTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A second session on the same data (another operator).
    Ref<IAdoAccountBookElement> openAnother();
    void setBusinessDate(const TDateTime &date);

    template <class T> Ref<T> newRecord(IAdoAccountBookElement *on = nullptr)
    {
        Ref<T> r = make<T>();
        r->SetAccountBook(on ? on : book.get());
        r->ClearFields();
        return r;
    }
    template <class T> Ref<T> load(const Guid &id, IAdoAccountBookElement *on = nullptr)
    {
        Ref<T> r = make<T>();
        r->SetAccountBook(on ? on : book.get());
        r->SetID(id);
        EXPECT_EQ(r->SqlOp()->Load(), S_OK);
        return r;
    }
    Ref<TWareElement> newWare(const QString &name, Currency inPrice = {}, Currency outPrice = {});
    Guid newRoom(const QString &name);

    // Stock rows; seconds orders the rows of one day (EstablishTime = date + seconds).
    void stockIn(const Guid &ware, const Guid &room, double amount, Currency price, const TDateTime &date,
                 int seconds = 0, const Guid &provider = {});
    void stockOut(const Guid &ware, const Guid &room, double amount, Currency price, const TDateTime &date,
                  int seconds = 0, const Guid &customer = {});
    QString dt(const TDateTime &t) { return conn->DateTimeToSQL(t); }
    static TDateTime date(int y, int m, int d, int sec = 0) { return *TDateTime::encode(y, m, d, 0, 0, sec); }

    QVariant value(const QString &sql);
    void exec(const QString &sql);
    QString lit(const Guid &id) { return conn->GuidToSQL(id); }
    QString lastText() const { return program->boxes.empty() ? QString() : program->boxes.back().text; }

    FakeHost host;
    QTemporaryDir dir;
    QString dataFile;
    QString database;
    Ref<IAdoAccountBookElement> book;
    Ref<ISqlDataConn> conn;
    Ref<ScriptedUser> user;
    Ref<RecordingProgram> program;
    std::vector<Ref<IAdoAccountBookElement>> others;
};

} // namespace zq::test
