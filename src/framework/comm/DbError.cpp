#include "DbError.h"

#include <QLoggingCategory>

namespace zq {

namespace {

Q_LOGGING_CATEGORY(failureLog, "zq.failure")

thread_local TDbError lastError;
TDbWaitFactory waitFactory;
int busyLimitMs = 60000;

// Without a program that shows its wait: plain sleeping up to the limit. No window is pumped
// from here, since the wait runs inside a database call.
class TSilentWait : public TDbWait
{
public:
    bool Waiting(int, const QString &) override { return true; }
    void Done() override {}
};

} // namespace

void SetLastDbError(TDbErrorKind kind, const QString &text)
{
    lastError.kind = kind;
    lastError.text = text;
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
    case TDbErrorKind::Other:
        break;
    }
    return QStringLiteral("数据库拒绝了该操作");
}

QString LastDbErrorDetails()
{
    const TDbError &e = LastDbError();
    const QString reason = DbErrorReason(e.kind == TDbErrorKind::None ? TDbErrorKind::Other : e.kind);
    if (e.text.isEmpty())
        return reason;
    return reason + QStringLiteral("\r\n\r\n详细信息:") + e.text;
}

void SetDbWaitFactory(TDbWaitFactory factory)
{
    waitFactory = std::move(factory);
}

std::unique_ptr<TDbWait> NewDbWait()
{
    if (waitFactory)
        return waitFactory();
    return std::make_unique<TSilentWait>();
}

int DbBusyLimitMs()
{
    return busyLimitMs;
}

void SetDbBusyLimitMs(int ms)
{
    busyLimitMs = ms;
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
