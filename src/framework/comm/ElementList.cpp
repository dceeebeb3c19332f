/*
 * Turns lists of elements into three plainer forms: one merged list of search hits, caption lines
 * and an HTML link table. Each function asks the objects it is given for the interface it needs,
 * and what happens to an object without it differs: the search and the link table pass over it,
 * while the caption list keeps a line for it. No state is kept between calls, and a null input
 * list gives an empty result.
 */
#include "ElementList.h"

#include <QElapsedTimer>

#include "framework/comm/TaskSteps.h"
#include "UniqueElement.h"
#include "NavigationIntf.h"

namespace zq {

HResult SearchDocuments(IInterfaceList *managers, const QString &text, bool fuzzy,
                        IProgressTaskCallback *progress, Ref<IInterfaceList> &results)
{
    results = newInterfaceList();
    if (progress)
        progress->BeginTask(QStringLiteral("搜索单据"));
    QElapsedTimer clock;
    clock.start();
    // Set far enough back that the first manager asked is reported at once: at 0 ms the difference
    // is already 1000.
    qint64 last = -1000;
    const int count = managers ? managers->GetCount() : 0;
    ForEachInSteps(progress, count, [&](int i) {
        auto search = query<ISearchAble>(managers->Get(i));
        if (!search)
            return true;
        if (progress) {
            const qint64 now = clock.elapsed();
            if (now - last > 100) {
                progress->SetProgress(i, count - 1, search->GetCaption());
                last = now;
                // A cancel is looked for only when progress is reported, so at most every 100 ms;
                // returning false ends the walk, while true goes on to the next manager.
                if (progress->IsCancelled())
                    return false;
            }
        }
        Ref<IInterface> found;
        // The answer of Search is not looked at: a manager counts only if what it left in found is
        // a collection.
        search->Search(text, fuzzy, found, progress);
        auto collection = query<ICollection>(found);
        if (!collection)
            return true;
        // Must come before GetItems, which does not load the children on demand.
        EnsureElementLoaded(found.get(), progress);
        if (Ref<IInterfaceList> items = collection->GetItems())
            for (int k = 0; k < items->GetCount(); ++k)
                results->Add(items->Get(k));
        return true;
    });
    // Reached after a cancel as well, so that each BeginTask gets its EndTask.
    if (progress)
        progress->EndTask();
    return S_OK;
}

void CollectionToStrings(ICollection *collection, QList<TStringObject> &strings)
{
    // Cleared before the collection is examined, so a null collection leaves no lines of an
    // earlier call behind.
    strings.clear();
    Ref<IInterfaceList> items = collection ? collection->GetItems() : Ref<IInterfaceList>();
    if (!items)
        return;
    for (int i = 0; i < items->GetCount(); ++i) {
        Ref<IInterface> child = items->Get(i);
        if (auto e = query<IElement>(child))
            strings.append({e->GetCaption(), identity(e.get())});
        else
            strings.append({QStringLiteral("未知"), child});
    }
}

HResult ElementListToHtmlTable(IInterfaceList *list, QString &html)
{
    // The five texts go in through one arg() call, which replaces its markers in a single pass; a
    // caption that itself contains "%1" is therefore left as it is.
    QString rows;
    const int n = list ? list->GetCount() : 0;
    for (int i = 0; i < n; ++i) {
        auto child = query<IHrefElement>(list->Get(i));
        if (!child)
            continue;
        // Captions and hints may be record data.
        rows +=
            QStringLiteral("<TR>                    <TD><A title=\"%1\" href=\"Vantis:%2\"><img border=\"0\" "
                           "align=\"middle\" src=\"%3\">%4</A></TD>             <TD>%5</TD>           ")
                .arg(child->GetHint().toHtmlEscaped(), child->GetHref().toHtmlEscaped(),
                     child->GetImageURL().toHtmlEscaped(), child->GetCaption().toHtmlEscaped(),
                     child->GetTypeCaption().toHtmlEscaped());
    }
    html = QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                          "width=\"100%\"><TR>                    <td class=\"th\">标题</td>     <td "
                          "class=\"th\">类型</td>   %1</TABLE>")
               .arg(rows);
    return S_OK;
}

} // namespace zq
