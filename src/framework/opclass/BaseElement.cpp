/*
 * Builds the text that keyword searches look in, resets and copies the shared fields of records
 * and documents, and takes a single record through its edit form. Both edit paths keep one order:
 * load the form, show it, write back to the element, save. A form that refuses or is cancelled
 * ends the path before the element is written.
 */
#include "BaseElement.h"

#include <QLocale>

#include "framework/comm/Pinyin.h"

namespace zq {

// ---- TBaseElement -------------------------------------------------------------------------

bool TBaseElement::MatchesSearch(const QString &keyword)
{
    if (keyword.isEmpty())
        return true;
    return GetMatchText().contains(keyword.toUpper());
}

QString SearchMatchText(const QString &searchText, const QString &initials)
{
    // The line break keeps a one-line keyword from matching across the end of the text and the
    // start of the initials.
    return (searchText + QStringLiteral("\r\n") + initials).toUpper();
}

QString SearchInitialsOf(const QString &searchText)
{
    return TGb2312Py::Convert(searchText);
}

QString TBaseElement::GetMatchText()
{
    return SearchMatchText(GetSearchText(), GetSearchInitials());
}

void TBaseElement::ClearFields()
{
    Comments.clear();
    EstablishTime = TDateTime::now();
}

void TBaseElement::AssignTo(TBaseElement *dest) const
{
    if (!dest || dest == this)
        return;
    TAggregateParentUniqueElement::AssignTo(dest);
    dest->Comments = Comments;
    dest->EstablishTime = EstablishTime;
}

QString TBaseElement::GetSearchInitials()
{
    return GetSmartBuff().GetString(this, &TBaseElement::computeSearchInitials);
}

QString TBaseElement::computeSearchInitials()
{
    return SearchInitialsOf(GetSearchText());
}

// ---- TVoucher -----------------------------------------------------------------------------

QString TVoucher::GetHint()
{
    return SN + QStringLiteral("\r\n") + QLocale().toString(VrDate.toQDate(), QLocale::ShortFormat);
}

void TVoucher::ClearFields()
{
    SN.clear();
    VrDate = TDateTime::today();
    Status = vsPosted;
}

void TVoucher::AssignTo(TVoucher *dest) const
{
    if (!dest || dest == this)
        return;
    TAggregateParentUniqueElement::AssignTo(dest);
    dest->Comments = Comments;
    dest->EstablishTime = EstablishTime;
    dest->SN = SN;
    dest->VrDate = VrDate;
    dest->Status = Status;
}

// ---- TInfoElement -------------------------------------------------------------------------

HResult TInfoElement::Edit()
{
    if (IsNullID())
        return E_FAIL;
    Ref<IEditDialog> form = CreateEditor();
    if (!form)
        return E_FAIL;
    if (form->LoadFromElement(static_cast<IEditable *>(this)) != S_OK)
        return E_FAIL;
    if (!(form->ShowForEdit() & 2))
        return E_FAIL;
    form->SaveToElement(static_cast<IEditable *>(this));
    return Save();
}

HResult TInfoElement::EditWith(bool &again, IEditDialog *editor)
{
    again = false;
    if (!editor || editor->LoadFromElement(static_cast<IEditable *>(this)) != S_OK)
        return E_FAIL;
    const bool isNew = IsNullID();
    const int r = isNew ? editor->ShowForNew() : editor->ShowForEdit();
    // Bit 2 means the entry was accepted, bit 1 that another is wanted: 3 saves and sets again, 1
    // alone fails with again still false.
    if (!(r & 2))
        return E_FAIL;
    editor->SaveToElement(static_cast<IEditable *>(this));
    // Tested again after the form has written back, so an ID set there is kept. A cancelled new
    // record stays without one.
    if (IsNullID())
        SetID(NewID());
    const HResult result = Save();
    again = (r & 1) != 0;
    return result;
}

} // namespace zq
