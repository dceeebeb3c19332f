#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "framework/comm/Workbook.h"
#include "support/XlsxWriter.h"

using namespace zq;
using namespace zq::test;

namespace {

QString fixture(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/") + name;
}

QVariant n(double d)
{
    return QVariant(d);
}

QVariant s(const char *text)
{
    return QVariant(QString::fromUtf8(text));
}

} // namespace

TEST(Workbook, ReadsXlsxSheetsWithChineseTextNumbersAndEmptyCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("配件.xlsx"));
    ASSERT_TRUE(WriteXlsx(path, {{QStringLiteral("配件目录"),
                                  {{s("编号"), s("配件名称"), s("参考购价"), QVariant(), s("备注")},
                                   {s("A-1"), s("液压泵"), n(1250.5), QVariant(), s("a<b & \"c\"")},
                                   {n(1002), s("滤芯"), s("36.80"), s("x"), QVariant()},
                                   {},
                                   {QVariant(), s("无编号")}},
                                  false},
                                 {QStringLiteral("Sheet2"), {{s("IID")}, {s("内联")}}, true}}));
    TWorkbook book;
    ASSERT_TRUE(book.Open(path)) << book.ErrorText().toStdString();
    EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("配件目录"), QStringLiteral("Sheet2")}));

    TSheetData data;
    ASSERT_TRUE(book.ReadSheet(QStringLiteral("配件目录"), data));
    // A header cell left empty takes the driver's name for it.
    EXPECT_EQ(data.Columns,
              (QStringList{QStringLiteral("编号"), QStringLiteral("配件名称"), QStringLiteral("参考购价"),
                           QStringLiteral("F4"), QStringLiteral("备注")}));
    // The blank row is no record; rows are as wide as the header.
    ASSERT_EQ(data.Rows.size(), 3);
    EXPECT_EQ(data.Rows[0][1].toString(), QStringLiteral("液压泵"));
    EXPECT_EQ(data.Rows[0][2].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(data.Rows[0][2].toDouble(), 1250.5);
    EXPECT_FALSE(data.Rows[0][3].isValid());
    EXPECT_EQ(data.Rows[0][4].toString(), QStringLiteral("a<b & \"c\""));
    EXPECT_EQ(data.Rows[1][2].typeId(), QMetaType::QString); // a number stored as text stays text
    EXPECT_EQ(data.Rows[1][2].toString(), QStringLiteral("36.80"));
    EXPECT_EQ(data.Rows[2].size(), 5);
    EXPECT_FALSE(data.Rows[2][0].isValid());

    ASSERT_TRUE(book.ReadSheet(QStringLiteral("配件目录"), data, 1));
    EXPECT_EQ(data.Rows.size(), 1);
    ASSERT_TRUE(book.ReadSheet(QStringLiteral("Sheet2"), data));
    EXPECT_EQ(data.Rows.value(0).value(0).toString(), QStringLiteral("内联"));
    EXPECT_FALSE(book.ReadSheet(QStringLiteral("没有"), data));
    EXPECT_FALSE(book.ErrorText().isEmpty());
}

TEST(Workbook, ReadsAnExcel97Workbook)
{
    TWorkbook book;
    ASSERT_TRUE(book.Open(fixture(QStringLiteral("parts.xls")))) << book.ErrorText().toStdString();
    EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("配件"), QStringLiteral("Sheet2")}));
    TSheetData data;
    ASSERT_TRUE(book.ReadSheet(QStringLiteral("配件"), data));
    EXPECT_EQ(data.Columns,
              (QStringList{QStringLiteral("编号"), QStringLiteral("配件名称"), QStringLiteral("参考购价"),
                           QStringLiteral("单位"), QStringLiteral("备注"), QStringLiteral("IID")}));
    ASSERT_EQ(data.Rows.size(), 3);
    EXPECT_EQ(data.Rows[0][1].toString(), QStringLiteral("液压泵"));
    EXPECT_DOUBLE_EQ(data.Rows[0][2].toDouble(), 1250.5);
    EXPECT_FALSE(data.Rows[0][4].isValid());
    EXPECT_DOUBLE_EQ(data.Rows[1][0].toDouble(), 1002); // integers arrive as numbers
    EXPECT_EQ(data.Rows[1][2].toString(), QStringLiteral("36.80"));
}

TEST(Workbook, RefusesFilesThatAreNoWorkbookOrAreDamaged)
{
    QTemporaryDir dir;
    QFile xls(fixture(QStringLiteral("parts.xls")));
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    const QByteArray xlsBytes = xls.readAll();
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    ASSERT_TRUE(WriteXlsx(good, {{QStringLiteral("S"), {{s("编号")}, {s("1")}}, false}}));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray xlsxBytes = goodFile.readAll();
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"text.xls", QByteArray("编号,名称\r\n1,泵\r\n")},
        {"empty.xlsx", QByteArray()},
        {"cut.xls", xlsBytes.left(600)},
        {"cut.xlsx", xlsxBytes.left(xlsxBytes.size() / 2)},
        {"noise.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(2000, '\x5a')},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TWorkbook book;
        TSheetData data;
        const bool read = book.Open(path) && !book.SheetNames().isEmpty() &&
                          book.ReadSheet(book.SheetNames().first(), data);
        EXPECT_FALSE(read) << c.name;
        EXPECT_FALSE(book.ErrorText().isEmpty()) << c.name;
    }
    TWorkbook missing;
    EXPECT_FALSE(missing.Open(dir.filePath(QStringLiteral("none.xlsx"))));
}
