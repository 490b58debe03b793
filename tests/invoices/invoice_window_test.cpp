// The stand-alone invoice window offscreen on a reserved form: a whole invoice filled in and
// confirmed (read back from another station), the rules that refuse it, the closed-month delete,
// the locks of a clerk, the navigation of a window given its whole key, and the item tax.
#include "invoices/invoice_window.h"
#include "menu/menu_targets.h"
#include "searches/search_targets.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_fit.h"
#include "runtime/ui/kz_mcal_mod.h"
#include "tests/harness/calculator.h"
#include "tests/harness/kztest.h"
#include "tests/harness/layout.h"
#include "tests/harness/panels.h"
#include "tests/harness/preview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCalendarWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using kztest::exec;
using kztest::queryValue;

namespace {

const QString kPrf = QStringLiteral("12.345.678/0001-95");
const QString kIssuer = QStringLiteral("63.004.119/0001-52");
const QString kCpfIssuer = QStringLiteral("529.982.247-25");
const QString kTaker = QStringLiteral("11.222.333/0001-81");

// The print flow's working folder (where the value store lies) and the value store's keys, for as
// long as a test lets the flow print; and the municipality's payment-document settings.
class PrintingFolder {
public:
    PrintingFolder() : m_saved(QDir::currentPath()) {
        EXPECT_TRUE(QDir::setCurrent(m_work.path()));
        KZCryptS::SetKeys("00112233445566778899aabbccddeeff", "FFEEDDCCBBAA99887766554433221100");
        exec("UPDATE admtrn01 SET prf_convenio = '0123', prf_idbarra = 45, prf_ddv = 20, prf_guia = 122, prf_txe = 0");
    }
    ~PrintingFolder() {
        KZCryptS::ClearKeys();
        QDir::setCurrent(m_saved);
    }
    PrintingFolder(const PrintingFolder&) = delete;
    PrintingFolder& operator=(const PrintingFolder&) = delete;

private:
    QTemporaryDir m_work;
    QString m_saved;
};

class InvoiceWindow : public kztest::DbTest {
public:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        DbTest::SetUp();
        kztest::setNow(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
        exec(QString("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_nfmodelo) VALUES ('%1', 'PREFEITURA DE TESTE', 1)").arg(kPrf));
        exec("INSERT INTO cadtrn03 (tdf_cod, tdf_nom) VALUES (1, 'NF AVULSA'), (2, 'NF SERIE A')");
        exec("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (4205, 'VALE VERDE', 'SC'), (3550, 'SAO PAULO', 'SP')");
        exec("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_ddd) VALUES (89990220, 4205, 47)");
        exec(QString("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', 'CONSTRUTORA EMISSORA LTDA'), "
                     "('%1', '%3', 'JOSE AUTONOMO')")
                 .arg(kPrf, kIssuer, kCpfIssuer));
        exec(QString("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_inscr, usr_end, usr_numero, usr_bairro, "
                     "cep_cod, usr_fone) VALUES ('%1', '%2', 'MADEIREIRA D''OESTE LTDA', '01222', 'RUA DAS ARAUCÁRIAS', "
                     "'174', 'VILA NOVA', 89990220, 35333540)")
                 .arg(kPrf, kTaker));
        exec(QString("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq, leg_orig) VALUES "
                     "('%1', '07.02', 'EXECUÇÃO DE OBRAS', 5.0, 'NAO'), ('%1', '17.01', 'ASSESSORIA', 2.0, 'SIM'), "
                     "('%1', '52.00', 'ITEM DO SIMPLES', 3.0, 'SIM')")
                 .arg(kPrf));
        exec(QString("INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) VALUES ('%1', '%2', '07.02'), ('%1', '%2', '17.01'), "
                     "('%1', '%3', '17.01'), ('%1', '%3', '52.00')")
                 .arg(kPrf, kIssuer, kCpfIssuer));
        addMonth(2026, 4, "NAO");
        addInvoice(kIssuer, 2026, 4, 501, 9001);
        noPrinterReady();
    }
    // The print flow: no printer ready, so nothing is printed and no document is made.
    static void noPrinterReady() {
        kztest::boxes().answerWith([](const kz::MessageBoxRequest& r) {
            return r.text.startsWith("A Impressora") ? kz::mb::No : kz::mb::Ok;
        });
    }
    // The printer is ready: the print flow prints and makes the payment documents.
    static void printerReady() {
        kztest::boxes().answerWith([](const kz::MessageBoxRequest& r) {
            return r.text.startsWith("A Impressora") ? kz::mb::Yes : kz::mb::Ok;
        });
    }
    void TearDown() override {
        if (auto* w = kz::RecordWindow::loadedWindow("TDECTRN07")) w->unload();
        kztest::settle(3);
        EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
        kztest::resetClock();
        kzdatadc_mod::EndDatabaseLibrary();
    }
    static void addMonth(int year, int month, const char* closed) {
        exec(QString("INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('%1', %2, %3, '%4')")
                 .arg(kPrf).arg(year).arg(month).arg(closed));
    }
    // The row the form reservation leaves: the key, the form's number and type, nothing else.
    static void addInvoice(const QString& usr, int year, int month, int ctr, int num, int type = 1) {
        exec(QString("INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_num, tdf_cod, nf_imp) "
                     "VALUES ('%1', '%2', %3, %4, %5, %6, %7, 'NAO')")
                 .arg(kPrf, usr).arg(year).arg(month).arg(ctr).arg(num).arg(type));
    }

    kz::RecordWindow* open(const QString& usr = kIssuer, int ctr = 501, const QString& access = "ADM", int month = 4) {
        // The window linked in: its description's object brings its registration by name.
        EXPECT_EQ(TDECTRN07::Desc().objectName, "TDECTRN07");
        // By name, as the main menu and the competence panel open it.
        menutargets::Call<menutargets::InvoiceWindow>(QStringLiteral("TDECTRN07"), kPrf, usr, int16_t(2026), int16_t(month),
                                                      int32_t(ctr), access);
        kztest::settle(3);
        return kz::RecordWindow::loadedWindow("TDECTRN07");
    }
    QLineEdit* field(const char* name) { return kztest::find<QLineEdit>(kz::RecordWindow::loadedWindow("TDECTRN07"), name); }
    template <typename T>
    T* control(const char* name) { return kztest::find<T>(kz::RecordWindow::loadedWindow("TDECTRN07"), name); }
    void typeAndTab(const char* name, const QString& text) {
        QLineEdit* f = field(name);
        ASSERT_TRUE(f) << name;
        kztest::focus(f);
        kztest::typeInto(f, text);
        kztest::pressKey(f, Qt::Key_Tab);
    }
    // The opened invoice's day and taker typed in, the city of the first item (served
    // elsewhere), then each item's rate (when given), quantity and unit price.
    struct TypedItem {
        const char* quantity;
        const char* unitPrice;
        const char* rate = nullptr;
    };
    void fillIn(const std::vector<TypedItem>& items = {}) {
        typeAndTab("edtKZA451", "30");
        typeAndTab("edtKZA452", kTaker);
        kztest::focus(field("edtKZA497"));
        typeAndTab("edtKZA497", "3550");
        for (int i = 0; i < int(items.size()); ++i) {
            const auto box = [i](int first) { return QByteArray("edtKZA") + QByteArray::number(first + i); };
            if (items[i].rate) typeAndTab(box(482).constData(), items[i].rate);
            typeAndTab(box(485).constData(), items[i].quantity);
            typeAndTab(box(488).constData(), items[i].unitPrice);
        }
    }
    // The reserved form alone in the table, its window open with the day, the taker and item 1's
    // city (served elsewhere) typed: what an invoice needs to be confirmed.
    void openFilledIn() {
        exec("DELETE FROM dectrn07");
        addInvoice(kIssuer, 2026, 4, 501, 9001);
        ASSERT_TRUE(open());
        fillIn();
    }
    // Enter presses "Confirmar" from the field being edited.
    void confirm() { kztest::pressKey(QApplication::focusWidget(), Qt::Key_Return); }
    QString mode() { return field("edtKZVMode")->text(); }
    QStringList texts() { return kztest::boxes().texts(); }
    QString stored(const QString& columns, int ctr = 501) {
        kztest::OtherStation other;
        return other.value(QString("SELECT %1 FROM dectrn07 WHERE nf_ctr = %2").arg(columns).arg(ctr));
    }
};

TEST_F(InvoiceWindow, AWholeInvoiceIsFilledInConfirmedAndStoredToTheCent) {
    ASSERT_TRUE(open());
    // Opened on the reserved form: the row is read, shown in "UPD" with the issuer and its key.
    EXPECT_EQ(mode(), "UPD");
    EXPECT_EQ(field("edtKZA449")->text(), "00000501");
    EXPECT_EQ(field("edtKZA450")->text(), "009001");
    EXPECT_EQ(field("edtKZA192")->text(), "CONSTRUTORA EMISSORA LTDA");
    EXPECT_EQ(control<QComboBox>("cmbKZA342")->currentText(), "2026");
    EXPECT_EQ(control<QComboBox>("cmbKZA343")->currentText(), "04");
    EXPECT_EQ(control<QComboBox>("dynKZA165")->currentText(), "NF AVULSA");
    EXPECT_EQ(control<QComboBox>("cmbKZA464")->currentText(), "Não");  // blank "cancelled" shows "NAO"
    EXPECT_TRUE(control<QPushButton>("Btn_delete1")->isEnabled());
    for (const char* off : {"Btn_select1", "Btn_first1", "Btn_previous1", "Btn_next1", "Btn_last1"})
        EXPECT_FALSE(control<QPushButton>(off)->isEnabled()) << off;

    typeAndTab("edtKZA451", "30");
    // The taker typed bare: masked, its register data and the issuer's items come in.
    typeAndTab("edtKZA452", "11222333000181");
    EXPECT_EQ(field("edtKZA452")->text(), kTaker);
    EXPECT_EQ(field("edtKZA454")->text(), "MADEIREIRA D'OESTE LTDA");
    EXPECT_EQ(field("edtKZA459")->text(), "VALE VERDE");
    EXPECT_EQ(control<QComboBox>("cmbKZA460")->currentText(), "SC");
    EXPECT_EQ(field("edtKZA461")->text(), "89990-220");
    EXPECT_EQ(field("edtKZA473")->text(), "07.02");
    EXPECT_EQ(field("edtKZA474")->text(), "17.01");
    EXPECT_EQ(field("edtKZA482")->text(), "5.0");
    EXPECT_EQ(texts(), QStringList{});

    // Item 1: 3 x 10.00 at 5.0 % (served elsewhere: its city is required); item 2: 7 x 33.33 at 2.0 %.
    typeAndTab("edtKZA485", "3");
    typeAndTab("edtKZA488", "10");
    EXPECT_EQ(field("edtKZA491")->text(), "30.00");
    kztest::focus(field("edtKZA497"));
    typeAndTab("edtKZA497", "3550");
    EXPECT_EQ(control<QPlainTextEdit>("edtKZA500")->toPlainText(), "SAO PAULO / SP");
    EXPECT_EQ(field("edtKZA494")->text(), "1.50");
    typeAndTab("edtKZA486", "7");
    typeAndTab("edtKZA489", "33.33");
    typeAndTab("edtKZA468", "15/05/2026");
    typeAndTab("edtKZA469", "1234567.89");
    // The description keeps quotes and accents as typed.
    kztest::focus(control<QPlainTextEdit>("edtKZA477"));
    control<QPlainTextEdit>("edtKZA477")->setPlainText("Consultoria \"técnica\" d'obra");
    confirm();
    EXPECT_TRUE(texts().value(0).startsWith("***ATENÇÃO***")) << texts().join("|").toStdString();
    EXPECT_EQ(mode(), "UPD");

    EXPECT_EQ(stored("nf_dia || '|' || nf_dat || '|' || nf_cnpj || '|' || nf_rsocial || '|' || nf_cep || '|' || nf_est"),
              "30|2026-04-30|11.222.333/0001-81|MADEIREIRA D'OESTE LTDA|89990220|SC");
    EXPECT_EQ(stored("nf_val1 || '|' || nf_val2 || '|' || nf_val3 || '|' || nf_val || '|' || nf_valtrib || '|' || nf_iss "
                     "|| '|' || nf_issret || '|' || nf_fat1v || '|' || nf_fat1d"),
              "30.00|233.31|0.00|263.31|263.31|6.17|0.00|1234567.89|2026-05-15");
    EXPECT_EQ(stored("nf_item1 || '|' || nf_aliq1 || '|' || nf_locr1 || '|' || nf_cid1 || '|' || nf_cidn1 || '|' || nf_impret"),
              "07.02|5.0|NAO|3550|SAO PAULO / SP|NAO");
    EXPECT_EQ(stored("nf_ativ2 || '|' || nf_desc2"), "Consultoria \"técnica\" d'obra|Consultoria \"técnica\" d'obra");
    // The taker was copied into the service takers.
    EXPECT_EQ(queryValue(QString("SELECT count(*) FROM cadtrn05 WHERE out_cnpj = '%1'").arg(kTaker)), "1");
}

TEST_F(InvoiceWindow, EachRefusingRuleSpeaksAndWritesNothing) {
    addInvoice(kCpfIssuer, 2026, 4, 601, 9101);
    struct Case {
        const char* name;
        QString usr;
        int ctr;
        std::function<void(InvoiceWindow&)> fill;
        QStringList messages;  // the boxes, in order
    };
    const Case cases[] = {
        {"day 0", kIssuer, 501, [](InvoiceWindow& t) { t.typeAndTab("edtKZA451", "0"); }, {"Dia obrigatório!"}},
        {"31 April", kIssuer, 501, [](InvoiceWindow& t) { t.typeAndTab("edtKZA451", "31"); },
         {"Dia inválido neste mês de competência!"}},
        {"negative day", kIssuer, 501, [](InvoiceWindow& t) { t.typeAndTab("edtKZA451", "-3"); },
         {"Dia inválido neste mês de competência!"}},
        {"no taker", kIssuer, 501,
         [](InvoiceWindow& t) {
             t.typeAndTab("edtKZA451", "10");
             t.confirm();
         },
         {"CNPJ/CPF obrigatório!"}},
        {"item 1 served elsewhere without its city", kIssuer, 501,
         [](InvoiceWindow& t) {
             t.typeAndTab("edtKZA451", "10");
             t.typeAndTab("edtKZA452", kTaker);
             t.confirm();
         },
         {"Obrigatório informar o local da prestação de serviços!",
          "ITEM (1) - Obrigatório informar o local da prestação de serviços!"}},
        {"CPF issuer with a Simples item", kCpfIssuer, 601,
         [](InvoiceWindow& t) {
             t.typeAndTab("edtKZA451", "10");
             t.typeAndTab("edtKZA452", kTaker);
             t.typeAndTab("edtKZA486", "1");
             t.typeAndTab("edtKZA489", "10");
             t.confirm();
         },
         {"Contribuinte com CPF não pode gerar nota com Item do SIMPLES NACIONAL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(c.usr, c.ctr));
        kztest::boxes().clear();
        c.fill(*this);
        EXPECT_EQ(texts(), c.messages);
        EXPECT_EQ(stored("nf_dia || '|' || nf_cnpj", c.ctr), "0|");
        kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();  // the row lock of the key read
    }
}

TEST_F(InvoiceWindow, AnInvoiceOfAClosedMonthIsNotDeletedAnOpenOneIs) {
    addMonth(2026, 3, "SIM");
    addInvoice(kIssuer, 2026, 3, 502, 9002);
    ASSERT_TRUE(open(kIssuer, 502, "ADM", 3));
    kz::RecordWindow::loadedWindow("TDECTRN07")->KZMoveMnu(6);
    kztest::settle(1);
    EXPECT_EQ(texts(), QStringList{"Mês fechado! - Exclusão não permitida!"});
    EXPECT_EQ(stored("count(*)", 502), "1");
    kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
    kztest::settle(2);
    kzdatadc_mod::EndDatabaseLibrary();

    // An open month: the question, the delete, no print flow, and an emptied window.
    kztest::boxes().clear();
    ASSERT_TRUE(open());
    kztest::boxes().answerWith([](const kz::MessageBoxRequest&) { return kz::mb::Yes; });
    kztest::click(control<QPushButton>("Btn_delete1"));
    // The emptied window's key is checked again as the focus comes back: a form without its row
    // is refused.
    EXPECT_EQ(texts(), (QStringList{"Deseja realmente eliminar estes dados? ", "Não existe Cadastros/Tipos de Doc.Fiscal"}));
    EXPECT_EQ(stored("count(*)"), "0");
    EXPECT_EQ(field("edtKZA450")->text(), "000000");
    EXPECT_FALSE(control<QPushButton>("Btn_delete1")->isEnabled());
}

TEST_F(InvoiceWindow, AClerkCanChangeOnlyTheTakerAndTheQuantitiesOfAStoredInvoice) {
    ASSERT_TRUE(open(kIssuer, 501, "USR"));
    EXPECT_EQ(mode(), "UPD");
    for (const char* locked : {"edtKZA451", "edtKZA467", "edtKZA468", "edtKZA482", "edtKZA491", "edtKZA497", "edtKZA506",
                               "edtKZA511", "edtKZA515"})
        EXPECT_TRUE(field(locked)->isReadOnly()) << locked;
    for (const char* open : {"edtKZA452", "edtKZA485", "edtKZA488"}) EXPECT_FALSE(field(open)->isReadOnly()) << open;
    kztest::focus(field("edtKZA485"));
    kztest::typeInto(field("edtKZA485"), "12a");
    EXPECT_EQ(field("edtKZA485")->text(), "12");  // letters never reach a number
}

// An invoice's row comes only from its form's reservation: when another station deleted it after
// the window's lock had gone, "Confirmar" says so and writes nothing, now or at the next one, and
// the typed values stay on the screen.
TEST_F(InvoiceWindow, AnInvoiceGoneMeanwhileIsNeverWrittenAnew) {
    ASSERT_TRUE(open());
    typeAndTab("edtKZA451", "30");
    typeAndTab("edtKZA452", "11222333000181");
    kztest::focus(field("edtKZA497"));
    typeAndTab("edtKZA497", "3550");  // the first item is served elsewhere
    kz::CommitWork();  // another window's commit lets the row's lock go
    {
        kztest::OtherStation other;
        ASSERT_EQ(other.run("DELETE FROM dectrn07 WHERE nf_ctr = 501"), "");
    }
    const QString gone = QStringLiteral("O registro foi eliminado por outro usuário! - Nada foi gravado.");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        kztest::boxes().clear();
        confirm();
        EXPECT_TRUE(texts().contains(gone)) << texts().join("|").toStdString();
        EXPECT_EQ(queryValue("SELECT count(*) FROM dectrn07"), "0");
        EXPECT_EQ(mode(), "UPD");
        EXPECT_EQ(field("edtKZA452")->text(), kTaker);
    }
}

TEST_F(InvoiceWindow, TheStandardCommandsOnlyEverShowTheWindowsOwnInvoice) {
    addInvoice(kIssuer, 2026, 4, 500, 8000);
    addInvoice(kIssuer, 2026, 4, 502, 9002);
    ASSERT_TRUE(open());
    kz::RecordWindow* w = kz::RecordWindow::loadedWindow("TDECTRN07");
    // Typed but not saved: previous shows the row as read again.
    kztest::typeInto(field("edtKZA451"), "25");
    w->KZMoveMnu(0);
    kztest::settle(1);
    EXPECT_EQ(field("edtKZA451")->text(), "0");
    for (int16_t index : {1, 2, 3}) {  // next, first, last
        w->KZMoveMnu(index);
        kztest::settle(1);
        EXPECT_EQ(field("edtKZA449")->text(), "00000501") << index;
        EXPECT_EQ(field("edtKZA450")->text(), "009001") << index;
        EXPECT_EQ(mode(), "UPD") << index;
    }
    EXPECT_EQ(texts(), QStringList{});
}

TEST_F(InvoiceWindow, TheTakerSearchFillsTheTakerAndReportHandsOffAndCloses) {
    // The taxpayer search, answered by a stand-in that picks the registered taker.
    auto taxpayerSearch = std::make_unique<kztest::StandIn<searchtargets::TextSearch>>(
        QStringLiteral("WCADWKP11"), [](const QString& prf, QString& code) {
        EXPECT_EQ(prf, kPrf);
        code = kTaker;
        return int16_t(0);
    });
    ASSERT_TRUE(open());
    typeAndTab("edtKZA451", "10");
    kztest::click(control<QPushButton>("kzBtn78"));
    EXPECT_EQ(field("edtKZA452")->text(), kTaker);
    EXPECT_TRUE(field("edtKZA452")->hasFocus());
    kztest::pressKey(field("edtKZA452"), Qt::Key_Tab);  // the chosen code is checked as the field is left
    EXPECT_EQ(field("edtKZA454")->text(), "MADEIREIRA D'OESTE LTDA");
    taxpayerSearch.reset();
    kztest::focus(field("edtKZA497"));
    typeAndTab("edtKZA497", "3550");  // the first item is served elsewhere

    kztest::boxes().clear();
    noPrinterReady();
    kztest::click(control<QPushButton>("Btn_report1"));
    EXPECT_TRUE(texts().value(0).startsWith("***ATENÇÃO***"));
    EXPECT_EQ(kz::RecordWindow::loadedWindow("TDECTRN07"), nullptr);  // closed, whatever was answered
    EXPECT_EQ(stored("nf_dia || '|' || nf_cnpj"), "10|" + kTaker);    // stored before the print flow
}

// A taker code that is no valid CNPJ/CPF opens the taxpayer search. Closed without a choice, the
// box is refused with the code as typed, on every way the clerk leaves it, and nothing is stored;
// a taxpayer chosen there is taken like a typed one.
TEST_F(InvoiceWindow, ATakerSearchClosedWithoutAChoiceLeavesTheTakerRefused) {
    const QString mistyped = QStringLiteral("11.222.333/0001-99");
    // The issuer's items are served where it stands (no city asked for).
    exec(QString("DELETE FROM cadtrn041 WHERE usr_cnpj = '%1' AND leg_cod = '07.02'").arg(kIssuer));
    struct Case {
        const char* what;
        QString chosen;  // what the search gives back ("" closed without a choice)
        bool byEnter;    // left by Enter; else by Tab, then a click on "Confirmar"
        QString stored;  // nf_dia|nf_cnpj afterwards
    };
    const Case cases[] = {
        {"closed, left by Tab", "", false, "0|"},
        {"closed, left by Enter", "", true, "0|"},
        {"a taxpayer chosen, left by Enter", kTaker, true, "10|" + kTaker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int searches = 0;
        auto taxpayerSearch = std::make_unique<kztest::StandIn<searchtargets::TextSearch>>(
            QStringLiteral("WCADWKP11"), [&](const QString&, QString& code) {
            ++searches;
            code = c.chosen;
            return int16_t(0);
        });
        ASSERT_TRUE(open());
        kztest::boxes().clear();
        noPrinterReady();
        typeAndTab("edtKZA451", "10");
        kztest::typeInto(field("edtKZA452"), mistyped);
        if (c.byEnter) {
            confirm();
        } else {
            kztest::pressKey(field("edtKZA452"), Qt::Key_Tab);
            kztest::click(control<QPushButton>("Btn_enter1"));
        }
        EXPECT_EQ(texts().value(0), "CNPJ/CPF Inválido!");
        EXPECT_GE(searches, 1);
        EXPECT_EQ(stored("nf_dia || '|' || nf_cnpj"), c.stored) << texts().join("|").toStdString();
        if (c.chosen.isEmpty()) {
            // Refused: the code stays as typed, the focus in its box, and only the check spoke.
            EXPECT_EQ(QStringList(texts()).filter("CNPJ/CPF Inválido!").size(), texts().size()) << texts().join("|").toStdString();
            EXPECT_EQ(field("edtKZA452")->text(), mistyped);
            EXPECT_TRUE(field("edtKZA452")->hasFocus());
        }
        taxpayerSearch.reset();
        if (auto* w = kz::RecordWindow::loadedWindow("TDECTRN07")) w->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
        exec("UPDATE dectrn07 SET nf_dia = 0, nf_dat = '0001-01-01', nf_cnpj = '' WHERE nf_ctr = 501");
    }
}

// A row another station holds is told in one box wherever the window meets it: "O registro esta
// sendo utilizado" with the exclamation icon and an OK button, from the invoice's own key check as
// the window opens and from the taker check, which copies the taker into the service takers; the
// taker box keeps the focus and the code as typed, and nothing of the taker is written.
TEST_F(InvoiceWindow, ARowHeldElsewhereIsToldInTheSameExclamationBox) {
    exec(QString("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial) VALUES ('%1', '%2', 'MADEIREIRA')").arg(kPrf, kTaker));
    struct LockWait {
        LockWait() { kzcsgral_MOD::SetLockTimeoutMs(300); }
        ~LockWait() { kzcsgral_MOD::SetLockTimeoutMs(std::nullopt); }
    } shortWait;
    struct Case {
        const char* what;
        const char* held;  // the row the other station holds
        bool byTaker;      // told at the taker's Tab; else as the window opens
    };
    const Case cases[] = {
        {"the invoice's row", "SELECT 1 FROM dectrn07 WHERE nf_ctr = 501 FOR UPDATE", false},
        {"the taker's row", "SELECT 1 FROM cadtrn05 WHERE out_cnpj = '11.222.333/0001-81' FOR UPDATE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::OtherStation other;
        ASSERT_EQ(other.run("BEGIN"), "");
        ASSERT_EQ(other.run(c.held), "");
        kztest::boxes().clear();
        ASSERT_TRUE(open());
        if (c.byTaker) {
            ASSERT_EQ(texts(), QStringList{});
            typeAndTab("edtKZA451", "30");
            typeAndTab("edtKZA452", "11222333000181");
        }
        ASSERT_EQ(kztest::boxes().boxes().size(), 1u) << texts().join("|").toStdString();
        EXPECT_EQ(kztest::boxes().last().text, "O registro esta sendo utilizado");
        EXPECT_EQ(kztest::boxes().last().icon(), kz::mb::Exclamation);
        EXPECT_EQ(kztest::boxes().last().buttons(), kz::mb::OkOnly);
        if (c.byTaker) {
            EXPECT_EQ(QApplication::focusWidget(), field("edtKZA452"));
            EXPECT_EQ(field("edtKZA452")->text(), "11222333000181");
            EXPECT_EQ(queryValue(QString("SELECT out_rsocial FROM cadtrn05 WHERE out_cnpj = '%1'").arg(kTaker)), "MADEIREIRA");
        }
        kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

// Every caption of the window reads whole at the window's font, clear of the others and of the
// boxes (the labels keep their places wherever the text fits there).
TEST_F(InvoiceWindow, EveryCaptionCanBeRead) {
    ASSERT_TRUE(open());
    EXPECT_EQ(kztest::captionCollisions(kz::RecordWindow::loadedWindow("TDECTRN07")), QStringList{});
}

// The items' headings stand over what they head: "Cidade" over the city's code and the city's name
// beside it, from the code's left edge to the name's right edge.
TEST_F(InvoiceWindow, TheCityHeadingStandsOverTheCitysCodeAndItsName) {
    kz::RecordWindow* window = open();
    ASSERT_TRUE(window);
    auto* code = kztest::find<QWidget>(window, "edtKZA497");
    auto* name = kztest::find<QWidget>(window, "edtKZA500");
    ASSERT_TRUE(code && name);
    QLabel* heading = nullptr;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == code) heading = l;
    ASSERT_TRUE(heading) << "the city's code has no heading";
    EXPECT_EQ(heading->text(), "Cidade");
    ASSERT_EQ(heading->parentWidget(), code->parentWidget());
    ASSERT_EQ(name->parentWidget(), code->parentWidget());
    const QRect over = heading->geometry(), under = code->geometry().united(name->geometry());
    EXPECT_LE(over.left(), under.left()) << "the heading starts right of the city's code";
    EXPECT_GE(over.right(), under.right()) << "the heading ends left of the city's name's right edge (" << over.right()
                                           << " px, the name ends at " << under.right() << " px)";
    EXPECT_LE(over.bottom(), under.top()) << "the heading is not above the boxes";
}

// The type of fiscal document stands at the right end of its row, in a list as wide as the form
// names it; its entries come from their table as the window shows. A type whose name takes all its
// 20 characters, of the widest letters, still reads whole, and the list stays inside the form: it
// grows to the left into the free room of its row, its caption with it, and nothing goes past the
// form's left edge.
TEST_F(InvoiceWindow, AFiscalDocumentTypeOfAFullLengthNameReadsWholeInsideTheForm) {
    const QString fullLength(20, QLatin1Char('M'));
    exec(QStringLiteral("INSERT INTO cadtrn03 (tdf_cod, tdf_nom) VALUES (3, '%1')").arg(fullLength));
    kz::RecordWindow* window = open();
    ASSERT_TRUE(window);
    auto* list = control<QComboBox>("dynKZA165");
    ASSERT_TRUE(list);
    ASSERT_GE(list->findText(fullLength), 0) << "the type is not among the list's entries";
    QWidget* form = list->parentWidget();
    EXPECT_GE(list->width(), kz::listWidthForEntries(list)) << "the list does not show its widest entry whole";
    EXPECT_LE(list->geometry().right(), form->width() - 1)
        << "the list runs past the form's right edge (to " << list->geometry().right() << " px of " << form->width() << ")";
    QLabel* caption = nullptr;
    for (QLabel* l : form->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == list) caption = l;
    ASSERT_TRUE(caption);
    EXPECT_LT(caption->geometry().right(), list->x()) << "the caption runs under its list";
    for (QWidget* part : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_GE(part->x(), 0) << part->objectName().toStdString() << " went past the form's left edge";
}

// The bills' due dates take a day from the month calendar on a right click.
TEST_F(InvoiceWindow, TheDueDatesOpenTheMonthCalendarOnARightClick) {
    ASSERT_TRUE(open());
    typeAndTab("edtKZA451", "10");
    typeAndTab("edtKZA452", kTaker);
    for (const char* due : {"edtKZA468", "edtKZA471"}) {
        SCOPED_TRACE(due);
        kztest::typeInto(field(due), "20/05/2026");
        bool opened = false;
        kztest::whenIdle([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* cal = qobject_cast<FKZCalendar*>(w);
                if (!cal || !cal->isVisible()) continue;
                opened = true;
                QWidget* view = cal->monthView()->findChild<QTableView*>();
                QTest::keyClick(view, Qt::Key_Right);
                QTest::keyClick(view, Qt::Key_Return);
            }
        });
        QTest::mouseClick(field(due), Qt::RightButton, Qt::NoModifier, field(due)->rect().center());
        kztest::settle(2);
        EXPECT_TRUE(opened);
        EXPECT_EQ(field(due)->text(), "21/05/2026");
    }
}

// A due date that is no day, month and year is no date, as 31 February is none: a letter in a
// part, a digit too many in one, a part left out. At the Tab "Data invalida", the box read back
// empty and the focus in it; "Confirmar" then writes the invoice with no due date, never the date
// the digits would make by their places (15/02/2002, 01/03/2027, 2202-10-15, 0202-02-15,
// 2000-02-15). The forms read before still are.
TEST_F(InvoiceWindow, ADueDateThatIsNoDayMonthAndYearIsToldAndNeverStored) {
    struct Case {
        const char* typed;
        bool refused;
        const char* stored;  // nf_fat1d after "Confirmar"
    };
    const Case cases[] = {
        {"15/02/2O26", true, "0001-01-01"},  // a letter O in the year
        {"1A/03/2027", true, "0001-01-01"},
        {"31/02/2026", true, "0001-01-01"},
        {"151/2/2027", true, "0001-01-01"},  // a third digit in the day
        {"1/122/2027", true, "0001-01-01"},  // in the month
        {"15/2/20271", true, "0001-01-01"},  // a fifth digit in the year
        {"15/2/2026x", true, "0001-01-01"},
        {"15/02/202", true, "0001-01-01"},   // three digits in the year
        {"15/02", true, "0001-01-01"},       // no year
        {"1/1/26", false, "2026-01-01"},
        {"15.02.2026", false, "2026-02-15"},
        {"15022027", false, "2027-02-15"},
        {"150227", false, "2027-02-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(openFilledIn());
        QLineEdit* due = field("edtKZA468");
        kztest::boxes().clear();
        noPrinterReady();
        typeAndTab("edtKZA468", c.typed);
        if (c.refused) {
            EXPECT_EQ(texts(), QStringList{"Data invalida"});
            EXPECT_EQ(QApplication::focusWidget(), due);
            EXPECT_EQ(due->text(), "");
        } else {
            EXPECT_EQ(texts(), QStringList{});
            EXPECT_NE(QApplication::focusWidget(), due);
        }
        kztest::boxes().clear();
        noPrinterReady();
        confirm();
        EXPECT_TRUE(texts().value(0).startsWith("***ATENÇÃO***")) << texts().join("|").toStdString();
        EXPECT_EQ(stored("nf_dia || '|' || nf_fat1d"), QString("30|") + c.stored);
        kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

// An invoice is only ever written on a reserved form: opened on control number 0 (no form was
// free, or a list closed without a choice) the window refuses the key, and its write refuses the
// row whatever way it is reached; also a row of control number 0 found in the table already.
TEST_F(InvoiceWindow, NoInvoiceIsWrittenOnControlNumberZero) {
    struct Case {
        const char* what;
        bool rowThere;
        QString refusal;  // when the key is read
        QString mode;     // of the write reached past the checks
    };
    const Case cases[] = {
        {"no row: the form's blank type is refused first", false, "Não existe Cadastros/Tipos de Doc.Fiscal", "INS"},
        {"a row of control number 0", true, "N/Controle obrigatório!", "UPD"},
    };
    const QString rows = "SELECT count(*) || '|' || coalesce(string_agg(nf_ctr || '-' || nf_dia || '-' || nf_cnpj, ',' "
                         "ORDER BY nf_ctr), '') FROM dectrn07";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM dectrn07 WHERE nf_ctr = 0");
        if (c.rowThere) addInvoice(kIssuer, 2026, 4, 0, 9005);
        const QString before = queryValue(rows);
        kztest::boxes().clear();
        noPrinterReady();
        ASSERT_TRUE(open(kIssuer, 0));
        EXPECT_EQ(texts(), QStringList{c.refusal});
        typeAndTab("edtKZA451", "10");
        kz::RecordMachine& m = kz::RecordWindow::loadedWindow("TDECTRN07")->machine();
        m.Kz_Enter_exec();
        EXPECT_EQ(queryValue(rows), before);

        // The write itself, with the row's values made whole, as any later way to it would have them.
        m.setValue("nf_dia", int16_t(10));
        m.setValue("nf_cnpj", kTaker);
        m.setValue("nf_item1", QString());
        kztest::boxes().clear();
        noPrinterReady();
        m.confirmProcess(c.mode);
        EXPECT_EQ(texts(), QStringList{"N/Controle obrigatório!"});
        EXPECT_EQ(queryValue(rows), before);
        kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
        kztest::settle(3);
    }
}

// The print program marks the invoice printed on its own connection; once it has returned the
// window knows it, and "Relatório" asks before printing again (No: no second print, no second set
// of payment documents). While the program prints and the preview shows the payment documents
// another window is the active one, so no focus event of the invoice window reads its row again
// meanwhile.
TEST_F(InvoiceWindow, AfterThePrintProgramTheWindowKnowsTheInvoiceIsPrinted) {
    const PrintingFolder printing;
    QWidget elsewhere;
    elsewhere.setObjectName("ELSEWHERE");
    kztest::programs().onStart = [&](const kztest::StartedProgram&) {
        exec("UPDATE dectrn07 SET nf_imp = 'SIM' WHERE nf_ctr = 501");
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
    };
    int reprintAsked = 0;
    kztest::boxes().answerWith([&](const kz::MessageBoxRequest& r) {
        if (r.text.startsWith("Esta NF já foi impressa")) {
            ++reprintAsked;
            return kz::mb::No;
        }
        return r.text.startsWith("A Impressora") ? kz::mb::Yes : kz::mb::Ok;
    });
    ASSERT_TRUE(open());
    fillIn({{"3", "10"}});
    confirm();
    kztest::closePreviews();
    ASSERT_EQ(kztest::programs().started.size(), 1u) << texts().join("|").toStdString();
    EXPECT_EQ(reprintAsked, 0);
    EXPECT_EQ(control<QComboBox>("cmbKZA513")->currentText(), "Sim");

    kztest::click(control<QPushButton>("Btn_report1"));
    EXPECT_EQ(reprintAsked, 1);
    EXPECT_EQ(kztest::programs().started.size(), 1u);
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM rectrn01"), 1);
    EXPECT_EQ(kz::RecordWindow::loadedWindow("TDECTRN07"), nullptr);
}

// What the window computes from the typed amounts (an item's quantity times its price, the
// total, the tax) is either shown and stored alike, or refused before anything is written, naming
// the box that cannot show it: no amount is cut on its way to the row.
TEST_F(InvoiceWindow, AComputedAmountIsStoredAsShownOrRefusedNamingItsBox) {
    const QString beyond = QStringLiteral("Valor acima do limite do campo \"%1\" (máximo 999,999,999.99)!");
    struct Typed {
        const char* box;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Typed> typed;
        QString refusal;  // empty: written
        const char* refusedBox;
        QString shown;  // Vr.Serviço 1 and 2, Vr.Tot.Serviços, Vr.ISSQN after the Confirm
        QString stored;
    };
    const QString nothing = "0.00|0.00|0.00|0.00|0";
    const Case cases[] = {
        {"an item at the bound", {{"edtKZA486", "1"}, {"edtKZA489", "999999999.99"}}, "", "",
         "0.00|999,999,999.99|999,999,999.99|20,000,000.00", "0.00|999999999.99|999999999.99|20000000.00|30"},
        {"an item one cent past it", {{"edtKZA486", "8"}, {"edtKZA489", "125000000"}}, beyond.arg("Vr.Serviço"), "edtKZA492",
         "", nothing},
        {"an item far past it", {{"edtKZA486", "9999"}, {"edtKZA489", "999999999.99"}}, beyond.arg("Vr.Serviço"),
         "edtKZA492", "", nothing},
        {"the first item far past it", {{"edtKZA485", "9999"}, {"edtKZA488", "999999999.99"}}, beyond.arg("Vr.Serviço"),
         "edtKZA491", "", nothing},
        {"the total at the bound",
         {{"edtKZA485", "1"}, {"edtKZA488", "999999998.99"}, {"edtKZA486", "1"}, {"edtKZA489", "1"}}, "", "",
         "999,999,998.99|1.00|999,999,999.99|49,999,999.97", "999999998.99|1.00|999999999.99|49999999.97|30"},
        {"the total one cent past it",
         {{"edtKZA485", "1"}, {"edtKZA488", "999999999.99"}, {"edtKZA486", "1"}, {"edtKZA489", "0.01"}},
         beyond.arg("Vr.Tot.Serviços"), "edtKZA506", "", nothing},
        {"the tax at the bound",
         {{"edtKZA485", "1"}, {"edtKZA488", "0.2"}, {"edtKZA483", "200"}, {"edtKZA486", "1"}, {"edtKZA489", "499999999.99"}},
         "", "", "0.20|499,999,999.99|500,000,000.19|999,999,999.99", "0.20|499999999.99|500000000.19|999999999.99|30"},
        {"the tax one cent past it", {{"edtKZA483", "200"}, {"edtKZA486", "1"}, {"edtKZA489", "500000000"}},
         beyond.arg("Vr.ISSQN"), "edtKZA508", "", nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openFilledIn());
        for (const Typed& t : c.typed) typeAndTab(t.box, t.text);
        kztest::boxes().clear();
        noPrinterReady();
        kztest::click(control<QPushButton>("Btn_enter1"));
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(texts().value(0).startsWith("***ATENÇÃO***")) << texts().join("|").toStdString();
            QStringList shown;
            for (const char* box : {"edtKZA491", "edtKZA492", "edtKZA506", "edtKZA508"}) shown << field(box)->text();
            EXPECT_EQ(shown.join("|"), c.shown);
        } else {
            EXPECT_EQ(texts(), QStringList{c.refusal});
            ASSERT_TRUE(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString(c.refusedBox));
        }
        EXPECT_EQ(stored("nf_val1 || '|' || nf_val2 || '|' || nf_val || '|' || nf_iss || '|' || nf_dia"), c.stored);
        kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

// A "," typed in a number box is a thousands separator only between groups of three digits
// before the point. A decimal comma typed by habit makes the text no number for the box: it is
// refused with a beep, the text (as far as the box holds it) and the focus stay, and nothing of it
// is shown, computed or stored, at the Tab nor at the "Confirmar" that follows. The same texts in
// the unit price, a rate (five characters) and a quantity (four).
TEST_F(InvoiceWindow, ADecimalCommaIsNeverReadAsAThousandsSeparator) {
    struct Case {
        const char* typed;
        bool refused;
        const char* shown;   // the box after the Tab
        const char* stored;  // after "Confirmar" (refused: as before)
    };
    struct Box {
        const char* name;
        const char* column;
        std::vector<Case> cases;
    };
    const Box numberBoxes[] = {
        {"edtKZA488", "nf_vun1",  // "Vr.Unitário"
         {{"1500,25", true, "1500,25", nullptr},
          {"1,500.25", false, "1,500.25", "1500.25"},
          {"3,0", true, "3,0", nullptr},
          {"1,5", true, "1,5", nullptr},
          {"1,500,000.00", false, "1,500,000.00", "1500000.00"},
          {"12,50", true, "12,50", nullptr},
          {"0,500", true, "0,500", nullptr},  // no thousands after a leading zero: never 500.00
          {"000,125", true, "000,125", nullptr},
          {"0.500", false, "0.50", "0.50"},
          {"1500.25", false, "1,500.25", "1500.25"}}},
        {"edtKZA482", "nf_aliq1",  // the item's rate: three integer digits, at most 999.9 with a beep
         {{"3,0", true, "3,0", nullptr},
          {"1500.25", false, "999.9", "999.9"},
          {"1,5", true, "1,5", nullptr},
          {"12,50", true, "12,50", nullptr},
          {"1,500.25", false, "999.9", "999.9"},  // "1,500" held
          {"1500,25", true, "1500,", nullptr},
          {"1,500,000.00", false, "999.9", "999.9"}}},
        {"edtKZA485", "nf_qtd1",  // "Qtde."
         {{"1,5", true, "1,5", nullptr},
          {"1,500.25", true, "1,50", nullptr},
          {"12,50", true, "12,5", nullptr},
          {"3,0", true, "3,0", nullptr},
          {"1500.25", false, "1500", "1500"},
          {"1500,25", false, "1500", "1500"},  // the comma never reaches the box
          {"1,500,000.00", true, "1,50", nullptr}}},
    };
    for (const Box& b : numberBoxes) {
        SCOPED_TRACE(b.name);
        ASSERT_NO_FATAL_FAILURE(openFilledIn());
        for (const Case& c : b.cases) {
            SCOPED_TRACE(c.typed);
            QLineEdit* box = field(b.name);
            const QString storedBefore = stored(b.column);
            const QString valueBefore = field("edtKZA491")->text();
            kztest::boxes().clear();
            noPrinterReady();
            const int beeps = KZ_AXFUN::BeepCount();
            typeAndTab(b.name, c.typed);
            EXPECT_EQ(box->text(), c.shown);
            if (c.refused) {
                EXPECT_GT(KZ_AXFUN::BeepCount(), beeps);
                EXPECT_EQ(QApplication::focusWidget(), box);
                EXPECT_EQ(field("edtKZA491")->text(), valueBefore);  // "Vr.Serviço" not computed from it
                confirm();
                EXPECT_EQ(texts(), QStringList{});
                EXPECT_EQ(box->text(), c.shown);
                EXPECT_EQ(QApplication::focusWidget(), box);
                EXPECT_EQ(stored(b.column), storedBefore);
            } else {
                EXPECT_NE(QApplication::focusWidget(), box);
                confirm();
                EXPECT_TRUE(texts().value(0).startsWith("***ATENÇÃO***")) << texts().join("|").toStdString();
                EXPECT_EQ(stored(b.column), c.stored);
            }
        }
        kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

// A text that is no number is refused as a decimal comma is: one beep, the text and the focus
// stay, nothing computed or stored; never read as 0, nor as the digits a looser reading keeps
// ("2.5" is no quantity for the whole-number "Qtde."). The demo's road: item 1 stored as
// 1 x 2,200.00, then mistyped.
// A result of a money box's calculator past every number ("inf", or "nan" from it) is the box's
// largest amount, with the beep, never 0.00; one below every number ("-inf") its smallest.
TEST_F(InvoiceWindow, ACalculatorResultPastEveryNumberIsTheUnitPricesBound) {
    ASSERT_NO_FATAL_FAILURE(openFilledIn());
    const kztest::Calculated calculated =
        kztest::calculatedInto(field("edtKZA488"), {kztest::PastEveryNumber, kztest::BelowEveryNumber, kztest::NoNumber});
    EXPECT_EQ(calculated.shown, (QStringList{"999,999,999.99", "-99,999,999.99", "999,999,999.99"}));
    EXPECT_EQ(calculated.beeps, 3);
    EXPECT_EQ(texts(), QStringList{});
}

TEST_F(InvoiceWindow, ATextThatIsNoNumberIsRefusedNeverStoredAsZero) {
    ASSERT_NO_FATAL_FAILURE(openFilledIn());
    typeAndTab("edtKZA485", "1");
    typeAndTab("edtKZA488", "2200");
    confirm();
    const QString item = QStringLiteral("nf_qtd1 || '|' || nf_vun1 || '|' || nf_val1");
    ASSERT_EQ(stored(item), "1|2200.00|2200.00");
    struct Case {
        const char* box;
        QString typed;
        bool pasted = false;  // digits of other scripts: the keys never reach the box
    };
    const char* unitPrice = "edtKZA488";
    const char* quantity = "edtKZA485";
    const Case cases[] = {
        {unitPrice, "5-"}, {unitPrice, "1.2.3"}, {unitPrice, "--5"}, {unitPrice, "."}, {unitPrice, "-"},
        {unitPrice, "1-2"}, {unitPrice, QString::fromUtf8("\u0661\u0662\u0663"), true},
        {quantity, "2-"}, {quantity, "2.5"}, {quantity, "1.2"}, {quantity, "-"}, {quantity, "."},
        {quantity, QString::fromUtf8("\u0662"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed.toStdString());
        QLineEdit* box = field(c.box);
        kztest::boxes().clear();
        noPrinterReady();
        const QString serviceValue = field("edtKZA491")->text();
        const QString shown = box->text();
        if (c.pasted) {
            kztest::focus(box);
            kztest::typeKeys(box, c.typed);
            EXPECT_EQ(box->text(), shown);
            box->selectAll();
            kztest::paste(box, c.typed);
            ASSERT_EQ(box->text(), c.typed);
        } else {
            kztest::typeInto(box, c.typed);
        }
        kztest::expectTabRefused(box, c.typed);
        EXPECT_EQ(field("edtKZA491")->text(), serviceValue);  // "Vr.Serviço" not computed from it
        confirm();
        EXPECT_EQ(texts(), QStringList{});
        EXPECT_EQ(box->text(), c.typed);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(stored(item), "1|2200.00|2200.00");
        // Mended, the box is left as it was.
        typeAndTab(c.box, shown);
        EXPECT_NE(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), shown);
    }
}

// A search opened while the box being typed in holds a text that is no number (a decimal comma)
// waits for the clerk to mend it: the search does not open, and the box keeps the text as typed
// and the focus, instead of the search going on and the window's redisplay putting the old value
// back over what the clerk typed.
TEST_F(InvoiceWindow, ASearchWaitsForARefusedNumberToBeMended) {
    struct Case {
        const char* what;
        const char* button;
    };
    const Case cases[] = {{"the taker's search", "kzBtn78"}, {"the first item's city search", "Pescidade1"}};
    int searches = 0;
    const kztest::StandIn<searchtargets::TextSearch> takerSearch("WCADWKP11", [&](const QString&, QString&) {
        ++searches;
        return int16_t(0);
    });
    const kztest::StandIn<searchtargets::CodeSearch> citySearch("WKZ00J0", [&](const QString&, int32_t&) -> int16_t {
        ++searches;
        return 0;
    });
    ASSERT_NO_FATAL_FAILURE(openFilledIn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        searches = 0;
        kztest::boxes().clear();
        QLineEdit* unitPrice = field("edtKZA488");
        kztest::focus(unitPrice);
        kztest::typeInto(unitPrice, "1,5");
        const int beeps = KZ_AXFUN::BeepCount();
        kztest::click(control<QPushButton>(c.button));
        kztest::settle(1);
        EXPECT_EQ(searches, 0);
        EXPECT_GT(KZ_AXFUN::BeepCount(), beeps);
        EXPECT_EQ(unitPrice->text(), "1,5");
        EXPECT_EQ(QApplication::focusWidget(), unitPrice);
        EXPECT_EQ(texts(), QStringList{});
    }
}

// "Relatório" prints and charges the invoice as stored: what the window holds and the row does
// not is first checked and stored as "Confirmar" does, then the print program (which prints the
// stored row) and the payment documents get the same values; a refusal prints, marks and makes
// nothing and leaves the window open. The demo's road: a unit price typed over the stored one.
TEST_F(InvoiceWindow, ReportPrintsAndChargesTheStoredInvoice) {
    const PrintingFolder printing;
    const QString placeRule = QStringLiteral("ITEM (1) - Obrigatório informar o local da prestação de serviços!");
    // The invoice as a clerk leaves it with "Confirmar" when the printer is not ready: item 1 is
    // 1 x 2,200.00 at 5.0 % (110.00), stored, not printed; the window is opened on it again.
    const auto storeAndReopen = [this] {
        ASSERT_TRUE(open());
        fillIn({{"1", "2200"}});
        noPrinterReady();
        confirm();
        ASSERT_EQ(stored("nf_vun1 || '|' || nf_iss || '|' || nf_imp"), "2200.00|110.00|NAO");
        kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
        ASSERT_TRUE(open());
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;  // ends with the window open, typed into as the case says
        QString printed;                // what the print program found stored: nf_vun1|nf_iss ("": not started)
        QString charged;                // the payment documents' amounts
        QStringList refusal;            // the refusal told ("": none)
        QString storedAfter;            // nf_vun1|nf_iss|nf_imp
        bool written;                   // the row written by the button
    };
    const Case cases[] = {
        {"a new invoice filled in and not confirmed",
         [this] {
             ASSERT_TRUE(open());
             fillIn({{"1", "1500.25"}});
         },
         "1500.25|75.01", "75.01", {}, "1500.25|75.01|NAO", true},
        {"a unit price typed over the stored one, then Tab",
         [&] {
             storeAndReopen();
             typeAndTab("edtKZA488", "1500.25");
         },
         "1500.25|75.01", "75.01", {}, "1500.25|75.01|NAO", true},
        {"a unit price typed over and the button clicked at once",
         [&] {
             storeAndReopen();
             kztest::focus(field("edtKZA488"));
             kztest::typeInto(field("edtKZA488"), "1500.25");
         },
         "1500.25|75.01", "75.01", {}, "1500.25|75.01|NAO", true},
        {"nothing changed", [&] { storeAndReopen(); }, "2200.00|110.00", "110.00", {}, "2200.00|110.00|NAO", false},
        {"an ISS stored as the sum of the taxes' ten-thousandths (150.005 + 16.005)",
         [this] {
             ASSERT_TRUE(open());
             fillIn({{"2", "1500.05"}, {"1", "800.25"}});
             noPrinterReady();
             confirm();
             kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
             kztest::settle(2);
             kzdatadc_mod::EndDatabaseLibrary();
             exec("UPDATE dectrn07 SET nf_iss = 166.01 WHERE nf_ctr = 501");
             ASSERT_TRUE(open());
         },
         "1500.05|166.02", "150.01,16.01", {}, "1500.05|166.02|NAO", true},
        {"a change the Confirm refuses",
         [&] {
             storeAndReopen();
             typeAndTab("edtKZA488", "1500.25");
             kztest::focus(field("edtKZA497"));
             typeAndTab("edtKZA497", "0");
         },
         "", "", {placeRule}, "2200.00|110.00|NAO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM dectrn07; DELETE FROM rectrn01");
        addInvoice(kIssuer, 2026, 4, 501, 9001);
        c.prepare();
        ASSERT_TRUE(kz::RecordWindow::loadedWindow("TDECTRN07"));
        const QString version = queryValue("SELECT xmin FROM dectrn07 WHERE nf_ctr = 501");
        kztest::programs().started.clear();
        QString printed;
        kztest::programs().onStart = [&](const kztest::StartedProgram&) {
            printed = queryValue("SELECT nf_vun1 || '|' || nf_iss FROM dectrn07 WHERE nf_ctr = 501");
        };
        kztest::boxes().clear();
        printerReady();
        kztest::click(control<QPushButton>("Btn_report1"));
        kztest::closePreviews();

        EXPECT_EQ(printed, c.printed) << texts().join("|").toStdString();
        EXPECT_EQ(queryValue("SELECT coalesce(string_agg(rec_vlr::text, ',' ORDER BY rec_doc), '') FROM rectrn01"), c.charged);
        EXPECT_EQ(stored("nf_vun1 || '|' || nf_iss || '|' || nf_imp"), c.storedAfter);
        EXPECT_EQ(queryValue("SELECT xmin FROM dectrn07 WHERE nf_ctr = 501") != version, c.written);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(texts().value(0).startsWith("***ATENÇÃO***")) << texts().join("|").toStdString();
            EXPECT_EQ(kz::RecordWindow::loadedWindow("TDECTRN07"), nullptr);
        } else {
            // Told why, nothing asked of the print flow, and the window stays on what was typed.
            EXPECT_EQ(QStringList(texts()).filter("ITEM (1)"), c.refusal) << texts().join("|").toStdString();
            EXPECT_TRUE(QStringList(texts()).filter("ATENÇÃO").isEmpty()) << texts().join("|").toStdString();
            ASSERT_TRUE(kz::RecordWindow::loadedWindow("TDECTRN07"));
            EXPECT_EQ(field("edtKZA488")->text(), "1,500.25");
        }
        if (auto* w = kz::RecordWindow::loadedWindow("TDECTRN07")) w->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

// Each item's tax is rounded to the cent once, from the exact product of its value and rate, a
// half away from zero: the item shows it, its payment document charges it (and its bar code
// carries it), and the ISS shown and stored is the sum of the items as shown.
TEST_F(InvoiceWindow, TheItemsTaxesAddUpToTheIssShownStoredAndCharged) {
    const PrintingFolder printing;
    struct Case {
        const char* what;
        std::vector<TypedItem> items;  // quantity, unit price, rate
        QString taxes;    // shown: item 1|item 2|Vr.ISSQN|Vr.ISSQN Recolher
        QString charged;  // the payment documents
    };
    const Case cases[] = {
        {"two half cents: 3,000.50 and 800.50 at 3 %", {{"2", "1500.25", "3.0"}, {"1", "800.50", "3.0"}},
         "90.02|24.02|114.04|114.04", "90.02,24.02"},
        {"half a cent each on two items", {{"1", "0.20", "2.5"}, {"1", "0.20", "2.5"}}, "0.01|0.01|0.02|0.02", "0.01,0.01"},
        {"a hair under half a cent: 0.26499", {{"1", "8.03", "3.3"}}, "0.26|0.00|0.26|0.26", "0.26"},
        {"a hair over half a cent: 0.06501", {{"1", "1.97", "3.3"}}, "0.07|0.00|0.07|0.07", "0.07"},
        {"an even cent", {{"3", "10", "5.0"}, {"7", "33.33", "2.0"}}, "1.50|4.67|6.17|6.17", "1.50,4.67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM dectrn07; DELETE FROM rectrn01");
        addInvoice(kIssuer, 2026, 4, 501, 9001);
        ASSERT_TRUE(open());
        fillIn(c.items);
        kztest::boxes().clear();
        printerReady();
        confirm();
        kztest::closePreviews();
        ASSERT_TRUE(texts().value(0).startsWith("***ATENÇÃO***")) << texts().join("|").toStdString();

        QStringList shown;
        for (const char* box : {"edtKZA494", "edtKZA495", "edtKZA508", "edtKZA512"}) shown << field(box)->text();
        EXPECT_EQ(shown.join("|"), c.taxes);
        EXPECT_EQ(stored("nf_iss || '|' || nf_issret"), shown[2] + "|0.00");
        // Each document charges its item's tax, in its row and in its bar code's amount.
        EXPECT_EQ(queryValue("SELECT coalesce(string_agg(rec_vlr::text, ',' ORDER BY rec_doc), '') FROM rectrn01"), c.charged);
        EXPECT_EQ(queryValue("SELECT coalesce(string_agg((substr(rec_ref, 5, 11)::bigint / 100.0)::numeric(12,2)::text, ',' "
                             "ORDER BY rec_doc), '') FROM rectrn01"),
                  c.charged);
        EXPECT_EQ(queryValue("SELECT coalesce(sum(rec_vlr), 0) FROM rectrn01"), stored("nf_iss"));
        kz::RecordWindow::loadedWindow("TDECTRN07")->unload();
        kztest::settle(2);
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

}  // namespace

