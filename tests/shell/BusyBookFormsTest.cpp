// A desk posts from a document form while another desk's process holds the file book's write lock
// past the busy limit: nothing typed is lost. The message says that another desk is writing (not
// that the parts are at fault, when the lock is met while the parts are checked); 重试 stores the same
// document once the lock is free, 取消 brings the form back with everything typed; either way exactly
// one document is stored.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>
#include <QThread>
#include <thread>
#include <gtest/gtest.h>

#include "forms/documents/TradeForm.h"
#include "forms/money/MoneyForm.h"
#include "framework/comm/DbError.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/MoneyEdit.h"
#include "widgets/UserMessages.h"
#include "support/windows/FormInput.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

// The scripted answers, with a look at each box as it is asked (to free the book before 重试).
class TWatchedAnswerer : public TScriptedAnswerer
{
public:
    bool AnswerMessageBox(const QString &text, const QString &caption, int flags, int &result) override
    {
        if (onBox)
            onBox(text);
        return TScriptedAnswerer::AnswerMessageBox(text, caption, flags, result);
    }
    std::function<void(const QString &)> onBox;
};

// Another desk: a process of its own that takes the book's write lock and holds it until freed.
class TLockHolder
{
public:
    TLockHolder(const QString &book, const QString &folder, bool exclusive)
        : go_(folder + QStringLiteral("/go"))
    {
        QFile::remove(go_);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZQ_WRITER_KIND"), QStringLiteral("hold"));
        env.insert(QStringLiteral("ZQ_WRITER_GO"), go_);
        env.insert(QStringLiteral("ZQ_WRITER_LOCK"),
                   exclusive ? QStringLiteral("exclusive") : QStringLiteral("immediate"));
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zq_document_writer"),
                       {QStringLiteral("sqlite"), book, QStringLiteral("0"), GUID_NULL.toString(),
                        GUID_NULL.toString(), QStringLiteral("-")});
        const QDir dir(folder);
        QElapsedTimer clock;
        clock.start();
        // This desk's window goes on meanwhile (a list it reads while idle holds a read lock until
        // it is read to its end).
        while (dir.entryList({QStringLiteral("go.ready.*")}, QDir::Files).isEmpty() &&
               clock.elapsed() < 60000 && process_.state() != QProcess::NotRunning) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        holding_ = !dir.entryList({QStringLiteral("go.ready.*")}, QDir::Files).isEmpty();
        for (const QString &f : dir.entryList({QStringLiteral("go.ready.*")}, QDir::Files))
            QFile::remove(dir.filePath(f));
    }
    ~TLockHolder() { Free(); }
    bool Holding() const { return holding_; }
    void Free()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        QFile(go_).open(QIODevice::WriteOnly);
        process_.waitForFinished(30000);
        freedOk_ = process_.exitCode() == 0 && process_.readAllStandardOutput().startsWith("held");
    }
    bool FreedOk() const { return freedOk_; }

private:
    QString go_;
    QProcess process_;
    bool holding_ = false;
    bool freedOk_ = false;
};

class BusyBookFormsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        watched = make<TWatchedAnswerer>();
        answerer = watched;
        units->Program()->SetDialogAnswerer(watched.get());
        limitBefore = DbBusyLimitMs();
        ASSERT_TRUE(openNewBook());
        addPartnersAndPart();
        // A short limit keeps the test short; the refusal is the same at any limit.
        SetDbBusyLimitMs(700);
    }
    void TearDown() override
    {
        TFmVoucher::SetRunner({});
        SetDbBusyLimitMs(limitBefore);
        MainWindowFixture::TearDown();
    }
    QString book() const { return dir.filePath(QStringLiteral("a.wdb")); }

    Ref<TWatchedAnswerer> watched;
    int limitBefore = 0;
};

// A receipt from 株洲配件厂 of 5 x A-1 at 8, typed into the receipt form.
void enterReceipt(TFmVoucher &form)
{
    auto &f = dynamic_cast<TFmTradeVoucher &>(form);
    ASSERT_TRUE(f.ChoosePartner(QStringLiteral("株洲")));
    input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
    input::typeInCell(f.Grid, 5, 1, QStringLiteral("5"));
}

// One kind of document form: how it is opened and filled, what it must still show when it comes
// back, and the count of its stored documents.
struct FormKind
{
    const char *name;
    const char *button;
    std::function<void(TFmVoucher &)> fill;
    std::function<void(TFmVoucher &)> expectTyped;
    const char *storedCount;
};

TEST_F(BusyBookFormsTest, APostingRefusedForAnotherDesksLockKeepsTheTypingAndStoresOneDocument)
{
    window->show();
    const FormKind kinds[] = {
        {"receipt", "acInStoreRoom",
         [](TFmVoucher &form) {
             ASSERT_NO_FATAL_FAILURE(enterReceipt(form));
             dynamic_cast<TFmTradeVoucher &>(form).EComments->setPlainText(QStringLiteral("第二批"));
         },
         [](TFmVoucher &form) {
             auto &f = dynamic_cast<TFmTradeVoucher &>(form);
             EXPECT_EQ(f.EPartner->text(), QStringLiteral("株洲配件厂"));
             f.UpdateMoney();
             EXPECT_EQ(f.LbSum->text(), QStringLiteral("40")) << "5 x 8 still on the line";
             EXPECT_EQ(f.EComments->toPlainText(), QStringLiteral("第二批"));
         },
         "select (select count(*) from VInStoreRoom where Status=0)*1000+(select count(*) from RWareIn)"},
        {"money received", "acReceiveMoney",
         [](TFmVoucher &form) {
             auto &f = dynamic_cast<TFmMoneyVoucher &>(form);
             input::typeAndEnter(f.EPartner, QStringLiteral("湘江"));
             input::keyClicks(f.EAmount, QStringLiteral("200"));
         },
         [](TFmVoucher &form) {
             auto &f = dynamic_cast<TFmMoneyVoucher &>(form);
             EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"));
             EXPECT_EQ(f.EAmount->text(), QStringLiteral("200"));
         },
         "select count(*)*1000 from VReceiveMoney where Status=0"},
    };
    const struct Case
    {
        const char *name;
        bool exclusive; // readers kept out too: the posting meets the lock while it checks the parts
        int answer;     // to the box that says another desk is writing
    } cases[] = {
        {"write lock, 重试", false, IDRETRY},
        {"write lock, 取消 then 确定 again", false, IDCANCEL},
        {"lock over the parts check, 重试", true, IDRETRY},
        {"lock over the parts check, 取消 then 确定 again", true, IDCANCEL},
    };
    for (const FormKind &kind : kinds)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            const int storedBefore = value(QString::fromLatin1(kind.storedCount)).toInt();
            std::unique_ptr<TLockHolder> holder;
            QStringList boxes;
            watched->onBox = [&](const QString &text) {
                boxes << text;
                // The other desk is done by the time the user answers.
                if (holder)
                    holder->Free();
                watched->QueueMessageBox(c.answer);
            };
            int shown = 0;
            TFmVoucher::SetRunner([&](TFmVoucher &f) {
                if (++shown == 1) {
                    kind.fill(f);
                    holder = std::make_unique<TLockHolder>(book(), dir.path(), c.exclusive);
                    ASSERT_TRUE(holder->Holding());
                    input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
                    return;
                }
                // Back after 取消, with everything typed.
                kind.expectTyped(f);
                if (QByteArray(kind.name) == "receipt" && c.exclusive)
                    input::grabToPng(&f, QStringLiteral("busy-book-form-back.png"));
                input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
            });
            input::click(newButton(kind.button));
            TFmVoucher::SetRunner({});
            watched->onBox = {};
            ASSERT_TRUE(holder);
            holder->Free();
            EXPECT_TRUE(holder->FreedOk());
            EXPECT_EQ(shown, c.answer == IDRETRY ? 1 : 2);
            ASSERT_EQ(boxes.size(), 1) << boxes.join(QStringLiteral("\n----\n")).toStdString();
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("帐套正被其它用户写入"))) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("单据未作任何改动"))) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("现在重试吗?"))) << boxes[0].toStdString();
            EXPECT_FALSE(boxes[0].contains(QStringLiteral("配件"))) << boxes[0].toStdString();
            // Exactly one document, with its one stock row where it has lines.
            const int stored = value(QString::fromLatin1(kind.storedCount)).toInt() - storedBefore;
            EXPECT_EQ(stored, QByteArray(kind.name) == "receipt" ? 1001 : 1000);
        }
}

// A stored draft opened and posted from its form while another desk holds the book is posted, not
// stored as a draft again, when the user answers 重试.
TEST_F(BusyBookFormsTest, ADraftPostedFromItsFormIsPostedOnRetry)
{
    window->show();
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ASSERT_NO_FATAL_FAILURE(enterReceipt(form));
        input::saveMenu(form, QStringLiteral("存为草稿(&D)"));
    });
    input::click(newButton("acInStoreRoom"));
    const QString id = value(QStringLiteral("select IID from VInStoreRoom where Status=-1")).toString();
    ASSERT_FALSE(id.isEmpty());
    Ref<IEditable> draft = query<IEditable>(window->GetAccountBook()->ResolvePath(
        QStringLiteral("%1.items[%2]").arg(GUID_InStoreRoomManager.toString(), id)));
    ASSERT_TRUE(draft);

    std::unique_ptr<TLockHolder> holder;
    int boxes = 0;
    watched->onBox = [&](const QString &) {
        ++boxes;
        holder->Free();
        watched->QueueMessageBox(IDRETRY);
    };
    TFmVoucher::SetRunner([&](TFmVoucher &f) {
        holder = std::make_unique<TLockHolder>(book(), dir.path(), false);
        ASSERT_TRUE(holder->Holding());
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
    });
    EXPECT_EQ(RunWithUser([&] { return draft->Edit(); }), S_OK);
    TFmVoucher::SetRunner({});
    watched->onBox = {};
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(value(QStringLiteral("select Status from VInStoreRoom where IID='%1'").arg(id)).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from RWareIn")).toInt(), 1);
}

// A posting that waits behind another desk for over half a second says so in the main window's
// status bar while it waits, with the time waited, and the text goes once the wait is over.
TEST_F(BusyBookFormsTest, AWaitBehindAnotherDeskShowsItsTimeAndReasonWhileItLasts)
{
    SetDbBusyLimitMs(10000);
    window->resize(1024, 600);
    window->show();
    QApplication::processEvents();
    QStringList shown;
    const TDbWaitObserver windows = DbWaitObserver();
    ASSERT_TRUE(windows) << "the main window shows no wait";
    SetDbWaitObserver([&](qint64 waitedMs, TDbErrorKind reason) {
        windows(waitedMs, reason);
        const QString text = window->StatusPanelText(0);
        if (shown.isEmpty() || shown.back() != text)
            shown << text;
        if (waitedMs >= 1000 && !QFile::exists(dir.filePath(QStringLiteral("shot"))) &&
            QFile(dir.filePath(QStringLiteral("shot"))).open(QIODevice::WriteOnly))
            input::grabToPng(window.get(), QStringLiteral("busy-book-wait.png"));
    });
    std::unique_ptr<TLockHolder> holder;
    std::thread freeing;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ASSERT_NO_FATAL_FAILURE(enterReceipt(form));
        holder = std::make_unique<TLockHolder>(book(), dir.path(), false);
        ASSERT_TRUE(holder->Holding());
        // The other desk is done in 1.5 s, while this one waits.
        freeing = std::thread([&] {
            QThread::msleep(1500);
            QFile(dir.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
        });
        input::saveMenu(form, QStringLiteral("单据过帐(&P)"));
    });
    input::click(newButton("acInStoreRoom"));
    TFmVoucher::SetRunner({});
    SetDbWaitObserver(windows);
    if (freeing.joinable())
        freeing.join();
    ASSERT_TRUE(holder);
    holder->Free();
    EXPECT_TRUE(answerer->Asked.isEmpty()) << answerer->Asked.front().Text.toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from VInStoreRoom")).toInt(), 1);
    // Shown from half a second on, counting up; gone when the posting went in.
    ASSERT_GE(shown.size(), 3) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.front().startsWith(QStringLiteral("其它用户正在写入帐套,已等待 0.5 秒")) ||
                shown.front().startsWith(QStringLiteral("其它用户正在写入帐套,已等待 0.6 秒")))
        << shown.front().toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("其它用户正在写入帐套,已等待 1.0 秒…")))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shown.back().contains(QStringLiteral("已等待"))) << shown.back().toStdString();
    EXPECT_FALSE(window->StatusPanelText(0).contains(QStringLiteral("已等待")));
}

} // namespace
