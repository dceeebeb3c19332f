#include "DbError.h"

#include <QLoggingCategory>

namespace zq {

namespace {

Q_LOGGING_CATEGORY(failureLog, "zq.failure")

thread_local TDbError lastError;
// The wait runs inside a database call on the thread of the window that asked, so the window
// stays frozen while it lasts: no longer than a user waits for a click to answer before trying
// again. Another desk's posting holds the lock for well under a second (a 100-line posting about
// 0.2 s on a busy machine), so a wait behind a queue of them still passes.
int busyLimitMs = 5000;
TDbWaitObserver waitObserver;

} // namespace

void SetLastDbError(TDbErrorKind kind, const QString &text)
{
    lastError.kind = kind;
    lastError.text = text;
    lastError.commitUnanswered = false;
}

void MarkCommitUnanswered()
{
    lastError.commitUnanswered = true;
}

const TDbError &LastDbError()
{
    return lastError;
}

void ClearLastDbError()
{
    lastError = TDbError();
}

QString DbErrorReason(TDbErrorKind kind)
{
    switch (kind) {
    case TDbErrorKind::None:
        return {};
    case TDbErrorKind::NoConnection:
        return QStringLiteral("无法连接到帐套");
    case TDbErrorKind::ConnectionLost:
        return QStringLiteral("与数据库服务器的连接已中断,服务器没有响应");
    case TDbErrorKind::Busy:
        return QStringLiteral("帐套正被其它用户写入,等待超时,请稍后再试");
    case TDbErrorKind::LockTimeout:
        return QStringLiteral("该数据正被其它用户修改,等待超时,请稍后再试");
    case TDbErrorKind::Cancelled:
        return QStringLiteral("等待已被取消");
    case TDbErrorKind::ReadOnly:
        return QStringLiteral("帐套是只读的,不能写入");
    case TDbErrorKind::DiskFull:
        return QStringLiteral("磁盘空间已满,无法写入帐套");
    case TDbErrorKind::MissingObject:
        return QStringLiteral("帐套缺少所需的数据表,帐套可能已损坏或版本不正确");
    case TDbErrorKind::Duplicate:
        return QStringLiteral("数据与帐套中已有的记录重复");
    case TDbErrorKind::Conflict:
        return QStringLiteral("其它用户正同时修改相同的数据,多次重试仍未成功,请稍后再试");
    case TDbErrorKind::Corrupt:
        return QStringLiteral("帐套文件已损坏");
    case TDbErrorKind::IoError:
        return QStringLiteral("读写帐套文件时出错(磁盘或文件系统的错误),请检查磁盘后再试");
    case TDbErrorKind::InvalidText:
        return QStringLiteral("要保存的文字中含有无法保存的控制字符(NUL)");
    case TDbErrorKind::Other:
        break;
    }
    return QStringLiteral("数据库拒绝了该操作");
}

QString LastDbErrorDetails()
{
    const TDbError &e = LastDbError();
    const QString reason = DbErrorReason(e.kind == TDbErrorKind::None ? TDbErrorKind::Other : e.kind);
    LogLastDbError();
    return reason;
}

void LogLastDbError()
{
    const TDbError &e = LastDbError();
    if (!e.text.isEmpty())
        qCWarning(failureLog, "told the user: %s: %s", qUtf8Printable(DbErrorReason(e.kind)),
                  qUtf8Printable(e.text));
}

int DbBusyLimitMs()
{
    return busyLimitMs;
}

void SetDbBusyLimitMs(int ms)
{
    busyLimitMs = ms;
}

void SetDbWaitObserver(TDbWaitObserver observer)
{
    waitObserver = std::move(observer);
}

const TDbWaitObserver &DbWaitObserver()
{
    return waitObserver;
}

void TellDbWait(qint64 waitedMs, TDbErrorKind reason)
{
    if (waitObserver)
        waitObserver(waitedMs, reason);
}

QString DbWaitText(qint64 waitedMs, TDbErrorKind reason)
{
    const QString who = reason == TDbErrorKind::Busy ? QStringLiteral("其它用户正在写入帐套")
                                                     : QStringLiteral("其它用户正在修改相同的数据");
    return who + QStringLiteral(",已等待 %1 秒…").arg(double(waitedMs) / 1000.0, 0, 'f', 1);
}

void LogFailure(const char *where, const std::exception &e)
{
    const TDbError &last = LastDbError();
    if (last.kind != TDbErrorKind::None && last.text == QString::fromUtf8(e.what()))
        qCWarning(failureLog, "%s: %s: %s", where, qUtf8Printable(DbErrorReason(last.kind)), e.what());
    else
        qCWarning(failureLog, "%s: %s", where, e.what());
}

} // namespace zq
