#pragma once
// A fresh file book per test with a logged-in user whose rights the test scripts, a program
// object that records and answers message boxes, and two small sample kinds built on the
// database base classes: a master-data record (table ESample) and a document (table VSample).
// The bodies use only the engine-neutral book interface and run on both engines; the server
// databases come from the account-book fixture's helpers.
#include <deque>

#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>

#include "accountbook/AccountBook.h"
#include "support/BookFixture.h"
#include "accountbook/MsSqlAccountBook.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/WebConnection.h"
#include "framework/opclass/DBBaseElement.h"
#include "framework/opclass/DBVoucher.h"

namespace zq::test {

inline constexpr Guid kSampleRight = Guid::literal("{5B0C7A31-2E44-4C3A-9D10-7F1B2C3D4E5F}");
inline constexpr Guid kSampleDocRight = Guid::literal("{6C1D8B42-3F55-4D4B-8E21-801C3D4E5F60}");

class ScriptedUser : public TInterfacedObject, public IAccountElement
{
    ZQ_INTERFACES(TInterfacedObject, IAccountElement)
public:
    Guid GetID() override { return id; }
    Ref<IAdoAccountBookElement> GetAccountBook() override { return {}; }
    QString GetWideUserName() override { return userName; }
    QString GetNikeName() override { return {}; }
    QString GetUserName() override { return userName; }
    QString GetDisplayName() override { return userName; }
    int GetStatus() override { return 0; }
    Ref<IInterfaceList> GetAuthorityList() override { return {}; }
    bool HasRight(const Guid &right, int bit) override
    {
        if (bit < 0)
            return false;
        auto it = masks.find(right);
        return it == masks.end() || (it->second >> bit & 1u);
    }
    HResult ChangePassword(const QString &, const QString &) override { return E_NOTIMPL; }
    HResult ResetPassword(const QString &) override { return E_NOTIMPL; }
    int GetFrequency() override { return 0; }

    Guid id = Guid::create();
    QString userName = QStringLiteral("张三");
    std::map<Guid, uint32_t> masks; // rights not listed are granted
};

struct Box
{
    QString text, caption;
    int flags = 0;
};

class RecordingProgram : public TInterfacedObject, public IProgram
{
    ZQ_INTERFACES(TInterfacedObject, IProgram)
public:
    int MessageBox(const QString &text, const QString &caption, int flags) override
    {
        boxes.push_back({text, caption, flags});
        if (answers.empty())
            return IDYES;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    Guid GetID() override { return {}; }
    QString GetCaption() override { return QStringLiteral("配件进销存"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    bool ShowControlBalloon(QWidget *, const QString &, const QString &) override { return false; }
    void ShowTrayBalloon(const QString &, const QString &, int) override {}
    void ShowBalloonAt(int, int, const QString &, const QString &, int) override {}
    int ShowPopupNotice(const QString &, const QString &, const QString &, int) override { return 0; }
    int EditPageSetup(TPaperSetting &) override { return 1; }
    void ShowSmartTag(const QPoint &) override {}
    void HideSmartTag() override {}
    QString FormatValue(int, const QVariant &) override { return {}; }
    Ref<IInterface> SelectElement(IInterface *, const QString &) override { return {}; }
    Ref<IInterfaceList> SelectElements(IInterface *, const QString &) override { return {}; }
    QVariant WideStrToVariant(const QString &text) override { return text; }
    Ref<IInterfaceList> NewInterfaceList() override { return newInterfaceList(); }
    Ref<ICollection> NewSelectedRange(IInterfaceList *, IInterface *) override { return {}; }
    Ref<IImageListManager> GetImageListBySize(const QString &) override { return {}; }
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
    Ref<IWaitAbleEvents> GetWaitAbleEvents() override { return {}; }
    HResult ShowAbout() override { return S_OK; }
    HResult ShowOptions() override { return S_OK; }
    HResult ShowUpdateWizard() override { return S_OK; }
    HResult TestAccountBook(const AccountBookAddress &) override { return S_FALSE; }
    int NotifyNewVersion(const TNewVersionInfo &) override { return 0; }
    Ref<IInterfaceList> GetRecentAccountBooks() override { return {}; }
    Ref<IAdoAccountBookElement> OpenAccountBook(const AccountBookAddress &, IProgressTaskCallback *) override
    {
        return {};
    }
    AccountBookAddress GetDefaultAccountBook() override { return {}; }
    Ref<IAccountBookWindow> GetMainWindow() override { return {}; }
    void SetMainWindow(IAccountBookWindow *) override {}

    std::vector<Box> boxes;
    std::deque<int> answers; // empty: Yes
};

// ---- Sample master-data kind ------------------------------------------------------------------

class TSampleRecord : public TDBBaseElement, public IAuthorityAble
{
    ZQ_INTERFACES(TDBBaseElement, IAuthorityAble)
public:
    QString GetName() override { return Name; }
    QString GetHint() override { return Name + QStringLiteral("\r\n") + Code; }
    QString GetSearchText() override { return Name + QStringLiteral("\r\n") + Code; }
    QString GetTypeCaption() override { return QStringLiteral("样品"); }
    QVariant GetViewContent() override { return Name; }
    void SetFieldValue(int column, const QVariant &value) override;
    QString GetInsertSQL() override;
    QString GetUpdateSQL() override;
    QString GetSelectSQL() override;
    QString GetUnchangedCountSQL() override;
    QString GetDeleteSQL() override;
    QString GetDisableSQL() override;
    QString GetEnableSQL() override;
    QString GetInUseCountSQL() override;
    QString GetExistsCountSQL() override;
    Ref<IEditDialog> CreateEditor() override { return {}; }
    HResult BeforeSave() override;
    Guid GetAuthorityID() override { return kSampleRight; }
    int GetActionRightBit(int action) override { return TDBBaseElement::GetActionRightBit(action); }
    QString className() const override { return QStringLiteral("TSampleRecord"); }

    QString Name;
    QString Code;
    bool breakUnchangedCheck = false;
};

// ---- Sample document kind ---------------------------------------------------------------------

class TSampleDoc : public TDBVoucher, public IAuthorityAble, public IHoldMenuAble
{
    ZQ_INTERFACES(TDBVoucher, IAuthorityAble, IHoldMenuAble)
public:
    QString GetTableName() override { return QStringLiteral("VSample"); }
    QString GetTypeCaption() override { return QStringLiteral("样单"); }
    QVariant GetViewContent() override { return SN; }
    void SetFieldValue(int column, const QVariant &value) override;
    QString GetInsertSQL() override;
    QString GetUpdateSQL() override;
    QString GetRedSQL() override;
    QString GetDeleteSQL() override;
    QString GetSelectSQL() override;
    QString GetInvalidateSQL() override;
    QString GetRecheckSQL() override;
    QString GetUncheckSQL() override;
    QString GetUnchangedCountSQL() override;
    Ref<IEditDialog> CreateEditor() override { return {}; }
    Guid GetVoucherTypeID() override { return kSampleDocRight; }
    Guid GetAuthorityID() override { return kSampleDocRight; }
    int GetActionRightBit(int action) override { return TDBVoucher::GetActionRightBit(action); }
    QString GetHoldKey() override { return className(); }
    QString GetHoldItemCaption(int index) override { return QStringLiteral("保持%1").arg(index); }
    bool GetHoldItemDefault(int index) override { return index % 2 == 0; }
    int GetHoldItemCount() override { return holdItems; }
    QString className() const override { return QStringLiteral("TSampleDoc"); }

    int Amount = 0;
    bool breakUpdate = false;
    int holdItems = 6;

private:
    QString now();
};

// ---- Fixture ----------------------------------------------------------------------------------

template <class Base> class SampleBook : public Base
{
public:
    using Base::Base;
    HResult CheckLogin(const QString &, const QString &, Ref<IAccountElement> &user) override
    {
        user = nullptr;
        return S_FALSE;
    }
    void SetBusinessDate(const TDateTime &date) { this->setBusinessDate(date); }
};

using OpBook = TAdoAccountBookElement;

class OpTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A second session on the same data, as another operator's program would have.
    Ref<OpBook> openAnother();
    Ref<TSampleRecord> newRecord(const QString &name, OpBook *on = nullptr);
    Ref<TSampleRecord> loadRecord(const Guid &id, OpBook *on = nullptr);
    Ref<TSampleDoc> newDoc(OpBook *on = nullptr);
    Ref<TSampleDoc> loadDoc(const Guid &id, OpBook *on = nullptr);

    qlonglong count(const QString &sql);
    QVariant value(const QString &sql);
    void exec(const QString &sql);
    QString lit(const Guid &id) { return conn->GuidToSQL(id); }
    QString lastText() const { return program->boxes.empty() ? QString() : program->boxes.back().text; }

    QTemporaryDir dir;
    QString dataFile;
    QString database; // the server engine's database of this test
    Ref<OpBook> book;
    Ref<ISqlDataConn> conn;
    Ref<ScriptedUser> user;
    Ref<RecordingProgram> program;
    std::vector<Ref<OpBook>> others;
};

} // namespace zq::test
