// One writer process of the concurrency tests: logs in to a book and posts receipts with stock
// rows and a generated payment, half of them saved as drafts first, as a user at another desk
// would. Prints the failure and exits non-zero when any posting fails. With ZQ_WRITER_KIND=invoice
// it stores sales invoices to the customer PROVIDER instead (ROOM and LINES_FILE are not read);
// with ZQ_WRITER_KIND=red it reverses the sales invoice PROVIDER once: it writes ROOM.ready.<pid>
// when it has read the invoice, reverses it as soon as the file ROOM exists, and prints
// "reversed" or "refused". With ZQ_WRITER_KIND=mix it posts receipts (lines from LINES_FILE) and
// sales issues to the customer ZQ_WRITER_CUSTOMER (lines from LINES_FILE.out) in turn (once logged
// in, after the file ZQ_WRITER_GO appears when that is set), every other
// pair dated ZQ_WRITER_DAYS_BACK days before the business date; the files may hold several
// documents' lines apart by a form feed, posted pair by pair in turn; every fifth document is voided
// once posted and every seventh rechecked. With ZQ_WRITER_SECONDS as well it posts (nothing voided
// or rechecked) until that time has passed, counts failures instead of stopping at the first, and
// prints "posted N failed F cpu C from S to E" (C: the milliseconds of CPU its postings took; S
// and E: its first posting's start and its last one's end in nanoseconds of the system's steady
// clock, shared by the processes of one machine), then the milliseconds of each posting on one
// line, then (on a file book) the milliseconds each held the book's write lock on another. With
// ZQ_WRITER_KIND=desk it posts receipts as the plain writer does, from a shown window, while a timer reads
// the book through the same session every few milliseconds between (as idle work and list reading do); it
// prints "posted N inside R longest L", R the timer's reads that ran inside a posting (its waits behind
// another desk run no events, so none should), L the milliseconds of its longest posting. With
// ZQ_WRITER_KIND=hold it posts nothing: it takes the book's write lock (BEGIN IMMEDIATE, or BEGIN EXCLUSIVE,
// which keeps readers out too, when ZQ_WRITER_LOCK=exclusive), writes ZQ_WRITER_GO.ready.<pid>, holds the
// lock until the file ZQ_WRITER_GO exists (at most two minutes), rolls back and prints "held"; COUNT, ROOM,
// PROVIDER and LINES_FILE are not read.
// With ZQ_WRITER_FILE_CHECK set, the book is opened as the program opens one for use, every book
// counting as large: its pages are checked in the background while the writer posts, and checked
// again each time a check ends; a check that finds damage fails the writer. With
// ZQ_WRITER_KIND=gate the check is held until the file ZQ_WRITER_GO exists: the writer posts COUNT
// receipts, writes GO.ready.<pid>, waits for the check to end and posts COUNT receipts more; it
// prints "posted N refused R" and the reason of the first refusal on a line of its own.
//   zq_document_writer sqlite FILE COUNT ROOM PROVIDER LINES_FILE
//   zq_document_writer pg HOST:PORT DATABASE USER COUNT ROOM PROVIDER LINES_FILE  (password in
//   ZQ_WRITER_PASSWORD)
#include <chrono>
#include <cstdio>
#include <optional>

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "accountbook/FileBookOpening.h"
#include "accountbook/DbConnection.h"
#include "accountbook/zqAccountBook.h"
#include "documents/DocumentLines.h"
#include "documents/TradeVoucher.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/DbError.h"
#include "framework/comm/ProgramIntf.h"
#include "masterdata/MasterDataInstall.h"
#include "money/InVoice.h"
#include "money/VoucherManagerInstall.h"
#include "ToolUser.h"

using namespace zq;

namespace {

// The CPU this process has used, user and system, in milliseconds.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// A moment of the steady clock in nanoseconds: the same count in every process of the machine.
qint64 nanosOf(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

int fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", what.toUtf8().constData());
    return 2;
}

// Says it is ready for the file GO: writes GO.ready.<pid>; false when it cannot.
bool sayReady(const QString &go)
{
    QFile ready(go + QStringLiteral(".ready.") + QString::number(QCoreApplication::applicationPid()));
    if (!ready.open(QIODevice::WriteOnly))
        return false;
    ready.close();
    return true;
}

// Says it is ready and waits for the file GO, at most limitMs; false when it could not say so or
// GO did not come.
bool readyThenWaitFor(const QString &go, qint64 limitMs)
{
    if (!sayReady(go))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(go)) {
        if (waited.elapsed() > limitMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const bool desk = qgetenv("ZQ_WRITER_KIND") == "desk";
    std::unique_ptr<QCoreApplication> application =
        desk ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The desks of the shared-book test are held back by a write again and again: a posting may
    // lose several rounds, each within the busy limit, so it waits up to a minute in all.
    if (desk)
        SetDbBusyLimitMs(60000);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool pg = args.value(0) == QLatin1String("pg");
    const bool fileCheck = qEnvironmentVariableIsSet("ZQ_WRITER_FILE_CHECK");
    const bool gate = qgetenv("ZQ_WRITER_KIND") == "gate";
    if (args.size() != (pg ? 8 : 6))
        return fail(QStringLiteral("usage: see the head of DocumentWriter.cpp"));
    InstallMasterData();
    InstallDocumentLines();
    InstallVoucherManagers();

    Ref<ISqlAccountBookElement> book;
    int at = 0;
    if (pg) {
        auto b = make<TServerzqAccountBookElement>();
        b->Server = args[1];
        b->Database = args[2];
        b->UserID = args[3];
        b->Password = qEnvironmentVariable("ZQ_WRITER_PASSWORD");
        b->SetID(GUID_AccountBookElement);
        book = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
        at = 4;
    } else if (fileCheck || gate) {
        LargeBookBytes = 0;
        const QString go = qEnvironmentVariable("ZQ_WRITER_GO");
        if (gate)
            TBookFileCheckTask::BeforeCheck() = [go] {
                while (!QFile::exists(go))
                    QThread::msleep(5);
            };
        const TFileBookOpening opening = OpenFileBookForUse(args[1]);
        if (!opening.Book)
            return fail(QStringLiteral("cannot open the book: ") + opening.Text);
        book = opening.Book;
        at = 2;
    } else {
        auto b = make<TFilezqAccountBookElement>(args[1]);
        b->SetID(GUID_AccountBookElement);
        book = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
        at = 2;
    }
    auto *fileBook = dynamic_cast<TFileAccountBookElement *>(book.get());
    const int count = args[at].toInt();
    const Guid room = Guid::fromStringOrNull(args[at + 1]);
    const Guid provider = Guid::fromStringOrNull(args[at + 2]);
    const bool red = qEnvironmentVariable("ZQ_WRITER_KIND") == QLatin1String("red");
    const bool mix = qEnvironmentVariable("ZQ_WRITER_KIND") == QLatin1String("mix");
    const bool invoices = red || qEnvironmentVariable("ZQ_WRITER_KIND") == QLatin1String("invoice");
    const bool hold = qEnvironmentVariable("ZQ_WRITER_KIND") == QLatin1String("hold");
    QFile linesFile(args[at + 3]);
    if (!invoices && !hold && !linesFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the lines"));
    const QString lines = invoices || hold ? QString() : QString::fromUtf8(linesFile.readAll());

    auto clerk = make<TToolUser>();
    book->Login(Ref<IAccountElement>(clerk.get()), nullptr);
    int result = 0;
    if (hold) {
        const QString go = qEnvironmentVariable("ZQ_WRITER_GO");
        int rows = 0;
        const QString begin = qEnvironmentVariable("ZQ_WRITER_LOCK") == QLatin1String("exclusive")
                                  ? QStringLiteral("BEGIN EXCLUSIVE")
                                  : QStringLiteral("BEGIN IMMEDIATE");
        if (go.isEmpty() || book->GetSqlDataConn()->ExecuteSQL(begin, rows) != S_OK)
            return fail(QStringLiteral("cannot take the lock: %1").arg(LastDbErrorDetails()));
        if (!readyThenWaitFor(go, 120000))
            result = fail(QStringLiteral("not told to let go of the lock"));
        book->GetSqlDataConn()->ExecuteSQL(QStringLiteral("ROLLBACK"), rows);
        book->Logout();
        book->Close();
        if (result == 0)
            std::printf("held\n");
        return result;
    }
    if (red) {
        // Every writer loads the invoice first, then all reverse it at once.
        auto d = make<TOutInVoiceElement>();
        d->SetAccountBook(book.get());
        d->SetID(provider);
        if (d->VoucherOp()->Load() != S_OK || d->Status != 0)
            return fail(QStringLiteral("cannot load the invoice"));
        if (!sayReady(args[at + 1]))
            return fail(QStringLiteral("cannot say it is ready"));
        while (!QFile::exists(args[at + 1]))
            QThread::msleep(5);
        const HResult hr = d->GetRedOp() ? d->GetRedOp()->Red(true) : E_FAIL;
        if (Failed(hr))
            result = fail(QStringLiteral("reversal failed: %1").arg(LastDbErrorDetails()));
        else
            std::printf(hr == S_OK ? "reversed\n" : "refused\n");
    }
    for (int i = 0; i < count && result == 0 && invoices && !red; ++i) {
        auto d = make<TOutInVoiceElement>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->Cust_IID = provider;
        d->Amount = Currency(i + 1);
        if (d->VoucherOp()->Save(true) != S_OK)
            result = fail(QStringLiteral("invoice %1 failed: %2").arg(i).arg(LastDbErrorDetails()));
    }
    QStringList inDocuments = {lines}, outDocuments;
    if (mix) {
        QFile f(args[at + 3] + QStringLiteral(".out"));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the issue lines"));
        inDocuments = lines.split(QLatin1Char('\f'));
        outDocuments = QString::fromUtf8(f.readAll()).split(QLatin1Char('\f'));
        if (outDocuments.size() != inDocuments.size())
            return fail(QStringLiteral("the receipts' and the issues' lines differ in number"));
    }
    const Guid customer = Guid::fromStringOrNull(qEnvironmentVariable("ZQ_WRITER_CUSTOMER"));
    const int daysBack = qEnvironmentVariableIntValue("ZQ_WRITER_DAYS_BACK");
    const int seconds = qEnvironmentVariableIntValue("ZQ_WRITER_SECONDS");
    // The i-th document of the mix: receipts and issues in turn, pair by pair over the documents.
    const auto mixDocument = [&](int i) {
        const bool issue = i % 2 == 1;
        Ref<TTradeVoucher> d;
        if (issue)
            d = make<TOutStoreRoomElement>();
        else
            d = make<TInStoreRoomElement>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        if (i % 4 >= 2)
            d->VrDate = TDateTime(d->VrDate.value - daysBack);
        d->Status = 0;
        d->PartnerIID = issue ? customer : provider;
        d->StoreRoomIID = room;
        const qsizetype which = (i / 2) % inDocuments.size();
        d->WareSetXML = issue ? outDocuments[which] : inDocuments[which];
        d->WareNumber = Currency(5);
        d->WareAmount = Currency(10 + i);
        d->WareAmountbeforeDiscount = Currency(11 + i);
        d->FirstMoney = Currency(1);
        return d;
    };
    // A timed desk answers an issue's short-stock question as a clerk who knows the goods are on
    // the shelf ("是": the parts are drawn from the whole book, another desk may have issued them);
    // any other question is left unanswered and fails the posting.
    TConversation shortStockYes;
    shortStockYes.AnswerAtOnce(
        [](const TUserMessage &m) { return m.Text.contains(QStringLiteral("库存不足")) ? int(IDYES) : 0; });
    // Logged in: with ZQ_WRITER_GO it posts a receipt and an issue (a desk's first postings also
    // open its numbers session and have the server compile what they run, as at the start of a
    // desk's day), says so (GO.ready.<pid>) and waits for the file GO, so that all desks post in the
    // same time, none of them still starting.
    const QString go = qEnvironmentVariable("ZQ_WRITER_GO");
    if (mix && !go.isEmpty()) {
        std::optional<TConversationScope> answering;
        if (seconds > 0)
            answering.emplace(&shortStockYes);
        for (int i = 0; i < 2; ++i)
            if (mixDocument(i)->VoucherOp()->Save(true) != S_OK)
                return fail(QStringLiteral("the first postings failed: %1").arg(LastDbErrorDetails()));
        if (!readyThenWaitFor(go, 300000))
            return fail(QStringLiteral("no start signal"));
    }
    QElapsedTimer clock;
    clock.start();
    const double cpuAtStart = cpuMs();
    const auto windowFrom = std::chrono::steady_clock::now();
    QStringList latencies, holds;
    // The time a timed posting held the file's write lock: from the first statement after its
    // BEGIN IMMEDIATE (the lock taken) to the first one after its COMMIT (the lock let go).
    qint64 lockedAt = -1;
    QString before;
    if (mix && seconds > 0 && !pg)
        SetStatementObserver([&](const QString &sql) {
            const qint64 now = clock.nsecsElapsed();
            if (before == QLatin1String("BEGIN IMMEDIATE"))
                lockedAt = now;
            else if (before == QLatin1String("COMMIT") && lockedAt >= 0)
                holds << QString::number((now - std::exchange(lockedAt, -1)) / 1e6, 'f', 2);
            before = sql.trimmed().toUpper();
        });
    int failed = 0;
    for (int i = 0; (seconds > 0 ? clock.elapsed() < seconds * 1000 : i < count) && result == 0 && mix; ++i) {
        Ref<TTradeVoucher> d = mixDocument(i);
        const qint64 started = clock.nsecsElapsed();
        std::optional<TConversationScope> answering;
        if (seconds > 0)
            answering.emplace(&shortStockYes);
        HResult hr = d->VoucherOp()->Save(true);
        answering.reset();
        if (seconds > 0) {
            if (hr == S_OK)
                latencies << QString::number((clock.nsecsElapsed() - started) / 1e6, 'f', 2);
            else if (++failed <= 3)
                std::fprintf(stderr, "posting %d failed: %s\n", i, LastDbErrorDetails().toUtf8().constData());
            continue;
        }
        if (hr == S_OK && i % 5 == 4)
            hr = d->GetInvalidateOp()->InValid(true);
        else if (hr == S_OK && i % 7 == 6)
            hr = d->GetRecheckOp()->Recheck(true);
        if (hr != S_OK)
            result = fail(QStringLiteral("document %1 failed: %2").arg(i).arg(LastDbErrorDetails()));
    }
    if (mix && seconds > 0) {
        const auto windowTo = std::chrono::steady_clock::now();
        SetStatementObserver({});
        std::printf("posted %lld failed %d cpu %.1f from %lld to %lld\n%s\n%s\n",
                    static_cast<long long>(latencies.size()), failed, cpuMs() - cpuAtStart,
                    static_cast<long long>(nanosOf(windowFrom)), static_cast<long long>(nanosOf(windowTo)),
                    latencies.join(QLatin1Char(' ')).toUtf8().constData(),
                    holds.join(QLatin1Char(' ')).toUtf8().constData());
        book->Logout();
        book->Close();
        return 0;
    }
    // The desk's window and its timer reading the book.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QTimer> reader;
    int inside = 0;
    bool posting = false;
    qint64 longestMs = 0;
    if (desk) {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        window->show();
        reader = std::make_unique<QTimer>();
        reader->setInterval(3);
        QObject::connect(reader.get(), &QTimer::timeout, [&] {
            if (posting)
                ++inside;
            QVariant n;
            book->GetSqlDataConn()->QueryValue(QStringLiteral("select count(*) from VInStoreRoom"), n);
        });
        reader->start();
    }
    // The postings that were refused once the check had found damage (gate).
    int refused = 0;
    QString refusal;
    const int receipts = gate ? 2 * count : count;
    for (int i = 0; i < receipts && result == 0 && !invoices && !mix; ++i) {
        if (desk)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (fileCheck && fileBook && fileBook->FileCheckEnded()) {
            fileBook->FinishOpening();
            if (book->IsReadOnly())
                result = fail(QStringLiteral("the check of the pages found damage"));
            fileBook->StartFileCheck();
        }
        if (gate && i == count) {
            if (!sayReady(qEnvironmentVariable("ZQ_WRITER_GO")))
                return fail(QStringLiteral("cannot say it is ready"));
            QElapsedTimer waited;
            waited.start();
            while (fileBook && !fileBook->FileCheckEnded() && waited.elapsed() < 60000)
                QThread::msleep(5);
        }
        auto d = make<TInStoreRoomElement>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        const bool viaDraft = i % 2 == 1;
        d->Status = viaDraft ? -1 : 0;
        d->PartnerIID = provider;
        d->StoreRoomIID = room;
        d->WareSetXML = lines;
        d->WareNumber = Currency(5);
        d->FirstMoney = Currency(1);
        QElapsedTimer clock;
        clock.start();
        posting = true;
        HResult hr = d->VoucherOp()->Save(true);
        if (hr == S_OK && viaDraft)
            hr = d->GetPostOp()->Post(true);
        posting = false;
        longestMs = std::max(longestMs, clock.elapsed());
        if (gate && i >= count) {
            if (hr != S_OK) {
                ++refused;
                if (refusal.isEmpty())
                    refusal = LastDbErrorDetails();
            }
            continue;
        }
        if (hr != S_OK || d->Status != 0)
            result = fail(QStringLiteral("posting %1 failed: %2").arg(i).arg(LastDbErrorDetails()));
    }
    reader.reset();
    book->Logout();
    book->Close();
    if (result == 0 && gate)
        std::printf("posted %d refused %d\n%s\n", receipts - refused, refused, refusal.toUtf8().constData());
    else if (result == 0 && desk)
        std::printf("posted %d inside %d longest %lld\n", count, inside, static_cast<long long>(longestMs));
    else if (result == 0 && !red)
        std::printf("posted %d\n", count);
    return result;
}
