#pragma once
// The forms (rows of FRMTRN02) a print run is about to print, taken before its first page: locked
// on the run's connection, waiting at most the lock timeout for a form another station holds,
// until the run commits what it writes into them. A form whose row another station holds is
// never printed: the run prints nothing and names it.
//
//   FormRowLock lock(owner, "R02686", "R02687", lockSql, bind);
//   for (;;) {                          // the run as it stands, until every form of it is taken
//       keys = ...read the run...;
//       if (lock.holdsAll(keys)) break;
//       if (!lock.take(keys)) ...lock.held() names the forms held elsewhere; print nothing
//   }
#include "runtime/db/kz_stmt.h"

#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

namespace kzprint {

// A form of the municipality: its taxpayer (right-trimmed) and its control number.
struct FormKey {
    QString taxpayer;
    int32_t control = 0;
    bool operator==(const FormKey&) const = default;
};

class FormRowLock {
public:
    // Sets the parameters of the lock statement for the control numbers first to last.
    using Bind = std::function<void(kz::Stmt&, int32_t first, int32_t last)>;

    // lockSql selects cfc_ctr and usr_cnpj of the forms to take (of the run's control range)
    // and ends in "FOR UPDATE OF FRMTRN02"; the same text with SKIP LOCKED finds, after a take
    // that failed, which forms another station holds.
    FormRowLock(const QString& owner, const QString& lockCursor, const QString& probeCursor, QString lockSql, Bind bind);

    // Whether every one of the forms is taken already.
    bool holdsAll(const QList<FormKey>& forms) const;
    // Takes the forms the lock statement selects between the lowest and the highest control
    // number of forms. False when one stayed held by another station past the lock timeout:
    // held() then names those of forms that are.
    bool take(const QList<FormKey>& forms);
    const QList<FormKey>& held() const { return m_held; }

    // The forms' control numbers written with 8 digits, "00000010, 00000011".
    static QString numbers(const QList<FormKey>& forms);
    // "o formulário 00000012 está", "os formulários 00000012, 00000013 estão".
    static QString formsAre(const QList<FormKey>& forms);

private:
    static std::pair<int32_t, int32_t> range(const QList<FormKey>& forms);

    kz::Stmt m_lock;
    kz::Stmt m_probe;
    QString m_lockSql;
    Bind m_bind;
    QSet<std::pair<QString, int32_t>> m_taken;
    QList<FormKey> m_held;
};

}  // namespace kzprint
