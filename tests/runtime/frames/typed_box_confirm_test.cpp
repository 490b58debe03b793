// Every Confirm checks the box being typed in, whatever way the focus came to it: through real
// keys and clicks on the one-level machine (the pending invoice) and on the two-level machine's
// header (the taxpayer register), a box reached by Tab, by Shift+Tab or by a click after the
// focus had gone past it, then left by Enter, by the menu's Confirm, or by Tab and a click on
// "Confirmar". Every way ends as leaving by Tab does: a refused value is never stored, and an
// accepted one is stored with what its check made of it.
#include "invoices/invoice_window.h"
#include "menu/menu_targets.h"
#include "registers/taxpayer_register.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_axfun.h"
#include "tests/harness/kztest.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using kztest::exec;

namespace {

const QString kPrf = QStringLiteral("12.345.678/0001-95");
const QString kIssuer = QStringLiteral("63.004.119/0001-52");
const QString kTaker = QStringLiteral("11.222.333/0001-81");
const QString kTaxpayer = QStringLiteral("11.444.777/0001-61");

enum class Window { Invoice, Taxpayer };
// How the focus comes back to the box, once it has gone past it.
enum class Arrival { Click, ShiftTab, TabFromTheBoxBefore };
// How the clerk confirms from the box.
enum class Leaving { Enter, MenuConfirm, TabThenConfirmar };

struct Road {
    const char* name;
    QString box;     // the record machine's control the value is typed in
    QString before;  // the box before it in the tab order
    QString past;    // a box after it, where the focus is when the road starts
};

class TypedBoxConfirm : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        DbTest::SetUp();
        // The print flow's value store lies in the working folder.
        ASSERT_TRUE(m_work.isValid());
        m_saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_work.path()));
        KZCryptS::SetKeys("00112233445566778899aabbccddeeff", "FFEEDDCCBBAA99887766554433221100");
        exec(QString("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_nfmodelo) VALUES ('%1', 'PREFEITURA DE TESTE', 1)").arg(kPrf));
        exec("INSERT INTO cadtrn03 (tdf_cod, tdf_nom) VALUES (1, 'NF AVULSA')");
        exec("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (3550308, 'SAO PAULO', 'SP')");
        exec("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_bai, cep_end) VALUES (1001000, 3550308, 'SE', 'PRACA DA SE')");
        exec(QString("INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom) VALUES ('%1', 6201500, 'DESENVOLVIMENTO'), "
                     "('%1', 7020400, 'CONSULTORIA')")
                 .arg(kPrf));
        exec(QString("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', 'EMISSORA'), ('%1', '%3', 'TOMADORA')")
                 .arg(kPrf, kIssuer, kTaker));
        exec(QString("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_nomefan, usr_dti, cep_cod, usr_bairro, usr_end, "
                     "usr_numero, usr_ss, cnae_cod, tuf_cod) VALUES ('%1', '%2', 'EMPRESA', 'EMPRESA', '2010-02-01', 1001000, 'SE', "
                     "'PRACA DA SE', '10', 'NAO', 6201500, 'UFM')")
                 .arg(kPrf, kTaxpayer));
        exec(QString("INSERT INTO cadtrn09 (prf_cod, tuf_cod) VALUES ('%1', 'UFM')").arg(kPrf));
        exec(QString("INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('%1', 2026, 4, 'NAO')").arg(kPrf));
        // The pending invoice: the row its form's reservation left.
        exec(QString("INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_num, tdf_cod, nf_imp) "
                     "VALUES ('%1', '%2', 2026, 4, 501, 9001, 1, 'NAO')")
                 .arg(kPrf, kIssuer));
        // No printer ready: a stored invoice is not printed.
        kztest::boxes().answerWith([](const kz::MessageBoxRequest& r) {
            return r.text.startsWith("A Impressora") ? kz::mb::No : kz::mb::Ok;
        });
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<kz::RecordWindow*>(w); r && r->isLoaded()) r->unload();
        kztest::settle(3);
        EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
        kzdatadc_mod::EndDatabaseLibrary();
        KZCryptS::ClearKeys();
        QDir::setCurrent(m_saved);
    }
    QTemporaryDir m_work;
    QString m_saved;

    static QWidget* focused() { return QApplication::focusWidget(); }
    static QString focusedName() { return focused() ? focused()->objectName() : QString(); }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(focused(), k, mods);
        kztest::settle(1);
    }
    // Ctrl+A and the text, as the clerk types over the box.
    static void typeOver(const QString& text) {
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        QTest::keyClicks(focused(), text);
        kztest::settle(1);
    }
    static void clickOn(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        kztest::settle(1);
    }
    // Tab from box to box until the focus is in the box named (typing what the boxes on the way
    // need); false when it never gets there.
    static bool tabUntil(const QString& name, const QHash<QString, QString>& typing = {}) {
        for (int i = 0; i < 40 && focusedName() != name; ++i) {
            if (typing.contains(focusedName())) typeOver(typing.value(focusedName()));
            key(Qt::Key_Tab);
        }
        return focusedName() == name;
    }

    kz::RecordWindow* openInvoice() {
        EXPECT_EQ(TDECTRN07::Desc().objectName, "TDECTRN07");
        menutargets::Call<menutargets::InvoiceWindow>(QStringLiteral("TDECTRN07"), kPrf, kIssuer, int16_t(2026), int16_t(4),
                                                      int32_t(501), QStringLiteral("ADM"));
        return shown("TDECTRN07");
    }
    kz::RecordWindow* openTaxpayer() {
        TCADTRN04::KZObjDsp(kPrf, QStringLiteral("ADM"));
        kz::RecordWindow* w = shown("TCADTRN04");
        // The stored taxpayer, read by its key.
        if (w) typeOver(kTaxpayer);
        return w;
    }
    static kz::RecordWindow* shown(const QString& name) {
        kztest::settle(3);
        kz::RecordWindow* w = kz::RecordWindow::loadedWindow(name);
        if (!w) return nullptr;
        w->activateWindow();
        QApplication::setActiveWindow(w);
        kztest::settle(2);
        return w;
    }
    static void arrive(kz::RecordWindow* w, const Road& road, Arrival arrival) {
        switch (arrival) {
        case Arrival::Click: clickOn(w->findChild<QWidget*>(road.box)); break;
        case Arrival::ShiftTab:
            for (int i = 0; i < 10 && focusedName() != road.box; ++i) key(Qt::Key_Backtab);
            break;
        case Arrival::TabFromTheBoxBefore:
            clickOn(w->findChild<QWidget*>(road.before));
            key(Qt::Key_Tab);
            break;
        }
    }
    static void leave(kz::RecordWindow* w, Leaving leaving) {
        switch (leaving) {
        case Leaving::Enter: key(Qt::Key_Return); break;
        case Leaving::MenuConfirm:
            w->KZMoveMnu(7);
            kztest::settle(1);
            break;
        case Leaving::TabThenConfirmar:
            key(Qt::Key_Tab);
            clickOn(w->findChild<QPushButton*>("Btn_enter1"));
            break;
        }
    }
};

const Road Day{"the day", "edtKZA451", "", "cmbKZA513"};
const Road Taker{"the taker", "edtKZA452", "edtKZA451", "cmbKZA513"};
const Road Activity{"the activity code", "edtKZA194", "edtKZA226", "edtKZA199"};

const char* arrivalName(Arrival a) {
    return a == Arrival::Click ? "click" : a == Arrival::ShiftTab ? "Shift+Tab" : "Tab from the box before";
}
const char* leavingName(Leaving l) {
    return l == Leaving::Enter ? "Enter" : l == Leaving::MenuConfirm ? "the menu's Confirm" : "Tab, then \"Confirmar\"";
}

TEST_F(TypedBoxConfirm, WhateverWayTheFocusCameTheTypedValueIsCheckedBeforeItIsStored) {
    struct Case {
        Window window;
        const Road* road;
        Arrival arrival;
        Leaving leaving;
        QString typed;
        QString firstMessage;  // the first message the clerk sees (its beginning)
        QString stored;        // the row as stored afterwards
    };
    const QString dayRefused = "Dia inválido neste mês de competência!";
    const QString takerRequired = "CNPJ/CPF obrigatório!";
    const QString activityRefused = "Não existe Cadastros/CNAE";
    const QString printFlow = "***ATENÇÃO***";
    // The reserved row as it was: nothing written.
    const QString untouched = "0|0001-01-01|";
    const QString day15 = "15|2026-04-15|" + kTaker;
    const std::vector<Case> cases = {
        // The pending invoice (one level).
        {Window::Invoice, &Day, Arrival::ShiftTab, Leaving::Enter, "99", dayRefused, untouched},
        {Window::Invoice, &Day, Arrival::Click, Leaving::Enter, "99", dayRefused, untouched},
        {Window::Invoice, &Day, Arrival::Click, Leaving::MenuConfirm, "99", dayRefused, untouched},
        {Window::Invoice, &Day, Arrival::Click, Leaving::TabThenConfirmar, "99", dayRefused, untouched},
        // A day the month has: stored with the date its check made of it.
        {Window::Invoice, &Day, Arrival::ShiftTab, Leaving::Enter, "15", printFlow, day15},
        {Window::Invoice, &Day, Arrival::Click, Leaving::MenuConfirm, "15", printFlow, day15},
        {Window::Invoice, &Day, Arrival::Click, Leaving::TabThenConfirmar, "15", printFlow, day15},
        {Window::Invoice, &Taker, Arrival::ShiftTab, Leaving::Enter, "", takerRequired, untouched},
        {Window::Invoice, &Taker, Arrival::Click, Leaving::Enter, "", takerRequired, untouched},
        {Window::Invoice, &Taker, Arrival::TabFromTheBoxBefore, Leaving::Enter, "", takerRequired, untouched},
        {Window::Invoice, &Taker, Arrival::Click, Leaving::TabThenConfirmar, "", takerRequired, untouched},
        // The taxpayer register's header (two levels): its Confirm goes into the lines.
        {Window::Taxpayer, &Activity, Arrival::ShiftTab, Leaving::Enter, "9999999", activityRefused, "6201500"},
        {Window::Taxpayer, &Activity, Arrival::Click, Leaving::Enter, "9999999", activityRefused, "6201500"},
        {Window::Taxpayer, &Activity, Arrival::TabFromTheBoxBefore, Leaving::Enter, "9999999", activityRefused, "6201500"},
        {Window::Taxpayer, &Activity, Arrival::Click, Leaving::MenuConfirm, "9999999", activityRefused, "6201500"},
        {Window::Taxpayer, &Activity, Arrival::Click, Leaving::TabThenConfirmar, "9999999", activityRefused, "6201500"},
        {Window::Taxpayer, &Activity, Arrival::Click, Leaving::Enter, "7020400", "", "7020400"},
        {Window::Taxpayer, &Activity, Arrival::ShiftTab, Leaving::MenuConfirm, "7020400", "", "7020400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2, typed \"%3\", reached by %4, left by %5")
                         .arg(c.window == Window::Invoice ? "TDECTRN07" : "TCADTRN04", c.road->name, c.typed,
                              arrivalName(c.arrival), leavingName(c.leaving))
                         .toStdString());
        kztest::boxes().clear();
        kz::RecordWindow* w = c.window == Window::Invoice ? openInvoice() : openTaxpayer();
        ASSERT_TRUE(w);
        const QString name = w->objectName();
        // Past the box first, its check run on the value it had.
        const QHash<QString, QString> typing = c.window == Window::Invoice
                                                   ? QHash<QString, QString>{{"edtKZA451", "10"}, {"edtKZA452", kTaker}}
                                                   : QHash<QString, QString>{};
        ASSERT_TRUE(tabUntil(c.road->past, typing)) << focusedName().toStdString();
        ASSERT_TRUE(kztest::boxes().texts().isEmpty()) << kztest::boxes().texts().join(" | ").toStdString();

        arrive(w, *c.road, c.arrival);
        ASSERT_EQ(focusedName().toStdString(), c.road->box.toStdString());
        typeOver(c.typed);
        leave(w, c.leaving);
        const QStringList told = kztest::boxes().texts();
        if (c.firstMessage.isEmpty()) EXPECT_TRUE(told.isEmpty()) << told.join(" | ").toStdString();
        else EXPECT_TRUE(told.value(0).startsWith(c.firstMessage)) << told.join(" | ").toStdString();
        if (c.firstMessage != printFlow && !c.firstMessage.isEmpty()) {
            EXPECT_FALSE(told.join("|").contains(printFlow));
            EXPECT_EQ(focusedName().toStdString(), c.road->box.toStdString());
        }

        // Closed as the clerk closes it ("Fechar"), which commits what the lines' level holds.
        if (auto* open = kz::RecordWindow::loadedWindow(name)) clickOn(open->findChild<QPushButton*>("Btn_cancel1"));
        kztest::settle(2);
        kztest::OtherStation other;
        const QString stored =
            c.window == Window::Invoice
                ? other.value("SELECT nf_dia || '|' || nf_dat || '|' || nf_cnpj FROM dectrn07 WHERE nf_ctr = 501")
                : other.value(QString("SELECT cnae_cod FROM cadtrn04 WHERE usr_cnpj = '%1'").arg(kTaxpayer));
        EXPECT_EQ(stored.toStdString(), c.stored.toStdString());
        if (auto* still = kz::RecordWindow::loadedWindow(name)) still->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
        exec("UPDATE dectrn07 SET nf_dia = 0, nf_dat = '0001-01-01', nf_cnpj = '' WHERE nf_ctr = 501");
        exec(QString("UPDATE cadtrn04 SET cnae_cod = 6201500 WHERE usr_cnpj = '%1'").arg(kTaxpayer));
    }
}

// A number box whose text is no number ("0,500" in the unit price) answers each press of the
// clerk with one refusal: one beep, the focus back in the box, its text as typed, nothing stored.
// The box the press was heading for is left as it was: no focus and no text selected in it.
TEST_F(TypedBoxConfirm, ARefusedNumberBeepsOncePerPressAndLeavesTheNextBoxAlone) {
    enum class Press { Tab, ShiftTab, ClickConfirmar, Enter };
    struct Case {
        const char* what;
        Press press;
        const char* heading;  // the box the press was heading for ("" none)
    };
    const Case cases[] = {
        {"Tab", Press::Tab, "edtKZA491"},
        {"Shift+Tab", Press::ShiftTab, "edtKZA485"},
        {"a click on \"Confirmar\"", Press::ClickConfirmar, ""},
        {"Enter", Press::Enter, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::boxes().clear();
        kz::RecordWindow* w = openInvoice();
        ASSERT_TRUE(w);
        ASSERT_TRUE(tabUntil("edtKZA488", {{"edtKZA451", "10"}, {"edtKZA452", kTaker}})) << focusedName().toStdString();
        QWidget* box = focused();
        typeOver("0,500");
        const int beeps = KZ_AXFUN::BeepCount();
        switch (c.press) {
        case Press::Tab: key(Qt::Key_Tab); break;
        case Press::ShiftTab: key(Qt::Key_Backtab); break;
        case Press::ClickConfirmar: clickOn(w->findChild<QPushButton*>("Btn_enter1")); break;
        case Press::Enter: key(Qt::Key_Return); break;
        }
        kztest::settle(2);
        EXPECT_EQ(KZ_AXFUN::BeepCount() - beeps, 1);
        EXPECT_EQ(focused(), box);
        EXPECT_EQ(qobject_cast<QLineEdit*>(box)->text(), "0,500");
        EXPECT_EQ(kztest::boxes().texts(), QStringList{});
        EXPECT_FALSE(w->findChild<QPushButton*>("Btn_enter1")->isDown());
        if (*c.heading) {
            auto* next = w->findChild<QLineEdit*>(c.heading);
            ASSERT_TRUE(next);
            EXPECT_FALSE(next->hasFocus());
            EXPECT_FALSE(next->hasSelectedText()) << next->selectedText().toStdString();
        }
        kztest::OtherStation other;
        EXPECT_EQ(other.value("SELECT nf_vun1 FROM dectrn07 WHERE nf_ctr = 501"), "0.00");
        w->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

}  // namespace
