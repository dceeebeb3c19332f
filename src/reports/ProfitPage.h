#pragma once
// "经营状况一览": the dealer's totals on one page, most of them links to the list behind them.
#include "framework/opclass/DbClass.h"

namespace zq {

inline constexpr Guid GUID_ProfitPage = Guid::literal("{D7B6E878-EACB-49A7-8C6B-29BE9CBF6571}");

class TProfitPageElement : public TDBDynHtmlPageELement, public IHrefElement, public IRefreshAble
{
    ZQ_INTERFACES(TDBDynHtmlPageELement, IHrefElement, IRefreshAble)
public:
    TProfitPageElement();

    HResult DoLoad() override;
    void TransformHtml(const QString &text, QString &page) override;
    HResult Refresh() override;

    Guid GetID() override { return TDBDynHtmlPageELement::GetID(); }
    QString GetCaption() override { return QStringLiteral("经营状况一览"); }
    QString GetHint() override { return QStringLiteral("包括：\r\n应收账管理"); }
    QString GetTypeCaption() override { return QStringLiteral("报表"); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER_REPORT.BMP"); }
    QString className() const override { return QStringLiteral("TProfitPageElement"); }
};

} // namespace zq
