#pragma once
// Other business units (其他单位): counterparts that are neither customers nor providers, in
// ERefOrgan. The folders of their tree come with the organisation folder.
#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/DBBaseElement.h"

namespace zq {

class TRefOrganElement : public TDBBaseElement,
                         public IHoldMenuAble,
                         public IAuthorityAble,
                         public IPathTextAble,
                         public IOrganElement,
                         public IRefOrganElement,
                         public IListItem
{
    ZQ_INTERFACES(TDBBaseElement, IHoldMenuAble, IAuthorityAble, IPathTextAble, IOrganElement, IRefOrganElement,
                  IListItem)
public:
    // ---- Virtual operations, in slot order ----------------------------------------------------
    QString GetName() override { return RefOrganName; }
    QString GetHint() override { return RefOrganName + QStringLiteral("\r\n") + RefOrganInfoIndexword; }
    QString GetSearchText() override { return RefOrganName + QStringLiteral("\r\n") + SerialCode; }
    void ClearFields() override;
    QString GetTypeCaption() override { return QStringLiteral("往来目录"); }
    QVariant GetViewContent() override;
    void SetFieldValue(int column, const QVariant &value) override;
    QString GetInsertSQL() override;
    QString GetUpdateSQL() override;
    QString GetSelectSQL() override;
    QString GetUnchangedCountSQL() override;
    Ref<IEditDialog> CreateEditor() override { return {}; }

    QString GetDeleteSQL() override;
    QString GetDisableSQL() override;
    QString GetEnableSQL() override;
    QString GetInUseCountSQL() override;
    QString GetExistsCountSQL() override;

    // ---- Interfaces ---------------------------------------------------------------------------
    Guid GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return GetName(); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/RefOrganELEMENT.BMP"); }
    Guid GetImageKindIDOf() override { return GUID_KindRefOrgan; }
    QString GetPathText() override;
    Guid GetAuthorityID() override { return GUID_ModuleRefOrgan; }
    int GetActionRightBit(int action) override { return TDBBaseElement::GetActionRightBit(action); }
    int GetStatus() override { return TDBBaseElement::GetStatus(); }
    void SetStatus(int status) override { TDBBaseElement::SetStatus(status); }

    QString GetHoldKey() override { return className(); }
    QString GetHoldItemCaption(int index) override { return index == 0 ? QStringLiteral("自动编号") : QString(); }
    bool GetHoldItemDefault(int index) override { return index == 0; }
    int GetHoldItemCount() override { return 1; }

    QString GetAnchorHtml() override;
    QString GetOrganName() override { return RefOrganName; }
    QString GetZIP() override { return {}; }
    QString GetPhone() override { return {}; }
    QString GetAddress() override { return {}; }
    int GetOrganType() override { return 2; }

    int GetColCount() override { return 9; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;

    // ---- Record operations --------------------------------------------------------------------
    void PrepareNew(int holdMask);
    // True when another unit has the name; a query that cannot run counts as taken.
    bool NameExists(const QString &name);
    void AssignTo(TRefOrganElement *dest);

    QString className() const override { return QStringLiteral("TRefOrganElement"); }

    QString SerialCode;
    QString RefOrganName;
    int RefOrganType = 0;
    int RefOrganInfoVersion = 0;
    QString RefOrganInfoIndexword;
    QString RefOrganInfoXML;
    Currency OpeningReceivePayAble;

private:
    Ref<IInterface> folder_;
};

// The record as a row of the units' folders.
class TAdvRefOrganElement : public TRefOrganElement, public IListItemEx
{
    ZQ_INTERFACES(TRefOrganElement, IListItemEx)
public:
    Guid GetID() override { return TRefOrganElement::GetID(); }
    int GetColCount() override { return 8; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override;
    int GetColFlags(int column) override;
    QString className() const override { return QStringLiteral("TAdvRefOrganElement"); }
};

} // namespace zq
