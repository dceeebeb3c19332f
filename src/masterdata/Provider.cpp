#include "Provider.h"

#include <QAction>

#include "accountbook/zqAuthority.h"
#include "framework/comm/Format.h"
#include "framework/opclass/OpHelpers.h"

namespace zq {

const TRecordKind &ProviderKind()
{
    static const TRecordKind kind = [] {
        using C = TRecordColumn;
        TRecordKind k;
        k.Table = QStringLiteral("EProvider");
        k.FolderTable = QStringLiteral("EProviderFolder");
        k.Module = GUID_ModuleProvider;
        k.ImageKind = GUID_KindProvider;
        k.RecordIID = IProviderElement::IID;
        k.FolderIID = IProviderFolder::IID;
        k.ImageURL = QStringLiteral("res://kestromaui.dll/PROVIDERELEMENT.BMP");
        k.TypeCaption = QStringLiteral("供货商目录");
        k.ItemCaption = k.ManagerCaption = k.ManagerHint = QStringLiteral("供货商");
        k.RecordClass = QStringLiteral("TProviderElement");
        k.RowClass = QStringLiteral("TAdvProviderElement");
        k.FolderClass = QStringLiteral("TProviderFolder");
        k.ManagerClass = QStringLiteral("TProviderManager");
        k.Columns = StandardHead() + ContactColumns("ProviderName", "供货商名称", "ZIP") + BankColumns() +
                    QList<C>{C::Money("PayAble", "期初应付").Listed(8, false).Keep(),
                             C::Cell(TDerived::Total, "共计应付").Listed(9, false).WithFlags(cfCurrency | cfSummable),
                             C::Cell(TDerived::Settled, "已付").Listed(10, false).WithFlags(cfCurrency | cfSummable),
                             C::Cell(TDerived::PathText, "路径").Listed(13, false),
                             C::Cell(TDerived::TypeCaption, "类型").Listed(19, false)};
        k.NameColumn = QStringLiteral("ProviderName");
        k.HintColumn = QStringLiteral("Phone");
        k.HoldItems = {{QStringLiteral("自动编号"), {}}};
        k.ShortList = CounterpartShortList("供货商名称");
        k.GrayWhenDisabled = true;
        k.Page = {QStringLiteral("Provider.htm"),
                  {QStringLiteral("ProviderName"), QStringLiteral("Spokesman_Name"), QStringLiteral("Address"),
                   QStringLiteral("Phone"), QStringLiteral("Email"), QStringLiteral("ZIP")},
                  {GUID_ProviderDealings, GUID_ProviderPurchases}};
        k.Ledgers = {{GUID_ProviderDealings, {{GUID_InStoreRoomAuthority, 0}, {GUID_PayMoneyAuthority, 0}}},
                     {GUID_ProviderPurchases, {{GUID_InStoreRoomAuthority, 0}}}};
        k.OrganCaption = QStringLiteral("供货商:");
        k.OrganType = 1;
        k.ListOrder = QStringLiteral("Frequency DESC,  EstablishTime Asc");
        k.CountsChildren = true;
        k.OrderTaskCaption = QStringLiteral("保存供货商目录顺序");
        k.OrderStepText = QStringLiteral("设置顺序中");
        // Every document that names the provider, drafts and voided ones included.
        const QString inUse = QStringLiteral("select Count(*) from QProviderInUse where Provider_IID=%s ");
        k.InUseCountSQL = {inUse, inUse};
        k.OwedSQL = {QStringLiteral("Select Amount From Fn_QPayAbleA Where Provider_IID=%0:s;"),
                     QStringLiteral("Select PayAbleAmount From Fn_ProviderPayAble() Fn_ProviderPayAble "
                                    "Where Provider_IID=%0:s;")};
        k.SettledSQL = {QStringLiteral("Select Amount From QSum_PayProvider Where Provider_IID=%0:s;"),
                        QStringLiteral("Select Sum(Amount) From Fn_AllPayMoney() Fn_AllPayMoney "
                                       "Where Provider_IID=%0:s;")};
        k.OpeningColumn = QStringLiteral("PayAble");
        k.NewRecord = [] { return Ref<TMasterRecord>(make<TProviderElement>().get()); };
        k.NewRow = [] { return Ref<TMasterRecord>(make<TAdvProviderElement>().get()); };
        k.FolderOf = &IZqAccountBookElement::GetProviderFolder;
        k.Finish();
        return k;
    }();
    return kind;
}

HResult TProviderElement::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    Base::GetMenuItems(items, context, onChanged);
    auto *separator = new QAction();
    separator->setSeparator(true);
    items.append(separator);
    auto *item = new QAction(QStringLiteral("设置为默认供货商(&D)"));
    WeakRef<IInterface> weak(static_cast<IProviderElement *>(this));
    QObject::connect(item, &QAction::triggered, item, [weak, this, onChanged] {
        Ref<IInterface> alive = weak.lock();
        if (alive && SetAsDefault() == S_OK && onChanged)
            onChanged();
    });
    items.append(item);
    return S_OK;
}

HResult TProviderElement::SetAsDefault()
{
    IInterface *self = static_cast<IProviderElement *>(this);
    // The default provider fills every new purchase: choosing it is an edit of the provider.
    if (!UserHoldsActionRight(self, GetActionRightBit(eaEdit))) {
        NoPowerMessage(self, QStringLiteral("编辑"));
        return S_FALSE;
    }
    if (ShowMessageBox(QStringLiteral("确实要将对该供货商设置为默认供货商吗?\r\n\r\n"), QStringLiteral("确认调整"),
                       MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return S_FALSE;
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    // One default at a time: the mark moves in one transaction.
    const QString id = GuidToSQL(GetID());
    return c->ExecuteBatch(JoinStatements(
               {Format(QStringLiteral("update EProvider set Frequency=0 where Frequency=1000 and IID<>%0:s"), {id}),
                Format(QStringLiteral("update EProvider  set Frequency=1000 where IID=%0:s "), {id})})) == S_OK
               ? S_OK
               : E_FAIL;
}

} // namespace zq
