#pragma once
// How an account book, which lies below the documents, turns stored line-set texts into line
// sets and makes price guides. The documents library installs the services at start-up; until
// then the book answers empty sets, no guide and no stock rows.
#include <functional>

#include "AccountBookIntf.h"
#include "DocumentIntf.h"

namespace zq {

struct TWareSetServices
{
    // A new set of the kind's line class attached to the book (cellSet: for display, otherwise
    // for editing), loaded from text; text that does not parse gives an empty set.
    std::function<Ref<IWareSet>(ISqlAccountBookElement *book, const QString &xml, const Guid &kind,
                                bool cellSet)>
        LoadWareSet;
    // The legacy text read into a set of the kind's line class and written in the current form.
    std::function<bool(ISqlAccountBookElement *book, const QString &legacyXml, const Guid &kind,
                       Currency &total, QString &xml)>
        UpgradeWareSet;
    // A filled price guide, or null when filling fails.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book, IWareElement *ware, IOrganElement *organ,
                                  const Guid &kind)>
        NewPriceGuide;
    // A part's assembly model (its stored lines) loaded into set, a new general set when null,
    // each quantity multiplied by factor.
    std::function<HResult(ISqlAccountBookElement *book, const QString &xml, Ref<IWareSet> &set, float factor)>
        LoadAssemblyModel;
};

const TWareSetServices &WareSetServices();
void SetWareSetServices(const TWareSetServices &services);

} // namespace zq
