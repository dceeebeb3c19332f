#include "Workbook.h"

#include <algorithm>

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace zq {

namespace {

const QString kDamaged = QStringLiteral("文件不是有效的 Excel 工作簿，或已经损坏。");
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An XML part of the zip, read whole; false when it is missing or cannot be read.
bool readPart(QuaZip &zip, const QString &name, QByteArray &out)
{
    if (!zip.setCurrentFile(name, QuaZip::csInsensitive))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    const bool ok = file.getZipError() == UNZ_OK;
    file.close();
    return ok && file.getZipError() == UNZ_OK;
}

// Parts carry no DTD: one would only serve entity tricks.
bool refuseDtd(QXmlStreamReader &xml)
{
    if (xml.tokenType() == QXmlStreamReader::DTD) {
        xml.raiseError(QStringLiteral("DTD"));
        return true;
    }
    return false;
}

// "B12" -> column 1 (0-based); -1 when the reference holds no letters.
int columnOfReference(QStringView ref)
{
    int col = 0;
    int letters = 0;
    for (QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            col = col * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            col = col * 26 + (u - 'a' + 1);
        else
            break;
        if (++letters > 3)
            return -1;
    }
    return letters ? col - 1 : -1;
}

// Joins a relationship target to the folder of the part that names it.
QString resolveTarget(const QString &baseFolder, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = baseFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            parts.removeLast();
        else if (p != QLatin1String("."))
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

QHash<QString, QString> readRelationships(const QByteArray &data, const QString &baseFolder)
{
    QHash<QString, QString> rels;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (refuseDtd(xml))
            break;
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
            rels.insert(
                xml.attributes().value(QLatin1String("Id")).toString(),
                resolveTarget(baseFolder, xml.attributes().value(QLatin1String("Target")).toString()));
    }
    return rels;
}

// The text of an <si> or <is> element: its <t> texts, the phonetic runs left out.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && !phonetic)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

void putCell(QList<QVariantList> &grid, int row, int col, const QVariant &value)
{
    while (grid.size() <= row)
        grid.append(QVariantList());
    QVariantList &r = grid[row];
    while (r.size() <= col)
        r.append(QVariant());
    r[col] = value;
}

} // namespace

TWorkbook::~TWorkbook()
{
    Close();
}

QString TWorkbook::DefaultColumnName(int column)
{
    return QStringLiteral("F%1").arg(column + 1);
}

void TWorkbook::Close()
{
    if (xls_)
        freexl_close(xls_);
    xls_ = nullptr;
    kind_ = Kind::None;
    sheetNames_.clear();
    sheetParts_.clear();
    sharedStrings_.clear();
}

bool TWorkbook::Open(const QString &path)
{
    Close();
    error_.clear();
    path_ = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("无法打开文件 %1。").arg(path);
        return false;
    }
    const QByteArray head = file.read(8);
    file.close();
    static const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == ole)
        return openXls(path);
    if (head.startsWith("PK\x03\x04"))
        return openXlsx(path);
    error_ = kDamaged;
    return false;
}

bool TWorkbook::openXls(const QString &path)
{
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        error_ = kDamaged;
        return false;
    }
    xls_ = handle;
    unsigned int count = 0;
    if (freexl_get_info(xls_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        Close();
        error_ = kDamaged;
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls_, (unsigned short)i, &name) != FREEXL_OK || !name) {
            Close();
            error_ = kDamaged;
            return false;
        }
        sheetNames_ << QString::fromUtf8(name);
    }
    kind_ = Kind::Xls;
    return true;
}

bool TWorkbook::openXlsx(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        error_ = kDamaged;
        return false;
    }
    QByteArray data;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (readPart(zip, QStringLiteral("_rels/.rels"), data)) {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")))
                workbookPart =
                    resolveTarget(QString(), xml.attributes().value(QLatin1String("Target")).toString());
        }
    }
    const QString folder = workbookPart.section(QLatin1Char('/'), 0, -2);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) +
                             QStringLiteral("_rels/") + workbookPart.section(QLatin1Char('/'), -1) +
                             QStringLiteral(".rels");
    QByteArray relsData;
    if (!readPart(zip, workbookPart, data) || !readPart(zip, relsPart, relsData)) {
        error_ = kDamaged;
        return false;
    }
    const QHash<QString, QString> rels = readRelationships(relsData, folder);
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (refuseDtd(xml))
            break;
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
            const QString id = xml.attributes().value(QLatin1String(kRelNs), QLatin1String("id")).toString();
            sheetNames_ << xml.attributes().value(QLatin1String("name")).toString();
            sheetParts_ << rels.value(id);
        }
    }
    if (xml.hasError()) {
        sheetNames_.clear();
        sheetParts_.clear();
        error_ = kDamaged;
        return false;
    }
    // Shared strings are optional: a workbook of numbers has none.
    for (const QString &target : rels)
        if (target.endsWith(QLatin1String("sharedStrings.xml"), Qt::CaseInsensitive)) {
            if (!readPart(zip, target, data)) {
                error_ = kDamaged;
                return false;
            }
            QXmlStreamReader s(data);
            while (!s.atEnd()) {
                s.readNext();
                if (refuseDtd(s))
                    break;
                if (s.isStartElement() && s.name() == QLatin1String("si"))
                    sharedStrings_ << readStringItem(s);
            }
            if (s.hasError()) {
                error_ = kDamaged;
                sharedStrings_.clear();
                return false;
            }
        }
    kind_ = Kind::Xlsx;
    return true;
}

bool TWorkbook::ReadSheet(const QString &name, TSheetData &data, int maxRows)
{
    data = TSheetData();
    error_.clear();
    const int sheet = int(sheetNames_.indexOf(name));
    if (sheet < 0) {
        error_ = QStringLiteral("工作簿中没有工作表“%1”。").arg(name);
        return false;
    }
    QList<QVariantList> grid;
    // One more row than the records asked for: the first holds the names.
    const int limit = maxRows < 0 ? -1 : maxRows + 1;
    const bool ok = kind_ == Kind::Xls ? readXls(sheet, grid, limit) : readXlsx(sheet, grid, limit);
    if (!ok) {
        error_ = kDamaged;
        return false;
    }
    if (grid.isEmpty())
        return true;
    int width = 0;
    for (const QVariantList &r : grid)
        width = std::max(width, int(r.size()));
    const QVariantList head = grid.takeFirst();
    for (int c = 0; c < width; ++c) {
        const QString n = c < head.size() ? head[c].toString().trimmed() : QString();
        data.Columns << (n.isEmpty() ? DefaultColumnName(c) : n);
    }
    // Rows with no value at all end nothing, but are not records.
    for (QVariantList &r : grid) {
        bool any = false;
        for (const QVariant &v : r)
            any = any || (v.isValid() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()));
        if (!any)
            continue;
        while (r.size() < width)
            r.append(QVariant());
        data.Rows << r;
    }
    return true;
}

bool TWorkbook::readXls(int sheet, QList<QVariantList> &grid, int maxRows)
{
    if (freexl_select_active_worksheet(xls_, (unsigned short)sheet) != FREEXL_OK)
        return false;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(xls_, &rows, &cols) != FREEXL_OK)
        return false;
    if (maxRows >= 0)
        rows = std::min<unsigned int>(rows, unsigned(maxRows));
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList line;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls_, r, c, &cell) != FREEXL_OK)
                return false;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                line << QVariant(double(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                line << QVariant(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                line << QVariant(QString::fromUtf8(cell.value.text_value));
                break;
            default:
                line << QVariant();
            }
        }
        grid << line;
    }
    return true;
}

bool TWorkbook::readXlsx(int sheet, QList<QVariantList> &grid, int maxRows)
{
    QuaZip zip(path_);
    QByteArray data;
    if (!zip.open(QuaZip::mdUnzip) || !readPart(zip, sheetParts_.value(sheet), data))
        return false;
    QXmlStreamReader xml(data);
    int row = -1;
    int nextCol = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (refuseDtd(xml))
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            nextCol = 0;
            if (maxRows >= 0 && row >= maxRows)
                break;
            if (row > 1048575)
                return false;
            continue;
        }
        if (xml.name() != QLatin1String("c") || row < 0)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        int col = columnOfReference(a.value(QLatin1String("r")));
        if (col < 0)
            col = nextCol;
        if (col > 16383)
            return false;
        nextCol = col + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        QString raw;
        bool hasValue = false;
        QString inlineText;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                raw = xml.readElementText();
                hasValue = true;
            } else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                inlineText = readStringItem(xml);
                hasValue = true;
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        if (!hasValue)
            continue;
        QVariant value;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = raw.toInt(&ok);
            if (!ok || i < 0 || i >= sharedStrings_.size())
                return false;
            value = sharedStrings_[i];
        } else if (type == QLatin1String("inlineStr")) {
            value = inlineText;
        } else if (type == QLatin1String("str")) {
            value = raw;
        } else if (type == QLatin1String("b")) {
            value = double(raw.trimmed() == QLatin1String("1"));
        } else if (type == QLatin1String("e")) {
            continue;
        } else {
            bool ok = false;
            const double d = raw.toDouble(&ok);
            value = ok ? QVariant(d) : QVariant(raw);
        }
        putCell(grid, row, col, value);
    }
    return !xml.hasError();
}

} // namespace zq
