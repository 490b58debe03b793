/*
 * Locks the rows of a control-number range with one statement and, if the wait times out, runs a
 * second one that skips locked rows to see which wanted forms it cannot get. Rows obtained add up
 * in m_taken across calls, which holdsAll() checks; m_held is rebuilt by each take() and supplies
 * the numbers why() prints.
 */
#include "printprograms/form/form_row_lock.h"

#include "runtime/text/kz_stdfu_format.h"

#include <QStringList>
#include <algorithm>

namespace kzprint {

FormRowLock::FormRowLock(const QString& owner, const QString& lockCursor, const QString& probeCursor, QString lockSql,
                         Bind bind)
    : m_lock(owner, lockCursor), m_probe(owner, probeCursor), m_lockSql(std::move(lockSql)), m_bind(std::move(bind)) {}

// Needs a non-empty list, because both iterators are dereferenced; take() returns early for an
// empty one. Controls 12, 10, 11 give {10, 12}.
std::pair<int32_t, int32_t> FormRowLock::range(const QList<FormKey>& forms) {
    const auto [low, high] = std::minmax_element(forms.begin(), forms.end(),
                                                 [](const FormKey& a, const FormKey& b) { return a.control < b.control; });
    return {low->control, high->control};
}

// True for an empty list, so takeRun() ends with Taken when the run has no rows.
bool FormRowLock::holdsAll(const QList<FormKey>& forms) const {
    return std::all_of(forms.begin(), forms.end(),
                       [this](const FormKey& f) { return m_taken.contains({f.taxpayer, f.control}); });
}

bool FormRowLock::take(const QList<FormKey>& forms) {
    m_held.clear();
    if (forms.isEmpty()) return true;
    const auto [first, last] = range(forms);
    m_lock.declare(true, m_lockSql);
    m_bind(m_lock, first, last);
    int16_t status = m_lock.tryFetchFirst();
    if (status != 103) {
        for (; status == 0; status = m_lock.fetchNext()) m_taken.insert({m_lock.trimmed(2, 20), m_lock.longValue(1)});
        m_lock.release();
        return true;
    }
    m_lock.release();
    // Held past the lock timeout: the forms taken at once now are the others (the probe takes
    // them); when the holder let go meanwhile, none is left out.
    QSet<std::pair<QString, int32_t>> free;
    m_probe.declare(true, m_lockSql + QStringLiteral(" SKIP LOCKED"));
    m_bind(m_probe, first, last);
    for (status = m_probe.fetchFirst(); status == 0; status = m_probe.fetchNext())
        free.insert({m_probe.trimmed(2, 20), m_probe.longValue(1)});
    m_probe.release();
    m_taken.unite(free);
    // Only wanted forms are named: with 10 and 12 wanted and just 11 locked elsewhere, m_held
    // stays empty and the take succeeds.
    for (const FormKey& f : forms)
        if (!free.contains({f.taxpayer, f.control})) m_held << f;
    return m_held.isEmpty();
}

QString FormRowLock::numbers(const QList<FormKey>& forms) {
    QStringList out;
    for (const FormKey& f : forms)
        out << kz_stdfu_mod::Format(int64_t(f.control), QStringLiteral("00000000;-0000000"));
    return out.join(QStringLiteral(", "));
}

QString FormRowLock::why(Outcome outcome) const {
    // Moving names no form: the last take() succeeded, but the run read after it contained others.
    if (outcome == Moving)
        return QStringLiteral("os formulários mudaram enquanto a impressão era preparada. Imprima de novo.");
    return (m_held.size() == 1 ? QStringLiteral("o formulário %1 está") : QStringLiteral("os formulários %1 estão"))
               .arg(numbers(m_held)) +
           QStringLiteral(" em uso por outra estação. Imprima de novo quando ela terminar.");
}

}  // namespace kzprint
