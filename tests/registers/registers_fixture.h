#pragma once
// Rows and helpers for the tests of the registers of activity codes, service takers and postal
// codes: a municipality, cities, postal codes, takers and taxpayers, and the open record windows.
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/db/kz_db.h"
#include "runtime/app/kz_disp_mod.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace regtest {

inline const QString kPrf = QStringLiteral("12.345.678/0001-95");

inline void addMunicipality(int32_t cep = 0) {
    kztest::exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_cep) VALUES ('%1', 'PREFEITURA DE TESTE', %2)")
                     .arg(kPrf)
                     .arg(cep));
}
inline void addCity(int32_t code, const QString& name, const QString& uf) {
    kztest::exec(QStringLiteral("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (%1, '%2', '%3')").arg(code).arg(name, uf));
}
inline void addPostalCode(int32_t code, int32_t city, int16_t ddd = 11) {
    kztest::exec(QStringLiteral("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_ddd, cep_cep, cep_cid, cep_uf) "
                                "VALUES (%1, %2, %3, 'T', 'C', 'U')")
                     .arg(code)
                     .arg(city)
                     .arg(ddd));
}

// Types characters the test library cannot (accented letters) as key presses carrying the text.
inline void typeChars(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
    kztest::settle(1);
}

// Every statement of a window (its lines' too) prepares on the schema with as many parameters as
// the description fills.
inline void expectValidStatements(const kz::RecordDesc& desc) {
    const kz::LineDesc& l = desc.lines;
    QVector<kz::StatementDesc> all = {desc.keyRead, desc.navigation, desc.insert, desc.update, desc.remove};
    if (!l.isEmpty()) all += {l.lockRead, l.navigation, l.headerLines, l.insert, l.remove, l.itemLookup};
    all += desc.constants;
    all += desc.lookups;
    for (const kz::DeletionCheck& d : desc.deletionChecks) all << d.statement;
    for (const kz::StatementDesc& s : all) {
        if (s.isEmpty()) continue;
        SCOPED_TRACE(s.cursorId.toStdString());
        int params = 0;
        const QString sql = kzdata::rewritePlaceholders(s.sql, &params);
        EXPECT_EQ(params, s.params.size());
        EXPECT_NO_THROW(kztest::exec("PREPARE kz_check AS " + sql));
        kztest::exec("DEALLOCATE ALL");
    }
}

// An item typed on a line grid's add row (its first key starts the line) and stored with Enter.
inline void addGridItem(kz::KzDataGrid* g, const QString& code) {
    ASSERT_TRUE(g->SetCurrentCell(g->Rows(), 0));
    kztest::focus(g);
    QTest::keyClicks(g, code.left(1));
    kztest::settle(1);
    ASSERT_NE(g->ActiveCell(), nullptr);
    QTest::keyClicks(g->ActiveCell(), code.mid(1));
    kztest::pressKey(g->ActiveCell(), Qt::Key_Return);
    kztest::settle(1);
}

// The test program's windows: the open-object counter held as the program's start holds it,
// and every record window closed after each test.
class RegisterTest : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        kztest::DbTest::SetUp();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<kz::RecordWindow*>(w); r && r->isLoaded()) r->unload();
        kztest::settle(3);
        EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
        kzdatadc_mod::EndDatabaseLibrary();
    }

    kz::RecordWindow* window(const QString& name) { return kz::RecordWindow::loadedWindow(name); }
    template <typename T = QWidget>
    T* control(const QString& window, const QString& name) {
        return kztest::find<T>(this->window(window), name);
    }
    // Types into a field and leaves it with Tab, as a user does.
    void typeAndTab(QWidget* field, const QString& text) {
        kztest::typeInto(field, text);
        kztest::pressKey(field, Qt::Key_Tab);
    }
    void choose(QComboBox* combo, const QString& caption) {
        kztest::focus(combo);
        const int i = combo->findText(caption);
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
        kztest::settle(1);
    }
};

}  // namespace regtest
