#pragma once
// The ways of the account books and records to the options: default book, recent list,
// visit records and hold flags.
#include "framework/comm/AccountBookHost.h"
#include "widgets/WindowPlace.h"
#include "framework/opclass/ColumnsAble.h"
#include "framework/opclass/HoldMenuOP.h"

namespace zq {

class TOption;

class TShellAccountBookHost : public TAccountBookHost
{
public:
    // options: not owned; null means the global options object.
    explicit TShellAccountBookHost(TOption *options = nullptr) : options_(options) {}

    QString GetDefaultUNC() override;
    void SetDefaultUNC(const QString &address) override;
    void AddRecentAccountBook(const QString &address) override;
    bool WriteVisitRecord(const QString &address, const QList<QPair<QString, QVariant>> &values) override;
    void RunBookWork(const std::function<void()> &work) override;
    // The shell's own forms (passwords, accounts) show their messages here.
    int MessageBox(const QString &text, const QString &caption, int flags) override;
    // Told to the program, which keeps the run's passwords.
    void ServerPasswordSettled(const QString &server, const QString &database, const QString &role,
                               const std::optional<QString> &accepted) override;

private:
    TOption *options() const;
    TOption *options_;
};

// Hold flags of records and documents and the numbering rules of records, kept in the
// options' HoldParam and AutoSNRule sections.
class TOptionHoldParamStore : public THoldParamStore
{
public:
    explicit TOptionHoldParamStore(TOption *options = nullptr) : options_(options) {}
    bool ReadHoldParam(const QString &key, int &value) override;
    void WriteHoldParam(const QString &key, int value) override;
    bool ReadAutoSNRule(const QString &name, QString &prefix, int &style) override;
    void WriteAutoSNRule(const QString &name, const QString &prefix, int style) override;

private:
    TOption *options_;
};

// Column layouts of the lists, kept in the options' ColumnOption section.
class TOptionColumnLayoutStore : public TColumnLayoutStore
{
public:
    explicit TOptionColumnLayoutStore(TOption *options = nullptr) : options_(options) {}
    bool ReadColumnLayout(const QString &name, QString &text) override;
    void WriteColumnLayout(const QString &name, const QString &text) override;
    void DeleteColumnLayout(const QString &name) override;

private:
    TOption *options() const;
    TOption *options_;
};

// The places of the forms, kept in the options' FormPosition section.
class TOptionWindowPlaceStore : public TWindowPlaceStore
{
public:
    std::optional<QRect> ReadWindowPlace(const QString &name) override;
    void WriteWindowPlace(const QString &name, const QRect &bounds) override;
};

} // namespace zq
