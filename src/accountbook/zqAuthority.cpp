/*
 * Builds the rights items of a book, each with a GUID, ordered action captions, a caption and a
 * group. The fixed items get these from constructors written out by one macro, a document kind's
 * item from its registry entry, and both pass them to SetRight. CreateRightsCatalogue makes new
 * items on each call and appends them in a set order. A caption's place in its list is its bit in
 * a user's mask, so inserting or reordering captions changes what stored masks mean.
 */
#include "zqAuthority.h"

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DocumentManagerServices.h"

namespace zq {

namespace {

QStringList captions(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list.append(QString::fromUtf8(t));
    return list;
}

// The caption passed in takes bit 3, so mask value 8 grants "批量导入" on wares but "调整属性" on store
// rooms.
QStringList masterDataActions(const char *last)
{
    return captions({"新增", "编辑", "删除", last});
}

} // namespace

QStringList DocumentActionCaptions()
{
    return captions({"查阅", "新增", "编辑", "复核", "反核本人", "反核别人"});
}

// The commas inside a braced caption list survive only because captions(...) puts them in
// parentheses; a bare braced list would be split into extra macro arguments. Caption and group
// must be string literals for QStringLiteral.
#define ZQ_RIGHT(Name, guid, actions, caption, group)                                                        \
    Name::Name()                                                                                             \
    {                                                                                                        \
        SetRight(guid, actions, QStringLiteral(caption), QStringLiteral(group));                             \
    }

ZQ_RIGHT(TInPriceAuthorityElement, GUID_InPriceAuthority,
         captions({"智能价格填充", "参考进价", "加权均价", "最近进价"}), "进价管理", "业务部")
ZQ_RIGHT(TOutPriceAuthorityElement, GUID_OutPriceAuthority,
         captions({"智能价格填充", "参考销价", "最近销价"}), "销价管理", "业务部")
ZQ_RIGHT(TWareStockAuthorityElement, GUID_WareStoreManager, captions({"查阅", "报溢(损)"}), "库存管理",
         "业务部")
ZQ_RIGHT(TBusinessPerformanceAuthorityElement, GUID_BusinessPerformanceManager, captions({"查阅"}),
         "经营状况一览", "业务部")
ZQ_RIGHT(TTodayCheckAuthorityElement, GUID_TodayCheckManager, captions({"查阅"}), "本日盘点", "业务部")
ZQ_RIGHT(TWareAuthorityElement, GUID_ModuleWare, masterDataActions("批量导入"), "配件目录", "业务部")
ZQ_RIGHT(TProviderAuthorityElement, GUID_ModuleProvider, masterDataActions("批量导入"), "供货商目录",
         "业务部")
ZQ_RIGHT(TCustomerAuthorityElement, GUID_ModuleCustomer, masterDataActions("批量导入"), "客户目录", "业务部")
ZQ_RIGHT(TStoreRoomAuthorityElement, GUID_ModuleStoreRoom, masterDataActions("调整属性"), "库房目录",
         "业务部")
ZQ_RIGHT(TRefOrganAuthorityElement, GUID_ModuleRefOrgan, masterDataActions("调整属性"), "往来目录", "业务部")
ZQ_RIGHT(TAccountAuthorityElement, GUID_AllAccount,
         captions({"查阅", "新增", "修改权限(停启用)", "修改密码", "删除"}), "账户", "权限管理")
ZQ_RIGHT(TzqProgramAuthorityElement, GUID_zqProgramAuthority, captions({"备份", "恢复", "结存", "重建"}),
         "帐套管理", "业务部")
ZQ_RIGHT(TSmsAuthorityElement, GUID_SmsAuthority, captions({"发送短信", "设置参数"}), "短信", "业务部")

#undef ZQ_RIGHT

TDocumentAuthorityElement::TDocumentAuthorityElement(const TDocumentKindInfo &kind)
{
    SetRight(kind.Manager, DocumentActionCaptions(), kind.RightsCaption, kind.RightsGroup);
}

TAuthorityElementDynArray CreateRightsCatalogue(bool withProgramItem)
{
    TAuthorityElementDynArray items;
    auto add = [&items](const Ref<TAuthorityElement> &item) { items.append(Ref<IAuthorityElement>(item)); };
    add(make<TInPriceAuthorityElement>());
    add(make<TOutPriceAuthorityElement>());
    // The kinds sit between the price items and the stock item, so a new registry entry shifts the
    // positions of the items after them.
    for (const TDocumentKindInfo &kind : DocumentKindsByPlace(&TDocumentKindInfo::RightsPlace))
        add(make<TDocumentAuthorityElement>(kind));
    add(make<TWareStockAuthorityElement>());
    add(make<TBusinessPerformanceAuthorityElement>());
    add(make<TTodayCheckAuthorityElement>());
    add(make<TWareAuthorityElement>());
    add(make<TProviderAuthorityElement>());
    add(make<TCustomerAuthorityElement>());
    add(make<TStoreRoomAuthorityElement>());
    add(make<TRefOrganAuthorityElement>());
    add(make<TAccountAuthorityElement>());
    // Left out, this item moves the SMS item up one place, so an index near the end means
    // different items in the two sorts of book.
    if (withProgramItem)
        add(make<TzqProgramAuthorityElement>());
    add(make<TSmsAuthorityElement>());
    return items;
}

} // namespace zq
