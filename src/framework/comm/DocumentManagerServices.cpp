/*
 * Keeps two process-wide values, the document manager service and the list of document kinds, each
 * in a function-local static built on first use, so it exists even for code that runs during
 * static initialisation. Setters replace the whole value; lookups by place work on a copy.
 */
#include "DocumentManagerServices.h"

#include <algorithm>

namespace zq {

static TDocumentManagerServices &documentManagerStore()
{
    static TDocumentManagerServices s;
    return s;
}

const TDocumentManagerServices &DocumentManagerServices()
{
    return documentManagerStore();
}

void SetDocumentManagerServices(const TDocumentManagerServices &s)
{
    documentManagerStore() = s;
}

static std::vector<TDocumentKindInfo> &kindInfos()
{
    static std::vector<TDocumentKindInfo> kinds;
    return kinds;
}

const std::vector<TDocumentKindInfo> &DocumentKindInfos()
{
    return kindInfos();
}

void SetDocumentKindInfos(std::vector<TDocumentKindInfo> kinds)
{
    kindInfos() = std::move(kinds);
}

std::vector<TDocumentKindInfo> DocumentKindsByPlace(int TDocumentKindInfo::*place)
{
    std::vector<TDocumentKindInfo> kinds;
    for (const TDocumentKindInfo &kind : DocumentKindInfos())
        if (kind.*place > 0)
            kinds.push_back(kind);
    // Kinds with equal places keep their registry order; places 2, 0, 1 come back as 1, 2.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [place](const auto &a, const auto &b) { return a.*place < b.*place; });
    return kinds;
}

std::vector<TDocumentKindInfo> DocumentKindsInTree()
{
    return DocumentKindsByPlace(&TDocumentKindInfo::TreePlace);
}

} // namespace zq
