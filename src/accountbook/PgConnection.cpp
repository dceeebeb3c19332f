#include "PgConnection.h"

#include <atomic>
#include <poll.h>

#include <libpq-fe.h>

#include <charconv>
#include <vector>

#include <QDateTime>
#include <QTimeZone>

#include "ServerLogin.h"
#include "framework/comm/DbError.h"
#include "framework/comm/ListReading.h"

namespace zq {

namespace {

// Type OIDs of the built-in types the book's columns use.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
};

QVariant nullOf(Oid type)
{
    switch (type) {
    case BoolOid:
        return QVariant(QMetaType::fromType<bool>());
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
    case OidOid:
        return QVariant(QMetaType::fromType<qlonglong>());
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return QVariant(QMetaType::fromType<double>());
    case DateOid:
    case TimestampOid:
    case TimestampTzOid:
        return QVariant(QMetaType::fromType<QDateTime>());
    case ByteaOid:
        return QVariant(QMetaType::fromType<QByteArray>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

// "2024-05-06 07:08:09.12" (fraction optional, up to microseconds) or a date alone.
QVariant timestampValue(const QString &text)
{
    const QString date = text.left(10);
    QString time = text.mid(11);
    int ms = 0;
    const int dot = int(time.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        QString fraction = time.mid(dot + 1);
        int end = 0;
        while (end < fraction.size() && fraction[end].isDigit())
            ++end;
        fraction = (fraction.left(end) + QStringLiteral("000")).left(3);
        ms = fraction.toInt();
        time = time.left(dot);
    }
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    const QTime t =
        time.isEmpty() ? QTime(0, 0) : QTime::fromString(time.left(8), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return text; // infinity and the like stay text
    return QDateTime(d, t.addMSecs(ms));
}

// The same value from the server's usual text without building strings or parsers: a date, or a
// date and time with an optional fraction. nullopt for any other form, which the general parser takes.
bool plainTimestampParts(const char *raw, int length, QDate &date, QTime &time)
{
    auto digits = [raw](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (raw[i] < '0' || raw[i] > '9')
                return -1;
            v = v * 10 + (raw[i] - '0');
        }
        return v;
    };
    if (length < 10 || raw[4] != '-' || raw[7] != '-')
        return false;
    const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (length > 10) {
        if (length < 19 || raw[10] != ' ' || raw[13] != ':' || raw[16] != ':')
            return false;
        h = digits(11, 2), mi = digits(14, 2), sec = digits(17, 2);
        if (length > 19) {
            if (raw[19] != '.' || length == 20 || digits(20, length - 20) < 0)
                return false;
            // Milliseconds: the first three digits of the fraction, padded.
            for (int i = 20; i < 23; ++i)
                ms = ms * 10 + (i < length ? raw[i] - '0' : 0);
        }
    }
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0 || !QDate::isValid(y, mo, d) ||
        !QTime::isValid(h, mi, sec, ms))
        return false;
    date = QDate(y, mo, d);
    time = QTime(h, mi, sec, ms);
    return true;
}

std::optional<QDateTime> plainTimestamp(const char *raw, int length)
{
    QDate date;
    QTime time;
    if (!plainTimestampParts(raw, length, date, time))
        return std::nullopt;
    return QDateTime(date, time);
}

// Plain decimal text ("-12.50"): the form the server writes for integers and most numbers.
bool plainNumber(const char *raw, int length)
{
    if (length == 0 || length > 40)
        return false;
    for (int i = 0; i < length; ++i)
        if (!((raw[i] >= '0' && raw[i] <= '9') || raw[i] == '.' || (i == 0 && raw[i] == '-')))
            return false;
    return true;
}

QString errorText(pg_conn *conn)
{
    return conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("out of memory");
}

QString resultError(const PGresult *r, pg_conn *conn)
{
    const char *m = r ? PQresultErrorMessage(r) : nullptr;
    return m && *m ? QString::fromUtf8(m).trimmed() : errorText(conn);
}

bool resultOk(const PGresult *r)
{
    switch (PQresultStatus(r)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
        return true;
    default:
        return false;
    }
}

struct Result
{
    explicit Result(PGresult *r) : r(r) {}
    ~Result() { PQclear(r); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    PGresult *r;
};

// All rows of one result, read from the fetched copy.
class TPgRecordset : public TInterfacedObject, public IRecordset, public IRecordsetText
{
    ZQ_INTERFACES(TInterfacedObject, IRecordset, IRecordsetText)
public:
    explicit TPgRecordset(PGresult *r) : r_(r), rows_(PQntuples(r)), cols_(PQnfields(r)) {}
    ~TPgRecordset() override { PQclear(r_); }

    bool Eof() override { return row_ >= rows_; }
    void Next() override
    {
        if (row_ < rows_)
            ++row_;
    }
    int FieldCount() override { return cols_; }
    QString FieldName(int index) override
    {
        return index >= 0 && index < cols_ ? QString::fromUtf8(PQfname(r_, index)) : QString();
    }
    int FieldIndex(const QString &name) override
    {
        for (int i = 0; i < cols_; ++i)
            if (QString::fromUtf8(PQfname(r_, i)).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant Value(int index) override
    {
        if (Eof() || index < 0 || index >= cols_)
            return {};
        const Oid type = PQftype(r_, index);
        if (PQgetisnull(r_, row_, index))
            return nullOf(type);
        const char *raw = PQgetvalue(r_, row_, index);
        const int length = PQgetlength(r_, row_, index);
        // Every row of a list passes here: the usual forms of numbers and dates are read straight
        // from the bytes; anything else goes the general way below.
        switch (type) {
        case Int8Oid:
        case Int2Oid:
        case Int4Oid:
        case OidOid:
            if (plainNumber(raw, length)) {
                qlonglong v = 0;
                const auto [end, ec] = std::from_chars(raw, raw + length, v);
                if (ec == std::errc() && end == raw + length)
                    return v;
            }
            break;
        case Float4Oid:
        case Float8Oid:
        case NumericOid:
            if (plainNumber(raw, length)) {
                double v = 0;
                const auto [end, ec] = std::from_chars(raw, raw + length, v);
                if (ec == std::errc() && end == raw + length)
                    return v;
            }
            break;
        case DateOid:
        case TimestampOid:
            if (auto t = plainTimestamp(raw, length))
                return *t;
            break;
        case TimestampTzOid:
            if (auto t = plainTimestamp(raw, length - 3))
                return *t;
            break;
        default:
            break;
        }
        const QString text = QString::fromUtf8(raw, length);
        switch (type) {
        case BoolOid:
            return text == QLatin1String("t");
        case Int8Oid:
        case Int2Oid:
        case Int4Oid:
        case OidOid:
            return text.toLongLong();
        case Float4Oid:
        case Float8Oid:
        case NumericOid: {
            bool ok = false;
            const double v = text.toDouble(&ok);
            return ok ? QVariant(v) : QVariant(text);
        }
        case DateOid:
        case TimestampOid:
            return timestampValue(text);
        case TimestampTzOid: {
            // The session's zone is the local one; the offset is dropped like the other
            // local date-times.
            return timestampValue(text.left(text.size() - 3));
        }
        case ByteaOid: {
            size_t length = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(raw), &length);
            QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return data;
        }
        default:
            return text;
        }
    }
    QVariant Value(const QString &name) override { return Value(FieldIndex(name)); }
    bool DateValue(int index, TDateTime &day) override
    {
        if (Eof() || index < 0 || index >= cols_ || PQgetisnull(r_, row_, index))
            return false;
        const Oid type = PQftype(r_, index);
        if (type != DateOid && type != TimestampOid && type != TimestampTzOid)
            return false;
        // As Value reads it, when the day number gives that date and time back exactly.
        const int length = PQgetlength(r_, row_, index) - (type == TimestampTzOid ? 3 : 0);
        QDate date;
        QTime time;
        if (!plainTimestampParts(PQgetvalue(r_, row_, index), length, date, time))
            return false;
        const auto t = TDateTime::encode(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                         time.second(), time.msec());
        if (!t || t->toQDate() != date || t->toQTime() != time)
            return false;
        day = *t;
        return true;
    }
    bool TextBytes(int index, QByteArrayView &bytes) override
    {
        if (Eof() || index < 0 || index >= cols_ || PQgetisnull(r_, row_, index))
            return false;
        // The types Value reads as something other than the text itself.
        switch (PQftype(r_, index)) {
        case BoolOid:
        case Int8Oid:
        case Int2Oid:
        case Int4Oid:
        case OidOid:
        case Float4Oid:
        case Float8Oid:
        case NumericOid:
        case DateOid:
        case TimestampOid:
        case TimestampTzOid:
        case ByteaOid:
            return false;
        default:
            bytes = QByteArrayView(PQgetvalue(r_, row_, index), PQgetlength(r_, row_, index));
            return true;
        }
    }

private:
    PGresult *r_;
    int rows_;
    int cols_;
    int row_ = 0;
};

// A literal of standard SQL text (standard_conforming_strings on).
QByteArray quoted(const QString &text)
{
    QByteArray out = "'";
    out += text.toUtf8().replace('\'', "''");
    out += '\'';
    return out;
}

} // namespace

TPgConnection::~TPgConnection()
{
    finish();
}

QString TPgConnection::Describe(const PgLogin &l)
{
    return QStringLiteral("host=%1;port=%2;dbname=%3;user=%4;os=%5;service=%6;app=%7;ssl=%8;root=%9")
        .arg(l.host, l.port, l.database, l.osLogin ? QString() : l.user,
             l.osLogin ? QStringLiteral("1") : QString(), l.service, l.applicationName, l.sslMode,
             l.sslRootCert);
}

void TPgConnection::SetLogin(const PgLogin &login)
{
    const bool changed = Describe(login) != Describe(login_) || login.password != login_.password;
    // A refusal belongs to its role at its server.
    if (Describe(login) != Describe(login_))
        refused_.reset();
    login_ = login;
    // Setting the connection string closes the session: a session kept for the same login (a
    // reading session asked for again) stays open.
    if (changed || ConnectionString() != Describe(login))
        SetConnectionString(Describe(login));
    if (changed)
        Close();
}

void TPgConnection::parameters(QList<QByteArray> &keys, QList<QByteArray> &values) const
{
    auto add = [&](const char *key, const QString &value) {
        if (value.isEmpty())
            return;
        keys.append(key);
        values.append(value.toUtf8());
    };
    add("service", login_.service);
    add("host", login_.host);
    add("port", login_.port);
    add("dbname", login_.database);
    if (!login_.osLogin) {
        add("user", login_.user);
        add("password", login_.password);
    }
    // The server keeps printable ASCII of the name only and shows the rest as question marks.
    QString app;
    for (QChar c : login_.applicationName)
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            app += c;
    add("application_name", app.trimmed().isEmpty() ? QStringLiteral("za10") : app);
    add("sslmode", login_.sslMode.isEmpty() ? QStringLiteral("prefer") : login_.sslMode);
    add("sslrootcert", login_.sslRootCert);
    add("client_encoding", QStringLiteral("UTF8"));
    add("connect_timeout", QStringLiteral("10"));
    // A server that stops answering (packets unanswered, not refused) is noticed by the
    // keep-alives when idle and by the user time-out while a statement waits for it.
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", QStringLiteral("10"));
    add("keepalives_interval", QStringLiteral("3"));
    add("keepalives_count", QStringLiteral("3"));
    add("tcp_user_timeout", QString::number(UnansweredLimitMs()));
}

namespace {
int unansweredLimitMs = TPgConnection::UnansweredMs;
int statementLimitMs = TPgConnection::StatementTimeoutMs;
} // namespace

int TPgConnection::StatementLimitMs()
{
    return statementLimitMs;
}

void TPgConnection::SetStatementLimitMs(int ms)
{
    statementLimitMs = ms;
}

int TPgConnection::UnansweredLimitMs()
{
    return unansweredLimitMs;
}

void TPgConnection::SetUnansweredLimitMs(int ms)
{
    unansweredLimitMs = ms;
}

// The keyword and value arrays of a connect call, ending in nulls.
struct TPgConnection::TParamArrays
{
    explicit TParamArrays(const TPgConnection &c)
    {
        c.parameters(keys, values);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
    }
    QList<QByteArray> keys, values;
    std::vector<const char *> k, v;
};

namespace {

// A second connection to the server of a statement that gets no answer: a server that does not
// answer a new connection is gone (a route that swallows packets keeps the statement's socket
// open, so nothing else tells). One that answers is asked what the statement's own server process
// is doing: running a statement, it is busy with this one; anything else (idle, or gone), it has
// not taken the statement up, as when that process alone is stuck while the server answers.
class TServerProbe
{
public:
    enum Verdict { Pending, Answers, Gone, OwnProcessSilent };
    TServerProbe(pg_conn *conn, int watchedPid)
        : conn_(conn), watchedPid_(watchedPid), started_(QDateTime::currentMSecsSinceEpoch())
    {}
    ~TServerProbe()
    {
        if (conn_)
            PQfinish(conn_);
    }
    TServerProbe(const TServerProbe &) = delete;
    TServerProbe &operator=(const TServerProbe &) = delete;

    Verdict Poll(qint64 now, int limitMs)
    {
        const Verdict v = step();
        if (v != Pending)
            return v;
        // A server that answered the connect but not the question is alive, as far as is known.
        return now - started_ > limitMs ? (heard_ ? Answers : Gone) : Pending;
    }

private:
    Verdict step()
    {
        if (!conn_ || PQstatus(conn_) == CONNECTION_BAD)
            return heard_ ? Answers : Gone;
        pollfd fd{};
        fd.fd = PQsocket(conn_);
        fd.events = asking_ || state_ == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        const int ready = fd.fd >= 0 ? ::poll(&fd, 1, 0) : -1;
        if (ready < 0)
            return heard_ ? Answers : Gone;
        if (ready == 0)
            return Pending;
        // Anything the server sends (its first reply, or even a refusal) shows it answers.
        if (fd.revents & POLLIN)
            heard_ = true;
        if (asking_)
            return answer();
        state_ = PQconnectPoll(conn_);
        if (state_ == PGRES_POLLING_FAILED)
            return heard_ ? Answers : Gone;
        if (state_ != PGRES_POLLING_OK)
            return Pending;
        heard_ = true;
        if (watchedPid_ <= 0)
            return Answers;
        // Only the sessions of the same login are shown with their state; another's reads Null.
        const QByteArray sql = "select coalesce(state,'unknown') from pg_stat_activity where pid = " +
                               QByteArray::number(watchedPid_);
        if (!PQsendQuery(conn_, sql.constData()))
            return Answers;
        asking_ = true;
        return Pending;
    }
    Verdict answer()
    {
        if (!PQconsumeInput(conn_))
            return Answers;
        if (PQisBusy(conn_))
            return Pending;
        PGresult *r = PQgetResult(conn_);
        Verdict v = Answers;
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            const QByteArray state = PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
            if (state != "active" && state != "unknown")
                v = OwnProcessSilent;
        }
        PQclear(r);
        return v;
    }

    pg_conn *conn_;
    int watchedPid_;
    qint64 started_;
    int state_ = PGRES_POLLING_WRITING;
    bool heard_ = false;
    bool asking_ = false;
};

} // namespace

TDbErrorKind PgErrorKind(const QByteArray &state, bool connectionBad)
{
    if (connectionBad || state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03")
        return TDbErrorKind::ConnectionLost;
    if (state == "23505")
        return TDbErrorKind::Duplicate;
    if (state == "55P03")
        return TDbErrorKind::LockTimeout;
    if (state == "57014")
        return TDbErrorKind::Cancelled;
    if (state == "40P01" || state == "40001")
        return TDbErrorKind::Conflict;
    if (state == "25006" || state == "42501")
        return TDbErrorKind::ReadOnly;
    if (state == "53100")
        return TDbErrorKind::DiskFull;
    if (state == "42P01" || state == "42703" || state == "42883" || state == "3F000")
        return TDbErrorKind::MissingObject;
    if (state == "XX001" || state == "XX002")
        return TDbErrorKind::Corrupt;
    return TDbErrorKind::Other;
}

void TPgConnection::fail(const QString &what, const QString &detail, const pg_result *r)
{
    const bool bad = !conn_ || PQstatus(conn_) == CONNECTION_BAD;
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    TDbErrorKind kind = PgErrorKind(state ? QByteArray(state) : QByteArray(), bad);
    // A statement time-out is a lock that was held too long as far as the user is concerned.
    if (kind == TDbErrorKind::Cancelled)
        kind = TDbErrorKind::LockTimeout;
    SetLastDbError(kind, detail);
    // Only a lost session goes to the error list: the keep-alive reconnects on it, while a
    // failing statement leaves the session usable.
    if (conn_ && PQstatus(conn_) == CONNECTION_BAD)
        addError(detail);
    throw SqlError((what + QStringLiteral(": ") + detail).toStdString());
}

void TPgConnection::notePasswordState()
{
    needsPassword_ = conn_ && PQconnectionNeedsPassword(conn_);
    usedPassword_ = conn_ && PQconnectionUsedPassword(conn_);
}

void TPgConnection::finish()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
    connecting_ = false;
    ready_ = false;
    pending_ = false;
    cursorOpen_ = false; // it went with the session
    // A list still read keeps its session (and finds it closed); the others go with this one.
    for (const Ref<TPgConnection> &reader : std::as_const(readers_))
        reader->Close();
    readers_.clear();
    if (apart_)
        apart_->Close();
}

void TPgConnection::setUpSession()
{
    // Literals double their quotes and never use backslashes; the session must read them the
    // same way. Date-times are local time without zone.
    for (const char *sql : {"SET standard_conforming_strings = on", "SET client_min_messages = warning",
                            "SET DateStyle = 'ISO, YMD'"}) {
        Result r(PQexec(conn_, sql));
        if (!resultOk(r.r))
            throw SqlError(("session setup: " + resultError(r.r, conn_)).toStdString());
    }
    // A posting behind another session's row lock fails with a message once the busy limit has
    // passed, as on a file book: the desk waits without a window meanwhile.
    const QByteArray limits = QStringLiteral("SET lock_timeout = %1; SET statement_timeout = %2")
                                  .arg(DbBusyLimitMs())
                                  .arg(StatementLimitMs())
                                  .toLatin1();
    Result limitsSet(PQexec(conn_, limits.constData()));
    if (!resultOk(limitsSet.r))
        throw SqlError(("session setup: " + resultError(limitsSet.r, conn_)).toStdString());
    if (readOnly_) {
        Result r(PQexec(conn_, "SET default_transaction_read_only = on"));
        if (!resultOk(r.r))
            throw SqlError(("session setup: " + resultError(r.r, conn_)).toStdString());
    }
    // Compiling a plan to machine code pays only in long analytic runs: a list whose whole plan
    // looks costly would wait hundreds of milliseconds for it before its first screen. A server
    // without it (before version 11) refuses the name, which changes nothing.
    Result jitOff(PQexec(conn_, "SET jit = off"));
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    bool zoneSet = false;
    if (!zone.isEmpty()) {
        Result r(PQexec(conn_, "SET TimeZone = " + quoted(QString::fromUtf8(zone))));
        zoneSet = resultOk(r.r);
    }
    if (!zoneSet) {
        // A zone name the server does not know: use today's offset.
        const int seconds = QDateTime::currentDateTime().offsetFromUtc();
        const QString offset = QStringLiteral("%1%2:%3")
                                   .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                   .arg(std::abs(seconds) / 3600, 2, 10, QLatin1Char('0'))
                                   .arg(std::abs(seconds) % 3600 / 60, 2, 10, QLatin1Char('0'));
        Result r(PQexec(conn_, "SET TIME ZONE INTERVAL " + quoted(offset) + " HOUR TO MINUTE"));
        if (!resultOk(r.r))
            throw SqlError(("session setup: " + resultError(r.r, conn_)).toStdString());
    }
}

void TPgConnection::SetReadOnly(bool value)
{
    if (value == readOnly_)
        return;
    readOnly_ = value;
    // An open session takes the new mode at once; a closed one when it opens.
    if (IsConnected())
        Execute(value ? QStringLiteral("SET default_transaction_read_only = on")
                      : QStringLiteral("SET default_transaction_read_only = off"));
}

void TPgConnection::Open()
{
    if (IsConnected())
        return;
    if (silentAt_ && QDateTime::currentMSecsSinceEpoch() - silentAt_ < UnansweredLimitMs()) {
        const QString message = QStringLiteral("数据库服务器没有答复,请稍后再试");
        SetLastDbError(TDbErrorKind::ConnectionLost, message);
        throw SqlError("the server does not answer");
    }
    // The connect runs without blocking and without running anything else of the program: a
    // server that does not answer is given up at the connect limit.
    if (!connecting_)
        StartConnect();
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    while (PollConnect(20)) {
        if (QDateTime::currentMSecsSinceEpoch() - start > ConnectLimitMs) {
            CancelConnect(QStringLiteral("timeout expired"));
            break;
        }
    }
    if (IsConnected())
        return;
    const QString message = Errors().value(Errors().size() - 1);
    SetLastDbError(TDbErrorKind::NoConnection, message);
    throw SqlError(("cannot connect: " + message).toStdString());
}

bool TPgConnection::IsConnected()
{
    return conn_ && ready_ && PQstatus(conn_) == CONNECTION_OK;
}

void TPgConnection::Close()
{
    finish();
}

pg_conn *TPgConnection::startConnection() const
{
    const TParamArrays p(*this);
    return PQconnectStartParams(p.k.data(), p.v.data(), 0);
}

void TPgConnection::connectFailed()
{
    notePasswordState();
    const QString message = errorText(conn_);
    if (usedPassword_ && IsPasswordRefused(message))
        refused_ = TRefusal{login_.password, message};
    finish();
    addError(message);
}

bool TPgConnection::RefusesPassword(const QString &password) const
{
    return refused_ && !login_.osLogin && refused_->password == password;
}

void TPgConnection::StartConnect()
{
    finish();
    needsPassword_ = usedPassword_ = false;
    // Every try with a password the server refused is a failed login in its log, and it fails
    // again: the refusal stands until another password is given.
    if (RefusesPassword(login_.password)) {
        usedPassword_ = true;
        addError(refused_->message);
        return;
    }
    conn_ = startConnection();
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) {
        connectFailed();
        return;
    }
    connecting_ = true;
    pollState_ = PGRES_POLLING_WRITING;
}

bool TPgConnection::PollConnect(int waitMs)
{
    if (!connecting_)
        return false;
    // Only call into libpq when the socket is ready in the direction it asked for.
    pollfd fd{};
    fd.fd = PQsocket(conn_);
    fd.events = pollState_ == PGRES_POLLING_READING ? POLLIN : POLLOUT;
    if (fd.fd >= 0 && ::poll(&fd, 1, std::max(0, waitMs)) == 0)
        return true;
    pollState_ = PQconnectPoll(conn_);
    if (pollState_ == PGRES_POLLING_OK) {
        connecting_ = false;
        try {
            setUpSession();
            ready_ = true;
            silentAt_ = 0;
            heardAt_ = QDateTime::currentMSecsSinceEpoch();
            refused_.reset();
            ClearErrors();
        } catch (const SqlError &e) {
            finish();
            addError(QString::fromStdString(e.what()));
        }
    } else if (pollState_ == PGRES_POLLING_FAILED) {
        connectFailed();
    }
    return connecting_;
}

void TPgConnection::CancelConnect(const QString &why)
{
    if (!connecting_)
        return;
    finish();
    addError(why);
}

void TPgConnection::CheckAlive()
{
    if (!conn_ || !ready_ || running_)
        return;
    if (!PQconsumeInput(conn_) || PQstatus(conn_) == CONNECTION_BAD) {
        addError(errorText(conn_));
        return;
    }
    // Collect a finished keep-alive result without blocking.
    while (pending_ && !PQisBusy(conn_)) {
        PGresult *r = PQgetResult(conn_);
        if (!r) {
            pending_ = false;
            // It came some time since it was sent: that much is sure of the server.
            heardAt_ = std::max(heardAt_, keepAliveSentAt_);
            break;
        }
        PQclear(r);
    }
    if (PQstatus(conn_) == CONNECTION_BAD) {
        addError(errorText(conn_));
        return;
    }
    // A route that swallows packets (or a server that hangs) keeps the socket open: only the
    // missing answer tells, counted from the last time the server answered. The keep-alive goes
    // out once a step: the step that falls on the limit gives up, not the one after it, which a
    // timer running a few milliseconds early would make it.
    constexpr int stepEarlyMs = 50;
    if (pending_ && QDateTime::currentMSecsSinceEpoch() - heardAt_ >= UnansweredLimitMs() - stepEarlyMs)
        addError(QStringLiteral("the server does not answer"));
}

void TPgConnection::SendKeepAlive(const QString &sql)
{
    checkText(sql);
    CheckAlive();
    if (!IsConnected() || HasErrors() || pending_ || running_)
        return;
    if (!PQsendQuery(conn_, sql.toUtf8().constData())) {
        addError(errorText(conn_));
        return;
    }
    pending_ = true;
    keepAliveSentAt_ = QDateTime::currentMSecsSinceEpoch();
}

void TPgConnection::collectPending()
{
    if (!pending_)
        return;
    // The keep-alive's answer is waited for as a statement's is: a server that hangs is given up
    // at the limit, counted from its last answer, instead of holding the statement without end.
    pending_ = false;
    exchange([] { return 1; },
             [](PGresult *r) {
                 PQclear(r);
                 return !r;
             },
             heardAt_);
}

PGresult *TPgConnection::run(const QByteArray &sql, bool extended)
{
    return await([&] {
        return extended ? PQsendQueryParams(conn_, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                        : PQsendQuery(conn_, sql.constData());
    });
}

PGresult *TPgConnection::runBound(const TBoundStatement &statement)
{
    QByteArray name = prepared_.value(statement.Sql);
    if (name.isEmpty()) {
        if (prepared_.size() >= MaxPrepared) {
            ForgetPrepared();
            Result r(run("DEALLOCATE ALL", false));
            if (!resultOk(r.r))
                fail(QStringLiteral("deallocate"), resultError(r.r, conn_), r.r);
        }
        name = "zq_bound_" + QByteArray::number(++preparedSerial_);
        const QByteArray sql = statement.Sql.toUtf8();
        Result r(await([&] { return PQsendPrepare(conn_, name.constData(), sql.constData(), 0, nullptr); }));
        if (!resultOk(r.r))
            fail(QStringLiteral("prepare"), resultError(r.r, conn_), r.r);
        prepared_.insert(statement.Sql, name);
    }
    // Every value goes as text: the server reads it as the type of the place it stands in, as
    // it reads a quoted literal.
    const TSqlDialect &dialect = TSqlDialect::Of(TSqlEngine::Server);
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    texts.reserve(size_t(statement.Values.size()));
    for (const QVariant &v : statement.Values) {
        const bool null = !v.isValid() || v.isNull();
        texts.push_back(null ? QByteArray() : BoundValueText(dialect, v));
        values.push_back(null ? nullptr : texts.back().constData());
    }
    return await([&] {
        return PQsendQueryPrepared(conn_, name.constData(), int(values.size()), values.data(), nullptr,
                                   nullptr, 0);
    });
}

int TPgConnection::ExecuteBound(const TBoundStatement &statement)
{
    if (statement.Values.isEmpty())
        return Execute(statement.Sql);
    checkBound(statement);
    Open();
    collectPending();
    Result r(runBound(statement));
    if (!resultOk(r.r))
        fail(QStringLiteral("execute"), resultError(r.r, conn_), r.r);
    return QByteArray(PQcmdTuples(r.r)).toInt();
}

bool TPgConnection::QueryBoundValue(const TBoundStatement &statement, QVariant &value)
{
    checkBound(statement);
    Open();
    collectPending();
    Result r(runBound(statement));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
        fail(QStringLiteral("query"), resultError(r.r, conn_), r.r);
    if (PQntuples(r.r) == 0 || PQnfields(r.r) == 0)
        return false;
    value = PQgetisnull(r.r, 0, 0) ? QVariant(QMetaType::fromType<QString>())
                                   : QVariant(QString::fromUtf8(PQgetvalue(r.r, 0, 0)));
    return true;
}

Ref<IRecordset> TPgConnection::QueryBound(const TBoundStatement &statement)
{
    if (statement.Values.isEmpty())
        return Query(statement.Sql);
    checkBound(statement);
    Open();
    collectPending();
    return rowsOf(runBound(statement));
}

bool TPgConnection::QueryBoundValueApart(const TBoundStatement &statement, QVariant &value)
{
    checkBound(statement);
    Open();
    if (!apart_)
        apart_ = make<TPgConnection>();
    apart_->SetLogin(login_);
    apart_->SetReadOnly(readOnly_);
    // A kept session whose server ended it meanwhile is opened anew once. What goes apart may run
    // twice (a number taken twice leaves one unused), never lose its effect silently.
    for (int attempt = 0;; ++attempt) {
        const bool kept = apart_->IsConnected();
        try {
            if (!kept) {
                apart_->Open();
                // Its commits do not wait for the disk: what it changes is free again at once. A
                // posting that uses what it took commits after it and waits for the flush of the
                // log up to its own commit, which holds this one too.
                apart_->Execute(QStringLiteral("SET synchronous_commit = off"));
            }
            return apart_->QueryBoundValue(statement, value);
        } catch (const std::exception &e) {
            if (!kept || attempt > 0 || LastDbError().kind != TDbErrorKind::ConnectionLost)
                throw;
            LogFailure(Q_FUNC_INFO, e);
            apart_->Close();
        }
    }
}

void TPgConnection::ForgetPrepared()
{
    // What the server still holds is never asked for again (every name is new); it goes with the
    // session.
    prepared_.clear();
}

namespace {
std::atomic<qint64> exchanges{0};
} // namespace

qint64 TPgConnection::Exchanges()
{
    return exchanges.load();
}

PGresult *TPgConnection::await(const std::function<int()> &send, PGresult **rows)
{
    PGresult *kept = nullptr;
    // The first error stands; otherwise the last result, as PQexec answers.
    const auto take = [&kept, rows](PGresult *r) {
        if (!r)
            return true;
        if (kept && !resultOk(kept)) {
            PQclear(r);
        } else if (rows && PQresultStatus(r) == PGRES_TUPLES_OK) {
            PQclear(*rows);
            *rows = r;
        } else {
            PQclear(kept);
            kept = r;
        }
        return false;
    };
    try {
        exchange(send, take);
    } catch (...) {
        PQclear(kept);
        throw;
    }
    return kept;
}

bool TPgConnection::exchange(const std::function<int()> &send, const std::function<bool(PGresult *)> &take,
                             qint64 heardSince)
{
    if (running_) {
        // A window pumped while the session waits asked for another statement.
        SetLastDbError(TDbErrorKind::Busy, QStringLiteral("the session is busy with another statement"));
        throw SqlError("the session is busy with another statement");
    }
    const int sent = send();
    if (!sent)
        return false;
    ++exchanges;
    running_ = true;
    std::unique_ptr<TServerProbe> probe;
    // The server answers, but this session's own process has not taken the statement up.
    bool ownSilent = false;
    const int limit = UnansweredLimitMs();
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    qint64 heardAt = heardSince ? std::min(heardSince, start) : start; // when the server last answered
    for (;;) {
        QString lost;
        while (!PQisBusy(conn_)) {
            if (take(PQgetResult(conn_))) {
                running_ = false;
                heardAt_ = QDateTime::currentMSecsSinceEpoch();
                return true;
            }
        }
        pollfd fd{};
        fd.fd = PQsocket(conn_);
        fd.events = POLLIN;
        if (fd.fd < 0 || ::poll(&fd, 1, 20) < 0 || !PQconsumeInput(conn_)) {
            lost = errorText(conn_);
            if (lost.isEmpty())
                lost = QStringLiteral("与数据库服务器的连接已断开");
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (fd.revents & POLLIN) {
            heardAt = now;
            ownSilent = false;
        }
        // A long silence is put to the test with a second connection, half-way through the limit,
        // so that a server that answers neither is given up at the limit, not at twice it.
        if (lost.isEmpty() && !probe && !ownSilent && now - heardAt >= limit / 2)
            probe = std::make_unique<TServerProbe>(startConnection(), PQbackendPID(conn_));
        if (probe) {
            switch (probe->Poll(now, limit - limit / 2)) {
            case TServerProbe::Pending:
                break;
            case TServerProbe::Answers:
                heardAt = now;
                probe.reset();
                break;
            case TServerProbe::OwnProcessSilent:
                ownSilent = true;
                probe.reset();
                break;
            case TServerProbe::Gone:
                lost =
                    QStringLiteral("数据库服务器没有答复(%1 秒),也不接受新的连接").arg((now - start) / 1000);
                break;
            }
        }
        // The same limit as for a server that answers nothing at all.
        if (lost.isEmpty() && ownSilent && now - heardAt >= limit)
            lost = QStringLiteral("数据库服务器上本连接的进程没有答复(%1 秒)").arg((now - start) / 1000);
        // No answer long after the server's own statement limit: the server is gone.
        if (now - start > StatementLimitMs() + limit)
            lost = QStringLiteral("数据库服务器没有答复");
        if (!lost.isEmpty()) {
            running_ = false;
            if (probe)
                silentAt_ = now;
            SetLastDbError(TDbErrorKind::ConnectionLost, lost);
            addError(lost);
            finish();
            throw SqlError(("the server does not answer: " + lost).toStdString());
        }
    }
}

int TPgConnection::Execute(const QString &sql)
{
    checkText(sql);
    Open();
    collectPending();
    Result r(run(sql.toUtf8(), false));
    if (!resultOk(r.r))
        fail(QStringLiteral("execute"), resultError(r.r, conn_), r.r);
    return QByteArray(PQcmdTuples(r.r)).toInt();
}

Ref<IRecordset> TPgConnection::ExecuteReading(const QString &sql)
{
    checkText(sql);
    Open();
    collectPending();
    const QByteArray text = sql.toUtf8();
    Result rows(nullptr);
    Result r(await([&] { return PQsendQuery(conn_, text.constData()); }, &rows.r));
    // Rows read before a statement that failed (a COMMIT among them) are not what was stored: the
    // text fails whole.
    if (r.r ? !resultOk(r.r) : !rows.r)
        fail(QStringLiteral("execute"), resultError(r.r, conn_), r.r);
    if (!rows.r)
        return {};
    Ref<IRecordset> out = make<TPgRecordset>(rows.r);
    rows.r = nullptr;
    return out;
}

Ref<IRecordset> TPgConnection::Query(const QString &sql)
{
    checkText(sql);
    Open();
    collectPending();
    // The extended protocol takes one statement only: a second one is refused, not ignored.
    return rowsOf(run(sql.toUtf8(), true));
}

Ref<IRecordset> TPgConnection::rowsOf(PGresult *r)
{
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString message = resultError(r, conn_);
        try {
            fail(QStringLiteral("query"), message, r);
        } catch (...) {
            PQclear(r);
            throw;
        }
    }
    return make<TPgRecordset>(r);
}

void TPgConnection::BeginTrans()
{
    Open();
    collectPending();
    Result r(run("BEGIN", false));
    if (!resultOk(r.r))
        fail(QStringLiteral("begin transaction"), resultError(r.r, conn_), r.r);
}

void TPgConnection::CommitTrans()
{
    if (!IsConnected())
        throw SqlError("commit without a session");
    Result r(run("COMMIT", false));
    if (!resultOk(r.r))
        fail(QStringLiteral("commit"), resultError(r.r, conn_), r.r);
    // COMMIT of a transaction that failed earlier rolls back and says so only in its tag.
    if (qstrcmp(PQcmdStatus(r.r), "ROLLBACK") == 0)
        throw SqlError("commit: the transaction had failed and was rolled back");
}

void TPgConnection::RollbackTrans()
{
    if (!conn_ || !ready_)
        return;
    const auto status = PQtransactionStatus(conn_);
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR)
        PQclear(PQexec(conn_, "ROLLBACK"));
}

bool TPgConnection::InTransaction()
{
    if (!conn_ || !ready_)
        return false;
    const auto status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

int TPgConnection::BackendPid() const
{
    return conn_ && ready_ ? PQbackendPID(conn_) : 0;
}

// The rows of a cursor of the reading session, a thousand at a time; the cursor is closed with
// its transaction when the last rows are in or when the recordset goes.
class TPgChunkRecordset : public TInterfacedObject, public IRecordset, public IRecordsetText
{
    ZQ_INTERFACES(TInterfacedObject, IRecordset, IRecordsetText)
public:
    static constexpr int ChunkRows = 1000;
    // first holds the rows of the first fetch, asked for rows.
    TPgChunkRecordset(Ref<TPgConnection> reader, PGresult *first, int rows) : reader_(std::move(reader))
    {
        take(first, rows);
    }
    ~TPgChunkRecordset() override { close(); }

    // The next rows are fetched when asked for, not on passing the last row of a chunk: a list that
    // stops after its first screen's thousand rows waits for one fetch, not two.
    bool Eof() override { return current()->Eof(); }
    void Next() override { chunk_->Next(); }
    int FieldCount() override { return chunk_->FieldCount(); }
    QString FieldName(int index) override { return chunk_->FieldName(index); }
    int FieldIndex(const QString &name) override { return chunk_->FieldIndex(name); }
    QVariant Value(int index) override { return current()->Value(index); }
    QVariant Value(const QString &name) override { return current()->Value(name); }
    bool TextBytes(int index, QByteArrayView &bytes) override { return current()->TextBytes(index, bytes); }
    bool DateValue(int index, TDateTime &day) override { return current()->DateValue(index, day); }

private:
    TPgRecordset *current()
    {
        if (chunk_->Eof() && !ended_)
            fetch(ChunkRows);
        return chunk_.get();
    }
    void fetch(int rows)
    {
        PGresult *r = nullptr;
        try {
            r = reader_->run(TPgConnection::fetchText(rows), true);
            if (PQresultStatus(r) != PGRES_TUPLES_OK)
                reader_->fail(QStringLiteral("query"), resultError(r, reader_->conn_), r);
        } catch (...) {
            PQclear(r);
            ended_ = true;
            close();
            throw;
        }
        take(r, rows);
    }
    void take(PGresult *r, int rows)
    {
        ended_ = PQntuples(r) < rows;
        chunk_ = make<TPgRecordset>(r);
        if (ended_)
            close();
    }
    // Ends the reading session's transaction, which closes the cursor; never throws. Once closed,
    // the session may read another list's cursor: that one is left alone.
    void close()
    {
        if (closed_ || !reader_->cursorOpen_)
            return;
        closed_ = true;
        reader_->cursorOpen_ = false;
        try {
            reader_->CommitTrans();
        } catch (const std::exception &e) {
            LogFailure(Q_FUNC_INFO, e);
            reader_->RollbackTrans();
        }
    }

    Ref<TPgConnection> reader_;
    Ref<TPgRecordset> chunk_;
    bool ended_ = false;
    bool closed_ = false;
};

QByteArray TPgConnection::fetchText(int rows)
{
    return "FETCH FORWARD " + QByteArray::number(rows) + " FROM zq_rows";
}

Ref<TPgConnection> TPgConnection::freeReader()
{
    for (const Ref<TPgConnection> &r : std::as_const(readers_))
        if (!r->cursorOpen_)
            return r;
    if (readers_.size() >= ReaderSessions)
        return {};
    readers_.push_back(make<TPgConnection>());
    return readers_.back();
}

int TPgConnection::OpenReaderSessions() const
{
    int open = 0;
    for (const Ref<TPgConnection> &r : readers_)
        open += r->conn_ && r->ready_ ? 1 : 0;
    return open;
}

PGresult *TPgConnection::openCursor(const QByteArray &select, int rows, const QVariantList &values)
{
    // The list's values go with its DECLARE, as text the server reads as the type of their place.
    const TSqlDialect &dialect = TSqlDialect::Of(TSqlEngine::Server);
    std::vector<QByteArray> valueTexts;
    std::vector<const char *> params;
    valueTexts.reserve(size_t(values.size()));
    for (const QVariant &v : values) {
        const bool null = !v.isValid() || v.isNull();
        valueTexts.push_back(null ? QByteArray() : BoundValueText(dialect, v));
        params.push_back(null ? nullptr : valueTexts.back().constData());
    }
    // Each statement is a message of its own (the extended protocol), so the list's text cannot
    // carry a second one; the server answers them at the one sync point.
    const QByteArray statements[] = {"BEGIN", "DECLARE zq_rows NO SCROLL CURSOR FOR " + select,
                                     fetchText(rows)};
    constexpr int count = int(std::size(statements));
    PGresult *answers[count] = {};
    const auto clearAnswers = [&answers] {
        for (PGresult *&r : answers)
            PQclear(std::exchange(r, nullptr));
    };
    int at = 0; // the statement whose answer comes next
    bool synced = false;
    const auto send = [&] {
        if (!PQenterPipelineMode(conn_))
            return 0;
        for (int i = 0; i < count; ++i) {
            const bool declare = i == 1;
            if (!PQsendQueryParams(conn_, statements[i].constData(), declare ? int(params.size()) : 0,
                                   nullptr, declare ? params.data() : nullptr, nullptr, nullptr, 0))
                return 0;
        }
        return PQpipelineSync(conn_);
    };
    // A null result ends a statement's answer; the sync point ends the exchange. One null too
    // many (a session lost half-way answers nothing more) ends it as well.
    const auto take = [&](PGresult *r) {
        if (!r)
            return ++at > count || PQstatus(conn_) == CONNECTION_BAD;
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            synced = true;
            return true;
        }
        if (at < count && !answers[at])
            answers[at] = r;
        else
            PQclear(r);
        return false;
    };
    try {
        exchange(send, take);
    } catch (...) {
        clearAnswers();
        throw;
    }
    // A session that cannot leave the pipeline (it was lost half-way) is of no further use.
    if (conn_ && PQpipelineStatus(conn_) != PQ_PIPELINE_OFF && !PQexitPipelineMode(conn_)) {
        const QString why = errorText(conn_);
        clearAnswers();
        finish();
        SetLastDbError(TDbErrorKind::ConnectionLost, why);
        addError(why);
        throw SqlError(("query: " + why).toStdString());
    }
    // The first statement that failed tells why; the ones after it were skipped.
    int failed = 0;
    while (failed < count && answers[failed] &&
           (failed == count - 1 ? PQresultStatus(answers[failed]) == PGRES_TUPLES_OK
                                : resultOk(answers[failed])))
        ++failed;
    if (synced && failed == count) {
        PGresult *rows = std::exchange(answers[count - 1], nullptr);
        clearAnswers(); // BEGIN's and DECLARE's answers
        return rows;
    }
    const QString why = resultError(failed < count ? answers[failed] : nullptr, conn_);
    try {
        RollbackTrans();
        fail(QStringLiteral("query"), why, failed < count ? answers[failed] : nullptr);
    } catch (...) {
        clearAnswers();
        throw;
    }
}

Ref<IRecordset> TPgConnection::QueryAsRead(const QString &sql)
{
    return QueryBoundAsRead({sql, {}});
}

Ref<IRecordset> TPgConnection::QueryBoundAsRead(const TBoundStatement &statement)
{
    checkBound(statement);
    Open();
    Ref<TPgConnection> reader = InTransaction() ? Ref<TPgConnection>() : freeReader();
    if (!reader)
        return QueryBound(statement);
    QString select = statement.Sql.trimmed();
    while (select.endsWith(QLatin1Char(';')))
        select = select.chopped(1).trimmed();
    const QByteArray text = select.toUtf8();
    reader->SetLogin(login_);
    for (int attempt = 0;; ++attempt) {
        const bool kept = reader->IsConnected();
        try {
            reader->Open();
            reader->collectPending();
        } catch (const std::exception &e) {
            // A new session that cannot be opened (a full server, say): the list is read here.
            LogFailure(Q_FUNC_INFO, e);
            reader->Close();
            readers_.removeOne(reader);
            return QueryBound(statement);
        }
        try {
            PGresult *first = reader->openCursor(text, ListFirstRows, statement.Values);
            reader->cursorOpen_ = true;
            return make<TPgChunkRecordset>(reader, first, ListFirstRows);
        } catch (const std::exception &e) {
            // A kept session whose server restarted (or ended it) learns so from this exchange: it
            // is opened anew once.
            if (!kept || attempt > 0 || LastDbError().kind != TDbErrorKind::ConnectionLost)
                throw;
            LogFailure(Q_FUNC_INFO, e);
            reader->Close();
        }
    }
}

bool CreatePgDatabase(const PgLogin &login, const QString &database, const QByteArray &script, QString &error)
{
    error.clear();
    if (database.isEmpty()) {
        error = QStringLiteral("no database name");
        return false;
    }
    if (script.isEmpty()) {
        error = QStringLiteral("no template script");
        return false;
    }
    PgLogin adminLogin = login;
    if (adminLogin.database.isEmpty() || adminLogin.database == database)
        adminLogin.database = QStringLiteral("postgres");
    auto admin = make<TPgConnection>();
    admin->SetLogin(adminLogin);
    try {
        Ref<IRecordset> rs =
            admin->Query(QStringLiteral("select count(*) from pg_database where datname = %1")
                             .arg(QString::fromUtf8(quoted(database))));
        if (rs->Value(0).toLongLong() != 0) {
            error = QStringLiteral("database exists: ") + database;
            return false;
        }
        // Names that come from the user are quoted as identifiers, never pasted.
        const QString name = QString::fromUtf8(QByteArray(database.toUtf8()).replace('"', "\"\""));
        admin->Execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
        PgLogin bookLogin = login;
        bookLogin.database = database;
        auto book = make<TPgConnection>();
        book->SetLogin(bookLogin);
        try {
            book->Execute(QString::fromUtf8(script));
            if (book->InTransaction())
                throw SqlError("the template script left a transaction open");
            book->Close();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            book->Close();
            admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        if (error.isEmpty())
            error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace zq
