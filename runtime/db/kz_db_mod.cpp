/*
 * Opens a SQLite file into a pointer the caller owns and closes it again; a filled pointer is what
 * marks the database as open.
 */
#include "runtime/db/kz_db_mod.h"

#include "runtime/core/kz_error.h"

namespace kz_db_mod {

void OpenLocalDatabase(std::unique_ptr<kzplat::SqliteDb>& db, const QString& fileName, bool exclusive, bool readOnly,
                       const QString&) {
    if (db) return;
    auto opened = std::make_unique<kzplat::SqliteDb>();
    const QString name = fileName.trimmed();
    if (opened->open(name) != 0)
        kz::raiseError(3044, QStringLiteral("'%1' isn't a valid path or file. %2").arg(name, opened->errorText()));
    if (exclusive) opened->exec("PRAGMA locking_mode = EXCLUSIVE");
    if (readOnly) opened->exec("PRAGMA query_only = 1");
    db = std::move(opened);
}

void CloseLocalDatabase(std::unique_ptr<kzplat::SqliteDb>& db) {
    if (db) db->close();
    db.reset();
}

}  // namespace kz_db_mod
