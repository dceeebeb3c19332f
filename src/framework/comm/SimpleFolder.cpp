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
        rows +=
            QStringLiteral("<TR>                    <TD><A title=\"%1\" href=\"Vantis:%2\"><img border=\"0\" "
                           "src=\"%3\">%4</A></TD>             <TD>%5</TD></TR>")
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
    element = nullptr;
    const auto id = ComponentGuid(component.toUpper());
    if (!id)
        return S_OK;
    EnsureLoaded();
    if (auto child = FindElementByID(*id, GetItems().get()))
        element = query<IInterface>(child);
    return S_OK;
}

QVariant TVisualSimpleFolder::GetViewContent()
{
    return QStringLiteral(
               "<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
               "width=\"98%\"><TR>                    <td class=\"th\" colspan=\"2\"><font size=+2> "
               "%1</Font></td>    </TR> %2</TABLE>")
        .arg(GetPageTitle().toHtmlEscaped(), HrefElementRows(GetItems().get()));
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
    return direction == 0 ? Reload() : S_FALSE;
}

} // namespace zq
