#pragma once
// The assemblies' test book: a kit made of two raw parts in a room of its own, and the helpers
// that make and read back assemblies.
#include <QDir>
#include <QImage>
#include "support/LinesFixture.h"
#include "support/PdfOutput.h"
#include "documents/Assembly.h"
#include "money/MoneyLists.h"

namespace zq::test {

class AssemblyTest : public InstalledTwoPartsTest
{
protected:
    void SetUp() override
    {
        InstalledTwoPartsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        kitRoom = newRoom(QStringLiteral("成品库"));
        // The kit K-9 is made of 2 A and 1 B; its assembly cost is 30.
        kit = newWare(QStringLiteral("K-9"), Currency(25), Currency(60));
        kit->SetValue(WareColumns().IsAssembly, true);
        kit->SetValue(WareColumns().AssemblyCostPrice, Currency(30));
        kit->SetValue(WareColumns().AssemblyFromXml,
                      lines(AssemblyFromRowKind, {{partA->GetID(), Currency(2), Currency(8)},
                                                  {partB->GetID(), Currency(1), Currency(4)}}));
        ASSERT_EQ(kit->Save(), S_OK);
        // Received into the raw-part room.
        receiveFiveAAndThreeB(room);
    }
    // kits of K-9 out of their raw parts, from room into kitRoom.
    Ref<TAssemblyElement> newAssembly(int status, int kits, const Currency &charge = {})
    {
        auto d = make<TAssemblyElement>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->Status = status;
        d->SrcStoreRoomIID = room;
        d->DstStoreRoomIID = kitRoom;
        d->EmployeeName = QStringLiteral("李四");
        d->FromWareSetXML = lines(AssemblyFromRowKind, {{partA->GetID(), Currency(2 * kits), Currency(8)},
                                                        {partB->GetID(), Currency(kits), Currency(4)}});
        d->ToWareSetXML = lines(AssemblyToRowKind, {{kit->GetID(), Currency(kits), Currency(30)}});
        d->FromWareSetSummary = QStringLiteral("配件A-1 配件B-2");
        d->ToWareSetSummary = QStringLiteral("配件K-9");
        d->AssemblyCharge = charge;
        return d;
    }
    double stock(const Guid &part, const Guid &in)
    {
        const QString sql = QStringLiteral("select coalesce(sum(Amount),0) from %1 where WareIID=%2 and "
                                           "StoreRoomIID=%3");
        return value(sql.arg(QStringLiteral("RWareIn"), lit(part), lit(in))).toDouble() -
               value(sql.arg(QStringLiteral("RWareOut"), lit(part), lit(in))).toDouble();
    }
    qlonglong written()
    {
        return count(QStringLiteral("select Count(*) from RWareIn")) +
               count(QStringLiteral("select Count(*) from RWareOut")) +
               count(QStringLiteral("select Count(*) from VCharge")) +
               count(QStringLiteral("select Count(*) from VAssembly"));
    }
    Currency totalCharge() { return zq()->GetTotalCharge(); }

    Ref<TTestWare> kit;
    Guid kitRoom;
};

} // namespace zq::test
