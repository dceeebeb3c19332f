#pragma once
// Functions that turn lists of elements into search results, caption lists and link tables.
#include "ElementIntf.h"
#include "LifeIntf.h"

namespace zq {

// One line of a caption list and the element it stands for.
struct TStringObject
{
    QString Text;
    Ref<IInterface> Object;
};

// Searches every manager that offers ISearchAble and appends the hits in order; managers without
// it are skipped. The progress task ("搜索单据") is reported at most every 100 ms; a cancel stops
// the search with the hits found so far. Answers 0.
HResult SearchDocuments(IInterfaceList *managers, const QString &text, bool fuzzy,
                        IProgressTaskCallback *progress, Ref<IInterfaceList> &results);

// One line per child: its caption with its IElement, or "未知" with the child itself.
void CollectionToStrings(ICollection *collection, QList<TStringObject> &strings);

// The link table of a list, with the head cells "标题" and "类型"; texts are escaped.
HResult ElementListToHtmlTable(IInterfaceList *list, QString &html);

} // namespace zq
