// Holds PP_INICIALIZA.
#include "menu/startup_fixup.h"

#include "menu/menu_proc.h"
#include "runtime/core/kz_stdfu_mod.h"

#include <QFile>
#include <QTextStream>

using menuproc::RTrim;

namespace {
const QString kOwner = QStringLiteral("PP_INICIALIZA");
// Has the 18 characters of a masked code, so the length test in the constructor would let it
// through without a comparison of its own.
const QString kAllZeroCode = QStringLiteral("00.000.000/0000-00");
}  // namespace

QString PP_INICIALIZA::DefaultSettingsFile() {
    return kz_stdfu_mod::ProgramFolder() + QStringLiteral("/PRFCONEX.CSV");
}

QVector<PP_INICIALIZA::ConnectionRow> PP_INICIALIZA::LoadSettings(const QString& file) {
    QVector<ConnectionRow> rows;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // A short line is filled up to seven fields so that the reads by index below stay in
        // range; fields after the seventh are ignored. "A;B" gives key A, db B and five empty
        // values.
        QStringList v = line.split(QLatin1Char(';'));
        while (v.size() < 7) v << QString();
        const auto value = [&](int i, int width) { return v.at(i).trimmed().left(width); };
        rows.push_back({value(0, 20), value(1, 10), value(2, 15), value(3, 15), value(4, 15), value(5, 15),
                        value(6, 20)});
    }
    return rows;
}

// Repairs both flag columns first, then looks for the municipality's row, and commits once even
// when no row matches. EndCall is reached on both paths, with or without a valid code.
PP_INICIALIZA::PP_INICIALIZA(const QString& municipalityCode, const QString& settingsFile) {
    kz_Init_all();
    const QString code = municipalityCode;
    // A CPF, an empty code and the all-zero code are no municipality: nothing is touched.
    if (code.trimmed().size() == 18 && RTrim(code) != kAllZeroCode) {
        repairFlag(QStringLiteral("rec_canc"), QStringLiteral("P03242"), QStringLiteral("P03243"));
        repairFlag(QStringLiteral("rec_dva"), QStringLiteral("P03244"), QStringLiteral("P03245"));

        const QVector<ConnectionRow> table = LoadSettings(settingsFile);
        // The first row with the code wins and later duplicates are not looked at. The position
        // counts from 1 and selects the statement ids, so the order of the lines in the file
        // matters.
        for (int i = 0; i < table.size(); ++i) {
            if (RTrim(code) == RTrim(table.at(i).key)) {
                applyConnectionRow(i + 1, table.at(i), code);
                break;
            }
        }
        kz::CommitWork();
    }
    EndCall();
}

// Walks the rows whose flag is blank and updates them one by one through prf_cod and rec_doc,
// while the select stays open. A NULL flag is not picked up, because its length is NULL and not 0.
void PP_INICIALIZA::repairFlag(const QString& column, const QString& selectId, const QString& updateId) {
    kz::Stmt select(kOwner, selectId);
    select.declare(true, [&] {
        // A column name cannot be bound as a parameter, so it is put into the SQL text itself;
        // column must therefore be a fixed name from the code, as both calls in the constructor
        // pass.
        return QStringLiteral(" SELECT %1, rec_doc, prf_cod FROM RECTRN01 WHERE (char_length(trim(trailing ' ' "
                              " from %1))=0) ORDER BY prf_cod, rec_doc  FOR UPDATE OF RECTRN01 ")
            .arg(column);
    });
    // Only the status 101 ends the loop.
    for (int16_t st = select.fetchFirst(); st != 101; st = select.fetchNext()) {
        QString flag = select.trimmed(1, 3);
        const QString doc = select.trimmed(2, 10);
        const QString prf = select.trimmed(3, 20);
        if (!flag.isEmpty()) continue;
        flag = QStringLiteral("NAO");
        kz::Stmt update(kOwner, updateId);
        update.declare(true, [&] {
            return QStringLiteral(" UPDATE RECTRN01 SET %1=?  WHERE prf_cod = ? AND rec_doc = ? ").arg(column);
        });
        // The order differs from the select's: there the document is column 2 and prf_cod column
        // 3, here prf_cod is parameter 2 and the document parameter 3.
        update.setText(1, flag).setText(2, prf).setText(3, doc);
        update.execute();
        update.release();
    }
    select.release();
}

// Row 1 uses P03246 to select and P03247 to update, following on from the ids the flag repairs
// use.
void PP_INICIALIZA::applyConnectionRow(int rowNumber, const ConnectionRow& row, const QString& code) {
    // Each row of the table has its own pair of statements.
    kz::Stmt select(kOwner, QStringLiteral("P0324%1").arg(2 * rowNumber + 4));
    select.declare(true, [] {
        return QStringLiteral(" SELECT prf_db, prf_srvip, prf_srvnom, prf_dbname, prf_dbusr, prf_dbsnh, prf_cod FROM "
                              "  ADMTRN01 WHERE prf_cod = ?  FOR UPDATE OF ADMTRN01 ");
    });
    select.setText(1, code.left(20));
    // A municipality without a record is left alone: nothing is inserted.
    if (select.fetchFirst() != 101) {
        const QString prf = select.trimmed(7, 20);
        kz::Stmt update(kOwner, QStringLiteral("P0324%1").arg(2 * rowNumber + 5));
        update.declare(true, [] {
            return QStringLiteral(" UPDATE ADMTRN01 SET prf_db=?, prf_srvip=?, prf_srvnom=?, prf_dbname=?, prf_dbusr=?, "
                                  "  prf_dbsnh=?  WHERE prf_cod = ? ");
        });
        // All six columns are overwritten, so a value left empty in the table replaces what the
        // record held.
        update.setText(1, row.db).setText(2, row.srvip).setText(3, row.srvnom).setText(4, row.dbname);
        update.setText(5, row.dbusr).setText(6, row.dbsnh).setText(7, prf);
        update.execute();
        update.release();
    }
    select.release();
}
