// Every document kind's header columns on both engines: a fixed document of each kind is saved,
// read back whole, read as a list row (its lines read later) and written again, and every
// statement it builds is compared, column by column, with the statements recorded in
// fixtures/document-statements.txt. The record is what the kinds wrote before their columns were
// declared in one table, but for the line texts that updates no longer write while the book holds
// them. A test run only reads the record: `bash scripts/record-statements [build dir]` writes it
// anew (it runs the disabled RecordStatements below on both engines and sorts what they wrote into
// the fixture), for a change that means to alter the statements.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include "documents/Assembly.h"
#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "documents/TradeLists.h"
#include "money/InVoice.h"
#include "money/InVoiceLists.h"
#include "money/JournalAccount.h"
#include "money/MoneyLists.h"
#include "money/MoneyVoucher.h"
#include "support/LinesFixture.h"

namespace zq::test {
namespace {

// Splits text at sep where it stands outside quotes and brackets.
QStringList splitOutside(const QString &text, QChar sep)
{
    // One pass over the text: a separator ends a part only while no quote and no bracket is open,
    // so a,'x,y',f(1,2) split at the comma gives three parts. Quotes and brackets stay in the
    // parts.
    QStringList out;
    QString part;
    // Only the single quote counts, since double quotes stand freely inside the XML texts. A
    // doubled quote inside a literal flips this twice and changes nothing: after 'N''o' the scan
    // is outside again. Brackets within quotes do not touch depth.
    bool quoted = false;
    int depth = 0;
    for (QChar c : text) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')')
            --depth;
        // The separator itself is dropped. An empty part in the middle is kept as an empty string,
        // so names and values still pair by position.
        if (!quoted && depth == 0 && c == sep) {
            out << part.trimmed();
            part.clear();
            continue;
        }
        part += c;
    }
    // What follows the last separator counts only if it is not blank: "a;b;" gives two parts, not
    // three.
    if (!part.trimmed().isEmpty())
        out << part.trimmed();
    return out;
}

// An insert or update as its table and its column=value pairs in name order: the same statement
// whatever order and spacing its text has. Other statements stay as they are.
QString normalised(const QString &statement)
{
    // The column list may hold no closing bracket, while the values run to the last bracket of the
    // text, so calls among the values stay inside them. The dot also matches line breaks.
    static const QRegularExpression insert(
        QStringLiteral(R"(^insert\s+into\s+(\w+)\s*\(([^)]*)\)\s*values\s*\((.*)\)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The assignments end at the first "where" between blanks; the rest is the condition.
    static const QRegularExpression update(QStringLiteral(R"(^update\s+(\w+)\s+set\s+(.*?)\s+where\s+(.*)$)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    QStringList pairs;
    QString head;
    if (auto m = insert.match(statement); m.hasMatch()) {
        const QStringList names = splitOutside(m.captured(2), u',');
        const QStringList values = splitOutside(m.captured(3), u',');
        // Pairing by index needs equal counts. A mismatch comes back marked, so that it shows in
        // the comparison and nothing is read past the end of the shorter list.
        if (names.size() != values.size())
            return QStringLiteral("unmatched: ") + statement;
        for (qsizetype i = 0; i < names.size(); ++i)
            pairs << names[i].trimmed() + QLatin1Char('=') + values[i];
        head = QStringLiteral("insert ") + m.captured(1);
    } else if (auto u = update.match(statement); u.hasMatch()) {
        // Each assignment is cut at its first equals sign only, because a value may contain more
        // of them, as the attributes in a line text do.
        for (const QString &set : splitOutside(u.captured(2), u',')) {
            const qsizetype at = set.indexOf(u'=');
            pairs << set.left(at).trimmed() + QLatin1Char('=') + set.mid(at + 1).trimmed();
        }
        // The condition keeps its order and loses only spacing: "IID = 5" and "IID=5" become the
        // same.
        head = QStringLiteral("update ") + u.captured(1) + QStringLiteral(" where ") +
               u.captured(3).simplified().replace(QRegularExpression(QStringLiteral(R"(\s*=\s*)")),
                                                  QStringLiteral("="));
    } else {
        return statement.simplified();
    }
    // Sorting makes the column order irrelevant: "b=2, a=1" and "a=1, b=2" both end as "a=1 |
    // b=2".
    pairs.sort();
    return head + QStringLiteral(" | ") + pairs.join(QStringLiteral(" | "));
}

// Unlike the columns within a statement, the statements of a batch keep their order, so a swap of
// two statements counts as a difference. Semicolons inside quoted values do not split.
QString normalisedBatch(const QString &sql)
{
    QStringList out;
    for (const QString &s : splitOutside(sql, u';'))
        out << normalised(s);
    return out.join(QStringLiteral(" ;; "));
}

// The number is written in decimal and filled with zeros to twelve digits: fixedId(101) ends in
// 000000000101. The identities written out in kLines have the same form, with the numbers 11, 12,
// 21 and 22.
Guid fixedId(int n)
{
    return *Guid::fromString(QStringLiteral("{D0C5C015-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

QString repeated(const QString &unit, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

// Fixed like the other values given to the documents, because the statements are compared as text
// and must come out the same on every run.
const TDateTime kDate =
    TDateTime::fromQDateTime(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 15, 250))).value();
// This date has no time of day, while kToo has noon and five milliseconds, so both shapes pass
// through the kinds that have an accept date.
const TDateTime kFrom = TDateTime::fromQDateTime(QDateTime(QDate(2026, 4, 1), QTime(0, 0))).value();
const TDateTime kToo = TDateTime::fromQDateTime(QDateTime(QDate(2026, 10, 1), QTime(12, 0, 0, 5))).value();

// Texts past the lengths the kinds cut to, with quotes and Chinese.
const QString kNumber = QStringLiteral("N'o-") + repeated(QStringLiteral("7"), 60);
const QString kComments = QStringLiteral("备注 'one' \"two\"");
// Two characters thirty times make 60; kSummary, three characters forty times, makes 120.
const QString kEmployee = repeated(QStringLiteral("经办"), 30);
const QString kSummary = repeated(QStringLiteral("摘要x"), 40);
// Four decimals, so an amount rounded to two on its way would show.
const Currency kAmount = *Currency::parse(QStringLiteral("1234.5678"));

// Two lines with fixed identities (the lines of a form get new ones each time).
const QString kLines = QStringLiteral(
    "<Wareset><WareRow IID=\"{D0C5C015-0000-4000-8000-000000000021}\" WareIID=\"{D0C5C015-0000-4000-8000-"
    "000000000011}\" Number=\"2\" PerPrice=\"8\" UnitName=\"件\" Comments=\"\"/><WareRow "
    "IID=\"{D0C5C015-0000-"
    "4000-8000-000000000022}\" WareIID=\"{D0C5C015-0000-4000-8000-000000000012}\" Number=\"3\" "
    "PerPrice=\"4.5\" UnitName=\"\" Comments=\"'q'\"/></Wareset>");

// One kind as statements() drives it: Make gives an empty document, Fill sets what the kind has
// beyond the common fields, and List finds the saved one again. Fill casts without a check, so it
// must fit the class that Make creates.
struct KindCase
{
    // Part of the record's keys: under another name the recorded entries are no longer found.
    const char *Name;
    // Read directly with a select, past the document classes, to compare the stored row before and
    // after an update.
    const char *Table;
    // Called twice for each kind, so that the document read back shares nothing with the one that
    // was saved.
    std::function<Ref<TKindVoucher>()> Make;
    const TVoucherListKind &(*List)();
    std::function<void(TKindVoucher *)> Fill;
};

template <class T> std::function<Ref<TKindVoucher>()> maker()
{
    return [] { return Ref<TKindVoucher>(make<T>().get()); };
}

template <class T> void fillTrade(TKindVoucher *doc)
{
    auto *d = static_cast<T *>(doc);
    d->Status = vsDraft;
    d->PartnerIID = fixedId(101);
    d->StoreRoomIID = fixedId(102);
    d->EmployeeName = kEmployee;
    d->WareSetXML = kLines;
    d->WareSetSummary = kSummary;
    d->WareAmount = kAmount;
    d->WareAmountbeforeDiscount = Currency(2000);
    d->WareNumber = Currency(5);
    d->Freight = *Currency::parse(QStringLiteral("1.25"));
    d->FirstMoney = Currency(7);
}

template <class T> void fillMoney(TKindVoucher *doc)
{
    auto *d = static_cast<T *>(doc);
    d->Status = vsPosted;
    // 150 characters with a quote at every fifth, so a cut text still has quotes to escape.
    d->PartnerName = repeated(QStringLiteral("东风车队'"), 30);
    d->PartnerIID = fixedId(201);
    d->EmployeeName = repeated(QStringLiteral("经"), 30);
    d->PayStyle = QStringLiteral("承兑汇票");
    d->PayStyleEx = 2;
    d->AcceptDateFrom = kFrom;
    d->AcceptDateToo = kToo;
    d->Amount = kAmount;
    d->UseFor = repeated(QStringLiteral("货款"), 30);
    d->ComeFrom = QStringLiteral("{403ADA50-0EF0-4537-97E8-240C5FB497DE}.items[x]");
}

template <class T> void fillInvoice(TKindVoucher *doc)
{
    auto *d = static_cast<T *>(doc);
    d->Status = vsPosted;
    d->CounterpartIID = fixedId(401);
    d->Organ_Type = 3;
    d->Cust_Name = QStringLiteral("收票'单位");
    d->Cust_Address = QStringLiteral("地址");
    d->Cust_Phone = QStringLiteral("0755-1234");
    d->Cust_taxCode = QStringLiteral("TX-9");
    d->Cust_Bankofdeposit = QStringLiteral("开户行");
    d->Cust_Acount = QStringLiteral("6222");
    d->Amount = kAmount;
    d->UseFor = QStringLiteral("用途");
    d->InvoiceType = 1;
    d->EmployeeName = QStringLiteral("王'五");
}

// The position in this list gives each document its identity, 1 for the first and 10 for the last.
// A kind put in the middle moves the identities of those after it; one added at the end leaves
// them alone.
const QList<KindCase> &kindCases()
{
    static const QList<KindCase> cases{
        {"InStoreRoom", "VInStoreRoom", maker<TInStoreRoomElement>(), InStoreRoomListKind,
         fillTrade<TInStoreRoomElement>},
        {"OutStoreRoom", "VOutStoreRoom", maker<TOutStoreRoomElement>(), OutStoreRoomListKind,
         fillTrade<TOutStoreRoomElement>},
        {"MoveWare", "VMoveWare", maker<TMoveWareElement>(), MoveWareListKind,
         [](TKindVoucher *doc) {
             auto *d = static_cast<TMoveWareElement *>(doc);
             d->Status = vsDraft;
             d->WareSetXML = kLines;
             d->WareSetSummary = kSummary;
             d->WareAmount = kAmount;
             d->WareNumber = Currency(3);
             d->EmployeeName = kEmployee;
             d->FromStoreRoomIID = fixedId(301);
             d->ToStoreRoomIID = fixedId(302);
         }},
        {"Assembly", "VAssembly", maker<TAssemblyElement>(), AssemblyListKind,
         [](TKindVoucher *doc) {
             auto *d = static_cast<TAssemblyElement *>(doc);
             d->Status = vsDraft;
             // Both sides get the same line text; the differing summaries, 120 and 140 characters
             // long, tell them apart.
             d->FromWareSetXML = kLines;
             d->FromWareSetSummary = kSummary;
             d->ToWareSetXML = kLines;
             d->ToWareSetSummary = repeated(QStringLiteral("成品"), 70);
             d->EmployeeName = kEmployee;
             d->DstStoreRoomIID = fixedId(311);
             d->SrcStoreRoomIID = fixedId(312);
             d->AssemblyCharge = *Currency::parse(QStringLiteral("88.8"));
         }},
        {"Quotation", "VQuotation", maker<TQuotationElement>(), QuotationListKind,
         [](TKindVoucher *doc) {
             auto *d = static_cast<TQuotationElement *>(doc);
             d->Status = vsPosted;
             d->Organ_IID = fixedId(321);
             d->Organ_Type = 2;
             d->WareSetXML = kLines;
             d->WareSetSummary = kSummary;
             d->WareAmount = kAmount;
             d->WareNumber = Currency(4);
             d->EmployeeName = kEmployee;
         }},
        {"ReceiveMoney", "VReceiveMoney", maker<TAdvReceiveMoneyElement>(), ReceiveMoneyListKind,
         fillMoney<TAdvReceiveMoneyElement>},
        {"PayMoney", "VPayMoney", maker<TAdvPayMoneyElement>(), PayMoneyListKind,
         fillMoney<TAdvPayMoneyElement>},
        {"JournalAccount", "VJournalAccount", maker<TAdvJournalAccountElement>(), JournalAccountListKind,
         [](TKindVoucher *doc) {
             // The maker creates a TAdvJournalAccountElement, so this cast holds only while that
             // class derives from TJournalAccountElement.
             auto *d = static_cast<TJournalAccountElement *>(doc);
             d->Status = vsPosted;
             d->Organ_IID = fixedId(501);
             d->OrganType = 1;
             d->Summary = QStringLiteral("摘'要");
             d->PayStyle = QStringLiteral("支票");
             d->PayStyleEx = 1;
             d->AcceptDateFrom = kFrom;
             d->AcceptDateToo = kToo;
             d->Amount = kAmount;
             d->AccountHeadIID = fixedId(502);
             d->Direction = true;
             d->EmployeeName = kEmployee;
         }},
        {"OutInVoice", "VOutInVoice", maker<TOutInVoiceElement>(), OutInVoiceListKind,
         fillInvoice<TOutInVoiceElement>},
        {"InInVoice", "VInInVoice", maker<TInInVoiceElement>(), InInVoiceListKind,
         fillInvoice<TInInVoiceElement>},
    };
    return cases;
}

// The list's rows in the folder lists' row class, chosen by number: every status.
class RowsByNumber : public TKindSearchList
{
public:
    using TKindSearchList::TKindSearchList;

protected:
    bool IsSearchList() override { return false; }
};

// Both tests below call statements(), so recording goes through the same saves, reads and checks
// as comparing. The engine is the test's parameter, and each run covers that one alone.
class DocumentColumnsTest : public LinesTest
{
protected:
    // The statements with their values written in, as the record holds them.
    QString sqlOf(TKindVoucher *d, bool insert)
    {
        // The statements are only built here, not run. A document with nothing to write gives an
        // empty text.
        QStringList texts;
        for (const TBoundStatement &s : insert ? d->GetInsertSQL() : d->GetUpdateSQL())
            texts << InlineValues(conn->GetDialect(), s);
        return normalisedBatch(texts.join(u';'));
    }

    // The statements of each kind's fixed document, keyed "<engine> <kind> <step>".
    QMap<QString, QString> statements()
    {
        QMap<QString, QString> out;
        const QString engine =
            QString::fromStdString(EngineName(testing::TestParamInfo<Engine>(GetParam(), 0)));
        int n = 0;
        for (const KindCase &k : kindCases()) {
            SCOPED_TRACE(k.Name);
            const QString key = engine + QLatin1Char(' ') + QLatin1String(k.Name) + QLatin1Char(' ');
            Ref<TKindVoucher> d = k.Make();
            d->SetAccountBook(book.get());
            d->ClearFields();
            d->SetID(fixedId(++n));
            d->SN = kNumber;
            d->Comments = kComments;
            d->VrDate = kDate;
            k.Fill(d.get());
            // Saved first, so the statements below are built from the document as the save leaves
            // it.
            EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
            out[key + QStringLiteral("insert")] = sqlOf(d.get(), true);
            out[key + QStringLiteral("update")] = sqlOf(d.get(), false);

            // Read back whole, as a form or a page reads it.
            Ref<TKindVoucher> loaded = k.Make();
            loaded->SetAccountBook(book.get());
            loaded->SetID(d->GetID());
            EXPECT_EQ(loaded->VoucherOp()->Load(), S_OK);
            out[key + QStringLiteral("loaded insert")] = sqlOf(loaded.get(), true);
            out[key + QStringLiteral("loaded update")] = sqlOf(loaded.get(), false);
            // Compared without tolerance: a time that the column rounds would fail here.
            EXPECT_EQ(loaded->EstablishTime.value, d->EstablishTime.value);
            EXPECT_EQ(loaded->ModifiedTime.value, d->ModifiedTime.value);

            // Read as a list row, its line texts read later.
            auto list = make<RowsByNumber>(k.List());
            list->SetAccountBook(book.get());
            // The number as read back, not kNumber, which is longer than the kinds keep.
            list->SetSearchText(loaded->SN);
            EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
            Ref<IInterfaceList> rows = list->SqlOp()->GetItems();
            EXPECT_EQ(rows->GetCount(), 1);
            // This function returns a value, so the ASSERT macros, which return nothing, cannot
            // stop it; plain conditions guard the access instead.
            if (rows->GetCount() == 1) {
                // The reference from query ends with this statement; row is used after it because
                // rows still holds the element.
                auto *row = dynamic_cast<TKindVoucher *>(query<ISQLVoucherElement>(rows->Get(0)).get());
                EXPECT_TRUE(row);
                if (row) {
                    EXPECT_EQ(row->GetID(), d->GetID());
                    // The row came without its line texts, so if they were not fetched when
                    // needed, its insert would differ from that of the document read whole.
                    EXPECT_EQ(sqlOf(row, true), out[key + QStringLiteral("loaded insert")]);
                    EXPECT_EQ(sqlOf(row, false), out[key + QStringLiteral("loaded update")]);
                    EXPECT_EQ(row->ModifiedTime.value, d->ModifiedTime.value);
                }
            }

            // Written again and read back: the stored row does not move.
            QVariantList before, after;
            // Leaves out ModifiedTime, the one column an update may change here. With no recordset
            // or no row the list stays empty.
            auto rowOf = [&](QVariantList &values) {
                Ref<IRecordset> r = conn->OpenRecordset(QStringLiteral("select * from %1 where IID=%2")
                                                            .arg(QLatin1String(k.Table), lit(d->GetID())));
                for (int i = 0; r && !r->Eof() && i < r->FieldCount(); ++i)
                    if (r->FieldName(i).compare(QStringLiteral("ModifiedTime"), Qt::CaseInsensitive) != 0)
                        values << r->Value(i);
            };
            rowOf(before);
            if (const QList<TBoundStatement> again = loaded->GetUpdateSQL(); !again.isEmpty()) {
                EXPECT_EQ(conn->ExecuteBound(again), S_OK);
            }
            rowOf(after);
            EXPECT_EQ(before, after);
            // Without this, two failed reads would give two empty lists and pass as equal.
            EXPECT_FALSE(before.isEmpty());
        }
        return out;
    }
};

QMap<QString, QString> recorded()
{
    QMap<QString, QString> out;
    // A record that cannot be opened gives an empty map, which the test reports as missing.
    QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/document-statements.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // The first arrow ends the key, so a value may contain another. An entry with an empty
        // statement still needs the blank after its arrow, or it is skipped here.
        const qsizetype at = line.indexOf(QStringLiteral(" => "));
        if (at > 0)
            out.insert(line.left(at), line.mid(at + 4));
    }
    return out;
}

TEST_P(DocumentColumnsTest, EveryKindWritesAndReadsItsHeaderAsRecorded)
{
    const QMap<QString, QString> now = statements();
    const QMap<QString, QString> before = recorded();
    ASSERT_FALSE(before.isEmpty()) << "document-statements.txt is missing beside the test program";
    for (auto it = now.begin(); it != now.end(); ++it) {
        ASSERT_TRUE(before.contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(it.value(), before.value(it.key())) << it.key().toStdString();
    }
    // The loop sees only keys of this run; the count finds recorded ones that no longer arise. Ten
    // kinds with four steps make 40 entries an engine, 80 in the record.
    EXPECT_EQ(now.size() * 2, before.size()); // both engines recorded
}

// Run by scripts/record-statements alone: appends this engine's statements to a file of its own
// beside the test program, never to the record the test above reads.
TEST_P(DocumentColumnsTest, DISABLED_RecordStatements)
{
    QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/document-statements.recorded.txt"));
    // Appending lets the engines write one after the other into the same file. A file left from an
    // earlier run is not emptied and would then hold its keys twice.
    ASSERT_TRUE(f.open(QIODevice::Append));
    const QMap<QString, QString> now = statements();
    // One entry a line, so no value may contain a line break: recorded() would cut it there.
    for (auto it = now.begin(); it != now.end(); ++it)
        f.write((it.key() + QStringLiteral(" => ") + it.value() + QLatin1Char('\n')).toUtf8());
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentColumnsTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
