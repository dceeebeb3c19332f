#include "SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

#include "framework/comm/DateTime.h"
#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/SqlDialect.h"
#include "framework/comm/TaskSteps.h"
#include "SchemaMend.h"

namespace zq {

namespace {
Q_LOGGING_CATEGORY(engineLog, "zq.failure")
}

// One call of a session into the engine, from its start to its end. SQLite forbids using a
// connection from inside its own busy handler, and the handler runs inside such a call: a second
// call while one is inside is refused (and logged) instead of entering the engine. The wait behind
// another writer belongs to the call and runs no other code of the program.
class TEngineCall
{
public:
    explicit TEngineCall(TSqliteConnection &connection) : connection_(connection)
    {
        if (connection.call_) {
            const QString text = QStringLiteral("nested use of a busy session refused: a statement of the "
                                                "session is still inside the engine");
            qCWarning(engineLog, "%s", qUtf8Printable(text));
            SetLastDbError(TDbErrorKind::Other, text);
            throw SqlError(text.toStdString());
        }
        connection.call_ = this;
    }
    ~TEngineCall()
    {
        connection_.call_ = nullptr;
        if (waitTold)
            TellDbWait(-1, TDbErrorKind::Busy);
        for (sqlite3_stmt *statement : std::exchange(connection_.finalizeLater_, {}))
            sqlite3_finalize(statement);
    }
    TEngineCall(const TEngineCall &) = delete;
    TEngineCall &operator=(const TEngineCall &) = delete;

    // A statement let go while a call is inside the engine waits for the call to end.
    static void Finalize(TSqliteConnection &connection, sqlite3_stmt *statement)
    {
        if (connection.call_)
            connection.finalizeLater_.append(statement);
        else
            sqlite3_finalize(statement);
    }

    qint64 waitStart = 0;
    bool waitTold = false; // a wait of this call has been shown

private:
    TSqliteConnection &connection_;
};

namespace {

enum class ColumnKind { Plain, Text, Integer, Real, DateTime, Boolean };

ColumnKind kindOf(const char *declType)
{
    if (!declType)
        return ColumnKind::Plain;
    const QByteArray t = QByteArray(declType).toUpper();
    if (t.contains("BOOL"))
        return ColumnKind::Boolean;
    if (t.contains("DATE") || t.contains("TIME"))
        return ColumnKind::DateTime;
    if (t.contains("INT"))
        return ColumnKind::Integer;
    if (t.contains("CHAR") || t.contains("TEXT") || t.contains("CLOB") || t.contains("MEMO"))
        return ColumnKind::Text;
    return ColumnKind::Real;
}

QVariant nullOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Boolean:
        return QVariant(QMetaType::fromType<bool>());
    case ColumnKind::DateTime:
        return QVariant(QMetaType::fromType<QDateTime>());
    case ColumnKind::Integer:
        return QVariant(QMetaType::fromType<qlonglong>());
    case ColumnKind::Real:
        return QVariant(QMetaType::fromType<double>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

// The text of a value as its UTF-8 bytes, valid until the statement steps.
QByteArrayView valueBytes(sqlite3_value *value)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QByteArrayView(p, sqlite3_value_bytes(value));
}

QString columnText(sqlite3_stmt *stmt, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, i));
}

// A forward-only view over a prepared statement, stepped one row at a time. It keeps the
// connection object alive; closing the session leaves the statement usable until it ends.
class TSqliteRecordset : public TInterfacedObject, public IRecordset, public IRecordsetText
{
    ZQ_INTERFACES(TInterfacedObject, IRecordset, IRecordsetText)
public:
    TSqliteRecordset(Ref<TSqliteConnection> owner, sqlite3_stmt *stmt) : owner_(std::move(owner)), stmt_(stmt)
    {
        const int n = sqlite3_column_count(stmt_);
        for (int i = 0; i < n; ++i) {
            names_.append(QString::fromUtf8(sqlite3_column_name(stmt_, i)));
            kinds_.append(kindOf(sqlite3_column_decltype(stmt_, i)));
        }
        // A first step that fails leaves no object to finalize the statement: it goes here.
        try {
            step();
        } catch (...) {
            TEngineCall::Finalize(*owner_, stmt_);
            throw;
        }
    }
    ~TSqliteRecordset() override { TEngineCall::Finalize(*owner_, stmt_); }

    bool Eof() override { return eof_; }
    void Next() override
    {
        if (!eof_)
            step();
    }
    int FieldCount() override { return int(names_.size()); }
    QString FieldName(int index) override { return names_.value(index); }
    int FieldIndex(const QString &name) override
    {
        for (int i = 0; i < names_.size(); ++i)
            if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant Value(int index) override
    {
        if (eof_ || index < 0 || index >= names_.size())
            return {};
        const ColumnKind kind = kinds_.at(index);
        // One call through the statement's guarded interface, the rest on the value itself.
        sqlite3_value *value = sqlite3_column_value(stmt_, index);
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return nullOf(kind);
        case SQLITE_INTEGER: {
            const qlonglong v = sqlite3_value_int64(value);
            if (kind == ColumnKind::Boolean)
                return v != 0;
            return v;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(value);
            if (kind == ColumnKind::Boolean)
                return v != 0;
            return v;
        }
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)),
                              sqlite3_value_bytes(value));
        default: {
            const QString text = QString::fromUtf8(valueBytes(value));
            if (kind == ColumnKind::DateTime) {
                if (auto t = TDateTime::fromStorageText(text))
                    return t->toQDateTime();
            }
            return text;
        }
        }
    }
    QVariant Value(const QString &name) override { return Value(FieldIndex(name)); }
    bool DateValue(int index, TDateTime &day) override
    {
        // As Value: the stored text of a date-time column that reads as one.
        if (eof_ || index < 0 || index >= names_.size() || kinds_.at(index) != ColumnKind::DateTime)
            return false;
        sqlite3_value *value = sqlite3_column_value(stmt_, index);
        if (sqlite3_value_type(value) != SQLITE_TEXT)
            return false;
        const auto t = TDateTime::fromStorageText(QString::fromUtf8(valueBytes(value)));
        if (!t)
            return false;
        day = *t;
        return true;
    }
    bool TextBytes(int index, QByteArrayView &bytes) override
    {
        // As Value: stored text is a string unless its column holds date-times.
        if (eof_ || index < 0 || index >= names_.size() || kinds_.at(index) == ColumnKind::DateTime)
            return false;
        sqlite3_value *value = sqlite3_column_value(stmt_, index);
        if (sqlite3_value_type(value) != SQLITE_TEXT)
            return false;
        bytes = valueBytes(value);
        return true;
    }

private:
    void step()
    {
        TEngineCall call(*owner_);
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return;
        eof_ = true;
        if (rc != SQLITE_DONE) {
            sqlite3 *db = sqlite3_db_handle(stmt_);
            const QString engine = QString::fromUtf8(sqlite3_errmsg(db));
            SetLastDbError(SqliteErrorKind(sqlite3_extended_errcode(db), engine), engine);
            // A statement left where it failed (behind another desk's lock) stays active and keeps
            // the session's read lock, which no other desk's commit could then pass.
            sqlite3_reset(stmt_);
            throw SqlError(engine.toStdString());
        }
    }

    Ref<TSqliteConnection> owner_;
    sqlite3_stmt *stmt_;
    QStringList names_;
    QList<ColumnKind> kinds_;
    bool eof_ = false;
};

const char kDataSource[] = "Data Source=";

} // namespace

int OpenSqlite(const char *name, sqlite3 **db, int flags)
{
    // The engine's count of its own memory takes a lock on every allocation (5% of a posting's
    // instructions); nothing here reads it. Set before the engine starts, or it is refused.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(configured);
    return sqlite3_open_v2(name, db, flags, nullptr);
}

TDbErrorKind SqliteErrorKind(int code, const QString &message)
{
    switch (code & 0xff) {
    case SQLITE_IOERR:
        return TDbErrorKind::IoError;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TDbErrorKind::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: // refused by the write gate
        return TDbErrorKind::ReadOnly;
    case SQLITE_FULL:
        return TDbErrorKind::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return TDbErrorKind::Corrupt;
    case SQLITE_INTERRUPT:
        return TDbErrorKind::Cancelled;
    case SQLITE_CANTOPEN:
        return TDbErrorKind::NoConnection;
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            return TDbErrorKind::Duplicate;
        break;
    case SQLITE_ERROR:
        if (message.startsWith(QLatin1String("no such table")) ||
            message.startsWith(QLatin1String("no such column")))
            return TDbErrorKind::MissingObject;
        break;
    }
    return TDbErrorKind::Other;
}

QString SqliteFailureText(sqlite3 *db, int code, const QString &where)
{
    const QString engine = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    qCWarning(engineLog, "%s%s%s (%d)", qUtf8Printable(where), where.isEmpty() ? "" : ": ",
              qUtf8Printable(engine), code);
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("帐套正被其它用户或程序使用,等待超时,请稍后再试");
    case SQLITE_READONLY:
        return QStringLiteral("文件是只读的,不能写入");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("帐套不允许写入");
    case SQLITE_IOERR:
        return QStringLiteral("读写磁盘上的文件时出错,请检查磁盘后再试");
    case SQLITE_CORRUPT:
        return QStringLiteral("文件已损坏");
    case SQLITE_NOTADB:
        return QStringLiteral("文件不是帐套文件");
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间已满");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开文件");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_INTERRUPT:
        return QStringLiteral("操作已取消");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据与帐套中已有的记录重复,或不符合帐套的规则");
    case SQLITE_TOOBIG:
        return QStringLiteral("数据太大,无法写入帐套");
    default:
        return Format(QStringLiteral("数据库引擎拒绝了该操作(错误代码 %d)"), {qint64(code)});
    }
}

namespace {

sqlite3_file *engineFile(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return nullptr;
    return file;
}

} // namespace

qint64 EngineFileSize(sqlite3 *db)
{
    sqlite3_file *file = engineFile(db);
    sqlite3_int64 size = 0;
    if (!file || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return -1;
    return size;
}

bool ReadEngineFile(sqlite3 *db, qint64 offset, char *data, int length)
{
    sqlite3_file *file = engineFile(db);
    return file && file->pMethods->xRead(file, data, length, offset) == SQLITE_OK;
}

QByteArray EngineFileHead(sqlite3 *db, int length)
{
    const qint64 size = EngineFileSize(db);
    QByteArray head(int(std::clamp<qint64>(size, 0, length)), Qt::Uninitialized);
    if (!head.isEmpty() && !ReadEngineFile(db, 0, head.data(), int(head.size())))
        head.clear();
    return head;
}

QByteArray ReadFileHead(const QString &path, int length)
{
    // Opening only opens the file: nothing of it is read or locked before a statement runs.
    sqlite3 *db = nullptr;
    QByteArray head;
    if (OpenSqlite(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) ==
        SQLITE_OK)
        head = EngineFileHead(db, length);
    sqlite3_close_v2(db);
    return head;
}

namespace {

// The engine's question, at compile time, whether a statement may do what it does: changes to the
// book's tables and schema ask the session's write gate.
int askWriteGate(void *p, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
        return (*static_cast<std::function<bool()> *>(p))() ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One step of a wait behind another connection's lock: a short sleep, or 0 once the wait that
// began at start (steady milliseconds) has lasted the busy limit. Nothing of the program runs
// meanwhile (no window, timer or input), since the wait is inside a database call.
// The engine keeps no queue: whoever looks first once the lock is free takes it. So the longer a
// desk has waited, the more often it looks, and the desk that has waited longest most likely
// comes next instead of losing to newcomers until its limit; a session that holds the write lock
// itself (its commit waiting for readers to leave) looks the most often, since everyone waits for it.
int busyStep(qint64 &start, int count, bool holdsWrite = false)
{
    const qint64 now = steadyMs();
    if (count == 0 || start == 0)
        start = now;
    const qint64 waited = now - start;
    if (waited >= DbBusyLimitMs())
        return 0;
    // A commit waits only for readers, whose statements last a fraction of a millisecond.
    if (holdsWrite)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    else
        sqlite3_sleep(waited >= 150 ? 1 : waited >= 40 ? 2 : 5);
    return 1;
}

} // namespace

// Called by SQLite while another connection holds the lock it needs.
int sqliteBusy(void *p, int count)
{
    auto *self = static_cast<TSqliteConnection *>(p);
    if (!self->call_) {
        // Outside a call (closing the session): plain steps up to the limit.
        sqlite3_sleep(20);
        return count * 20 < DbBusyLimitMs() ? 1 : 0;
    }
    TEngineCall &call = *self->call_;
    const bool holdsWrite = self->db_ && sqlite3_txn_state(self->db_, nullptr) == SQLITE_TXN_WRITE;
    const int goOn = busyStep(call.waitStart, count, holdsWrite);
    // A long wait is shown while it lasts (the window draws it from the observer: no events run).
    if (const qint64 waited = steadyMs() - call.waitStart; goOn && waited >= ShownWaitMs) {
        call.waitTold = true;
        TellDbWait(waited, TDbErrorKind::Busy);
    }
    return goOn;
}

TSqliteConnection::~TSqliteConnection()
{
    Close();
}

QString TSqliteConnection::MakeConnectionString(const QString &dataFile)
{
    return QLatin1String(kDataSource) + dataFile;
}

QString TSqliteConnection::DataFile() const
{
    const QString &s = ConnectionString();
    const int eq = int(s.indexOf(QLatin1Char('=')));
    return eq < 0 ? s : s.mid(eq + 1);
}

void TSqliteConnection::fail(const QString &what)
{
    QString message = what;
    if (db_) {
        const QString engine = QString::fromUtf8(sqlite3_errmsg(db_));
        message += QStringLiteral(": ") + engine;
        SetLastDbError(SqliteErrorKind(sqlite3_extended_errcode(db_), engine), engine);
    } else {
        SetLastDbError(TDbErrorKind::NoConnection, message);
    }
    throw SqlError(message.toStdString());
}

void TSqliteConnection::Open()
{
    if (db_)
        return;
    const QString file = DataFile();
    const bool readOnly = forceReadOnly_ || IsReadOnlyFile(file);
    if (!QFileInfo(file).isFile()) {
        addError(QStringLiteral("data file not found: ") + file);
        SetLastDbError(TDbErrorKind::NoConnection, QStringLiteral("data file not found: ") + file);
        throw SqlError(("data file not found: " + file).toStdString());
    }
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // Opening reads the schema and may wait behind another desk's write like any statement.
    std::optional<TEngineCall> own;
    if (!call_)
        own.emplace(*this);
    sqlite3 *db = nullptr;
    int rc = OpenSqlite(QFile::encodeName(file).constData(), &db, flags | SQLITE_OPEN_NOMUTEX);
    QString error;
    if (rc == SQLITE_OK) {
        sqlite3_busy_handler(db, sqliteBusy, this);
        if (writeGate_)
            sqlite3_set_authorizer(db, askWriteGate, &writeGate_);
        sqlite3_extended_result_codes(db, 0);
        // Statement journals and sort files in memory: they only serve a rollback inside the open
        // transaction, and on disk each statement of a long batch rewrote its pages to a temp file.
        sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
        // A posting revisits its parts' pages in several structures (their rows by part, the
        // stock per part and room, the kept figures): with the engine's default of 2 MB the next
        // posting of the same parts read them from the file again.
        sqlite3_exec(db, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
        // A file that is no database fails here rather than at the first real statement.
        rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        SetLastDbError(db ? SqliteErrorKind(sqlite3_extended_errcode(db), error) : TDbErrorKind::NoConnection,
                       error);
        sqlite3_close_v2(db);
        addError(error);
        throw SqlError((file + QStringLiteral(": ") + error).toStdString());
    }
    db_ = db;
    openMark_ = std::make_unique<TOpenBookFileMark>(file);
    ClearErrors();
}

void TSqliteConnection::SetWriteGate(std::function<bool()> mayWrite)
{
    if (call_) {
        qCWarning(engineLog,
                  "changing the write gate refused: a statement of the session is still inside the engine");
        return;
    }
    writeGate_ = std::move(mayWrite);
    if (db_)
        sqlite3_set_authorizer(db_, writeGate_ ? askWriteGate : nullptr, writeGate_ ? &writeGate_ : nullptr);
}

void TSqliteConnection::Close()
{
    if (!db_)
        return;
    if (call_) {
        qCWarning(engineLog,
                  "closing a session refused: a statement of the session is still inside the engine");
        return;
    }
    forgetPrepared();
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Statements of recordsets still held finish on their own; the handle goes with the last.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    openMark_.reset();
}

int TSqliteConnection::Execute(const QString &sql)
{
    checkText(sql);
    // SQLite has no stored procedures: "EXECUTE <name>" runs the body the book keeps for it.
    static const QRegularExpression call(QStringLiteral(R"(^\s*EXECUTE\s+(\w+)\s*;?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = call.match(sql); m.hasMatch()) {
        // The name is a bare word, so it can stand in the statement as it is.
        Ref<IRecordset> rs =
            Query(QStringLiteral("select Body from SysProcedure where ProcName = '%1'").arg(m.captured(1)));
        if (rs->Eof()) {
            SetLastDbError(TDbErrorKind::Other, QStringLiteral("no procedure ") + m.captured(1));
            throw SqlError("no procedure " + m.captured(1).toStdString());
        }
        const QString body = rs->Value(0).toString();
        rs = {};
        return Execute(body);
    }
    TEngineCall engine(*this);
    Open();
    const QByteArray utf8 = sql.toUtf8();
    const char *p = utf8.constData();
    const char *end = p + utf8.size();
    int changes = 0;
    while (p < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(db_, p, int(end - p), &stmt, &tail) != SQLITE_OK)
            fail(QStringLiteral("prepare"));
        p = tail;
        if (!stmt) // only blanks or comments were left
            continue;
        try {
            mayRun(stmt);
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("execute"));
        changes = sqlite3_changes(db_);
    }
    return changes;
}

namespace {

// Resets a kept statement however its use ends, so that it holds no lock and no values.
struct TStatementReset
{
    sqlite3_stmt *statement;
    ~TStatementReset()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

int bindValue(sqlite3_stmt *statement, int at, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(statement, at);
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        // As the literal would be read: a whole amount an integer, any other a real.
        const Currency c = v.value<Currency>();
        return c.raw() % 10000 == 0 ? sqlite3_bind_int64(statement, at, c.raw() / 10000)
                                    : sqlite3_bind_double(statement, at, c.toDouble());
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, at,
                                  BoundValueText(TSqlDialect::Of(TSqlEngine::File), v).toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, at, v.toDouble());
    default: {
        const QByteArray text = BoundValueText(TSqlDialect::Of(TSqlEngine::File), v);
        return sqlite3_bind_text(statement, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

sqlite3_stmt *TSqliteConnection::bound(const TBoundStatement &statement)
{
    sqlite3_stmt *stmt = prepared_.value(statement.Sql);
    if (!stmt) {
        if (prepared_.size() >= MaxPrepared)
            forgetPrepared();
        const QByteArray utf8 = statement.Sql.toUtf8();
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               &tail) != SQLITE_OK)
            fail(QStringLiteral("prepare"));
        if (!stmt)
            throw SqlError("empty statement");
        // One statement only: a second one would never run.
        for (; tail && *tail; ++tail)
            if (*tail != ';' && !QChar::isSpace(uchar(*tail))) {
                sqlite3_finalize(stmt);
                throw SqlError("a bound statement holds more than one statement");
            }
        prepared_.insert(statement.Sql, stmt);
        // The engine looks a parameter's name up in a list: with hundreds of values (a document's
        // stock rows) that cost more than the statement. Where $1 .. $n are its parameters 1 .. n,
        // as they are written, a value goes to its place by number.
        bool inOrder = true;
        for (int k = 1; inOrder && k <= sqlite3_bind_parameter_count(stmt); ++k) {
            const char *name = sqlite3_bind_parameter_name(stmt, k);
            inOrder = name && '$' + QByteArray::number(k) == name;
        }
        if (inOrder)
            inOrder_.insert(stmt);
    }
    const bool inOrder = inOrder_.contains(stmt);
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < statement.Values.size(); ++i) {
        const int at = !inOrder
                           ? sqlite3_bind_parameter_index(stmt, ('$' + QByteArray::number(i + 1)).constData())
                       : i < count ? i + 1
                                   : 0;
        if (at == 0) {
            sqlite3_clear_bindings(stmt);
            throw SqlError("the statement has no parameter $" + std::to_string(i + 1));
        }
        if (bindValue(stmt, at, statement.Values[i]) != SQLITE_OK) {
            sqlite3_clear_bindings(stmt);
            fail(QStringLiteral("bind"));
        }
    }
    return stmt;
}

int TSqliteConnection::ExecuteBound(const TBoundStatement &statement)
{
    if (statement.Values.isEmpty())
        return Execute(statement.Sql);
    checkBound(statement);
    TEngineCall engine(*this);
    Open();
    TStatementReset reset{bound(statement)};
    mayRun(reset.statement);
    int rc;
    while ((rc = sqlite3_step(reset.statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("execute"));
    return sqlite3_changes(db_);
}

Ref<IRecordset> TSqliteConnection::QueryBound(const TBoundStatement &statement)
{
    // The engine has no array to bind a list of keys to: such a list is written in, as the
    // dialect's literals.
    for (const QVariant &v : statement.Values)
        if (v.metaType() == QMetaType::fromType<QList<Guid>>())
            return Query(InlineValues(TSqlDialect::Of(TSqlEngine::File), statement));
    checkBound(statement);
    // A statement of its own, not one of the compiled ones: the recordset keeps it while the
    // rows are read, and other calls may run the same text meanwhile.
    sqlite3_stmt *stmt = prepareQuery(statement.Sql);
    for (int i = 0; i < statement.Values.size(); ++i) {
        const int at = sqlite3_bind_parameter_index(stmt, ('$' + QByteArray::number(i + 1)).constData());
        if (at == 0) {
            sqlite3_finalize(stmt);
            throw SqlError("the statement has no parameter $" + std::to_string(i + 1));
        }
        if (bindValue(stmt, at, statement.Values[i]) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail(QStringLiteral("bind"));
        }
    }
    return make<TSqliteRecordset>(Ref<TSqliteConnection>(this), stmt);
}

bool TSqliteConnection::QueryBoundValue(const TBoundStatement &statement, QVariant &value)
{
    checkBound(statement);
    TEngineCall engine(*this);
    Open();
    TStatementReset reset{bound(statement)};
    mayRun(reset.statement);
    const int rc = sqlite3_step(reset.statement);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        fail(QStringLiteral("query"));
    switch (sqlite3_column_type(reset.statement, 0)) {
    case SQLITE_INTEGER:
        value = qlonglong(sqlite3_column_int64(reset.statement, 0));
        break;
    case SQLITE_FLOAT:
        value = sqlite3_column_double(reset.statement, 0);
        break;
    case SQLITE_NULL:
        value = QVariant(QMetaType::fromType<QString>());
        break;
    default:
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(reset.statement, 0)),
                                  sqlite3_column_bytes(reset.statement, 0));
    }
    return true;
}

void TSqliteConnection::ForgetPrepared()
{
    if (call_) {
        qCWarning(engineLog, "letting go of compiled statements refused: a statement of the session is still "
                             "inside the engine");
        return;
    }
    forgetPrepared();
}

void TSqliteConnection::forgetPrepared()
{
    for (sqlite3_stmt *stmt : std::as_const(prepared_))
        sqlite3_finalize(stmt);
    prepared_.clear();
    inOrder_.clear();
}

Ref<IRecordset> TSqliteConnection::Query(const QString &sql)
{
    checkText(sql);
    sqlite3_stmt *stmt = prepareQuery(sql);
    // The recordset steps to its first row in a call of its own.
    return make<TSqliteRecordset>(Ref<TSqliteConnection>(this), stmt);
}

sqlite3_stmt *TSqliteConnection::prepareQuery(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    {
        TEngineCall engine(*this);
        Open();
        const QByteArray utf8 = sql.toUtf8();
        const char *end = utf8.constData() + utf8.size();
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK)
            fail(QStringLiteral("prepare"));
        if (!stmt)
            throw SqlError("empty query");
        try {
            mayRun(stmt);
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
        // A second statement would be silently ignored: refuse it.
        if (tail && tail < end) {
            sqlite3_stmt *more = nullptr;
            const int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &more, nullptr);
            if (more || rc != SQLITE_OK) {
                sqlite3_finalize(more);
                sqlite3_finalize(stmt);
                throw SqlError("a query must be one statement");
            }
        }
    }
    return stmt;
}

void TSqliteConnection::BeginTrans()
{
    TEngineCall engine(*this);
    Open();
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("begin transaction"));
}

void TSqliteConnection::CommitTrans()
{
    if (!db_)
        throw SqlError("commit without a session");
    TEngineCall engine(*this);
    // What the transaction wrote before the gate closed stays out of the book.
    if (gateClosed() && sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        refuseWrite();
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("commit"));
}

void TSqliteConnection::mayRun(sqlite3_stmt *statement)
{
    // The authorizer is asked only when a text is compiled; the kept statements were compiled
    // while the gate was open.
    if (writeGate_ && !sqlite3_stmt_readonly(statement) && !writeGate_())
        refuseWrite();
}

void TSqliteConnection::refuseWrite()
{
    const QString text = QStringLiteral("write refused: the check of the book's pages found damage");
    qCWarning(engineLog, "%s", qUtf8Printable(text));
    SetLastDbError(TDbErrorKind::ReadOnly, text);
    throw SqlError(text.toStdString());
}

void TSqliteConnection::RollbackTrans()
{
    // Some errors end the transaction themselves; then there is nothing left to roll back.
    if (!db_ || sqlite3_get_autocommit(db_))
        return;
    if (call_) {
        qCWarning(engineLog, "rollback refused: a statement of the session is still inside the engine");
        return;
    }
    TEngineCall engine(*this);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool TSqliteConnection::InTransaction()
{
    return db_ && !sqlite3_get_autocommit(db_);
}

bool IsReadOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return true;
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!(info.permissions() & writeBits))
        return true;
    return !info.isWritable();
}

TBookHeader ReadBookHeader(const QByteArray &head)
{
    TBookHeader h;
    if (head.size() < 100)
        return h;
    auto byte = [&](int i) { return quint32(quint8(head[i])); };
    auto word = [&](int i) { return byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3); };
    h.database = head.startsWith(QByteArray("SQLite format 3\0", 16));
    h.pageSize = (byte(16) << 8 | byte(17)) == 1 ? 65536 : (byte(16) << 8 | byte(17));
    h.pages = word(28);
    h.countValid = h.database && h.pages != 0 && h.pageSize >= 512 && word(24) == word(92);
    return h;
}

namespace {
// The revision of the book's schema (1 when it has none).
int fileBookRevision(sqlite3 *db)
{
    int revision = 1;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = Format(QStringLiteral("select TxtValue from DbOption where IID=%0:s"),
                                  {TSqlDialect::Of(TSqlEngine::File).GuidToSQL(GUID_DbOptionViewsRevision)})
                               .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        revision = std::max(1, columnText(stmt, 0).trimmed().toInt());
    sqlite3_finalize(stmt);
    return revision;
}

// The schema's objects (the engine's own aside).
QList<TBookObject> bookObjects(sqlite3 *db)
{
    QList<TBookObject> objects;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "select type, name, coalesce(sql,'') from sqlite_master where name not like "
                           "'sqlite\\_%' escape '\\'",
                           -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            objects.append({columnText(stmt, 0), columnText(stmt, 1), columnText(stmt, 2)});
    sqlite3_finalize(stmt);
    return objects;
}

// The objects a new book gets, and the template's script (into script): read and built in memory
// once it can be (checks run on worker threads too).
QList<TBookObject> templateObjects(QByteArray &script)
{
    static std::mutex lock;
    static QByteArray kept;
    static QList<TBookObject> objects;
    std::lock_guard<std::mutex> hold(lock);
    if (kept.isEmpty()) {
        kept = LoadResourceData(QStringLiteral("schema/sqlite.sql"));
        sqlite3 *db = nullptr;
        if (!kept.isEmpty() && OpenSqlite(":memory:", &db, SQLITE_OPEN_READWRITE) == SQLITE_OK &&
            sqlite3_exec(db, kept.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            objects = bookObjects(db);
        sqlite3_close_v2(db);
    }
    script = kept;
    return objects;
}

// The template's tables and views the book lacks; empty for a database that is no book of this
// program (opening tells that in its own words).
QStringList missingBookObjects(sqlite3 *db)
{
    QStringList present;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select name from sqlite_master where type in ('table','view')", -1, &stmt,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            present << columnText(stmt, 0);
    sqlite3_finalize(stmt);
    if (!present.contains(QStringLiteral("DbOption"), Qt::CaseInsensitive))
        return {};
    const int revision = fileBookRevision(db);
    QByteArray script;
    templateObjects(script);
    QStringList missing;
    for (const QString &name : RequiredBookObjects(revision, script, TSqlEngine::File))
        if (!present.contains(name, Qt::CaseInsensitive))
            missing << name;
    return missing;
}

// The objects of a book that this program did not make; none for a database that is no book of
// it (opening tells that in its own words) or when the template cannot be read.
QStringList foreignBookObjects(sqlite3 *db)
{
    const QList<TBookObject> objects = bookObjects(db);
    if (std::none_of(objects.cbegin(), objects.cend(), [](const TBookObject &o) {
            return o.name.compare(QLatin1String("DbOption"), Qt::CaseInsensitive) == 0;
        }))
        return {};
    QByteArray script;
    const QList<TBookObject> made = templateObjects(script);
    if (made.isEmpty())
        return {};
    return ForeignBookObjects(objects, fileBookRevision(db), script, made, TSqlEngine::File);
}

// The check's progress: the pages read so far against the pages of the file.
struct TCheckProgress
{
    sqlite3 *db = nullptr;
    qint64 pages = 1;
    const TBookCheckProgress *goOn = nullptr;
};

// The opening's wait behind another desk's write, as a statement of the session waits.
int openingBusy(void *p, int count)
{
    return busyStep(*static_cast<qint64 *>(p), count);
}

int checkProgress(void *p)
{
    auto *c = static_cast<TCheckProgress *>(p);
    int read = 0, highest = 0;
    sqlite3_db_status(c->db, SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 0);
    const int permille = int(std::min<qint64>(999, qint64(read) * 1000 / c->pages));
    return (*c->goOn)(permille) ? 0 : 1;
}

// structure: the pages are checked too (PRAGMA integrity_check: the structure and every index
// against its table, since a missing index entry lets a duplicate number in or hides a
// document from a void), with goOn (when given) told the
// progress and asked whether to go on. unlocked: the file is read as it lies, without the engine's
// locks, so that the book's own session writes meanwhile without waiting (an unfinished write was
// finished by the opening before); what such a read finds is looked at again under the locks.
// waitMs: how long a locked check waits for a write in hand before calling the book locked; below
// 0 (the opening, on the program's thread) it waits as a statement of the session does, up to the
// busy limit (the background check waits for its own session's write).
TBookFileCheck checkBookFile(const QString &path, bool structure, const TBookCheckProgress &goOn,
                             bool unlocked = false, int waitMs = -1)
{
    TBookFileCheck r;
    const QString shown = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString &caption, const QString &text) {
        r.caption = caption;
        r.text = text;
        return r;
    };
    if (path.trimmed().isEmpty())
        return refuse(QStringLiteral("打开帐套失败"), QStringLiteral("没有指定帐套文件。"));
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return refuse(QStringLiteral("打开帐套失败"),
                      Format(QStringLiteral("帐套文件 %s 是一个链接,它指向的文件 %s 不存在。"),
                             {shown, QDir::toNativeSeparators(info.symLinkTarget())}));
    if (!info.exists())
        return refuse(QStringLiteral("打开帐套失败"),
                      Format(QStringLiteral("帐套文件 %s 不存在。"), {shown}));
    if (info.isDir())
        return refuse(QStringLiteral("打开帐套失败"),
                      Format(QStringLiteral("%s 是一个文件夹,不是帐套文件。"), {shown}));
    if (!info.isReadable())
        return refuse(QStringLiteral("打开帐套失败"),
                      Format(QStringLiteral("没有读取帐套文件 %s 的权限。"), {shown}));

    // A book the user may write is opened for writing, as the session will: the engine then
    // finishes a write that was cut off (it rolls back the journal left behind). Only reading
    // statements run, and no file is created. Every byte of the file is read through the engine's
    // own handle: the book's session may be open in this process.
    const int mode = IsReadOnlyFile(path) || unlocked ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const QByteArray name = unlocked
                                ? (QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                                   QStringLiteral("?immutable=1"))
                                      .toUtf8()
                                : QFile::encodeName(path);
    sqlite3 *db = nullptr;
    int rc = OpenSqlite(name.constData(), &db, mode | SQLITE_OPEN_NOMUTEX | (unlocked ? SQLITE_OPEN_URI : 0));
    if (rc != SQLITE_OK) {
        SqliteFailureText(db, rc, path);
        sqlite3_close_v2(db);
        return refuse(QStringLiteral("打开帐套失败"),
                      Format(QStringLiteral("没有读取帐套文件 %s 的权限。"), {shown}));
    }
    // Opening has only opened the file: a file that is no database is left as it was found.
    if (!EngineFileHead(db, 16).startsWith(QByteArray("SQLite format 3\0", 16))) {
        sqlite3_close_v2(db);
        return refuse(QStringLiteral("文件类型错误"),
                      QStringLiteral("该文件不是帐套文件或帐套文件版本不正确"));
    }
    qint64 openingWaitStart = 0;
    sqlite3_extended_result_codes(db, 1);
    if (!unlocked && waitMs > 0)
        sqlite3_busy_timeout(db, waitMs);
    else if (!unlocked && waitMs < 0)
        sqlite3_busy_handler(db, openingBusy, &openingWaitStart);
    // The header is read under the read lock, once the engine has finished any write that was
    // cut off.
    rc = sqlite3_exec(db, "BEGIN; select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    const int primary = rc & 0xff;
    if (rc == SQLITE_OK) {
        // Objects it did not make would run in the book (a trigger brought in with the file): the
        // book is not opened at all.
        if (QStringList foreign = foreignBookObjects(db); !foreign.isEmpty()) {
            sqlite3_close_v2(db);
            r.foreign = foreign;
            return refuse(QStringLiteral("帐套文件不安全"),
                          Format(QStringLiteral("帐套文件 %s %s。\r\n\r\n这些对象可能在写入数据时改动或删除"
                                                "数据,为安全起见,帐套没有打开。请从可靠的备份恢复帐套。"),
                                 {shown, ForeignBookObjectsLine(foreign)}));
        }
        QStringList problems;
        if (const QStringList missing = missingBookObjects(db); !missing.isEmpty())
            problems << MissingBookObjectsLine(missing);
        // A file cut short ends inside a page, or before the pages its header counts; the engine
        // would read the missing bytes as zeros without a word.
        const QByteArray head = EngineFileHead(db, 100);
        const qint64 size = EngineFileSize(db);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        quint32 pageSize = 0;
        if (head.size() == 100) {
            const TBookHeader header = ReadBookHeader(head);
            pageSize = header.pageSize;
            if (pageSize >= 512 && (size % pageSize != 0 || size < header.DeclaredSize()))
                problems << Format(
                    QStringLiteral("文件长度 %d 字节不是完整的数据页(每页 %d 字节,应有 %d 页)"),
                    {size, qint64(pageSize), qint64(header.pages)});
        } else {
            problems << QStringLiteral("文件头不完整");
        }
        bool stopped = false;
        if (structure) {
            // The check reads every page and every index entry; on a large book it reports its
            // progress and may be stopped. The engine's own lines go to the log; the user is told
            // what kind of damage and how much.
            TCheckProgress state{db, std::max<qint64>(1, size / std::max<quint32>(512, pageSize)), &goOn};
            if (goOn)
                sqlite3_progress_handler(db, 20000, checkProgress, &state);
            sqlite3_stmt *stmt = nullptr;
            int step = SQLITE_DONE;
            int pages = 0, indexes = 0;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(5)", -1, &stmt, nullptr) == SQLITE_OK) {
                while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
                    const QString line = columnText(stmt, 0);
                    if (line == QLatin1String("ok"))
                        continue;
                    qCWarning(engineLog, "%s: %s", qUtf8Printable(path), qUtf8Printable(line));
                    ++(line.contains(QLatin1String("index")) ? indexes : pages);
                }
            } else {
                step = sqlite3_errcode(db);
            }
            sqlite3_finalize(stmt);
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
            stopped = (step & 0xff) == SQLITE_INTERRUPT;
            const bool more = !stopped && step != SQLITE_DONE;
            if (more && pages + indexes == 0 && problems.isEmpty())
                problems << Format(QStringLiteral("检查时出错:%s"), {SqliteFailureText(db, step, path)});
            const QString atLeast = pages + indexes >= 5 || more ? QStringLiteral("至少 ") : QString();
            if (pages > 0)
                problems << Format(QStringLiteral("%s%d 处数据页的结构已损坏"), {atLeast, qint64(pages)});
            if (indexes > 0)
                problems << Format(QStringLiteral("%s%d 处索引与数据不符"), {atLeast, qint64(indexes)});
        }
        sqlite3_close_v2(db);
        r.checked = structure && !stopped;
        if (problems.isEmpty())
            return r;
        r.damaged = true;
        r.problems = problems.join(QStringLiteral("\r\n"));
        return refuse(
            QStringLiteral("帐套文件已损坏"),
            Format(QStringLiteral(
                       "帐套文件 %s 已损坏:\r\n%s\r\n\r\n帐套将以只读方式打开,可以查看和导出数据,"
                       "但不能写入。请先备份该文件,然后用帐套工具菜单中的\"帐套重建(&N)...\"重建帐套。"),
                   {shown, r.problems}));
    }
    const QString reason = SqliteFailureText(db, rc, path);
    sqlite3_close_v2(db);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return refuse(
            QStringLiteral("帐套被锁定"),
            Format(QStringLiteral("帐套文件 %s 正被其它程序锁定,暂时无法打开,请稍后再试。"), {shown}));
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN)
        return refuse(
            QStringLiteral("打开帐套失败"),
            Format(QStringLiteral("帐套文件 %s 中有一次未完成的写入(%s-journal),而该文件或其文件夹是只读的,"
                                  "无法完成恢复。请让有写权限的用户打开一次该帐套。"),
                   {shown, info.fileName()}));
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return refuse(
            QStringLiteral("帐套文件已损坏"),
            Format(QStringLiteral("帐套文件 %s 已损坏,无法读取。\r\n请用帐套工具菜单中的\"帐套重建(&N)...\""
                                  "重建帐套,或从备份恢复。"),
                   {shown}));
    return refuse(QStringLiteral("打开帐套失败"),
                  Format(QStringLiteral("无法打开帐套文件 %s:%s。"), {shown, reason}));
}
} // namespace

namespace {
// Shows a worker's check until it is done. The worker's session of its own does the engine's work;
// here the window's event loop turns between two looks (its stop button among it).
void watchCheck(IProgressTaskCallback *progress, const std::atomic<int> &permille, std::atomic<bool> &stop,
                const std::atomic<bool> &done)
{
    RunInSteps(progress, [&] {
        progress->SetProgress(permille, 1000, QStringLiteral("正在检查帐套文件..."));
        if (progress->IsCancelled())
            stop = true;
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !done;
    });
}
} // namespace

TBookFileCheck CheckBookFile(const QString &path, IProgressTaskCallback *progress, bool structure)
{
    if (!progress || !structure)
        return checkBookFile(path, structure, {});
    progress->BeginTask(QStringLiteral("检查帐套文件"));
    std::atomic<int> permille{0};
    std::atomic<bool> stop{false}, done{false};
    TBookFileCheck r;
    std::thread worker([&] {
        r = checkBookFile(path, true, [&](int p) {
            permille = p;
            return !stop.load();
        });
        done = true;
    });
    watchCheck(progress, permille, stop, done);
    worker.join();
    progress->EndTask();
    return r;
}

TBookFileCheckTask::TBookFileCheckTask(const QString &path)
{
    // The worker has a copy of the path and a session of its own; it reports through atomics.
    thread_ = std::thread([this, path, before = BeforeCheck()] {
        if (before)
            before();
        const TBookCheckProgress goOn = [this](int permille) {
            permille_ = permille;
            return !stop_.load();
        };
        result_ = checkBookFile(path, true, goOn, true);
        // Pages read while the session wrote may disagree: damage counts once the locked check
        // finds it too. A locked check that cannot run at all (the session kept writing) does not
        // clear what was found: it is tried again, and the finding is told if it never runs.
        for (int attempt = 0; attempt < 3 && !result_.text.isEmpty() && !stop_; ++attempt) {
            TBookFileCheck locked = checkBookFile(path, true, goOn, false, 5000);
            if (locked.damaged || locked.text.isEmpty()) {
                result_ = std::move(locked);
                break;
            }
        }
        done_ = true;
    });
}

std::function<void()> &TBookFileCheckTask::BeforeCheck()
{
    static std::function<void()> hook;
    return hook;
}

TBookFileCheckTask::~TBookFileCheckTask()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

TBookFileCheck TBookFileCheckTask::Wait(IProgressTaskCallback *progress)
{
    const bool shown = progress && !done_;
    if (shown) {
        progress->BeginTask(QStringLiteral("检查帐套文件"));
        watchCheck(progress, permille_, stop_, done_);
        progress->EndTask();
    }
    while (!done_)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (thread_.joinable())
        thread_.join();
    return result_;
}

bool CreateSqliteDatabase(const QString &path, const QByteArray &script, QString &error)
{
    error.clear();
    if (QFileInfo::exists(path)) {
        error = QStringLiteral("file exists: ") + path;
        return false;
    }
    return BuildSqliteDatabase(path, script, error);
}

bool BuildSqliteDatabase(const QString &path, const QByteArray &script, QString &error)
{
    error.clear();
    if (script.isEmpty()) {
        error = QStringLiteral("no template script");
        return false;
    }
    sqlite3 *db = nullptr;
    int rc = OpenSqlite(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc == SQLITE_OK) {
        char *message = nullptr;
        rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK)
            error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        if (rc == SQLITE_OK && !sqlite3_get_autocommit(db)) {
            error = QStringLiteral("the template script left a transaction open");
            rc = SQLITE_ERROR;
        }
    } else {
        error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    }
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        return false;
    }
    return true;
}

} // namespace zq
