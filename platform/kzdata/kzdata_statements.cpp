// The database layer's statements: declared once per cursor id and run, a read first as itself
// and through a cursor when it is large, with parameters given as text and columns read from the
// batch the client holds.
#include "platform/kzdata/kzdata_internal.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kzdata {

namespace internal {

// The statement holds r from here on, and the client stands on its first row at once. An empty
// result leaves row 0 equal to ntuples 0, which cell() reports as no data.
void Statement::takeResult(PGresult* r) {
    dropResult();
    result = r;
    row = 0;
    ntuples = PQntuples(r);
    nfields = PQnfields(r);
    g_counters.largestBatch = std::max(g_counters.largestBatch, ntuples);
}

}  // namespace internal

using namespace internal;

namespace {

// The SQL text upper-cased with quoted literals, quoted names and comments blanked out.
QString codeOnly(const QString& sql) {
    // Upper-casing once here lets the patterns in classify() be written in capitals only.
    QString out = sql.toUpper();
    QChar quote;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it and opens it again on the next character,
            // so 'it''s' is still blanked from end to end.
            if (c == quote) quote = QChar();
            // Characters are replaced by spaces, not removed, so the words on either side of a
            // literal cannot join into one.
            out[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('-') && i + 1 < out.size() && out[i + 1] == QLatin1Char('-')) {
            while (i < out.size() && out[i] != QLatin1Char('\n')) out[i++] = QLatin1Char(' ');
        }
    }
    return out;
}

// Decides how a statement may be run. Only a Read may be wrapped in a capped SELECT or declared as
// a cursor; whatever is not plainly a simple SELECT becomes Whole and runs as written. A query
// that starts with WITH is therefore Whole too.
void classify(Statement* s) {
    const QString code = codeOnly(s->sql);
    // Leading parentheses are stripped so that "((SELECT ..." is still seen as a SELECT.
    QString lead = code.trimmed();
    while (lead.startsWith(QLatin1Char('('))) lead = lead.mid(1).trimmed();
    // A SELECT that locks rows has to run as itself: PostgreSQL refuses FOR UPDATE or FOR SHARE in
    // a cursor declared WITH HOLD.
    static const QRegularExpression locking(QStringLiteral("\\bFOR\\s+(UPDATE|SHARE|NO\\s+KEY\\s+UPDATE|KEY\\s+SHARE)"));
    // SELECT ... INTO creates a table, so it can be neither a subquery nor a cursor's query.
    static const QRegularExpression into(QStringLiteral("\\bINTO\\b"));
    static const QRegularExpression select(QStringLiteral("^SELECT\\b"));
    static const QRegularExpression insert(QStringLiteral("^INSERT\\b"));
    // The write flag given at declaration wins over the text. The locking and INTO patterns search
    // the whole code, as those clauses come after the start.
    const bool read = !s->write && select.match(lead).hasMatch() && !locking.match(code).hasMatch() &&
                      !into.match(code).hasMatch();
    s->kind = read ? Kind::Read : Kind::Whole;
    s->insert = insert.match(lead).hasMatch();
}

// One counter serves all prefixes: with the counter at 4, "kzc" gives kzc5 and a following "kzd"
// gives kzd6.
std::string newServerName(const char* prefix) { return prefix + std::to_string(++st().nextServerName); }

// A statement that may not run: a misused declaration, or a parameter not set for this run.
bool readyToRun(Statement* s) {
    // Set by KZ_DB_Set_StmtCmdText when the cursor got a second, different text. It is not cleared
    // here, so each later run is refused with the same message.
    if (!s->misuse.isEmpty()) {
        fail(s->misuse, QStringLiteral("HY000"));
        return false;
    }
    if (!s->hasText) {
        fail(QStringLiteral("cursor %1 has no SQL text").arg(s->cursorId), QStringLiteral("HY000"));
        return false;
    }
    // Only the placeholders found in the text are checked; a value set for a higher parameter
    // number is ignored.
    for (int i = 0; i < s->paramCount; ++i)
        if (!s->given[i]) {
            fail(QStringLiteral("parameter %1 of cursor %2 was not set for this run").arg(i + 1).arg(s->cursorId),
                 QStringLiteral("07002"));
            return false;
        }
    // Without a usable connection, the answer of notConnected() decides whether the run goes on.
    return connectionUsable() || notConnected() == RC_OK;
}

// Parameters are set anew for every run; after a lock wait that ran out they stay for the repeat.
void ranWith(Statement* s, bool keepParameters = false) {
    // Only the marks are cleared. The values and null flags stay in place, which runRead() relies
    // on when it repeats a run through the cursor.
    if (!keepParameters) std::fill(s->given.begin(), s->given.end(), 0);
}

int16_t statementFailed(const RoundTrip& rt, const Opening& o, Statement* s) {
    const int index = rt.failed();
    failFromResult(rt.result(index), s->insert);
    // The serial is read before recover(), so that the comparison below is with the transaction
    // the statement failed in, whatever recovery does to the current one.
    const uint64_t txn = st().txnSerial;
    recover(rt, o);
    // A cursor declared by the failed exchange went with it.
    if (s->cursorOpen && s->cursorTxn == txn) {
        s->cursorOpen = false;
        s->cursorDone = true;
    }
    // failFromResult() above has set the native code. A row in use keeps the parameters marked as
    // given, so the caller can run the statement again without setting them.
    ranWith(s, st().error.native == NATIVE_ROW_IN_USE);
    return RC_ERROR;
}

// The number of rows a read may have and still be taken in one go. runWhole() asks for one more
// than this, and runRead() compares with it; both must use the same figure.
int plainLimit(const Statement* s) { return s->toEnd ? MaxBatch : PlainLimit; }

// Runs a statement whole: everything that writes or locks (and a read capped at a batch).
int16_t runWhole(Statement* s, bool capped) {
    auto& state = st();
    RoundTrip rt;
    const Opening o = open(rt, true, capped && s->kind == Kind::Read);
    std::string name = s->plainName;
    int prepare = -1;
    // The first run prepares and executes in the same round trip; later runs find the name and
    // send only the execution.
    if (name.empty()) {
        name = newServerName("kz");
        // The extra row tells a full result from a cut one: with a limit of 100 the server is
        // asked for 101, and 101 rows back mean there is more. The newline before the closing
        // parenthesis keeps a "--" comment at the end of the text from swallowing it.
        const QByteArray text =
            capped ? "SELECT * FROM (\n" + s->text + "\n) AS kz_q LIMIT " + QByteArray::number(plainLimit(s) + 1) : s->text;
        prepare = rt.prepare(name, text);
    }
    const int run = rt.prepared(name, s);
    closeSavepoint(rt, o);
    if (!rt.run()) return RC_ERROR;
    settle(rt, o);
    // Done before the failure check: a prepared statement outlives a rollback in PostgreSQL, so
    // its name is worth keeping even when the execution after it failed. If the prepare itself
    // failed, the name stays empty and the next run prepares again.
    if (prepare >= 0 && rt.ok(prepare)) s->plainName = name;
    if (rt.failed() >= 0) return statementFailed(rt, o, s);
    PGresult* r = rt.take(run);
    const char* n = PQcmdTuples(r);
    // PQcmdTuples gives an empty string for commands that have no row count, which counts as 0.
    s->rowCount = (n && *n) ? std::atoi(n) : 0;
    s->takeResult(r);
    // A capped read leaves the transaction's write mark alone. Whole covers locking reads as well,
    // so these set it too.
    if (s->kind == Kind::Whole) {
        state.txnWrites = true;
        ++state.taken;
    }
    ranWith(s);
    return RC_OK;
}

// The size of the batch after one of `last` rows, from the width of the rows just fetched.
int nextBatchSize(const Statement* s, int last) {
    // The width is measured on the first row only and taken as typical. Three columns of 10 bytes
    // each count as 3 * (10 + 17) = 81 bytes.
    int rowBytes = 0;
    if (s->ntuples > 0)
        for (int f = 0; f < s->nfields; ++f) rowBytes += PQgetlength(s->result, 0, f) + 17;  // value, NUL, slot
    // With no row to measure, the width sets no bound.
    const int byWidth = rowBytes > 0 ? BatchBytes / rowBytes : MaxBatch;
    // The batch grows by BatchGrowth from one fetch to the next until the row width or MaxBatch
    // stops it. FirstFetch is applied last, so very wide rows still come at least that many at a
    // time.
    return std::max(FirstFetch, std::min({last * BatchGrowth, byWidth, MaxBatch}));
}

// Reads through the statement's own cursor, held over commits, with the first batch in the same
// round trip as the DECLARE.
int16_t runCursor(Statement* s) {
    auto& state = st();
    queueClose(s);  // a cursor still open from the last run goes first
    RoundTrip rt;
    const Opening o = open(rt, true);
    // The cursor name is part of the prepared DECLARE text, so it is chosen once and kept for as
    // long as that prepared statement is used.
    if (s->cursorName.empty()) s->cursorName = newServerName("kzc");
    std::string name = s->declareName;
    int prepare = -1;
    if (name.empty()) {
        name = newServerName("kzd");
        prepare = rt.prepare(name, "DECLARE " + QByteArray::fromStdString(s->cursorName) +
                                       " NO SCROLL CURSOR WITH HOLD FOR\n" + s->text);
    }
    const int declare = rt.prepared(name, s);
    const int fetch = rt.text("FETCH FORWARD " + std::to_string(FirstFetch) + " FROM " + s->cursorName);
    closeSavepoint(rt, o);
    if (!rt.run()) return RC_ERROR;
    settle(rt, o);
    if (prepare >= 0 && rt.ok(prepare)) s->declareName = name;
    // Recorded before the failure check: if the DECLARE went through and the FETCH failed,
    // statementFailed() must find the cursor open in this transaction to mark it gone.
    if (rt.ok(declare)) {
        s->cursorOpen = true;
        s->cursorDone = false;
        s->cursorTxn = state.txnSerial;
        s->cursorTaken = ++state.taken;
        ++g_counters.cursors;
    }
    if (rt.failed() >= 0) return statementFailed(rt, o, s);
    s->takeResult(rt.take(fetch));
    // For a read through the cursor this is the size of the first batch, not of the whole result;
    // fetchMore() does not add to it.
    s->rowCount = s->ntuples;
    s->nextBatch = nextBatchSize(s, FirstFetch);
    // Fewer rows than asked for means the end was reached, so the cursor can go while the rows are
    // still read from the client's copy. An exactly full batch leaves it open, as more may follow.
    if (s->ntuples < FirstFetch) queueClose(s);
    ranWith(s);
    return RC_OK;
}

// A read: first as itself, capped one row past a batch (one round trip on a cached plan); a
// result larger than that is discarded unread and read through a cursor, now and from then on.
int16_t runRead(Statement* s) {
    // Once found large, the statement goes straight to the cursor and saves the capped attempt.
    if (!s->large) {
        const int16_t rc = runWhole(s, true);
        // More rows than the limit can only be the extra one asked for by runWhole(); a result of
        // exactly the limit is complete and is kept.
        if (rc != RC_OK || s->ntuples <= plainLimit(s)) return rc;
        s->dropResult();
        s->large = true;
        // The successful capped run has just cleared these marks. They are set again so that,
        // should the cursor's run end on a row in use, statementFailed() leaves the parameters
        // given for the repeat.
        for (int i = 0; i < s->paramCount; ++i) s->given[i] = 1;  // the same run, through the cursor
    }
    return runCursor(s);
}

// Replaces the batch held with the next one from the open cursor. On failure the old batch stays,
// with the row past its end as KZ_DB_StmtFetchNext left it.
int16_t fetchMore(Statement* s) {
    RoundTrip rt;
    const Opening o = open(rt, false);
    const int batch = s->nextBatch;
    const int fetch = rt.text("FETCH FORWARD " + std::to_string(batch) + " FROM " + s->cursorName);
    if (!rt.run()) return RC_ERROR;
    settle(rt, o);
    if (!rt.ok(fetch)) {
        failFromResult(rt.result(rt.failed()));
        return RC_ERROR;
    }
    s->takeResult(rt.take(fetch));
    s->nextBatch = nextBatchSize(s, batch);
    // The test is against the size asked for in this fetch, not the new nextBatch. When the rows
    // ran out exactly at the end of the last batch, this fetch brings none, and the caller gets
    // RC_NO_DATA.
    if (s->ntuples < batch) queueClose(s);
    return s->ntuples > 0 ? RC_OK : RC_NO_DATA;
}

// Common end of the KZ_DB_Set calls. Parameters count from 1 and travel as text; a null is stored
// as an empty string with its flag set, and the flag makes parameterValues() send a null pointer.
int16_t setValue(int16_t h, int16_t param, std::string value, bool isNull = false) {
    Statement* s = stmt(h);
    if (!s || param < 1) return fail(QStringLiteral("invalid statement or parameter"), QStringLiteral("HY000"), 0);
    // Parameters may be set in any order: setting number 3 first makes room for three, with 1 and
    // 2 still marked as not given.
    if (int(s->values.size()) < param) {
        s->values.resize(param);
        s->given.resize(param, 0);
        s->nulls.resize(param, 0);
    }
    s->values[param - 1] = std::move(value);
    s->given[param - 1] = 1;
    s->nulls[param - 1] = isNull;
    return RC_OK;
}

// The one way to the current row's values, shared by the KZ_DB_GetCol calls. The indicator is -1
// both for a null and for no row or column; rc tells them apart, RC_OK for a null and RC_NO_DATA
// otherwise. The pointer leads into the held result and is valid only until that result is
// replaced or dropped.
const char* cell(int16_t h, int16_t column, int16_t& indicator, int16_t* rc) {
    Statement* s = stmt(h);
    indicator = 0;
    if (!s || !s->result || s->row < 0 || s->row >= s->ntuples || column < 1 || column > s->nfields) {
        *rc = RC_NO_DATA;
        indicator = -1;
        return nullptr;
    }
    *rc = RC_OK;
    if (PQgetisnull(s->result, s->row, column - 1)) {
        indicator = -1;
        return nullptr;
    }
    return PQgetvalue(s->result, s->row, column - 1);
}

// The plain form the server sends for its integer columns (a sign, then up to nine digits) read
// directly, as std::atoi and std::atol read it; false for any other text.
bool plainWholeNumber(const char* v, int32_t& value) {
    // Steps over a minus sign; a plus sign or a leading space is left to the slower conversion.
    const char* p = v + (*v == '-');
    int32_t n = 0;
    int digits = 0;
    // Nine digits reach 999999999 at most, which fits 32 bits, so the sum cannot overflow.
    for (; *p >= '0' && *p <= '9' && digits < 9; ++p, ++digits) n = n * 10 + (*p - '0');
    // A tenth digit, a decimal point or any other trailing character ends here, as do an empty
    // text and a lone sign. "-42" passes with n = 42, while "1234567890" and "12.5" go back to the
    // caller's atoi or atol.
    if (*p != '\0' || digits == 0) return false;
    value = *v == '-' ? -n : n;
    return true;
}

// Of a column binding only the length is kept, as the default cut for KZ_DB_GetColStr; 0 means no
// cut.
int16_t bindCol(int16_t h, int16_t column, int32_t length) {
    Statement* s = stmt(h);
    if (!s || column < 1) return RC_ERROR;
    if (int(s->colLength.size()) < column) s->colLength.resize(column, 0);
    s->colLength[column - 1] = length;
    s->bound = true;
    return RC_OK;
}

// Parameter bindings only have their handle checked. Nothing is recorded, since the values are
// sent as text, and the statement does not count as bound through them.
int16_t bindParm(int16_t h) { return stmt(h) ? RC_OK : RC_ERROR; }

}  // namespace

// Turns each ? outside quotes into PostgreSQL's numbered form, from left to right: A = ? AND B =
// '?' AND C = ? becomes A = $1 AND B = '?' AND C = $2, with a count of 2.
QString rewritePlaceholders(const QString& sql, int* count) {
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    if (count) *count = n;
    return out;
}

// The handle is written only when the cursor id is known; otherwise the caller's variable keeps
// its value.
int16_t KZ_DB_StmtIsDef(int16_t, const QString& cursorId, int16_t& statement) {
    auto it = st().byCursor.constFind(cursorId);
    if (it == st().byCursor.constEnd()) return 0;
    statement = it.value();
    return 1;
}

int16_t KZ_DB_Declare_StmtEx(int16_t, const QString& owner, const QString& cursorId, const QString&,
                             int16_t writeFlag, int16_t& statement) {
    auto& s = st();
    clearError();
    if (!connectionUsable()) return notConnected();
    // One SQL text per cursor id and run: a second declaration is a fault of the program.
    if (s.byCursor.contains(cursorId))
        return fail(QStringLiteral("cursor %1 is already declared in this run").arg(cursorId), QStringLiteral("HY000"));
    auto rec = std::make_unique<Statement>();
    rec->owner = owner;
    rec->cursorId = cursorId;
    // Has to be known before the SQL text is set, because classify() reads it then.
    rec->write = writeFlag != 0;
    s.statements.push_back(std::move(rec));
    // The handle is the position counted from 1: the first statement in an empty list gets 1.
    statement = static_cast<int16_t>(s.statements.size());
    s.byCursor.insert(cursorId, statement);
    ++g_counters.declarations;
    return RC_OK;
}

int16_t KZ_DB_Set_StmtCmdText(int16_t h, const QString& sql) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    if (s->hasText) {
        // Setting the same text again is harmless and keeps the prepared names, so callers may
        // repeat the call before each run. The comparison is with the text as given, before the
        // placeholders were rewritten.
        if (s->sql == sql) return RC_OK;
        // Callers need not check this call: the statement then refuses to run, saying why.
        s->misuse = QStringLiteral("cursor %1 is declared in this run with another SQL text: %2").arg(s->cursorId, s->sql);
        return fail(s->misuse, QStringLiteral("HY000"));
    }
    s->sql = sql;
    s->hasText = true;
    int count = 0;
    s->text = rewritePlaceholders(sql, &count).toUtf8();
    s->paramCount = count;
    // Grown but never shrunk, since parameters may have been set before the text was known.
    if (int(s->values.size()) < count) {
        s->values.resize(count);
        s->given.resize(count, 0);
        s->nulls.resize(count, 0);
    }
    classify(s);
    return RC_OK;
}

QString KZ_DB_StmtCmdText(int16_t h) {
    const Statement* s = stmt(h);
    return s ? s->sql : QString();
}

// Tells of column bindings only; a caller can use it to bind the columns once.
int16_t KZ_DB_StmtIsBound(int16_t h) {
    Statement* s = stmt(h);
    return s && s->bound ? 1 : 0;
}

int16_t KZ_DB_BindParmCharEx(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int32_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindParmShort(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindParmLong(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindParmDouble(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindParmDate(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindColCharEx(int16_t h, int16_t column, int16_t, int32_t length, int16_t) { return bindCol(h, column, length); }
// Only character columns carry a length. The other types pass 0, so their text is not cut when
// read as a string.
int16_t KZ_DB_BindColShort(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }
int16_t KZ_DB_BindColLong(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }
int16_t KZ_DB_BindColDouble(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }
int16_t KZ_DB_BindColDate(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }
int16_t KZ_DB_BindColDateTime(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }

// The value is sent whole; the length argument is not applied.
int16_t KZ_DB_SetStr(int16_t h, int16_t param, const QString& value, int32_t, int16_t) {
    return setValue(h, param, value.toStdString());
}
int16_t KZ_DB_SetInt(int16_t h, int16_t param, int16_t value, int16_t) { return setValue(h, param, std::to_string(value)); }
int16_t KZ_DB_SetLong(int16_t h, int16_t param, int32_t value, int16_t) { return setValue(h, param, std::to_string(value)); }
int16_t KZ_DB_SetDouble(int16_t h, int16_t param, double value, int16_t) {
    char buf[64];
    // Fifteen significant digits are what a double holds reliably, so 0.1 is sent as 0.1 and not
    // as 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return setValue(h, param, buf);
}
int16_t KZ_DB_SetDecimal(int16_t h, int16_t param, const QString& decimalText, int16_t) {
    return setValue(h, param, decimalText.trimmed().toStdString());
}
int16_t KZ_DB_SetNull(int16_t h, int16_t param) { return setValue(h, param, std::string(), true); }

int16_t KZ_DB_StmtFetchFirst(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    // Checked before the old result is dropped, so a refused call leaves the rows being read in
    // place.
    if (busyRefused()) return RC_ERROR;
    // Dropped before the readiness check: a run refused there must not leave the last run's rows
    // to be read as its own.
    s->dropResult();
    if (!readyToRun(s)) return RC_ERROR;
    const int16_t rc = s->kind == Kind::Read ? runRead(s) : runWhole(s, false);
    // Called after a failed run as well as a good one.
    armIdleEnd();
    if (rc != RC_OK) return rc;
    return s->ntuples > 0 ? RC_OK : RC_NO_DATA;
}

int16_t KZ_DB_StmtFetchNext(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    if (!s->result) return RC_NO_DATA;
    // Rows already held are served without the server, so this works even while another statement
    // waits for its answer.
    if (s->row + 1 < s->ntuples) {
        ++s->row;
        return RC_OK;
    }
    // Refused before the row moves, so the current row can still be read and the call repeated.
    if (s->cursorOpen && !s->cursorDone && busyRefused()) return RC_ERROR;
    // From here cell() reports no data, also when the fetch below fails. A new batch sets the row
    // back to 0.
    s->row = s->ntuples;  // past the last row held
    if (!s->cursorOpen || s->cursorDone) return RC_NO_DATA;
    if (!connectionUsable()) return notConnected();
    const int16_t rc = fetchMore(s);
    armIdleEnd();
    return rc;
}

// Runs as KZ_DB_StmtFetchFirst does, except that an empty result is RC_OK here. The first row is
// already the current one afterwards, so KZ_DB_StmtFetchNext moves to the second.
int16_t KZ_DB_StmtExecute(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    if (busyRefused()) return RC_ERROR;
    s->dropResult();
    if (!readyToRun(s)) return RC_ERROR;
    const int16_t rc = s->kind == Kind::Read ? runRead(s) : runWhole(s, false);
    armIdleEnd();
    return rc;
}

int32_t KZ_DB_StmtRowCount(int16_t h) {
    Statement* s = stmt(h);
    return s ? s->rowCount : 0;
}

int16_t KZ_DB_GetColStr(int16_t h, int16_t column, QString& value, int32_t maxChars, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    value = v ? QString::fromUtf8(v) : QString();
    if (!v) return rc;
    Statement* s = stmt(h);
    int32_t limit = maxChars;
    // The caller's limit comes first, and the bound length stands in when it is 0 or less. With a
    // bound length of 5, "ABCDEFG" is returned as "ABCDE". The limit counts QString's UTF-16
    // units, not bytes, and the indicator does not show the cut.
    if (limit <= 0 && s && column >= 1 && column <= int(s->colLength.size())) limit = s->colLength[column - 1];
    if (limit > 0 && value.size() > limit) value.truncate(limit);
    return rc;
}

// The value without any cut, even when the column was bound with a length.
int16_t KZ_DB_GetColRaw(int16_t h, int16_t column, QString& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    value = v ? QString::fromUtf8(v) : QString();
    return rc;
}

// Hands out the result's own memory without a copy. The caller must be done with it before the
// next run, close or fetch, which may replace the batch.
int16_t KZ_DB_GetColChars(int16_t h, int16_t column, const char*& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    value = cell(h, column, indicator, &rc);
    return rc;
}

int16_t KZ_DB_GetColInt(int16_t h, int16_t column, int16_t& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    int32_t n = 0;
    // A null or a missing row gives 0; only the indicator and the return code tell it from a
    // stored zero.
    value = !v ? int16_t(0) : plainWholeNumber(v, n) ? static_cast<int16_t>(n) : static_cast<int16_t>(std::atoi(v));
    return rc;
}

int16_t KZ_DB_GetColLong(int16_t h, int16_t column, int32_t& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    int32_t n = 0;
    value = !v ? 0 : plainWholeNumber(v, n) ? n : static_cast<int32_t>(std::atol(v));
    return rc;
}

int16_t KZ_DB_GetColDouble(int16_t h, int16_t column, double& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    value = v ? std::strtod(v, nullptr) : 0.0;
    return rc;
}

int16_t KZ_DB_ColCount(int16_t h) {
    Statement* s = stmt(h);
    // The count is known as soon as a result is held, even one with no rows.
    return s && s->result ? static_cast<int16_t>(PQnfields(s->result)) : 0;
}

// Lets go of the rows and the cursor but keeps the text and the prepared names, so the statement
// can run again without being declared or prepared anew.
int16_t KZ_DB_SetClosable(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    s->dropResult();
    queueClose(s);
    armIdleEnd();
    return RC_OK;
}

int16_t KZ_DB_StmtClose(int16_t h) { return KZ_DB_SetClosable(h); }

int16_t KZ_DB_SetReadToEnd(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    // A second call changes nothing, so the prepared statement is not thrown away again.
    if (s->toEnd || s->kind != Kind::Read) return RC_OK;
    // Its capped text is prepared anew with the higher cap; whether it is large is found again.
    s->toEnd = true;
    // An empty name makes the next runWhole() prepare the text under a new one, with plainLimit()
    // now giving MaxBatch.
    s->plainName.clear();
    s->large = false;
    return RC_OK;
}

}  // namespace kzdata
