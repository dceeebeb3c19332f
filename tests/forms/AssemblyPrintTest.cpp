// An assembly printed through the preview: kits, then raw parts with their total, off screen.
#include <QImage>

#include "money/AssemblyFixture.h"
#include "support/PdfOutput.h"

namespace zq::test {

TEST_P(AssemblyTest, PrintsKitsThenRawPartsWithTheRawPartsTotal)
{
    auto d = newAssembly(vsPosted, 2);
    d->Comments = QStringLiteral("周五前交货");
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    auto printable = query<IPrintAble>(static_cast<IVoucherElement *>(d.get()));
    ASSERT_TRUE(printable);
    EXPECT_FALSE(query<IPrintLayerAble>(static_cast<IVoucherElement *>(d.get()))) << "no options frame";
    EXPECT_TRUE(printable->GetPrintTitle().endsWith(QStringLiteral("装配单")));

    const QString file = dir.filePath(QStringLiteral("assembly.pdf"));
    const QStringList pages = PrintToPdf(static_cast<IVoucherElement *>(d.get()), file);
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages[0];
    const qsizetype kits = text.indexOf(QStringLiteral("成品库房(入):成品库"));
    const qsizetype raw = text.indexOf(QStringLiteral("原料库房(出):一号库"));
    EXPECT_GE(kits, 0) << text.toStdString();
    EXPECT_GT(raw, kits) << text.toStdString();
    EXPECT_GT(text.indexOf(QStringLiteral("配件K")), kits) << text.toStdString();
    EXPECT_GT(text.indexOf(QStringLiteral("配件A")), raw);
    EXPECT_TRUE(text.contains(QStringLiteral("单号:") + d->SN));
    EXPECT_TRUE(text.contains(QStringLiteral("周五前交货")));
    QDir().mkpath(QStringLiteral("/tmp/w210asm-pics"));
    const QString png =
        PdfPagePng(file, 1,
                   QStringLiteral("/tmp/w210asm-pics/assembly-print-") +
                       (GetParam() == Engine::Sqlite ? QStringLiteral("file") : QStringLiteral("server")),
                   80);
    EXPECT_FALSE(QImage(png).isNull());

    // The user's stored value, when there is one, gives the title and the switches.
    TVoucherPrintOP *op = d->PrintOp();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->Options().GrideFontSize, 2);
    for (const QString &name : {kPrintComments, kPrintSumPerPage, kPrintFoot})
        EXPECT_TRUE(op->Options().Switch(name)) << name.toStdString();
    book->GetDbValue(user->GetID().toString() + QStringLiteral("\\Ass"), true)
        ->SetXmlValue(
            QStringLiteral("<Ass PrintCaption=\"组装单\" GrideFontSize=\"4\" bPrintComments=\"0\"/>"));
    auto again = make<TAssemblyElement>();
    again->SetAccountBook(book.get());
    again->SetID(d->GetID());
    ASSERT_EQ(again->VoucherOp()->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(again->PrintOp()->Options().GrideFontSize, 4);
    EXPECT_FALSE(again->PrintOp()->Options().Switch(kPrintComments));
    EXPECT_TRUE(again->PrintOp()->Options().Switch(kPrintFoot));
    EXPECT_EQ(query<IPrintAble>(static_cast<IVoucherElement *>(again.get()))->GetPrintTitle(),
              QStringLiteral("组装单"));

    // Kits over more than a page: the raw parts follow where the kits end, under their own
    // header, and the pages carry the foot.
    Entries many;
    for (int i = 0; i < 70; ++i)
        many.append({kit->GetID(), Currency(1), Currency(30)});
    auto longer = newAssembly(vsDraft, 1);
    longer->ToWareSetXML = lines(AssemblyToRowKind, many);
    ASSERT_EQ(longer->VoucherOp()->Save(), S_OK) << lastText().toStdString();
    const QString longFile = dir.filePath(QStringLiteral("assembly-long.pdf"));
    const QStringList longPages = PrintToPdf(static_cast<IVoucherElement *>(longer.get()), longFile);
    ASSERT_GE(longPages.size(), 2);
    EXPECT_TRUE(longPages[0].contains(QStringLiteral("成品库房(入):成品库")));
    EXPECT_FALSE(longPages[0].contains(QStringLiteral("原料库房(出)")));
    EXPECT_TRUE(longPages.last().contains(QStringLiteral("原料库房(出):一号库")))
        << longPages.last().toStdString();
    // The raw parts follow their heading (on the last page or the one the face's line height
    // leaves them).
    const QString all = longPages.join(QString());
    EXPECT_TRUE(all.mid(all.indexOf(QStringLiteral("原料库房(出)"))).contains(QStringLiteral("配件A")));
    PdfPagePng(longFile, longPages.size(), QStringLiteral("/tmp/w210asm-pics/assembly-long-last"), 60);
}

INSTANTIATE_TEST_SUITE_P(Engines, AssemblyTest, BothEngines(), EngineName);

} // namespace zq::test
