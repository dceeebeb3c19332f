/*
 * Carries the product logic that the file and the server book share; the class template in the
 * header forwards its overrides here. Stock postings turn a line set into insert statements, which
 * run bound or are written out as text. Business totals come from a table of statement pairs, and
 * the carry-over reads them, replaces the documents by opening balances and then raises the
 * company's cash. Master data, documents, reports and line sets are reached through service slots
 * looked up at each call, so an empty slot gives an empty or skipped result instead of a failed
 * call. Quick search needs the parts module registered first.
 */
#include "zqAccountBook.h"

#include "Account.h"
#include "AccountCollection.h"
#include "AuthoritySet.h"
#include "DbValue.h"
#include "Draft.h"
#include "RootTreeNode.h"
#include "zqAuthority.h"
#include "zqLogin.h"
#include "framework/comm/DocumentNumberSQL.h"
#include "framework/comm/RowsOnDemand.h"
#include "framework/comm/DocumentManagerServices.h"
#include "framework/comm/Format.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/ReportServices.h"
#include "framework/comm/WareSetServices.h"
#include "framework/opclass/ListItemCollection.h"

namespace zq {

namespace {

// One total in two wordings, file book first. The rows below are filled by position, so swapping
// the members would send each engine the other's SQL.
struct TTotalStatement
{
    const char *file;
    const char *server;
};

// By TBookTotal. The document and money sums come from the kept monthly figures (QBookTotal); the
// file book reads the views the server's functions read.
constexpr TTotalStatement TotalStatements[] = {
    {"select CAmount From QBookTotal", "select CAmount From QBookTotal"},
    {"select PAmount From QBookTotal", "select PAmount From QBookTotal"},
    {"select RAmount From QBookTotal", "select RAmount From QBookTotal"},
    {"select FinalReceiveAble From Fn_ReceiveAble",
     "select Value From Fn_TotalNewReceiveAbleAmount() Fn_TotalNewReceiveAbleAmount"},
    {"select FinalPayAble From Fn_PayAble",
     "select Value From Fn_TotalNewPayAbleAmount() Fn_TotalNewPayAbleAmount"},
    {"select Value From QTotalStockPrice", "select Value From Fn_TotalStockPrice() Fn_TotalStockPrice"},
    {"select Profit From QBookTotal", "select Value From Fn_TotalOutProfit() Fn_TotalOutProfit"},
    {"select Amount From Fn_CurrentAssets", "select Amount From Fn_CurrentAssets"},
    {"select Sum(PayAble) From EProvider",
     "select Value From Fn_TotalInitPayAbleAmount() Fn_TotalInitPayAbleAmount"},
    {"select Sum(ReceiveAble) From ECustomer",
     "select Value From Fn_TotalInitReceiveAbleAmount() Fn_TotalInitReceiveAbleAmount"},
    {"select ODisAmount From QBookTotal", "select Value From Fn_ODisCountAmount() Fn_ODisCountAmount"},
    {"select IDisAmount From QBookTotal", "select Value From Fn_IDisCountAmount() Fn_IDisCountAmount"},
    // The fund vouchers' income less expense, kept by month as they are written.
    {"select JAmount From QBookTotal", "select JAmount From QBookTotal"},
};
// Catches a total added to the enum without a row here, or the reverse. It checks the count alone:
// the rows must also stand in enum order, since the enum value is the index. StockValue is 5 and
// so takes the sixth row.
static_assert(std::size(TotalStatements) == size_t(TBookTotal::Journal) + 1);

// S_OK with the total (0 for a Null sum); otherwise the query's failure.
HResult readTotal(IZqAccountBookElement *book, TBookTotal total, Currency &value)
{
    // Cleared before anything can fail, so a caller that ignores the result still gets zero.
    value = Currency();
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!conn)
        return E_FAIL;
    const TTotalStatement &s = TotalStatements[size_t(total)];
    QVariant v;
    const HResult hr = conn->QueryValueOrNull(
        book->SelectSQL(QString::fromLatin1(s.file), QString::fromLatin1(s.server)), v);
    if (hr == S_OK)
        value = currencyFromVariant(v).value_or(Currency());
    // S_FALSE, the answer without a value, counts as a total of zero and not as a failure. Other
    // results pass through unchanged.
    return hr == S_FALSE ? S_OK : hr;
}

// The own company, reloaded when another part of the program marked it stale.
Ref<IMyCompanyElement> freshCompany(IZqAccountBookElement *book)
{
    Ref<IMyCompanyElement> company = book ? book->GetMyCompanyInfo() : Ref<IMyCompanyElement>();
    if (!company)
        return {};
    Ref<ISynchronizationAble> sync = company->GetSynchronization();
    // State 1 is taken as up to date; any other state triggers Synchronize(0), the reload. An
    // object without synchronization is returned as it is.
    if (sync && sync->GetState() != 1)
        sync->Synchronize(0, nullptr);
    return company;
}

// A stored procedure of the template: the server calls its own, the file book runs the body it
// keeps in SysProcedure.
QString procedureCall(IZqAccountBookElement *book, const char *name)
{
    // For Proc_InitWareStore the file book's wording is "EXECUTE Proc_InitWareStore" and the
    // server's is "CALL Proc_InitWareStore()". SelectSQL receives the file wording first, as in
    // readTotal.
    const QString n = QString::fromLatin1(name);
    return book->SelectSQL(QStringLiteral("EXECUTE ") + n,
                           QStringLiteral("CALL ") + n + QStringLiteral("()"));
}

} // namespace

// Drops the query's result, so a failed read and a true zero look alike to the caller. Code that
// must tell them apart, as BookCarryOver does, calls readTotal itself.
Currency BookTotal(IZqAccountBookElement *book, TBookTotal total)
{
    Currency value;
    readTotal(book, total, value);
    return value;
}

// Without a book or an own company the balance is zero.
Currency BookCashBalance(IZqAccountBookElement *book)
{
    Ref<IMyCompanyElement> company = freshCompany(book);
    return company ? company->GetInitialMoney() : Currency();
}

int SetBookCashBalance(IZqAccountBookElement *book, const Currency &amount)
{
    Ref<IMyCompanyElement> company = freshCompany(book);
    Ref<ISynchronizationAble> sync = company ? company->GetSynchronization() : Ref<ISynchronizationAble>();
    // Nothing was saved: not a success.
    if (!sync)
        return E_FAIL;
    // The amount is set after freshCompany has reloaded a stale record; set earlier, it could be
    // overwritten by that reload. Synchronize(1) then writes the record, and its result is what
    // the caller gets.
    company->SetInitialMoney(amount);
    return sync->Synchronize(1, nullptr);
}

int BookCarryOver(IZqAccountBookElement *book)
{
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    Ref<IAccountElement> user = book ? book->GetLoginUser() : Ref<IAccountElement>();
    // A kind the registry does not name would survive the carry-over and be counted twice.
    if (!conn || !user || DocumentKindInfos().empty())
        return E_FAIL;
    // The money documents go: what they add up to must be known before, or it would be lost.
    Currency assets;
    // Stops before anything is changed when the assets cannot be read, because the deletes below
    // remove the documents they are summed from.
    if (readTotal(book, TBookTotal::CurrentAssets, assets) != S_OK)
        return E_FAIL;
    const Currency cash = BookCashBalance(book);
    // The order carries the data across. The three Tmp procedures save payables, receivables and
    // stock while the documents still exist, the deletes follow, the Init procedures write the
    // opening balances, and the temporary tables are dropped last. A delete moved to the front
    // would leave the Tmp procedures nothing to sum.
    QStringList statements = {
        procedureCall(book, "Proc_CreateTmpProviderPayAble"),
        procedureCall(book, "proc_CreateTmpCustReceiveAble"),
        procedureCall(book, "Proc_CreateTmpWareStore"),
    };
    // A kind may use up to three tables; an empty name means it has none of that sort. Kinds not
    // marked CarriedOver keep their rows.
    for (const TDocumentKindInfo &kind : DocumentKindInfos())
        if (kind.CarriedOver)
            for (const QString &table : {kind.Table, kind.StockTable, kind.MoneyTable})
                if (!table.isEmpty())
                    statements << QStringLiteral("delete From ") + table;
    statements << procedureCall(book, "Proc_InitProviderPayAble")
               << procedureCall(book, "Proc_InitCustReceiveAble") << procedureCall(book, "Proc_InitWareStore")
               << QStringLiteral("DROP TABLE TWareStore") << QStringLiteral("DROP TABLE TCustReceiveAble")
               << QStringLiteral("DROP TABLE TProviderPayAlbe");
    QList<TBoundStatement> steps;
    // An empty text is left out, as it would otherwise become a lone semicolon.
    for (const QString &s : std::as_const(statements))
        if (!s.isEmpty())
            steps.append({s + QLatin1Char(';'), {}});
    // Records who did the carry-over as the last step of the same batch. The name and GUID are
    // bound, so a quote in a user name cannot break the statement.
    steps.append({QStringLiteral("insert into LInitLog(UserName,UserIID) values ($1,$2);"),
                  {user->GetWideUserName(), QVariant::fromValue(user->GetID())}});
    const HResult hr = conn->ExecuteBound(steps);
    // The cash changes only after the batch succeeded. With 1000 in cash and current assets of 250
    // before the deletes, the company ends with 1250; after a failed batch it keeps 1000.
    if (hr == S_OK)
        SetBookCashBalance(book, cash + assets);
    return hr;
}

// Registers the product's top-level elements with the resolver, in the order the calls stand.
// Without a resolver nothing is registered and the answer is S_FALSE. Modules whose service or
// element is absent are skipped, so a successful result does not mean that every folder exists.
HResult RegisterProductTopElements(ISqlAccountBookElement *book, ISyntaxManage *resolver)
{
    if (!resolver)
        return S_FALSE;
    const auto &masterData = MasterDataServices().NewTopElement;
    // Tests the service slot before calling it, then the element it made, so neither an empty slot
    // nor an unsupported module reaches the resolver.
    auto registerModule = [&](const Guid &module) {
        if (Ref<IInterface> element = masterData ? masterData(book, module) : Ref<IInterface>())
            resolver->Register(element, true);
    };
    Ref<TRootTreeNode> root = make<TRootTreeNode>();
    resolver->Register(Ref<IInterface>(static_cast<ISimpleFolder *>(root.get())), true);
    // The users folder shows only when the user's rights publish it.
    Ref<TAccountCollection> users = book && book->GetSqlEngine() == TSqlEngine::Server
                                        ? Ref<TAccountCollection>(make<TAllMD5Account>())
                                        : Ref<TAccountCollection>(make<TAllAccount>());
    // The collection gets its book before it is registered, so the resolver never holds one
    // without a book.
    users->SetAccountBook(book);
    resolver->Register(Ref<IInterface>(static_cast<ICollection *>(users.get())), false);
    registerModule(GUID_ModuleWare);
    registerModule(GUID_ModuleCustomer);
    registerModule(GUID_ModuleProvider);
    registerModule(GUID_IncomeHeadingManager);
    registerModule(GUID_ChargeHeadingManager);
    registerModule(GUID_ModuleRefOrgan);
    registerModule(GUID_ModuleOrgan);
    registerModule(GUID_AccountHeadingManager);
    Ref<TzqLoginManager> log = make<TzqLoginManager>();
    resolver->Register(Ref<IInterface>(static_cast<ISyntax *>(log.get())), true);
    // The document managers come from the libraries above; a kind not built yet is skipped.
    const auto &documents = DocumentManagerServices().NewManager;
    // Goes through the same kind list as the carry-over, so a new entry there affects both the
    // folders shown here and the tables that may be emptied.
    for (const TDocumentKindInfo &kind : DocumentKindInfos())
        if (Ref<IInterface> manager = documents ? documents(book, kind.Manager) : Ref<IInterface>())
            resolver->Register(manager, true);
    // So do the report folders.
    const auto &reports = ReportServices().NewTopElement;
    for (const Guid &id : {GUID_WareStoreManager, GUID_BusinessPerformanceManager})
        if (Ref<IInterface> folder = reports ? reports(book, id) : Ref<IInterface>())
            resolver->Register(folder, true);
    Ref<TDraftManager> drafts = make<TDraftManager>();
    resolver->Register(Ref<IInterface>(static_cast<IViewElement *>(drafts.get())), true);
    registerModule(GUID_ModuleStoreRoom);
    if (Ref<IInterface> today = reports ? reports(book, GUID_TodayCheckManager) : Ref<IInterface>())
        resolver->Register(today, true);
    if (Ref<IInterface> retail = documents ? documents(book, GUID_RetailRecord) : Ref<IInterface>())
        resolver->Register(retail, true);
    return S_OK;
}

Ref<IInterface> ProductSmartSearch(ISqlAccountBookElement *book, const QString &text,
                                   IProgressTaskCallback *progress)
{
    if (!book)
        return {};
    // Finds the parts catalogue by its module GUID, the one RegisterProductTopElements registers.
    // If it does not resolve or cannot filter, the search returns null, which differs from an
    // empty list of hits.
    Ref<IFilterAble> parts = query<IFilterAble>(book->ResolvePath(GUID_ModuleWare.toString()));
    if (!parts)
        return {};
    Ref<IInterfaceList> found;
    parts->Filter(text, progress, found);
    // A list of the parts found, shown in the list view with the catalogue's columns.
    if (!found)
        found = newInterfaceList();
    Ref<ICellSet> catalogue = query<ICellSet>(parts);
    Ref<IColumnsAble> layout = catalogue ? catalogue->GetColumnsAble() : Ref<IColumnsAble>();
    // Copies the catalogue's column layout when it offers one; otherwise the collection is built
    // from the list alone.
    Ref<TFilterCollection> result = layout ? TFilterCollection::CreateLike(found.get(), layout.get())
                                           : TFilterCollection::CreateFromList(found.get());
    result->Title = Format(QStringLiteral("搜索配件 (%s)"), {text});
    return identity(static_cast<IViewElement *>(result.get()));
}

void ProductPrepareSmartSearch(ISqlAccountBookElement *book)
{
    if (!book)
        return;
    // Preparation is optional: a catalogue without ISearchPreparable is left alone, and the later
    // search still works through IFilterAble.
    if (auto parts = query<ISearchPreparable>(book->ResolvePath(GUID_ModuleWare.toString())))
        parts->PrepareSearch();
}

void PreloadSessionRecords(ISqlAccountBookElement *book, int kind, const QList<Guid> &ids)
{
    // The two product books are separate instances of a template and share no base that offers
    // SessionCaches, hence one cast for each. A third kind of book would need its own branch here.
    // Outside a session the pointer is null and nothing is read ahead.
    TSessionCaches *caches = nullptr;
    if (auto *file = dynamic_cast<TFilezqAccountBookElement *>(book))
        caches = file->SessionCaches();
    else if (auto *server = dynamic_cast<TServerzqAccountBookElement *>(book))
        caches = server->SessionCaches();
    if (caches)
        caches->Preload(kind, ids);
}

Ref<IInterface> NewAuthoritySet(ISqlAccountBookElement *book, const QString &rightsXml)
{
    Ref<TAuthoritySet> set = TAuthoritySet::Create(book, rightsXml);
    return Ref<IInterface>(static_cast<IRowSet *>(set.get()));
}

// ---- TFilezqAccountBookElement ------------------------------------------------------------------

Guid TFilezqAccountBookElement::GetAuthorityID()
{
    return GUID_zqProgramAuthority;
}

// Gives the bit of each guarded action within the rights item named by GetAuthorityID. The numbers
// are positions, not masks: restore is 1, the second bit. An action not listed gives -1, which is
// no bit at all.
int TFilezqAccountBookElement::GetActionRightBit(int action)
{
    switch (action) {
    case eaBackup:
        return 0;
    case eaRestore:
        return 1;
    case eaCarryOver:
        return 2;
    default:
        return -1;
    }
}

// ---- Stock rows and line sets -------------------------------------------------------------------

Ref<IWareSet> LoadBookWareSet(IZqAccountBookElement *book, const QString &xml, const Guid &kind, bool cellSet)
{
    // The cellSet flag is passed on unchanged; it is what separates LoadWareCellset from
    // LoadWareRowset in the book class.
    const auto &load = WareSetServices().LoadWareSet;
    return load ? load(static_cast<ISqlAccountBookElement *>(book), xml, kind, cellSet) : Ref<IWareSet>();
}

// Has three answers: E_NOTIMPL when no upgrade service is installed, 1 when the service reports
// true and 0 when it reports false. Both total and xml are filled by the service, so they stay as
// the caller left them when there is none.
int UpgradeBookWareSet(IZqAccountBookElement *book, const QString &legacyXml, const Guid &kind,
                       Currency &total, QString &xml)
{
    const auto &upgrade = WareSetServices().UpgradeWareSet;
    if (!upgrade)
        return E_NOTIMPL;
    return upgrade(static_cast<ISqlAccountBookElement *>(book), legacyXml, kind, total, xml) ? 1 : 0;
}

Ref<IInterface> NewBookPriceGuide(IZqAccountBookElement *book, IWareElement *ware, IOrganElement *organ,
                                  const Guid &kind)
{
    const auto &create = WareSetServices().NewPriceGuide;
    return create ? create(static_cast<ISqlAccountBookElement *>(book), ware, organ, kind)
                  : Ref<IInterface>();
}

// Loads the set from its XML and adds up one amount per line. The date matters only when what is
// neither 0 nor 1. A set that does not load totals zero, and entries that are not ware rows are
// skipped.
Currency WareSetAmount(IZqAccountBookElement *book, const QString &xml, int what, const TDateTime &date)
{
    Ref<IWareSet> set = book->LoadWareRowset(xml, GUID_NULL);
    if (!set)
        return {};
    Currency total;
    Ref<IInterfaceList> items = set->GetItems();
    for (int i = 0; items && i < items->GetCount(); ++i) {
        Ref<IWareRow> line = query<IWareRow>(items->Get(i));
        if (!line)
            continue;
        total += what == 0   ? line->GetSalePriceAmount()
                 : what == 1 ? line->GetCostAmount()
                             : line->GetCostAmountAt(date);
    }
    return total;
}

bool BuildStockRows(IZqAccountBookElement *book, bool in, IWareSet *set, const QString &comeFrom,
                    const Guid &storeRoom, const Guid &partner, const TDateTime &vrDate,
                    QList<TBoundStatement> &rows, bool bound)
{
    // Emptied first, so a false return never leaves statements of an earlier call behind. The book
    // itself must not be null.
    rows.clear();
    Ref<ISqlDataConn> conn = book->GetSqlDataConn();
    Ref<IInterfaceList> lines = set ? set->GetItems() : Ref<IInterfaceList>();
    if (!conn || !lines || lines->GetCount() == 0)
        return false;
    std::vector<Ref<IWareRow>> filled;
    for (int i = 0; i < lines->GetCount(); ++i) {
        Ref<IWareRow> line = query<IWareRow>(lines->Get(i));
        // Lines without a part are dropped here, before the sizes are worked out. A set made up of
        // such lines ends with no statement and returns false, like an empty one.
        if (!line || line->GetWareIID().isNull())
            continue;
        // The part's remembered stock and prices are out of date once the rows are in. A part the
        // session has not read remembers nothing and is not read for it: the posting has checked
        // that every line's part is there just before.
        if (Ref<IWareElement> ware = book->FindLoadedWare(line->GetWareIID()))
            ware->ClearCachedValues();
        filled.push_back(line);
    }
    // The server runs its stock triggers once a statement: as few statements as may be, so that
    // they run once a document. The file engine runs them once a row and keeps each statement it
    // is given with its values compiled: statements of a few fixed sizes, so that a posting
    // compiles none.
    const bool fixedSizes = bound && book->GetSqlEngine() == TSqlEngine::File;
    const QString head =
        in ? QStringLiteral(
                 "insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,VrDate) "
                 "values ")
           : QStringLiteral("insert into RWareOut "
                            "(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,CustomerIID,VrDate) values ");
    // These four values are the same for every row, so they are converted once outside the loop.
    const QVariant from = comeFrom, room = QVariant::fromValue(storeRoom),
                   other = QVariant::fromValue(partner), date = QVariant::fromValue(vrDate);
    size_t next = 0;
    while (next < filled.size()) {
        const size_t left = filled.size() - next;
        // Fixed sizes are 256, 64, 16, 4 and 1: the largest that still fits is taken each round.
        // For 90 lines that gives 64, 16, 4, 4, 1 and 1. Otherwise up to 500 rows go into one
        // statement, so 1200 lines give 500, 500 and 200. As left is at least 1 here, the division
        // stops at 1 and the loop always advances.
        size_t size = fixedSizes ? 256 : std::min<size_t>(left, 500);
        while (size > left)
            size /= 4;
        TBoundStatement statement{head, {}};
        statement.Values.reserve(qsizetype(size) * 8);
        for (size_t r = 0; r < size; ++r) {
            // Placeholders run on through the whole statement, eight a row: the first row has $1
            // to $8, the second $9 to $16. A column added to the head needs the 8 changed here and
            // in the reserve above, and a value added below.
            statement.Sql += r ? QStringLiteral(",(") : QStringLiteral("(");
            for (size_t k = 1; k <= 8; ++k) {
                statement.Sql += u'$';
                statement.Sql += QString::number(r * 8 + k);
                statement.Sql += k < 8 ? u',' : u')';
            }
            const Ref<IWareRow> &line = filled[next + r];
            // The values follow the column order of both heads, which differ in the table and the
            // partner column alone. Every row gets a new IID, while ComeFrom ties the rows of a
            // posting together.
            statement.Values << QVariant::fromValue(Guid::create()) << from
                             << QVariant::fromValue(line->GetWareIID())
                             << QVariant::fromValue(line->GetNumber())
                             << QVariant::fromValue(line->GetPerPrice()) << room << other << date;
        }
        rows << statement;
        next += size;
    }
    return !rows.isEmpty();
}

bool BuildStockRowsSQL(IZqAccountBookElement *book, bool in, IWareSet *set, const QString &comeFrom,
                       const Guid &storeRoom, const Guid &partner, const TDateTime &vrDate, QString &sql)
{
    QList<TBoundStatement> rows;
    // Asks for unbound shaping, since statements written out as text gain nothing from the fixed
    // sizes.
    if (!BuildStockRows(book, in, set, comeFrom, storeRoom, partner, vrDate, rows, false))
        return false;
    Ref<ISqlDataConn> conn = book->GetSqlDataConn();
    QStringList statements;
    for (const TBoundStatement &row : std::as_const(rows))
        statements << InlineValues(conn->GetDialect(), row) + u';';
    sql = conn->JoinStatements(statements);
    return true;
}

// The difference goes into RWareIn whatever its sign: a shortage passed as -3 is stored as an
// Amount of -3, not as an issue. The provider is the null GUID, and the user's name goes into
// Comments.
TBoundStatement StockTakeRowStatement(const Guid &ware, const Guid &storeRoom, const Currency &difference,
                                      const Currency &price, const TDateTime &date, const QString &userName)
{
    // The marker is stored as text in ComeFrom, as every other row's.
    return {
        QStringLiteral("insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,"
                       "VrDate,EstablishTime,Comments) values ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10);"),
        {QVariant::fromValue(Guid::create()), GUID_PLWareComeFrom.toString(), QVariant::fromValue(ware),
         QVariant::fromValue(difference), QVariant::fromValue(price), QVariant::fromValue(storeRoom),
         QVariant::fromValue(GUID_NULL), QVariant::fromValue(date), QVariant::fromValue(date), userName}};
}

bool BuildStockMoveRowsSQL(IZqAccountBookElement *book, IWareSet *lines, const QString &comeFrom,
                           const Guid &fromRoom, const Guid &toRoom, const TDateTime &vrDate, QString &sql)
{
    // Both halves are built into local texts, so sql is assigned only when receipts and issues
    // both succeeded. They share lines, comeFrom and date, which keeps the amounts moved in and
    // out equal.
    QString receipts, issues;
    if (!BuildStockRowsSQL(book, true, lines, comeFrom, toRoom, GUID_NULL, vrDate, receipts))
        return false;
    if (!BuildStockRowsSQL(book, false, lines, comeFrom, fromRoom, GUID_NULL, vrDate, issues))
        return false;
    Ref<ISqlDataConn> conn = book->GetSqlDataConn();
    sql = conn->JoinStatements({receipts, issues});
    return true;
}

Ref<IInterface> QuotationBySN(ISqlAccountBookElement *book, const QString &number)
{
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    const auto &load = DocumentManagerServices().LoadDocument;
    if (!conn || !load)
        return {};
    QVariant v;
    // The number condition is put into the text around $1, while the number itself stays a bound
    // value. Status>=0 keeps other quotations out of the search.
    if (conn->QueryBoundValue({Format(QStringLiteral("select IID From VQuotation Where %0:s and Status>=0;"),
                                      {NumberIsSQL(conn->GetDialect(), QStringLiteral("$1"))}),
                               {number}},
                              v) != S_OK)
        v = QVariant();
    // A failed query, no row and a Null all end as the null GUID, and the loader is then not
    // called.
    const Guid id = v.isNull() || !v.isValid() ? GUID_NULL : Guid::fromStringOrNull(v.toString());
    return id.isNull() ? Ref<IInterface>() : load(book, GUID_QuotationManager, id);
}

} // namespace zq
