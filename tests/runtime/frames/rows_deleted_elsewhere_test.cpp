// A row that another station deleted while a window showed it, in every family of record windows
// driven through their real widgets: the step that finds it gone (leaving the key, the move into
// the lines, "Confirmar") says so, writes nothing, and leaves what the clerk typed on the screen;
// a key that was never stored is still a new row.
#include "declarations/contracted_services.h"
#include "declarations/rendered_declaration_window.h"
#include "receipts/receipt_windows.h"
#include "registers/activity_code_register.h"
#include "registers/support_entity_register.h"
#include "registers/taxpayer_register.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/frames/kz_recordwindow.h"
#include "tests/harness/kztest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace {

using kztest::boxes;
using kztest::exec;

const QString kPrf = QStringLiteral("12.345.678/0001-95");
const QString kUsr = QStringLiteral("11.222.333/0001-81");
const QString kTaker = QStringLiteral("529.982.247-25");
const QString kContractor = QStringLiteral("33.333.333/0001-33");
const QString Gone = QStringLiteral("O registro foi eliminado por outro usuário! - Nada foi gravado.");

// A window of one family, opened on a stored row of its own.
struct Window {
    const char* name;
    std::function<void()> open;
    // Types the key of the stored row into the key fields, each left with Tab, which shows the row.
    std::function<void(kz::RecordWindow*)> showRow;
    const char* key;      // the key field whose check reads the row
    const char* box;      // a field the clerk types into
    QString typed;
    const char* grid;     // the lines of a two-level window ("" none)
    QStringList deleted;  // what the other station deletes
    QString count;        // the rows of the window's key, header and lines
};

enum class Step { LeaveKey, IntoLines, Confirm };

class RowsDeletedElsewhere : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        kztest::DbTest::SetUp();
        kztest::setNow(QDateTime(QDate(2026, 3, 17), QTime(10, 0)));
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_cep, prf_cpent) VALUES ('%1', 'PREFEITURA', 0, 41)")
                 .arg(kPrf));
        exec(QStringLiteral("INSERT INTO cadtrn06 VALUES ('%1', 12, 'DOZE', 'SIM'), ('%1', 6201500, 'DESENVOLVIMENTO', 'NAO'), "
                            "('%1', 9999999, 'ULTIMO', 'NAO')")
                 .arg(kPrf));
        exec("INSERT INTO cadtrn03 (tdf_cod, tdf_nom) VALUES (1, 'NF. Serviços'), (2, 'NF. Conjugada')");
        exec("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (355030, 'SAO PAULO', 'SP')");
        exec(QStringLiteral("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq) VALUES ('%1', '0101', 'ITEM 0101', 2.5), "
                            "('%1', '0701', 'ITEM 0701', 5.0)")
                 .arg(kPrf));
        // A taxpayer with two items, and a support entity with one.
        exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, cnae_cod) VALUES ('%1', '%2', 'OFICINA BOA VISTA', "
                            "6201500)")
                 .arg(kPrf, kUsr));
        exec(QStringLiteral("INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) VALUES ('%1', '%2', '0101'), ('%1', '%2', '0701')")
                 .arg(kPrf, kUsr));
        exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, cnae_cod) VALUES ('%1', '%2', 'ENTIDADE', "
                            "6201500)")
                 .arg(kPrf, kUsr));
        exec(QStringLiteral("INSERT INTO cadtrn04kz1 (prf_cod, usrkz_cnpj, leg_cod) VALUES ('%1', '%2', '0101')").arg(kPrf, kUsr));
        // A delivery receipt of the taxpayer, and its declaration of February.
        exec(QStringLiteral("INSERT INTO dectrn08 (prf_cod, usr_cnpj, den_num, den_dat, tdf_cod, den_nf1, den_nf2, den_nom, den_tpd, "
                            "den_doc) VALUES ('%1', '%2', 7, '2026-01-10', 1, 1, 9, 'JOAO', 12, 'D7')")
                 .arg(kPrf, kUsr));
        exec(QStringLiteral("INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('%1', 2026, 2, 'NAO')").arg(kPrf));
        exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial) VALUES ('%1', '%2', 'ANA RIBEIRO')").arg(kPrf, kTaker));
        exec(QStringLiteral("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, tdf_cod, cfc_nf) VALUES ('%1', '%2', 101, 1, 5101)")
                 .arg(kPrf, kUsr));
        // A document the taxpayer's contractor declared for February.
        exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial) VALUES ('%1', '%2', 'TOMADORA LTDA')")
                 .arg(kPrf, kContractor));
        exec(QStringLiteral("INSERT INTO dectrn03 (prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu_num, scu_dia) "
                            "VALUES ('%1', '%2', 2026, 2, '%3', 1, '77', 10)")
                 .arg(kPrf, kContractor, kUsr));
        exec(QStringLiteral("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_dia, out_cnpj, spu_impret) "
                            "VALUES ('%1', '%2', 2026, 2, 101, 3, '%3', 'NAO')")
                 .arg(kPrf, kUsr, kTaker));
    }
    void TearDown() override {
        boxes().answerWith([](const kz::MessageBoxRequest&) { return kz::mb::No; });
        // An unload may delete other top-level widgets (a window's menus).
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
        for (const QPointer<QWidget>& w : windows)
            if (auto* r = qobject_cast<kz::RecordWindow*>(w.data()); r && r->isLoaded()) r->unload();
        kztest::settle(3);
        EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
        kzdatadc_mod::EndDatabaseLibrary();
    }

    static std::vector<Window> windows() {
        const auto typedKey = [](const char* field, const QString& text) {
            return [field, text](kz::RecordWindow* w) { typeAndTab(control(w, field), text); };
        };
        return {
            {"TCADTRN06", [] { TCADTRN06::KZObjDsp(kPrf, "ADM"); }, typedKey("edtKZA194", "12"), "edtKZA194", "edtKZA195",
             "NOME DIGITADO", "", {"DELETE FROM cadtrn06 WHERE cnae_cod = 12"},
             "SELECT count(*) FROM cadtrn06 WHERE cnae_cod = 12"},
            {"TCADTRN04", [] { TCADTRN04::KZObjDsp(kPrf, "ADM"); }, typedKey("edtKZA190", kUsr), "edtKZA190", "edtKZA192",
             "NOME DIGITADO", "ctrS22gs", {"DELETE FROM cadtrn041", "DELETE FROM cadtrn04"},
             "SELECT (SELECT count(*) FROM cadtrn04) + (SELECT count(*) FROM cadtrn041)"},
            {"TCADTRN04KZ", [] { TCADTRN04KZ::KZObjDsp(kPrf); }, typedKey("edtKZA877", kUsr), "edtKZA877", "edtKZA879",
             "NOME DIGITADO", "ctrS102gs", {"DELETE FROM cadtrn04kz1", "DELETE FROM cadtrn04kz"},
             "SELECT (SELECT count(*) FROM cadtrn04kz) + (SELECT count(*) FROM cadtrn04kz1)"},
            {"TDECTRN08", [] { TDECTRN08::KZObjDsp(kPrf, kUsr, "ADM"); }, typedKey("edtKZA519", "7"), "edtKZA519", "edtKZA523",
             "NOME DIGITADO", "", {"DELETE FROM dectrn08"}, "SELECT count(*) FROM dectrn08"},
            {"TDECTRN02", [] { TDECTRN02::KZObjDsp(kPrf, kUsr, 2026, 2, "ADM"); }, typedKey("edtKZA345", "101"), "edtKZA345",
             "edtKZA346", "5", "", {"DELETE FROM dectrn02"}, "SELECT count(*) FROM dectrn02"},
            // A key of three fields: the provider, the document's type and its number.
            {"TDECTRN03", [] { TDECTRN03::KZObjDsp(kPrf, kContractor, 2026, 2, "ADM"); },
             [](kz::RecordWindow* w) {
                 typeAndTab(control(w, "edtKZA190"), kUsr);
                 auto* type = control<QComboBox>(w, "dynKZA165");
                 kztest::focus(type);
                 const int i = type->findText(QStringLiteral("NF. Serviços"));
                 type->setCurrentIndex(i);
                 Q_EMIT type->activated(i);
                 kztest::pressKey(type, Qt::Key_Tab);
                 typeAndTab(control(w, "edtKZA405"), "77");
             },
             "edtKZA405", "edtKZA406", "5", "", {"DELETE FROM dectrn03"}, "SELECT count(*) FROM dectrn03"},
        };
    }

    kz::RecordWindow* open(const Window& w) {
        w.open();
        kztest::settle(2);
        return kz::RecordWindow::loadedWindow(QLatin1String(w.name));
    }
    template <typename T = QWidget>
    static T* control(kz::RecordWindow* w, const char* name) {
        return kztest::find<T>(w, QLatin1String(name));
    }
    static QString text(kz::RecordWindow* w, const char* name) {
        if (auto* edit = control<QLineEdit>(w, name)) return edit->text();
        if (auto* box = control<QPlainTextEdit>(w, name)) return box->toPlainText();
        return QStringLiteral("(no box)");
    }
    // Types into a field and leaves it with Tab (again when a check brought the focus back).
    static void typeAndTab(QWidget* field, const QString& text) {
        kztest::typeInto(field, text);
        kztest::pressKey(field, Qt::Key_Tab);
        if (field->hasFocus()) kztest::pressKey(field, Qt::Key_Tab);
    }
};

// The window shows the row (read by its key) and the clerk has typed over it; the row's lock went
// with a commit elsewhere in the program, and another station deleted it. Back in the key field, the
// next step reads the key again: the clerk is told, nothing is written, and the typing stays.
TEST_F(RowsDeletedElsewhere, TheStepThatFindsTheShownRowGoneSaysSoAndKeepsTheTyping) {
    for (const Window& win : windows()) {
        for (const Step step : {Step::LeaveKey, Step::IntoLines, Step::Confirm}) {
            if (step == Step::IntoLines && !*win.grid) continue;
            SCOPED_TRACE(std::string(win.name) + (step == Step::LeaveKey ? ", key left" :
                                                  step == Step::IntoLines ? ", into the lines" : ", Confirmar"));
            kztest::truncateAll();
            SetUp();
            kz::RecordWindow* w = open(win);
            ASSERT_NE(w, nullptr);
            win.showRow(w);
            ASSERT_EQ(control<QLineEdit>(w, "edtKZVMode")->text(), "UPD");
            typeAndTab(control(w, win.box), win.typed);
            ASSERT_EQ(text(w, win.box), win.typed);
            const QString keyShown = text(w, win.key);
            kz::CommitWork();  // another window's commit lets the row's lock go
            {
                kztest::OtherStation other;
                for (const QString& sql : win.deleted) ASSERT_EQ(other.run(sql), "");
            }
            boxes().clear();
            kztest::focus(control(w, win.key));
            switch (step) {
            case Step::LeaveKey: kztest::pressKey(control(w, win.key), Qt::Key_Tab); break;
            case Step::IntoLines: kztest::focus(control(w, win.grid)); break;
            case Step::Confirm: kztest::click(control<QPushButton>(w, "Btn_enter1")); break;
            }
            EXPECT_EQ(boxes().texts().join(" | ").toStdString(), Gone.toStdString());
            kz::CommitWork();  // whatever the step left pending would show now
            kztest::OtherStation other;
            EXPECT_EQ(other.value(win.count), "0");
            EXPECT_EQ(text(w, win.key).toStdString(), keyShown.toStdString());
            EXPECT_EQ(text(w, win.box).toStdString(), win.typed.toStdString());
            if (*win.grid) {
                EXPECT_EQ(w->machine().level(), 1);
            }
            w->unload();
            kztest::settle(2);
            kzdatadc_mod::EndDatabaseLibrary();
        }
    }
}

// A key with no row is a new row as it always was, also in a window that has shown a row before:
// one the clerk never saw stored, or the one this window itself deleted. Nothing is said, and the
// fields but the key are blanked for the new row.
TEST_F(RowsDeletedElsewhere, AKeyWithNoRowIsStillANewRow) {
    struct Case {
        const char* what;
        QString before;     // the key shown before
        bool deleteShown;   // the window deletes the row it shows
        QString key;        // then typed
    };
    const Case cases[] = {
        {"a key never stored", "12", false, "13"},
        {"the key of the row the window deleted, with no row after it", "9999999", true, "9999999"},
        {"the key of the row the window deleted, the next row shown", "12", true, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::truncateAll();
        SetUp();
        TCADTRN06::KZObjDsp(kPrf, "ADM");
        kztest::settle(2);
        kz::RecordWindow* w = kz::RecordWindow::loadedWindow("TCADTRN06");
        ASSERT_NE(w, nullptr);
        typeAndTab(control(w, "edtKZA194"), c.before);
        ASSERT_EQ(control<QLineEdit>(w, "edtKZVMode")->text(), "UPD");
        if (c.deleteShown) {
            boxes().answer(kz::mb::Yes);
            kztest::click(control<QPushButton>(w, "Btn_delete1"));
            ASSERT_EQ(kztest::queryValue("SELECT count(*) FROM cadtrn06 WHERE cnae_cod = " + c.before), "0");
        }
        boxes().clear();
        typeAndTab(control(w, "edtKZA194"), c.key);
        EXPECT_EQ(boxes().texts().join(" | ").toStdString(), "");
        EXPECT_EQ(control<QLineEdit>(w, "edtKZVMode")->text(), "INS");
        EXPECT_EQ(text(w, "edtKZA195").toStdString(), "");
        w->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

}  // namespace
