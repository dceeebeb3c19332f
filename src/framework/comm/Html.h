#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "CellText.h"
#include "HResult.h"
#include "ResourceLibrary.h"

namespace zq {

// "<STYLE>...</STYLE>" with the style sheet common to every page and list export.
QString GetHtmlStyle();

// The complete page around an element's HTML body, as shown in the page view.
QString MakeHtmlPage(const QString &body);

// The text of the "HTML Format" clipboard entry: a header with the byte offsets of the page and
// of the fragment, counted in the UTF-8 form into which the caller converts the whole text.
QString MakeHtmlClipboardData(const QString &fragment, const QString &head);

// One list cell as a "Div" that Excel reads with its number format; flags are the cell flags.
QString FormatCellExcelHtml(CellFlags cellFlags, const QVariant &value);

// Whole file as text (UTF-8); S_OK, or E_FAIL with the text unchanged when it cannot be read.
HResult LoadFileToString(const QString &fileName, QString &text);

// Markup that the program built itself (a table of escaped cells, a link it composed) and
// that may go into a template as it is.
struct HtmlMarkup
{
    QString html;
};

// Fills a page template's positional placeholders. Every text argument is record data and is
// escaped for HTML; only the template's own markup, and arguments given as HtmlMarkup, are markup.
QString FillHtmlTemplate(const QString &htmlTemplate, const QVariantList &args);

} // namespace zq

Q_DECLARE_METATYPE(zq::HtmlMarkup)
