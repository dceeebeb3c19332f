/*
 * Gives account-book code its host: the one set by SetAccountBookHost, or else a static default.
 * The program services defined here pass to GlobalProgram, tested anew at each call, and do
 * nothing or return a fallback while it is null; MessageBox alone answers 2 without asking it.
 */
#include "AccountBookHost.h"

#include "GlobalProgram.h"

namespace zq {

namespace {
TAccountBookHost defaultHost;
// Only borrowed: a host must be replaced or reset with null before it is destroyed, or
// AccountBookHost would return a dangling reference.
TAccountBookHost *installedHost = nullptr;
} // namespace

QString TAccountBookHost::GetRegistryKey()
{
    return GlobalProgram ? GlobalProgram->GetRegistryKey() : QStringLiteral("SOFTWARE\\Quendrix\\zq\\10");
}

QString TAccountBookHost::GetVersion()
{
    return GlobalProgram ? GlobalProgram->GetVersion() : QString();
}

int TAccountBookHost::MessageBox(const QString &, const QString &, int)
{
    return 2;
}

void TAccountBookHost::AddIdleTask(IIdleAdviseSink *task)
{
    if (GlobalProgram)
        GlobalProgram->AddIdleTask(task);
}

void TAccountBookHost::RemoveIdleTask(IIdleAdviseSink *task)
{
    if (GlobalProgram)
        GlobalProgram->RemoveIdleTask(task);
}

Ref<IProgressTaskCallback> TAccountBookHost::NewProgressCallback()
{
    return GlobalProgram ? GlobalProgram->NewProgressCallback() : Ref<IProgressTaskCallback>();
}

void TAccountBookHost::ShowPopupNotice(const QString &title, const QString &text, const QString &url)
{
    if (GlobalProgram)
        GlobalProgram->ShowPopupNotice(title, text, url, 0);
}

TAccountBookHost &AccountBookHost()
{
    return installedHost ? *installedHost : defaultHost;
}

void SetAccountBookHost(TAccountBookHost *host)
{
    installedHost = host;
}

} // namespace zq
