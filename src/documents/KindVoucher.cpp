/*
 * Gives a document that is stored as one table row its shared behaviour: Columns() describes the
 * row, SetFieldValue reads it into the fields, BeforeSave checks and cuts them, and the statement
 * builders write them back with bound values. Line lists live in the row as text. They may be read
 * late, through EnsureLines, which the insert and update builders call first, and the text last
 * stored is kept so that an update can leave it out. Around this stand the stock check, which adds
 * up demand per part and asks the user, and the number search's columns.
 */
#include "KindVoucher.h"

#include <algorithm>

#include <QHash>
#include <QLocale>
#include <QMap>

#include "framework/comm/StoredRange.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/DbError.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/opclass/OpHelpers.h"
#include "masterdata/RecordHelpers.h"
#include "LineParts.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/MenuItems.h"

namespace zq {

// The Chinese short date the program sets at start, also where the machine's own locale is in
// force (a printout made by a tool or a service must not say "16 Dec 2026").
QString DateText(const TDateTime &value)
{
    // An empty time prints as nothing instead of being formatted as a day.
    if (value.isEmpty())
        return {};
    return QLocale(QLocale::Chinese, QLocale::China).toString(value.toQDate(), QLocale::ShortFormat);
}

// The variant's type marks the text as markup, so a receiver can tell it from a plain string.
QVariant PageMarkup(const QString &html)
{
    return QVariant::fromValue(HtmlMarkup{html});
}

namespace {

// The stock in the room of each part named, read in statements of a bounded number of parts: a
// document's check asks once, not once per line (a round trip each on a server book). Parts the
// room never held are missing (stock 0); false when the book could not answer.
bool roomStocks(ISqlAccountBookElement *book, const Guid &room, const QList<Guid> &parts,
                QHash<Guid, Currency> &stock)
{
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!conn)
        return false;
    // One text for any number of parts: the server keeps it compiled and binds the parts as one array.
    const TSqlDialect &dialect = conn->GetDialect();
    const QString sql =
        QStringLiteral("Select WareIID, Amount From QWareStoreByStoreRoom Where StoreRoomIID=$1 and ") +
        dialect.InGuidsSQL(QStringLiteral("WareIID"), QStringLiteral("$2"));
    constexpr int kPartsPerStatement = 500;
    try {
        // 1200 parts make three statements of 500, 500 and 200, as mid() stops at the end of the
        // list by itself. An empty list runs none and still returns true.
        for (qsizetype from = 0; from < parts.size(); from += kPartsPerStatement) {
            Ref<IRecordset> rs = conn->OpenBoundRecordset(
                {sql, {QVariant::fromValue(room), QVariant::fromValue(parts.mid(from, kPartsPerStatement))}});
            // A failure partway leaves the earlier batches in the map, so the map means nothing on
            // false. ShortLines uses it only after a successful read.
            if (!rs)
                return false;
            for (; !rs->Eof(); rs->Next())
                if (const auto id = Guid::fromString(rs->Value(0).toString().trimmed()))
                    stock[*id] = VariantToCurrency(rs->Value(1));
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e); // each part's stock is then asked for alone
        return false;
    }
    return true;
}

} // namespace

// Adds up what the lines ask of each part and returns one entry per part whose total is more than
// the room holds, placed at the part's first line. Two lines of 3 and 4 with 5 in stock give one
// entry, asked 7, though either line alone would fit. The stock comes from the caller's reading if
// there is one, else from a reading made here, else from the parts themselves.
QList<TShortLine> ShortLines(IWareSet *lines, const Guid &room, const QString &roomCaption,
                             const TRoomStock *stock)
{
    Ref<IInterfaceList> items = lines ? lines->GetItems() : Ref<IInterfaceList>();
    // What each part takes, at its first line. The parts themselves are made only for the lines
    // found short whose names the stock's reading did not bring (their captions), not for every
    // line of a posting that has the stock it takes.
    Ref<ISqlAccountBookElement> book;
    QHash<Guid, Currency> asked;
    QList<std::pair<int, Ref<IWareRow>>> order;
    for (int i = 0; items && i < items->GetCount(); ++i) {
        Ref<IWareRow> row = query<IWareRow>(items->Get(i));
        const Guid id = row ? row->GetWareIID() : GUID_NULL;
        // A line that names no part asks for no stock.
        if (id.isNull())
            continue;
        // Rows are asked for the book only until one of them gives it.
        if (auto syntax = book ? Ref<IAccountBookSyntax>() : query<IAccountBookSyntax>(row))
            book = syntax->GetAccountBook();
        // Has to come before the sum below, which creates the entry: this is how a part enters the
        // order once, at its first line.
        if (!asked.contains(id))
            order.append({i, row});
        asked[id] += row->GetNumber();
    }
    QHash<Guid, Currency> readNow;
    // A reading handed in counts as read and spares the statement here.
    const bool read = stock || (!asked.isEmpty() && roomStocks(book.get(), room, asked.keys(), readNow));
    const QHash<Guid, Currency> &have = stock ? stock->Stock : readNow;
    QList<TShortLine> out;
    // Without the stock read, every part answers its own.
    QList<std::pair<int, Ref<IWareRow>>> candidates;
    QList<Guid> ids;
    for (const auto &[at, row] : std::as_const(order)) {
        const Guid id = row->GetWareIID();
        // Taking exactly what is there is not short: 5 asked of 5 leaves 0. A part the reading
        // lacks counts as 0, so an ask of 1 goes on.
        if (read && asked.value(id) <= have.value(id))
            continue;
        // The check that read the stock read the part's name with it: the part is not made for it.
        if (stock && stock->Names.contains(id)) {
            out.append({stock->Names.value(id), roomCaption, have.value(id), asked.value(id), at});
            continue;
        }
        candidates.append({at, row});
        ids << id;
    }
    // The parts are read in one statement before the lines ask for them one by one.
    if (book && !ids.isEmpty())
        PreloadSessionRecords(book.get(), sckWare, ids);
    for (const auto &[at, row] : std::as_const(candidates)) {
        // A line whose part is gone takes nothing.
        Ref<IWareElement> ware = row->GetWare();
        if (!ware)
            continue;
        const Currency want = asked.value(row->GetWareIID());
        const Currency inRoom = read ? have.value(row->GetWareIID()) : ware->GetStoreRoomStockExact(room);
        // With a reading this was already found above; without one it is the first comparison,
        // made against the part's own answer.
        if (want > inRoom)
            out.append({ware->GetCaption(), roomCaption, inRoom, want, at});
    }
    // Parts whose names were known went in first and the others after them, so the line order has
    // to be restored. Each entry has its own line index, so there are no ties.
    std::sort(out.begin(), out.end(),
              [](const TShortLine &a, const TShortLine &b) { return a.Line < b.Line; });
    return out;
}

// Returns true without asking when nothing is short.
bool AcceptShortLines(const QString &typeCaption, const QString &number, const QList<TShortLine> &shortLines)
{
    if (shortLines.isEmpty())
        return true;
    QStringList named;
    for (const TShortLine &l : shortLines)
        named << Format(QStringLiteral("%0:s  库房:%1:s  库存:%2:s  本单数量:%3:s"),
                        {l.Part, l.Room, l.Stock.toString(), l.Asked.toString()});
    const QString text = Format(
        QStringLiteral("%0:s的下列配件库存不足,过账后库存将成为负数:\r\n\r\n%1:s\r\n\r\n确实要过账吗?"),
        {number, named.join(QStringLiteral("\r\n"))});
    // Only Yes accepts; any other answer stops the caller.
    return AskTheUser(text, Format(QStringLiteral("过账%s提示"), {typeCaption}), MB_YESNO | MB_ICONWARNING) ==
           IDYES;
}

// A document that names no figure has nothing to withhold, so its amount is shown.
bool TKindVoucher::AmountShown()
{
    const std::optional<TPriceFigure> figure = AmountFigure();
    return !figure || SeesFigure(GetAccountBook().get(), *figure);
}

bool TKindVoucher::getInterface(const Guid &iid, void **out)
{
    // This refusal has to stand before answerInterfaces, whose list contains ISumAble and would
    // hand it out. A caller that sums amounts through the interface then gets none from a document
    // whose amount is withheld.
    if (iid == ISumAble::IID && !AmountShown())
        return false;
    if (answerInterfaces<IVoucherElement, IHrefElement, IHtmlPage, ISumAble, IAuthorityAble, IHoldMenuAble>(
            this, iid, out))
        return true;
    // The print interfaces are answered by the print helper alone. A kind without a PrintKind
    // gives false here and the base is not asked.
    if (iid == IPrintAble::IID || iid == IPrintLayerAble::IID) {
        TVoucherPrintOP *op = PrintOp();
        return op && op->getInterface(iid, out);
    }
    return TDBVoucher::getInterface(iid, out);
}

// The helper is made at the first ask and kept, so later asks reach the same one. While PrintKind
// gives null nothing is kept and the next call looks again.
TVoucherPrintOP *TKindVoucher::PrintOp()
{
    if (!printOp_)
        if (const TVoucherPrintKind *kind = PrintKind())
            printOp_ = std::make_unique<TVoucherPrintOP>(static_cast<IVoucherElement *>(this), this, *kind);
    return printOp_.get();
}

QString TKindVoucher::DefaultPrintTitle()
{
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    auto company = query<IElement>(book ? book->GetMyCompany() : Ref<IInterface>());
    // Without a company record the title is the document type alone.
    return (company ? company->GetCaption() : QString()) + GetTypeCaption();
}

QString TKindVoucher::GetHref()
{
    // GeneratedMoneyDocument stores this path as ComeFrom, so a change of its form would not reach
    // the rows already written.
    return ItemsPath(GetManagerID().toString(), GetID());
}

TBoundStatement TKindVoucher::GetExistsCountSQL()
{
    return {QStringLiteral("select Count(*) from %1 where IID=$1").arg(GetTableName()),
            {QVariant::fromValue(GetID())}};
}

TBoundStatement TKindVoucher::GetUnchangedCountSQL()
{
    TBoundStatement out{{}, {QVariant::fromValue(GetID())}};
    // The id is already in Values at this point, which matters because UnchangedCondition numbers
    // its placeholder by the size of that list: the time becomes $2. A count of 0 then means that
    // the row is gone or carries another ModifiedTime than the one this object holds.
    const QString unchanged = UnchangedCondition(out.Values);
    out.Sql = QStringLiteral("select Count(*) From %1 where IID=$1%2").arg(GetTableName(), unchanged);
    return out;
}

QString TKindVoucher::UnchangedCondition(QVariantList &values)
{
    // The value is appended first and the new size is its number, so the condition can follow
    // whatever is bound before it.
    values << QVariant::fromValue(ModifiedTime);
    return QStringLiteral(" and ModifiedTime=$%1").arg(values.size());
}

QList<TBoundStatement> TKindVoucher::GetDeleteSQL()
{
    // The status is tested in the statement and not on this object: a row that another desk has
    // posted meanwhile no longer matches and stays.
    return {{QStringLiteral("delete From %1 where IID=$1 and Status in ($2,$3)").arg(GetTableName()),
             {QVariant::fromValue(GetID()), int(vsDraft), int(vsInvalidDraft)}}};
}

// Moves the row from one status to another only if it still has the old one, so of two desks
// taking the same step the second changes no row. ModifiedTime moves along with it, so copies read
// earlier no longer meet UnchangedCondition.
TBoundStatement TKindVoucher::statusUpdate(int to, int from)
{
    return {QStringLiteral("update %1 set ModifiedTime=%2,Status=$1 Where IID=$2 and Status=$3")
                .arg(GetTableName(), NowSQL()),
            {to, QVariant::fromValue(GetID()), from}};
}

QList<TBoundStatement> TKindVoucher::GetRecheckSQL()
{
    // A document that is not posted gives no statement at all, so the caller has to cope with an
    // empty list.
    if (Status != vsPosted)
        return {};
    return {statusUpdate(vsRechecked, vsPosted)};
}

QList<TBoundStatement> TKindVoucher::GetUncheckSQL()
{
    // Unlike GetRecheckSQL this does not look at Status first; a row that is not rechecked matches
    // nothing.
    return {statusUpdate(vsPosted, vsRechecked)};
}

// Keeps "not there" apart from "could not ask": exists means something only with S_OK. After
// E_FAIL it is false as well, which must not be taken for a deleted document.
HResult TKindVoucher::CheckExists(ISqlDataConn *conn, bool &exists)
{
    exists = false;
    if (!conn)
        return E_FAIL;
    QVariant v;
    if (conn->QueryBoundValue(GetExistsCountSQL(), v) != S_OK)
        return E_FAIL;
    exists = v.toLongLong() != 0;
    return S_OK;
}

// ---- Lines read later ------------------------------------------------------------------------------

void TKindVoucher::ReadLater(QList<int> columns, QStringList names, TLaterReader reader)
{
    // The two lists run side by side: the value read for names[i] is set to the field of
    // columns[i]. The names serve when the reader itself brings nothing and the row has to be read
    // directly.
    laterColumns_ = std::move(columns);
    laterNames_ = std::move(names);
    laterReader_ = std::move(reader);
}

// Fetches the columns ReadLater put off, from the reader or else from the document's own row. It
// is true at once when nothing is waiting. On false no field has been touched and the reader is
// still there, so a later call tries again.
bool TKindVoucher::EnsureLines()
{
    if (!laterReader_)
        return true;
    std::optional<QVariantList> values = laterReader_();
    if (!values) {
        // The document's own row, as its list would have read it.
        auto conn = GetSqlDataConn();
        if (!conn)
            return false;
        try {
            Ref<IRecordset> r =
                conn->OpenBoundRecordset({QStringLiteral("select %1 from %2 where IID=$1")
                                              .arg(laterNames_.join(QLatin1Char(',')), GetTableName()),
                                          {QVariant::fromValue(GetID())}});
            if (!r)
                return false;
            values.emplace();
            // A row that is gone gives a null for each column, and SetFieldValue leaves a field as
            // it is on null.
            for (int i = 0; i < laterNames_.size(); ++i)
                values->append(r->Eof() ? QVariant() : r->Value(i));
        } catch (const std::exception &e) {
            LogFailure(Q_FUNC_INFO, e);
            return false;
        }
    }
    // Setting a lines column drops the reader.
    const QList<int> columns = laterColumns_;
    // Dropped here as well, so that the work is done once even if the list of columns is empty.
    // From here on a further call returns at the top.
    laterReader_ = nullptr;
    // value(i) gives an invalid variant past the end, so a reader that brings too few values
    // leaves the remaining fields alone.
    for (qsizetype i = 0; i < columns.size(); ++i)
        SetFieldValue(columns[i], values->value(i));
    return true;
}

namespace {

// The caption a message names a typed column by.
QString typedColumnCaption(const QString &column)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("SN"), QStringLiteral("单据编号")},
        {QStringLiteral("Comments"), QStringLiteral("备注")},
        {QStringLiteral("EmployeeName"), QStringLiteral("经手人")},
        {QStringLiteral("UseFor"), QStringLiteral("用途")},
        {QStringLiteral("PayStyle"), QStringLiteral("结算方式")},
        {QStringLiteral("Summary"), QStringLiteral("摘要")},
        {QStringLiteral("CustomerName"), QStringLiteral("客户名称")},
        {QStringLiteral("ProviderName"), QStringLiteral("供货商名称")},
        {QStringLiteral("Cust_Name"), QStringLiteral("单位名称")},
        {QStringLiteral("Cust_Address"), QStringLiteral("地址")},
        {QStringLiteral("Cust_Phone"), QStringLiteral("电话")},
        {QStringLiteral("Cust_taxCode"), QStringLiteral("税号")},
        {QStringLiteral("Cust_Bankofdeposit"), QStringLiteral("开户行")},
        {QStringLiteral("Cust_Acount"), QStringLiteral("账号")},
        {QStringLiteral("InvoiceType"), QStringLiteral("发票类型")},
    };
    // A column without an entry is named by its own name, so the message still points at the
    // field.
    return captions.value(column, column);
}

} // namespace

QStringList TKindVoucher::TextsNotStorable()
{
    QStringList reasons;
    // Gathers a reason for each refused text column instead of stopping at the first. Columns of
    // type Lines are not looked at here.
    for (const TDocColumn &c : Columns().All())
        if (c.Type == TDocColumnType::Text && c.Field)
            if (const QString reason =
                    UnstorableText(typedColumnCaption(c.Name), *static_cast<const QString *>(c.Field(this)));
                !reason.isEmpty())
                reasons << reason;
    return reasons;
}

HResult TKindVoucher::BeforeSave()
{
    // The cut counts QString units: with a Cut of 50, a text of 60 keeps its first 50. It runs
    // before the checks below, so they judge the text as it would be stored.
    for (const TDocColumn &c : Columns().All())
        if (c.Cut > 0 && c.Type == TDocColumnType::Text)
            if (auto *text = static_cast<QString *>(c.Field(this)); text->size() > c.Cut)
                *text = text->left(c.Cut);
    // The lines have to be in the fields before the figures are checked; a list still waiting to
    // be read would be judged as if it were empty.
    if (!EnsureLines()) {
        TellTheUser(Format(QStringLiteral("无法读取%s的配件清单,未保存。"), {GetCaption()}),
                    Format(QStringLiteral("保存%s提示"), {GetTypeCaption()}), MB_ICONERROR);
        return E_ABORT;
    }
    // A text that cannot be stored as typed (a NUL, half a character) is refused with the field
    // named, never changed; so is a figure past the stored range.
    if (const QStringList refused = TextsNotStorable() + FiguresPastStoredRange(); !refused.isEmpty()) {
        // At most ten reasons are shown, so of 14 the last four come up once earlier ones are
        // mended.
        TellTheUser(Format(QStringLiteral("%s没有保存。\r\n\r\n原因:%s"),
                           {ShownName(GetCaption()), refused.mid(0, 10).join(QStringLiteral("\r\n"))}),
                    Format(QStringLiteral("保存%s提示"), {GetTypeCaption()}), MB_ICONERROR);
        return E_ABORT;
    }
    return TDBVoucher::BeforeSave();
}

// Names the money fields, and the number, price and amount of each line, that are outside the
// stored range, and then the total of a list. Lines need the book to be parsed; without one the
// money fields alone are checked.
QStringList TKindVoucher::FiguresPastStoredRange()
{
    QStringList reasons;
    const QString past = OutOfStoredRangeText();
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    for (const TDocColumn &c : Columns().All()) {
        if (c.Type == TDocColumnType::Money) {
            if (!IsStorable(*static_cast<const Currency *>(c.Field(this))))
                reasons << Format(QStringLiteral("单据的金额(%s)%s"), {c.Name, past});
            continue;
        }
        if (c.Type != TDocColumnType::Lines || !zq)
            continue;
        // Parses the text of the field itself, so the check sees what will be written and not a
        // set that is merely on show.
        Ref<IWareSet> set = SavedLines(c);
        Ref<IInterfaceList> items = set ? set->GetItems() : Ref<IInterfaceList>();
        // Summed wide: the total of lines that each fit may still not.
        __int128 total = 0;
        for (int i = 0; items && i < items->GetCount(); ++i) {
            Ref<IWareRow> line = query<IWareRow>(items->Get(i));
            if (!line)
                continue;
            const Currency number = line->GetNumber(), price = line->GetPerPrice(),
                           amount = line->GetAmount();
            const QString where = Format(QStringLiteral("第 %d 行"), {i + 1});
            if (!IsStorable(number))
                reasons << where + QStringLiteral("的数量") + past;
            if (!IsStorable(price))
                reasons << where + QStringLiteral("的单价") + past;
            // An amount is named only if number and price each fit. Otherwise the line already has
            // its reason, and the amount would just repeat it.
            if (IsStorable(number) && IsStorable(price) && !IsStorable(amount))
                reasons << Format(QStringLiteral("%s的金额(%s × %s)%s"),
                                  {where, number.toString(), price.toString(), past});
            total += amount.raw();
        }
        // The total is named only when nothing else was refused, since one figure past the range
        // can push the total past it too. Both signs are checked.
        if (reasons.isEmpty() && (total > MaxStoredRaw || total < -MaxStoredRaw))
            reasons << QStringLiteral("配件清单的合计金额") + past;
    }
    return reasons;
}

void TKindVoucher::ClearFields()
{
    // Both belong to the former row. A reader left here would fill the cleared document with the
    // old lines, and a kept text could make a later update leave out a column.
    laterReader_ = nullptr;
    storedLines_.clear();
    TDBVoucher::ClearFields();
}

void TKindVoucher::ResetForNew(int holdFlags)
{
    // Taken before ClearFields so that it can be put back. holdFlags is a set of bits: 1 draws a
    // new number, 2 keeps this date, 3 does both and 0 leaves what ClearFields has set.
    const TDateTime date = VrDate;
    ClearFields();
    if (holdFlags & 1)
        SN = NewSN();
    if (holdFlags & 2)
        VrDate = date;
}

QString TKindVoucher::NextNumberIn(const QString &table)
{
    // The counter goes first. Without a number from it, the next one is one past the highest in
    // the table: a prefix P with a highest of 41 gives P-42.
    if (auto taken = CounterNumber(table))
        return *taken;
    const QString prefix = DayPrefix();
    const auto highest = HighestNumberWithPrefix(prefix, table);
    // Never a made-up number: the save stops when NumbersRead is false.
    return highest ? Format(QStringLiteral("%s-%d"), {prefix, *highest + 1}) : QString();
}

TBoundStatement TKindVoucher::NewLogSQLFor(const Guid &id)
{
    // The generated document is logged with the user's own name, as the user typed it at login.
    auto user = LoginUserOf(static_cast<IViewElement *>(this));
    // With no login user the entry is still written, with no name and a null id.
    return {QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values ($1,$2,$3)"),
            {QVariant::fromValue(id), user ? user->GetWideUserName() : QString(),
             QVariant::fromValue(user ? user->GetID() : GUID_NULL)}};
}

// Returns two statements, the new row and its log entry. They share the id made here, so the
// caller has to run both. The table and partner column go into the text as they are, since names
// cannot be bound; pass only names fixed in the code.
QList<TBoundStatement> TKindVoucher::GeneratedMoneyDocument(const QString &table,
                                                            const QString &partnerColumn, const Guid &partner,
                                                            const QString &comments, const QString &number,
                                                            const Currency &amount, const QString &useFor)
{
    const Guid id = Guid::create();
    // The values stand in the order of the column list below. There are nine of them, so a
    // partner, if the table has a column for it, becomes $10.
    TBoundStatement insert{{},
                           {QVariant::fromValue(id), comments, number, QVariant::fromValue(VrDate), 0,
                            QStringLiteral("现金"), QVariant::fromValue(amount), useFor, GetHref()}};
    QString columns = QStringLiteral("IID,Comments,SN,VrDate,Status,PayStyle,Amount,UseFor,ComeFrom");
    if (!partnerColumn.isEmpty()) {
        columns += u',' + partnerColumn;
        insert.Values << QVariant::fromValue(partner);
    }
    QStringList places;
    // The placeholders are made from the number of values, so they follow the optional partner
    // without a second case.
    for (qsizetype i = 1; i <= insert.Values.size(); ++i)
        places << QStringLiteral("$%1").arg(i);
    insert.Sql = QStringLiteral("insert into %1(%2) values (%3)").arg(table, columns, places.join(u','));
    return {insert, NewLogSQLFor(id)};
}

QString SearchColCaption(int column)
{
    // The place in this list is the column number that SearchColFlags and SearchColValue switch
    // on, so a new column has to be given the same number in all three.
    static const char *captions[] = {"单据号", "公司名称", "经办人", "内容", "金额", "单据日期", "单据类型"};
    return column >= 0 && column < 7 ? QString::fromUtf8(captions[column]) : QString();
}

int SearchColFlags(int column)
{
    // The amount is the one column flagged as currency; the date goes as text too.
    return column == 4 ? cfCurrency : cfText;
}

QVariant SearchColValue(TKindVoucher *d, const QString &company, const QString &employee,
                        const QString &content, const Currency &amount, int column)
{
    switch (column) {
    case 0:
        return d->SN;
    case 1:
        return company;
    case 2:
        return employee;
    case 3:
        return content;
    case 4:
        // A withheld amount becomes an empty text and not 0, which would read as a real figure.
        return d->AmountShown() ? QVariant::fromValue(amount) : QVariant(QString());
    case 5:
        return QVariant::fromValue(d->VrDate);
    case 6:
        return d->GetTypeCaption();
    default:
        return QString();
    }
}

Ref<IWareSet> TKindVoucher::DisplayLines(const QString &xml, const Guid &lineKind, TShownLines &cache)
{
    // The text alone is the key, so one cache has to serve a single lineKind: the same text asked
    // for with another kind would get the former set.
    if (cache.Set && cache.Text == xml)
        return cache.Set;
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    if (!zq)
        return {};
    Ref<IWareSet> fresh = zq->LoadWareCellset(xml, lineKind);
    auto oldColumns = query<IColumnsAble>(cache.Set);
    auto newColumns = query<IColumnsAble>(fresh);
    // A changed text means a new set, and the column layout is carried over to it so that an edit
    // of the lines does not lose the columns chosen. The first set has nothing to take over and
    // gets its layout from EnsureColumns.
    if (newColumns) {
        if (oldColumns) {
            newColumns->SetColumns(oldColumns->GetColumns());
            newColumns->SetPrintSumColumn(oldColumns->GetPrintSumColumn());
        } else {
            newColumns->EnsureColumns();
        }
    }
    // A load that failed is kept as a null set, which the test at the top does not take for a hit,
    // so the next call loads again.
    cache.Set = fresh;
    cache.Text = xml;
    return cache.Set;
}

Ref<IWareSet> TKindVoucher::SavedLines(const TDocColumn &column)
{
    // No cache is used: each call parses the field as it is now, and a change to the field needs
    // no reset here.
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    return zq ? zq->LoadWareRowset(*static_cast<const QString *>(column.Field(this)), GUID_NULL)
              : Ref<IWareSet>();
}

Ref<IWareSet> TKindVoucher::ParsedLines(const QString &xml, const Guid &lineKind, TShownLines &cache)
{
    // The test is the one in DisplayLines, but this set comes from LoadWareRowset and has no
    // layout carried over. The two methods must therefore not share a cache, or one would return
    // the other's set.
    if (cache.Set && cache.Text == xml)
        return cache.Set;
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    cache.Set = zq ? zq->LoadWareRowset(xml, lineKind) : Ref<IWareSet>();
    cache.Text = xml;
    return cache.Set;
}

void TKindVoucher::AddLinesMenu(TMenuItemDynArray &items, IWareSet *lines, const Guid &context,
                                TNotifyEvent onChanged, const QString &caption)
{
    // A null set, or one without columns, adds no menu at all.
    auto layout = query<IColumnsAble>(lines);
    if (!layout)
        return;
    TMenuItemDynArray columns;
    layout->BuildColumnsMenu(columns, onChanged);
    TMenuItemDynArray sub{SubMenu(QStringLiteral("显示列"), columns)};
    // The set's own items are added only for the page context, and the separator only if there are
    // some.
    if (context == IHtmlAble::IID)
        if (auto own = query<IContextMenuAble>(lines)) {
            TMenuItemDynArray more;
            own->GetMenuItems(more, context, onChanged);
            if (!more.isEmpty())
                sub << MenuSeparator() << more;
        }
    items.append(SubMenu(caption, sub));
}

bool TKindVoucher::AcceptShortStock(IWareSet *lines, const Guid &room, const TRoomStock *stock)
{
    // The acceptance is good for one check. It is cleared as it is read, so a yes given beforehand
    // does not carry over to a later posting of the same object.
    const bool asked = ShortStockAccepted;
    ShortStockAccepted = false;
    if (asked)
        return true;
    TKeptLookup<IStoreRoomElement> kept;
    return AcceptShortLines(GetTypeCaption(), GetCaption(),
                            ShortLines(lines, room, CaptionOf(StoreRoomOf(room, kept).get()), stock));
}

Ref<IStoreRoomElement> TKindVoucher::StoreRoomOf(const Guid &id, TKeptLookup<IStoreRoomElement> &kept)
{
    return kept.Get(id, [&] {
        auto zq = query<IZqAccountBookElement>(GetAccountBook());
        return zq ? zq->GetStoreRoom(id) : Ref<IStoreRoomElement>();
    });
}

Ref<IOrganise> TKindVoucher::PartnerOf(const Guid &id, bool provider, TKeptLookup<IOrganise> &kept)
{
    return kept.Get(id, [&]() -> Ref<IOrganise> {
        auto zq = query<IZqAccountBookElement>(GetAccountBook());
        if (!zq)
            return {};
        // The flag picks the record list, so it has to match the one the id was taken from.
        return provider ? query<IOrganise>(zq->GetProvider(id)) : query<IOrganise>(zq->GetCustomer(id));
    });
}

QString TKindVoucher::StockTypeCaption(const QString &word)
{
    // Invalid is tested ahead of draft, so an invalid draft of "入库" reads "作废的入库单" and not "入库草稿".
    switch (Status) {
    case vsInvalidDraft:
    case vsInvalidPosted:
    case vsInvalidRechecked:
        return QStringLiteral("作废的") + word + QStringLiteral("单");
    case vsRedSource:
    case vsRedCopy:
        return word + QStringLiteral("红单");
    case vsDraft:
        return word + QStringLiteral("草稿");
    default:
        return word + QStringLiteral("单");
    }
}

int TKindVoucher::GetActionsForStatus(int status)
{
    // A rechecked document allows nothing but the uncheck, so it has to go back to posted before
    // it can be invalidated. Delete is offered for the same two statuses that GetDeleteSQL
    // accepts. A status not listed, such as the red ones, allows nothing.
    switch (status) {
    case vsDraft:
        return vaEdit | vaInvalidate | vaPost | vaDelete;
    case vsPosted:
        return vaInvalidate | vaRecheck;
    case vsRechecked:
        return vaUncheck;
    case vsInvalidDraft:
        return vaDelete;
    default:
        return 0;
    }
}

// ---- Header columns ------------------------------------------------------------------------------

void TKindVoucher::SetFieldValue(int column, const QVariant &value)
{
    const TDocColumn *c = Columns().Selected(column);
    if (!c)
        return;
    // A value read or set now is newer than what a list left for later.
    if (c->Type == TDocColumnType::Lines)
        laterReader_ = nullptr;
    // The field keeps its value and FieldRead is not called, yet a waiting reader is already
    // dropped by now if this is a lines column.
    if (value.isNull() || !value.isValid())
        return;
    // The header columns are set through the base. The id is column 0, so reading a row in column
    // order has it in place before keepStoredLines notes a text under it.
    if (column < TDocColumns::kHeaderCount) {
        if (column == 0)
            SetID(Guid::fromStringOrNull(value.toString()));
        else
            SetCommonFieldValue(column, value);
        FieldRead(*c);
        return;
    }
    void *field = c->Field(this);
    switch (c->Type) {
    case TDocColumnType::ID:
        break;
    case TDocColumnType::Guid:
        *static_cast<Guid *>(field) = VariantToGuid(value);
        break;
    // ReadCut is a limit in GBK bytes, where a Chinese character takes two, while Cut in
    // BeforeSave counts QString units.
    case TDocColumnType::Text:
    case TDocColumnType::Lines:
        *static_cast<QString *>(field) =
            c->ReadCut > 0 ? LeftGbkBytes(value.toString(), c->ReadCut) : value.toString();
        // The text is noted as the one in the book. Edited lines must therefore go into the field
        // directly: set through here, they would look stored to HeaderUpdateBound and be left out
        // of the update.
        if (c->Type == TDocColumnType::Lines)
            keepStoredLines(*c);
        break;
    case TDocColumnType::Integer:
        *static_cast<int *>(field) = value.toInt();
        break;
    case TDocColumnType::Money:
        *static_cast<Currency *>(field) = VariantToCurrency(value);
        break;
    case TDocColumnType::Date:
        *static_cast<TDateTime *>(field) = VariantToDateTime(value);
        break;
    case TDocColumnType::Boolean:
        // A file book stores true as -1, a server book as 1.
        *static_cast<bool *>(field) =
            value.metaType() == QMetaType::fromType<bool>() ? value.toBool() : value.toInt() != 0;
        break;
    }
    FieldRead(*c);
}

TBoundStatement TKindVoucher::GetSelectSQL()
{
    // The order of this list is the column numbering that SetFieldValue expects.
    return {QStringLiteral("select %1 From %2 where IID=$1").arg(Columns().SelectList(), GetTableName()),
            {QVariant::fromValue(GetID())}};
}

TBoundStatement TKindVoucher::GetSavedStampSQL()
{
    // Null leaves a field as it is: the line texts, most of the row, are what the document wrote.
    QStringList names;
    // A lines column gets NULL in its place instead of being dropped, because the values are set
    // by position: without it the columns after it would each land in the field before their own.
    for (const TDocColumn &c : Columns().All())
        if (c.Selected)
            names << (c.Type == TDocColumnType::Lines ? QStringLiteral("NULL") : c.Name);
    return {
        QStringLiteral("select %1 From %2 where IID=$1").arg(names.join(QLatin1Char(',')), GetTableName()),
        {QVariant::fromValue(GetID())}};
}

QVariant TKindVoucher::boundValue(const TDocColumn &column)
{
    // The id is the one type that needs no field accessor. The other cases read through the
    // pointer, so their columns must have one.
    void *field = column.Field ? column.Field(this) : nullptr;
    switch (column.Type) {
    case TDocColumnType::ID:
        return QVariant::fromValue(GetID());
    case TDocColumnType::Guid:
        return QVariant::fromValue(*static_cast<Guid *>(field));
    case TDocColumnType::Text:
    case TDocColumnType::Lines: {
        // An empty text is stored as '' as its literal was, never as NULL.
        const QString &text = *static_cast<QString *>(field);
        return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
    }
    case TDocColumnType::Integer:
        return *static_cast<int *>(field);
    case TDocColumnType::Money:
        return QVariant::fromValue(*static_cast<Currency *>(field));
    case TDocColumnType::Date:
        return QVariant::fromValue(*static_cast<TDateTime *>(field));
    case TDocColumnType::Boolean:
        return *static_cast<bool *>(field);
    }
    return {};
}

TBoundStatement TKindVoucher::HeaderInsertBound()
{
    // Lines still waiting for their reader are fetched first, as the insert takes its values from
    // the fields.
    EnsureLines();
    QStringList names, places;
    TBoundStatement out;
    for (const TDocColumn &c : Columns().All())
        if (c.Inserted) {
            // The value goes in before its number is taken, so the first column gets $1 and names,
            // places and values stay in step.
            names << c.Name;
            out.Values << boundValue(c);
            places << QLatin1Char('$') + QString::number(out.Values.size());
        }
    out.Sql = Format(QStringLiteral("insert into %0:s(%1:s) values (%2:s);"),
                     {GetTableName(), names.join(QLatin1Char(',')), places.join(QLatin1Char(','))});
    return out;
}

void TKindVoucher::keepStoredLines(const TDocColumn &column)
{
    // The kept texts belong to one row. Once the object has another id they are dropped, or the
    // new row would be compared with the old one's lines.
    if (storedLinesOf_ != GetID()) {
        storedLines_.clear();
        storedLinesOf_ = GetID();
    }
    storedLines_.insert(column.Name, *static_cast<const QString *>(column.Field(this)));
}

void TKindVoucher::Stored()
{
    TDBVoucher::Stored();
    // After a write the fields are what the book holds, so they become the texts that the next
    // update compares with.
    for (const TDocColumn &c : Columns().All())
        if (c.Type == TDocColumnType::Lines && (c.Inserted || c.Updated))
            keepStoredLines(c);
}

// Builds the update of the header, leaving out a lines text that is the same as the stored one.
// With two bound columns the id is $3 and onlyStatus, when given, $4; a row whose status has moved
// on is then not touched.
TBoundStatement TKindVoucher::HeaderUpdateBound(std::optional<int> onlyStatus)
{
    EnsureLines();
    QStringList sets;
    TBoundStatement out;
    // A null id does not count as known, since two null ids would match with no row behind them.
    const bool known = storedLinesOf_ == GetID() && !GetID().isNull();
    for (const TDocColumn &c : Columns().All())
        if (c.Updated) {
            if (c.Type == TDocColumnType::Lines && known) {
                // A column with no kept text is written: not knowing what the book holds leads to
                // a write, not to a skip.
                auto stored = storedLines_.constFind(c.Name);
                if (stored != storedLines_.constEnd() &&
                    *stored == *static_cast<const QString *>(c.Field(this)))
                    continue;
            }
            // The time is an expression in the statement and binds no value, so the numbering does
            // not move on for it.
            if (c.Now) {
                sets << c.Name + QLatin1Char('=') + NowSQL();
                continue;
            }
            out.Values << boundValue(c);
            sets << c.Name + QStringLiteral("=$") + QString::number(out.Values.size());
        }
    out.Values << QVariant::fromValue(GetID());
    out.Sql = QStringLiteral("update %1 set %2 where IID=$%3")
                  .arg(GetTableName(), sets.join(QLatin1Char(',')), QString::number(out.Values.size()));
    if (onlyStatus) {
        out.Values << *onlyStatus;
        out.Sql += QStringLiteral(" and Status=$%1").arg(out.Values.size());
    }
    return out;
}

// Refuses the posting when a line's part has been deleted. The stock read along the way goes into
// the caller's TRoomStock, which can be passed on to AcceptShortStock to spare it a second
// reading.
bool TKindVoucher::CheckLinePartsExist(IWareSet *lines, const Guid &room, TRoomStock *stock)
{
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    bool ok = false;
    const QList<int> missing = LinesWithMissingParts(zq.get(), lines, ok, room, stock);
    // Has to be tested before the list: after a failed check the list may be empty as well, and
    // that must not pass for a document with all its parts.
    if (!ok) {
        // A server gone meanwhile or another desk writing is said as such: the parts are not at fault.
        const QString lost = BookOutOfReachMessage(GetSqlDataConn().get(), GetTypeCaption(), GetCaption(),
                                                   QStringLiteral("过账"));
        TellTheUser(lost.isEmpty() ? Format(QStringLiteral("无法检查%s中的配件,过账已取消。"), {GetCaption()})
                                   : lost,
                    Format(QStringLiteral("过账%s提示"), {GetTypeCaption()}), MB_ICONERROR);
        return false;
    }
    if (missing.isEmpty())
        return true;
    QStringList numbers;
    for (int line : missing)
        numbers << QString::number(line);
    TellTheUser(Format(QStringLiteral("无法过账%0:s:第%1:s行的配件已被删除。\r\n\r\n"
                                      "请修改该单据,删除这些行或重新选择配件后再过账。"),
                       {GetCaption(), numbers.join(QStringLiteral("、"))}),
                Format(QStringLiteral("过账%s提示"), {GetTypeCaption()}), MB_ICONERROR);
    return false;
}

} // namespace zq
