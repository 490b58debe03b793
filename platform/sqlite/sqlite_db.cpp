/*
 * Wraps a SQLite connection and its prepared statements in owning objects that release their
 * handles on destruction. A statement is prepared on an open connection, bound, stepped and read
 * column by column, then reset for another run. Bound texts are not copied by SQLite: they live in
 * the statement's own buffers, which must stay put until the parameter is bound again or the
 * statement is finalized. Results are SQLite's own codes, and calls made without a handle mostly
 * answer SQLITE_MISUSE or an empty value.
 */
#include "platform/sqlite/sqlite_db.h"

#include <sqlite3.h>

namespace kzplat {

SqliteDb::~SqliteDb() { close(); }

// Opens an existing file only: without the create flag a missing one is an error. A path
// containing a symbolic link is refused as well.
int SqliteDb::open(const QString& path) {
    close();
    const QByteArray p = path.toUtf8();
    // A connection is only ever used from the program's main thread: SQLite need not lock it
    // around every call.
    const int rc = sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // SQLite's own reason lives in the handle of the failed open (there is none when it could
        // not even allocate one): it is kept for errorText() before the handle goes.
        m_openFailureCode = m_db ? sqlite3_extended_errcode(m_db) : rc;
        m_openFailure = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        // A failed open can still leave a handle that has to be closed; closing null does nothing.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return rc;
    }
    // From here on results carry the detailed code, so compare the low byte for the general kind:
    // a unique violation is 2067, and 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(m_db, 1);
    // A double-quoted name is always a name, never a text that stands in for a missing one.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    return SQLITE_OK;
}

void SqliteDb::close() {
    m_openFailure.clear();
    m_openFailureCode = 0;
    if (!m_db) return;
    // With statements still unfinalized, SQLite keeps the connection alive until the last of them
    // goes, so a SqliteStatement may be destroyed after its database.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

int SqliteDb::exec(const QString& sql) { return exec(sql.toUtf8().constData()); }

int SqliteDb::exec(const char* sql) {
    if (!m_db) return SQLITE_MISUSE;
    // Runs all statements in the text up to the first error and discards any rows.
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

int SqliteDb::errorCode() const {
    if (m_db) return sqlite3_extended_errcode(m_db);
    return m_openFailureCode != 0 ? m_openFailureCode : SQLITE_MISUSE;
}

QString SqliteDb::errorText() const {
    if (m_db) return QString::fromUtf8(sqlite3_errmsg(m_db));
    // The clerk reads this in a box: the reason of the open that failed, or that there is no open
    // database at all.
    return !m_openFailure.isEmpty() ? m_openFailure : QStringLiteral("o banco de dados não está aberto");
}

// Autocommit is off between BEGIN and the COMMIT or ROLLBACK that ends it, including a rollback
// SQLite makes by itself after some errors.
bool SqliteDb::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

int64_t SqliteDb::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

void SqliteDb::resetAllStatements() {
    if (!m_db) return;
    // Reaches every statement of the connection, whoever owns it. Bindings survive a reset.
    for (sqlite3_stmt* s = sqlite3_next_stmt(m_db, nullptr); s; s = sqlite3_next_stmt(m_db, s)) sqlite3_reset(s);
}

bool SqliteDb::anyStatementBusy() const {
    if (!m_db) return false;
    // Busy means stepped but neither run to its end nor reset.
    for (sqlite3_stmt* s = sqlite3_next_stmt(m_db, nullptr); s; s = sqlite3_next_stmt(m_db, s))
        if (sqlite3_stmt_busy(s)) return true;
    return false;
}

SqliteStatement::~SqliteStatement() { finalize(); }

// Moving the vector hands over its storage, so the strings keep their addresses and the texts
// already bound stay valid.
SqliteStatement::SqliteStatement(SqliteStatement&& o) noexcept : m_stmt(o.m_stmt), m_buffers(std::move(o.m_buffers)) {
    o.m_stmt = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& o) noexcept {
    if (this != &o) {
        finalize();
        m_stmt = o.m_stmt;
        m_buffers = std::move(o.m_buffers);
        o.m_stmt = nullptr;
    }
    return *this;
}

int SqliteStatement::prepare(SqliteDb& db, const QString& sql) {
    finalize();
    if (!db.handle()) return SQLITE_MISUSE;
    const QByteArray s = sql.toUtf8();
    // Only the first statement of the text is compiled; anything after it is ignored.
    const int rc = sqlite3_prepare_v3(db.handle(), s.constData(), static_cast<int>(s.size()), SQLITE_PREPARE_PERSISTENT,
                                      &m_stmt, nullptr);
    // Parameters count from 1, so slot 0 stays unused. The vector is not resized while the
    // statement lives, since that would move bound texts.
    m_buffers.assign(m_stmt ? static_cast<size_t>(sqlite3_bind_parameter_count(m_stmt)) + 1 : 0, std::string());
    return rc;
}

void SqliteStatement::finalize() {
    // The statement goes before the buffers it may still point into.
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_buffers.clear();
}

std::string* SqliteStatement::buffer(int index) {
    if (index < 1 || index >= static_cast<int>(m_buffers.size())) return nullptr;
    return &m_buffers[static_cast<size_t>(index)];
}

int SqliteStatement::bindInt64(int index, int64_t value) { return sqlite3_bind_int64(m_stmt, index, value); }
int SqliteStatement::bindDouble(int index, double value) { return sqlite3_bind_double(m_stmt, index, value); }
int SqliteStatement::bindText(int index, QStringView value) {
    std::string* b = buffer(index);
    if (!b) return SQLITE_RANGE;
    // UTF-16 to UTF-8 into the parameter's buffer; a lone surrogate becomes U+FFFD.
    const char16_t* p = value.utf16();
    const qsizetype n = value.size();
    // Three bytes per UTF-16 unit is the worst case; a surrogate pair needs four bytes for its two
    // units. Reset a stepped statement before binding again, because the buffer is rewritten
    // before SQLite is asked.
    b->resize(static_cast<size_t>(n) * 3);
    char* out = b->data();
    for (qsizetype i = 0; i < n; ++i) {
        uint32_t c = p[i];
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    const auto bytes = static_cast<int>(out - b->data());
    // The buffer may be longer than the text, so the written length is passed. An empty value
    // binds an empty text, not NULL.
    return sqlite3_bind_text(m_stmt, index, b->data(), bytes, SQLITE_STATIC);
}
int SqliteStatement::bindText(int index, const char* utf8, int bytes) {
    std::string* b = buffer(index);
    if (!b) return SQLITE_RANGE;
    // The caller's bytes may go after this call. The length must be exact: -1 for a terminated
    // text does not work here.
    b->assign(utf8, static_cast<size_t>(bytes));
    return sqlite3_bind_text(m_stmt, index, b->data(), bytes, SQLITE_STATIC);
}
int SqliteStatement::bindNull(int index) { return sqlite3_bind_null(m_stmt, index); }
int SqliteStatement::parameterCount() const { return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0; }

int SqliteStatement::step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }
// Returns the error of the last step again if that failed, so a non-zero result need not mean the
// reset itself failed.
int SqliteStatement::reset() { return m_stmt ? sqlite3_reset(m_stmt) : SQLITE_MISUSE; }
int SqliteStatement::clearBindings() { return m_stmt ? sqlite3_clear_bindings(m_stmt) : SQLITE_MISUSE; }

int SqliteStatement::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }
QString SqliteStatement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }
int SqliteStatement::columnType(int column) const { return sqlite3_column_type(m_stmt, column); }
int64_t SqliteStatement::columnInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double SqliteStatement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }
QByteArrayView SqliteStatement::columnBytes(int column) const {
    // The view points into SQLite's memory and holds only until the next step, reset or finalize,
    // or a conversion of the same column. NULL and an empty blob both give an empty view.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArrayView(data, data ? sqlite3_column_bytes(m_stmt, column) : 0);
}

QString SqliteStatement::columnText(int column) const {
    // Text is fetched before its length, since fetching may convert the value to UTF-8 and change
    // the byte count.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int n = sqlite3_column_bytes(m_stmt, column);
    return p ? QString::fromUtf8(p, n) : QString();
}

}  // namespace kzplat
