#pragma once
// Column layouts: which absolute columns of a list show, in which order, under which caption,
// the sort state and the column totalled on printouts. Stored per list class in the options.
#include <functional>
#include <memory>
#include <vector>

#include <QHash>

#include "framework/comm/ElementIntf.h"
#include "framework/comm/LifeIntf.h"
#include "framework/comm/RowIntf.h"
#include "framework/comm/CellsetIntf.h"

namespace zq {

// Where layouts are stored. The shell installs one over its options (section ColumnOption);
// the default keeps them in memory for the run.
class TColumnLayoutStore
{
public:
    virtual ~TColumnLayoutStore() = default;
    // False when nothing is stored under the name.
    virtual bool ReadColumnLayout(const QString &name, QString &text);
    virtual void WriteColumnLayout(const QString &name, const QString &text);
    virtual void DeleteColumnLayout(const QString &name);

private:
    QHash<QString, QString> values_;
};

TColumnLayoutStore &ColumnLayoutStore();
// Not owned; null restores the default.
void SetColumnLayoutStore(TColumnLayoutStore *store);

class TColumnsAbleOp;

// The design dialog; installed by the controls library. Answers 0 confirmed, 1 cancelled.
using TDesignColumnsHandler = std::function<int(TColumnsAbleOp &layout)>;
void SetDesignColumnsHandler(TDesignColumnsHandler handler);

// The layout itself. Contained in the object it describes, which must offer
// IParentUniqueElement: its class type names the stored layout.
class TColumnsAbleOp : public TContainedObject,
                       public IColumnsAble,
                       public IContextMenuAble,
                       public ISynchronizationAble,
                       public IXmlAttrObject,
                       public IXmlTextAble
{
public:
    explicit TColumnsAbleOp(IInterface *controller);
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    // IColumnsAble
    TCellColumns GetColumns() override { return Columns; }
    void SetColumns(const TCellColumns &columns) override;
    bool GetColumnVisible(int index) override;
    void SetColumnVisible(int index, bool visible) override;
    int GetSortColumn() override { return SortColumn; }
    int GetSortDisplayIndex() override;
    void SortByDisplayColumn(int displayIndex) override;
    uint8_t GetSortState() override { return SortState; }
    TIntegerDynArray GetSortHistory() override { return SortHistory; }
    int GetPrintSumColumn() override { return PrintSumColumn; }
    void SetPrintSumColumn(int absIndex) override { PrintSumColumn = absIndex; }
    QString GetPrintSumCaption() override;
    HResult LoadDefaultColumns() override = 0;
    HResult LoadSavedColumns() override;
    HResult EnsureColumns() override;
    void ShowAllColumns() override;
    HResult ApplyToListColumns(TListColumnsTarget &columns) override;
    HResult BuildColumnsMenu(TMenuItemDynArray &items, TNotifyEvent onChange) override;
    Ref<ISynchronizationAble> GetSynchronization() override { return Ref<ISynchronizationAble>(this); }
    int DesignColumns() override;
    int GetVisibleCount() override;
    QString GetDisplayCaption(int displayIndex) override;
    QString GetOptionKey() override;

    // IContextMenuAble: the column menu; the context is not looked at.
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    // ISynchronizationAble: 0 reads the stored layout, 1 stores it.
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return Loaded ? 1 : 0; }
    void SetState(int) override {}
    bool IsOutdated() override { return false; }

    // IXmlAttrObject: the four stored values.
    QString GetTagName() override { return QStringLiteral("ColumnsAble"); }
    QString GetAttrName(int index) override;
    QVariant GetAttrValue(int index) override;
    void SetAttrValue(int index, const QVariant &value) override;
    int GetAttrCount() override { return 4; }

    // IXmlTextAble: the stored text, one "<Name>value</Name>" per value joined by CR LF.
    QString SaveToXmlText() override;
    HResult LoadFromXmlText(const QString &text) override;

    // 1 when nothing is stored; otherwise the default layout with the stored text over it.
    HResult LoadFromOptions();
    HResult SaveToOptions();
    // Default layout, and the stored one is forgotten.
    void ResetToDefault();
    void SetSortColumn(int absIndex);
    // The absolute column of the n-th visible entry, 0 when there is none.
    int DisplayToAbsolute(int displayIndex);
    // Index into Columns of the n-th visible entry, -1 when there is none.
    int EntryOfDisplay(int displayIndex);

    int SortColumn = 0;
    uint8_t SortState = 0;
    int PrintSumColumn = -1;
    TNotifyEvent OnChange;
    TCellColumns Columns;
    TIntegerDynArray SortHistory;
    bool Loaded = false;

    QString className() const override { return QStringLiteral("TColumnsAbleOp"); }

protected:
    // Every change of Columns goes through here so that the display map is rebuilt.
    void columnsChanged() { mapValid_ = false; }

private:
    TMenuItem columnItem(int index, const QString &caption, bool enabled);
    // 显示所有列, 重置显示列 and 自定义显示列, which end both column menus.
    void appendShowItems(TMenuItemDynArray &items);
    void fireChange();
    void rebuildMap();

    std::vector<int> visibleEntries_;
    bool mapValid_ = false;
};

// The layout of a designable cell set: its default comes from the controller's
// IDesignAbleCellset.
class TDesignAbleCellsetColumnsAbleOp : public TColumnsAbleOp
{
public:
    using TColumnsAbleOp::TColumnsAbleOp;
    HResult LoadDefaultColumns() override;
    QString className() const override { return QStringLiteral("TDesignAbleCellsetColumnsAbleOp"); }
};

// A layout with several modes, each another layout; all share the controller's option key.
class TMutiColumnsAbleOp : public TColumnsAbleOp
{
public:
    using TColumnsAbleOp::TColumnsAbleOp;
    HResult LoadDefaultColumns() override;
    // Clears Loaded when the mode changes, so the next EnsureColumns rebuilds the layout.
    void SetMode(int mode);
    int GetMode() const { return Mode; }

    QList<Ref<IColumnsAble>> Modes;
    int Mode = 0;
    QString className() const override { return QStringLiteral("TMutiColumnsAbleOp"); }
};

// What the design dialog works on: a copy of the layout's entries. The form shows Entries and
// calls these; nothing reaches the layout before Accept (but SystemDefault, which resets it).
class TDesignColumnsEditor
{
public:
    explicit TDesignColumnsEditor(TColumnsAbleOp &layout) : layout_(layout) { Reload(); }

    // The text an entry shows: its display caption or its caption.
    static QString EntryText(const TCellColumn &entry);
    // Checking or unchecking any entry checks the first one again.
    void SetChecked(int index, bool checked);
    bool MoveUp(int index);
    bool MoveDown(int index);
    // Back to the layout's entries, edits discarded.
    void Reload();
    // The layout's default at once, shown with the plain captions.
    void SystemDefault();
    // The entry shows text as its display caption; false for an index out of range.
    bool Rename(int index, const QString &text);
    // Writes the copy into the layout; stores it when asDefault. Result 0.
    int Accept(bool asDefault);

    TCellColumns Entries;
    QStringList Texts; // what each item shows

private:
    TColumnsAbleOp &layout_;
};

} // namespace zq
