#pragma once
// The per-run scratch database in which the windows keep the lines of their grids: an SQLite
// file created for this run alone, with one table per grid window.
//
// The file is created exclusively (never an existing file, mode 0600) in the folder of TEMP,
// else TMP, else the system's temporary folder, named "_kz", "0", four digits and ".db"; when
// ten drawn names are taken it goes to the current folder, where names are drawn until a free
// one is found. A run deletes only the file it created. The end sequence closes and deletes it.
//
// Field types and their columns: Integer and Long -> INTEGER; Currency -> INTEGER counting
// ten-thousandths (kz::Money's raw value); Date -> TEXT "yyyy-mm-dd" ("yyyy-mm-dd hh:nn:ss" with
// a time); Text and Memo -> TEXT. Names of fields, tables and indexes are quoted, so they may
// hold blanks ("KZ SF LINE", "KZ KEY"). An index name belongs to its table.
//
// Errors are raised as kz::KzError with the engine's numbers: 3010 a table of that name exists,
// 3022 a duplicate in a unique index, 3265 no such table, field or index, 3259 a field type the
// scratch database does not keep, 3260 the file is locked, 3000 any other failure.
#include "platform/sqlite/sqlite_db.h"
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <concepts>
#include <cstdint>
#include <functional>
#include <utility>
#include <variant>

namespace kz {

// Field types by the engine's numbers.
namespace fld {
constexpr int16_t Integer = 3;
constexpr int16_t Long = 4;
constexpr int16_t Currency = 5;
constexpr int16_t Date = 8;
constexpr int16_t Text = 10;
constexpr int16_t Memo = 12;
}  // namespace fld

namespace scratcherr {
constexpr int Other = 3000;
constexpr int TableExists = 3010;
constexpr int Duplicate = 3022;
constexpr int InvalidFieldType = 3259;
constexpr int Locked = 3260;
constexpr int NotFound = 3265;
}  // namespace scratcherr

struct FieldDef {
    QString Name;
    int16_t Type = fld::Text;
    int16_t Size = 0;              // the largest number of characters of a Text field
    bool AutoIncrement = false;    // a counter (Long)
    bool AllowZeroLength = false;  // Text and Memo accept the empty text
};

// A table definition that is still being built: a name and its fields in order.
struct TableDef {
    QString Name;
    QList<FieldDef> Fields;
    // The field's position, -1 when there is none (names compare without case).
    int fieldIndex(const QString& name) const;
    const FieldDef* field(const QString& name) const;
};

class ScratchDb;

// A prepared statement of the scratch database. Parameters count from 1, columns from 0.
class ScratchStatement {
public:
    ScratchStatement() = default;
    ScratchStatement(ScratchStatement&&) noexcept = default;
    ScratchStatement& operator=(ScratchStatement&&) noexcept = default;

    ScratchStatement& bind(int index, int64_t value);
    ScratchStatement& bind(int index, double value);
    ScratchStatement& bind(int index, const QString& value);
    ScratchStatement& bind(int index, const char* utf8) { return bind(index, QString::fromUtf8(utf8)); }
    ScratchStatement& bind(int index, Money value);
    ScratchStatement& bind(int index, const Date& value);
    ScratchStatement& bind(int index, const QVariant& value);  // by the variant's type; invalid or null: NULL
    template <std::integral T>
    ScratchStatement& bind(int index, T value) { return bind(index, static_cast<int64_t>(value)); }
    ScratchStatement& bindNull(int index);

    // Steps to the next row: true when there is one; raises on an error.
    bool next();
    // Runs a statement without result rows to its end, then resets it for the next run.
    void execute();
    // Back to the start, parameters kept.
    void reset();
    void clearBindings();

    int columnCount() const { return m_stmt.columnCount(); }
    QString columnName(int column) const { return m_stmt.columnName(column); }
    bool isNull(int column) const;
    int64_t int64(int column) const { return m_stmt.columnInt64(column); }
    double real(int column) const { return m_stmt.columnDouble(column); }
    QString text(int column) const { return m_stmt.columnText(column); }
    // How the column's value is stored: kzplat::SqliteStatement's codes (1 integer, 2 real,
    // 3 text, 4 blob, 5 NULL); a text's or blob's bytes, valid until the statement steps again.
    int storage(int column) const { return m_stmt.columnType(column); }
    QByteArrayView bytes(int column) const { return m_stmt.columnBytes(column); }
    Money money(int column) const { return Money::fromRaw(m_stmt.columnInt64(column)); }
    // A column that holds no date text gives the empty date.
    Date date(int column) const;
    // As stored: qint64, double, QString, or an invalid QVariant for NULL.
    QVariant value(int column) const;

private:
    friend class ScratchDb;
    ScratchStatement(ScratchDb* db, kzplat::SqliteStatement stmt, bool waits)
        : m_db(db), m_stmt(std::move(stmt)), m_waits(waits) {}
    void check(int rc) const;
    void waitForDeferred();
    ScratchDb* m_db = nullptr;
    kzplat::SqliteStatement m_stmt;
    bool m_waits = true;  // deferred work is done before the statement starts a walk (see defer)
};

class ScratchDb {
public:
    ScratchDb() = default;
    ScratchDb(const ScratchDb&) = delete;
    ScratchDb& operator=(const ScratchDb&) = delete;

    // Opens an existing (empty or scratch) file; raises 3000 when SQLite cannot.
    void open(const QString& path);
    void close();
    bool isOpen() const { return m_db.isOpen(); }

    // Creates the table; raises 3010 when a table of that name exists.
    void appendTable(const TableDef& def);
    bool tableExists(const QString& name) const;
    // The definition the table was appended with; nullptr for an unknown table.
    const TableDef* tableDef(const QString& name) const;
    // Drops the table. Every statement of the database is reset first (a statement part-way
    // through a table would keep it from going): read a result to its end before the next event.
    void dropTable(const QString& name);
    // Deletes every row of the table (statements reset as for dropTable).
    void clearTable(const QString& name);
    int64_t rowCount(const QString& name);

    // An index of the table; fields are "name;name", each optionally with "+" (ascending) or
    // "-" (descending) in front. A primary index is unique.
    void createIndex(const QString& table, const QString& index, const QString& fields, bool unique, bool primary);
    void dropIndex(const QString& table, const QString& index);
    bool indexExists(const QString& table, const QString& index) const;

    // SQL text written by the program (never with typed values in it: those are parameters).
    ScratchStatement prepare(const QString& sql);
    void execute(const QString& sql);
    // A statement that does not wait for deferred work: only for reads of rows by their rowid
    // that take none of the values deferred work writes (a grid's rows as it paints them).
    ScratchStatement prepareNoWait(const QString& sql);

    // Work on a table that may wait (the line numbers a sort writes, once the grid shows the
    // sorted rows): it is done before a statement of the database starts its walk (but those of
    // prepareNoWait) while no other walk is under way, or at runDeferred(); emptying, dropping or
    // closing drops it undone. A walk under way goes on as it began, whatever starts meanwhile:
    // the work waits for it to end, and a statement that starts meanwhile reads the tables as the
    // walk does. A table has one piece of work at most: defer replaces what the table had.
    void defer(const QString& table, std::function<void()> work);
    // The table's work taken out undone (a sort that writes new line numbers makes the old ones
    // moot; it gives them back when it ends without its own).
    std::function<void()> takeDeferred(const QString& table);
    bool hasDeferred(const QString& table) const { return m_deferred.contains(table.toLower()); }
    bool hasDeferred() const { return !m_deferred.isEmpty(); }
    // Does every table's deferred work now. A piece that fails raises its error; it is dropped,
    // or with keepFailed kept for the next statement to do (and report) again.
    void runDeferred(bool keepFailed = false);
    // The same unless a walk is under way (the work then waits).
    void runDeferredBetweenWalks(bool keepFailed = false);
    // Whether a statement of the database is part-way through its rows.
    bool walkUnderWay() const;
    int64_t lastInsertRowId() const { return m_db.lastInsertRowId(); }

    // A unit of writes: many rows are written much faster inside one. Nested units join the
    // outer one; the outermost commits when it ends.
    class Transaction {
    public:
        explicit Transaction(ScratchDb& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        ScratchDb& m_db;
        bool m_began = false;
    };

    // A name quoted for SQL: "KZ SF LINE" -> "\"KZ SF LINE\"".
    static QString quote(const QString& identifier);

    kzplat::SqliteDb& sqlite() { return m_db; }
    [[noreturn]] void raise(int rc) const;

private:
    static QString indexName(const QString& table, const QString& index);
    kzplat::SqliteDb m_db;
    QHash<QString, TableDef> m_defs;  // by lower-case table name
    QHash<QString, std::function<void()>> m_deferred;  // by lower-case table name
};

// Appends rows to one table through one prepared statement: set the values of a row, then
// append it. Columns not set are NULL.
class ScratchInsert {
public:
    // columns: the fields to fill, in the order of the set index; empty: every field of the
    // table's definition.
    ScratchInsert(ScratchDb& db, const QString& table, const QStringList& columns = {});

    template <typename T>
    ScratchInsert& set(int column, const T& value) {
        m_stmt.bind(column + 1, value);
        return *this;
    }
    ScratchInsert& setNull(int column) {
        m_stmt.bindNull(column + 1);
        return *this;
    }
    // Writes the row and clears the values for the next one.
    void append();
    int columnCount() const { return m_columns; }

private:
    ScratchStatement m_stmt;
    int m_columns = 0;
};

// Appends many rows to one table, several rows to a statement: a grid's load of thousands of
// rows costs far less than a statement per row. A row's values are taken when it is appended;
// the rows reach the table in the order they were appended, whenever a statement's rows are
// complete and at flush(): flush before anything reads the table. Columns not set are NULL.
class ScratchBatchInsert {
public:
    // Every field of the table's definition, in its order.
    ScratchBatchInsert(ScratchDb& db, const QString& table, int rowsPerStatement = 50);

    ScratchBatchInsert& set(int column, int64_t value) { return put<int64_t>(column, value); }
    template <std::integral T>
    ScratchBatchInsert& set(int column, T value) { return set(column, static_cast<int64_t>(value)); }
    ScratchBatchInsert& set(int column, double value) { return put<double>(column, value); }
    ScratchBatchInsert& set(int column, const QString& value) { return put<QString>(column, value); }
    ScratchBatchInsert& set(int column, Money value) { return set(column, value.raw()); }
    ScratchBatchInsert& set(int column, const Date& value) { return put<Date>(column, value); }
    // By the variant's type, as ScratchStatement::bind takes it.
    ScratchBatchInsert& set(int column, const QVariant& value);
    ScratchBatchInsert& setNull(int column) { return put<std::monostate>(column); }
    // The row is complete.
    void append();
    // Writes the rows not written yet.
    void flush();
    int columnCount() const { return m_columns; }
    int pendingRows() const { return m_pending; }
    // The rowids of the rows written so far, in the order they were appended (rowids the database
    // gave: right for any table that was never given the largest possible rowid by hand); taking
    // them starts the list again.
    QVector<qint64> takeRowIds() { return std::exchange(m_rowIds, {}); }

private:
    using Cell = std::variant<std::monostate, int64_t, double, QString, Date>;
    // The value is made in its place: a cell made apart and moved in takes a visit of its type,
    // which GCC 12 at -O3 mistakes for a read of storage never set.
    template <typename T, typename... Args>
    ScratchBatchInsert& put(int column, Args&&... value) {
        m_cells[static_cast<qsizetype>(m_pending) * m_columns + column].template emplace<T>(std::forward<Args>(value)...);
        return *this;
    }
    ScratchStatement statementFor(int rows) const;
    void write(ScratchStatement& st, int rows);

    ScratchDb& m_db;
    QString m_table;
    int m_columns = 0;
    int m_rowsPerStatement = 1;
    int m_pending = 0;
    QVector<Cell> m_cells;  // the pending rows' values, row after row
    ScratchStatement m_full;
    bool m_fullPrepared = false;
    QVector<qint64> m_rowIds;
};

}  // namespace kz

namespace kz_stdfu_mod {

// The scratch database's state: open flag (-1 open, 0 not) and the file's full path.
struct ScratchFileRecord {
    int16_t Open = 0;
    QString Name;
};
extern ScratchFileRecord ScratchFile;
extern kz::ScratchDb ScratchDatabase;

// Non-zero opens the scratch database unless it is open already; 0 closes and deletes it.
// A file that cannot be created or opened shows " Error no. ", the number and the error's text,
// and ends the program.
void OpenScratchDatabase(int16_t mode);
// Removes the scratch files of programs that are gone from the temporary folder (TEMP, else TMP,
// else the system's): a running program keeps its file locked for as long as it runs, so a
// scratch file nobody holds (a program killed outright, a machine that went down) is left over.
// Files of other users, links and files changed in the last seconds are left alone. Each
// program's start calls it. The run's own file is also removed when SIGTERM, SIGINT or SIGHUP ends
// the program.
void RemoveStaleScratchFiles();
// "_kz" and five characters: "0" and four random digits.
QString MakeScratchName();
// Appends a field to a definition that is still being built: Text gets its size; Text and
// Memo accept the empty text; a non-zero counter flag makes an auto-increment Long.
void AddField(kz::TableDef& def, const QString& name, int16_t type, int16_t size, int32_t counter);
void AddPlainField(kz::TableDef& def, const QString& name, int16_t type, int16_t size);
// Creates an index on the table, replacing one of the same name.
void AddIndex(kz::ScratchDb& db, const QString& table, const QString& index, const QString& fields, int16_t unique,
              int16_t primary);

// The grid table of a window: opens the scratch database, appends "KZ SF LINE" (Long) and the
// given fields under a random name (another name when it is taken, 10 names at most), and
// indexes "KZ KEY" on the line field. Returns the table's name; "" after "Serializer Error"
// (ten names taken) or " Error creating SubFile" and the error number (any other failure).
QString CreateGridTable(const QList<kz::FieldDef>& columns);
// Drops a grid table when its window unloads; errors, and a closed database, are ignored.
void DropGridTable(const QString& name);
// The same for a window that comes and goes often: TakeGridTable gives an empty table left by
// ReturnGridTable with exactly these columns, or else what CreateGridTable gives; ReturnGridTable
// empties the table and keeps it for the next window of its columns (a few tables at most), or
// drops it when it is no longer as it was made (an index added, say). A kept table is what a new
// one would be: no rows, its line index, rowids from 1 again.
QString TakeGridTable(const QList<kz::FieldDef>& columns);
void ReturnGridTable(const QString& name);

// Runs startEdit again while it fails with a locking error, waiting about two seconds between
// tries and letting window events run. -1 when it succeeded after a retry; 0 when it succeeded
// at once, failed otherwise, or the lock persisted for a minute.
int16_t EditWithLockRetry(const std::function<void()>& startEdit);
// Runs SQL text of the program on the scratch database; errors, and a closed database, ignored.
void RunLocalSql(const QString& sql);

}  // namespace kz_stdfu_mod
