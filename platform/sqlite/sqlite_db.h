#pragma once
// A thin layer over the SQLite C API: a connection and prepared statements, with texts as
// QString (UTF-8 in the database). It reports SQLite's own result codes; what they mean to the
// program is decided above it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kzplat {

class SqliteStatement;

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens an existing database file for reading and writing; never creates one and never
    // follows a symbolic link. Returns an SQLite result code (0 on success). The connection is
    // for one thread at a time (SQLite does not lock it for each call).
    int open(const QString& path);
    // Closes the connection (statements still open keep it alive until they are finalised).
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }

    // Runs SQL text of one or more statements without results.
    int exec(const QString& sql);
    int exec(const char* sql);
    // The extended result code and message of the last failed call; after an open that failed, its
    // own (SQLite's reason, kept until the next open or close).
    int errorCode() const;
    QString errorText() const;
    bool inTransaction() const;
    int64_t lastInsertRowId() const;
    // Resets every statement of the connection (before a table they may read goes away).
    void resetAllStatements();
    // Whether a statement of the connection is part-way through its rows (stepped, neither run to
    // its end nor reset).
    bool anyStatementBusy() const;

private:
    sqlite3* m_db = nullptr;
    QString m_openFailure;
    int m_openFailureCode = 0;
};

class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& o) noexcept;
    SqliteStatement& operator=(SqliteStatement&& o) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int prepare(SqliteDb& db, const QString& sql);
    void finalize();
    bool isPrepared() const { return m_stmt != nullptr; }

    // Parameters count from 1.
    int bindInt64(int index, int64_t value);
    int bindDouble(int index, double value);
    // Texts are copied into the statement's own buffer of that parameter, which SQLite reads
    // when the statement steps; binding the parameter again replaces it.
    int bindText(int index, QStringView value);
    int bindText(int index, const char* utf8, int bytes);
    int bindNull(int index);
    int parameterCount() const;

    // SQLITE_ROW (100), SQLITE_DONE (101) or an error code.
    int step();
    int reset();
    int clearBindings();

    // Columns count from 0.
    int columnCount() const;
    QString columnName(int column) const;
    // SQLITE_INTEGER 1, SQLITE_FLOAT 2, SQLITE_TEXT 3, SQLITE_BLOB 4, SQLITE_NULL 5.
    int columnType(int column) const;
    int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // A text's or blob's bytes as stored (UTF-8 for a text), valid until the statement steps again.
    QByteArrayView columnBytes(int column) const;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    std::string* buffer(int index);
    sqlite3_stmt* m_stmt = nullptr;
    // One text buffer per parameter; the vector is sized once, so a buffer never moves while
    // SQLite may read it (moving the statement moves the vector's storage as a whole).
    std::vector<std::string> m_buffers;
};

}  // namespace kzplat
