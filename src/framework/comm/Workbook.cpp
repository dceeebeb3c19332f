/*
 * Opens Excel workbooks of both generations and turns one sheet into named columns and rows of
 * values. Open looks at the first bytes and hands the old binary format to FreeXL, or the zipped
 * XML format to QuaZip and QXmlStreamReader, and keeps the sheet names, sheet parts and shared
 * strings. ReadSheet relies on that state and reopens the file at path_ to build a grid, which it
 * splits into headings and records. FreeXL runs in a forked child that answers through a pipe,
 * while XML parts stream through a device that checks size and shape first. Failures return false
 * with the reason in error_.
 */
#include "Workbook.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <freexl.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include "OpenBookFiles.h"
#include "Sanitizer.h"

namespace zq {

namespace {

// The fallback message: helpers that fail without setting error_ end up here, so an empty error_
// after a failure means damage rather than a limit.
const QString kDamaged = QStringLiteral("文件不是有效的 Excel 工作簿，或已经损坏。");
// The namespace of the r:id attribute that ties a sheet element to its relationship; the lookup
// goes by this URI, so the prefix the file chose does not matter.
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The address space the process has mapped: the child that reads an .xls shares it, and is
// bounded to it and a margin (not under the address sanitizer, which maps far more than it uses).
[[maybe_unused]] qint64 mappedBytes()
{
    // The first field of statm is the total mapped size in pages, hence the multiplication: 50000
    // pages of 4096 bytes give 204800000. The result is -1 when the file cannot be opened, and the
    // caller then sets no bound. With the address sanitizer the only call is compiled out, which
    // is why the function may be unused.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readLine().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

QString megabytes(qint64 bytes)
{
    // Whole megabytes, rounded down: a limit of 1.5 MB would read as 1 in the messages.
    return QString::number(bytes / (1024 * 1024));
}

QString tooLarge(const QString &part, qint64 limit)
{
    // Part names come from the file itself, so they are cut to 200 characters before they go into
    // a message.
    return QStringLiteral("工作簿中的“%1”展开后超过 %2 MB，未导入。").arg(part.left(200), megabytes(limit));
}

// Watches the bytes of an XML part for an element past the shape limits, before the XML reader
// parses it: a small state machine over tags, their quoted values, comments and CDATA sections.
// The bytes must be UTF-8 throughout (a declaration of another encoding included), so that what it
// reads as quotes, brackets and names is what the reader decodes.
class TXmlShape
{
public:
    // The limits are kept by reference and must outlive this object.
    explicit TXmlShape(const TWorkbookLimits &limits) : limits_(limits) {}
    // False once the bytes hold an element past a limit, or are no UTF-8.
    bool Feed(const char *data, qint64 size)
    {
        // The prolog may span several blocks, so it is collected until it can be judged. A fault
        // found there also keeps the loop below from running, and the block is refused as a whole.
        if (!prologRead_)
            readProlog(data, size);
        for (qint64 i = 0; i < size && fault_ == Fault::None; ++i) {
            // Bytes of a multi-byte character are checked first and then still go through the
            // state machine, where they count towards name and value lengths; the limits are
            // therefore in bytes, not characters. A zero byte is refused because ASCII text in
            // UTF-16 is full of them.
            const quint8 b = quint8(data[i]);
            if (b >= 0x80 || continuation_ > 0)
                checkUtf8(b);
            else if (b == 0)
                fault_ = Fault::Encoding;
            if (fault_ == Fault::None)
                step(char(b));
        }
        return fault_ == Fault::None;
    }
    bool Failed() const { return fault_ != Fault::None; }
    QString Text(const QString &part) const
    {
        const QString name = part.left(200);
        // Each message quotes the limit that was passed; without a fault the text is empty, which
        // callers take as "no limit was the cause".
        switch (fault_) {
        case Fault::Attributes:
            return QStringLiteral("工作簿中的“%1”有元素带有超过 %2 个属性，未导入。")
                .arg(name)
                .arg(limits_.MaxAttributes);
        case Fault::Name:
            return QStringLiteral("工作簿中的“%1”有超过 %2 字节的名称，未导入。")
                .arg(name)
                .arg(limits_.MaxNameBytes);
        case Fault::Value:
            return QStringLiteral("工作簿中的“%1”有超过 %2 KB 的属性值，未导入。")
                .arg(name)
                .arg(limits_.MaxAttributeBytes / 1024);
        case Fault::Encoding:
            return QStringLiteral("工作簿中的“%1”不是 UTF-8 编码的文本，未导入。").arg(name);
        case Fault::Depth:
            return QStringLiteral("工作簿中的“%1”有嵌套超过 %2 层的元素，未导入。")
                .arg(name)
                .arg(limits_.MaxDepth);
        case Fault::Namespaces:
            return QStringLiteral("工作簿中的“%1”同时有效的命名空间声明超过 %2 个，未导入。")
                .arg(name)
                .arg(limits_.MaxNamespaces);
        case Fault::None:
            break;
        }
        return {};
    }

private:
    enum class State { Text, Open, Bang, Tag, Quoted, Skip };
    enum class Fault { None, Attributes, Name, Value, Encoding, Depth, Namespaces };
    enum class TagKind { Unknown, Start, End, Other };
    // The XML declaration, when the part starts with one, may name no encoding but UTF-8.
    void readProlog(const char *data, qint64 size)
    {
        static const QByteArray bom("\xef\xbb\xbf"), declaration("<?xml");
        // At most kPrologBytes are collected over all calls. While the bytes so far are a prefix
        // of "<?xml", or the declaration has not reached its "?>", prologRead_ stays false and the
        // next block is added.
        head_.append(data, std::min<qint64>(size, kPrologBytes - head_.size()));
        const QByteArray head = head_.startsWith(bom) ? head_.mid(bom.size()) : head_;
        // Compares only as many bytes as have arrived: "<?x" still may become a declaration and
        // waits for more, while "<wor" differs at the second byte and settles that there is none.
        const qsizetype compared = std::min(head.size(), declaration.size());
        if (head.left(compared) != declaration.left(compared)) {
            prologRead_ = true;
        } else if (const qsizetype end = head.indexOf("?>"); end >= 0) {
            static const QRegularExpression encoding(
                QStringLiteral("\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
            const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(head.left(end)));
            // A declaration without an encoding passes, since XML then means UTF-8. Any other name
            // is refused even if the bytes are plain ASCII, because the reader would follow the
            // name and could decode them differently from this scan.
            if (m.hasMatch() && m.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
                fault_ = Fault::Encoding;
            prologRead_ = true;
        } else if (head_.size() >= kPrologBytes) {
            // A declaration still open after 1024 bytes is refused instead of being collected
            // further.
            fault_ = Fault::Encoding;
            prologRead_ = true;
        }
        if (prologRead_)
            head_.clear();
    }
    // One byte of a multi-byte sequence: the shortest form only, no surrogates, nothing past U+10FFFF.
    void checkUtf8(quint8 b)
    {
        // low_ and high_ hold the range allowed for the next byte. Only the second byte of a
        // character can have a narrower range, so after it they go back to 0x80..0xbf.
        if (continuation_ > 0) {
            if (b < low_ || b > high_) {
                fault_ = Fault::Encoding;
                return;
            }
            --continuation_;
            low_ = 0x80;
            high_ = 0xbf;
            return;
        }
        low_ = 0x80;
        high_ = 0xbf;
        // Lead bytes 0xc0 and 0xc1 could only start overlong forms, so two-byte characters begin
        // at 0xc2.
        if (b >= 0xc2 && b <= 0xdf) {
            continuation_ = 1;
        } else if (b >= 0xe0 && b <= 0xef) {
            continuation_ = 2;
            // The second byte decides the special cases: E0 80 is overlong and falls below 0xa0,
            // ED A0 would begin a surrogate and lies above 0x9f. The euro sign, E2 82 AC, uses the
            // plain range for both following bytes.
            low_ = b == 0xe0 ? 0xa0 : 0x80;
            high_ = b == 0xed ? 0x9f : 0xbf;
        } else if (b >= 0xf0 && b <= 0xf4) {
            continuation_ = 3;
            // F0 needs at least 0x90 next, or the character would fit in three bytes; F4 allows at
            // most 0x8f, as F4 90 would lie beyond U+10FFFF.
            low_ = b == 0xf0 ? 0x90 : 0x80;
            high_ = b == 0xf4 ? 0x8f : 0xbf;
        } else {
            fault_ = Fault::Encoding;
        }
    }
    void step(char c)
    {
        switch (state_) {
        case State::Text:
            if (c == '<')
                state_ = State::Open;
            break;
        case State::Open:
            if (c == '!') {
                state_ = State::Bang;
                break;
            }
            // The byte after '<' already belongs to the tag, so it is stepped again in the new
            // state, where it decides between a start tag, an end tag and a processing
            // instruction.
            startTag(TagKind::Unknown);
            step(c);
            break;
        case State::Bang:
            // "<!--" opens a comment, "<![" a CDATA section; any other declaration reads as a tag.
            if (c == '-' || c == '[') {
                // What follows is skipped unread, because quotes, '=' and '<' are plain text
                // inside a comment or CDATA section and must not count as attributes or elements.
                skipTo_ = c == '-' ? '-' : ']';
                matched_ = 0;
                state_ = State::Skip;
            } else {
                startTag(TagKind::Other);
                step(c);
            }
            break;
        case State::Skip:
            // Until "-->" or "]]>".
            if (c == '>' && matched_ == 2)
                state_ = State::Text;
            else if (c == skipTo_)
                matched_ = std::min(matched_ + 1, 2);
            else
                matched_ = 0;
            break;
        case State::Tag:
            // Decided once, by the first byte after '<'. Declarations arrive with the kind already
            // set to Other and keep it.
            if (kind_ == TagKind::Unknown)
                kind_ = c == '/' ? TagKind::End : c == '?' ? TagKind::Other : TagKind::Start;
            // Inside quotes '>' and '/' are ordinary text, so the scan changes state until the
            // same quote character returns; an apostrophe within double quotes ends nothing.
            if (c == '"' || c == '\'') {
                quote_ = c;
                run_ = 0;
                slash_ = false;
                state_ = State::Quoted;
            } else if (c == '>') {
                // The state goes back to Text before endTag, which may still set the depth fault.
                state_ = State::Text;
                endTag();
            } else if (c == '<') {
                state_ = State::Open; // a declaration inside a DTD's subset
            } else if (c == '=') {
                run_ = 0;
                slash_ = false;
                // Attributes are counted by their '=' signs outside quotes. For namespaces the
                // tag's own declarations are added to those of the open elements: with a limit of
                // 10 and 8 in scope, the third declaration in one tag makes 11 and is refused.
                if (++attributes_ > limits_.MaxAttributes)
                    fault_ = Fault::Attributes;
                else if (declaresNamespace() && inScope_ + ++declared_ > limits_.MaxNamespaces)
                    fault_ = Fault::Namespaces;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '?') {
                // White space, '/' and '?' end a name. White space leaves slash_ as it was, while
                // nameBytes_ survives, so that "xmlns =" is still recognised when the '=' comes.
                run_ = 0;
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                    slash_ = c == '/';
            } else {
                slash_ = false;
                // run_ is 0 at the first byte of a new name, and only then is the remembered name
                // dropped. Its first 6 bytes are kept, just enough to tell "xmlns" and "xmlns:"
                // from other names, while nameBytes_ counts the full length.
                if (run_ == 0)
                    nameBytes_ = 0;
                if (nameBytes_ < qsizetype(sizeof name_))
                    name_[nameBytes_] = c;
                ++nameBytes_;
                if (++run_ > limits_.MaxNameBytes)
                    fault_ = Fault::Name;
            }
            break;
        case State::Quoted:
            if (c == quote_) {
                run_ = 0;
                state_ = State::Tag;
            } else if (++run_ > limits_.MaxAttributeBytes) {
                fault_ = Fault::Value;
            }
            break;
        }
    }
    // The name before '=' is "xmlns" or "xmlns:prefix".
    bool declaresNamespace() const
    {
        // "xmlns" has 5 bytes and matches alone; "xmlns:r" matches through the colon at index 5,
        // while "xmlnsfoo" does not.
        return (nameBytes_ == 5 || (nameBytes_ > 5 && name_[5] == ':')) &&
               std::memcmp(name_, "xmlns", 5) == 0;
    }
    void startTag(TagKind kind)
    {
        state_ = State::Tag;
        kind_ = kind;
        attributes_ = 0;
        declared_ = 0;
        run_ = 0;
        nameBytes_ = 0;
        slash_ = false;
    }
    // An element opened stays open (with its declarations) until its end tag.
    void endTag()
    {
        // For "<a xmlns:x='u'><b/></a>" the first tag pushes 1 and raises inScope_ to 1, the
        // self-closed b pushes nothing, and the end tag pops the 1 and brings inScope_ back to 0.
        // Every push must have this matching pop, or the namespace limit would count declarations
        // that are no longer in effect.
        if (kind_ == TagKind::Start && !slash_) {
            // Checked before the push, so open_ holds at most MaxDepth entries.
            if (qsizetype(open_.size()) >= limits_.MaxDepth) {
                fault_ = Fault::Depth;
                return;
            }
            open_.push_back(declared_);
            inScope_ += declared_;
        } else if (kind_ == TagKind::End && !open_.empty()) {
            inScope_ -= open_.back();
            open_.pop_back();
        }
    }

    static constexpr qsizetype kPrologBytes = 1024;
    const TWorkbookLimits &limits_;
    State state_ = State::Text;
    Fault fault_ = Fault::None;
    TagKind kind_ = TagKind::Unknown;
    char quote_ = 0, skipTo_ = 0;
    int matched_ = 0, attributes_ = 0;
    qint64 run_ = 0; // bytes of the name or value being read
    char name_[6] = {};
    qsizetype nameBytes_ = 0; // of the last name read in the tag
    bool slash_ = false;      // the tag's last mark so far is '/': it closes itself
    int declared_ = 0;        // namespace declarations of the tag being read
    int inScope_ = 0;         // those of the open elements
    std::vector<int> open_;   // per open element, its declarations
    int continuation_ = 0;    // bytes still due of a multi-byte character
    quint8 low_ = 0x80, high_ = 0xbf;
    bool prologRead_ = false;
    QByteArray head_;
};

// A part of the package as a device that expands as it is read, so that a sheet is parsed as it
// streams by; reading past the size limit, or into an element past the shape limits, fails
// instead of filling the memory or holding the reader.
class TBoundedPart : public QIODevice
{
public:
    // The zip's current file must be chosen before openPart, since file_ reads whichever entry is
    // current. The zip and the limits must outlive the part.
    TBoundedPart(QuaZip &zip, const TWorkbookLimits &limits) : file_(&zip), limits_(limits), shape_(limits) {}
    ~TBoundedPart() override { close(); }
    bool openPart()
    {
        if (!file_.open(QIODevice::ReadOnly))
            return false;
        // Both layers have to be open: file_ delivers the expanded bytes, and the QIODevice base
        // refuses reads until it is opened itself.
        return QIODevice::open(QIODevice::ReadOnly);
    }
    void close() override
    {
        // May run twice, by hand and from the destructor. Closing file_ lets go of the zip's
        // current entry, which must happen before another part is opened on the same zip.
        if (file_.isOpen())
            file_.close();
        QIODevice::close();
    }
    // The expanded bytes only run forward, so no seeking is offered and readers take what comes
    // until the end.
    bool isSequential() const override { return true; }
    // Why the part was not read to its end, when a limit stopped it; empty otherwise.
    QString Fault(const QString &name) const
    {
        // The size limit is reported first. A part that failed in the zip layer sets neither cause
        // and gives an empty text, which callers turn into the message for a damaged file.
        if (over_)
            return tooLarge(name, limits_.MaxEntryBytes);
        return shape_.Text(name);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Failures stick: after one of them each further read fails too, so the XML reader cannot
        // go on with later bytes.
        if (over_ || failed_ || shape_.Failed())
            return -1;
        const qint64 n = file_.read(data, maxSize);
        if (n < 0 || file_.getZipError() != UNZ_OK) {
            failed_ = true;
            return -1;
        }
        read_ += n;
        // The count is of bytes really expanded, whatever the zip's directory declares. The block
        // that crosses the limit has been expanded but is not handed on.
        if (read_ > limits_.MaxEntryBytes) {
            over_ = true;
            return -1;
        }
        // The whole block is scanned before the reader gets any of it, so an element past a limit
        // stops the part before it is parsed.
        if (!shape_.Feed(data, n))
            return -1;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QuaZipFile file_;
    const TWorkbookLimits &limits_;
    TXmlShape shape_;
    qint64 read_ = 0;
    bool over_ = false, failed_ = false;
};

// Parts carry no DTD: one would only serve entity tricks.
bool refuseDtd(QXmlStreamReader &xml)
{
    // Raising an error makes hasError() true, so the callers only leave their loop and fail in
    // their usual check at the end. No limit was passed, so the file is reported as damaged.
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
        // Letters are digits in base 26 that run from 1 to 26: "AA5" gives 1 * 26 + 1 = 27, so
        // column 26.
        if (u >= 'A' && u <= 'Z')
            col = col * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            col = col * 26 + (u - 'a' + 1);
        else
            break;
        // Three letters reach at most 18278 columns, which keeps the sum far from overflow. A
        // fourth letter gives -1, the same answer as for no letters, and the caller then places
        // the cell after the one before it.
        if (++letters > 3)
            return -1;
    }
    return letters ? col - 1 : -1;
}

// Joins a relationship target to the folder of the part that names it; nothing when the name
// climbs above the package's root.
std::optional<QString> resolveTarget(const QString &baseFolder, const QString &target)
{
    QStringList parts;
    // A leading slash means the package root, so the base folder is left out. From "xl",
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and "../docs/a.xml" becomes
    // "docs/a.xml", while "../../a.xml" has nothing left to remove and is refused.
    if (!target.startsWith(QLatin1Char('/')))
        parts = baseFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) {
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    // A target that resolves to the root itself names no part.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

// Id -> part of every internal relationship; false, with the offending target, when one leaves
// the package.
bool readRelationships(QIODevice *data, const QString &baseFolder, QHash<QString, QString> &rels,
                       QString &bad)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (refuseDtd(xml))
            break;
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue; // a web address, never read
        const QString target = a.value(QLatin1String("Target")).toString();
        const std::optional<QString> part = resolveTarget(baseFolder, target);
        if (!part) {
            // bad tells the caller which failure this was: filled for a target outside the
            // package, empty when the XML could not be read.
            bad = target;
            return false;
        }
        // A repeated Id replaces the earlier entry, so the last one counts.
        rels.insert(a.value(QLatin1String("Id")).toString(), *part);
    }
    return !xml.hasError();
}

// The text of an <si> or <is> element: its <t> texts, the phonetic runs left out.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    // The same function serves both elements, so the name to stop at is taken from the element the
    // reader stands on. On return the reader stands on that end tag, and the caller's loop goes on
    // from there.
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Phonetic runs hold <t> elements of their own, with the reading of the text; counting
            // them in and out keeps those from being added to the visible text.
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
    // path_ and error_ are left alone, so a caller may set error_ before or after closing.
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
    // The refusal is asked for before the file is opened; an empty answer means it may be read.
    if (const QString refusal = OpenBookFileRefusal(path); !refusal.isEmpty()) {
        error_ = refusal;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("无法打开文件 %1。").arg(path);
        return false;
    }
    // The content decides the format, not the file name: eight bytes for the OLE container, four
    // for a zip. A shorter file matches neither and is reported as damaged.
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
    QByteArray answer;
    // The work runs in the child process, so nothing it assigns reaches this object; the names
    // have to travel through the stream and are read back below.
    if (!readIsolated(answer, [&path](QDataStream &out) {
            const void *handle = nullptr;
            if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
                // FreeXL may hand back a handle even when opening fails, so it is closed on this
                // path as well.
                if (handle)
                    freexl_close(handle);
                return false;
            }
            unsigned int count = 0;
            QStringList names;
            bool ok = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK;
            for (unsigned int i = 0; ok && i < count; ++i) {
                const char *name = nullptr;
                ok = freexl_get_worksheet_name(handle, (unsigned short)i, &name) == FREEXL_OK && name;
                if (ok)
                    names << QString::fromUtf8(name);
            }
            freexl_close(handle);
            out << names;
            return ok;
        }))
        return false;
    QDataStream in(answer);
    in >> sheetNames_;
    // Excel saves no workbook without a sheet: one read as having none is damaged.
    if (in.status() != QDataStream::Ok || sheetNames_.isEmpty()) {
        sheetNames_.clear();
        error_ = kDamaged;
        return false;
    }
    kind_ = Kind::Xls;
    return true;
}

namespace {

// Makes name the zip's current part; false when it is missing.
bool selectPart(QuaZip &zip, const QString &name)
{
    // An empty name is refused first: it is what a sheet gets when its relationship id is unknown.
    return !name.isEmpty() && zip.setCurrentFile(name, QuaZip::csInsensitive);
}

// Opens the package's part name for reading through its bound; false when it has none.
bool openPart(QuaZip &zip, const QString &name, TBoundedPart &part)
{
    return selectPart(zip, name) && part.openPart();
}

} // namespace

bool TWorkbook::openXlsx(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        error_ = kDamaged;
        return false;
    }
    // What the zip says it expands to; the parts are read no further than that (the zip reader
    // stops at the declared size) nor than the limit.
    if (zip.getEntriesCount() > Limits.MaxEntries) {
        error_ = QStringLiteral("工作簿含有超过 %1 个部件，未导入。").arg(Limits.MaxEntries);
        return false;
    }
    qint64 total = 0;
    // The sizes in the zip's directory allow a refusal before anything is expanded. The total is
    // compared after each entry, so it exceeds the package limit by no more than one entry and
    // cannot overflow.
    for (const QuaZipFileInfo64 &info : zip.getFileInfoList64()) {
        if (qint64(info.uncompressedSize) > Limits.MaxEntryBytes) {
            error_ = tooLarge(info.name, Limits.MaxEntryBytes);
            return false;
        }
        total += qint64(info.uncompressedSize);
        if (total > Limits.MaxPackageBytes) {
            error_ =
                QStringLiteral("工作簿展开后超过 %1 MB，未导入。").arg(megabytes(Limits.MaxPackageBytes));
            return false;
        }
    }
    // A listing that fails shows only in the zip's error state, so it is asked for after the loop.
    if (zip.getZipError() != UNZ_OK) {
        error_ = kDamaged;
        return false;
    }
    // Both helpers return false so that callers can set the message and leave in one statement.
    auto partFault = [this](const TBoundedPart &part, const QString &name) {
        error_ = part.Fault(name);
        if (error_.isEmpty())
            error_ = kDamaged;
        return false;
    };
    auto outside = [this](const QString &target) {
        error_ = QStringLiteral("工作簿中的部件名“%1”指向文件包之外，未导入。").arg(target.left(200));
        return false;
    };
    // The usual place, kept when the package has no root relationships or they name no office
    // document.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (selectPart(zip, QStringLiteral("_rels/.rels"))) {
        TBoundedPart part(zip, Limits);
        if (!part.openPart()) {
            error_ = kDamaged;
            return false;
        }
        QXmlStreamReader xml(&part);
        while (!xml.atEnd()) {
            xml.readNext();
            if (refuseDtd(xml))
                break;
            // Only the end of the type is compared, so the namespace in front of it may vary. If
            // several match, the last one is used.
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument"))) {
                const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                const std::optional<QString> resolved = resolveTarget(QString(), target);
                if (!resolved)
                    return outside(target);
                workbookPart = *resolved;
            }
        }
        if (xml.hasError())
            return partFault(part, QStringLiteral("_rels/.rels"));
    }
    // "xl/workbook.xml" gives the folder "xl" and the relationships part
    // "xl/_rels/workbook.xml.rels"; a workbook at the root gives "_rels/workbook.xml.rels".
    const QString folder = workbookPart.section(QLatin1Char('/'), 0, -2);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) +
                             QStringLiteral("_rels/") + workbookPart.section(QLatin1Char('/'), -1) +
                             QStringLiteral(".rels");
    QHash<QString, QString> rels;
    {
        // The braces end the part's life here, which closes it before the next part is selected on
        // the same zip.
        TBoundedPart part(zip, Limits);
        QString bad;
        if (!openPart(zip, relsPart, part)) {
            error_ = kDamaged;
            return false;
        }
        if (!readRelationships(&part, folder, rels, bad))
            return bad.isEmpty() ? partFault(part, relsPart) : outside(bad);
    }
    {
        TBoundedPart part(zip, Limits);
        if (!openPart(zip, workbookPart, part)) {
            error_ = kDamaged;
            return false;
        }
        QXmlStreamReader xml(&part);
        while (!xml.atEnd()) {
            xml.readNext();
            if (refuseDtd(xml))
                break;
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                const QString id =
                    xml.attributes().value(QLatin1String(kRelNs), QLatin1String("id")).toString();
                // The two lists grow together, and ReadSheet uses one index for both. An id
                // without a relationship adds an empty part name, so opening succeeds and only
                // reading that sheet fails.
                sheetNames_ << xml.attributes().value(QLatin1String("name")).toString();
                sheetParts_ << rels.value(id);
            }
        }
        if (xml.hasError()) {
            sheetNames_.clear();
            sheetParts_.clear();
            return partFault(part, workbookPart);
        }
    }
    // Shared strings are optional: a workbook of numbers has none.
    for (const QString &target : rels)
        if (target.endsWith(QLatin1String("sharedStrings.xml"), Qt::CaseInsensitive) &&
            !readSharedStrings(zip, target)) {
            // Names gathered so far are dropped on failure, so a workbook that did not open lists
            // no sheets. A shared strings part that is named but missing fails here too, with
            // error_ still empty.
            sheetNames_.clear();
            sheetParts_.clear();
            sharedStrings_.clear();
            if (error_.isEmpty())
                error_ = kDamaged;
            return false;
        }
    if (sheetNames_.isEmpty()) {
        // Close also drops shared strings that were already read.
        Close();
        error_ = kDamaged;
        return false;
    }
    kind_ = Kind::Xlsx;
    return true;
}

bool TWorkbook::readSharedStrings(QuaZip &zip, const QString &name)
{
    TBoundedPart part(zip, Limits);
    if (!openPart(zip, name, part))
        return false;
    QXmlStreamReader s(&part);
    qint64 chars = 0;
    while (!s.atEnd()) {
        s.readNext();
        if (refuseDtd(s))
            break;
        if (!s.isStartElement() || s.name() != QLatin1String("si"))
            continue;
        // Tested before the append, so the list holds at most MaxSharedStrings. Every item is
        // kept, empty ones too, because cells refer to these texts by position.
        if (sharedStrings_.size() >= Limits.MaxSharedStrings) {
            error_ = QStringLiteral("工作簿的共享文本超过 %1 条，未导入。").arg(Limits.MaxSharedStrings);
            return false;
        }
        sharedStrings_ << readStringItem(s);
        if (sharedStrings_.last().size() > Limits.MaxCellChars) {
            error_ = QStringLiteral("工作簿中有超过 %1 个字符的文本，未导入。").arg(Limits.MaxCellChars);
            return false;
        }
        // The sum over all items is limited as well, since many texts that each pass the cell
        // limit could still add up to a great deal of memory.
        chars += sharedStrings_.last().size();
        if (chars > Limits.MaxSharedChars) {
            error_ = QStringLiteral("工作簿的共享文本超过 %1 个字符，未导入。").arg(Limits.MaxSharedChars);
            return false;
        }
    }
    if (s.hasError())
        error_ = part.Fault(name);
    return !s.hasError();
}

bool TWorkbook::withinLimits(int rows, int columns, qint64 cells)
{
    // Takes counts, not indexes, so callers pass row + 1 and column + 1. A count equal to its
    // limit passes. When several are exceeded, rows are reported before columns and columns before
    // cells.
    if (rows > Limits.MaxRows)
        error_ = QStringLiteral("工作表超过 %1 行，未导入。").arg(Limits.MaxRows);
    else if (columns > Limits.MaxColumns)
        error_ = QStringLiteral("工作表超过 %1 列，未导入。").arg(Limits.MaxColumns);
    else if (cells > Limits.MaxCells)
        error_ = QStringLiteral("工作表超过 %1 个单元格，未导入。").arg(Limits.MaxCells);
    else
        return true;
    return false;
}

bool TWorkbook::cellFits(qsizetype chars, int row)
{
    if (chars <= Limits.MaxCellChars)
        return true;
    error_ = QStringLiteral("工作表第 %1 行有超过 %2 个字符的单元格，未导入。")
                 .arg(row + 1)
                 .arg(Limits.MaxCellChars);
    return false;
}

bool TWorkbook::ReadSheet(const QString &name, TSheetData &data, int maxRows)
{
    // data is emptied first and filled only once the grid has been read and measured, so after a
    // failure it holds no records.
    data = TSheetData();
    error_.clear();
    // The index is the worksheet number for FreeXL and the position in sheetParts_ for the zipped
    // format. Of two sheets with the same name the first is read.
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
        if (error_.isEmpty())
            error_ = kDamaged;
        return false;
    }
    // A sheet without cells is a success with no columns and no records.
    if (grid.isEmpty())
        return true;
    // The width comes from all rows, not just the headings: with two headings and a row of four
    // cells, the last two columns become F3 and F4.
    int width = 0;
    for (const QVariantList &r : grid)
        width = std::max(width, int(r.size()));
    const QVariantList head = grid.takeFirst();
    for (int c = 0; c < width; ++c) {
        const QString n = c < head.size() ? head[c].toString().trimmed() : QString();
        data.Columns << (n.isEmpty() ? DefaultColumnName(c) : n);
    }
    // Rows with no value at all end nothing, but are not records.
    auto blank = [](const QVariantList &r) {
        for (const QVariant &v : r)
            if (v.isValid() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                return false;
        return true;
    };
    qint64 records = 0;
    for (const QVariantList &r : grid)
        records += blank(r) ? 0 : 1;
    // Every record is made as wide as the widest row.
    if (!withinLimits(int(records), width, records * width))
        return false;
    // The first row held the names: the records start on the sheet's second row.
    for (int i = 0; i < grid.size(); ++i) {
        QVariantList &r = grid[i];
        if (blank(r))
            continue;
        // The row is padded in place and then moved into data, so the grid must not be read again
        // afterwards.
        while (r.size() < width)
            r.append(QVariant());
        data.Rows << std::move(r);
        data.Lines << i + 2;
    }
    return true;
}

bool TWorkbook::readXls(int sheet, QList<QVariantList> &grid, int maxRows)
{
    QByteArray answer;
    if (!readIsolated(answer, [&](QDataStream &out) {
            const void *handle = nullptr;
            if (freexl_open(QFile::encodeName(path_).constData(), &handle) != FREEXL_OK) {
                if (handle)
                    freexl_close(handle);
                return false;
            }
            // This fills the child's own copy of grid; the caller's copy stays empty until the
            // answer is read back below.
            const bool ok = readXlsSheet(handle, sheet, grid, maxRows);
            freexl_close(handle);
            out << grid;
            return ok;
        }))
        return false;
    QDataStream in(answer);
    in >> grid;
    // An answer cut short leaves the stream in an error state, which ReadSheet reports as damage.
    return in.status() == QDataStream::Ok;
}

bool TWorkbook::readXlsSheet(const void *xls, int sheet, QList<QVariantList> &grid, int maxRows)
{
    if (freexl_select_active_worksheet(xls, (unsigned short)sheet) != FREEXL_OK)
        return false;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(xls, &rows, &cols) != FREEXL_OK)
        return false;
    if (maxRows >= 0)
        rows = std::min<unsigned int>(rows, unsigned(maxRows));
    // The declared size is checked before any cell is read. The row count is capped at INT_MAX so
    // that the conversion to int cannot turn negative and slip under the limit, and the product is
    // taken in 64 bits.
    if (!withinLimits(int(std::min<unsigned>(rows, INT_MAX)), cols, qint64(rows) * cols))
        return false;
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList line;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls, r, c, &cell) != FREEXL_OK)
                return false;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                // Integers become doubles, so both formats deliver numbers as the same type.
                line << QVariant(double(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                line << QVariant(cell.value.double_value);
                break;
            // FreeXL delivers dates and times as text too, so they share the path and the length
            // check of strings.
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                const QString text = QString::fromUtf8(cell.value.text_value);
                if (!cellFits(text.size(), int(r)))
                    return false;
                line << QVariant(text);
                break;
            }
            default:
                // Empty and unknown cells still add a value, or the cells after them would move
                // one column to the left.
                line << QVariant();
            }
        }
        grid << line;
    }
    return true;
}

bool TWorkbook::readIsolated(QByteArray &answer, const std::function<bool(QDataStream &)> &work)
{
    int pipeEnds[2];
    // Close-on-exec keeps the pipe out of programs started meanwhile elsewhere in the process; a
    // stray copy of the write end would hold back the end of file that the loop below waits for.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error_ =
            QStringLiteral("无法读取 Excel 97-2003 工作簿：%1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        error_ =
            QStringLiteral("无法读取 Excel 97-2003 工作簿：%1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (child == 0) {
        // The child: bounded in memory beyond what it shares with the program, it answers a
        // status byte (1 read, 2 refused with error_, 0 damaged) and what the work wrote.
        ::close(pipeEnds[0]);
#if !defined(ZQ_UNDER_ASAN)
        // Measured in the child after the fork, so that the mappings inherited from the program
        // are not charged against the margin for the reader.
        if (const qint64 mapped = mappedBytes(); mapped > 0) {
            const rlim_t bound = rlim_t(mapped + Limits.MaxXlsMemoryBytes);
            const rlimit limit{bound, bound};
            setrlimit(RLIMIT_AS, &limit);
        }
#endif
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        // Clears the message inherited from the parent; otherwise an old one would turn a damaged
        // file into a refusal.
        error_.clear();
        const bool ok = work(stream);
        QByteArray message;
        QDataStream messageStream(&message, QIODevice::WriteOnly);
        messageStream << error_;
        // A failure with a message travels as 2, one without as 0, and the parent puts its own
        // message to the latter.
        const char status = ok ? 1 : error_.isEmpty() ? 0 : 2;
        const QByteArray whole = QByteArray(1, status) + (ok ? out : message);
        // A pipe may take only part of a long answer, so writing goes on from where the last call
        // stopped.
        for (qsizetype at = 0; at < whole.size();) {
            const ssize_t n = ::write(pipeEnds[1], whole.constData() + at, size_t(whole.size() - at));
            if (n <= 0)
                _exit(3);
            at += n;
        }
        // _exit skips the exit handlers and buffered output copied from the parent, which would
        // otherwise run or be written a second time.
        _exit(0);
    }
    ::close(pipeEnds[1]);
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false, tooLong = false;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // The time left is worked out anew on each round, so the limit covers the whole answer and
        // not a single wait. With 2500 ms left, poll waits at most 1000 and the clock is then
        // looked at again.
        const qint64 left = qint64(Limits.MaxXlsSeconds) * 1000 - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&wait, 1, int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file comes when the child has exited, on its own or by a crash; its exit status
        // below tells which.
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > Limits.MaxPackageBytes) {
            tooLong = true;
            break;
        }
    }
    ::close(pipeEnds[0]);
    if (timedOut || tooLong)
        ::kill(child, SIGKILL);
    int status = 0;
    // The child is waited for on every path, also after being killed, so it does not stay behind
    // as a zombie; an interrupted wait is repeated.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // These two come before the exit status, since a killed child would otherwise be reported as a
    // damaged file.
    if (timedOut) {
        error_ = QStringLiteral("读取工作簿超过 %1 秒，未导入。").arg(Limits.MaxXlsSeconds);
        return false;
    }
    if (tooLong) {
        error_ = QStringLiteral("工作簿展开后超过 %1 MB，未导入。").arg(megabytes(Limits.MaxPackageBytes));
        return false;
    }
    // A child that died (a crash of the reader on the damaged records, or its memory bound) or
    // answered nothing leaves the file damaged.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.isEmpty() || bytes[0] == 0) {
        error_ = kDamaged;
        return false;
    }
    if (bytes[0] == 2) {
        // The message was written as a QString by the same program, so the default stream version
        // fits on both sides.
        QDataStream messageStream(bytes.mid(1));
        messageStream >> error_;
        if (error_.isEmpty())
            error_ = kDamaged;
        return false;
    }
    answer = bytes.mid(1);
    return true;
}

bool TWorkbook::readXlsx(int sheet, QList<QVariantList> &grid, int maxRows)
{
    // Declared before the part, so the part is destroyed and closed first.
    QuaZip zip(path_);
    const QString name = sheetParts_.value(sheet);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    TBoundedPart part(zip, Limits);
    if (!openPart(zip, name, part))
        return false;
    // The sheet is parsed as it expands; only its cells are kept, and no more than the limits.
    QXmlStreamReader xml(&part);
    qint64 cells = 0;
    int row = -1;
    int nextCol = 0;
    // Stores a value at the current row, adding empty rows and cells up to it. The padding counts
    // as cells: a row of 2 cells that gets a value in column 5 grows to 6 and adds 4. The limits
    // are checked before the row grows.
    auto put = [&](int col, const QVariant &value) {
        while (grid.size() <= row)
            grid.append(QVariantList());
        QVariantList &r = grid[row];
        const qint64 added = std::max<qint64>(0, col + 1 - r.size());
        if (!withinLimits(row + 1, col + 1, cells + added))
            return false;
        if (added)
            r.resize(col + 1);
        cells += added;
        r[col] = value;
        return true;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (refuseDtd(xml))
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // A row without a usable number follows the one before it. With r="5" first, row is 4,
            // and storing a cell puts four empty rows before it, so grid indexes stay sheet
            // positions.
            row = ok && r > 0 ? r - 1 : row + 1;
            nextCol = 0;
            // Stops at the first row past the limit; the rest of the sheet is not parsed, so
            // damage further on goes unnoticed in a limited read.
            if (maxRows >= 0 && row >= maxRows)
                return true;
            // Must come before any cell is stored, because put adds rows up to this number before
            // it makes its own check.
            if (!withinLimits(row + 1, 0, cells))
                return false;
            continue;
        }
        // Cells before the first row element have no place to go and are passed over.
        if (xml.name() != QLatin1String("c") || row < 0)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        int col = columnOfReference(a.value(QLatin1String("r")));
        if (col < 0)
            col = nextCol;
        if (!withinLimits(row + 1, col + 1, cells))
            return false;
        // Moves on even for a cell without a value, so that following cells without a reference
        // keep their columns.
        nextCol = col + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        QString raw;
        bool hasValue = false;
        QString inlineText;
        // Reads up to the end of the cell and picks out only the value and the inline text; a
        // formula in <f> is passed over, and its stored result in <v> is what counts.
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
        if (!cellFits(raw.size(), row) || !cellFits(inlineText.size(), row))
            return false;
        QVariant value;
        if (type == QLatin1String("s")) {
            // The value is an index into the shared strings. One that is no number or out of range
            // fails the sheet with error_ unset, so it is reported as damage.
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
            // Booleans become the numbers 1 and 0.
            value = double(raw.trimmed() == QLatin1String("1"));
        } else if (type == QLatin1String("e")) {
            // A cell holding an error value such as #N/A is treated as empty.
            continue;
        } else {
            // Everything else should be a number; text that does not parse as one is kept as it is
            // rather than lost.
            bool ok = false;
            const double d = raw.toDouble(&ok);
            value = ok ? QVariant(d) : QVariant(raw);
        }
        if (!put(col, value))
            return false;
    }
    // An empty text here means that no limit was the cause, and ReadSheet then puts in the message
    // for a damaged file.
    if (xml.hasError())
        error_ = part.Fault(name);
    return !xml.hasError();
}

} // namespace zq
