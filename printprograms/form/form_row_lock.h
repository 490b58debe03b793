#pragma once
// The forms (rows of FRMTRN02) a print run is about to print, taken before its first page: locked
// on the run's connection, waiting at most the lock timeout for a form another station holds,
// until the run keeps them and commits what it wrote into them, or gives them back (also when
// the lock goes without keep()). A form whose row another station holds is never printed: the
// run prints nothing and names it.
//
//   FormRowLock lock(owner, "R02686", "R02687", lockSql, bind);
//   std::vector<Form> run;
//   const auto taken = lock.takeRun(run, readTheRun, keyOfAForm);
//   if (taken != FormRowLock::Taken) ...lock.giveBack(), print nothing, say lock.why(taken)
//   ...print, write into the forms; lock.keep(); kz::CommitWork();
#include "runtime/db/kz_stmt.h"

#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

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

    enum Outcome {
        Taken,   // every form of the run is taken
        Held,    // another station held a form past the lock timeout: held() names them
        Moving,  // the run kept changing while its forms were taken
    };
    // Reads the run (read() gives its rows as they stand, keyOf the form of a row) and takes its
    // forms, then reads it again, until every form it holds is taken: a form released or moved
    // between the read and the take is read again under the lock.
    template <typename Row, typename Read, typename KeyOf>
    Outcome takeRun(std::vector<Row>& rows, Read read, KeyOf keyOf) {
        for (int round = 0;; ++round) {
            rows = read();
            QList<FormKey> keys;
            for (const Row& row : rows) keys.push_back(keyOf(row));
            if (holdsAll(keys)) return Taken;
            if (round == 3) return Moving;
            if (!take(keys)) return Held;
        }
    }
    // Why a run that was not taken prints nothing, for the user.
    QString why(Outcome outcome) const;

    // Gives the forms taken back, with what was written into them since the lock was made; the
    // connection's earlier work stays.
    void giveBack() { m_taking.undo(); }
    // Keeps the forms and what was written into them, for the commit that follows.
    void keep() { m_taking.keep(); }

    // Whether every one of the forms is taken already.
    bool holdsAll(const QList<FormKey>& forms) const;
    // Takes the forms the lock statement selects between the lowest and the highest control
    // number of forms. False when one stayed held by another station past the lock timeout:
    // held() then names those of forms that are.
    bool take(const QList<FormKey>& forms);
    const QList<FormKey>& held() const { return m_held; }

    // The forms' control numbers written with 8 digits, "00000010, 00000011".
    static QString numbers(const QList<FormKey>& forms);

private:
    static std::pair<int32_t, int32_t> range(const QList<FormKey>& forms);

    kz::WorkStep m_taking;
    kz::Stmt m_lock;
    kz::Stmt m_probe;
    QString m_lockSql;
    Bind m_bind;
    QSet<std::pair<QString, int32_t>> m_taken;
    QList<FormKey> m_held;
};

}  // namespace kzprint
