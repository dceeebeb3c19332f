#pragma once
// A remembered account book as a list row: its address, and the visit record that the book
// writes at every login, which the login dialog offers for choosing, testing and opening.
#include <QDateTime>

#include "framework/comm/CellText.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/ElementIntf.h"
#include "framework/comm/ProgramIntf.h"

namespace zq {

// States of the last visit and how often a book is used, as stored in the visit record.
enum TLastVisitState : int { lvsNormal = 0, lvsUnreachable = 1, lvsUnregistered = 2 };

// The settings section of a book's visit record below the base key: "AccountBook" followed by
// the address, every path separator opening one more level.
QString AccountBookVisitSection(const AccountBookAddress &address);

class TAccountBookElementShortCut : public TInterfacedObject,
                                    public IShortCutElement,
                                    public IListItemEx,
                                    public IImageAble,
                                    public IContextMenuAble
{
    ZQ_INTERFACES(TInterfacedObject, IShortCutElement, IListItemEx, IImageAble, IContextMenuAble)
public:
    TAccountBookElementShortCut(IProgram *program, const Guid &id, const AccountBookAddress &address);

    // ---- IShortCutElement
    Guid GetID() override { return id_; }
    QString GetCaption() override { return address_; }
    QString GetHint() override { return address_; }
    QString GetTypeCaption() override { return QStringLiteral("帐套快捷方式"); }
    // The opened book in target; 1 (and the visit marked unreachable) when it does not open.
    HResult OpenTarget(Ref<IInterface> &target) override;

    // ---- IListItemEx
    int GetColCount() override { return 6; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int) override { return 0; }
    int GetColFlags(int) override { return cfText; } // plain text

    // ---- IImageAble
    Guid GetImageKindID() override;
    int GetImageIndex() override { return IsDefault() ? 1 : 0; }

    // ---- IContextMenuAble
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    // False when there is no visit record; values that are missing keep their state.
    bool LoadFromRegistry();
    // Writes all five values; nothing (and no message) when the record cannot be written.
    void SaveToRegistry();
    // The address is the default book's, exactly.
    bool IsDefault();

    // The menu's commands.
    void SetAsDefault(TNotifyEvent onChanged = {});
    void TestTarget(TNotifyEvent onChanged = {});
    void Unregister(TNotifyEvent onChanged = {});

    AccountBookAddress Address() const { return address_; }
    QString BookCaption() const { return caption_; }
    QString Version() const { return version_; }
    int Frequency() const { return frequency_; }
    int LastVisitState() const { return state_; }
    static QString StateText(int state);
    static QString FrequencyText(int frequency);
    QString className() const override { return QStringLiteral("TAccountBookElementShortCut"); }

private:
    QString baseKey() const;

    Guid id_;
    AccountBookAddress address_;
    QString caption_;
    QString version_;
    TDateTime lastVisit_;
    int frequency_ = 0;
    int state_ = lvsNormal;
    Ref<IProgram> program_;
};

} // namespace zq
