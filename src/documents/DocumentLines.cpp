/*
 * Fills a table of callbacks with this layer's builders of line sets and price guides and hands it
 * to SetWareSetServices, so that code which knows just the interfaces can load, upgrade and price
 * a document's lines.
 */
#include "DocumentLines.h"

#include "Price.h"
#include "WareSet.h"
#include "framework/comm/WareSetServices.h"

namespace zq {

void InstallDocumentLines()
{
    TWareSetServices s;
    s.LoadWareSet = [](ISqlAccountBookElement *book, const QString &xml, const Guid &kind, bool cellSet) {
        Ref<TWareSet> set = LoadWareSetText(book, xml, kind, cellSet);
        return Ref<IWareSet>(static_cast<IWareSet *>(set.get()));
    };
    // A result of exactly 1 counts as upgraded; other codes reach the caller as false.
    s.UpgradeWareSet = [](ISqlAccountBookElement *book, const QString &legacy, const Guid &kind,
                          Currency &total,
                          QString &xml) { return UpgradeWareSetText(book, legacy, kind, total, xml) == 1; };
    s.NewPriceGuide = [](ISqlAccountBookElement *, IWareElement *ware, IOrganElement *organ,
                         const Guid &kind) {
        Ref<TPriceguideCollection> guide = NewPriceGuide(ware, organ, kind);
        return guide ? identity(static_cast<ICollection *>(guide.get())) : Ref<IInterface>();
    };
    s.LoadAssemblyModel = LoadAssemblyModelText;
    SetWareSetServices(s);
}

} // namespace zq
