#pragma once
// Element paths: "." separated components, the first a top element's GUID string, each further
// one "items[...]" (a record or document) or "folders[...]" (a sub-folder) with a GUID string,
// and the "vantis:" links that carry them inside HTML pages.
#include <optional>

#include <QString>
#include <QStringList>

#include "Guid.h"
#include "ElementIntf.h"

namespace zq {

struct IHrefElement;

inline const QString ElementLinkScheme = QStringLiteral("vantis:");
inline const QString ItemsKeyword = QStringLiteral("ITEMS");
inline const QString FoldersKeyword = QStringLiteral("FOLDERS");

// "%s.items[%s]" and "%s.folders[%s]" of a parent path and a child's GUID.
QString ItemsPath(const QString &parentPath, const Guid &child);
QString FoldersPath(const QString &parentPath, const Guid &child);
// "vantis:%s".
QString ElementLink(const QString &path);

// When url starts with the link scheme in any letter case ("vantis:", "Vantis:"), the path
// behind it (percent-encoding undone); nullopt otherwise.
std::optional<QString> PathFromElementLink(const QString &url);

// Cuts a path into components: runs of "." outside quotes separate; dots left inside quotes
// are dropped; each component is trimmed of blanks and control characters; empty ones vanish.
QStringList SplitElementPath(const QString &path);

// True when the component contains the keyword ("ITEMS", "FOLDERS") in any letter case.
bool ComponentHasKeyword(const QString &component, const QString &keyword);
// The GUID between the first "[" and the first "]" after it; nullopt when missing or malformed.
std::optional<Guid> ComponentGuid(const QString &component);

// "<A href="vantis:%0:s" title="%1:s">%2:s</A>" with the element's path, its hint and text.
// Hint and text are HTML-escaped: they carry record data.
QString MakeElementLink(IHrefElement *element, const QString &text);

} // namespace zq
