#pragma once
// What a folder of the tree (a simple folder or a collection) holds, loaded first, and the
// captions of such items: how the tests read the tree, the drafts and the today folder.
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include "framework/comm/ElementIntf.h"
#include "framework/comm/UniqueElement.h"

namespace zq::test {

inline QList<Ref<IInterface>> ItemsOf(IInterface *folder)
{
    QList<Ref<IInterface>> out;
    EXPECT_EQ(EnsureElementLoaded(folder, nullptr), S_OK);
    // Tree nodes are simple folders; the drafts folder is a collection with a page.
    Ref<IInterfaceList> items;
    if (Ref<ISimpleFolder> f = query<ISimpleFolder>(folder))
        items = f->GetItems();
    else if (Ref<ICollection> c = query<ICollection>(folder))
        items = c->GetItems();
    for (int i = 0; items && i < items->GetCount(); ++i)
        out << items->Get(i);
    return out;
}

inline QStringList CaptionsOf(const QList<Ref<IInterface>> &elements)
{
    QStringList out;
    for (const auto &e : elements)
        out << query<IElement>(e)->GetCaption();
    return out;
}

inline QStringList CaptionsOf(IInterface *folder)
{
    return CaptionsOf(ItemsOf(folder));
}

} // namespace zq::test
