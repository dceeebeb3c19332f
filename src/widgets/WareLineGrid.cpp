/*
 * Turns typed text into parts and writes them onto a grid's lines. ChooseWares looks for one exact
 * part and falls back to the selection dialog; PlaceWares takes that list, fills lines from the
 * current one down, appends rows where the set ends and hands the rows to the grid again. Both
 * return early on missing objects, so a null list from ChooseWares can be passed straight on and
 * places nothing.
 */
#include "WareLineGrid.h"

#include <QKeyEvent>

#include "framework/comm/GlobalProgram.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/TextUtils.h"

namespace zq {

void TWareLineEditor::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && EditStyle() == 1) {
        EditButtonClick();
        return;
    }
    TAdvInplaceEdit::keyPressEvent(event);
}

int ColumnCaptioned(IRowSet *rows, const QString &caption)
{
    for (int c = 0; rows && c < rows->GetColCount(); ++c)
        if (rows->GetColCaption(c) == caption)
            return c;
    return -1;
}

Ref<IWareRow> WareLineAt(IWareSet *set, int index)
{
    Ref<IInterfaceList> items = set ? set->GetItems() : Ref<IInterfaceList>();
    if (!items || index < 0 || index >= items->GetCount())
        return {};
    return query<IWareRow>(items->Get(index));
}

Ref<IInterfaceList> ChooseWares(ISqlAccountBookElement *book, const QString &text)
{
    if (!book || !GlobalProgram)
        return {};
    Ref<IInterfaceList> chosen;
    if (auto zq = query<IZqAccountBookElement>(book); zq && !text.isEmpty()) {
        // The length is counted in GBK bytes, where a Chinese character takes two. A 13-byte text
        // that matches no bar code is still tried as a part number.
        Ref<IWareElement> exact = ToGbk(text).size() == 13 ? zq->GetWareByBarCode(text) : Ref<IWareElement>();
        if (!exact)
            exact = zq->GetWareBySerialCode(text);
        if (exact) {
            chosen = newInterfaceList();
            chosen->Add(identity(exact.get()));
        }
    }
    if (!chosen) {
        Ref<IInterface> folder = book->ResolvePath(GUID_ModuleWare.toString());
        chosen = GlobalProgram->SelectElements(folder.get(), text);
    }
    // An empty selection becomes null, so callers have one case to test.
    return chosen && chosen->GetCount() > 0 ? chosen : Ref<IInterfaceList>();
}

int PlaceWares(TAdvDrawGrid *grid, IWareSet *lines, IInterfaceList *chosen, const QString &typed,
               const TPlaceWaresTexts &texts)
{
    if (!grid || !lines || !chosen)
        return 0;
    Ref<IRowSet> rows = query<IRowSet>(lines);
    const int first = std::max(grid->Row(), 1) - 1;
    const int count = chosen->GetCount();
    Ref<IProgressTaskCallback> progress;
    if (count > 10 && GlobalProgram) {
        progress = GlobalProgram->NewProgressCallback();
        if (progress)
            progress->BeginTask(texts.Task);
    }
    grid->HideEditor();
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        if (Ref<IWareElement> ware = query<IWareElement>(chosen->Get(i))) {
            // Counting by placed, not i, leaves no gap where a chosen element is not a part.
            Ref<IWareRow> line = WareLineAt(lines, first + placed);
            if (!line && rows) {
                Ref<IRow> added;
                rows->AddRow(added);
                line = query<IWareRow>(added);
            }
            if (line)
                line->SetWare(ware.get());
            ++placed;
        }
        if (progress) {
            progress->SetProgress(i, count - 1, texts.Step);
            // Cancelling keeps the parts already placed, and the steps after the loop still run.
            if (progress->IsCancelled())
                break;
        }
    }
    if (progress)
        progress->EndTask();
    // One empty line stays below the filled ones for the next part.
    if (rows) {
        Ref<IInterfaceList> items = lines->GetItems();
        Ref<IWareRow> last =
            items && items->GetCount() ? query<IWareRow>(items->Get(items->GetCount() - 1)) : Ref<IWareRow>();
        // An empty set has no last line, so it gets one here too.
        if (!last || last->GetWare()) {
            Ref<IRow> added;
            rows->AddRow(added);
        }
    }
    grid->SetRowSet(rows);
    grid->UpdateTopLeft();
    const int number = ColumnCaptioned(rows.get(), QStringLiteral("数量")) + 1;
    // With first = 2 a scan moves from grid row 3 to row 4; otherwise the cursor goes to row 3,
    // where the first part went.
    if (placed == 1 && ToGbk(typed).size() == 13) {
        // A scanned bar code: ready for the next one on the next line.
        grid->MoveTo(1, first + 2);
    } else {
        grid->MoveTo(number, first + 1);
        grid->ShowEditor();
        if (QLineEdit *editor = grid->InplaceEditor())
            editor->selectAll();
    }
    return placed;
}

} // namespace zq
