/*
 * Connects the two invoice descriptors to the generic voucher lists and manager folders. A
 * TInvoiceKind is turned into a list kind with its table, columns and row factory, and each
 * manager passes that list kind and its six list classes to TKindManager.
 */
#include "InVoiceLists.h"

namespace zq {

namespace {

// The row factory does not see kind, so Adv and Srch must be classes of the same side as the
// argument; mixing them would read one table into the other side's rows.
template <class Adv, class Srch> TVoucherListKind invoiceListKind(const TInvoiceKind &kind)
{
    return {kind.Manager,
            kind.Table,
            InvoiceColumns(kind).SelectList(),
            kind.TypeCaption,
            kind.SortColumn,
            [](bool search) -> Ref<TDBVoucher> {
                if (search)
                    return Ref<TDBVoucher>(make<Srch>().get());
                return Ref<TDBVoucher>(make<Adv>().get());
            }};
}

} // namespace

const TVoucherListKind &OutInVoiceListKind()
{
    static const TVoucherListKind k =
        invoiceListKind<TAdvOutInVoiceElement, TSrchOutInVoiceElement>(OutInVoiceKind());
    return k;
}

const TVoucherListKind &InInVoiceListKind()
{
    static const TVoucherListKind k =
        invoiceListKind<TAdvInInVoiceElement, TSrchInInVoiceElement>(InInVoiceKind());
    return k;
}

TOutInVoiceManager::TOutInVoiceManager()
    : TKindManager(OutInVoiceListKind(), [] {
          return KindLists<TThisWeekOutInVoice, TThisMouthOutInVoice, TPriorMouthOutInVoice,
                           TThisYearOutInVoice, TPriorYearOutInVoice, TAllOutInVoice>();
      })
{}

TInInVoiceManager::TInInVoiceManager()
    : TKindManager(InInVoiceListKind(), [] {
          return KindLists<TThisWeekInInVoice, TThisMouthInInVoice, TPriorMouthInInVoice, TThisYearInInVoice,
                           TPriorYearInInVoice, TAllInInVoice>();
      })
{}

} // namespace zq
