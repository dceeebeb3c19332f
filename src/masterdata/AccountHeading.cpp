/*
 * Builds the two record kinds of account headings, income and expense, from one function, and adds
 * what a heading has beyond the generic record: its name with the direction, its search text, its
 * direction cell, its editor and its next number. Both kinds describe the same table; the
 * Direction value, the folder table, the module and the captions tell them apart. Each kind is
 * made at its first use and handed out by reference from then on. Loading a heading by GUID reads
 * Direction first, because the kind has to be known before the record can be made.
 */
#include "AccountHeading.h"

#include "MasterForms.h"
#include "framework/comm/Format.h"
#include "framework/opclass/GuardedBatch.h"
#include "framework/comm/DbError.h"

namespace zq {

namespace {

// Makes a new kind by value at each call and serves just the two accessors below. Other code takes
// the lasting kinds through HeadingKind of the header, which differs from this name only in its
// capital.
TRecordKind headingKind(bool income)
{
    using C = TRecordColumn;
    TRecordKind k;
    k.Table = QStringLiteral("EAccountHeading");
    k.FolderTable = income ? QStringLiteral("EIncomeHeardingFolder") : QStringLiteral("EChargeHeadingFolder");
    k.Module = income ? GUID_IncomeHeadingManager : GUID_ChargeHeadingManager;
    // A heading's path starts at "资金科目", which finds it in either tree.
    k.PathRoot = GUID_AccountHeadingManager;
    // Headings name no rights item of their own: the fund vouchers' guards them.
    k.Rights = GUID_JournalAccountManager;
    k.DocumentRights = true;
    k.ImageKind = GUID_KindAccountHeading;
    k.RecordIID = IAccountHeadingElement::IID;
    k.FolderIID = income ? IIncomeHeadingFolder::IID : IChargeHeadingFolder::IID;
    k.ImageURL = QStringLiteral("res://kestromaui.dll/AccountHeadingELEMENT.BMP");
    k.SetCaptions(QStringLiteral("资金科目"),
                  income ? QStringLiteral("收入科目") : QStringLiteral("支出科目"));
    k.RecordClass = QStringLiteral("TAccountHeadingElement");
    k.RowClass = QStringLiteral("TAdvAccountHeadingElement");
    k.FolderClass = income ? QStringLiteral("TIncomeHeadingFolder") : QStringLiteral("TChargeHeadingFolder");
    k.ManagerClass =
        income ? QStringLiteral("TIncomeHeardingManager") : QStringLiteral("TChargeHeadingManager");
    // A column's index in this list is also its index in TColumnValues. The Listed numbers are
    // independent of that order: 0 number, 1 name, 2 direction, 3 type, 4 established, 5 modified.
    k.Columns = {C::Base(TColumnType::ID), C::Base(TColumnType::Path), C::Base(TColumnType::Status),
                 C::Base(TColumnType::Comments), C::Base(TColumnType::Established).Listed(4, false),
                 C::Base(TColumnType::Modified).Listed(5, false), C::Text("SerialCode", "编号", 50).Listed(0),
                 C::Text("HeadingName", "科目名称", 50).Listed(1),
                 // The folder's direction, for good: saving never writes it again.
                 C::Boolean("Direction").ClearTo(income ? 1 : 0).Fix(),
                 C::Cell(TDerived::Direction, "方向").Listed(2),
                 C::Cell(TDerived::TypeCaption, "类型").Listed(3, false)};
    k.SetNames(QStringLiteral("HeadingName"), QStringLiteral("SerialCode"));
    k.Cut = TTextCut::Characters;
    k.Page = {QStringLiteral("AccountHeading.htm"),
              {QStringLiteral("SerialCode"), QStringLiteral("HeadingName"), {}},
              {}};
    k.ListOrder = QStringLiteral("EstablishTime Asc");
    k.CountsChildren = true;
    k.OffersImportAndOrder = false;
    // Both directions share one table, so the folder table alone does not tell the rows apart; the
    // filter value has to agree with the ClearTo value of Direction above.
    k.FilterColumn = QStringLiteral("Direction");
    k.FilterValue = income;
    // Each statement takes the heading's GUID as $1 and counts the rows whose AccountHeading_IID
    // is that heading.
    k.InUseCountSQL = {
        QStringLiteral("select Count(*) from \"Fn_C/AAccountHeading\" where AccountHeading_IID=$1 "),
        QStringLiteral(
            "select Count(*) from Fn_AccountHeadingCA() Fn_AccountHeadingCA where AccountHeading_IID=$1 ")};
    // The maker captures the flag and not k, which is a local gone once this function returns;
    // HeadingKind gives the static that lasts. It must not run before headingKind has returned,
    // since entering the initialisation of the same static again is undefined.
    k.NewRecord = [income] {
        return Ref<TMasterRecord>(make<TAccountHeadingElement>(HeadingKind(income)).get());
    };
    // The same class serves as the list row; only the true passed as listRow sets it apart.
    k.NewRow = [income] {
        return Ref<TMasterRecord>(make<TAccountHeadingElement>(HeadingKind(income), true).get());
    };
    k.FolderOf = income ? &IZqAccountBookElement::GetIncomeHeadingFolder
                        : &IZqAccountBookElement::GetChargeHeadingFolder;
    k.Finish();
    return k;
}

} // namespace

const TRecordKind &IncomeHeadingKind()
{
    static const TRecordKind kind = headingKind(true);
    return kind;
}

const TRecordKind &ChargeHeadingKind()
{
    static const TRecordKind kind = headingKind(false);
    return kind;
}

QString TAccountHeadingElement::GetName()
{
    return (GetDirection() ? QStringLiteral("收入 - ") : QStringLiteral("支出 - ")) + GetHeadingName();
}

// The name comes first and the number on a second line. GetHint returns this text too, so a change
// here also shows in the hint.
QString TAccountHeadingElement::GetSearchText()
{
    return GetHeadingName() + QStringLiteral("\r\n") + Text(QStringLiteral("SerialCode"));
}

// Answers the direction cell only; the type caption and other derived cells are left to the base.
QVariant TAccountHeadingElement::DerivedValue(TDerived derived)
{
    if (derived == TDerived::Direction)
        return GetDirection() ? QStringLiteral("收入") : QStringLiteral("支出");
    return TMasterRecord::DerivedValue(derived);
}

// The maker is looked up at each call. While none is set the result is a null reference, so a
// caller has to test it.
Ref<IEditDialog> TAccountHeadingElement::CreateEditor()
{
    const auto &make = MasterFormMakers().AccountHeading;
    return make ? make(GetAccountBook().get()) : Ref<IEditDialog>();
}

// Reads the numbers of all headings of this direction and returns the highest plus one. With
// "00007", "A12" and "00003" the second is no number, the highest is 7 and the result is "00008";
// with no headings it is "00001". Nothing is reserved: two calls with no save between them give
// the same number. Without a connection, or when the reading throws, the result is empty.
QString TAccountHeadingElement::NextSerialCode()
{
    auto c = GetSqlDataConn();
    if (!c)
        return {};
    // One more than the highest number of the direction (every folder, disabled headings too):
    // a count of the headings would hand a number out again after a delete.
    QStringList codes;
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(
            {QStringLiteral("select SerialCode From EAccountHeading where Direction=$1;"),
             {GetDirection() != 0}});
        for (; rs && !rs->Eof(); rs->Next())
            codes << VarToStr(rs->Value(0));
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return {};
    }
    qint64 highest = 0;
    for (const QString &code : std::as_const(codes)) {
        // A code that is not wholly digits, or is too large for 64 bits, leaves the flag false and
        // is passed over. Blanks around a number do no harm, and a negative one never exceeds the
        // starting 0.
        bool number = false;
        const qint64 n = code.trimmed().toLongLong(&number);
        if (number && n > highest)
            highest = n;
    }
    // Five is the least width and not a limit: 41 gives "00042", 99999 gives "100000".
    return QStringLiteral("%1").arg(highest + 1, 5, 10, QLatin1Char('0'));
}

Ref<IInterface> LoadAccountHeading(ISqlAccountBookElement *book, const Guid &id)
{
    Ref<ISqlDataConn> c = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!c || id.isNull())
        return {};
    // The direction decides the kind, and with it the tree the heading's folder is looked up in.
    QVariant v;
    if (c->QueryBoundValue({QStringLiteral("select Direction From EAccountHeading where IID=$1;"),
                            {QVariant::fromValue(id)}},
                           v) != S_OK ||
        v.isNull() || !v.isValid())
        return {};
    // Any number but 0 means income, so a true stored as -1 and one stored as 1 choose the same
    // kind.
    return LoadKindRecord(HeadingKind(v.toInt() != 0), book, id);
}

} // namespace zq
