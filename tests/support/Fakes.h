/*
 * Stands in for the users, company, host, program, list view and rows that the code under test
 * expects, without a database or a window. A test sets public fields first, such as answers, masks
 * or cancelAfter, runs the code, then reads back the public fields the calls filled. The recorders
 * store their arguments and return a preset or constant result, so they show that a call was made
 * but not that its effect took place. Many methods return an empty Ref or text, and code run
 * against these fakes has to cope with that. FastProgressClock differs from the rest: it replaces
 * a clock outside itself for as long as it lives.
 */
#pragma once
// The fakes the tests share: users (fixed, scripted, with a rights list), the own company, the
// program and account-book host that record what they are asked, a progress callback and a
// list view that record their calls, a list row of fixed texts. Parts and business units held in memory are
// with the document-line fixture; a book that answers nothing is FakeAccountBook.h.
#include <deque>
#include <optional>

#include "framework/comm/AccountBookHost.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/CellText.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/InterfaceList.h"
#include "framework/comm/ElementIntf.h"
#include "framework/comm/LifeIntf.h"
#include "framework/comm/RowIntf.h"
#include "framework/comm/CellsetIntf.h"
#include "framework/comm/ProgramIntf.h"
#include "framework/comm/WebConnection.h"
#include "framework/opclass/DesignAbleCellsetOP.h"

namespace zq::test {

// A user who may do everything: HasRight does not look at the rights list, so filling or emptying
// that list changes only what GetAuthorityList hands out. Use ScriptedUser where a right has to be
// refused.
class FakeUser : public TInterfacedObject, public IAccountElement
{
    ZQ_INTERFACES(TInterfacedObject, IAccountElement)
public:
    Guid GetID() override { return id; }
    Ref<ISqlAccountBookElement> GetAccountBook() override { return {}; }
    QString GetWideUserName() override { return userName; }
    QString GetNikeName() override { return nickName; }
    QString GetUserName() override { return userName; }
    // Falls back to the login name, so an untouched fake shows "admin"; once nickName is set, only
    // this method and GetNikeName change.
    QString GetDisplayName() override { return nickName.isEmpty() ? userName : nickName; }
    int GetStatus() override { return 0; }
    Ref<IInterfaceList> GetAuthorityList() override { return rights; }
    // Grants even a negative bit, which ScriptedUser refuses.
    bool HasRight(const Guid &, int) override { return true; }
    HResult ChangePassword(const QString &, const QString &) override { return E_NOTIMPL; }
    HResult ResetPassword(const QString &) override { return E_NOTIMPL; }
    int GetFrequency() override { return 0; }

    Guid id = Guid::create();
    QString userName = QStringLiteral("admin");
    QString nickName;
    // Handed out by reference rather than built per call, so an item added later is seen by
    // whoever already holds the list.
    Ref<IInterfaceList> rights = newInterfaceList();
};

class FakeCompany : public TInterfacedObject, public IElement
{
    ZQ_INTERFACES(TInterfacedObject, IElement)
public:
    Guid GetID() override { return id; }
    QString GetCaption() override { return caption; }
    QString GetHint() override { return hint; }
    QString GetTypeCaption() override { return QStringLiteral("公司"); }
    Guid id = Guid::create();
    QString caption = QStringLiteral("华东机械配件");
    QString hint = QStringLiteral("本公司");
};

// Records what the book asks of the program and the options.
class FakeHost : public TAccountBookHost
{
public:
    QString GetVersion() override { return QStringLiteral("10.0.7"); }
    // Only the text is kept; caption and flags are dropped. Every box gets the same answer, so a
    // test that needs different replies in a row wants RecordingProgram instead.
    int MessageBox(const QString &text, const QString &caption, int flags) override
    {
        messages.append(text);
        return answer;
    }
    void AddIdleTask(IIdleAdviseSink *task) override { idleTasks.append(task); }
    // Removes every entry for the task: added twice and removed once, it is gone from the list.
    void RemoveIdleTask(IIdleAdviseSink *task) override { idleTasks.removeAll(task); }
    QString GetDefaultUNC() override { return defaultUNC; }
    void SetDefaultUNC(const QString &address) override { defaultUNC = address; }
    // Newest first and without merging repeats: adding A, B, A leaves A, B, A.
    void AddRecentAccountBook(const QString &address) override { recent.prepend(address); }
    // Keeps the last record only; a second call overwrites both the address and the values of the
    // first.
    bool WriteVisitRecord(const QString &address, const QList<QPair<QString, QVariant>> &values) override
    {
        visitAddress = address;
        visitValues = values;
        return true;
    }

    int answer = 1;
    QStringList messages;
    // Plain pointers that keep no task alive. An entry may be compared at any time, but used only
    // while its task still exists.
    QList<IIdleAdviseSink *> idleTasks;
    QString defaultUNC;
    QStringList recent;
    QString visitAddress;
    QList<QPair<QString, QVariant>> visitValues;
};

// A user whose rights are set bit by bit through masks. Its authority list is an empty Ref, not a
// list without items; RightsListUser overrides that for code that walks the list.
class ScriptedUser : public TInterfacedObject, public IAccountElement
{
    ZQ_INTERFACES(TInterfacedObject, IAccountElement)
public:
    Guid GetID() override { return id; }
    Ref<ISqlAccountBookElement> GetAccountBook() override { return {}; }
    QString GetWideUserName() override { return userName; }
    QString GetNikeName() override { return {}; }
    QString GetUserName() override { return userName; }
    QString GetDisplayName() override { return userName; }
    int GetStatus() override { return 0; }
    Ref<IInterfaceList> GetAuthorityList() override { return {}; }
    // Looks up the right's mask and tests one bit. With masks[right] = 5 (binary 101), bits 0 and
    // 2 are granted and bit 1 is refused. A listed right has 32 bits, so bit has to stay within 0
    // to 31.
    bool HasRight(const Guid &right, int bit) override
    {
        // Comes before the lookup, so a negative bit is refused even for an unlisted right, and
        // the shift below never gets a negative count, which C++ leaves undefined.
        if (bit < 0)
            return false;
        auto it = masks.find(right);
        // To refuse a right altogether, list it with mask 0; leaving it out grants it. The shift
        // binds tighter than the &, so the mask is shifted first and then cut to its lowest bit.
        return it == masks.end() || (it->second >> bit & 1u);
    }
    HResult ChangePassword(const QString &, const QString &) override { return E_NOTIMPL; }
    HResult ResetPassword(const QString &) override { return E_NOTIMPL; }
    int GetFrequency() override { return 0; }

    Guid id = Guid::create();
    QString userName = QStringLiteral("张三");
    std::map<Guid, uint32_t> masks; // rights not listed are granted
};

// One recorded message, used for both message boxes and control balloons; balloons have no flags
// and store 0.
struct Box
{
    QString text, caption;
    int flags = 0;
};

// Records boxes and balloons in call order and answers the boxes from a queue. The rest is inert:
// idle tasks are dropped unrecorded, and lookups such as GetWebConnection or GetMainWindow give an
// empty Ref.
class RecordingProgram : public TInterfacedObject, public IProgram
{
    ZQ_INTERFACES(TInterfacedObject, IProgram)
public:
    int MessageBox(const QString &text, const QString &caption, int flags) override
    {
        // Recorded before an answer is chosen, so boxes also holds those that got the default
        // reply.
        boxes.push_back({text, caption, flags});
        if (answers.empty())
            return IDYES;
        // Answers are used up from the front: with {IDNO, IDCANCEL} the first box gets IDNO, the
        // second IDCANCEL, and the third and later ones IDYES.
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    Guid GetID() override { return {}; }
    QString GetCaption() override { return QStringLiteral("配件进销存"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    bool ShowControlBalloon(QWidget *, const QString &title, const QString &text) override
    {
        // The title arrives before the text, but Box stores the text first, hence the swapped
        // order.
        balloons.push_back({text, title, 0});
        return false;
    }
    void ShowTrayBalloon(const QString &, const QString &, int) override {}
    void ShowBalloonAt(int, int, const QString &, const QString &, int) override {}
    int ShowPopupNotice(const QString &, const QString &, const QString &, int) override { return 0; }
    QString FormatValue(int, const QVariant &) override { return {}; }
    Ref<IInterface> SelectElement(IInterface *, const QString &) override { return {}; }
    Ref<IInterfaceList> SelectElements(IInterface *, const QString &) override { return {}; }
    Ref<ICollection> NewSelectedRange(IInterfaceList *, IInterface *) override { return {}; }
    Ref<IImageListManager> GetImageListManager() override { return {}; }
    int WritePageSetup(const TPaperSetting &) override { return 0; }
    int ReadPageSetup(TPaperSetting &) override { return 0; }
    Ref<IWebSVRConnection> GetWebConnection() override { return {}; }
    Ref<IProgressTaskCallback> NewProgressCallback() override { return {}; }
    QString GetUpdateUrl() override { return {}; }
    void AddIdleTask(IIdleAdviseSink *) override {}
    void RemoveIdleTask(IIdleAdviseSink *) override {}
    QString GetRegistryKey() override { return QStringLiteral("SOFTWARE\\Quendrix\\zq\\10"); }
    QString GetUIModuleName() override { return {}; }
    QString LoadHtmlResource(const QString &) override { return {}; }
    QString GetVersion() override { return {}; }
    Guid GetProgramID() override { return {}; }
    int32_t HashText(const QString &) override { return 0; }
    bool SameTextHash(const QString &, IInterface *) override { return false; }
    HResult ShowAbout() override { return S_OK; }
    HResult ShowOptions() override { return S_OK; }
    HResult ShowUpdateWizard() override { return S_OK; }
    // S_FALSE is a success code in the HRESULT convention, so a caller sees this refusal only by
    // comparing with S_OK, not by testing for failure.
    HResult TestAccountBook(const AccountBookAddress &) override { return S_FALSE; }
    int NotifyNewVersion(const TNewVersionInfo &) override { return 0; }
    Ref<IInterfaceList> GetRecentAccountBooks() override { return {}; }
    Ref<ISqlAccountBookElement> OpenAccountBook(const AccountBookAddress &, IProgressTaskCallback *) override
    {
        return {};
    }
    AccountBookAddress GetDefaultAccountBook() override { return {}; }
    Ref<IAccountBookWindow> GetMainWindow() override { return {}; }
    void SetMainWindow(IAccountBookWindow *) override {}

    std::vector<Box> boxes;
    std::vector<Box> balloons; // control balloons: text, and the title as caption
    std::deque<int> answers;   // empty: Yes
};

// A rights item of a user's list: a withdrawn one (not accessible) is not published at login.
class RightItem : public TInterfacedObject, public IAuthorityElement
{
    ZQ_INTERFACES(TInterfacedObject, IAuthorityElement)
public:
    RightItem(const Guid &id, bool accessible) : id_(id), accessible_(accessible) {}
    Guid GetID() override { return id_; }
    QString GetCaption() override { return {}; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    // Derived from accessible_: an accessible item has bit 0 and no other, a withdrawn one has
    // none.
    uint32_t GetMask() override { return accessible_ ? 1 : 0; }
    // Ignored, so the mask cannot drift from IsAccessible.
    void SetMask(uint32_t) override {}
    QStringList GetActionCaptions() override { return {}; }
    bool IsAccessible() override { return accessible_; }
    QString GetGroupCaption() override { return {}; }

private:
    Guid id_;
    bool accessible_;
};

// A scripted user with a rights list, as the session reads it at login.
class RightsListUser : public ScriptedUser
{
public:
    Ref<IInterfaceList> GetAuthorityList() override { return list; }
    // Adds to the list only. HasRight still answers from masks, so a test that needs both views to
    // agree must set both. Each call makes a new item, even for an id added before.
    void withRight(const Guid &id, bool accessible)
    {
        // RightItem has two bases; the cast fixes the one through which the pointer becomes an
        // IInterface.
        list->Add(Ref<IInterface>(static_cast<IAuthorityElement *>(new RightItem(id, accessible))));
    }
    Ref<IInterfaceList> list = newInterfaceList();
};

// Records the progress calls; asks to cancel once cancelAfter reports were made (never when < 0).
class RecordingProgress : public TInterfacedObject, public IProgressTaskCallback
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback)
public:
    HResult BeginTask(const QString &caption) override
    {
        captions << caption;
        ++depth;
        return S_OK;
    }
    HResult SetProgress(int64_t, int64_t, const QString &text) override { return report(text); }
    HResult SetCount(int64_t, const QString &text) override { return report(text); }
    HResult Step(const QString &text) override { return report(text); }
    // With cancelAfter = 2 this is false after no report or one, and true from the second on. With
    // 0 it is true before any report. BeginTask and EndTask do not count as reports.
    bool IsCancelled() override { return cancelAfter >= 0 && reports >= cancelAfter; }
    bool IsAvailable() override { return true; }
    HResult EndTask() override
    {
        --depth;
        ++ended;
        return S_OK;
    }

    int cancelAfter = -1;
    int reports = 0;
    // Tasks now open: 0 at the end means each BeginTask had its EndTask, and a negative value
    // means too many ends. Since ended only grows, two begins and one end leave depth 1 and ended
    // 1.
    int depth = 0;
    int ended = 0;
    QStringList captions;
    QStringList texts;

private:
    // SetProgress, SetCount and Step all count here alike. It returns S_OK even when the cancel
    // point is reached, so the code under test learns of a cancel only by asking IsCancelled.
    HResult report(const QString &text)
    {
        ++reports;
        texts << text;
        return S_OK;
    }
};

// A list view as its data source sees it: its selection, and how often it re-read its rows.
class FakeCellView : public TInterfacedObject, public ICellView
{
    ZQ_INTERFACES(TInterfacedObject, ICellView)
public:
    Ref<IImageListManager> GetImageListManager() override { return {}; }
    Ref<IInterfaceList> GetSelectedRows() override { return selected; }
    Ref<IInterfaceList> GetUnselectedRows() override { return {}; }
    Ref<ICellSet> GetCellSet() override { return cellSet; }
    void RebuildColumns() override {}
    TIntegerDynArray GetColumnWidths() override { return {}; }
    TIntegerDynArray GetColumnOrder() override { return {}; }
    void SetItemCount(int) override {}
    // Stays 0 whatever SetItemCount was given; a test should look at resyncs, not at a row count.
    int GetItemCount() override { return 0; }
    void Resync() override { ++resyncs; }
    int resyncs = 0;
    Ref<IInterfaceList> selected = newInterfaceList();
    // Empty until a test assigns one.
    Ref<ICellSet> cellSet;
};

// A list row of fixed columns: captions and values, with hidden marks (-1) and cell flags per
// column where a test sets them.
class FakeRow : public TInterfacedObject, public IListItemEx
{
    ZQ_INTERFACES(TInterfacedObject, IListItemEx)
public:
    // The parameters hide the members of the same name, so each std::move takes from the
    // parameter. The two lengths are not compared: captions alone sets the column count.
    FakeRow(QStringList captions, QVariantList values)
        : captions(std::move(captions)), values(std::move(values))
    {}
    Guid GetID() override { return id; }
    int GetColCount() override { return int(captions.size()); }
    QString GetColCaption(int c) override { return captions.value(c); }
    // A column without a value reads as an empty text, not as an invalid QVariant.
    QVariant GetColValue(int c) override { return values.value(c, QString()); }
    int GetColumnHidden(int c) override { return hidden.value(c, 0); }
    int GetColFlags(int c) override { return flags.value(c, cfText); }
    // The row as an entry of a row list.
    Ref<IInterface> item() { return identity(static_cast<IListItem *>(this)); }

    Guid id = Guid::create();
    QStringList captions;
    QVariantList values;
    // Matched to columns by position and allowed to be short: hidden = {0, -1} on a four-column
    // row hides the second column, and the others read 0.
    QList<int> hidden, flags;
};

// While it lives, each reading of the progress clock is 60 ms later than the last: every
// second look is a due progress report.
class FastProgressClock
{
public:
    FastProgressClock()
    {
        // The lambda advances this object's own counter, so the readings are 60, 120, 180 and so
        // on. It holds a pointer to this object, which therefore must stay where it was built.
        SetProgressClock([this] { return now += 60; });
    }
    // Needed because the installed lambda would otherwise read a destroyed object. It clears
    // whichever clock is set, so let only one instance live at a time.
    ~FastProgressClock() { SetProgressClock(nullptr); }
    int64_t now = 0;
};

// A part row of a stock list: 编号, 名称 and a summable 金额.
class FakePartRow : public TInterfacedObject, public IListItemEx
{
    ZQ_INTERFACES(TInterfacedObject, IListItemEx)
public:
    Guid GetID() override { return id; }
    int GetColCount() override { return 3; }
    QString GetColCaption(int c) override { return QStringList{"编号", "名称", "金额"}.value(c); }
    QVariant GetColValue(int c) override
    {
        // Each column after the second reads as the amount, so only 0 to 2 are meaningful, in line
        // with GetColCount. The amount stays a Currency inside the QVariant instead of becoming
        // text or a double.
        return c == 0 ? QVariant(code) : c == 1 ? QVariant(name) : QVariant::fromValue(amount);
    }
    int GetColumnHidden(int) override { return 0; }
    int GetColFlags(int c) override { return c == 2 ? (cfCurrency | cfSummable) : cfText; }

    Guid id = Guid::create();
    QString code, name;
    Currency amount;
};

} // namespace zq::test
