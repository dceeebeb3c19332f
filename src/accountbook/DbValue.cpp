/*
 * Reads, creates and updates single rows of the DbValue table, each held in memory as one object.
 * GetDbValueFrom is the way in: it loads the row by name, or inserts one if the caller asks. Both
 * steps set iid_, by which later updates find the row, so one of them has to come before a setter.
 * The setters write to the database first and change the held field only when that succeeded.
 */
#include "DbValue.h"

#include "framework/comm/Format.h"
#include "framework/comm/DbError.h"
#include "framework/comm/SqlDialect.h"
#include "framework/opclass/GuardedBatch.h"

namespace zq {

namespace {

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

std::optional<TDateTime> toDateTime(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return TDateTime::fromQDateTime(v.toDateTime());
    return TDateTime::fromStorageText(v.toString());
}

} // namespace

bool TDBValue::LoadByName(const QString &name)
{
    if (!conn_)
        return false;
    // The indexes passed to Value below follow this column order, so a column added or moved here
    // shifts them.
    Ref<IRecordset> rs = conn_->OpenBoundRecordset(
        {QStringLiteral("select IID,EstablishTime,ModifiedTime,FdName,ValueType,IIDValue,BoolValue,CurrValue,"
                        "DateValue,StrValue,XmlValue From DbValue where FdName=$1;"),
         {name}});
    if (rs->Eof())
        return false;
    QVariant v;
    // A Null column leaves its member as it was, which in a new object is the default.
    if (!isNull(v = rs->Value(0)))
        iid_ = Guid::fromStringOrNull(v.toString().trimmed());
    if (!isNull(v = rs->Value(1)))
        establishTime_ = toDateTime(v).value_or(establishTime_);
    if (!isNull(v = rs->Value(2)))
        modifiedTime_ = toDateTime(v).value_or(modifiedTime_);
    if (!isNull(v = rs->Value(3)))
        name_ = v.toString();
    if (!isNull(v = rs->Value(4)))
        valueType_ = v.toInt();
    if (!isNull(v = rs->Value(5)))
        iidValue_ = Guid::fromStringOrNull(v.toString().trimmed());
    if (!isNull(v = rs->Value(6)))
        boolValue_ = v.toBool();
    if (!isNull(v = rs->Value(7)))
        currValue_ = currencyFromVariant(v).value_or(currValue_);
    if (!isNull(v = rs->Value(8)))
        dateValue_ = toDateTime(v).value_or(dateValue_);
    if (!isNull(v = rs->Value(9)))
        strValue_ = v.toString();
    if (!isNull(v = rs->Value(10)))
        xmlValue_ = v.toString();
    return true;
}

bool TDBValue::CreateRow(const QString &name)
{
    if (!conn_)
        return false;
    const Guid id = Guid::create();
    int rows = 0;
    const HResult hr = conn_->ExecuteBoundSQL(
        {QStringLiteral("insert into DbValue(IID,FdName) values ($1,$2);"), {QVariant::fromValue(id), name}},
        rows);
    if (hr != S_OK || rows < 1)
        return false;
    iid_ = id;
    return true;
}

QVariant TDBValue::GetValue()
{
    switch (valueType_) {
    case 0:
        return iidValue_.toString();
    case 1:
        return boolValue_;
    case 2:
        return QVariant::fromValue(currValue_);
    case 3:
        return QVariant::fromValue(dateValue_);
    case 4:
        return strValue_;
    case 5:
        return xmlValue_;
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

bool TDBValue::update(const char *column, const QVariant &value)
{
    if (!conn_)
        return false;
    int rows = 0;
    // A column name cannot be a bound parameter, so it is formatted into the statement and must be
    // a fixed identifier from the code; the value and the IID are bound.
    const HResult hr = conn_->ExecuteBoundSQL(
        {Format(QStringLiteral("update DbValue set %s=$1 where IID=$2;"), {QString::fromLatin1(column)}),
         {value, QVariant::fromValue(iid_)}},
        rows);
    return hr == S_OK && rows > 0;
}

void TDBValue::SetIIDValue(const Guid &value)
{
    if (update("IIDValue", QVariant::fromValue(value)))
        iidValue_ = value;
}

HResult TDBValue::updateText(const char *column, QString &held, const QString &value)
{
    if (!conn_)
        return E_FAIL;
    const QString name = QString::fromLatin1(column);
    // The where clause also compares the column with the held text, bound as $3. If this object
    // read A and another session has since stored B, writing C matches no row and ends in E_ABORT,
    // with B left in place.
    switch (RunGuardedBatch(
        conn_.get(),
        {{TBatchStep::MustChange,
          Format(QStringLiteral("update DbValue set %0:s=$1,ModifiedTime=%1:s where IID=$2 and %2:s;"),
                 {name, conn_->GetDialect().NowSQL(), TextAsReadSQL(name, QStringLiteral("$3"))}),
          {},
          {value, QVariant::fromValue(iid_), held}}})) {
    case TBatchOutcome::Done:
        // The next write is compared with this text; without the assignment a second write by the
        // same object would look like a conflict.
        held = value;
        return S_OK;
    case TBatchOutcome::Changed:
        return E_ABORT;
    default:
        return E_FAIL;
    }
}

HResult TDBValue::SetStrValue(const QString &value)
{
    return updateText("StrValue", strValue_, value);
}

HResult TDBValue::SetXmlValue(const QString &value)
{
    return updateText("XMLValue", xmlValue_, value);
}

Ref<IDbValue> GetDbValueFrom(const Ref<ISqlDataConn> &conn, const QString &name, bool create)
{
    auto value = make<TDBValue>(conn);
    try {
        if (value->LoadByName(name))
            return Ref<IDbValue>(value.get());
    } catch (const std::exception &e) {
        // A failed read does not go on to the insert, even with create set: the row may exist, and
        // CreateRow does not look for the name first.
        LogFailure(Q_FUNC_INFO, e);
        return {}; // the caller keeps its defaults
    }
    if (!create)
        return {};
    value->CreateRow(name); // the value is handed out even when the row could not be made
    return Ref<IDbValue>(value.get());
}

} // namespace zq
