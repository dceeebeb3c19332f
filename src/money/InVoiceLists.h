/*
 * Declares one list class per period for each invoice side, and a manager folder per side that
 * gathers them. The list classes come from the ZQ_KIND_LIST macro and name the accessor of their
 * side's list kind, which ties them to the right table and row classes.
 */
#pragma once
// The lists and manager folders of sales and purchase invoices: this week, this month, prior
// month, this year, prior year and all, and the search by invoice number. No today list and no
// drafts: an invoice is stored posted.
#include "InVoice.h"
#include "documents/VoucherLists.h"

namespace zq {

// Functions rather than global objects: the list kind is built on the first call, from the invoice
// descriptor of its side.
const TVoucherListKind &OutInVoiceListKind();
const TVoucherListKind &InInVoiceListKind();

// The sales and purchase lists of the same period carry the same GUID, so it tells the period but
// not the side; the manager or the list kind has to tell that.
ZQ_KIND_LIST(TThisWeekOutInVoice, OutInVoiceListKind, Period, Week, "{2D395868-8F37-4319-A835-BF966861CDAB}",
             "本周销项发票", "", GUID_NULL)
ZQ_KIND_LIST(TThisMouthOutInVoice, OutInVoiceListKind, Period, Month,
             "{C78FB280-8410-4104-889B-027E87EE47A7}", "本月销项发票", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMouthOutInVoice, OutInVoiceListKind, Period, PriorMonth,
             "{19989785-E5A9-4561-AA68-188DB6A93333}", "上月销项发票", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearOutInVoice, OutInVoiceListKind, Period, Year, "{E9E827CE-A248-48C9-A3B2-C274AD895AD9}",
             "本年销项发票", "", GUID_NULL)
ZQ_KIND_LIST(TPriorYearOutInVoice, OutInVoiceListKind, Period, PriorYear,
             "{8A05D158-C840-45C8-9ABD-9BC7CCC64CF3}", "去年销项发票", "", GUID_NULL)
ZQ_KIND_LIST(TAllOutInVoice, OutInVoiceListKind, All, Day, "{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}",
             "所有销项发票", "所有销项发票", GUID_NULL)

ZQ_KIND_LIST(TThisWeekInInVoice, InInVoiceListKind, Period, Week, "{2D395868-8F37-4319-A835-BF966861CDAB}",
             "本周进项发票", "", GUID_NULL)
ZQ_KIND_LIST(TThisMouthInInVoice, InInVoiceListKind, Period, Month, "{C78FB280-8410-4104-889B-027E87EE47A7}",
             "本月进项发票", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMouthInInVoice, InInVoiceListKind, Period, PriorMonth,
             "{19989785-E5A9-4561-AA68-188DB6A93333}", "上月进项发票", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearInInVoice, InInVoiceListKind, Period, Year, "{E9E827CE-A248-48C9-A3B2-C274AD895AD9}",
             "本年进项发票", "", GUID_NULL)
ZQ_KIND_LIST(TPriorYearInInVoice, InInVoiceListKind, Period, PriorYear,
             "{8A05D158-C840-45C8-9ABD-9BC7CCC64CF3}", "去年进项发票", "", GUID_NULL)
ZQ_KIND_LIST(TAllInInVoice, InInVoiceListKind, All, Day, "{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}",
             "所有进项发票", "所有进项发票", GUID_NULL)

class TOutInVoiceManager : public TKindManager
{
public:
    // Defined in the source file, where the list classes are named; a list declared above appears
    // in this folder once it is added there too.
    TOutInVoiceManager();
    QString className() const override { return QStringLiteral("TOutInVoiceManager"); }
};

class TInInVoiceManager : public TKindManager
{
public:
    // Takes the same six periods as the sales manager, with the purchase list classes.
    TInInVoiceManager();
    QString className() const override { return QStringLiteral("TInInVoiceManager"); }
};

} // namespace zq
