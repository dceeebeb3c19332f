#pragma once
// The transfers' and quotations' test book: two rooms, parts received into the first, and the
// helpers that make, read back and print the documents.
#include <QDir>
#include <QImage>
#include "support/LinesFixture.h"
#include "support/PdfOutput.h"
#include <sqlite3.h>
#include "accountbook/SqliteConnection.h"
#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "money/MoneyLists.h"

namespace zq::test {

class MoveWareQuotationTest : public InstalledTwoPartsTest
{
protected:
    void SetUp() override
    {
        InstalledTwoPartsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        room2 = newRoom(QStringLiteral("二号库"));
        // Received into the first room.
        receiveFiveAAndThreeB(room);
    }
    void TearDown() override
    {
        SetPrintTitleReader({});
        InstalledTwoPartsTest::TearDown();
    }

    Ref<TMoveWareElement> newMove(int status, const Guid &from, const Guid &to)
    {
        auto d = make<TMoveWareElement>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->Status = status;
        d->FromStoreRoomIID = from;
        d->ToStoreRoomIID = to;
        d->EmployeeName = QStringLiteral("王五");
        // Two lines with a part; a line without one is not stored.
        d->WareSetXML = lines(IID_IMoveWareElement, {{partA->GetID(), Currency(2), Currency(8)},
                                                     {partB->GetID(), Currency(1), Currency(4)}});
        d->WareAmount = Currency(20);
        d->WareNumber = Currency(3);
        return d;
    }
    Ref<TQuotationElement> newQuote(const QString &sn)
    {
        auto q = make<TQuotationElement>();
        q->SetAccountBook(book.get());
        q->ClearFields();
        q->SN = sn;
        q->Organ_IID = partner;
        q->Organ_Type = 0;
        q->WareSetXML = lines(IID_IQuotationElement, {{partA->GetID(), Currency(10), Currency(100)}});
        q->WareAmount = Currency(900);
        q->WareNumber = Currency(10);
        return q;
    }
    // The quantity of a part in a room: what came in less what went out.
    double stock(const Ref<TTestWare> &part, const Guid &in)
    {
        const QString sql = QStringLiteral("select coalesce(sum(Amount),0) from %1 where WareIID=%2 and "
                                           "StoreRoomIID=%3");
        return value(sql.arg(QStringLiteral("RWareIn"), lit(part->GetID()), lit(in))).toDouble() -
               value(sql.arg(QStringLiteral("RWareOut"), lit(part->GetID()), lit(in))).toDouble();
    }
    qlonglong stockRowCount()
    {
        return count(QStringLiteral("select Count(*) from RWareIn")) +
               count(QStringLiteral("select Count(*) from RWareOut"));
    }

    Guid newCustomer()
    {
        const Guid id = Guid::create();
        exec(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values "
                            "(%1,%2,'湘江机械','C-01')")
                 .arg(lit(id), lit(GUID_ModuleCustomer)));
        return id;
    }
    // A fresh copy of a stored document, as another window would read it.
    template <class T> Ref<T> reread(const Guid &id)
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->SetID(id);
        EXPECT_EQ(d->VoucherOp()->Synchronize(0, nullptr), S_OK);
        return d;
    }
    QStringList printed(IInterface *doc, const QString &name)
    {
        lastPdf = dir.filePath(name + QStringLiteral(".pdf"));
        return PrintToPdf(doc, lastPdf);
    }
    // The first page of the last printout as a picture to look at.
    void keepPicture(const QString &name)
    {
        const QString folder = QDir::temp().filePath(QStringLiteral("zq-shots"));
        QDir().mkpath(folder);
        const QString png =
            PdfPagePng(lastPdf, 1,
                       QDir(folder).filePath(name + QLatin1Char('-') +
                                             QString::fromStdString(EngineName({GetParam(), 0}))),
                       80);
        EXPECT_FALSE(QImage(png).isNull());
    }

    Guid room2;
    QString lastPdf;
};

} // namespace zq::test
