#pragma once
// Log entries of a document (created, rechecked, voided, reversed, red copy) read back from
// the book's log tables and shown as short coloured anchors on document pages.
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/UniqueElement.h"

namespace zq {

// The element GUID of an entry is the IID of the document it belongs to.
class TVoucherLog : public TUniqueElement, public ILogItem
{
    ZQ_INTERFACES(TUniqueElement, ILogItem)
public:
    Guid GetID() override { return TUniqueElement::GetID(); }

    // Virtual operations, in slot order.
    virtual TBoundStatement GetSelectSQL() = 0;
    // 0 user name, 1 user GUID text, 2 time; Null leaves the field as it was.
    virtual void SetFieldValue(int index, const QVariant &value);

    Guid GetUserID() override { return userId_; }
    QString GetUserName() override { return userName_; }
    double GetTime() override { return time_.value; }
    QString GetHtml() override;

    // Reads the first entry for the document; false when there is none or the query failed.
    bool LoadFor(ISqlDataConn *conn, const Guid &documentId);

    QString className() const override { return QStringLiteral("TVoucherLog"); }

protected:
    // Positional format of the anchor: %0:s time text, %1:s user name.
    virtual QString HtmlFormat() const = 0;
    virtual bool DateOnly() const { return false; }
    // The time as the system writes dates (and times).
    QString TimeText() const;

private:
    QString userName_;
    Guid userId_;
    TDateTime time_;
};

class TNewLog : public TVoucherLog
{
public:
    TBoundStatement GetSelectSQL() override;
    QString className() const override { return QStringLiteral("TNewLog"); }

protected:
    QString HtmlFormat() const override;
};

class TRecheckLog : public TVoucherLog
{
public:
    TBoundStatement GetSelectSQL() override;
    QString className() const override { return QStringLiteral("TRecheckLog"); }

protected:
    QString HtmlFormat() const override;
};

class TInvalidLog : public TVoucherLog
{
public:
    TBoundStatement GetSelectSQL() override;
    QString className() const override { return QStringLiteral("TInvalidLog"); }

protected:
    QString HtmlFormat() const override;
};

// The reversal of a document, read from the voiding log.
class TRedLog : public TInvalidLog
{
public:
    QString className() const override { return QStringLiteral("TRedLog"); }

protected:
    QString HtmlFormat() const override;
};

// The creation of a red copy, read from the creation log; shows the date only.
class TRedNewLog : public TNewLog
{
public:
    QString className() const override { return QStringLiteral("TRedNewLog"); }

protected:
    QString HtmlFormat() const override;
    bool DateOnly() const override { return true; }
};

} // namespace zq
