/*
 * Writes rights masks as tagged text, reads them back, and shows a book's rights items as the rows
 * of a grid. The items come from the book, never from the text: a tag that fits no item is
 * ignored. A set therefore has to be attached to its book before the text is loaded, as Create
 * does. Rows, cells, hint, copied text and XML node all work on the one list from GetItems, so
 * they show the same masks.
 */
#include "AuthoritySet.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QDomDocument>

#include "framework/comm/TextUtils.h"
#include "framework/comm/CellText.h"

namespace zq {

namespace {

QString itemPart(IAuthorityElement *item)
{
    const QString tag = item->GetID().toString();
    // The mask is written as a signed number: 5 gives 5, but 0x80000000 gives -2147483648. loadOne
    // reads a signed number and casts it back, so the top bit survives the round trip.
    return QStringLiteral("<%1>%2</%1>").arg(tag).arg(qint32(item->GetMask()));
}

QString framed(const QString &parts)
{
    return QStringLiteral("<__AuthorityElements>") + parts + QStringLiteral("</__AuthorityElements>");
}

void loadOne(IAuthorityElement *item, const QString &text, bool closeFromStart)
{
    const QString tag = item->GetID().toString();
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return;
    const qsizetype from = start + open.size();
    // With {A} standing for the GUID, "<{A}>5</{A}>" has from 5 and end 6, so "5" is read. If a
    // stray "</{A}>" comes first, the search from the start finds 0, which lies before from, and
    // the mask is kept; the search from the opening tag still reads 5. A missing closing tag gives
    // -1 and ends here too.
    const qsizetype end = text.indexOf(close, closeFromStart ? 0 : from);
    if (end < from)
        return;
    bool ok = false;
    // Empty text, or a number beyond the signed 32-bit range such as 4294967295, fails to convert
    // and leaves the mask alone.
    const int mask = text.mid(from, end - from).trimmed().toInt(&ok);
    if (ok)
        item->SetMask(uint32_t(mask));
}

} // namespace

QString AuthorityItemsToXmlText(IInterfaceList *items)
{
    QString parts;
    for (int i = 0; items && i < items->GetCount(); ++i) {
        if (Ref<IAuthorityElement> item = query<IAuthorityElement>(items->Get(i)))
            parts += itemPart(item.get());
    }
    return framed(parts);
}

QString AuthorityItemsToXmlText(const TAuthorityElementDynArray &items)
{
    QString parts;
    for (const auto &item : items) {
        if (item)
            parts += itemPart(item.get());
    }
    return framed(parts);
}

void LoadAuthorityItemsFromXmlText(IInterfaceList *items, const QString &text, bool closeFromStart)
{
    // Empty text does not clear anything: all masks stay as they are.
    if (text.isEmpty())
        return;
    for (int i = 0; items && i < items->GetCount(); ++i) {
        if (Ref<IAuthorityElement> item = query<IAuthorityElement>(items->Get(i)))
            loadOne(item.get(), text, closeFromStart);
    }
}

void LoadAuthorityItemsFromXmlText(const TAuthorityElementDynArray &items, const QString &text,
                                   bool closeFromStart)
{
    if (text.isEmpty())
        return;
    for (const auto &item : items) {
        if (item)
            loadOne(item.get(), text, closeFromStart);
    }
}

// ---- TAuthoritySet -----------------------------------------------------------------------------

TAuthoritySet::~TAuthoritySet() = default;

Ref<TAuthoritySet> TAuthoritySet::Create(ISqlAccountBookElement *book, const QString &text)
{
    Ref<TAuthoritySet> set = make<TAuthoritySet>();
    // Attaching fills the item list, so it must come before LoadFromXmlText, which would otherwise
    // find no items to set. The hash is taken from the text as given and does not follow later
    // edits of the cells.
    set->SetAccountBook(book);
    set->SetTextHash(HashString(text));
    set->LoadFromXmlText(text);
    return set;
}

Ref<IInterfaceList> TAuthoritySet::GetItems()
{
    if (!items_)
        items_ = newInterfaceList();
    return items_;
}

HResult TAuthoritySet::SetAccountBook(ISqlAccountBookElement *book)
{
    Ref<ISqlAccountBookElement> old = book_.lock();
    if (old.get() == book)
        return S_OK;
    // The class has several interface bases, each with its own address. Remove and Add both use
    // the IRowSet one, so the book's list is given the same pointer each time.
    IInterface *self = static_cast<IRowSet *>(this);
    if (old)
        old->GetAttachedList()->Remove(self);
    book_ = WeakRef<ISqlAccountBookElement>(book);
    if (book) {
        book->GetAttachedList()->Add(Ref<IInterface>(self));
        Ref<IInterfaceList> items = GetItems();
        items->Clear();
        TAuthorityElementDynArray rights;
        book->GetAuthorityElements(rights);
        for (const auto &item : rights)
            items->Add(Ref<IInterface>(item.get()));
    }
    return S_OK;
}

HResult TAuthoritySet::LoadFromXmlText(const QString &text)
{
    LoadAuthorityItemsFromXmlText(GetItems().get(), text, true);
    return S_OK;
}

QString TAuthoritySet::GetHint()
{
    Ref<IInterfaceList> items = GetItems();
    const int count = items->GetCount();
    if (count == 0)
        return {};
    auto captionOf = [](const Ref<IInterface> &item) {
        Ref<IElement> e = query<IElement>(item);
        return e ? e->GetCaption() : QString();
    };
    QString hint = captionOf(items->Get(0));
    // The first caption is shown even if its row is not filled; of the rest, only rows 1 to 3 are
    // looked at. With six items of which 1 and 3 are filled, the hint is the captions of 0, 1 and
    // 3, then "...".
    for (int i = 1; i <= std::min(count - 1, 3); ++i) {
        Ref<IRow> row = query<IRow>(items->Get(i));
        if (row && row->IsFilled())
            hint += QLatin1Char(',') + captionOf(items->Get(i));
    }
    if (count > 3)
        hint += QStringLiteral("...");
    return hint;
}

QString TAuthoritySet::GetColCaption(int column)
{
    static const char *const captions[] = {"项", "A", "B", "C", "D", "E", "F", "G"};
    return column >= 0 && column < 8 ? QString::fromUtf8(captions[column]) : QString();
}

Ref<IRow> TAuthoritySet::GetRow(int index)
{
    Ref<IInterfaceList> items = GetItems();
    if (index < 0 || index >= items->GetCount())
        return {};
    return query<IRow>(items->Get(index));
}

QVariant TAuthoritySet::GetCellValue(int column, int row)
{
    Ref<IRow> r = GetRow(row);
    return r ? r->GetColValue(column) : QVariant();
}

void TAuthoritySet::SetCellValue(int column, int row, const QVariant &value)
{
    if (Ref<IRow> r = GetRow(row))
        r->SetColValue(column, value);
}

int TAuthoritySet::GetCellFlags(int column, int row)
{
    Ref<IRow> r = GetRow(row);
    return r ? r->GetColFlags(column) : cfText;
}

HResult TAuthoritySet::SaveToXmlNode(QDomElement &node)
{
    QDomDocument doc;
    node = doc.createElement(QStringLiteral("Authorityset"));
    doc.appendChild(node);
    Ref<IInterfaceList> items = GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        Ref<IRow> row = query<IRow>(items->Get(i));
        Ref<IXmlNodeAble> xml = query<IXmlNodeAble>(items->Get(i));
        // Only filled rows get a node, unlike the tagged text, which also writes items with an
        // empty mask.
        if (!row || !xml || !row->IsFilled())
            continue;
        QDomElement child;
        // The item made its node outside this document, so a deep copy that belongs to doc is
        // appended.
        if (xml->SaveToXmlNode(child) == S_OK && !child.isNull())
            node.appendChild(doc.importNode(child, true));
    }
    return S_OK;
}

QString TAuthoritySet::CellsAsText()
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < GetColCount(); ++c)
        header.append(GetColCaption(c));
    lines.append(header.join(QLatin1Char('\t')));
    for (int r = 0; r < GetRowCount(); ++r) {
        Ref<IRow> row = GetRow(r);
        if (!row)
            continue;
        QStringList cells;
        for (int c = 0; c < GetColCount(); ++c) {
            const QString caption = row->GetColCaption(c);
            const QVariant v = row->GetColValue(c);
            // A cell's text is its caption, not its value. A checked cell with caption X gives
            // "√X", an unchecked one just "X".
            cells.append(v.typeId() == QMetaType::Bool && !caption.isEmpty()
                             ? (v.toBool() ? QStringLiteral("√") : QString()) + caption
                             : caption);
        }
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return lines.join(QStringLiteral("\r\n"));
}

HResult TAuthoritySet::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    // Stored before the context is tested, so it is replaced even when no entries are added.
    onChanged_ = std::move(onChanged);
    if (context != IHtmlAble::IID && context != IRowSet::IID)
        return S_OK;
    // The menu command holds the set weakly, so an open menu does not keep it alive; the set is
    // locked again when the command runs.
    WeakRef<IRowSet> weak(static_cast<IRowSet *>(this));
    items << MenuCommand(QStringLiteral("复制(&C)"),
                         [weak] {
                             Ref<IRowSet> set = weak.lock();
                             if (!set || !QGuiApplication::clipboard())
                                 return;
                             QGuiApplication::clipboard()->setText(
                                 static_cast<TAuthoritySet *>(set.get())->CellsAsText());
                         })
          << MenuSeparator() << MenuCommand(QStringLiteral("用Microsoft Excel 分析(&E)"), {})
          << MenuCommand(QStringLiteral("用Microsoft Word 发布(&P)"), {});
    return S_OK;
}

bool TAuthoritySet::getInterface(const Guid &iid, void **out)
{
    // The painter works on this set through a plain pointer; as a member it cannot outlive the
    // set.
    if (iid == ICellPainter::IID)
        return delegateTo(
            painter_, [this] { return std::make_unique<TRowCollectionOP>(static_cast<IRowSet *>(this)); },
            iid, out);
    return answerInterfaces<IRowSet, IRowSource, IAccountBookSyntax, ISumAble, IXmlNodeAble,
                            IAuthorityXmlText, ITextHashAble, IContextMenuAble>(this, iid, out) ||
           TAggregateParentUniqueElement::getInterface(iid, out);
}

} // namespace zq
