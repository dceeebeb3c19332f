/*
 * Turns a small workbook into a damaged or outsized one and saves it, answering a short name for
 * the kind of change, or an empty string when a file step fails. The choices come from one random
 * generator held by the object, so the seed and the order of calls together decide what a given
 * call produces. The .xlsx path builds fresh parts on each call, alters them or the finished zip,
 * and saves through WriteZip. The .xls path alters a copy of the bytes given to the constructor,
 * guided by record offsets found once at construction.
 */
#include "support/WorkbookMutator.h"

#include <cctype>

#include <QFile>
#include <QVariant>

#include "support/XlsxWriter.h"

namespace zq::test {

namespace {

const QByteArray kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";
// XlsxParts numbers its sheets from 1, so this is the first sheet of baseWorkbook, the one whose
// texts are shared strings.
const QString kSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");

QVariant text(const char *t)
{
    return QString::fromUtf8(t);
}

// Two sheets, so that both ways of storing text are present: shared strings in the first, inline
// strings in the second. The last row of the first sheet mixes types on purpose of coverage: a
// number under a text heading, the text "3.5" under the price, and an invalid QVariant, for which
// XlsxParts writes no cell.
ZipParts baseWorkbook()
{
    return XlsxParts(
        {{QStringLiteral("配件"),
          {{text("编号"), text("配件名称"), text("参考购价"), text("单位")},
           {text("P-1"), text("液压泵"), 12.5, text("台")},
           {2.0, text("滤芯"), text("3.5"), QVariant()}},
          false},
         {QStringLiteral("内联"), {{text("IID"), text("配件名称")}, {text("x"), text("阀")}}, true}});
}

// The text goes in unescaped, so it must hold no markup characters. The cell has no r attribute;
// its column follows from its place in the row.
QByteArray inlineCell(const char *t)
{
    return QByteArray("<c t=\"inlineStr\"><is><t>") + t + "</t></is></c>";
}

// Finds a part or appends an empty one, so that callers can assign to the result either way. The
// reference points into the list and must not be kept across a later append.
QByteArray &partNamed(ZipParts &parts, const QString &name)
{
    for (auto &[n, data] : parts)
        if (n == name)
            return data;
    parts.append({name, {}});
    return parts.last().second;
}

// A short write counts as failure, not just a failed open.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Low byte first: the bytes 09 08 read as 0x0809. The quint8 casts keep a byte above 0x7f from
// being sign-extended into the high half. The caller makes sure that at + 1 is inside the array.
quint16 le16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

void setLe16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}

} // namespace

QList<qsizetype> XlsRecordOffsets(const QByteArray &file)
{
    QList<qsizetype> offsets;
    // Only the four header bytes have to fit; the body of the last record listed may run past the
    // end of the file.
    for (qsizetype at = 512; at + 4 <= file.size();) {
        const quint16 id = le16(file, at), length = le16(file, at + 2);
        if (id == 0 && length == 0)
            break;
        offsets << at;
        // The length leaves out the header: a record at 512 with length 16 is followed by one at
        // 532. The 4 also keeps the loop moving over records of length zero.
        at += 4 + length;
    }
    return offsets;
}

// The offsets stay valid for the object's life because writeXls changes a copy and leaves xls_ as
// it was.
WorkbookMutator::WorkbookMutator(quint32 seed, const QByteArray &xls, MutationScale scale)
    : random_(seed), xls_(xls), records_(XlsRecordOffsets(xls)), scale_(scale)
{}

// A number from 0 to n - 1. An n of zero or less gives 0 instead of dividing by zero, and still
// uses up one draw from the generator.
qsizetype WorkbookMutator::pick(qsizetype n)
{
    return qsizetype(random_() % quint32(std::max<qsizetype>(n, 1)));
}

QString WorkbookMutator::Write(const QString &path, bool xlsx)
{
    return xlsx ? writeXlsx(path) : writeXls(path);
}

QString WorkbookMutator::writeXlsx(const QString &path)
{
    // Fragments for insertion at random places in a part. The base workbook has nine shared
    // strings, so index 99999 refers to none of them. The last entry needs its explicit length,
    // since a zero byte given as a plain literal would end the string at once and leave it empty.
    static const QByteArray tokens[] = {"<row r=\"1048577\">",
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
                                        "<!-- \" = ' -->",
                                        "<![CDATA[<a b=\"]]>",
                                        QByteArray("\0", 1)};
    ZipParts parts = baseWorkbook();
    // Kinds 0 to 3 share the first branch, and 8 and 9 have none of their own and reach the long
    // names at the end. Of twelve draws that gives damaged parts four, long names two and each
    // other kind one.
    const qsizetype kind = pick(12);
    if (kind <= 3) {
        // Parts changed here and there.
        for (int k = 0, m = 1 + int(pick(3)); k < m; ++k) {
            QByteArray &part = parts[pick(parts.size())].second;
            // Three edits remove at most 31 bytes each, 93 together, and each base part is longer
            // than that, so the part is not empty here and at is a valid index.
            const qsizetype at = pick(part.size());
            switch (pick(4)) {
            case 0:
                part[at] = char(random_());
                break;
            case 1:
                part.remove(at, pick(32));
                break;
            case 2:
                part.insert(at, tokens[pick(std::size(tokens))]);
                break;
            default:
                // Repeats up to 199 bytes from anywhere in the part; mid stops at the part's end
                // and returns its own copy, so inserting into the same array does not disturb it.
                part.insert(at, part.mid(pick(part.size()), pick(200)));
            }
        }
        return WriteZip(path, parts) ? QStringLiteral("parts") : QString();
    }
    if (kind == 4) {
        // The zip itself: bytes changed, cut or repeated.
        if (!WriteZip(path, parts))
            return {};
        // The finished archive is read back so that the edits can fall on its headers and
        // directory as well as on compressed data.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = f.readAll();
        // Closed before writeFile opens the same path again for writing.
        f.close();
        for (int k = 0, m = 1 + int(pick(4)); k < m; ++k) {
            const qsizetype at = pick(bytes.size());
            switch (pick(3)) {
            case 0:
                bytes[at] = char(random_());
                break;
            case 1:
                bytes.truncate(at);
                break;
            default:
                bytes.insert(at, bytes.mid(pick(bytes.size()), pick(64)));
            }
        }
        return writeFile(path, bytes) ? QStringLiteral("zip") : QString();
    }
    if (kind == 5) {
        // An element of many attributes (or namespace declarations), in any part.
        QByteArray &part = parts[pick(parts.size())].second;
        // Positions of each '<' followed by a letter: start tags qualify, while closing tags and
        // the XML declaration do not, as attributes cannot be added to those.
        QList<qsizetype> tags;
        for (qsizetype at = part.indexOf('<'); at >= 0; at = part.indexOf('<', at + 1))
            if (at + 1 < part.size() && std::isalpha(quint8(part[at + 1])))
                tags << at;
        if (tags.isEmpty())
            return WriteZip(path, parts) ? QStringLiteral("attributes") : QString();
        // Moves from the '<' to just after the element's name. In <row r="1"> with its '<' at 100,
        // at goes from 101 to 104, and the flood goes in between "row" and " r".
        qsizetype at = tags[pick(tags.size())] + 1;
        while (at < part.size() && std::isalnum(quint8(part[at])))
            ++at;
        const int counts[] = {scale_.Attributes, 257, 100};
        const int n = counts[pick(3)];
        const bool namespaces = pick(4) == 0;
        QByteArray flood;
        // Numbering keeps the names distinct, since a repeated attribute would make the XML
        // ill-formed for another reason. The first is a0="0", or xmlns:n0="u0" for namespaces.
        for (int i = 0; i < n; ++i)
            flood += namespaces ? " xmlns:n" + QByteArray::number(i) + "=\"u" + QByteArray::number(i) + "\""
                                : " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
        part.insert(at, flood);
        return WriteZip(path, parts) ? QStringLiteral("attributes") : QString();
    }
    if (kind == 6) {
        // One long shared text referenced by every cell of many rows.
        const qint64 lengths[] = {32767, 32768, scale_.LongText};
        const qint64 length = lengths[pick(3)];
        QByteArray body(length, 'x');
        if (pick(2))
            body.fill('9');
        // The leading space counts as part of the text because the string below is marked
        // xml:space="preserve".
        body[0] = ' ';
        QByteArray sheet = kSheetHead + "<row>" + inlineCell("编号") + inlineCell("配件名称") +
                           inlineCell("参考购价") + "</row>";
        // References counts rows here, with three cells in each: the default of 300 gives 900
        // cells that point at shared string 0.
        for (int r = 0; r < scale_.References; ++r)
            sheet += "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c></row>";
        sheet += kSheetTail;
        // Sheet and string table are replaced together: the new table has one entry, so the old
        // sheet's higher indexes would point at nothing. The second sheet has inline strings and
        // does not depend on the table.
        partNamed(parts, kSheetPart) = sheet;
        partNamed(parts, QStringLiteral("xl/sharedStrings.xml")) =
            "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t xml:space=\"preserve\">" +
            body + "</t></si></sst>";
        return WriteZip(path, parts) ? QStringLiteral("long-shared-text") : QString();
    }
    if (kind == 7) {
        // Many rows, written small: numbered in order, or sparse ones numbered near the limit.
        ZipBomb bomb;
        // Sharing the first sheet's name makes WriteZip put this in place of that part.
        bomb.Name = kSheetPart;
        bomb.Head = kSheetHead + "<row>" + inlineCell("编号") + inlineCell("配件名称") +
                    inlineCell("参考购价") + "</row>";
        bomb.Tail = kSheetTail;
        if (pick(3) == 0) {
            bomb.Head += "<row r=\"999999\"><c><v>1</v></c></row>";
            bomb.Chunk = "<row r=\"1000001\"><c><v>2</v></c></row>";
            // One to three copies of the same chunk, so the row number 1000001 can occur more than
            // once.
            bomb.Repeat = 1 + pick(3);
        } else {
            // A hundred rows to a chunk, so that it compresses; at the row limit or one past it.
            const QByteArray row = "<row><c><v>7</v></c>" + inlineCell("泵") + "<c><v>1.5</v></c></row>";
            bomb.Chunk = row.repeated(100);
            // With the default 200000 this is 2000 chunks, 200000 rows besides the heading, 200001
            // in all.
            bomb.Repeat = scale_.HugeRows / 100;
            if (pick(2)) {
                // One chunk fewer and 99 rows in the tail: 1999 * 100 + 99 = 199999 rows, which
                // with the heading make exactly 200000.
                --bomb.Repeat;
                bomb.Tail = row.repeated(99) + bomb.Tail;
            }
        }
        return WriteZip(path, parts, bomb) ? QStringLiteral("huge-rows") : QString();
    }
    if (kind == 10) {
        // A part in UTF-16 (with or without its mark, declared or not), or with bytes that are no
        // UTF-8; in UTF-16 one character's bytes read as a quote and a '>' ahead of a flood of
        // attributes.
        QByteArray &part = parts[pick(parts.size())].second;
        if (pick(3) == 0) {
            part.insert(pick(part.size()), "\xe9\xff\xc0\x80\xed\xa0\x80"[pick(5)]);
            return WriteZip(path, parts) ? QStringLiteral("encoding") : QString();
        }
        QString text = QString::fromUtf8(part);
        // Changes just the declaration; the bytes become UTF-16 below in either case, so the two
        // may disagree.
        if (pick(2))
            text.replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
        if (const qsizetype at = text.indexOf(QStringLiteral("<row")); at >= 0 && pick(2)) {
            // In little-endian order the code unit 0x3e22 is stored as 22 3e, the ASCII codes of
            // '"' and '>'. Read as UTF-16 it is an ordinary character inside the attribute's
            // value.
            QString flood = QStringLiteral(" x=\"\u3e22\u3e22\"");
            for (int i = 0; i < scale_.Attributes; ++i)
                flood += QStringLiteral(" a%1='%1'").arg(i);
            text.insert(at + 4, flood);
        }
        if (pick(2))
            text.prepend(QChar(0xfeff));
        // Two bytes for each UTF-16 unit, in the byte order of the machine. The constructor copies
        // them, so the part does not depend on text afterwards.
        part = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        // Swapping each pair gives the other byte order. A mark put in front is swapped along with
        // the rest and so still fits; the size is even, so no byte is left over.
        if (pick(2))
            for (qsizetype i = 0; i + 1 < part.size(); i += 2)
                std::swap(part[i], part[i + 1]);
        return WriteZip(path, parts) ? QStringLiteral("encoding") : QString();
    }
    if (kind == 11) {
        // Elements nested at the limit, past it or far past it, with a namespace declared at
        // every level or none.
        QByteArray &sheet = partNamed(parts, kSheetPart);
        // These levels come on top of worksheet and sheetData, so 250 reaches a depth of 252.
        const int depths[] = {250, 258, scale_.Nesting};
        const int depth = depths[pick(3)];
        const QByteArray open = pick(2)
                                    ? QByteArray("<n xmlns:p=\"urn:") + QByteArray::number(pick(1000)) + "\">"
                                    : QByteArray("<n>");
        // Opening and closing tags balance, so the part stays well-formed and depth is the one
        // thing unusual about it. The nest sits inside sheetData, ahead of the first row.
        sheet.insert(sheet.indexOf("<row"), open.repeated(depth) + QByteArray("</n>").repeated(depth));
        return WriteZip(path, parts) ? QStringLiteral("nesting") : QString();
    }
    // An over-long attribute value, attribute name or element name.
    QByteArray &sheet = partNamed(parts, kSheetPart);
    const qsizetype at = sheet.indexOf("<row");
    // A run of letters is valid as a value, an attribute name and an element name alike, so all
    // three variants remain well-formed XML.
    const QByteArray longRun(scale_.LongValue, 'v');
    switch (pick(3)) {
    case 0:
        sheet.insert(at + 4, " spans=\"" + longRun + "\"");
        break;
    case 1:
        sheet.insert(at + 4, " " + longRun + "=\"1\"");
        break;
    default:
        sheet.insert(at, "<" + longRun + "/>");
    }
    return WriteZip(path, parts) ? QStringLiteral("long-names") : QString();
}

QString WorkbookMutator::writeXls(const QString &path)
{
    QByteArray bytes = xls_;
    QString name;
    // Kinds 0 to 3 need a record to work on; without any, just the file-level damage is possible.
    const qsizetype kind = records_.isEmpty() ? 4 : pick(5);
    const qsizetype record = records_.isEmpty() ? 0 : records_[pick(records_.size())];
    switch (kind) {
    case 0:
    case 1: {
        // A record of the wrong length: a little off, none, or far past the record.
        const quint16 length = le16(bytes, record + 2);
        // For a length of 16 the near misses are 15, 17 and 17 to 32. A length of 0 less one wraps
        // to 65535.
        const quint16 lengths[] = {0,
                                   quint16(length - 1),
                                   quint16(length + 1),
                                   quint16(length + 1 + pick(16)),
                                   quint16(random_()),
                                   0xffff,
                                   8224};
        // The body is not resized to match, so a reader that steps by lengths misses the next
        // header: with 17 in place of 16 it lands one byte late.
        setLe16(bytes, record + 2, lengths[pick(std::size(lengths))]);
        name = QStringLiteral("xls-record-length");
        break;
    }
    case 2: {
        // A record of another kind: a sheet, a text table, a cell, an end where none belongs.
        const quint16 ids[] = {0x0085,
                               0x00fc,
                               0x00fd,
                               0x0203,
                               0x0204,
                               0x027e,
                               0x003c,
                               0x000a,
                               0x0809,
                               0x0200,
                               quint16(random_())};
        // Length and body stay, so the new kind is read from bytes laid out for the old one.
        setLe16(bytes, record, ids[pick(std::size(ids))]);
        name = QStringLiteral("xls-record-id");
        break;
    }
    case 3:
        // Bytes changed inside the records.
        for (int k = 0, m = 1 + int(pick(4)); k < m; ++k) {
            // Reaches from the first record to seven bytes past the start of the last: with that
            // one at 2512, pick(2008) gives 512 to 2519.
            const qsizetype at = 512 + pick(std::max<qsizetype>(records_.last() - 512 + 8, 1));
            // The last record is sure to have only its four header bytes inside the file, so the
            // range above may go beyond the end.
            if (at < bytes.size())
                bytes[at] = char(random_());
        }
        name = QStringLiteral("xls-bytes");
        break;
    default:
        // The compound file around them: bytes anywhere, or the file cut.
        if (pick(2)) {
            bytes.truncate(pick(bytes.size()));
        } else {
            for (int k = 0, m = 1 + int(pick(4)); k < m; ++k)
                bytes[pick(bytes.size())] = char(random_());
        }
        name = QStringLiteral("xls-file");
    }
    return writeFile(path, bytes) ? name : QString();
}

} // namespace zq::test
