#pragma once
// What account books need of the program object and of the options, which live in higher
// layers. The program's services go to GlobalProgram when one is set; the options come from a
// host that the shell installs at start-up. Without them nothing is shown, registered or written.
#include <functional>
#include <optional>

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include "DateTime.h"
#include "LifeIntf.h"

namespace zq {

class TAccountBookHost
{
public:
    virtual ~TAccountBookHost() = default;

    // Program object (GlobalProgram when set).
    virtual QString GetRegistryKey();
    virtual QString GetVersion();
    // flags and answer as the program's message box; 2 (Cancel) here. The engine
    // does not call it (it asks through its caller's conversation); a book test's host records
    // here what a book without a program object would have shown.
    virtual int MessageBox(const QString &text, const QString &caption, int flags);
    // Work the book does on its own, not for a command (the check of a large file that finishes
    // while the user works): the window layer runs it in a conversation with the user.
    virtual void RunBookWork(const std::function<void()> &work) { work(); }
    virtual void AddIdleTask(IIdleAdviseSink *task);
    virtual void RemoveIdleTask(IIdleAdviseSink *task);
    virtual Ref<IProgressTaskCallback> NewProgressCallback();
    virtual void ShowPopupNotice(const QString &title, const QString &text, const QString &url);

    // What became of a role's password after the server refused the one it had: the new one the
    // server took, or none (declined or refused again); the program opens the book with the new
    // one, or asks before it tries anything.
    virtual void ServerPasswordSettled(const QString &server, const QString &database, const QString &role,
                                       const std::optional<QString> &accepted)
    {}

    // Options.
    virtual QString GetDefaultUNC() { return {}; }
    virtual void SetDefaultUNC(const QString &address) {}
    virtual void AddRecentAccountBook(const QString &address) {}
    // Writes the values under the machine-wide key AccountBook\<address>, creating it; false
    // when the key cannot be opened (nothing is written then).
    virtual bool WriteVisitRecord(const QString &address, const QList<QPair<QString, QVariant>> &values)
    {
        return false;
    }
};

// The installed host, or a default one.
TAccountBookHost &AccountBookHost();
// Not owned; null restores the default.
void SetAccountBookHost(TAccountBookHost *host);

} // namespace zq
