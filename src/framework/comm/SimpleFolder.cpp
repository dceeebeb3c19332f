/*
 * Renders a folder's children as HTML link tables and finds a child for a path component.
 * HrefElementRows makes the rows for both outputs: GetViewContent heads them with a title and
 * column captions through FolderPageHtml, while GetHtml puts them bare into a narrower table.
 * Resolve loads the children before it looks one up, and Synchronize reloads them.
 */
#include "SimpleFolder.h"

#include "ElementPath.h"
#include "GlobalProgram.h"

namespace zq {

QString HrefElementRows(IInterfaceList *items)
{
    QString rows;
    if (!items)
        return rows;
    for (int i = 0; i < items->GetCount(); ++i) {
        auto child = query<IHrefElement>(items->Get(i));
        if (!child)
            continue;
        // The five texts go to one arg call, which fills the placeholders in a single pass, so a
        // caption that itself holds "%1" is left as it is; chained calls would substitute into it.
        rows +=
            QStringLiteral("<TR>                    <TD><A title=\"%1\" href=\"Vantis:%2\"><img border=\"0\" "
                           "align=\"middle\" src=\"%3\">%4</A></TD>             <TD>%5</TD></TR>")
                .arg(child->GetHint().toHtmlEscaped(), child->GetHref().toHtmlEscaped(),
                     child->GetImageURL().toHtmlEscaped(), child->GetCaption().toHtmlEscaped(),
                     child->GetTypeCaption().toHtmlEscaped());
    }
    return rows;
}

QString FolderImageURL()
{
    const QString module = GlobalProgram ? GlobalProgram->GetUIModuleName() : QString();
    return QStringLiteral("res://%1/FOLDER.BMP").arg(module);
}

HResult TVisualSimpleFolder::Resolve(const QString &component, Ref<IInterface> &element)
{
    accessTick_ = GetTickCount();
    if (!ComponentHasKeyword(component, FoldersKeyword))
        return S_OK; // not a folder component: the current element stays
    // Cleared before the look-up, so a malformed or unknown GUID still returns S_OK but with a
    // null element: callers must test the element, not the result.
    element = nullptr;
    const auto id = ComponentGuid(component.toUpper());
    if (!id)
        return S_OK;
    EnsureLoaded();
    if (auto child = FindElementByID(*id, GetItems().get()))
        element = query<IInterface>(child);
    return S_OK;
}

QString FolderPageHtml(const QString &title, IInterfaceList *items)
{
    const QString rows = HrefElementRows(items);
    // The links' column captions head the rows, as in every other list of links.
    const QString head = rows.isEmpty()
                             ? QString()
                             : QStringLiteral("<TR>                    <td class=\"th\">标题</td>     "
                                              "<td class=\"th\">类型</td>   </TR>");
    // The rows carry children's captions, so they too are filled in by one arg call. An empty
    // folder gets the title row alone, without column captions.
    return QStringLiteral(
               "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" bordercolor=\"#111111\" "
               "width=\"98%\"><TR>                    <td class=\"th\" colspan=\"2\"><font size=+2> "
               "%1</Font></td>    </TR> %2%3</TABLE>")
        .arg(title.toHtmlEscaped(), head, rows);
}

QVariant TVisualSimpleFolder::GetViewContent()
{
    // A folder without a page title of its own is headed by its caption, never by an empty row.
    const QString title = GetPageTitle();
    return FolderPageHtml(title.isEmpty() ? static_cast<IHrefElement *>(this)->GetCaption() : title,
                          GetItems().get());
}

HResult TVisualSimpleFolder::GetHtml(IProgressTaskCallback *, QString &html)
{
    html = QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                          "width=\"90%\">%1</table>")
               .arg(HrefElementRows(GetItems().get()));
    return S_OK;
}

HResult TVisualSimpleFolder::Synchronize(int direction, IProgressTaskCallback *)
{
    // Only direction 0 reloads; any other leaves the children untouched and answers S_FALSE.
    return direction == 0 ? Reload() : S_FALSE;
}

} // namespace zq
