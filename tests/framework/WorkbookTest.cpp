#include <gtest/gtest.h>

#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "framework/comm/Workbook.h"
#include "support/XlsxWriter.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZQ_UNDER_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_UNDER_ASAN
#endif
#endif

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

namespace {

QByteArray &partOf(ZipParts &parts, const char *name)
{
    for (auto &[n, data] : parts)
        if (n == QLatin1String(name))
            return data;
    static QByteArray none;
    ADD_FAILURE() << name;
    return none;
}

ZipParts smallWorkbook()
{
    return XlsxParts(
        {{QStringLiteral("配件"),
          {{s("编号"), s("配件名称"), s("参考购价")}, {s("P-1"), s("液压泵"), n(12.5)}, {n(2), s("滤芯")}},
          false},
         {QStringLiteral("内联"), {{s("IID")}, {s("x")}}, true}});
}

} // namespace

TEST(Workbook, RefusesPartNamesThatLeaveThePackage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.xlsx"));
    const struct
    {
        const char *part, *from, *to;
        bool reads;
    } cases[] = {
        {"_rels/.rels", "Target=\"xl/workbook.xml\"", "Target=\"../../../../etc/passwd\"", false},
        {"_rels/.rels", "Target=\"xl/workbook.xml\"", "Target=\"/../xl/workbook.xml\"", false},
        {"xl/_rels/workbook.xml.rels", "Target=\"worksheets/sheet1.xml\"",
         "Target=\"../../../../etc/passwd\"", false},
        {"xl/_rels/workbook.xml.rels", "Target=\"sharedStrings.xml\"", "Target=\"../../sharedStrings.xml\"",
         false},
        {"xl/_rels/workbook.xml.rels", "Target=\"worksheets/sheet1.xml\"", "Target=\"..\"", false},
        // Names that stay inside are read as before.
        {"xl/_rels/workbook.xml.rels", "Target=\"worksheets/sheet1.xml\"",
         "Target=\"/xl/worksheets/sheet1.xml\"", true},
        {"xl/_rels/workbook.xml.rels", "Target=\"worksheets/sheet1.xml\"",
         "Target=\"./worksheets/../../xl/worksheets/sheet1.xml\"", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        ZipParts parts = smallWorkbook();
        QByteArray &part = partOf(parts, c.part);
        ASSERT_TRUE(part.contains(c.from));
        part.replace(c.from, c.to);
        ASSERT_TRUE(WriteZip(path, parts));
        TWorkbook book;
        TSheetData data;
        const bool read = book.Open(path) && book.ReadSheet(QStringLiteral("配件"), data);
        EXPECT_EQ(read, c.reads) << book.ErrorText().toStdString();
        if (c.reads) {
            EXPECT_EQ(data.Rows.value(0).value(1).toString(), QStringLiteral("液压泵"));
        } else {
            EXPECT_TRUE(book.ErrorText().contains(QStringLiteral("文件包之外")))
                << book.ErrorText().toStdString();
            EXPECT_TRUE(book.SheetNames().isEmpty());
        }
    }
}

namespace {

QByteArray repeated(const QByteArray &piece, qint64 size)
{
    QByteArray out;
    out.reserve(size + piece.size());
    while (out.size() < size)
        out += piece;
    return out;
}

const QByteArray kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// Rows of the given count of cells, each a reference to the first shared text.
QByteArray sharedReferenceRows(int cells, qint64 size)
{
    return repeated("<row>" + repeated("<c t=\"s\"><v>0</v></c>", qint64(cells) * 20) + "</row>", size);
}

} // namespace

// Each bomb is opened and read in a child process under an address-space limit (not under the
// address sanitizer, which reserves far more address space than it uses): the child must refuse
// it with the expected message, neither crash nor run out of memory.
TEST(Workbook, BombsAreRefusedWithinBoundedMemory)
{
    QTemporaryDir dir;
    const qint64 MiB = 1024 * 1024;
    const struct
    {
        const char *name;
        ZipBomb bomb;
        const char *message;
    } bombs[] = {
        // A 2 GiB sheet in a 2 MB file, declared as such.
        {"sheet-2GiB",
         {QStringLiteral("xl/worksheets/sheet1.xml"), kSheetHead, QByteArray(MiB, ' '), kSheetTail, 2048, -1},
         "展开后超过"},
        // The same, but the zip claims a small size.
        {"sheet-2GiB-understated",
         {QStringLiteral("xl/worksheets/sheet1.xml"), kSheetHead, QByteArray(MiB, ' '), kSheetTail, 2048,
          4000},
         "工作簿"},
        // 200 MB of references to one shared text: ten million cells.
        {"shared-references",
         {QStringLiteral("xl/worksheets/sheet1.xml"), kSheetHead, sharedReferenceRows(1000, MiB), kSheetTail,
          200, -1},
         "个单元格"},
        // Three million shared texts.
        {"shared-texts",
         {QStringLiteral("xl/sharedStrings.xml"),
          "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">",
          repeated("<si><t>a</t></si>", MiB), "</sst>", 51, -1},
         "共享文本超过"},
        // One cell far to the right in every row: each row would be made that wide.
        {"wide-rows",
         {QStringLiteral("xl/worksheets/sheet1.xml"), kSheetHead,
          repeated("<row><c r=\"XFD1\"><v>1</v></c></row>", MiB), kSheetTail, 10, -1},
         "列"},
        // Rows numbered beyond any sheet.
        {"far-rows",
         {QStringLiteral("xl/worksheets/sheet1.xml"), kSheetHead,
          repeated("<row r=\"2000000\"><c><v>1</v></c></row>", MiB), kSheetTail, 1, -1},
         "行"},
        // Parts declared to expand to more than the package may in all.
        {"package",
         {QStringLiteral("xl/media/pad.bin"), {}, QByteArray(MiB, 'x'), {}, 250, 0x7fffffffll},
         "展开后超过"},
    };
    for (const auto &b : bombs) {
        SCOPED_TRACE(b.name);
        const QString path = dir.filePath(QString::fromLatin1(b.name) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(WriteZip(path, smallWorkbook(), b.bomb));
        EXPECT_LT(QFileInfo(path).size(), 4 * MiB);
        QElapsedTimer clock;
        clock.start();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
#if !defined(ZQ_UNDER_ASAN)
            const rlimit limit{1536 * MiB, 1536 * MiB};
            setrlimit(RLIMIT_AS, &limit);
#endif
            TWorkbook book;
            TSheetData data;
            bool read = book.Open(path);
            for (const QString &sheet : book.SheetNames())
                read = read && book.ReadSheet(sheet, data);
            if (read)
                _exit(1);
            _exit(book.ErrorText().contains(QString::fromUtf8(b.message)) ? 0 : 2);
        }
        int status = 0;
        rusage usage{};
        ASSERT_EQ(wait4(child, &status, 0, &usage), child);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read whole, 2: another message";
        std::printf("[ bomb     ] %-24s %5lld ms, peak %6ld MB\n", b.name, (long long)clock.elapsed(),
                    usage.ru_maxrss / 1024);
    }
}

// Thousands of small changes to a valid workbook, to its parts and to its zip: each is read or
// refused with a message, never a crash.
TEST(Workbook, MutatedWorkbooksAreReadOrRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.xlsx"));
    const ZipParts base = smallWorkbook();
    ASSERT_TRUE(WriteZip(path, base));
    QFile baseFile(path);
    ASSERT_TRUE(baseFile.open(QIODevice::ReadOnly));
    const QByteArray zipBytes = baseFile.readAll();
    baseFile.close();
    const QByteArray tokens[] = {"<row r=\"1048577\">",
                                 "<c r=\"ZZZZ9\" t=\"s\"><v>99999</v></c>",
                                 "../",
                                 "<!DOCTYPE x [<!ENTITY a 'b'>]>",
                                 "&a;",
                                 "t=\"s\"",
                                 "<v>-1</v>",
                                 "r=\"-5\"",
                                 "\xff\xfe",
                                 "<c r=\"A1\" t=\"inlineStr\"><is>",
                                 "</row>",
                                 "<si><t>",
                                 "Target=\"/\"",
                                 "<sheet name=\"\" r:id=\"rId9\"/>",
                                 "\0"};
    std::mt19937 random(55);
    auto pick = [&](qsizetype n) { return qsizetype(random() % quint32(std::max<qsizetype>(n, 1))); };
    const int rounds = 3000;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        QByteArray bytes;
        if (round % 4 == 3) {
            // The zip itself: bytes changed, cut or repeated.
            bytes = zipBytes;
            for (int k = 0, m = 1 + int(pick(4)); k < m; ++k) {
                const qsizetype at = pick(bytes.size());
                switch (pick(3)) {
                case 0:
                    bytes[at] = char(random());
                    break;
                case 1:
                    bytes.truncate(at);
                    break;
                default:
                    bytes.insert(at, bytes.mid(pick(bytes.size()), pick(64)));
                }
            }
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        } else {
            ZipParts parts = base;
            for (int k = 0, m = 1 + int(pick(3)); k < m; ++k) {
                QByteArray &part = parts[pick(parts.size())].second;
                const qsizetype at = pick(part.size());
                switch (pick(4)) {
                case 0:
                    part[at] = char(random());
                    break;
                case 1:
                    part.remove(at, pick(32));
                    break;
                case 2:
                    part.insert(at, tokens[pick(std::size(tokens))]);
                    break;
                default:
                    part.insert(at, part.mid(pick(part.size()), pick(200)));
                }
            }
            ASSERT_TRUE(WriteZip(path, parts));
        }
        TWorkbook book;
        TSheetData data;
        bool read = book.Open(path);
        for (const QString &sheet : book.SheetNames()) {
            read = book.ReadSheet(sheet, data, 20) && book.ReadSheet(sheet, data) && read;
            if (!read)
                break;
        }
        if (!read) {
            ++refused;
            ASSERT_FALSE(book.ErrorText().isEmpty()) << "round " << round;
        }
    }
    std::printf("[ mutation ] %d workbooks, %d refused with a message, 0 crashes\n", rounds, refused);
    EXPECT_GT(refused, rounds / 10);
}
