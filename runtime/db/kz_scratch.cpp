#include "runtime/db/kz_scratch.h"

#include "platform/files/exclusive_file.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/text/kz_stdfu_misc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>
#include <type_traits>
#include <vector>

namespace kz {

// ---- definitions ----------------------------------------------------------------------------------

int TableDef::fieldIndex(const QString& name) const {
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields.at(i).Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const FieldDef* TableDef::field(const QString& name) const {
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &Fields.at(i);
}

// ---- errors ---------------------------------------------------------------------------------------

void ScratchDb::raise(int rc) const {
    const QString text = m_db.errorText();
    const int primary = rc & 0xff;
    int number = scratcherr::Other;
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) number = scratcherr::Duplicate;
    else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) number = scratcherr::Locked;
    else if (text.startsWith(QLatin1String("no such"))) number = scratcherr::NotFound;
    kz::raiseError(number, text);
}

// ---- statements -----------------------------------------------------------------------------------

void ScratchStatement::check(int rc) const {
    if (rc != SQLITE_OK) m_db->raise(rc);
}

ScratchStatement& ScratchStatement::bind(int index, int64_t value) {
    check(m_stmt.bindInt64(index, value));
    return *this;
}
ScratchStatement& ScratchStatement::bind(int index, double value) {
    check(m_stmt.bindDouble(index, value));
    return *this;
}
ScratchStatement& ScratchStatement::bind(int index, const QString& value) {
    // A null QString is still the empty text: Text and Memo fields accept it.
    check(m_stmt.bindText(index, QStringView(value)));
    return *this;
}
ScratchStatement& ScratchStatement::bind(int index, Money value) { return bind(index, value.raw()); }
ScratchStatement& ScratchStatement::bind(int index, const Date& value) {
    // The text of Date::toIsoText, written straight into place.
    int y = 0, m = 0, d = 0;
    value.date().getDate(&y, &m, &d);
    if (y < 0 || y > 9999) return bind(index, value.toIsoText());
    char buf[20];
    const auto put = [&](int at, int v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10) buf[at + i] = static_cast<char>('0' + v % 10);
    };
    put(0, y, 4);
    buf[4] = '-';
    put(5, m, 2);
    buf[7] = '-';
    put(8, d, 2);
    int len = 10;
    if (value.hasTime()) {
        buf[10] = ' ';
        put(11, value.hour(), 2);
        buf[13] = ':';
        put(14, value.minute(), 2);
        buf[16] = ':';
        put(17, value.second(), 2);
        len = 19;
    }
    check(m_stmt.bindText(index, buf, len));
    return *this;
}
namespace {

// A variant's value as the scratch database keeps it, handed to put: nullptr for an invalid or
// null variant, else a whole number, a real number, Money, a Date, or the variant's text.
template <typename Put>
decltype(auto) byType(const QVariant& value, Put&& put) {
    if (!value.isValid() || value.isNull()) return put(nullptr);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Bool:
        return put(static_cast<int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return put(value.toDouble());
    default:
        if (value.metaType() == QMetaType::fromType<Money>()) return put(value.value<Money>());
        if (value.metaType() == QMetaType::fromType<Date>()) return put(value.value<Date>());
        return put(value.toString());
    }
}

}  // namespace

ScratchStatement& ScratchStatement::bind(int index, const QVariant& value) {
    return byType(value, [&](const auto& v) -> ScratchStatement& {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::nullptr_t>) return bindNull(index);
        else return bind(index, v);
    });
}
ScratchStatement& ScratchStatement::bindNull(int index) {
    check(m_stmt.bindNull(index));
    return *this;
}

void ScratchStatement::waitForDeferred() {
    if (m_waits && m_db && m_db->hasDeferred()) m_db->runDeferredBetweenWalks();
}

bool ScratchStatement::next() {
    waitForDeferred();
    const int rc = m_stmt.step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const int code = m_db->sqlite().errorCode();
    m_stmt.reset();
    m_db->raise(code ? code : rc);
}

void ScratchStatement::execute() {
    waitForDeferred();
    int rc;
    while ((rc = m_stmt.step()) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
        const int code = m_db->sqlite().errorCode();
        m_stmt.reset();
        m_db->raise(code ? code : rc);
    }
    m_stmt.reset();
}

void ScratchStatement::reset() { m_stmt.reset(); }
void ScratchStatement::clearBindings() { m_stmt.clearBindings(); }

bool ScratchStatement::isNull(int column) const { return m_stmt.columnType(column) == SQLITE_NULL; }

Date ScratchStatement::date(int column) const {
    if (isNull(column)) return Date();
    return Date::fromIsoText(m_stmt.columnText(column)).value_or(Date());
}

QVariant ScratchStatement::value(int column) const {
    switch (m_stmt.columnType(column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(m_stmt.columnInt64(column));
    case SQLITE_FLOAT:
        return m_stmt.columnDouble(column);
    case SQLITE_NULL:
        return QVariant();
    default:
        return m_stmt.columnText(column);
    }
}

// ---- the database ---------------------------------------------------------------------------------

QString ScratchDb::quote(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString ScratchDb::indexName(const QString& table, const QString& index) { return table + QLatin1Char('.') + index; }

void ScratchDb::open(const QString& path) {
    close();
    const int rc = m_db.open(path);
    if (rc != SQLITE_OK) kz::raiseError(scratcherr::Other, QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ") + path);
    // Scratch data: no journal, no waiting for the disk, and the file for this connection alone.
    const int prc = m_db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;");
    if (prc != SQLITE_OK) {
        const QString text = m_db.errorText();
        m_db.close();
        kz::raiseError(scratcherr::Other, text);
    }
}

void ScratchDb::close() {
    m_deferred.clear();
    m_db.close();
    m_defs.clear();
}

ScratchStatement ScratchDb::prepare(const QString& sql) {
    kzplat::SqliteStatement stmt;
    const int rc = stmt.prepare(m_db, sql);
    if (rc != SQLITE_OK) raise(m_db.isOpen() ? m_db.errorCode() : rc);
    return ScratchStatement(this, std::move(stmt), true);
}

ScratchStatement ScratchDb::prepareNoWait(const QString& sql) {
    ScratchStatement st = prepare(sql);
    st.m_waits = false;
    return st;
}

void ScratchDb::defer(const QString& table, std::function<void()> work) {
    if (work) m_deferred.insert(table.toLower(), std::move(work));
}

std::function<void()> ScratchDb::takeDeferred(const QString& table) { return m_deferred.take(table.toLower()); }

void ScratchDb::runDeferred(bool keepFailed) {
    // Each piece leaves the list before it runs: its own statements do not wait for it.
    while (!m_deferred.isEmpty()) {
        auto it = m_deferred.begin();
        const QString table = it.key();
        std::function<void()> work = std::move(it.value());
        m_deferred.erase(it);
        try {
            work();
        } catch (...) {
            if (keepFailed && !m_deferred.contains(table)) m_deferred.insert(table, std::move(work));
            throw;
        }
    }
}

bool ScratchDb::walkUnderWay() const { return m_db.anyStatementBusy(); }

void ScratchDb::runDeferredBetweenWalks(bool keepFailed) {
    // The work may reset every statement (to drop an index), which would start a walk under way
    // again: it waits until none is, and the tables are read meanwhile as the walks read them.
    if (hasDeferred() && !walkUnderWay()) runDeferred(keepFailed);
}

void ScratchDb::execute(const QString& sql) {
    runDeferredBetweenWalks();
    const int rc = m_db.exec(sql);
    if (rc != SQLITE_OK) raise(m_db.isOpen() ? m_db.errorCode() : rc);
}

bool ScratchDb::tableExists(const QString& name) const {
    if (!m_db.isOpen()) return false;
    auto& self = const_cast<ScratchDb&>(*this);
    ScratchStatement s = self.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    s.bind(1, name);
    return s.next();
}

bool ScratchDb::indexExists(const QString& table, const QString& index) const {
    if (!m_db.isOpen()) return false;
    auto& self = const_cast<ScratchDb&>(*this);
    ScratchStatement s = self.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"));
    s.bind(1, indexName(table, index));
    return s.next();
}

const TableDef* ScratchDb::tableDef(const QString& name) const {
    const auto it = m_defs.constFind(name.toLower());
    return it == m_defs.constEnd() ? nullptr : &it.value();
}

void ScratchDb::appendTable(const TableDef& def) {
    if (tableExists(def.Name)) kz::raiseError(scratcherr::TableExists, QStringLiteral("Table '%1' already exists.").arg(def.Name));
    if (def.Fields.isEmpty()) kz::raiseError(scratcherr::Other, QStringLiteral("No field defined--cannot append TableDef."));
    QStringList columns;
    for (const FieldDef& f : def.Fields) {
        QString type;
        switch (f.Type) {
        case fld::Integer:
        case fld::Long:
        case fld::Currency:
            type = QStringLiteral("INTEGER");
            break;
        case fld::Date:
        case fld::Text:
        case fld::Memo:
            type = QStringLiteral("TEXT");
            break;
        default:
            kz::raiseError(scratcherr::InvalidFieldType, QStringLiteral("Invalid field data type."));
        }
        if (f.AutoIncrement) type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        columns << quote(f.Name) + QLatin1Char(' ') + type;
    }
    execute(QStringLiteral("CREATE TABLE ") + quote(def.Name) + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
            QLatin1Char(')'));
    m_defs.insert(def.Name.toLower(), def);
}

void ScratchDb::dropTable(const QString& name) {
    takeDeferred(name);
    // A statement still walking the table would keep it from going.
    m_db.resetAllStatements();
    execute(QStringLiteral("DROP TABLE ") + quote(name));
    m_defs.remove(name.toLower());
}

void ScratchDb::clearTable(const QString& name) {
    takeDeferred(name);
    m_db.resetAllStatements();
    execute(QStringLiteral("DELETE FROM ") + quote(name));
}

int64_t ScratchDb::rowCount(const QString& name) {
    ScratchStatement s = prepare(QStringLiteral("SELECT COUNT(*) FROM ") + quote(name));
    return s.next() ? s.int64(0) : 0;
}

void ScratchDb::createIndex(const QString& table, const QString& index, const QString& fields, bool unique, bool primary) {
    QStringList parts;
    for (QString f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        f = f.trimmed();
        QString order = QStringLiteral(" ASC");
        if (f.startsWith(QLatin1Char('-'))) {
            order = QStringLiteral(" DESC");
            f.remove(0, 1);
        } else if (f.startsWith(QLatin1Char('+'))) {
            f.remove(0, 1);
        }
        f = f.trimmed();
        if (f.startsWith(QLatin1Char('[')) && f.endsWith(QLatin1Char(']'))) f = f.mid(1, f.size() - 2);
        parts << quote(f) + order;
    }
    if (parts.isEmpty()) kz::raiseError(scratcherr::Other, QStringLiteral("No field defined--cannot append Index."));
    if (!tableExists(table)) kz::raiseError(scratcherr::NotFound, QStringLiteral("no such table: %1").arg(table));
    execute(QStringLiteral("CREATE ") + (unique || primary ? QStringLiteral("UNIQUE ") : QString()) +
            QStringLiteral("INDEX ") + quote(indexName(table, index)) + QStringLiteral(" ON ") + quote(table) +
            QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

void ScratchDb::dropIndex(const QString& table, const QString& index) {
    m_db.resetAllStatements();
    execute(QStringLiteral("DROP INDEX ") + quote(indexName(table, index)));
}

ScratchDb::Transaction::Transaction(ScratchDb& db) : m_db(db) {
    if (m_db.isOpen() && !m_db.m_db.inTransaction()) {
        m_db.execute(QStringLiteral("BEGIN"));
        m_began = true;
    }
}

ScratchDb::Transaction::~Transaction() {
    // Scratch data keeps what was written even when the unit ends through an error: there is
    // no journal to roll it back with.
    if (m_began && m_db.isOpen()) m_db.m_db.exec("COMMIT");
}

void ScratchDb::Transaction::commit() {
    if (!m_began) return;
    m_began = false;
    m_db.execute(QStringLiteral("COMMIT"));
}

// ---- inserting ----------------------------------------------------------------------------------

ScratchInsert::ScratchInsert(ScratchDb& db, const QString& table, const QStringList& columns) {
    QStringList names = columns;
    if (names.isEmpty()) {
        const TableDef* def = db.tableDef(table);
        if (!def) kz::raiseError(scratcherr::NotFound, QStringLiteral("no such table: %1").arg(table));
        for (const FieldDef& f : def->Fields) names << f.Name;
    }
    QStringList quoted, marks;
    for (const QString& n : names) {
        quoted << ScratchDb::quote(n);
        marks << QStringLiteral("?");
    }
    m_columns = static_cast<int>(names.size());
    m_stmt = db.prepare(QStringLiteral("INSERT INTO ") + ScratchDb::quote(table) + QStringLiteral(" (") +
                        quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                        QLatin1Char(')'));
}

void ScratchInsert::append() {
    m_stmt.execute();
    m_stmt.clearBindings();
}

ScratchBatchInsert::ScratchBatchInsert(ScratchDb& db, const QString& table, int rowsPerStatement)
    : m_db(db), m_table(table) {
    const TableDef* def = db.tableDef(table);
    if (!def) kz::raiseError(scratcherr::NotFound, QStringLiteral("no such table: %1").arg(table));
    m_columns = static_cast<int>(def->Fields.size());
    // SQLite takes at most 32766 parameters to a statement.
    m_rowsPerStatement = std::clamp(rowsPerStatement, 1, std::max(1, 32766 / std::max(1, m_columns)));
    m_cells.resize(static_cast<qsizetype>(m_rowsPerStatement) * m_columns);
}

ScratchStatement ScratchBatchInsert::statementFor(int rows) const {
    QString row = QStringLiteral("(");
    for (int c = 0; c < m_columns; ++c) row += c ? QStringLiteral(", ?") : QStringLiteral("?");
    row += QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO ") + ScratchDb::quote(m_table) + QStringLiteral(" VALUES ");
    for (int r = 0; r < rows; ++r) sql += r ? QStringLiteral(", ") + row : row;
    return m_db.prepare(sql);
}

void ScratchBatchInsert::write(ScratchStatement& st, int rows) {
    const int count = rows * m_columns;
    for (int i = 0; i < count; ++i) {
        Cell& cell = m_cells[i];
        if (const auto* n = std::get_if<int64_t>(&cell)) st.bind(i + 1, *n);
        else if (const auto* s = std::get_if<QString>(&cell)) st.bind(i + 1, *s);
        else if (const auto* r = std::get_if<double>(&cell)) st.bind(i + 1, *r);
        else if (const auto* d = std::get_if<Date>(&cell)) st.bind(i + 1, *d);
        else st.bindNull(i + 1);
        // The next rows start with every column unset.
        cell.emplace<std::monostate>();
    }
    m_pending = 0;
    st.execute();
    // A row inserted without a rowid gets the table's largest rowid plus one (SQLite draws one at
    // random only once the largest possible rowid is taken): the rows of one statement have
    // consecutive rowids ending with the last one inserted.
    const int64_t last = m_db.lastInsertRowId();
    for (qint64 id = last - rows + 1; id <= last; ++id) m_rowIds.append(id);
}

ScratchBatchInsert& ScratchBatchInsert::set(int column, const QVariant& value) {
    return byType(value, [&](const auto& v) -> ScratchBatchInsert& {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::nullptr_t>) return setNull(column);
        else return set(column, v);
    });
}

void ScratchBatchInsert::append() {
    if (++m_pending < m_rowsPerStatement) return;
    if (!m_fullPrepared) {
        m_full = statementFor(m_rowsPerStatement);
        m_fullPrepared = true;
    }
    write(m_full, m_rowsPerStatement);
}

void ScratchBatchInsert::flush() {
    if (m_pending == 0) return;
    ScratchStatement rest = statementFor(m_pending);
    write(rest, m_pending);
}

}  // namespace kz

// ---- the module's operations ----------------------------------------------------------------------

namespace kz_stdfu_mod {

ScratchFileRecord ScratchFile;
kz::ScratchDb ScratchDatabase;

namespace {

[[noreturn]] void failOpening(int number, const QString& text) {
    kz::seams::messageBox(QStringLiteral(" Error no. ") + QString::number(number) + QLatin1Char(' ') + text, QString(),
                          kz::mb::OkOnly);
    kz::seams::endProgram(1);
}

[[noreturn]] void failCreating(const QString& path, int errnum) {
    const bool missing = errnum == ENOENT || errnum == ENOTDIR;
    failOpening(missing ? kz::err::PathNotFound : 75,
                (missing ? QStringLiteral("Path not found") : QStringLiteral("Path/File access error")) +
                    QStringLiteral(" (") + path + QStringLiteral(": ") + kzplat::systemErrorText(errnum) + QLatin1Char(')'));
}

// The run's own scratch file stays open and locked for as long as the run lasts: a program that
// starts later tells by the lock that the file is in use (see RemoveStaleScratchFiles).
int g_ownerFd = -1;

// Creates a new file under a drawn name in folder; tries names up to limit times. Returns the
// path, or "" when every name drawn was taken. Any other failure ends the program.
QString createScratchFile(const QString& folder, int limit) {
    for (int i = 0; i < limit; ++i) {
        const QString path = folder + MakeScratchName() + QStringLiteral(".db");
        int err = 0;
        const int fd = kzplat::createOwnedFile(path, &err);
        if (fd >= 0) {
            g_ownerFd = fd;
            return path;
        }
        if (err != EEXIST) failCreating(path, err);
    }
    return QString();
}

void releaseOwnership() {
    if (g_ownerFd >= 0) ::close(g_ownerFd);
    g_ownerFd = -1;
}

// A program ended by SIGTERM, SIGINT or SIGHUP takes its scratch file along: the handler removes
// the file (its path prepared beforehand, as a handler may do nothing but async-signal-safe
// calls) and then lets the signal's default action end the program. A signal that the program
// was started to ignore stays ignored, and another handler already in place is left alone.
char g_signalPath[4096];
volatile std::sig_atomic_t g_signalArmed = 0;

extern "C" void removeScratchOnSignal(int signal) {
    if (g_signalArmed) ::unlink(g_signalPath);
    ::raise(signal);  // the handler was reset to the default action on entry
}

void removeOnSignals(const QString& path) {
    g_signalArmed = 0;
    const QByteArray native = QFile::encodeName(path);
    if (native.size() >= qsizetype(sizeof g_signalPath)) return;
    std::memcpy(g_signalPath, native.constData(), size_t(native.size()) + 1);
    g_signalArmed = 1;
    static const bool installed = [] {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
                current.sa_handler != SIG_DFL)
                continue;
            struct sigaction removal {};
            removal.sa_handler = removeScratchOnSignal;
            sigemptyset(&removal.sa_mask);
            removal.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &removal, nullptr);
        }
        return true;
    }();
    Q_UNUSED(installed);
}

// Grid tables emptied and kept for the next window of the same columns: creating a table and its
// index changes the scratch database's schema, which costs more than emptying one.
struct KeptTable {
    QString name;
    QList<kz::FieldDef> fields;
};
constexpr int MaxKeptTables = 4;

std::vector<KeptTable>& keptTables() {
    static std::vector<KeptTable> kept;
    return kept;
}

void closeScratch() {
    if (ScratchFile.Open == 0) return;
    keptTables().clear();
    ScratchDatabase.close();
    ScratchFile.Open = 0;
    g_signalArmed = 0;
    QFile::remove(ScratchFile.Name);  // the file this run created; errors ignored
    releaseOwnership();
}

}  // namespace

void OpenScratchDatabase(int16_t mode) {
    if (mode == 0) {
        closeScratch();
        return;
    }
    if (ScratchFile.Open != 0) return;
    SeedRandomFromClock();
    QString path = createScratchFile(TempFolder(), 10);
    if (path.isEmpty()) {
        // Ten names taken in the temporary folder: the current folder, drawing until a name is
        // free (never an existing file).
        QString here = QDir::currentPath();
        if (!here.endsWith(QLatin1Char('/'))) here += QLatin1Char('/');
        path = createScratchFile(here, 20000);
        if (path.isEmpty()) failOpening(58, QStringLiteral("File already exists (") + here + QStringLiteral("_kz0*.db)"));
    }
    try {
        ScratchDatabase.open(path);
    } catch (const kz::KzError& e) {
        QFile::remove(path);
        releaseOwnership();
        failOpening(e.number(), e.description());
    }
    ScratchFile.Open = -1;
    ScratchFile.Name = path;
    removeOnSignals(path);
    kz::endHooks().closeScratchDatabase = [] { OpenScratchDatabase(0); };
}

void RemoveStaleScratchFiles() {
    // A program between creating its file and locking it has had no time to lose: a file is
    // judged only when it is older than that.
    constexpr int MinAgeSeconds = 10;
    static const QRegularExpression scratchName(QStringLiteral("^_kz0[0-9]{4}\\.db$"));
    const QString folder = TempFolder();
    const QStringList candidates =
        QDir(folder).entryList({QStringLiteral("_kz0*.db")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates)
        if (scratchName.match(name).hasMatch() && folder + name != ScratchFile.Name)
            kzplat::removeIfUnowned(folder + name, MinAgeSeconds);
}

QString MakeScratchName() {
    const QString number = QString::number(static_cast<qint64>(RandomNumber() * 10000 + 100000));
    return QStringLiteral("_kz") + number.right(5);
}

void AddField(kz::TableDef& def, const QString& name, int16_t type, int16_t size, int32_t counter) {
    kz::FieldDef f;
    f.Name = name;
    f.Type = type;
    if (type == kz::fld::Text) f.Size = size;
    if (type == kz::fld::Text || type == kz::fld::Memo) f.AllowZeroLength = true;
    if (static_cast<int16_t>(counter & 0xFFFF) != 0) {
        f.Type = kz::fld::Long;
        f.AutoIncrement = true;
    }
    def.Fields.append(f);
}

void AddPlainField(kz::TableDef& def, const QString& name, int16_t type, int16_t size) {
    AddField(def, name, type, size, 0);
}

void AddIndex(kz::ScratchDb& db, const QString& table, const QString& index, const QString& fields, int16_t unique,
              int16_t primary) {
    try {
        db.dropIndex(table, index);
    } catch (const kz::KzError&) {
        // usually there is no such index yet
    }
    db.createIndex(table, index, fields, unique != 0, primary != 0);
}

namespace {
// A grid table's fields: its line number, then the columns.
QList<kz::FieldDef> gridFields(const QList<kz::FieldDef>& columns) {
    kz::TableDef def;
    AddField(def, QStringLiteral("KZ SF LINE"), kz::fld::Long, 8, 0);
    def.Fields.append(columns);
    return def.Fields;
}
}  // namespace

QString CreateGridTable(const QList<kz::FieldDef>& columns) {
    OpenScratchDatabase(1);
    kz::TableDef def;
    def.Fields = gridFields(columns);
    for (int tries = 1;; ++tries) {
        def.Name = MakeScratchName();
        try {
            ScratchDatabase.appendTable(def);
            break;
        } catch (const kz::KzError& e) {
            if (e.number() == kz::scratcherr::TableExists && tries < 10) continue;
            if (e.number() == kz::scratcherr::TableExists)
                kz::seams::messageBox(QStringLiteral("Serializer Error"), QString(), kz::mb::OkOnly);
            else
                kz::seams::messageBox(QStringLiteral(" Error creating SubFile") + QString::number(e.number()), QString(),
                                      kz::mb::OkOnly);
            return QString();
        }
    }
    try {
        // The table was made just now: there is no index of it to replace (its indexes go with
        // a table dropped), so it is created without first trying to drop one.
        ScratchDatabase.createIndex(def.Name, QStringLiteral("KZ KEY"), QStringLiteral("KZ SF LINE"), false, false);
    } catch (const kz::KzError& e) {
        DropGridTable(def.Name);
        kz::seams::messageBox(QStringLiteral(" Error creating SubFile") + QString::number(e.number()), QString(),
                              kz::mb::OkOnly);
        return QString();
    }
    return def.Name;
}

void DropGridTable(const QString& name) {
    if (!ScratchDatabase.isOpen() || name.isEmpty()) return;
    try {
        ScratchDatabase.dropTable(name);
    } catch (const kz::KzError&) {
    }
}

namespace {

bool sameFields(const QList<kz::FieldDef>& a, const QList<kz::FieldDef>& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        const kz::FieldDef &x = a[i], &y = b[i];
        if (x.Name != y.Name || x.Type != y.Type || x.Size != y.Size || x.AutoIncrement != y.AutoIncrement ||
            x.AllowZeroLength != y.AllowZeroLength)
            return false;
    }
    return true;
}

// The table has the one index CreateGridTable made, its line index, and nothing else of its own (a
// sort adds an index named after its column).
bool asMade(const QString& table) {
    kz::ScratchStatement s = ScratchDatabase.prepare(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE AND type <> 'table'"));
    s.bind(1, table);
    return s.next() && s.int64(0) == 1 && ScratchDatabase.indexExists(table, QStringLiteral("KZ KEY"));
}

}  // namespace

QString TakeGridTable(const QList<kz::FieldDef>& columns) {
    OpenScratchDatabase(1);
    const QList<kz::FieldDef> fields = gridFields(columns);
    auto& kept = keptTables();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (!sameFields(it->fields, fields)) continue;
        const QString name = it->name;
        kept.erase(it);
        // Still the table that was kept (nothing dropped or made it anew meanwhile).
        const kz::TableDef* def = ScratchDatabase.tableDef(name);
        if (def && sameFields(def->Fields, fields)) return name;
        break;
    }
    return CreateGridTable(columns);
}

void ReturnGridTable(const QString& name) {
    if (!ScratchDatabase.isOpen() || name.isEmpty()) return;
    // Its rows go either way: work left on them is moot.
    ScratchDatabase.takeDeferred(name);
    const kz::TableDef* def = ScratchDatabase.tableDef(name);
    try {
        if (def && asMade(name)) {
            const QList<kz::FieldDef> fields = def->Fields;
            ScratchDatabase.clearTable(name);
            auto& kept = keptTables();
            std::erase_if(kept, [&](const KeptTable& k) { return k.name.compare(name, Qt::CaseInsensitive) == 0; });
            kept.push_back({name, fields});
            if (int(kept.size()) > MaxKeptTables) {
                const KeptTable oldest = kept.front();
                kept.erase(kept.begin());
                const kz::TableDef* old = ScratchDatabase.tableDef(oldest.name);
                if (old && sameFields(old->Fields, oldest.fields)) DropGridTable(oldest.name);
            }
            return;
        }
    } catch (const kz::KzError&) {
        // not kept: dropped as any grid table
    }
    DropGridTable(name);
}

namespace {
bool isLockError(int n) {
    switch (n) {
    case 3008: case 3009: case 3046: case 3158: case 3202: case 3211: case 3212: case 3260:
        return true;
    default:
        return n >= 3186 && n <= 3189;
    }
}
}  // namespace

int16_t EditWithLockRetry(const std::function<void()>& startEdit) {
    int16_t result = 0;
    for (int tries = 0; tries < 30; ++tries) {
        try {
            startEdit();
            return result;
        } catch (const kz::KzError& e) {
            if (!isLockError(e.number())) return 0;
        }
        // Wait until the clock's seconds have moved on by more than one, events running.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 2000) Pause(static_cast<int>(2000 - waited.elapsed()));
        result = -1;
    }
    return 0;
}

void RunLocalSql(const QString& sql) {
    if (!ScratchDatabase.isOpen()) return;
    try {
        ScratchDatabase.execute(sql);
    } catch (const kz::KzError&) {
    }
}

}  // namespace kz_stdfu_mod
