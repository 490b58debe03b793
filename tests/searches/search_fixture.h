#pragma once
// Rows of the registers for the searches' tests, and a fixture that keeps the main menu's count
// of open windows and leaves the program disconnected after each test (so the next one can
// empty the tables).
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "tests/harness/lists.h"

#include <QStringList>

namespace searchtest {

inline const QString kPrf = QStringLiteral("12.345.678/0001-95");
inline const QString kPrf2 = QStringLiteral("98.765.432/0001-98");

// INSERT of one row: columns and values in pairs, values already as SQL literals.
inline void insert(const QString& table, const QStringList& columnsAndValues) {
    QStringList columns, values;
    for (int i = 0; i + 1 < columnsAndValues.size(); i += 2) {
        columns << columnsAndValues[i];
        values << columnsAndValues[i + 1];
    }
    kztest::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), values.join(", ")));
}
inline QString q(const QString& text) { return "'" + QString(text).replace("'", "''") + "'"; }

class SearchDb : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;  // the main menu's count: closing a search ends nothing
    void SetUp() override {
        DbTest::SetUp();
    }
    void TearDown() override {
        EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
        kzdatadc_mod::EndDatabaseLibrary();
    }
};

}  // namespace searchtest
