/*
 * Loads a page from disk through the overridable TransformHtml.
 */
#include "PageElement.h"

#include "Html.h"

namespace zq {

TDynHtmlPageElement::TDynHtmlPageElement(const QString &fileName) : FileName(fileName)
{
    SetID(NewID());
}

HResult TDynHtmlPageElement::DoLoad()
{
    QString text;
    const HResult read = LoadFileToString(FileName, text);
    // Drops any partial text, so the transformation starts from an empty string.
    if (read != S_OK)
        text.clear();
    TransformHtml(text, PageText);
    return read;
}

HResult TDynHtmlPageElement::Synchronize(int direction, IProgressTaskCallback *)
{
    // Directions other than 0 do nothing.
    return direction == 0 ? Reload() : S_FALSE;
}

} // namespace zq
