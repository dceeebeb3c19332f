/*
 * Answers two questions for list rows: whether a book's logged-in user holds one bit of a right,
 * and what a part's text is. A null book gives false, a null part an empty text.
 */
#include "framework/comm/RowColumns.h"

namespace zq {

bool BookUserHolds(ISqlAccountBookElement *book, const Guid &right, int bit)
{
    if (!book)
        return false;
    Ref<IAccountElement> user = book->GetLoginUser();
    return user && user->HasRight(right, bit);
}

QString PartText(IWareElement *ware, TPartText which)
{
    if (!ware)
        return {};
    switch (which) {
    case TPartText::SerialCode:
        return ware->GetSerialCode();
    case TPartText::FactorySN:
        return ware->GetFactorySN();
    case TPartText::Name:
        return ware->GetWareName();
    case TPartText::OtherDeploy:
        return ware->GetOtherDeploy();
    case TPartText::Manufacturer:
        return ware->GetManufacturerName();
    case TPartText::ApplyFor:
        return ware->GetApplyFor();
    case TPartText::BarCode:
        return ware->GetBarCode();
    case TPartText::PathText:
        // Path text is an optional interface; a part without it shows an empty cell.
        if (auto path = query<IPathTextAble>(ware))
            return path->GetPathText();
        return {};
    case TPartText::Unit:
        return ware->GetUnitName();
    }
    // Reached only by a value outside the enumeration, since the switch names every enumerator.
    return {};
}

} // namespace zq
