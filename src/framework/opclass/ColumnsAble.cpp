/*
 * Keeps the column layout of a list: which source columns are shown, in what order and under which
 * captions, and by which column the rows are sorted. EnsureColumns is the way in: it takes the
 * saved layout if there is one and the default of the source otherwise, and does nothing once
 * Loaded is set. Callers speak of columns by display position, which a lazily built map turns into
 * an entry and its absolute index. Saved layouts are texts of tagged values in one process-wide
 * store, keyed by class, and are laid over a freshly built default. The menu items change the
 * layout directly, while the design editor works on a copy that Accept hands back.
 */
#include "ColumnsAble.h"

#include "framework/comm/MenuItems.h"

namespace zq {

// ---- Store ------------------------------------------------------------------------------------

namespace {
TColumnLayoutStore defaultStore;
// Not owned: whoever installs a store keeps it alive while it is installed. Null brings
// defaultStore back into use.
TColumnLayoutStore *installedStore = nullptr;
TDesignColumnsHandler designHandler;

const QString kCrLf = QStringLiteral("\r\n");

// Lines as a string list reads a text: CR, LF or CR LF end a line; an empty last line does
// not count.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << line;
            line.clear();
            // CR LF is one line end, so "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives
            // just "a".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Captions are escaped so that a caption holding a tag of the format cannot cut the value;
// unescaped texts of older layouts read the same unless they hold an entity.
QString escapeValue(const QString &text)
{
    QString out = text;
    // The ampersand goes first; after the others it would escape their entities again, and "<"
    // would end as "&amp;lt;".
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

QString unescapeValue(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // The ampersand comes last, mirroring escapeValue: a caption that really holds "&lt;" is
    // stored as "&amp;lt;" and must come back as "&lt;", not as "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

} // namespace

bool TColumnLayoutStore::ReadColumnLayout(const QString &name, QString &text)
{
    // Names are folded to lower case here as in writing and deleting, so case never separates two
    // layouts. Without an entry, text stays untouched.
    auto it = values_.constFind(name.toLower());
    if (it == values_.constEnd())
        return false;
    text = *it;
    return true;
}

void TColumnLayoutStore::WriteColumnLayout(const QString &name, const QString &text)
{
    values_.insert(name.toLower(), text);
}

void TColumnLayoutStore::DeleteColumnLayout(const QString &name)
{
    values_.remove(name.toLower());
}

TColumnLayoutStore &ColumnLayoutStore()
{
    return installedStore ? *installedStore : defaultStore;
}

void SetColumnLayoutStore(TColumnLayoutStore *store)
{
    installedStore = store;
}

void SetDesignColumnsHandler(TDesignColumnsHandler handler)
{
    designHandler = std::move(handler);
}

// ---- TColumnsAbleOp ---------------------------------------------------------------------------

TColumnsAbleOp::TColumnsAbleOp(IInterface *controller) : TContainedObject(controller)
{
    // GetOptionKey depends on one of these two; with neither, the key of the saved layout would be
    // empty.
    Q_ASSERT_X(query<IParentUniqueElement>(controller) || dynamic_cast<TInterfacedObject *>(controller),
               "TColumnsAbleOp", "the controller must name its class");
}

bool TColumnsAbleOp::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IColumnsAble, IContextMenuAble, ISynchronizationAble, IXmlAttrObject,
                            IXmlTextAble>(this, iid, out) ||
           TContainedObject::getInterface(iid, out);
}

void TColumnsAbleOp::SetColumns(const TCellColumns &columns)
{
    Columns = columns;
    columnsChanged();
    // An empty list counts as not loaded, so the next EnsureColumns looks for a layout again.
    Loaded = !Columns.isEmpty();
}

bool TColumnsAbleOp::GetColumnVisible(int index)
{
    return index >= 0 && index < Columns.size() && Columns[index].Visible;
}

void TColumnsAbleOp::SetColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= Columns.size())
        return;
    Columns[index].Visible = visible;
    columnsChanged();
}

// visibleEntries_[d] is the entry shown at display position d. With entries shown, hidden, shown
// it becomes {0, 2}: position 1 leads to entry 2, and position 2 has no entry.
void TColumnsAbleOp::rebuildMap()
{
    visibleEntries_.clear();
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Visible)
            visibleEntries_.push_back(i);
    mapValid_ = true;
}

int TColumnsAbleOp::EntryOfDisplay(int displayIndex)
{
    if (!mapValid_)
        rebuildMap();
    if (displayIndex < 0 || size_t(displayIndex) >= visibleEntries_.size())
        return -1;
    return visibleEntries_[size_t(displayIndex)];
}

int TColumnsAbleOp::DisplayToAbsolute(int displayIndex)
{
    const int e = EntryOfDisplay(displayIndex);
    // A position without a column answers 0, the same as absolute column 0; ask EntryOfDisplay
    // where the two must be told apart.
    return e < 0 ? 0 : Columns[e].AbsoluteIndex;
}

int TColumnsAbleOp::GetVisibleCount()
{
    if (!mapValid_)
        rebuildMap();
    return int(visibleEntries_.size());
}

// SortColumn is an absolute index, so its display position is found by counting the visible
// entries before it. With absolute indexes in the order 2, 0, 1, the middle one hidden and
// SortColumn 1, the answer is 1. A hidden sort column gives -1.
int TColumnsAbleOp::GetSortDisplayIndex()
{
    if (SortColumn < 0 || SortColumn >= Columns.size())
        return -1;
    int display = 0;
    for (const TCellColumn &c : Columns) {
        if (c.AbsoluteIndex == SortColumn)
            return c.Visible ? display : -1;
        if (c.Visible)
            ++display;
    }
    return -1;
}

void TColumnsAbleOp::SortByDisplayColumn(int displayIndex)
{
    const int e = EntryOfDisplay(displayIndex);
    if (e >= 0)
        SetSortColumn(Columns[e].AbsoluteIndex);
}

// Choosing the newest column again flips the state between 1 and 2; another column starts at 1 and
// goes to the front. Choosing 3, 3, 5, 3 leaves the history {3, 5, 3} with state 1. Default
// layouts set SortColumn without touching the history, so the first choice after them starts at 1
// even for the column already sorted by.
void TColumnsAbleOp::SetSortColumn(int absIndex)
{
    SortColumn = absIndex;
    if (SortHistory.isEmpty()) {
        SortHistory = {absIndex};
        SortState = 1;
    } else if (SortHistory.first() == absIndex) {
        SortState = SortState == 1 ? 2 : 1;
    } else {
        // Older entries stay, also one for the same column: the history is the key list.
        SortState = 1;
        SortHistory.prepend(absIndex);
    }
}

QString TColumnsAbleOp::GetPrintSumCaption()
{
    // PrintSumColumn is an absolute index, so the match survives reordering. The source caption is
    // used, not the display caption.
    for (const TCellColumn &c : Columns)
        if (c.AbsoluteIndex == PrintSumColumn)
            return c.Caption;
    return QStringLiteral("合计");
}

HResult TColumnsAbleOp::LoadSavedColumns()
{
    const HResult r = LoadFromOptions();
    Loaded = r == S_OK;
    return r;
}

// Loaded is set only on S_OK. A source that has no columns yet answers S_FALSE, and the next call
// tries again.
HResult TColumnsAbleOp::EnsureColumns()
{
    if (Loaded)
        return S_OK;
    if (LoadSavedColumns() == S_OK)
        return S_OK;
    const HResult r = LoadDefaultColumns();
    Loaded = r == S_OK;
    return r;
}

void TColumnsAbleOp::ShowAllColumns()
{
    for (TCellColumn &c : Columns)
        c.Visible = true;
    columnsChanged();
}

// Reuses the columns the target already has: with 5 in the target and 3 visible, the first three
// get new captions and the last two are deleted. The result is that of EnsureColumns; the target
// is adjusted even when that failed.
HResult TColumnsAbleOp::ApplyToListColumns(TListColumnsTarget &columns)
{
    const HResult r = EnsureColumns();
    const int n = GetVisibleCount();
    for (int d = 0; d < n; ++d) {
        const QString caption = GetDisplayCaption(d);
        if (d < columns.ColumnCount())
            columns.SetColumnCaption(d, caption);
        else
            columns.AddColumn(caption);
    }
    // Ends only because DeleteLastColumn is expected to lower ColumnCount by each call.
    while (columns.ColumnCount() > n)
        columns.DeleteLastColumn();
    return r;
}

QString TColumnsAbleOp::GetDisplayCaption(int displayIndex)
{
    const int e = EntryOfDisplay(displayIndex);
    if (e < 0)
        return {};
    return TDesignColumnsEditor::EntryText(Columns[e]);
}

// The key names the class and not the object, so lists that answer the same class name share one
// saved layout.
QString TColumnsAbleOp::GetOptionKey()
{
    if (auto parent = query<IParentUniqueElement>(controller()))
        return parent->GetClassType();
    // Plain collections (simple folders, managers) name their class without that interface.
    auto *object = dynamic_cast<TInterfacedObject *>(controller());
    return object ? object->className() : QString();
}

void TColumnsAbleOp::fireChange()
{
    if (OnChange)
        OnChange();
}

TMenuItem TColumnsAbleOp::columnItem(int index, const QString &caption, bool enabled)
{
    TMenuItem item;
    item.Caption = caption;
    item.Checkable = true;
    // The index must be valid when the item is built. When the item runs, SetColumnVisible checks
    // it again, as the layout may have become shorter by then.
    item.Checked = Columns[index].Visible;
    item.Data = index;
    item.Enabled = enabled;
    // The items may outlive the list: they act only while it lives.
    WeakRef<IInterface> owner(controller());
    item.Run = [this, owner, index](bool checked) {
        // The strong reference holds the controller until the change has been reported, even if
        // the change drops the last other reference.
        if (Ref<IInterface> alive = owner.lock()) {
            SetColumnVisible(index, checked);
            fireChange();
        }
    };
    return item;
}

void TColumnsAbleOp::appendShowItems(TMenuItemDynArray &items)
{
    WeakRef<IInterface> owner(controller());
    items << MenuCommand(QStringLiteral("显示所有列(&A)"), [this, owner] {
        if (Ref<IInterface> alive = owner.lock()) {
            ShowAllColumns();
            fireChange();
        }
    }) << MenuCommand(QStringLiteral("重置显示列(&D)"), [this, owner] {
        if (Ref<IInterface> alive = owner.lock()) {
            ResetToDefault();
            fireChange();
        }
    }) << MenuCommand(QStringLiteral("自定义显示列(&O)"), [this, owner] {
        // Reports a change only for 0, the accepted result; without a handler DesignColumns
        // answers 1 and nothing is reported.
        if (Ref<IInterface> alive = owner.lock())
            if (DesignColumns() == 0)
                fireChange();
    });
}

HResult TColumnsAbleOp::BuildColumnsMenu(TMenuItemDynArray &items, TNotifyEvent onChange)
{
    EnsureColumns();
    // There is one handler per layout, read when an item runs. Building another menu therefore
    // redirects the items of earlier menus to the new handler.
    OnChange = std::move(onChange);
    WeakRef<IInterface> owner(controller());
    // The first entry is listed but disabled, because it must stay visible.
    for (int i = 0; i < Columns.size(); ++i)
        items.append(columnItem(i, TDesignColumnsEditor::EntryText(Columns[i]), i != 0));
    items.append(MenuSeparator());

    TMenuItem sum = SubMenu(QStringLiteral("设定打印合计列"), {});
    sum.Exclusive = true;
    for (int i = 0; i < Columns.size(); ++i) {
        TMenuItem item;
        item.Caption = TDesignColumnsEditor::EntryText(Columns[i]);
        item.Checkable = true;
        item.Checked = Columns[i].AbsoluteIndex == PrintSumColumn;
        item.Data = i;
        item.Run = [this, owner, i](bool) {
            if (Ref<IInterface> alive = owner.lock()) {
                // The layout may have shrunk since the menu was built.
                if (i < Columns.size())
                    PrintSumColumn = Columns[i].AbsoluteIndex;
                fireChange();
            }
        };
        sum.Children << item;
    }
    items.append(sum);
    items.append(MenuSeparator());
    appendShowItems(items);
    return S_OK;
}

HResult TColumnsAbleOp::GetMenuItems(TMenuItemDynArray &items, const Guid &, TNotifyEvent onChanged)
{
    return BuildColumnsMenu(items, std::move(onChanged));
}

void TColumnsAbleOp::ResetToDefault()
{
    LoadDefaultColumns();
    // The saved text has to go too, or the next load from the store would bring the old layout
    // back.
    ColumnLayoutStore().DeleteColumnLayout(GetOptionKey());
}

int TColumnsAbleOp::DesignColumns()
{
    EnsureColumns();
    return designHandler ? designHandler(*this) : 1;
}

HResult TColumnsAbleOp::Synchronize(int direction, IProgressTaskCallback *)
{
    // Leaves Loaded as it is; LoadSavedColumns is the call that also records the result there.
    if (direction == 0)
        return LoadFromOptions();
    if (direction == 1)
        return SaveToOptions();
    return S_FALSE;
}

// These names are the tags of the saved text: renaming one makes its value in existing layouts
// unreadable. Their order matters as well, since LoadFromXmlText applies the values by rising
// index.
QString TColumnsAbleOp::GetAttrName(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("AbsoluteIndexSequence");
    case 1:
        return QStringLiteral("DisplayCaptions");
    case 2:
        return QStringLiteral("Captions");
    case 3:
        return QStringLiteral("VisibleSet");
    }
    return {};
}

QVariant TColumnsAbleOp::GetAttrValue(int index)
{
    QStringList parts;
    switch (index) {
    case 0:
        for (const TCellColumn &c : Columns)
            parts << QString::number(c.AbsoluteIndex);
        return parts.join(kCrLf);
    case 1:
        for (const TCellColumn &c : Columns)
            parts << c.DisplayCaption;
        return parts.join(kCrLf);
    case 2:
        for (const TCellColumn &c : Columns)
            parts << c.Caption;
        return parts.join(kCrLf);
    case 3: {
        // Only the first 32 entries can be marked.
        uint32_t set = 0;
        // Bit i stands for the entry at position i, not for its absolute index: shown, hidden,
        // shown gives 1 + 4 = 5. With entry 31 visible the number is negative, and the cast back
        // to unsigned in SetAttrValue restores the bits.
        for (int i = 0; i < Columns.size() && i < 32; ++i)
            if (Columns[i].Visible)
                set |= 1u << i;
        return int32_t(set);
    }
    }
    return {};
}

void TColumnsAbleOp::SetAttrValue(int index, const QVariant &value)
{
    if (value.isNull() && index != 1)
        return;
    const QString text = value.toString();
    switch (index) {
    case 0: {
        // The numbers must be a permutation of 0 to n-1. Everything is checked before Columns is
        // touched, so a text saved for another number of columns, or one with a duplicate, leaves
        // the order alone.
        const QStringList lines = splitLines(text);
        QList<int> numbers;
        for (const QString &line : lines) {
            bool ok = false;
            const int n = line.toInt(&ok);
            if (!ok)
                return;
            numbers << n;
        }
        if (numbers.size() != Columns.size())
            return;
        QList<bool> seen(numbers.size(), false);
        for (int n : numbers) {
            if (n < 0 || n >= numbers.size() || seen[n])
                return;
            seen[n] = true;
        }
        TCellColumns reordered;
        // The numbers pick from the current order, which gives the saved order only if Columns is
        // still in source order: A, B, C with 2, 0, 1 becomes C, A, B.
        for (int n : numbers)
            reordered << Columns[n];
        Columns = reordered;
        columnsChanged();
        return;
    }
    case 1: {
        const QStringList lines = splitLines(text);
        if (lines.size() != Columns.size())
            return;
        // Captions go by position, so the saved order must already be in place.
        for (int i = 0; i < lines.size(); ++i)
            Columns[i].DisplayCaption = lines[i];
        return;
    }
    case 2:
        return; // captions come from the source
    case 3: {
        bool ok = false;
        const int set = text.trimmed().toInt(&ok);
        if (!ok)
            return;
        // The bound keeps the shift within 32 bits; entries from position 32 on come out hidden.
        for (int i = 0; i < Columns.size(); ++i)
            Columns[i].Visible = i < 32 && (uint32_t(set) >> i & 1u);
        columnsChanged();
        return;
    }
    }
}

QString TColumnsAbleOp::SaveToXmlText()
{
    QStringList parts;
    for (int i = 0; i < GetAttrCount(); ++i) {
        const QString name = GetAttrName(i);
        // Both arguments are filled in by one call, so a caption that itself holds "%1" is not
        // replaced a second time.
        parts << QStringLiteral("<%1>%2</%1>").arg(name, escapeValue(GetAttrValue(i).toString()));
    }
    return parts.join(kCrLf);
}

// Expects Columns in source order, as LoadDefaultColumns leaves them. The order is applied first
// because the other values count by position: with A, B, C, the order 2, 0, 1 and the set 5, C and
// B are shown and A is hidden.
HResult TColumnsAbleOp::LoadFromXmlText(const QString &text)
{
    for (int i = 0; i < GetAttrCount(); ++i) {
        const QString name = GetAttrName(i);
        const QString open = QStringLiteral("<%1>").arg(name);
        const QString close = QStringLiteral("</%1>").arg(name);
        QString value;
        // A missing tag leaves value empty, which SetAttrValue turns down by its count and number
        // checks, so that part of the layout keeps its default.
        const qsizetype a = text.indexOf(open);
        if (a >= 0) {
            const qsizetype from = a + open.size();
            const qsizetype b = text.indexOf(close, from);
            if (b >= 0)
                value = unescapeValue(text.mid(from, b - from));
        }
        SetAttrValue(i, value);
    }
    return S_OK;
}

HResult TColumnsAbleOp::LoadFromOptions()
{
    QString text;
    // S_FALSE means that nothing is saved for this class, and sends EnsureColumns on to the
    // default.
    if (!ColumnLayoutStore().ReadColumnLayout(GetOptionKey(), text))
        return S_FALSE;
    // A source without columns yet keeps the layout unloaded, so that it is built once the
    // source has them.
    const HResult r = LoadDefaultColumns();
    if (r != S_OK)
        return r;
    // Parts of the text that no longer fit the source are skipped and still end in S_OK, with the
    // default in their place.
    LoadFromXmlText(text);
    return S_OK;
}

HResult TColumnsAbleOp::SaveToOptions()
{
    ColumnLayoutStore().WriteColumnLayout(GetOptionKey(), SaveToXmlText());
    return S_OK;
}

// ---- Default layouts --------------------------------------------------------------------------

HResult TDesignAbleCellsetColumnsAbleOp::LoadDefaultColumns()
{
    // Without a cell set the present layout stays as it is; a cell set with no columns empties it
    // and answers S_FALSE.
    auto source = query<IDesignAbleCellset>(controller());
    if (!source)
        return E_FAIL;
    const int n = source->GetColumnCount();
    TCellColumns columns;
    columns.reserve(n);
    for (int i = 0; i < n; ++i) {
        TCellColumn c;
        c.Caption = source->GetColumnCaption(i);
        c.Visible = !source->IsColumnHidden(i);
        c.AbsoluteIndex = i;
        // An entry keeps the display caption the entry at its position had.
        if (i < Columns.size())
            c.DisplayCaption = Columns[i].DisplayCaption;
        columns << c;
    }
    Columns = columns;
    columnsChanged();
    // The sort of the source replaces the present one, while SortHistory is kept.
    SortColumn = source->GetDefaultSortColumn();
    SortState = source->GetDefaultSortState();
    return n > 0 ? S_OK : S_FALSE;
}

HResult TMutiColumnsAbleOp::LoadDefaultColumns()
{
    if (Mode < 0 || Mode >= Modes.size() || !Modes[Mode])
        return S_FALSE;
    // The chosen mode builds its own default, and this layout takes over a copy of its columns and
    // sort. Later changes here do not reach the mode.
    const Ref<IColumnsAble> &mode = Modes[Mode];
    const HResult r = mode->LoadDefaultColumns();
    Columns = mode->GetColumns();
    columnsChanged();
    SortColumn = mode->GetSortColumn();
    SortState = mode->GetSortState();
    return r;
}

void TMutiColumnsAbleOp::SetMode(int mode)
{
    if (mode == Mode)
        return;
    Mode = mode;
    // The columns of the previous mode stay in place until the next EnsureColumns builds the new
    // ones.
    Loaded = false;
}

// ---- Design dialog logic ----------------------------------------------------------------------

QString TDesignColumnsEditor::EntryText(const TCellColumn &entry)
{
    return entry.DisplayCaption.isEmpty() ? entry.Caption : entry.DisplayCaption;
}

void TDesignColumnsEditor::SetChecked(int index, bool checked)
{
    if (index >= 0 && index < Entries.size())
        Entries[index].Visible = checked;
    // The first column cannot be hidden.
    if (!Entries.isEmpty())
        Entries[0].Visible = true;
}

bool TDesignColumnsEditor::MoveUp(int index)
{
    if (index <= 0 || index >= Entries.size())
        return false;
    // Entries and Texts run in parallel by index, so each move must swap both.
    Entries.swapItemsAt(index, index - 1);
    Texts.swapItemsAt(index, index - 1);
    return true;
}

bool TDesignColumnsEditor::MoveDown(int index)
{
    if (index < 0 || index + 1 >= Entries.size())
        return false;
    Entries.swapItemsAt(index, index + 1);
    Texts.swapItemsAt(index, index + 1);
    return true;
}

void TDesignColumnsEditor::Reload()
{
    // Edits go to Entries and reach the layout only through Accept.
    Entries = layout_.GetColumns();
    Texts.clear();
    for (const TCellColumn &c : Entries)
        Texts << EntryText(c);
}

void TDesignColumnsEditor::SystemDefault()
{
    // Unlike the other edits this acts on the layout at once. The saved text is left alone until
    // Accept is called with asDefault.
    layout_.LoadDefaultColumns();
    Entries = layout_.GetColumns();
    Texts.clear();
    for (const TCellColumn &c : Entries)
        Texts << c.Caption;
}

bool TDesignColumnsEditor::Rename(int index, const QString &text)
{
    if (index < 0 || index >= Entries.size())
        return false;
    // An empty text clears the display caption, after which EntryText answers the source caption
    // again.
    Entries[index].DisplayCaption = text;
    Texts[index] = text;
    return true;
}

int TDesignColumnsEditor::Accept(bool asDefault)
{
    // The entries must be in the layout before SaveToOptions, which writes the layout's own
    // columns. The 0 returned is the value the menu takes as accepted.
    layout_.SetColumns(Entries);
    if (asDefault)
        layout_.SaveToOptions();
    return 0;
}

} // namespace zq
