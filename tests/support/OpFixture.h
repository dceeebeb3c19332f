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
#include "accountbook/ServerAccountBook.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/WebConnection.h"
#include "framework/opclass/DBBaseElement.h"
#include "framework/opclass/DBVoucher.h"

namespace zq::test {

inline constexpr Guid kSampleRight = Guid::literal("{5B0C7A31-2E44-4C3A-9D10-7F1B2C3D4E5F}");
inline constexpr Guid kSampleDocRight = Guid::literal("{6C1D8B42-3F55-4D4B-8E21-801C3D4E5F60}");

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
    TBoundStatement GetInsertSQL() override;
    TBoundStatement GetUpdateSQL() override;
    TBoundStatement GetSelectSQL() override;
    TBoundStatement GetUnchangedCountSQL() override;
    TBoundStatement GetDeleteSQL() override;
    TBoundStatement GetDisableSQL() override;
    TBoundStatement GetEnableSQL() override;
    TBoundStatement GetInUseCountSQL() override;
    TBoundStatement GetExistsCountSQL() override;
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
    QList<TBoundStatement> GetInsertSQL() override;
    QList<TBoundStatement> GetUpdateSQL() override;
    QList<TBoundStatement> GetRedSQL() override;
    QList<TBoundStatement> GetDeleteSQL() override;
    TBoundStatement GetSelectSQL() override;
    QList<TBoundStatement> GetInvalidateSQL() override;
    QList<TBoundStatement> GetRecheckSQL() override;
    QList<TBoundStatement> GetUncheckSQL() override;
    TBoundStatement GetUnchangedCountSQL() override;
    Ref<IEditDialog> CreateEditor() override { return {}; }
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
    QVariant id() { return QVariant::fromValue(GetID()); }
    // A status change of the stored document from status from.
    TBoundStatement statusChange(int to, int from);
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

using OpBook = TSqlAccountBookElement;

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
    QString lit(const Guid &id) { return conn->GetDialect().GuidToSQL(id); }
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
