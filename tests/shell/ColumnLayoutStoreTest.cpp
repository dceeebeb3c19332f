// Column layouts kept in the options file survive a restart of the program.
#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "framework/opclass/ListItemCollection.h"
#include "shell/Option.h"
#include "shell/ShellAccountBookHost.h"
#include "support/Fakes.h"

using namespace zq;

namespace {

// Builds a fresh list of one row with three columns on each call, so a layout that differs from
// the default order can only have come from the registered store.
Ref<TFilterCollection> newList()
{
    auto rows = newInterfaceList();
    rows->Add(make<zq::test::FakeRow>(QStringList{"名称", "编号", "金额"}, QVariantList{0, 1, 2})->item());
    return TFilterCollection::CreateFromList(rows.get());
}

TEST(ColumnLayoutStoreTest, LayoutRoundTripsThroughTheOptionsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Redirects the ini files into the temporary directory; this has to come before the options
    // objects, because setPath does not affect QSettings objects that already exist.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
    const QString base = QStringLiteral("SOFTWARE\\Quendrix\\zq\\10");
    {
        TOption options(base);
        TOptionColumnLayoutStore store(&options);
        SetColumnLayoutStore(&store);
        auto list = newList();
        TCellColumns cols = list->Layout()->GetColumns();
        // The absolute order 0, 1, 2 becomes 2, 1, 0, so the edits below reach 金额 at position 0
        // and hide 名称 at position 2, leaving two visible columns.
        std::swap(cols[0], cols[2]);
        // The comma and the quotes check that separators inside a caption survive being stored as
        // text.
        cols[0].DisplayCaption = "钱, \"含税\"";
        cols[2].DisplayCaption = "名"; // the last one set, so that the captions come back
        cols[2].Visible = false;
        list->Layout()->SetColumns(cols);
        list->Layout()->GetSynchronization()->Synchronize(1, nullptr);
        // The store is local to this block, so it is unregistered before it is destroyed.
        SetColumnLayoutStore(nullptr);
    }
    {
        // A new run: other options object, same file.
        TOption options(base);
        TOptionColumnLayoutStore store(&options);
        SetColumnLayoutStore(&store);
        auto list = newList();
        IColumnsAble *layout = list->Layout();
        EXPECT_EQ(layout->GetVisibleCount(), 2);
        EXPECT_EQ(layout->GetDisplayCaption(0), "钱, \"含税\"");
        EXPECT_EQ(layout->GetColumns()[0].AbsoluteIndex, 2);
        EXPECT_EQ(layout->GetColumns()[2].AbsoluteIndex, 0);

        // The layout's reset deletes the stored value: the next run shows the default again.
        TMenuItemDynArray items;
        layout->BuildColumnsMenu(items, {});
        // A missing reset entry would pass through this loop silently; the failed read expected
        // below catches that.
        for (const TMenuItem &a : items)
            if (a.Caption == "重置显示列(&D)")
                a.Trigger();
        QString text;
        EXPECT_FALSE(options.ReadColumnLayout("TFilterCollection", text));
        SetColumnLayoutStore(nullptr);
    }
    TOption options(base);
    TOptionColumnLayoutStore store(&options);
    SetColumnLayoutStore(&store);
    // A layout that outlived the reset would give 2 here.
    EXPECT_EQ(newList()->Layout()->GetColumns()[0].AbsoluteIndex, 0);
    SetColumnLayoutStore(nullptr);
}

} // namespace
