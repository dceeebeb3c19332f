#pragma once
// "经营状况一览": the dealer's totals on one page, most of them links to the list behind them.
#include <functional>
#include <memory>

#include "framework/opclass/DbClass.h"

class QTimer;

namespace zq {

inline constexpr Guid GUID_ProfitPage = Guid::literal("{D7B6E878-EACB-49A7-8C6B-29BE9CBF6571}");

class TProfitPageElement : public TDBDynHtmlPageELement, public IHrefElement, public IRefreshAble
{
    ZQ_INTERFACES(TDBDynHtmlPageELement, IHrefElement, IRefreshAble)
public:
    TProfitPageElement();
    ~TProfitPageElement() override;

    // Shows "正在计算..." in place of the figures at once and works them out once the window has
    // painted (they read every part's stock figures), showing them then if the page is on view.
    HResult DoLoad() override;
    // The page with every figure, worked out now.
    void TransformHtml(const QString &text, QString &page) override;
    HResult Refresh() override;
    // Whether the shown page still waits for its figures.
    bool FiguresPending() const { return pending_; }

    // Set by the window that shows the page: whether it is in the middle of a command (the figures
    // then wait for its end), and what it does once they are in the page.
    std::function<bool()> WindowBusy;
    std::function<void(IInterface *page)> FiguresReady;

    Guid GetID() override { return TDBDynHtmlPageELement::GetID(); }
    QString GetCaption() override { return QStringLiteral("经营状况一览"); }
    QString GetHint() override { return QStringLiteral("包括：\r\n应收账管理"); }
    QString GetTypeCaption() override { return QStringLiteral("报表"); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER_REPORT.BMP"); }
    QString className() const override { return QStringLiteral("TProfitPageElement"); }

private:
    void fillFigures();

    QString template_;
    bool pending_ = false;
    std::unique_ptr<QTimer> figures_;
};

} // namespace zq
