#pragma once
// Holds PP_INICIALIZA.
// The start-up data fix-up run when a municipality is activated: blank yes/no flags of the
// payment documents (all municipalities) become "NAO", and a municipality listed in the table of
// connection settings gets that row's values in its record's connection columns. One commit at
// the end covers all of it.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <QVector>
#include <cstdint>

// A procedure object: creating it is the call (PP_INICIALIZA{code};).
class PP_INICIALIZA : public kz::Procedure {
public:
    // One row of the table of connection settings: a municipality code (masked CNPJ) and the six
    // values of the record's connection columns.
    struct ConnectionRow {
        QString key;
        QString db, srvip, srvnom, dbname, dbusr, dbsnh;
    };

    // The table is deployment data, read from a file beside the program; tests may name another.
    explicit PP_INICIALIZA(const QString& municipalityCode, const QString& settingsFile = DefaultSettingsFile());

    // The file beside the program.
    static QString DefaultSettingsFile();
    // Reads the table: one row per line, ";" between the key and the six values, blank lines and
    // lines starting with "#" skipped, values cut to their columns' widths. A missing file is an
    // empty table.
    static QVector<ConnectionRow> LoadSettings(const QString& file);

private:
    void repairFlag(const QString& column, const QString& selectId, const QString& updateId);
    void applyConnectionRow(int rowNumber, const ConnectionRow& row, const QString& code);
};
