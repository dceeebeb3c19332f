#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include "framework/comm/Workbook.h"
#include "support/WorkbookMutator.h"
#include "support/XlsxWriter.h"

#include "framework/comm/Sanitizer.h"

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

// Opens path and reads its sheets in a child process under an address-space limit (not under the
// address sanitizer, which reserves far more address space than it uses), ended past 60 s: 0 when
// refused with the message, 1 read whole, 2 refused with another, -1 ended at the time limit (300 s
// under the sanitizers), -2 crashed. Prints its time and peak memory with name.
int readInChild(const QString &path, const char *message, const char *name)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child < 0)
        return -2;
    if (child == 0) {
#if !defined(ZQ_UNDER_ASAN)
        const qint64 MiB = 1024 * 1024;
        const rlimit limit{1536 * MiB, 1536 * MiB};
        setrlimit(RLIMIT_AS, &limit);
#endif
        // The sanitizers run the reading several times slower, on a CI machine of two cores
        // beside the other tests: the bound is against a hang, not a measure of speed.
#if defined(ZQ_UNDER_ASAN)
        alarm(300);
#else
        alarm(60);
#endif
        TWorkbook book;
        TSheetData data;
        bool read = book.Open(path);
        for (const QString &sheet : book.SheetNames())
            read = read && book.ReadSheet(sheet, data);
        if (read)
            _exit(1);
        _exit(book.ErrorText().contains(QString::fromUtf8(message)) ? 0 : 2);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return -2;
    std::printf("[ hostile  ] %-24s %5lld ms, peak %6ld MB\n", name, (long long)clock.elapsed(),
                usage.ru_maxrss / 1024);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? -1 : -2;
    return WEXITSTATUS(status);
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
        EXPECT_EQ(readInChild(path, b.message, b.name), 0) << "1: read whole, 2: another message";
    }
}

namespace {

QByteArray utf16(const QString &text, bool bom)
{
    const QString all = bom ? QChar(0xfeff) + text : text;
    return QByteArray(reinterpret_cast<const char *>(all.utf16()), all.size() * 2);
}

QByteArray nested(const QByteArray &open, const QByteArray &close, int levels)
{
    return open.repeated(levels) + close.repeated(levels);
}

} // namespace

// Sheets that held the reader for minutes: in UTF-16, where the bytes of one character read as a
// quote and a '>' and hide 100,000 attributes from a check of the bytes as UTF-8 (the reader then
// compares them pairwise), and namespaces declared at each of 300,000 nested levels. A part that
// is not UTF-8 is refused at its first bytes, and nesting and declarations in effect are bounded.
TEST(Workbook, PartsNotInUtf8AndDeepNestingAreRefusedAtOnce)
{
    QTemporaryDir dir;
    QString attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += QStringLiteral(" a%1='%1'").arg(i);
    const QString flooded =
        QString::fromUtf8(kSheetHead).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16")) +
        QStringLiteral("<row r=\"1\" x=\"\u3e22\u3e22\"") + attributes +
        QStringLiteral("><c><v>1</v></c></row>") + QString::fromUtf8(kSheetTail);
    const struct
    {
        const char *name;
        QByteArray sheet;
        const char *message;
    } cases[] = {
        {"utf16-attributes", utf16(flooded, true), "不是 UTF-8"},
        {"utf16-attributes-no-bom", utf16(flooded, false), "不是 UTF-8"},
        {"declared-utf16",
         QByteArray(kSheetHead).replace("UTF-8", "UTF-16") + "<row><c><v>1</v></c></row>" + kSheetTail,
         "不是 UTF-8"},
        {"latin1-text",
         QByteArray(kSheetHead).replace("UTF-8", "ISO-8859-1") +
             "<row><c t=\"inlineStr\"><is><t>caf\xe9</t></is></c></row>" + kSheetTail,
         "不是 UTF-8"},
        {"invalid-utf8",
         kSheetHead + "<row><c t=\"inlineStr\"><is><t>caf\xe9</t></is></c></row>" + kSheetTail, "不是 UTF-8"},
        {"nested-namespaces", kSheetHead + nested("<n xmlns:a=\"u\">", "</n>", 300000) + kSheetTail,
         "命名空间声明超过 128 个"},
        {"namespaces-in-effect",
         kSheetHead + nested("<n xmlns:a=\"u\" xmlns=\"v\">", "</n>", 100) + kSheetTail,
         "命名空间声明超过 128 个"},
        {"nested-elements", kSheetHead + nested("<n>", "</n>", 300000) + kSheetTail, "嵌套超过 256 层"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZipParts parts = smallWorkbook();
        partOf(parts, "xl/worksheets/sheet1.xml") = c.sheet;
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(WriteZip(path, parts));
        EXPECT_EQ(readInChild(path, c.message, c.name), 0) << "1: read, 2: another message, -1: held";
    }
    // Within the bounds: UTF-8 with its mark, 256 elements open at once, 128 declarations in effect.
    for (const QByteArray &sheet :
         {QByteArray("\xef\xbb\xbf") + kSheetHead + "<row><c><v>1</v></c></row>" + kSheetTail,
          kSheetHead + nested("<n>", "</n>", 251) + "<row><c><v>1</v></c></row>" + kSheetTail,
          kSheetHead + nested("<n xmlns:a=\"u\">", "</n>", 127) + "<row><c><v>1</v></c></row>" +
              kSheetTail}) {
        ZipParts parts = smallWorkbook();
        partOf(parts, "xl/worksheets/sheet1.xml") = sheet;
        const QString path = dir.filePath(QStringLiteral("within.xlsx"));
        ASSERT_TRUE(WriteZip(path, parts));
        TWorkbook book;
        TSheetData data;
        EXPECT_TRUE(book.Open(path) && book.ReadSheet(QStringLiteral("配件"), data))
            << book.ErrorText().toStdString();
    }
}

// Thousands of damaged and crafted workbooks of both kinds: each is read or refused with a
// message, never a crash.
TEST(Workbook, MutatedWorkbooksAreReadOrRefused)
{
    QTemporaryDir dir;
    QFile xls(fixture(QStringLiteral("parts.xls")));
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    const QByteArray xlsBytes = xls.readAll();
    ASSERT_GT(XlsRecordOffsets(xlsBytes).size(), 10);
    // Small enough for the sanitizer builds: the long run outside the tests takes real sizes.
    MutationScale scale;
    scale.HugeRows = 2000;
    WorkbookMutator mutator(55, xlsBytes, scale);
    const int rounds = 1200;
    struct Tally
    {
        int made = 0, refused = 0;
        qint64 ms = 0;
    };
    QMap<QString, Tally> tally;
    for (int round = 0; round < rounds; ++round) {
        const bool xlsx = round % 4 != 3;
        const QString path = dir.filePath(xlsx ? QStringLiteral("m.xlsx") : QStringLiteral("m.xls"));
        const QString mutation = mutator.Write(path, xlsx);
        ASSERT_FALSE(mutation.isEmpty()) << "round " << round;
        QElapsedTimer clock;
        clock.start();
        TWorkbook book;
        TSheetData data;
        bool read = book.Open(path);
        for (const QString &sheet : book.SheetNames()) {
            read = book.ReadSheet(sheet, data, 20) && book.ReadSheet(sheet, data) && read;
            if (!read)
                break;
        }
        Tally &t = tally[mutation];
        ++t.made;
        t.ms += clock.elapsed();
        if (!read) {
            ++t.refused;
            ASSERT_FALSE(book.ErrorText().isEmpty()) << "round " << round << " " << mutation.toStdString();
        }
    }
    int refused = 0;
    for (auto it = tally.cbegin(); it != tally.cend(); ++it) {
        std::printf("[ mutation ] %-18s %5d workbooks, %5d refused with a message, %6lld ms\n",
                    qPrintable(it.key()), it->made, it->refused, (long long)it->ms);
        refused += it->refused;
    }
    // Every kind of change was made, and the crafted shapes past the limits were refused.
    for (const char *m :
         {"parts", "zip", "attributes", "long-shared-text", "huge-rows", "long-names", "encoding", "nesting",
          "xls-record-length", "xls-record-id", "xls-bytes", "xls-file"})
        EXPECT_GT(tally.value(QString::fromLatin1(m)).made, 0) << m;
    for (const char *m : {"long-names", "attributes", "encoding", "nesting"})
        EXPECT_GT(tally.value(QString::fromLatin1(m)).refused, 0) << m;
    EXPECT_GT(refused, rounds / 10);
}

namespace {

// The small workbook with one part changed; the case names the part, what to find in it and
// what to put after it.
struct PartEdit
{
    const char *part;
    QByteArray after, insert;
};

QByteArray numbered(const char *format, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(format).replace("%", QByteArray::number(i));
    return out;
}

} // namespace

// The XML reader compares every attribute with those before it: an element of 100,000
// attributes held a 1 MB workbook's import for minutes. Elements past the bounds are refused
// on their bytes, before the reader meets them; ordinary markup around them is read as before.
TEST(Workbook, ElementsPastTheShapeLimitsAreRefusedBeforeTheyAreParsed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shape.xlsx"));
    const struct
    {
        const char *name;
        PartEdit edit;
        const char *message; // empty: the workbook reads
    } cases[] = {
        {"row of 20,000 attributes",
         {"xl/worksheets/sheet1.xml", "<row", numbered(" a%=\"%\"", 20000)},
         "超过 256 个属性"},
        {"shared text of 257 attributes",
         {"xl/sharedStrings.xml", "<si", numbered(" b%='1'", 257)},
         "个属性"},
        {"sheet list of 300 namespaces",
         {"xl/workbook.xml", "<workbook", numbered(" xmlns:n%=\"urn:%\"", 300)},
         "命名空间声明超过 128 个"},
        {"relationships of 300 attributes",
         {"_rels/.rels", "<Relationship", numbered(" c%=\"\"", 300)},
         "个属性"},
        {"value of 100 KB",
         {"xl/worksheets/sheet1.xml", "<row", " spans=\"" + QByteArray(100000, '1') + "\""},
         "KB 的属性值"},
        {"attribute name of 5,000 bytes",
         {"xl/worksheets/sheet1.xml", "<row", " " + QByteArray(5000, 'n') + "=\"1\""},
         "字节的名称"},
        {"element name of 5,000 bytes",
         {"xl/worksheets/sheet1.xml", "<sheetData>", "<" + QByteArray(5000, 'e') + "/>"},
         "字节的名称"},
        // Within the bounds, and markup whose quotes and equal signs are no attributes.
        {"row of 256 attributes", {"xl/worksheets/sheet1.xml", "<row", numbered(" a%=\"%\"", 255)}, ""},
        {"comment and CDATA",
         {"xl/worksheets/sheet1.xml", "<sheetData>",
          "<!-- a=\"1 ' b= <x y=\"2\"> --><![CDATA[<c d=\"]]>" + numbered("<!-- %= -->", 300)},
         ""},
        {"value holding > and quotes", {"xl/workbook.xml", "<sheet ", "x=\"a>b'c=d\" y='\"' "}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZipParts parts = smallWorkbook();
        QByteArray &part = partOf(parts, c.edit.part);
        const qsizetype at = part.indexOf(c.edit.after);
        ASSERT_GE(at, 0);
        part.insert(at + c.edit.after.size(), c.edit.insert);
        ASSERT_TRUE(WriteZip(path, parts));
        TWorkbook book;
        TSheetData data;
        const bool read = book.Open(path) && book.ReadSheet(QStringLiteral("配件"), data);
        if (*c.message) {
            EXPECT_FALSE(read);
            EXPECT_TRUE(book.ErrorText().contains(QString::fromUtf8(c.message)))
                << book.ErrorText().toStdString();
        } else {
            ASSERT_TRUE(read) << book.ErrorText().toStdString();
            EXPECT_EQ(data.Rows.value(0).value(1).toString(), QStringLiteral("液压泵"));
        }
    }
}

// Excel holds at most 32,767 characters in a cell: a longer text is a crafted file's, refused at
// once instead of being copied into every cell that names it.
TEST(Workbook, TextsLongerThanACellHoldsAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    const struct
    {
        const char *name;
        qsizetype length;
        bool inlineText;
        const char *message;
    } cases[] = {
        {"shared, as long as a cell holds", 32767, false, ""},
        {"shared, one more", 32768, false, "超过 32767 个字符的文本"},
        {"shared, 4 M", 4000000, false, "超过 32767 个字符的文本"},
        {"inline, one more", 32768, true, "第 2 行有超过 32767 个字符"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text(c.length, QChar(u'长'));
        QList<QVariantList> rows{{s("编号"), s("配件名称")}};
        for (int r = 0; r < 3; ++r)
            rows << QVariantList{s("P"), text};
        ASSERT_TRUE(WriteXlsx(path, {{QStringLiteral("配件"), rows, c.inlineText}}));
        TWorkbook book;
        TSheetData data;
        const bool read = book.Open(path) && book.ReadSheet(QStringLiteral("配件"), data);
        if (*c.message) {
            EXPECT_FALSE(read);
            EXPECT_TRUE(book.ErrorText().contains(QString::fromUtf8(c.message)))
                << book.ErrorText().toStdString();
        } else {
            ASSERT_TRUE(read) << book.ErrorText().toStdString();
            EXPECT_EQ(data.Rows.value(2).value(1).toString().size(), c.length);
        }
    }
}

// A workbook without a sheet is no workbook Excel writes: a damaged one says so instead of being
// imported as nothing.
TEST(Workbook, AWorkbookReadAsHavingNoSheetIsDamaged)
{
    QTemporaryDir dir;
    QFile fixtureFile(fixture(QStringLiteral("parts.xls")));
    ASSERT_TRUE(fixtureFile.open(QIODevice::ReadOnly));
    QByteArray xls = fixtureFile.readAll();
    // A cell format record said to be empty: the reader takes the rest of the list for one
    // record and opens the file as having no sheet.
    bool cut = false;
    for (qsizetype at : XlsRecordOffsets(xls))
        if (!cut && quint8(xls[at]) == 0xe0 && xls[at + 1] == 0) {
            xls[at + 2] = xls[at + 3] = 0;
            cut = true;
        }
    ASSERT_TRUE(cut);
    const QString xlsPath = dir.filePath(QStringLiteral("nosheet.xls"));
    QFile out(xlsPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xls);
    out.close();

    ZipParts parts = smallWorkbook();
    QByteArray &list = partOf(parts, "xl/workbook.xml");
    list = list.left(list.indexOf("<sheets>") + 8) + list.mid(list.indexOf("</sheets>"));
    const QString xlsxPath = dir.filePath(QStringLiteral("nosheet.xlsx"));
    ASSERT_TRUE(WriteZip(xlsxPath, parts));

    for (const QString &path : {xlsPath, xlsxPath}) {
        SCOPED_TRACE(path.toStdString());
        TWorkbook book;
        EXPECT_FALSE(book.Open(path));
        EXPECT_TRUE(book.ErrorText().contains(QStringLiteral("损坏"))) << book.ErrorText().toStdString();
        EXPECT_TRUE(book.SheetNames().isEmpty());
        EXPECT_FALSE(book.IsOpen());
    }
}
