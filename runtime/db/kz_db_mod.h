#pragma once
// Opening and closing a local database file (the desktop database engine is SQLite here).
#include "platform/sqlite/sqlite_db.h"

#include <QString>
#include <memory>

namespace kz_db_mod {

// Opens the file (name trimmed) into db when db holds no database; an exclusive open keeps other
// connections out, a read-only one refuses writes. The connect text has no meaning for this
// engine and is accepted as given. A file that cannot be opened raises its error.
void OpenLocalDatabase(std::unique_ptr<kzplat::SqliteDb>& db, const QString& fileName, bool exclusive, bool readOnly,
                       const QString& connect = QString());
// Closes the database and empties db.
void CloseLocalDatabase(std::unique_ptr<kzplat::SqliteDb>& db);

}  // namespace kz_db_mod
