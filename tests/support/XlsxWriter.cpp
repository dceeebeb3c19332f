/*
 * Builds the XML parts of a workbook in memory and packs named parts into a zip. XlsxParts goes
 * through the sheets once, collecting shared strings on the way, and writes the string table after
 * them; the result can be changed before it goes to WriteZip. An oversized part is never expanded:
 * its pieces are compressed separately, the middle one is written repeatedly, and its size and
 * checksum are worked out from those of the pieces.
 */
#include "support/XlsxWriter.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

namespace zq::test {

namespace {

// HTML escaping covers &, <, > and the double quote, which is enough for element text and for the
// double-quoted attributes written here.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Takes zero-based positions. Letters are digits from 1 to 26 with no zero, hence the c - 1 in
// each step: column 27 starts at c = 28, gives 'B', goes on with c = 1, gives 'A', and with row 0
// the name is AB1.
QString cellName(int col, int row)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

bool add(QuaZip &zip, const QString &name, const QByteArray &data)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    file.write(data);
    file.close();
    // Read after close, because closing is what completes the entry.
    return file.getZipError() == 0;
}

// Raw deflate of data, ended by a full flush (more blocks may follow) or as the last block.
QByteArray deflateRaw(const QByteArray &data, bool last)
{
    // Zeroed so that the allocator fields are null, which makes zlib use its own.
    z_stream z{};
    // Negative window bits give bare deflate data without the zlib header and trailer, the form a
    // zip entry holds.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Large enough for a single deflate call to take in everything; the 64 spare bytes leave room
    // for the flush marker.
    QByteArray out(int(deflateBound(&z, uLong(data.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // A full flush ends on a byte boundary and forgets earlier data, so the output can be repeated
    // and joined to other pieces and still decompress. Z_FINISH marks the end of the stream, so it
    // may come only once, in the last piece.
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

uLong crcOf(const QByteArray &data)
{
    return crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
}

} // namespace

ZipParts XlsxParts(const QList<XlsxSheet> &sheets)
{
    ZipParts parts;
    auto add = [&parts](const QString &name, const QString &text) { parts.append({name, text.toUtf8()}); };
    // A text's position in this list is the index its cell refers to. Equal texts are not merged;
    // each cell adds an entry.
    QStringList shared;
    QString types =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" "
                       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    QString book = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>");
    QString rels = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    add(QStringLiteral("[Content_Types].xml"), types);
    add(QStringLiteral("_rels/.rels"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                       "officeDocument/2006/relationships/officeDocument\" "
                       "Target=\"xl/workbook.xml\"/></Relationships>"));
    // Sheet id, relationship id and file name all come from s + 1 and have to agree: the first
    // sheet is sheetId 1, rId1 and sheet1.xml.
    for (int s = 0; s < sheets.size(); ++s) {
        book += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                    .arg(esc(sheets[s].Name))
                    .arg(s + 1);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/"
                               "officeDocument/2006/relationships/worksheet\" "
                               "Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(s + 1);
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                     "<sheetData>");
        for (int r = 0; r < sheets[s].Rows.size(); ++r) {
            xml += QStringLiteral("<row r=\"%1\">").arg(r + 1);
            const QVariantList &row = sheets[s].Rows[r];
            for (int c = 0; c < row.size(); ++c) {
                const QVariant &v = row[c];
                // An empty cell leaves no element, yet later ones keep their columns, since
                // references are made from c: a gap in the second column gives A1, then C1.
                if (!v.isValid())
                    continue;
                const QString ref = cellName(c, r);
                // Int and Double become numbers; a valid value of another type is written as its
                // text.
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                    // Seventeen significant digits are enough to read back exactly the same
                    // double.
                    xml += QStringLiteral("<c r=\"%1\"><v>%2</v></c>")
                               .arg(ref, QString::number(v.toDouble(), 'g', 17));
                } else if (sheets[s].InlineStrings) {
                    // Both values go into one arg call, so a text that itself contains %1 is not
                    // filled in.
                    xml += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                               .arg(ref, esc(v.toString()));
                } else {
                    // The index is taken before the text is appended: the first text finds an
                    // empty list and gets 0.
                    xml += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(shared.size());
                    shared << v.toString();
                }
            }
            xml += QStringLiteral("</row>");
        }
        xml += QStringLiteral("</sheetData></worksheet>");
        add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1), xml);
    }
    book += QStringLiteral("</sheets></workbook>");
    // The id rIdS cannot collide with the numbered ids of the sheets.
    rels +=
        QStringLiteral("<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                       "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                                 "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    for (const QString &t : shared)
        sst += QStringLiteral("<si><t>%1</t></si>").arg(esc(t));
    sst += QStringLiteral("</sst>");
    add(QStringLiteral("xl/workbook.xml"), book);
    add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    add(QStringLiteral("xl/sharedStrings.xml"), sst);
    return parts;
}

bool WriteXlsx(const QString &path, const QList<XlsxSheet> &sheets)
{
    return WriteZip(path, XlsxParts(sheets));
}

bool WriteZip(const QString &path, const ZipParts &parts)
{
    // An empty Name stands for no bomb.
    return WriteZip(path, parts, ZipBomb{});
}

bool WriteZip(const QString &path, const ZipParts &parts, const ZipBomb &bomb)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // Starting as true when there is no bomb keeps the step after the loop from adding one.
    bool ok = true, bombWritten = bomb.Name.isEmpty();
    auto writeBomb = [&] {
        // Just the tail ends the deflate stream, so it is written even when bomb.Tail is empty.
        const QByteArray head = deflateRaw(bomb.Head, false), chunk = deflateRaw(bomb.Chunk, false),
                         tail = deflateRaw(bomb.Tail, true);
        const qint64 size = bomb.Head.size() + bomb.Chunk.size() * bomb.Repeat + bomb.Tail.size();
        // The checksum has to cover the expanded bytes in their order: head, each copy of the
        // chunk, tail. crc32_combine joins checksums from lengths alone, so the repeated data is
        // not built.
        uLong crc = crcOf(bomb.Head);
        const uLong chunkCrc = crcOf(bomb.Chunk);
        for (qint64 i = 0; i < bomb.Repeat; ++i)
            crc = crc32_combine(crc, chunkCrc, z_off_t(bomb.Chunk.size()));
        crc = crc32_combine(crc, crcOf(bomb.Tail), z_off_t(bomb.Tail.size()));
        QuaZipNewInfo info(bomb.Name);
        info.uncompressedSize = quint64(bomb.DeclaredSize < 0 ? size : bomb.DeclaredSize);
        QuaZipFile file(&zip);
        // The last argument selects raw mode: the bytes are stored as given, so the checksum and
        // the expanded size must be supplied by the caller.
        if (!file.open(QIODevice::WriteOnly, info, nullptr, quint32(crc), Z_DEFLATED, 9, true))
            return false;
        file.write(head);
        for (qint64 i = 0; i < bomb.Repeat; ++i)
            file.write(chunk);
        file.write(tail);
        file.close();
        bombWritten = true;
        return file.getZipError() == 0;
    };
    // Entries keep the order of the list, with the bomb in the place of the part it replaces.
    // After a failure ok stays false and the remaining parts are skipped.
    for (const auto &[name, data] : parts) {
        if (name == bomb.Name)
            ok = ok && writeBomb();
        else
            ok = ok && add(zip, name, data);
    }
    // No part had the bomb's name, so it goes in as the last entry.
    if (!bombWritten)
        ok = ok && writeBomb();
    // Closing writes the zip's central directory, so the error is checked after it. A false answer
    // can leave an incomplete file at path.
    zip.close();
    return ok && zip.getZipError() == 0;
}

} // namespace zq::test
