#pragma once
// What the framework and the shell rely on of the stock and business reports.
#include "Interfaces.h"

class QAbstractBarSeries;

namespace zq {

// The chart source of the monthly figures: the chart page draws charts 1 to 10 from it.
struct IChartSource : IInterface
{
    ZQ_IID(IInterface, "{4E10AEF6-5BA3-4B0C-906C-005E26E64F49}")
    // Fills the series of chart index; 0 when that chart exists, 1 otherwise (series untouched).
    virtual HResult FillSeries(QAbstractBarSeries *series, int index) = 0;
    virtual QString GetSeriesTitle(int index) = 0;
};
using IChartSeriesSource = IChartSource;

// Report folders: top elements of a session.
inline constexpr Guid GUID_WareStoreManager = Guid::literal("{D892C726-7911-45C4-B42D-0A2EB9C774E3}");
inline constexpr Guid GUID_BusinessperformanceManager =
    Guid::literal("{F704F507-94CD-418B-AA42-C86191F68DAA}");

// Image kinds.
inline constexpr Guid GUID_KindYMMoney = Guid::literal("{5CE937FD-0880-4003-B248-6A19A7134C15}");
inline constexpr Guid GUID_KindWareStoreManager = GUID_WareStoreManager;
inline constexpr Guid GUID_KindBusinessperformance = GUID_BusinessperformanceManager;

// Collections that master-data pages open: statements of dealings and ledgers.
inline constexpr Guid GUID_C_ACustomerCollection = Guid::literal("{8EFC302A-7954-441F-803F-33A422908ED4}");
inline constexpr Guid GUID_C_AProviderCollection = Guid::literal("{B4CA809F-48C5-42AA-AE0A-59972464317D}");
inline constexpr Guid GUID_C_AWareCollection = Guid::literal("{604DF7BF-E0C5-48BE-AAEB-F14A19C160C7}");
inline constexpr Guid GUID_CustomerOutWare = Guid::literal("{76449A09-EE0A-439E-80A6-AADF3C7D47E6}");
inline constexpr Guid GUID_ProviderInWare = Guid::literal("{38E548B5-1658-427D-AC3C-62EA4771CEE9}");
inline constexpr Guid GUID_StoreRoomStoreWare = Guid::literal("{F8608A55-B318-46B9-9AD9-23F94DBA367B}");

} // namespace zq
