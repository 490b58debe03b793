#pragma once
// A clerk's own user for tests of files the program may not read. No file mode keeps root from
// reading, so when the tests run as root the reader runs as the user nobody: a program started
// under that user, or this process with its effective user switched for a while.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace kztest {

inline constexpr uid_t Nobody = 65534;
inline constexpr gid_t NoGroup = 65534;

inline bool runningAsRoot() { return ::geteuid() == 0; }

// For a started program, in its child process before the program runs: it becomes nobody when
// the tests run as root (and ends at once, with status 126, when it cannot).
inline void becomeNobodyInChild() {
    if (::geteuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(NoGroup, NoGroup, NoGroup) != 0 ||
        ::setresuid(Nobody, Nobody, Nobody) != 0)
        ::_exit(126);
}

// While it lives, this process opens and reads files as nobody does (when it runs as root). A
// switch that fails halfway puts back what it switched: the tests after it run as before.
class AsNobody {
public:
    AsNobody() {
        if (!runningAsRoot()) return;
        if (::setresgid(gid_t(-1), NoGroup, gid_t(-1)) != 0) return;
        if (::setresuid(uid_t(-1), Nobody, uid_t(-1)) != 0) {
            [[maybe_unused]] const int gid = ::setresgid(gid_t(-1), m_group, gid_t(-1));
            return;
        }
        m_switched = true;
    }
    ~AsNobody() {
        if (!m_switched) return;
        [[maybe_unused]] const int uid = ::setresuid(uid_t(-1), 0, uid_t(-1));
        [[maybe_unused]] const int gid = ::setresgid(gid_t(-1), m_group, gid_t(-1));
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    // False when the tests run as root and the switch failed.
    bool ok() const { return m_switched || !runningAsRoot(); }

private:
    gid_t m_group = ::getegid();  // the group to go back to
    bool m_switched = false;
};

// Gives the folder and all it holds to nobody (when the tests run as root), as a clerk's working
// folder is the clerk's own. False when a file could not be given.
inline bool giveToNobody(const QString& folder) {
    if (!runningAsRoot()) return true;
    bool ok = ::lchown(QFile::encodeName(folder).constData(), Nobody, NoGroup) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) ok = ::lchown(QFile::encodeName(it.next()).constData(), Nobody, NoGroup) == 0 && ok;
    return ok;
}

}  // namespace kztest
