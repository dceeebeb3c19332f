/*
 * Keeps the ordered lines of a document and carries them between stored XML, grid, list view,
 * clipboard and totals. The base set holds one interface list and learns what an entry can do by
 * querying it for an interface. New lines come from NewLine, which hands them the set's account
 * book and price event, so both must be in place before lines are loaded or pasted. Cell set,
 * layout and list helpers are made when an interface or command first needs them, and the set then
 * owns them. Derived sets add the list view's or the grid's interfaces, and the free functions at
 * the end build whole sets from text for an account book.
 */
#include "WareSet.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QDomDocument>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "framework/comm/Clipboard.h"
#include "framework/comm/InterfaceList.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/Xml.h"

namespace zq {

TWareSet::TWareSet(TWareRowClass rowClass) : rowClass_(rowClass), lines_(newInterfaceList()) {}

TWareSet::~TWareSet() = default;

// Interfaces the set implements itself are tried first, then those answered by its helpers, then
// the base class. A request for a helper's interface creates that helper as a side effect.
bool TWareSet::getInterface(const Guid &iid, void **out)
{
    if (answerInterfaces<IWareSet, IContextMenuAble, ICopyAble, IXmlNodeAble, IXmlTextAble, IDropAble,
                         ITextHashAble>(this, iid, out))
        return true;
    if (iid == IAccountBookSyntax::IID) {
        // Called only to make sure bookLink_ exists, since the next line dereferences it.
        GetAccountBookSyntax();
        return bookLink_->getInterface(iid, out);
    }
    if (iid == ICellSet::IID || iid == ICellsetFunc::IID)
        return DesignOp()->getInterface(iid, out);
    if (iid == IColumnsAble::IID)
        return DesignOp()->Layout()->getInterface(iid, out);
    if (iid == IHtmlAble::IID || iid == ITabTextAble::IID || iid == ICsvTextAble::IID ||
        iid == IDataObject::IID)
        return CellsetOp()->getInterface(iid, out);
    return TAggregateParentUniqueElement::getInterface(iid, out);
}

TDesignAbleCellsetOP *TWareSet::DesignOp()
{
    if (!designOp_) {
        designOp_ = std::make_unique<TDesignAbleCellsetOP>(self());
        // Done once, at creation. Requests for ICellSet, ICellsetFunc and IColumnsAble all come
        // through here, so none of them meets a layout before its columns were ensured.
        designOp_->Layout()->EnsureColumns();
    }
    return designOp_.get();
}

TCellsetOP *TWareSet::CellsetOp()
{
    if (!cellsetOp_)
        cellsetOp_ = std::make_unique<TCellsetOP>(self());
    return cellsetOp_.get();
}

Ref<IAccountBookSyntax> TWareSet::GetAccountBookSyntax()
{
    if (!bookLink_)
        bookLink_ = std::make_unique<TAccountBookSyntax>(self());
    return Ref<IAccountBookSyntax>(bookLink_.get());
}

Ref<ISqlAccountBookElement> TWareSet::AccountBook()
{
    // Asking for the book does not create the link: a set whose link was never requested simply
    // has no book, and callers must be ready for a null result.
    return bookLink_ ? bookLink_->GetAccountBook() : Ref<ISqlAccountBookElement>();
}

TWareRow *TWareSet::templateRow()
{
    // One line made by the class factory and kept apart from lines_, so it is not counted,
    // totalled or stored. It does not go through NewLine and so gets neither account book nor
    // price event here.
    if (!template_)
        template_ = rowClass_();
    return template_.get();
}

QString TWareSet::RowClassName()
{
    return templateRow()->className();
}

TWareRow *TWareSet::Line(int index)
{
    if (index < 0 || index >= lines_->GetCount())
        return nullptr;
    // The result is a bare pointer without a reference of its own; the entry in the list is what
    // keeps the line, so don't hold the pointer across a change of the list.
    Ref<IWareRow> row = query<IWareRow>(lines_->Get(index));
    return dynamic_cast<TWareRow *>(row.get());
}

// ---- Lines ------------------------------------------------------------------------------------

Ref<TWareRow> TWareSet::NewLine()
{
    // The line is attached but not yet in the list; adding it is the caller's step. The book may
    // be null. SetPriceEvent does not revisit lines made earlier, so an event set later reaches
    // only lines created after it.
    Ref<TWareRow> row = rowClass_();
    row->GetAccountBookSyntax()->SetAccountBook(AccountBook().get());
    row->PriceEvent = PriceEvent;
    return row;
}

// Lines made by this set enter the list as their identity interface, reached through IWareRow, so
// the list holds the same form whichever method added them.
static Ref<IInterface> entryOf(TWareRow *row)
{
    return identity(static_cast<IWareRow *>(row));
}

// LoadFromXmlNode makes each of its lines here, so an override changes how they are read. A line
// class that does not answer IXmlNodeAble yields a blank line.
Ref<TWareRow> TWareSet::NewRowFromXml(const QDomElement &node)
{
    Ref<TWareRow> row = NewLine();
    if (Ref<IXmlNodeAble> xml = query<IXmlNodeAble>(static_cast<IWareRow *>(row.get())))
        xml->LoadFromXmlNode(node);
    return row;
}

Ref<TWareRow> TWareSet::NewRowForWare(IWareElement *ware)
{
    Ref<TWareRow> row = NewLine();
    // Set after NewLine, so the line already has its account book and price event when the part
    // arrives.
    row->SetWare(ware);
    return row;
}

// Builds a separate line of this set's own class from another line's values, whatever class the
// source has. A null source gives a blank line.
Ref<IWareRow> TWareSet::NewRowFrom(IWareRow *source)
{
    Ref<TWareRow> row = NewLine();
    if (source) {
        if (Ref<IWareElement> part = source->GetWare()) {
            // Identifier, code and cached part belong together and are filled from the same part.
            // If the source has no part they stay as NewLine left them, while quantity, unit,
            // price and comments are still copied.
            row->WareIID = part->GetID();
            row->EnteredCode = part->GetSerialCode();
            row->CacheWare(part.get());
        }
        row->Number = source->GetNumber();
        row->UnitName = CutUnitName(source->GetUnitName());
        row->PerPrice = source->GetPerPrice();
        row->Comments = source->GetComments();
        // Only some line classes carry this value, so it is asked for through its own interface
        // and left alone when the source lacks it.
        if (Ref<ICarWareRow> car = query<ICarWareRow>(source))
            row->ApplyCar = CutApplyCar(car->GetApplyCar());
    }
    return Ref<IWareRow>(static_cast<IWareRow *>(row.get()));
}

Ref<IWareSet> TWareSet::NewEmptySet()
{
    // The virtual NewEmptySetOf picks the concrete set class; book and price event are passed on
    // here, because lines made later by the new set take them from it.
    Ref<TWareSet> set = NewEmptySetOf();
    set->GetAccountBookSyntax()->SetAccountBook(AccountBook().get());
    set->PriceEvent = PriceEvent;
    return Ref<IWareSet>(static_cast<IWareSet *>(set.get()));
}

// ---- Totals and checks --------------------------------------------------------------------------

QString TWareSet::GetHint()
{
    // The lines stored, as the stored lines are: a line without a part (the form's line being
    // typed) is none, and would leave a trailing "," and make three lines read as more.
    QStringList captions;
    int lines = 0;
    // Four captions, and a fifth line only tells that there are more.
    for (int i = 0; i < lines_->GetCount() && lines < 5; ++i) {
        Ref<IRow> row = query<IRow>(lines_->Get(i));
        // An entry that does not answer IRow can't be tested for being filled; it is counted and
        // adds an empty caption.
        if (row && !row->IsFilled())
            continue;
        if (++lines <= 4)
            captions << (row ? row->GetCaption() : QString());
    }
    QString text = captions.join(u',');
    if (lines > 3)
        text += QStringLiteral("...");
    return text;
}

Currency TWareSet::GetTotalAmount()
{
    Currency total;
    for (int i = 0; i < lines_->GetCount(); ++i) {
        Ref<IInterface> item = lines_->Get(i);
        // The lines' own amounts, whoever may see them: what the document stores.
        Ref<IWareRow> line = query<IWareRow>(item);
        if (!line)
            continue;
        if (Ref<IRow> row = query<IRow>(item); row && !row->IsFilled())
            continue;
        total += line->GetAmount();
    }
    return total;
}

float TWareSet::GetTotalNumber()
{
    // Kept in single precision as the stored totals always were.
    float total = 0;
    for (int i = 0; i < lines_->GetCount(); ++i) {
        Ref<IInterface> item = lines_->Get(i);
        Ref<IWareRow> line = query<IWareRow>(item);
        Ref<IRow> row = query<IRow>(item);
        // Stricter than GetTotalAmount: an entry without IRow counts only if it has a part. Where
        // IRow is answered, IsFilled alone decides.
        if (!line || (row && !row->IsFilled()) || (!row && line->GetWare() == nullptr))
            continue;
        // Each step adds in double and rounds back to float. A total of 16777216 plus a line of 1
        // gives 16777217 in double, which float can't hold, so the total stays 16777216. The order
        // of the lines can therefore affect the last digits.
        total = float(line->GetNumber().toDouble() + double(total));
    }
    return total;
}

// Stops at the first filled line that fails, with column set by that line and row its index in the
// whole list, blank lines included: for blank, good, bad the row is 2. A set with no filled line
// also answers false, with both at 0.
bool TWareSet::ValidateRows(int &column, int &row)
{
    column = 0;
    row = 0;
    bool anyFilled = false;
    for (int i = 0; i < lines_->GetCount(); ++i) {
        Ref<IRow> r = query<IRow>(lines_->Get(i));
        if (!r || !r->IsFilled())
            continue;
        anyFilled = true;
        if (!r->Validate(column)) {
            row = i;
            return false;
        }
    }
    return anyFilled;
}

int TWareSet::NegateAll()
{
    // Blank lines are asked too, and entries without IWareRow are passed over. The result is 0 in
    // either case.
    for (int i = 0; i < lines_->GetCount(); ++i)
        if (Ref<IWareRow> line = query<IWareRow>(lines_->Get(i)))
            line->NegateNumber();
    return 0;
}

// Replaces the lines of rawParts with the components of this set's assembly parts. rawParts must
// not be this same set, because its list is cleared before the lines here are read. Only this
// set's own lines are walked, so lines taken from a model are not opened again here.
int TWareSet::ExpandAssembly(Ref<IWareSet> &rawParts)
{
    if (!rawParts)
        rawParts = NewEmptySet();
    Ref<IInterfaceList> target = rawParts->GetItems();
    target->Clear();
    for (int i = 0; i < lines_->GetCount(); ++i) {
        Ref<IWareRow> line = query<IWareRow>(lines_->Get(i));
        if (!line || line->GetNumber().isZero())
            continue;
        Ref<IWareElement> part = line->GetWare();
        if (!part || !part->IsAssembly())
            continue;
        // Each assembly gets a fresh set of its own to fill, with the line's quantity passed as
        // the factor. The line objects are then added to the target itself, not copied, so they
        // live on when the group is released.
        Ref<IWareSet> group = rawParts->NewEmptySet();
        // Only editable sets take the model's lines.
        if (!group || !query<IRowSet>(group))
            continue;
        part->GetAssemblyModel(group, float(line->GetNumber().toDouble()));
        Ref<IInterfaceList> items = group->GetItems();
        for (int k = 0; items && k < items->GetCount(); ++k)
            target->Add(items->Get(k));
    }
    return 0;
}

// ---- Paste, drop, menu, copy --------------------------------------------------------------------

HResult TWareSet::PasteRows(int position, IInterfaceList *list)
{
    if (!list)
        return 0;
    const int count = lines_->GetCount();
    const int start = count == 0 ? 0 : std::clamp(position, 0, count - 1);
    for (int i = 0; i < list->GetCount(); ++i) {
        const int target = start + i;
        Ref<IInterface> entry = list->Get(i);
        // The count is read afresh for each entry because appending makes the list grow.
        const bool inside = target < lines_->GetCount();
        // An entry answering both interfaces is treated as a line, since this is tested first.
        // Inside the list the existing line object is kept and refilled. An entry that is neither
        // leaves its target line as it was, and past the end adds nothing.
        if (Ref<IWareRow> source = query<IWareRow>(entry)) {
            if (inside) {
                if (Ref<IWareRow> line = query<IWareRow>(lines_->Get(target)))
                    line->AssignRow(source.get());
            } else {
                lines_->Add(identity(NewRowFrom(source.get()).get()));
            }
        } else if (Ref<IWareElement> ware = query<IWareElement>(entry)) {
            if (inside) {
                if (Ref<IWareRow> line = query<IWareRow>(lines_->Get(target)))
                    line->AssignWare(ware.get());
            } else {
                lines_->Add(entryOf(NewRowForWare(ware.get()).get()));
            }
        }
    }
    // A list view showing the set counts its lines again.
    ResyncCellViews(self());
    return 0;
}

// Shared by DragOver and Drop, so a drop is accepted on the same terms as it was offered. Only the
// first entry is tested for being a line; PasteRows sorts out the others.
static Ref<IInterfaceList> droppedLines(const QMimeData *data)
{
    Ref<IInterfaceList> list = query<IInterfaceList>(ElementListFromMimeData(data));
    if (!list || list->GetCount() == 0 || !query<IWareRow>(list->Get(0)))
        return {};
    return list;
}

int TWareSet::DragOver(const QMimeData *data)
{
    return droppedLines(data) ? int(Qt::CopyAction) : 0;
}

HResult TWareSet::Drop(const QMimeData *data, int)
{
    Ref<IInterfaceList> list = droppedLines(data);
    if (!list)
        return S_FALSE;
    return PasteRows(0, list.get());
}

HResult TWareSet::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    menuNotify_ = std::move(onChanged);
    // Any other context gets no entries from the set, which still counts as success.
    if (context != IHtmlAble::IID && context != IRowSet::IID)
        return S_OK;
    // The commands below capture this as a bare pointer and may outlast the set, so a weak
    // reference goes with each one. A strong one would let the menu keep the set alive.
    WeakRef<IInterface> weak(self());
    auto add = [&](const QString &caption, std::function<void(TCellsetOP *)> handler) {
        // The missing handler is what marks a separator; the "-" caption is not looked at.
        if (!handler) {
            items.append(MenuSeparator());
            return;
        }
        // The cell set helper is fetched when the command runs, so building the menu does not
        // create it.
        items.append(MenuCommandWhile(weak, caption, [handler, this] { handler(CellsetOp()); }));
    };
    add(QStringLiteral("复制(&C)"), [](TCellsetOP *op) { op->CopyToClipboard(); });
    add(QStringLiteral("-"), {});
    add(QStringLiteral("用Microsoft Excel 分析(&E)"), [](TCellsetOP *op) { op->AnalyzeInExcel(); });
    add(QStringLiteral("用Microsoft Word 发布(&P)"), [](TCellsetOP *op) { op->PublishToWord(); });
    return S_OK;
}

HResult TWareSet::CopyToClipboard()
{
    return CellsetOp()->CopyToClipboard();
}

// ---- XML ----------------------------------------------------------------------------------------

HResult TWareSet::SaveToXmlNode(QDomElement &node)
{
    QDomDocument doc;
    QDomElement set = doc.createElement(QStringLiteral("Wareset"));
    doc.appendChild(set);
    for (int i = 0; i < lines_->GetCount(); ++i) {
        Ref<IInterface> item = lines_->Get(i);
        Ref<IRow> row = query<IRow>(item);
        Ref<IXmlNodeAble> xml = query<IXmlNodeAble>(item);
        if (!row || !row->IsFilled() || !xml)
            continue;
        QDomElement line;
        // The line's element was not made by doc, so a deep copy with its children is brought into
        // doc before it is appended. A line that fails to save is left out, and the whole save
        // still answers S_OK.
        if (xml->SaveToXmlNode(line) == S_OK)
            set.appendChild(doc.importNode(line, true));
    }
    node = set;
    return S_OK;
}

HResult TWareSet::LoadFromXmlNode(const QDomElement &node)
{
    if (node.isNull())
        return S_OK;
    // Only direct children of the node are read. Lines already in the set stay in front, which
    // LoadAssemblyModelText relies on to find the ones just loaded. TextHash is not changed here.
    for (QDomElement e = node.firstChildElement(QStringLiteral("WareRow")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("WareRow")))
        lines_->Add(entryOf(NewRowFromXml(e).get()));
    return S_OK;
}

// Characters that XML 1.0 cannot carry are left out, so that a stored text always reads back.
static QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A proper surrogate pair is kept whole and the index steps over its low half, so the
        // surrogate test below only meets unpaired halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        // Tab, line feed and carriage return are the control characters kept. "A", U+0001, "B"
        // comes out as "AB".
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != 9 && u != 10 && u != 13))
            continue;
        out += c;
    }
    return out;
}

QString TWareSet::SaveToXmlText()
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("Wareset"));
    for (int i = 0; i < lines_->GetCount(); ++i) {
        Ref<IInterface> item = lines_->Get(i);
        Ref<IRow> row = query<IRow>(item);
        Ref<IXmlAttrObject> attrs = query<IXmlAttrObject>(item);
        if (!row || !row->IsFilled() || !attrs)
            continue;
        // The writer's automatic formatting is off, so no white space comes between the elements.
        // ReadPlainWareRows depends on that: a single line break there sends the text to the
        // slower XML reader.
        w.writeEmptyElement(attrs->GetTagName());
        for (int a = 0; a < attrs->GetAttrCount(); ++a)
            w.writeAttribute(attrs->GetAttrName(a), xmlSafe(XmlValueText(attrs->GetAttrValue(a))));
    }
    w.writeEndElement();
    return text;
}

// The root of a parsed text; a null element and the parser's message when it does not parse.
static QDomElement parseRoot(QDomDocument &doc, const QString &text, QString &error)
{
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(text, false, &message, &line, &column)) {
        error = QStringLiteral("%1 (%2:%3)").arg(message).arg(line).arg(column);
        return {};
    }
    // Cleared on success too, so that a message from an earlier text does not linger in the
    // caller's string.
    error.clear();
    return doc.documentElement();
}

namespace {

// ASCII only on purpose of the plain form: any other letter ends the name, the next expected token
// then does not match, and the text goes to the XML reader.
bool isNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// A name at p (ASCII letters, digits and underscores, not led by a digit); empty when none.
QStringView nameAt(QStringView text, qsizetype &p)
{
    const qsizetype from = p;
    // The first character has the stricter test, the rest may be digits. On "No1=" p goes from 0
    // to 3 and the view is "No1"; on "1a" p does not move.
    if (p < text.size() && isNameStart(text[p]))
        for (++p; p < text.size() && isNameChar(text[p]);)
            ++p;
    return text.sliced(from, p - from);
}

// Moves p only on a match, so after a failure the caller can try another token at the same place.
// Because p advances only over text that was matched, it stays within the text and the slice is
// valid even at the end.
bool takes(QStringView text, qsizetype &p, QStringView what)
{
    if (!text.sliced(p).startsWith(what))
        return false;
    p += what.size();
    return true;
}

} // namespace

bool ReadPlainWareRows(QStringView text, std::vector<TPlainRowAttributes> &rows)
{
    // Rows are gathered here and swapped out only on full success, which leaves the caller's rows
    // untouched on failure. The views point into text, so it must outlive them. "<Wareset><WareRow
    // Number="2"/></Wareset>" gives one row with the pair Number and 2.
    std::vector<TPlainRowAttributes> read;
    qsizetype p = 0;
    if (!takes(text, p, u"<"))
        return false;
    const QStringView root = nameAt(text, p);
    if (root.isEmpty())
        return false;
    // A root closed at once is a valid set without rows. Nothing may follow it, not even a line
    // break.
    if (takes(text, p, u"/>")) {
        if (p != text.size())
            return false;
        rows.swap(read);
        return true;
    }
    if (!takes(text, p, u">"))
        return false;
    for (;;) {
        if (takes(text, p, u"</")) {
            if (nameAt(text, p) != root || !takes(text, p, u">") || p != text.size())
                return false;
            rows.swap(read);
            return true;
        }
        // A longer name such as WareRowX also passes this test, but its X is then neither a blank
        // nor "/>", so the text is refused below.
        if (!takes(text, p, u"<WareRow"))
            return false;
        TPlainRowAttributes attributes;
        while (takes(text, p, u" ")) {
            const QStringView name = nameAt(text, p);
            if (name.isEmpty() || !takes(text, p, u"=\""))
                return false;
            const qsizetype from = p;
            for (; p < text.size() && text[p] != u'"'; ++p) {
                const char16_t c = text[p].unicode();
                // Entities, white space the reader would normalise, characters XML refuses.
                if (c == u'&' || c == u'<' || c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE)
                    return false;
            }
            // The text ended before the closing quote. Past this test p is on that quote, and it
            // is stepped over once the pair is stored.
            if (p == text.size())
                return false;
            for (const auto &[given, value] : attributes)
                if (given == name)
                    return false; // a name given twice is not well-formed
            attributes.append({name, text.sliced(from, p - from)});
            ++p;
        }
        if (!takes(text, p, u"/>"))
            return false;
        read.push_back(std::move(attributes));
    }
}

HResult TWareSet::LoadFromXmlText(const QString &text)
{
    // Taken before parsing, so after a failed load the hash is that of the refused text.
    TextHash = HashString(text);
    std::vector<Ref<TWareRow>> rows;
    // Each attribute the line class knows, by name, from what the text gives.
    auto addRow = [&](auto &&valueOf) {
        // Walks the line class's attributes, not the text's: names the class does not know are
        // ignored, and values are set in the class's order whatever order the text has.
        Ref<TWareRow> row = NewLine();
        if (Ref<IXmlAttrObject> attrs = query<IXmlAttrObject>(static_cast<IWareRow *>(row.get())))
            for (int a = 0; a < attrs->GetAttrCount(); ++a)
                if (const std::optional<QString> value = valueOf(attrs->GetAttrName(a)))
                    attrs->SetAttrValue(a, *value);
        // Kept aside until the whole text has been read. An error near the end then leaves lines_
        // without any of them.
        rows.push_back(std::move(row));
    };
    // The form the program writes is read directly: the XML reader took most of a posting's
    // reading of its lines.
    std::vector<TPlainRowAttributes> plain;
    if (ReadPlainWareRows(text, plain)) {
        for (const TPlainRowAttributes &given : plain)
            addRow([&given](const QString &name) -> std::optional<QString> {
                for (const auto &[attribute, value] : given)
                    if (attribute == name)
                        return value.toString();
                // Not the same as an empty value: an attribute written as "" is set to an empty
                // string, while a missing one keeps what the new line started with.
                return std::nullopt;
            });
    } else {
        // Read as the parser goes, without a tree first: the tree took half the time. The rows
        // are what LoadFromXmlNode makes of the same text: the root's "WareRow" children, their
        // attributes by name.
        QXmlStreamReader reader(text);
        // Names are compared whole, prefix included, in line with parseRoot, which also parses
        // with namespaces off.
        reader.setNamespaceProcessing(false);
        int depth = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
                continue;
            }
            // The depth must go up for every start element, so it stands before the name test,
            // which may be skipped. The root is depth 1 and its children 2; a WareRow nested in
            // another child is at 3 and is passed over. An empty element also reports an end,
            // which brings the depth back.
            if (token != QXmlStreamReader::StartElement || ++depth != 2 ||
                reader.qualifiedName() != u"WareRow")
                continue;
            const QXmlStreamAttributes given = reader.attributes();
            addRow([&given](const QString &name) -> std::optional<QString> {
                if (!given.hasAttribute(name))
                    return std::nullopt;
                return given.value(name).toString();
            });
        }
        if (reader.hasError()) {
            ParseError = QStringLiteral("%1 (%2:%3)")
                             .arg(reader.errorString())
                             .arg(reader.lineNumber())
                             .arg(reader.columnNumber());
            return E_FAIL;
        }
    }
    ParseError.clear();
    for (const Ref<TWareRow> &row : rows)
        lines_->Add(entryOf(row.get()));
    return S_OK;
}

HResult TWareSet::LoadLegacyXml(const QDomNode &node)
{
    if (node.isNull())
        return S_OK;
    for (QDomElement e = node.firstChildElement(QStringLiteral("WareRow")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("WareRow"))) {
        Ref<TWareRow> row = NewLine();
        // Values are read from the element's text as it stands, entities and all.
        QString text;
        QTextStream stream(&text);
        // An indent of -1 adds no white space, so none gets into the values cut from this text.
        e.save(stream, -1);
        stream.flush();
        // The older form keeps values under the attribute's name led by two underscores: Number is
        // looked up as __Number. Unlike the attribute form, every attribute is set, with whatever
        // the lookup answers.
        for (int a = 0; a < row->GetAttrCount(); ++a)
            row->SetAttrValue(a, ReadXmlTagValue(QStringLiteral("__") + row->GetAttrName(a), text));
        lines_->Add(entryOf(row.get()));
    }
    return S_OK;
}

// ---- Cell set of a displayed set ----------------------------------------------------------------

bool TWareCellset::getInterface(const Guid &iid, void **out)
{
    if (iid == IDesignAbleCellset::IID)
        return delegateTo(
            listOp_,
            [this] {
                // An empty set (a new retail list) still shows its columns.
                auto op = std::make_unique<TLIstItemCollectionOP>(self());
                // Given as a callback, so the template line is made only when the helper asks for
                // it. It may capture this because the set owns the helper.
                op->TemplateItem = [this] {
                    return query<IListItem>(static_cast<IWareRow *>(templateRow()));
                };
                return op;
            },
            iid, out);
    return TWareSet::getInterface(iid, out);
}

// Gives a bare set of the same kind and line class; NewEmptySet adds the book and price event.
Ref<TWareSet> TWareCellset::NewEmptySetOf()
{
    return Ref<TWareSet>(make<TWareCellset>(RowClass()).get());
}

// ---- Row set of an edited set -------------------------------------------------------------------

TWareRowset::~TWareRowset() = default;

// Answering IRowSet is also what marks a set as editable to ExpandAssembly, which passes over
// groups that lack it.
bool TWareRowset::getInterface(const Guid &iid, void **out)
{
    if (answerInterfaces<IRowSet, IRowSource>(this, iid, out))
        return true;
    if (iid == IDesignAbleCellset::IID)
        return delegateTo(
            rowsetOp_, [this] { return std::make_unique<TRowsetOP>(self()); }, iid, out);
    if (iid == ICellPainter::IID)
        return delegateTo(
            painter_, [this] { return std::make_unique<TRowCollectionOP>(self()); }, iid, out);
    return TWareSet::getInterface(iid, out);
}

Ref<TWareSet> TWareRowset::NewEmptySetOf()
{
    return Ref<TWareSet>(make<TWareRowset>(RowClass()).get());
}
// Needs its own override because this class fixes its line class in the constructor; the inherited
// one would give a plain TWareRowset.
Ref<TWareSet> TCommWareset::NewEmptySetOf()
{
    return Ref<TWareSet>(make<TCommWareset>().get());
}

// The range check the cell methods share: an index outside the list gives a null row, which they
// turn into an empty value, default flags or no action.
Ref<IRow> TWareRowset::rowAt(int index)
{
    Ref<IInterfaceList> items = GetItems();
    if (index < 0 || index >= items->GetCount())
        return {};
    return query<IRow>(items->Get(index));
}

static Ref<IRow> rowOf(TWareRow *line)
{
    return query<IRow>(static_cast<IWareRow *>(line));
}

int TWareRowset::GetColCount()
{
    // Columns come from the template line, so an empty set has them too. The result is used
    // unchecked here and in the two methods below, so a row set's line class must answer IRow.
    return rowOf(templateRow())->GetColCount();
}
QString TWareRowset::GetColCaption(int column)
{
    return rowOf(templateRow())->GetColCaption(column);
}
int TWareRowset::GetColFlags(int column)
{
    return rowOf(templateRow())->GetColFlags(column);
}

HResult TWareRowset::GetColSum(int column, QVariant &value)
{
    QVariant total;
    for (int i = 0; i < Count(); ++i) {
        Ref<IRow> row = rowAt(i);
        // Flags are taken from each line rather than the template, as lines may differ. One
        // concealed cell in a summable column replaces the whole total at once.
        const int flags = row ? row->GetColFlags(column) : 0;
        if (!(flags & cfSummable))
            continue;
        // A total of cells the user may not see would tell what they hold.
        if (flags & cfConcealed) {
            value = ConcealedCellText();
            return S_OK;
        }
        const QVariant v = row->GetColValue(column);
        // The first number is taken as it is and later ones are added to it; values that are not
        // numeric are passed over.
        if (VarIsNumeric(v))
            total = total.isValid() ? VarAdd(total, v) : v;
    }
    // A zero total shows as blank, the same as no numbers at all: cells of 5 and -5 give an empty
    // string.
    if (!total.isValid() || VarToDouble(total) == 0)
        value = QString();
    else
        value = total;
    return S_OK;
}

HResult TWareRowset::CreateRow(Ref<IInterface> &row)
{
    // The line is not put in the set; AddRow and InsertRow do that.
    row = entryOf(NewLine().get());
    return S_OK;
}

HResult TWareRowset::AddRow(Ref<IRow> &row)
{
    Ref<TWareRow> line = NewLine();
    GetItems()->Add(entryOf(line.get()));
    row = rowOf(line.get());
    return S_OK;
}

HResult TWareRowset::InsertRow(int index, Ref<IRow> &row)
{
    Ref<TWareRow> line = NewLine();
    Ref<IInterfaceList> items = GetItems();
    // With 3 lines, index 1 inserts before the second line, while 3 or -1 appends.
    if (index >= 0 && index < items->GetCount())
        items->Insert(index, entryOf(line.get()));
    else
        items->Add(entryOf(line.get()));
    row = rowOf(line.get());
    return S_OK;
}

HResult TWareRowset::GetRow(int index, Ref<IRow> &row)
{
    // An index outside the list still answers S_OK, so callers must test row itself.
    row = rowAt(index);
    return S_OK;
}

QVariant TWareRowset::GetCellValue(int column, int row)
{
    Ref<IRow> r = rowAt(row);
    return r ? r->GetColValue(column) : QVariant();
}

void TWareRowset::SetCellValue(int column, int row, const QVariant &value)
{
    if (Ref<IRow> r = rowAt(row))
        r->SetColValue(column, value);
}

int TWareRowset::GetCellFlags(int column, int row)
{
    Ref<IRow> r = rowAt(row);
    return r ? r->GetColFlags(column) : cfText;
}

QString TWareRowset::GetCellHint(int column, int row)
{
    // Hints are optional for a line: one that does not answer IRowEx has an empty hint.
    Ref<IRowEx> r = query<IRowEx>(rowAt(row));
    return r ? r->GetColHint(column) : QString();
}

// ---- What the account book asks of line sets --------------------------------------------------

Ref<TWareSet> LoadWareSetText(ISqlAccountBookElement *book, const QString &xml, const Guid &kind,
                              bool cellSet)
{
    const TWareRowClass rowClass = WareRowClassOfKind(kind);
    Ref<TWareSet> set = cellSet ? Ref<TWareSet>(make<TWareCellset>(rowClass).get())
                                : Ref<TWareSet>(make<TWareRowset>(rowClass).get());
    // Must come before the load, since each line takes the book at the moment it is made.
    set->GetAccountBookSyntax()->SetAccountBook(book);
    // The result is not passed on. Text that does not parse gives an empty set, with the reason in
    // its ParseError.
    set->LoadFromXmlText(xml);
    return set;
}

int UpgradeWareSetText(ISqlAccountBookElement *book, const QString &legacyXml, const Guid &kind,
                       Currency &total, QString &xml)
{
    Ref<TWareSet> set = make<TWareRowset>(WareRowClassOfKind(kind)).get();
    set->GetAccountBookSyntax()->SetAccountBook(book);
    QDomDocument doc;
    // On a parse failure the root is null and LoadLegacyXml adds nothing, so the steps below still
    // give an empty set and a zero total.
    set->LoadLegacyXml(parseRoot(doc, legacyXml, set->ParseError));
    xml = set->SaveToXmlText();
    // This is the sum of the quantities, not of the amounts, and it carries the single precision
    // of GetTotalNumber.
    total = Currency::fromDouble(double(set->GetTotalNumber()));
    return 1;
}

HResult LoadAssemblyModelText(ISqlAccountBookElement *book, const QString &xml, Ref<IWareSet> &set,
                              float factor)
{
    if (!set) {
        Ref<TWareSet> fresh = make<TCommWareset>().get();
        fresh->GetAccountBookSyntax()->SetAccountBook(book);
        set = Ref<IWareSet>(static_cast<IWareSet *>(fresh.get()));
    }
    Ref<IInterfaceList> items = set->GetItems();
    // Marks where the loaded lines begin, so lines the caller already had are not multiplied. With
    // 2 lines present and 3 loaded at factor 2, only indexes 2 to 4 change, and a quantity of 1.5
    // becomes 3.
    const int first = items->GetCount();
    QDomDocument doc;
    QString error;
    // Text that does not parse gives a null root and so adds no lines; the message stays local and
    // the answer is still S_OK.
    if (Ref<IXmlNodeAble> target = query<IXmlNodeAble>(set))
        target->LoadFromXmlNode(parseRoot(doc, xml, error));
    // At factor 1 the quantities stay as loaded, without a trip through double and SetNumber.
    if (factor != 1.0f) {
        for (int i = first; i < items->GetCount(); ++i)
            if (Ref<IWareRow> line = query<IWareRow>(items->Get(i)))
                line->SetNumber(Currency::fromDouble(line->GetNumber().toDouble() * double(factor)));
    }
    return S_OK;
}

} // namespace zq
