/*
 * Passes the requests of account-book code on to the option object, the user dialogs and the
 * program object. Hold parameters, serial rules, column layouts, recent books and visit records go
 * to the option object's own options_ pointer when it is set, otherwise to GlobalOption. Window
 * places use GlobalOption alone. With no option object, writes are dropped and reads report
 * nothing found, so these calls do not fail during startup or shutdown.
 */
#include "ShellAccountBookHost.h"

#include "AccountBookElementShortCut.h"
#include "KestromaProgram.h"
#include "Option.h"

#include "widgets/UserMessages.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/GlobalProgram.h"

namespace zq {

// The pointer is borrowed and looked up again on each call, so a GlobalOption set later is picked
// up. Do not keep it beyond the call.
TOption *TShellAccountBookHost::options() const
{
    return options_ ? options_ : GlobalOption.get();
}

QString TShellAccountBookHost::GetDefaultUNC()
{
    TOption *o = options();
    // An empty string can therefore also mean that there is no option object.
    return o ? o->GetDefaultUNC() : QString();
}

void TShellAccountBookHost::SetDefaultUNC(const QString &address)
{
    if (TOption *o = options())
        o->SetDefaultUNC(address);
}

void TShellAccountBookHost::AddRecentAccountBook(const QString &address)
{
    if (TOption *o = options())
        o->AddRecentAccountBook(address);
}

// False means either that there is no option object or that writeAll failed. The option object
// supplies only the base key; the values are written directly under it.
bool TShellAccountBookHost::WriteVisitRecord(const QString &address,
                                             const QList<QPair<QString, QVariant>> &values)
{
    TOption *o = options();
    if (!o)
        return false;
    // The same key the account-book shortcuts read their caption and visit times from.
    TOptionKey key(OptionHive::LocalMachine, o->baseKey(), AccountBookVisitSection(address));
    return key.writeAll(values);
}

bool TOptionHoldParamStore::ReadHoldParam(const QString &key, int &value)
{
    TOption *o = options_ ? options_ : GlobalOption.get();
    // Without an option object the && stops early and value keeps what the caller put in it.
    return o && o->ReadHoldParam(key, value);
}

void TOptionHoldParamStore::WriteHoldParam(const QString &key, int value)
{
    if (TOption *o = options_ ? options_ : GlobalOption.get())
        o->WriteHoldParam(key, value);
}

bool TOptionHoldParamStore::ReadAutoSNRule(const QString &name, QString &prefix, int &style)
{
    TOption *o = options_ ? options_ : GlobalOption.get();
    // Here too, prefix and style stay untouched when there is no option object.
    return o && o->ReadAutoSNRule(name, prefix, style);
}

void TOptionHoldParamStore::WriteAutoSNRule(const QString &name, const QString &prefix, int style)
{
    if (TOption *o = options_ ? options_ : GlobalOption.get())
        o->WriteAutoSNRule(name, prefix, style);
}

TOption *TOptionColumnLayoutStore::options() const
{
    return options_ ? options_ : GlobalOption.get();
}

bool TOptionColumnLayoutStore::ReadColumnLayout(const QString &name, QString &text)
{
    TOption *o = options();
    return o && o->ReadColumnLayout(name, text);
}

void TOptionColumnLayoutStore::WriteColumnLayout(const QString &name, const QString &text)
{
    if (TOption *o = options())
        o->WriteColumnLayout(name, text);
}

void TOptionColumnLayoutStore::DeleteColumnLayout(const QString &name)
{
    if (TOption *o = options())
        o->DeleteColumnLayout(name);
}

std::optional<QRect> TOptionWindowPlaceStore::ReadWindowPlace(const QString &name)
{
    // nullopt covers the missing option object, so callers need a default placement.
    return GlobalOption ? GlobalOption->ReadFormPosition(name) : std::nullopt;
}

void TOptionWindowPlaceStore::WriteWindowPlace(const QString &name, const QRect &bounds)
{
    if (GlobalOption)
        GlobalOption->WriteFormPosition(name, bounds);
}

int TShellAccountBookHost::MessageBox(const QString &text, const QString &caption, int flags)
{
    return AskUser(text, caption, flags);
}

void TShellAccountBookHost::RunBookWork(const std::function<void()> &work)
{
    RunWithUser(work);
}

void TShellAccountBookHost::ServerPasswordSettled(const QString &server, const QString &database,
                                                  const QString &role, const std::optional<QString> &accepted)
{
    // The cast gives null both when no program exists and when it is of another class; the notice
    // is then dropped silently.
    if (auto *program = dynamic_cast<TKestromaProgram *>(GlobalProgram.get()))
        program->ServerPasswordSettled(server, database, role, accepted);
}

} // namespace zq
