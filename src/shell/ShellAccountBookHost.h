#pragma once
// The account books' way to the options: default book, recent list and visit records.
#include "framework/comm/AccountBookHost.h"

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

private:
    TOption *options() const;
    TOption *options_;
};

} // namespace zq
