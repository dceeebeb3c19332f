#pragma once
// The fields and behaviour every master-data record and every document shares before any
// database code: TBaseElement (master data), TVoucher (documents) and TInfoElement (a single
// record edited in a form and saved by its own class).
#include "framework/comm/DateTime.h"
#include "framework/comm/RowsOnDemand.h"
#include "framework/comm/UniqueElement.h"
#include "framework/comm/NavigationIntf.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

// Status of a master-data record.
enum TRecordStatus : int { rsActive = 0, rsDisabled = -1, rsDeleted = -2 };

class TBaseElement : public TAggregateParentUniqueElement, public ISearchMatchAble, public ISearchTextAble
{
    ZQ_INTERFACES(TAggregateParentUniqueElement, ISearchMatchAble, ISearchTextAble)
public:
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }

    // Virtual operations, in slot order.
    virtual QString GetName() { return {}; }
    virtual QString GetHint() { return {}; }
    virtual QString GetSearchText() { return {}; }
    // Case-insensitive match of the keyword in the search text or its pinyin initials.
    bool MatchesSearch(const QString &keyword) override;
    // The search text, CR LF and its pinyin initials, upper-cased.
    QString GetMatchText() override;
    virtual int GetViewKind() { return 0; }
    virtual void ClearFields();
    virtual QString GetCaption() { return GetName(); }

    // Copies identity, Comments and EstablishTime; not PathIID, ModifiedTime or Status.
    void AssignTo(TBaseElement *dest) const;
    // Pinyin initials of the search text, computed once per record.
    QString GetSearchInitials();
    TDateTime GetEstablishTime() const { return EstablishTime; }
    virtual int GetStatus() { return Status; }
    virtual void SetStatus(int status) { Status = status; }
    // A new record is cleared by its creator.
    virtual void ResetFields() {}

    QString className() const override { return QStringLiteral("TBaseElement"); }

    Guid PathIID;
    QString Comments;
    TDateTime EstablishTime;
    TDateTime ModifiedTime; // as read; the optimistic check compares it
    int Status = rsActive;

private:
    QString computeSearchInitials();
};

// What a search looks for a keyword in, from a record's search text and that text's pinyin
// initials: both, a CR LF between, upper-cased (TBaseElement::GetMatchText).
QString SearchMatchText(const QString &searchText, const QString &initials);
// The pinyin initials of a search text (TBaseElement::GetSearchInitials).
QString SearchInitialsOf(const QString &searchText);

// Status of a document.
enum TVoucherStatus : int {
    vsDraft = -1,
    vsPosted = 0,
    vsRechecked = 1,
    vsInvalidDraft = -2,
    vsInvalidPosted = -5,
    vsInvalidRechecked = -6,
    vsRedSource = -3,
    vsRedCopy = -4,
    // Held in memory after a delete; never stored, and no action is allowed in it.
    vsDeleted = 10,
};

// The status a document takes when it is voided: from a draft, posted or rechecked document;
// 0 for any other status, which cannot be voided.
constexpr int VoidedStatusOf(int status)
{
    return status == vsDraft       ? int(vsInvalidDraft)
           : status == vsPosted    ? int(vsInvalidPosted)
           : status == vsRechecked ? int(vsInvalidRechecked)
                                   : 0;
}

class TVoucher : public TAggregateParentUniqueElement
{
public:
    // Virtual operations, in slot order.
    virtual QString GetCaption() { return SN; }
    // Number, line break, business date in the short date form (never the time).
    virtual QString GetHint();
    // Empty number, today without time, Status 0; Comments and EstablishTime stay.
    virtual void ClearFields();
    virtual int GetViewKind() { return 0; }

    // Copies identity, Comments, EstablishTime, SN, VrDate and Status; not ModifiedTime.
    void AssignTo(TVoucher *dest) const;
    QString GetComments() const { return Comments; }
    virtual int GetStatus() { return Status; }
    virtual void SetStatus(int status) { Status = status; }
    virtual void ResetFields() { ClearFields(); }

    QString className() const override { return QStringLiteral("TVoucher"); }

    QString Comments;
    TDateTime EstablishTime;
    TDateTime ModifiedTime; // as read; the optimistic check compares it
    QString SN;             // stored at most 50 characters
    TDateTime VrDate;
    int Status = vsPosted;
};

// A single record edited in its form and saved by its own class (the own-company record).
class TInfoElement : public TUniqueElement, public IEditable
{
    ZQ_INTERFACES(TUniqueElement, IEditable)
public:
    // Virtual operations, in slot order after the element's.
    virtual Ref<IEditDialog> CreateEditor() { return {}; }
    virtual HResult Save() = 0;

    // E_FAIL without an ID, without a form, or when the form refuses or is cancelled.
    HResult Edit() override;
    // again: the user wants to continue with a new entry.
    HResult EditWith(bool &again, IEditDialog *editor);

    QString className() const override { return QStringLiteral("TInfoElement"); }
};

} // namespace zq
