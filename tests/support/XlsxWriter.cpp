#include "support/XlsxWriter.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace zq::test {

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString cellName(int col, int row)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

bool add(QuaZip &zip, const QString &name, const QString &text)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    file.write(text.toUtf8());
    file.close();
    return file.getZipError() == 0;
}

} // namespace

bool WriteXlsx(const QString &path, const QList<XlsxSheet> &sheets)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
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
    bool ok = add(zip, QStringLiteral("[Content_Types].xml"), types) &&
              add(zip, QStringLiteral("_rels/.rels"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                                 "officeDocument/2006/relationships/officeDocument\" "
                                 "Target=\"xl/workbook.xml\"/></Relationships>"));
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
                if (!v.isValid())
                    continue;
                const QString ref = cellName(c, r);
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                    xml += QStringLiteral("<c r=\"%1\"><v>%2</v></c>")
                               .arg(ref, QString::number(v.toDouble(), 'g', 17));
                } else if (sheets[s].InlineStrings) {
                    xml += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                               .arg(ref, esc(v.toString()));
                } else {
                    xml += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(shared.size());
                    shared << v.toString();
                }
            }
            xml += QStringLiteral("</row>");
        }
        xml += QStringLiteral("</sheetData></worksheet>");
        ok = ok && add(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1), xml);
    }
    book += QStringLiteral("</sheets></workbook>");
    rels +=
        QStringLiteral("<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                       "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                                 "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    for (const QString &t : shared)
        sst += QStringLiteral("<si><t>%1</t></si>").arg(esc(t));
    sst += QStringLiteral("</sst>");
    ok = ok && add(zip, QStringLiteral("xl/workbook.xml"), book) &&
         add(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), rels) &&
         add(zip, QStringLiteral("xl/sharedStrings.xml"), sst);
    zip.close();
    return ok && zip.getZipError() == 0;
}

} // namespace zq::test
