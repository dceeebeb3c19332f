#pragma once
// A rights item: one right (a GUID with up to 32 named actions) and the actions granted to one
// user as a bit mask, shown as one editable row of the rights grid.
#include "CellText.h"
#include "UniqueElement.h"
#include "RowIntf.h"

namespace zq {

class TAuthorityElement : public TAggregateParentUniqueElement,
                          public IXmlNodeAble,
                          public IAuthorityElement,
                          public IRow
{
    ZQ_INTERFACES(TAggregateParentUniqueElement, IXmlNodeAble, IAuthorityElement, IRow)
public:
    // Cell flags and editor kinds of the rights grid.
    static constexpr int CheckCellFlags = 0x8010000; // check box with its caption
    static constexpr int TextCellFlags = cfText;
    static constexpr int CheckBoxEditStyle = 4;
    // Column 0 value when some but not all actions are granted (drawn greyed).
    static inline const QString PartlyGranted = QStringLiteral("Graped");

    TAuthorityElement() = default;

    // Virtual operations, in slot order.
    QString GetCaption() override { return caption_.isEmpty() ? className() : caption_; }
    // True when something is granted and the right has a GUID; some rights open to everyone.
    bool IsAccessible() override { return mask_ != 0 && !IsNullID(); }

    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetHint() override { return GetCaption(); }
    QString GetTypeCaption() override { return QStringLiteral("权限项"); }

    uint32_t GetMask() override { return mask_; }
    void SetMask(uint32_t mask) override { mask_ = mask; }
    QStringList GetActionCaptions() override { return actionCaptions_; }
    QString GetGroupCaption() override { return groupCaption_; }

    int GetColCount() override { return int(actionCaptions_.size()) + 1; }
    QString GetColCaption(int column) override;
    int GetColFlags(int column) override;
    int GetColEditStyle(int column) override;
    QVariant GetColValue(int column) override;
    void SetColValue(int column, const QVariant &value) override;
    bool IsFilled() override { return true; }
    bool Validate(int &) override { return true; }
    void Clear() override {}

    HResult LoadFromXmlNode(const QDomElement &node) override;
    // The DOM form names its element "Right" and carries the GUID string in attribute IID
    // (a GUID in braces is no valid element name).
    HResult SaveToXmlNode(QDomElement &node) override;

    // Bits 0 to n - 1 for n actions.
    uint32_t FullMask() const;
    QString className() const override { return QStringLiteral("TAuthorityElement"); }

protected:
    // What each right class fills in its constructor.
    void SetRight(const Guid &id, const QStringList &actionCaptions, const QString &caption,
                  const QString &groupCaption);
    QStringList actionCaptions_;
    QString caption_;
    QString groupCaption_;
    uint32_t mask_ = 0;
};

} // namespace zq
