// The competence-month panel: the open competence, the taxpayer code box and its check, the
// search and the window of each option, and option 3, which reserves a form for an invoice.
#include "declarations/panel_targets.h"
#include "declarations/item_preparation.h"
#include "declarations/competence_panel.h"
#include "invoices/form_reservation.h"
#include "menu/menu_targets.h"
#include "registers/taxpayer_taker_sync.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/ui/kz_lockedcombo.h"
#include "tests/menu/menu_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using menutest::kPrf;

namespace {

const QString kCnpj = QStringLiteral("11.222.333/0001-81");
const QString kCpf = QStringLiteral("529.982.247-25");

// Looked up afresh on each call and not kept, since the panel may close in the middle of a test;
// null then means that it is not open.
QWidget* panel() { return kztest::topLevel("WDECWKP02"); }
template <typename T = QWidget>
T* control(const char* name) {
    // Gives null without a panel, so a test can ask for a control after a confirmation that may
    // have closed it.
    return panel() ? kztest::find<T>(panel(), name) : nullptr;
}
QLineEdit* codeBox() { return control<QLineEdit>("edtKZVUsr_cnpj"); }
QComboBox* yearList() { return control<QComboBox>("cmbKZVCpt_ano"); }
QComboBox* monthList() { return control<QComboBox>("cmbKZVCpt_mes"); }
// Types into the code box and leaves it, which runs the check.
void typeCode(const QString& text) {
    kztest::retype(codeBox(), text);
    kztest::focus(yearList());
}
void confirm() { kztest::click(control("Btn_enter")); }
// Leaves a panel alone that has already closed itself, as option 3 does. One still open has to be
// cancelled, or KZObjDsp would not return to the test.
void closeIfOpen() {
    if (panel()) kztest::click(control("Btn_cancel"));
}

class CompetencePanel : public menutest::MenuDb {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        MenuDb::SetUp();
        // The date decides which month is the current one. Option 3 reserves a form in March 2026
        // and refuses February.
        kztest::setNow(QDateTime(QDate(2026, 3, 17), QTime(10, 0)));
        menutest::addMunicipality(kPrf, "Prefeitura de Vale Verde", "valeverde", 1);
        // The last argument tells whether the month is closed. January is closed, so the panel
        // starts on February, the oldest month still open.
        menutest::addMonth(kPrf, 2026, 1, "SIM");
        menutest::addMonth(kPrf, 2026, 2, "NAO");
        menutest::addMonth(kPrf, 2026, 3, "NAO");
        // Two active entities and an inactive one; the panel must treat the inactive one as not
        // registered.
        exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, usrkz_ativo) VALUES "
                            "('%1', '%2', 'Oficina Boa Vista Ltda', 'SIM'), ('%1', '%3', 'Ana Ribeiro', 'SIM'), "
                            "('%1', '33.444.555/0001-81', 'Fechada SA', 'NAO')")
                 .arg(kPrf, kCnpj, kCpf));
        // Form 301 is already used, so the first reservation takes 302, and a count of used forms
        // starts at 1, not 0.
        exec(QStringLiteral("INSERT INTO frmtrn01 (prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc) VALUES "
                            "('%1', 301, 1, 'SIM', 'NAO'), ('%1', 302, 1, 'NAO', 'NAO'), ('%1', 303, 1, 'NAO', 'NAO')")
                 .arg(kPrf));
    }

    // Every window, list, search and procedure the panel opens, scripted: each call is logged
    // with its arguments. A search answers searchAnswer; the invoice list answers listAnswer.
    void scriptTargets() {
        // Registers windows that share the competence signature. The name is captured by value,
        // because the lambda runs long after the loop variable that supplied it is gone.
        auto comp = [this](const QString& name) {
            standIns.put<paneltargets::CompetenceWindow>(name, [this, name](const QString& prf, const QString& usr, int16_t ano,
                                                                   int16_t mes, const QString& access) -> int16_t {
                log << QString("%1 %2 %3 %4/%5 %6").arg(name, prf, usr).arg(ano).arg(mes).arg(access);
                return 0;
            });
        };
        for (const char* n : {"TDECTRN02", "TDECTRN03", "TDECTRN09", "TDECTRN12", "TDECTRN14"}) comp(n);
        for (const char* n : {"TDECTRN08", "TDECTRN10", "TDECTRN11", "TDECTRN13"}) {
            const QString name = n;
            standIns.put<paneltargets::ReceiptWindow>(name, [this, name](const QString& prf, const QString& usr,
                                                                const QString& access) -> int16_t {
                log << QString("%1 %2 %3 %4").arg(name, prf, usr, access);
                return 0;
            });
        }
        for (const char* n : {"TDECTRN02A", "TDECTRN02B"}) {
            const QString name = n;
            standIns.put<paneltargets::ItemDeclarationWindow>(name, [this, name](const QString& prf, const QString& usr, int16_t ano,
                                                                        int16_t mes, int16_t spf, const QString& access) -> int16_t {
                log << QString("%1 %2 %3 %4/%5 %6 %7").arg(name, prf, usr).arg(ano).arg(mes).arg(spf).arg(access);
                return 0;
            });
        }
        for (const char* n : {"PDECPRC17", "PDECPRC17A"}) {
            const QString name = n;
            standIns.put<paneltargets::ItemPreparation>(name, [this, name](QString& prf, QString& usr, int16_t& ano, int16_t& mes,
                                                                  int16_t& spf) {
                log << QString("%1 %2 %3 %4/%5 %6").arg(name, prf, usr).arg(ano).arg(mes).arg(spf);
            });
        }
        // Answers 0 in found and copies nothing; tests that need the real copy put it in place of
        // this one.
        standIns.put<paneltargets::TakerCopy>("PCADPRC05", [this](const QString& prf, const QString& usr, int16_t& found) {
            log << QString("PCADPRC05 %1 %2").arg(prf, usr);
            found = 0;
        });
        // ctr goes in and out: the incoming value is logged before the answer replaces it. With
        // listAnswer 55 the list logs "in 0" and the invoice window is then opened on 55.
        standIns.put<paneltargets::InvoiceList>("WDECWKP17", [this](const QString& prf, const QString& usr, int16_t ano, int16_t mes,
                                                           int32_t& ctr) -> int16_t {
            log << QString("WDECWKP17 %1 %2 %3/%4 in %5").arg(prf, usr).arg(ano).arg(mes).arg(ctr);
            ctr = listAnswer;
            return 0;
        });
        standIns.put<menutargets::InvoiceWindow>("TDECTRN07", [this](const QString& prf, const QString& usr, int16_t ano, int16_t mes,
                                                            int32_t ctr, const QString& access) -> int16_t {
            // Sampled during the call, since the question is whether the panel is busy while the
            // invoice window is open. The null check comes first, as the cast pointer is used only
            // when a panel exists.
            panelBusy = panel() && static_cast<kz::WorkPanel*>(panel())->isBusy();
            log << QString("TDECTRN07 %1 %2 %3/%4 %5 %6").arg(prf, usr).arg(ano).arg(mes).arg(ctr).arg(access);
            return 0;
        });
        for (const char* n : {"WCADWKP11", "WCADWKP01", "WCADWKP08", "WCADWKP13", "WCADWKP15"}) {
            const QString name = n;
            // code comes in as the box's text, logged between brackets so that an empty one stays
            // visible, and goes out as the scripted choice.
            standIns.put<paneltargets::TaxpayerSearch>(name, [this, name](const QString& prf, QString& code) -> int16_t {
                log << QString("%1 %2 [%3]").arg(name, prf, code);
                code = searchAnswer;
                return 0;
            });
        }
    }

    // Opens the panel with the option, runs act while it is shown, and closes it if act left it open.
    void withPanel(int16_t option, std::function<void()> act, const QString& access = "USR") {
        // Queued before KZObjDsp, which blocks while the panel is shown; queued after it, the
        // action would come too late. act is captured by value, while the test's own variables are
        // reached through the references that act holds.
        kztest::whenShown("WDECWKP02", [act] {
            act();
            closeIfOpen();
        });
        WDECWKP02::KZObjDsp(kPrf, "Prefeitura de Vale Verde", option, access);
    }

    kztest::StandIns standIns;
    QStringList log;
    // Empty unless a test sets it, which stands for a search closed without a choice.
    QString searchAnswer;
    int32_t listAnswer = 0;
    bool panelBusy = false;
};

// The complete path of option 3: a code is typed, the month is moved to the current one, and the
// confirmation reserves a form, closes the panel and opens the invoice window on the reserved
// number.
TEST_F(CompetencePanel, OptionThreeReservesAFormForTheCurrentMonthAndOpensTheInvoiceWindowOnIt) {
    scriptTargets();
    bool closedAfter = false;
    withPanel(3, [&] {
        EXPECT_EQ(control<QLabel>("Codusr")->text(), "Contribuinte");
        // The oldest open month comes first; for an invoice the month can be changed.
        EXPECT_EQ(monthList()->currentText(), "02");
        typeCode("11222333000181");
        EXPECT_EQ(codeBox()->text(), kCnpj);
        // The entity is stored as "Oficina Boa Vista Ltda"; the panel shows it in capitals.
        EXPECT_EQ(control<QLineEdit>("edtKZVUsr_rsocial")->text(), "OFICINA BOA VISTA LTDA");
        kztest::focus(monthList());
        kztest::pressKey(monthList(), Qt::Key_Down);
        EXPECT_EQ(monthList()->currentText(), "03");
        confirm();
        // Read right after the confirmation, because withPanel would close a panel left open and
        // hide the difference.
        closedAfter = panel() == nullptr;
    });
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join(" | ").toStdString();
    // Comparing the whole list also proves that nothing else was called. 302 is the control number
    // of the reserved form, the lowest free one after 301.
    EXPECT_EQ(log, QStringList{"TDECTRN07 " + kPrf + " " + kCnpj + " 2026/3 302 USR"});
    EXPECT_TRUE(panelBusy);
    EXPECT_TRUE(closedAfter);
    // Seen from another connection: the form is used, released to the taxpayer, and its invoice
    // waits in the month.
    EXPECT_EQ(queryValue("SELECT string_agg(cfc_num || cfc_utiliz, ' ' ORDER BY cfc_num) FROM frmtrn01"), "301SIM 302SIM 303NAO");
    // Control number and invoice number are separate: the form is 302, while this taxpayer's
    // invoice is number 1.
    EXPECT_EQ(queryValue("SELECT usr_cnpj || ' ' || cfc_ctr || ' ' || cfc_nf FROM frmtrn02"), kCnpj + " 302 1");
    EXPECT_EQ(queryValue("SELECT usr_cnpj || ' ' || cpt_ano || '/' || cpt_mes || ' ' || nf_ctr || ' ' || nf_imp FROM dectrn07"),
              kCnpj + " 2026/3 302 NAO");
}

// "Confirmar" with an empty code box: every option that works on a taxpayer says so, keeps the
// panel open with the focus in the code box, and prepares, reserves, copies and opens nothing (the
// item pre-fill and the copy into the service takers run for real here); the options that open
// nothing stay silent.
TEST_F(CompetencePanel, AnEmptyCodeReachesNoOptionAndWritesNothing) {
    scriptTargets();
    // The real preparations, which write.
    standIns.put<paneltargets::ItemPreparation>("PDECPRC17", [](QString& prf, QString& usr, int16_t& ano, int16_t& mes, int16_t& spf) {
        PDECPRC17(prf, usr, ano, mes, spf);
    });
    standIns.put<paneltargets::ItemPreparation>("PDECPRC17A", [](QString& prf, QString& usr, int16_t& ano, int16_t& mes, int16_t& spf) {
        PDECPRC17A(prf, usr, ano, mes, spf);
    });
    standIns.put<paneltargets::TakerCopy>("PCADPRC05", [](const QString& prf, const QString& usr, int16_t& found) {
        PCADPRC05(prf, usr, found);
    });
    exec(QStringLiteral("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq) VALUES ('%1', '01.01', 'ANALISE', 2.0), "
                        "('%1', '01.02', 'PROGRAMACAO', 2.0)").arg(kPrf));
    // One sum over the tables that the options could write to. It starts at 1, for form 301, and
    // any added row or newly used form would raise it.
    const QString written = "SELECT (SELECT count(*) FROM cadtrn05) + (SELECT count(*) FROM dectrn02a) + "
                            "(SELECT count(*) FROM dectrn02a1) + (SELECT count(*) FROM frmtrn02) + "
                            "(SELECT count(*) FROM dectrn07) + (SELECT count(*) FROM frmtrn01 WHERE cfc_utiliz = 'SIM')";
    for (int16_t option : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 99}) {
        log.clear();
        boxes().clear();
        // Of the sixteen options tried, 8, 13 and 99 open nothing and stay silent; the other
        // thirteen must ask for the taxpayer.
        const bool needsTaxpayer = option <= 14 && option != 8 && option != 13;
        bool openAfter = false, focusInCode = false;
        withPanel(option, [&] {
            if (option == 3) {  // the current month, which an invoice needs
                kztest::focus(monthList());
                kztest::pressKey(monthList(), Qt::Key_Down);
            }
            // Blanks count as an empty code, not as a code that is not registered.
            kztest::retype(codeBox(), "   ");
            confirm();
            // Panel and focus are read before the action ends, since withPanel closes the panel
            // straight after it.
            openAfter = panel() != nullptr;
            focusInCode = codeBox() && codeBox()->hasFocus();
        });
        EXPECT_EQ(boxes().texts(), needsTaxpayer ? QStringList{"Contribuinte não informado!"} : QStringList{}) << option;
        EXPECT_TRUE(openAfter) << option;
        // The focus is checked only where a message was shown; the silent options make no promise
        // about it.
        if (needsTaxpayer) {
            EXPECT_TRUE(focusInCode) << option;
        }
        EXPECT_TRUE(log.isEmpty()) << option << ": " << log.join(" | ").toStdString();
        EXPECT_EQ(queryValue(written), "1") << option;  // the form used before
    }
}

// A municipality whose forms are all used or cancelled: the reservation says so, the panel closes,
// and no invoice window opens on control number 0; nothing is written.
TEST_F(CompetencePanel, OptionThreeWithoutAFreeFormOpensNoInvoiceAndWritesNothing) {
    scriptTargets();
    // Closes the two remaining ways to a form: 302 becomes used and 303, though unused, is
    // cancelled. With 301 used from the start, none is left.
    exec("UPDATE frmtrn01 SET cfc_utiliz = 'SIM' WHERE cfc_num = 302");
    exec("UPDATE frmtrn01 SET cfc_canc = 'SIM' WHERE cfc_num = 303");
    bool closedAfter = false;
    withPanel(3, [&] {
        typeCode(kCnpj);
        kztest::focus(monthList());
        kztest::pressKey(monthList(), Qt::Key_Down);
        confirm();
        closedAfter = panel() == nullptr;
    });
    EXPECT_EQ(boxes().texts(), QStringList{"Não há formulário disponível para emissão!"});
    EXPECT_TRUE(closedAfter);
    EXPECT_TRUE(log.isEmpty()) << log.join(" | ").toStdString();
    EXPECT_EQ(queryCount("SELECT count(*) FROM frmtrn02") + queryCount("SELECT count(*) FROM dectrn07"), 0);
    // The forms stand exactly as the two updates above left them, so the failed attempt marked
    // none of them.
    EXPECT_EQ(queryValue("SELECT string_agg(cfc_num || cfc_utiliz || cfc_canc, ' ' ORDER BY cfc_num) FROM frmtrn01"),
              "301SIMNAO 302SIMNAO 303NAOSIM");
}

// Another station reserving a form for the same taxpayer holds the taxpayer's turn: past the lock
// wait the reservation is told as every held row is, "O registro esta sendo utilizado" in the
// exclamation box with an OK button, and nothing is reserved, written or opened.
TEST_F(CompetencePanel, OptionThreeWhileAnotherStationReservesForTheTaxpayerTellsTheRowInUse) {
    scriptTargets();
    // Puts the default wait back in its destructor, so that a failed ASSERT, which leaves the test
    // at once, does not carry the 300 ms over to later tests.
    struct LockWait {
        LockWait() { kzcsgral_MOD::SetLockTimeoutMs(300); }
        ~LockWait() { kzcsgral_MOD::SetLockTimeoutMs(std::nullopt); }
    } shortWait;
    kzdatadc_mod::EndDatabaseLibrary();  // the next connection takes the short wait
    kztest::OtherStation other;
    // The advisory lock belongs to the transaction. Without BEGIN it would be released as soon as
    // the SELECT ended, and the panel would find the turn free.
    ASSERT_EQ(other.run("BEGIN"), "");
    // The lock is the pair of a class number and the hash of municipality and taxpayer joined by a
    // bar. It has to match the reservation's own key in both parts, or the two would not wait for
    // each other.
    ASSERT_EQ(other.run(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext('%2|%3'))")
                            .arg(PDECPRC25::NumberingLockClass)
                            .arg(kPrf, kCnpj)),
              "");
    withPanel(3, [&] {
        typeCode(kCnpj);
        kztest::focus(monthList());
        kztest::pressKey(monthList(), Qt::Key_Down);
        confirm();
    });
    // An ASSERT, because the next lines read the last box and need one to exist.
    ASSERT_EQ(boxes().boxes().size(), 1u) << boxes().texts().join(" | ").toStdString();
    EXPECT_EQ(boxes().last().text, "O registro esta sendo utilizado");
    EXPECT_EQ(boxes().last().icon(), kz::mb::Exclamation);
    EXPECT_EQ(boxes().last().buttons(), kz::mb::OkOnly);
    EXPECT_TRUE(log.isEmpty()) << log.join(" | ").toStdString();
    EXPECT_EQ(queryCount("SELECT count(*) FROM frmtrn02") + queryCount("SELECT count(*) FROM dectrn07"), 0);
    // 302, the form that would have been taken, is still free.
    EXPECT_EQ(queryValue("SELECT string_agg(cfc_num || cfc_utiliz, ' ' ORDER BY cfc_num) FROM frmtrn01"),
              "301SIM 302NAO 303NAO");
}

TEST_F(CompetencePanel, OptionThreeInAnotherMonthSaysSoAndClosesWithoutReserving) {
    scriptTargets();
    bool closedAfter = false;
    withPanel(3, [&] {
        typeCode(kCnpj);
        // No key is pressed in the month list, so the panel confirms February while the clock says
        // March.
        confirm();  // the oldest open month, February, is not the current one
        closedAfter = panel() == nullptr;
    });
    // The run of blanks before the 2 is part of the message and must match exactly.
    EXPECT_EQ(boxes().texts(), QStringList{"A competência do mes          2 nao está aberta!"});
    EXPECT_TRUE(closedAfter);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(queryCount("SELECT count(*) FROM frmtrn02") + queryCount("SELECT count(*) FROM dectrn07"), 0);
}

TEST_F(CompetencePanel, ACompetenceYearAfter2010IsShownKeptAndHandedOn) {
    scriptTargets();
    kztest::truncateAll();
    kztest::setNow(QDateTime(QDate(2031, 7, 10), QTime(8, 0)));
    menutest::addMonth(kPrf, 2031, 7, "NAO");
    exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, usrkz_ativo) "
                        "VALUES ('%1', '%2', 'Oficina', 'SIM')").arg(kPrf, kCnpj));
    QString shown, afterLeaving;
    withPanel(0, [&] {
        shown = yearList()->currentText();
        // Entering and leaving the year list gives the panel the chance to change the year; it
        // must still read 2031 afterwards.
        kztest::focus(yearList());
        kztest::focus(monthList());
        afterLeaving = yearList()->currentText();
        typeCode(kCnpj);
        confirm();
    });
    EXPECT_EQ(shown, "2031");
    EXPECT_EQ(afterLeaving, "2031");
    EXPECT_EQ(log, QStringList{"TDECTRN02 " + kPrf + " " + kCnpj + " 2031/7 USR"});
}

TEST_F(CompetencePanel, WithoutAnOpenCompetenceItSaysSoAndCloses) {
    scriptTargets();
    // Closes February and March too, which leaves no month for the panel to start on.
    exec("UPDATE dectrn05 SET cpt_fech = 'SIM'");
    bool wasShown = false;
    // withPanel would not do here, as its action waits for a panel that should not appear. This
    // one runs when the program is idle and records whether a panel is there.
    kztest::whenIdle([&] { wasShown = panel() != nullptr; });
    WDECWKP02::KZObjDsp(kPrf, "Prefeitura de Vale Verde", 0, "USR");
    EXPECT_EQ(boxes().texts(), QStringList{"Não há competência aberta no momento!"});
    EXPECT_FALSE(wasShown);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(CompetencePanel, LeavingTheCodeBoxMasksTheCodeAndLooksItUpAmongActiveSupportEntities) {
    // One code typed into a fresh panel, with what must be seen once the box has been left.
    struct Case {
        const char* typed;
        const char* shown;
        const char* name;
        bool notRegistered;
    };
    // The mask is applied even when the lookup fails: 33444555000181 is shown as
    // 33.444.555/0001-81, with no name beside it and the message that it is not registered.
    const Case cases[] = {
        {"11222333000181", "11.222.333/0001-81", "OFICINA BOA VISTA LTDA", false},
        {"52998224725", "529.982.247-25", "ANA RIBEIRO", false},
        {"529.982.247-25", "529.982.247-25", "ANA RIBEIRO", false},
        {"33444555000181", "33.444.555/0001-81", "", true},  // an inactive entity is not found
        {"99888777000166", "99.888.777/0001-66", "", true},
        {"", "", "", false},                                  // an empty box is not checked
    };
    for (const Case& c : cases) {
        boxes().clear();
        QString shown, name;
        QStringList messages;
        bool focusBack = false;
        withPanel(0, [&] {
            typeCode(QString::fromLatin1(c.typed));
            shown = codeBox()->text();
            name = control<QLineEdit>("edtKZVUsr_rsocial")->text();
            // typeCode moves the focus to the year list, so finding it in the code box again means
            // that the failed check sent it back.
            focusBack = codeBox()->hasFocus();
            messages = boxes().texts();
        });
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(messages, c.notRegistered ? QStringList{"Contribuinte não cadastrado!"} : QStringList{}) << c.typed;
        // A registered code and an empty box both let the focus go on; only a code that is not
        // registered holds it.
        EXPECT_EQ(focusBack, c.notRegistered) << c.typed;
    }
}

// Takes the options through the same steps in one table: search, attempt to change the month,
// confirmation. Option 3 is left out, since it closes the panel and has tests of its own.
TEST_F(CompetencePanel, EachOptionHasItsCaptionLocksSearchAndWindow) {
    scriptTargets();
    listAnswer = 55;
    struct Case {
        int16_t option;
        const char* caption;
        bool locked;
        const char* search;
        QStringList calls;  // after the search; "<usr>" is the taxpayer, "<cpt>" the competence
    };
    // The logged month is a plain number, so February reads 2026/2 here although the list shows
    // "02".
    const QString cpt = "2026/2";
    // Order within calls matters: a copy or preparation comes before the window that follows it.
    // Options 2 and 9 pass the number 1 from the preparation on to the item window, and options 8,
    // 13 and 99 log their search alone.
    const Case cases[] = {
        {0, "Contribuinte", true, "WCADWKP11", {"TDECTRN02 <prf> <usr> <cpt> USR"}},
        {1, "Tomador", true, "WCADWKP01", {"PCADPRC05 <prf> <usr>", "TDECTRN03 <prf> <usr> <cpt> USR"}},
        {2, "Financeira", true, "WCADWKP08", {"PDECPRC17 <prf> <usr> <cpt> 1", "TDECTRN02A <prf> <usr> <cpt> 1 USR"}},
        {4, "Contribuinte", true, "WCADWKP11", {"TDECTRN08 <prf> <usr> USR"}},
        {5, "Contribuinte", true, "WCADWKP15", {"TDECTRN09 <prf> <usr> <cpt> USR"}},
        {6, "Financeira", true, "WCADWKP08", {"TDECTRN10 <prf> <usr> USR"}},
        {7, "Contribuinte", true, "WCADWKP11", {"TDECTRN11 <prf> <usr> USR"}},
        {8, "Contribuinte", true, "WCADWKP11", {}},
        {9, "Contribuinte", true, "WCADWKP13", {"PDECPRC17A <prf> <usr> <cpt> 1", "TDECTRN02B <prf> <usr> <cpt> 1 USR"}},
        {10, "Contribuinte", false, "WCADWKP11", {"WDECWKP17 <prf> <usr> <cpt> in 0", "TDECTRN07 <prf> <usr> <cpt> 55 USR"}},
        {11, "Tomador", true, "WCADWKP01", {"TDECTRN12 <prf> <usr> <cpt> USR"}},
        {12, "Contribuinte", true, "WCADWKP11", {"TDECTRN13 <prf> <usr> USR"}},
        {13, "Tomador", true, "WCADWKP01", {}},
        {14, "Contribuinte", true, "WCADWKP11", {"PCADPRC05 <prf> <usr>", "TDECTRN14 <prf> <usr> <cpt> USR"}},
        {99, "Tomador", true, "WCADWKP01", {}},
    };
    for (const Case& c : cases) {
        log.clear();
        boxes().clear();
        // Differs from the code typed below, so the calls show whether the panel works on the
        // search's choice or still on the typed taxpayer.
        searchAnswer = kCpf;
        QString caption, monthAfterKey;
        bool yearLocked = false, openAfter = false;
        withPanel(c.option, [&] {
            caption = control<QLabel>("Codusr")->text();
            yearLocked = kz::IsComboLocked(yearList());
            typeCode(kCnpj);
            kztest::click(control("kzBtn14"));
            // The search's code is checked when the box is left, not at once.
            kztest::focus(monthList());
            // Tries to move from February to March. A locked list stays on "02"; option 10, whose
            // list is free, goes to "03".
            kztest::pressKey(monthList(), Qt::Key_Down);
            monthAfterKey = monthList()->currentText();
            if (c.option == 10) {  // the invoice list is opened in the month shown
                // Goes back to February, so that option 10 is expected in the same competence as
                // the others.
                kztest::pressKey(monthList(), Qt::Key_Up);
            }
            confirm();
            openAfter = panel() != nullptr;
        });
        // The search is opened with the typed code in its masked form, while the calls after it
        // carry the code the search returned.
        QStringList expected{QString("%1 %2 [%3]").arg(c.search, kPrf, kCnpj)};
        // Each call is copied, because replace changes the text in place and the table is const.
        for (QString call : c.calls)
            expected << call.replace("<prf>", kPrf).replace("<usr>", kCpf).replace("<cpt>", cpt);
        EXPECT_EQ(log, expected) << c.option;
        EXPECT_EQ(caption, QString::fromLatin1(c.caption)) << c.option;
        EXPECT_EQ(yearLocked, c.locked) << c.option;
        EXPECT_EQ(monthAfterKey, c.locked ? "02" : "03") << c.option;  // a locked month does not move
        EXPECT_TRUE(openAfter) << c.option;                              // every option but 3 stays open
        // No message is expected for the code from the search either, as it belongs to an active
        // entity.
        EXPECT_TRUE(boxes().boxes().empty()) << c.option << boxes().texts().join(" | ").toStdString();
    }
}

// "Confirmar" pressed with the mouse straight out of an unregistered code: the check's message
// (whose box takes the mouse's release), then the option's window, as with Enter.
TEST_F(CompetencePanel, AMousePressOnConfirmarOutOfAnUnregisteredCodeGoesOnAfterTheMessage) {
    scriptTargets();
    QStringList messages;
    withPanel(0, [&] {
        kztest::retype(codeBox(), "99888777000166");
        QWidget* enter = control("Btn_enter");
        // A press without a release, aimed at the button while the code box still has the focus.
        // Taking the focus away runs the check, whose message comes up before the click is
        // complete.
        QTest::mousePress(enter, Qt::LeftButton, Qt::NoModifier, enter->rect().center());
        kztest::settle(2);
        messages = boxes().texts();
    });
    EXPECT_EQ(messages, QStringList{"Contribuinte não cadastrado!"});
    // A code that is not registered is reported but does not stop the option: its window opens
    // with the masked number.
    EXPECT_EQ(log, QStringList{"TDECTRN02 " + kPrf + " 99.888.777/0001-66 2026/2 USR"});
}

TEST_F(CompetencePanel, ASearchClosedWithoutAChoiceEmptiesTheCode) {
    scriptTargets();
    searchAnswer = "";
    QString code;
    withPanel(0, [&] {
        typeCode(kCnpj);
        kztest::click(control("kzBtn14"));
        // Read directly after the search closes, without leaving the box, so the emptying cannot
        // come from the check.
        code = codeBox()->text();
    });
    EXPECT_EQ(code, "");
}

TEST_F(CompetencePanel, AWindowThatIsNotThereIsNotAvailableAndThePanelStaysOpen) {
    // Option 4's receipts window and its taxpayer search are not there.
    standIns.put<paneltargets::ReceiptWindow>("TDECTRN08");
    standIns.put<paneltargets::TaxpayerSearch>("WCADWKP11");
    bool openAfter = false;
    withPanel(4, [&] {
        typeCode(kCnpj);
        confirm();
        openAfter = panel() != nullptr;
        // The second of the two messages comes from this click, the first from the confirmation
        // above, and the panel has to survive the first for the click to find its button.
        kztest::click(control("kzBtn14"));
    });
    EXPECT_EQ(boxes().texts(), (QStringList{"Não disponível", "Não disponível"}));
    EXPECT_TRUE(openAfter);
}

TEST_F(CompetencePanel, ASecondDisplayWhileShownReturnsAtOnce) {
    // Starts at -1 so that the 0 expected below can only come from the second call.
    int16_t second = -1;
    // The inner call is made while the first panel is still shown. It asks for another option, and
    // must come back without waiting for a panel to close.
    withPanel(0, [&] { second = WDECWKP02::KZObjDsp(kPrf, "x", 3, ""); });
    EXPECT_EQ(second, 0);
}

}  // namespace
