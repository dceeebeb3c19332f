/*
 * Describes the provider record as data and adds the command that makes a provider the default.
 * ProviderKind builds the description of columns, page, ledgers, balance and form, and each
 * TProviderElement hands it to its base class. The menu command leads to SetAsDefault, which
 * checks the right, asks the user and then moves the mark in EProvider.
 */
#include "Provider.h"

#include "accountbook/zqAuthority.h"
#include "framework/comm/Format.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/Conversation.h"

namespace zq {

const TRecordKind &ProviderKind()
{
    // Built on the first call and shared from then on. Nothing in the lambda may create a
    // TProviderElement: its constructor calls ProviderKind, and entering a static's initialisation
    // again from within itself is undefined behaviour.
    static const TRecordKind kind = [] {
        TRecordKind k = CounterpartKind(QStringLiteral("Provider"), GUID_ModuleProvider, GUID_KindProvider,
                                        IProviderElement::IID, IProviderFolder::IID, 1);
        k.ImageURL = QStringLiteral("res://kestromaui.dll/PROVIDERELEMENT.BMP");
        k.SetCaptions(QStringLiteral("供货商目录"), QStringLiteral("供货商"));
        k.ManagerHint = k.ItemCaption;
        using C = TRecordColumn;
        // PayAble is given by its column name; the four cells after it name a TDerived value
        // instead. Their numbers in Listed do not follow the order of this list.
        k.Columns =
            StandardHead() + ContactColumns("ProviderName", "供货商名称", "ZIP") + BankColumns() +
            QList<C>{C::Money("PayAble", "期初应付").Listed(8, false), // never carried to a new entry
                     C::Cell(TDerived::Total, "共计应付").Listed(9, false).WithFlags(cfCurrency | cfSummable),
                     C::Cell(TDerived::Settled, "已付").Listed(10, false).WithFlags(cfCurrency | cfSummable),
                     C::Cell(TDerived::PathText, "路径").Listed(13, false),
                     C::Cell(TDerived::TypeCaption, "类型").Listed(19, false)};
        k.SetNames(QStringLiteral("ProviderName"), QStringLiteral("Phone"));
        k.ShortList = CounterpartShortList("供货商名称");
        k.Page = ContactPage("Provider.htm", "ProviderName", "ZIP",
                             {GUID_ProviderDealings, GUID_ProviderPurchases});
        // The two ledger GUIDs are the ones given to the page above; the page's links and the
        // ledgers have to agree on them.
        k.SetPartnerLedgers(GUID_ProviderDealings, GUID_ProviderPurchases, GUID_InStoreRoomManager,
                            GUID_PayMoneyManager);
        k.SetOrderTexts(QStringLiteral("保存供货商目录顺序"), QStringLiteral("设置顺序中"));
        // The closing "PayAble" has to match the money column above, which GetOpeningPayable reads
        // too.
        k.SetBalance({QStringLiteral("Fn_QPayAbleA"), QStringLiteral("Fn_ProviderPayAble"),
                      QStringLiteral("PayAbleAmount")},
                     {QStringLiteral("QSum_PayProvider"), QStringLiteral("Fn_AllPayMoney")},
                     QStringLiteral("PayAble"));
        k.Form = CounterpartForm(QStringLiteral("供货商"), QStringLiteral("编号>>"),
                                 QStringLiteral("供货商名称"), QStringLiteral("EProviderName"));
        // On the form the opening payable stands between contact and bank fields, while in Columns
        // it follows the bank.
        k.Form.Fields = ContactFormFields() +
                        QList<TFormField>{
                            {QStringLiteral("PayAble"), QStringLiteral("期初应付"), TFormField::Money, {}}} +
                        BankFormFields();
        k.Form.TakenNameText = QStringLiteral("提示:系统发现该供货商名称(%s)已存在");
        MakeRecordsOf<TProviderElement, TAdvProviderElement>(k);
        k.FolderOf = &IZqAccountBookElement::GetProviderFolder;
        k.Finish();
        return k;
    }();
    return kind;
}

HResult TProviderElement::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    Base::GetMenuItems(items, context, onChanged);
    // The command captures this but does not own the record; the weak reference ties it to the
    // record's lifetime. onChanged runs only after S_OK, so a declined question refreshes nothing.
    WeakRef<IInterface> weak(static_cast<IProviderElement *>(this));
    items << MenuSeparator()
          << MenuCommandWhile(weak, QStringLiteral("设置为默认供货商(&D)"), [this, onChanged] {
                 if (SetAsDefault() == S_OK && onChanged)
                     onChanged();
             });
    return S_OK;
}

HResult TProviderElement::SetAsDefault()
{
    IInterface *self = static_cast<IProviderElement *>(this);
    // The default provider fills every new purchase: choosing it is an edit of the provider.
    if (!CheckActionRight(self, eaEdit, QStringLiteral("编辑"), false))
        return S_FALSE;
    if (AskTheUser(QStringLiteral("确实要将对该供货商设置为默认供货商吗?\r\n\r\n"),
                   QStringLiteral("确认调整"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return S_FALSE;
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    // One default at a time: the mark moves in one transaction.
    // 1000 is the default's mark, a constant of the statements.
    const QVariant id = QVariant::fromValue(GetID());
    // With A as default and B chosen, the first statement sets A from 1000 to 0 and the second
    // sets B to 1000. If B already has the mark, IID<>$1 spares it and the second writes the same
    // value again. Other frequencies of other providers stay untouched.
    return c->ExecuteBound(
               {{QStringLiteral("update EProvider set Frequency=0 where Frequency=1000 and IID<>$1"), {id}},
                {QStringLiteral("update EProvider  set Frequency=1000 where IID=$1 "), {id}}}) == S_OK
               ? S_OK
               : E_FAIL;
}

} // namespace zq
