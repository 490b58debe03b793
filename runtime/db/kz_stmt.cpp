/*
 * Runs the program's SQL through the KZ_DB calls by way of numbered statement handles, and lets
 * one step of writes be taken back as a whole. A statement is declared first, which finds or
 * creates its handle; then parameters are set, a fetch or execute goes through one checked loop,
 * and columns are read from the current row. Statements, marks and commits share the connection in
 * kzmdlcon_MOD::ConnectionId, and the decision to repeat a call comes back in the global
 * kzdatadc_mod::ErrorAction. WorkStep rests on WorkMark: its constructor sets a mark, which keep,
 * undo or the destructor ends.
 */
#include "runtime/db/kz_stmt.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_stdfu_mod.h"

#include <QRegularExpression>
#include <utility>

using namespace kzdata;

namespace kz {

namespace {
constexpr int16_t DBMS = 7;
}

int16_t Stmt::check(int16_t rc, bool retry) {
    return kzmdlcon_MOD::CheckCallStatus(rc, kzmdlcon_MOD::ConnectionId, QString(), m_owner, 0, DBMS, retry ? 1 : 0);
}

bool Stmt::declare(bool write, const QString& sql) {
    const bool declaredNow = declare(write, [&sql] { return sql; });
    if (!declaredNow) {
        const QString declared = KZ_DB_StmtCmdText(m_handle);
        // The comparison is exact, so a changed letter case or one extra blank counts as another
        // text. The overload taking a function reuses a declared cursor without comparing, since
        // it never builds the text then.
        if (declared != sql)
            kz::raiseError(5, QStringLiteral("Cursor %1 is already declared in this run with another SQL text.\n"
                                             "Declared: %2\nNow: %3")
                                  .arg(m_cursor, declared, sql));
    }
    return declaredNow;
}

bool Stmt::declare(bool write, const std::function<QString()>& sql) {
    // Connecting comes before the lookup because a cursor id is looked up under the current
    // ConnectionId.
    kzcsgral_MOD::EnsureConnected(kzmdlcon_MOD::ConnectionId);
    int16_t h = -1;
    if (kzdatadc_mod::IsStatementDeclared(kzmdlcon_MOD::ConnectionId, m_cursor, h) == -1) {
        m_handle = h;
        return false;
    }
    const int16_t rc = KZ_DB_Declare_StmtEx(kzmdlcon_MOD::ConnectionId, m_owner.toUpper(), m_cursor, QString(),
                                            write ? 1 : 0, h);
    kzmdlcon_MOD::CheckCallStatusWithRetry(rc, kzmdlcon_MOD::ConnectionId, QString(), m_owner, 0, DBMS);
    m_handle = h;
    kz_stdfu_mod::SqlText = sql();
    KZ_DB_Set_StmtCmdText(m_handle, kz_stdfu_mod::SqlText);
    return true;
}

Stmt& Stmt::setText(int n, const QString& value) {
    // The length handed over is in UTF-8 bytes, not characters: "São" has three characters and
    // gives 4.
    KZ_DB_SetStr(m_handle, int16_t(n), value, int32_t(value.toUtf8().size()), 0);
    return *this;
}
Stmt& Stmt::setShort(int n, int16_t value) {
    KZ_DB_SetInt(m_handle, int16_t(n), value, 0);
    return *this;
}
Stmt& Stmt::setLong(int n, int32_t value) {
    KZ_DB_SetLong(m_handle, int16_t(n), value, 0);
    return *this;
}
Stmt& Stmt::setDouble(int n, double value) {
    KZ_DB_SetDouble(m_handle, int16_t(n), value, 0);
    return *this;
}
Stmt& Stmt::setDecimal(int n, const QString& exactDecimal) {
    KZ_DB_SetDecimal(m_handle, int16_t(n), exactDecimal, 0);
    return *this;
}
// Goes as decimal text through setDecimal, so the amount never passes through a binary double.
Stmt& Stmt::setCurrency(int n, const kz::Money& value) { return setDecimal(n, value.toFixedText()); }
Stmt& Stmt::setDate(int n, const kz::Date& date) {
    kzdatadc_mod::SetDateParameter(m_handle, int16_t(n), date, 0);
    return *this;
}

// The check sets ErrorAction anew on each pass, so the loop condition must be read after it. A
// repeat runs the whole library call again on the same handle with the parameters it already has.
int16_t Stmt::call(int16_t (*libraryCall)(int16_t)) {
    int16_t status;
    do {
        status = check(libraryCall(m_handle), true);
    } while (kzdatadc_mod::ErrorAction == kzdatadc_mod::ACT_REPEAT);
    return status;
}

namespace {
// What a caller without a branch of its own gets for the statuses that leave the transaction
// intact: the message through its trap, and the method abandoned.
int16_t failUnlessHandled(int16_t status) {
    // Only these two statuses raise; 0 and 101 go back to the caller, so a fetch loop can still
    // end on "no row".
    if (status == kzdatadc_mod::ST_IN_USE)
        kz::raiseError(kz::err::RowInUse, QStringLiteral("O registro esta sendo utilizado"));
    if (status == kzdatadc_mod::ST_DUPLICATE) kz::raiseError(kz::err::RowExists, QStringLiteral("Ja existe o registro"));
    return status;
}
}  // namespace

int16_t Stmt::fetchFirst() { return failUnlessHandled(call(KZ_DB_StmtFetchFirst)); }
int16_t Stmt::fetchNext() { return failUnlessHandled(call(KZ_DB_StmtFetchNext)); }
int16_t Stmt::execute() { return failUnlessHandled(call(KZ_DB_StmtExecute)); }
int16_t Stmt::tryFetchFirst() { return call(KZ_DB_StmtFetchFirst); }
int16_t Stmt::tryExecute() { return call(KZ_DB_StmtExecute); }

int32_t Stmt::rowCount() const { return KZ_DB_StmtRowCount(m_handle); }

QString Stmt::text(int col, int maxChars) const {
    QString v;
    int16_t ind = 0;
    KZ_DB_GetColStr(m_handle, int16_t(col), v, maxChars, ind);
    return v;
}

// The cut at maxChars comes before the trimming: "AB  CD" cut at 4 is "AB  " and gives "AB".
// Leading blanks stay.
QString Stmt::trimmed(int col, int maxChars) const {
    QString v = text(col, maxChars);
    int end = v.size();
    while (end > 0 && v.at(end - 1).isSpace()) --end;
    v.truncate(end);
    return v;
}

int16_t Stmt::shortValue(int col) const {
    int16_t v = 0, ind = 0;
    // The NULL indicator is dropped here, as in the other number and text readers; a caller that
    // must tell NULL from a real value asks isNull.
    KZ_DB_GetColInt(m_handle, int16_t(col), v, ind);
    return v;
}
int32_t Stmt::longValue(int col) const {
    int32_t v = 0;
    int16_t ind = 0;
    KZ_DB_GetColLong(m_handle, int16_t(col), v, ind);
    return v;
}
double Stmt::doubleValue(int col) const {
    double v = 0;
    int16_t ind = 0;
    KZ_DB_GetColDouble(m_handle, int16_t(col), v, ind);
    return v;
}
kz::Money Stmt::currency(int col) const {
    kz::Money v;
    int16_t ind = 0;
    kzdatadc_mod::GetColumnCurrency(m_handle, int16_t(col), v, ind);
    return v;
}
kz::Date Stmt::date(int col) const {
    QString v;
    int16_t ind = 0;
    KZ_DB_GetColRaw(m_handle, int16_t(col), v, ind);
    if (ind == -1 || v.startsWith(QLatin1String(kzdatadc_mod::EmptyDateText()))) return kz::Date();
    // Only the first ten characters count, so "2024-03-05 10:15:00" gives 5 March 2024; text that
    // is no date gives the empty date instead of an error.
    return kz::Date::fromIsoText(v.left(10)).value_or(kz::Date());
}
bool Stmt::isNull(int col) const {
    QString v;
    int16_t ind = 0;
    KZ_DB_GetColRaw(m_handle, int16_t(col), v, ind);
    return ind == -1;
}

Stmt& Stmt::readToEnd() {
    // Only a speed hint: a statement not declared yet simply reads in batches.
    if (m_handle > 0) KZ_DB_SetReadToEnd(m_handle);
    return *this;
}

void Stmt::release() {
    // The handle is kept after release, so isDeclared() still answers true.
    if (!kzdatadc_mod::Connected || m_handle <= 0) return;
    kzmdlcon_MOD::CheckCallStatusWithRetry(KZ_DB_SetClosable(m_handle), kzmdlcon_MOD::ConnectionId, QString(), m_owner,
                                           0, DBMS);
}

void CommitWork() {
    if (kzmdlcon_MOD::ConnectionId == -1 || !kzdatadc_mod::Connected) return;
    do {
        kzmdlcon_MOD::CheckCallStatus(KZ_DB_ConnCommit(kzmdlcon_MOD::ConnectionId), kzmdlcon_MOD::ConnectionId, QString(),
                                      QString(), 0, DBMS, 0);
    } while (kzdatadc_mod::ErrorAction == kzdatadc_mod::ACT_REPEAT);
}

void WorkMark::set() {
    // The mark held before ends, its work kept, when no other mark came after it; otherwise it
    // stays as it is on the server, so that the later marks still stand.
    if (m_id != 0 && KZ_DB_MarkIsLast(m_id)) forget();
    // Cleared before connecting, so that if the connection fails with an error the object holds no
    // old mark.
    m_id = 0;
    kzcsgral_MOD::EnsureConnected();
    m_id = KZ_DB_SetMark(kzmdlcon_MOD::ConnectionId);
    // Counting starts with the mark itself; takenMark() moves only this starting point and leaves
    // the mark where it is.
    m_taken = KZ_DB_TakenCount();
}

bool WorkMark::stands() const { return m_id != 0 && KZ_DB_MarkStands(m_id); }

void WorkMark::takenMark() { m_taken = KZ_DB_TakenCount(); }

bool WorkMark::nothingTakenSince() const { return KZ_DB_TakenCount() == m_taken; }

void WorkMark::undo() {
    // The id is given up before the library is called, so the mark counts as ended even when the
    // check raises, and a second undo or forget does nothing.
    const uint64_t id = std::exchange(m_id, 0);
    if (id == 0 || !kzdatadc_mod::Connected || !KZ_DB_MarkStands(id)) return;
    kzmdlcon_MOD::CheckCallStatus(KZ_DB_UndoToMark(kzmdlcon_MOD::ConnectionId, id), kzmdlcon_MOD::ConnectionId,
                                  QString(), QString(), 0, DBMS, 0);
}

void WorkMark::forget() {
    const uint64_t id = std::exchange(m_id, 0);
    if (id != 0 && kzdatadc_mod::Connected) KZ_DB_ForgetMark(kzmdlcon_MOD::ConnectionId, id);
}

WorkStep::~WorkStep() {
    if (m_done) return;
    try {
        m_mark.undo();
    } catch (...) {
        // Undoing failed only with the connection: the program ends on that, and the server rolls
        // the open transaction back with it.
    }
}

void WorkStep::keep() {
    // Set before the mark is touched: should forget() raise, the destructor will not undo work the
    // caller chose to keep.
    m_done = true;
    m_mark.forget();
    m_hold.release();
}

void WorkStep::undo() {
    m_done = true;
    m_mark.undo();
    m_hold.release();
}

bool isWriteStatement(const QString& sql) {
    // Asked before every use of a frame's statement: no upper-cased copy, and the pattern only for
    // the few texts that can lock.
    const QStringView t = QStringView(sql).trimmed();
    for (const char* verb : {"INSERT", "UPDATE", "DELETE"})
        if (t.startsWith(QLatin1StringView(verb), Qt::CaseInsensitive)) return true;
    // A cheap test that spares plain reads the pattern. The pattern is anchored at the end:
    // "select A from T for update of A" locks, while a column named LAST_UPDATE passes this test
    // but does not match.
    if (!t.contains(QLatin1StringView("UPDATE"), Qt::CaseInsensitive)) return false;
    static const QRegularExpression forUpdate(QStringLiteral("FOR\\s+UPDATE(\\s+OF\\s+\\w+)?\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return forUpdate.match(t).hasMatch();
}

}  // namespace kz
