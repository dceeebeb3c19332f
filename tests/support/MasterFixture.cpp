/*
 * Prepares a product book with master data installed and fills it for tests. Parts are saved
 * through their own record class, while stock movements are inserted straight into the receipt and
 * issue tables, with no document behind them. The master data must be installed before the base
 * opens the book.
 */
#include "MasterFixture.h"

#include "masterdata/MasterDataInstall.h"
#include "framework/comm/Format.h"

namespace zq::test {

void MasterDataTest::SetUp()
{
    InstallMasterData();
    ProductBookTest::SetUp();
}

void MasterDataTest::TearDown()
{
    // The editor is set on the class, not on one part, so it would otherwise carry over into the
    // next test.
    TWareElement::SetStockPositionEditor({});
    ProductBookTest::TearDown();
}

void MasterDataTest::setBusinessDate(const TDateTime &d)
{
    // The file and server books are separate instantiations with no common type offering the
    // setter, so both are tried; any other book fails the test.
    if (auto *f = dynamic_cast<MdBook<TFilezqAccountBookElement> *>(book.get()))
        f->SetBusinessDate(d);
    else if (auto *s = dynamic_cast<MdBook<TServerzqAccountBookElement> *>(book.get()))
        s->SetBusinessDate(d);
    else
        ADD_FAILURE() << "not a test book";
}

Ref<TWareElement> MasterDataTest::newWare(const QString &name, Currency inPrice, Currency outPrice)
{
    Ref<TWareElement> w = newRecord<TWareElement>();
    w->SetValue(WareColumns().WareName, name);
    w->PathIID = GUID_ModuleWare;
    w->SetValue(WareColumns().InPrice, inPrice);
    w->SetValue(WareColumns().OutPrice, outPrice);
    // A failed save marks the test as failed but does not stop it, and the part is still returned.
    EXPECT_EQ(w->Save(), S_OK);
    return w;
}

void MasterDataTest::stockIn(const Guid &ware, const Guid &room, double amount, Currency price,
                             const TDateTime &d, int seconds, const Guid &provider)
{
    // A row of a purchase receipt.
    const QString document = Format(QStringLiteral("%s.items[%s]"),
                                    {GUID_InStoreRoomManager.toString(), Guid::create().toString()});
    // ComeFrom is bound as $9, so the document text stands last among the values though its column
    // is second.
    exec(TBoundStatement{
        QStringLiteral(
            "insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,VrDate,"
            "EstablishTime) values ($1,$9,$2,$3,$4,$5,$6,$7,$8)"),
        {QVariant::fromValue(Guid::create()), QVariant::fromValue(ware), amount, QVariant::fromValue(price),
         QVariant::fromValue(room), QVariant::fromValue(provider), QVariant::fromValue(d),
         QVariant::fromValue(d.addDays(seconds / 86400.0)), document}});
}

void MasterDataTest::stockOut(const Guid &ware, const Guid &room, double amount, Currency price,
                              const TDateTime &d, int seconds, const Guid &customer, const Guid &comeFrom)
{
    // A fresh id per call makes each row look like the work of a separate document of the kind
    // comeFrom names.
    const QString document =
        Format(QStringLiteral("%s.items[%s]"), {comeFrom.toString(), Guid::create().toString()});
    // EstablishTime adds seconds as a fraction of a day: 43200 gives 0.5, or noon when the date is
    // at midnight. Rows of one day can so be put in order while VrDate stays the same.
    exec(TBoundStatement{
        QStringLiteral(
            "insert into RWareOut(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,CustomerIID,VrDate,"
            "EstablishTime) values ($1,$2,$3,$4,$5,$6,$7,$8,$9)"),
        {QVariant::fromValue(Guid::create()), document, QVariant::fromValue(ware), amount,
         QVariant::fromValue(price), QVariant::fromValue(room), QVariant::fromValue(customer),
         QVariant::fromValue(d), QVariant::fromValue(d.addDays(seconds / 86400.0))}});
}

} // namespace zq::test
