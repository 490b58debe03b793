// The selection lists of declared documents over the real schema: pages, filters and the three
// results, for the documents of tax substitutes and of other contractors.
#include "declarations/declared_document_lists.h"
#include "tests/searches/search_fixture.h"

#include <QComboBox>
#include <QLineEdit>

using namespace searchtest;
using kztest::control;
using kztest::press;

namespace {

const QString kContractor = QStringLiteral("33.333.333/0001-33");

// One selection list under test. Both lists go through the same tests, so whatever differs between
// them has to be a field here.
struct List {
    const char* name;
    const char* table;
    // Start of the table's own column names: "scu_" makes scu_num, scu_dia, scu_dat and scu_locr1.
    const char* prefix;
    const char* numberFilter;
    // The two strings and two numbers passed by value or const reference are the key (prf_cod,
    // contractor, year, month); the three references receive the chosen provider, type and number.
    int16_t (*display)(const QString&, const QString&, int16_t, int16_t, QString&, int16_t&, QString&);
};

const List kLists[] = {
    {"WKZ00X4", "dectrn03", "scu_", "edtKZVC405", &WKZ00X4::KZObjDsp},
    {"WKZ0184", "dectrn14", "scu1_", "edtKZVC587", &WKZ0184::KZObjDsp},
};

struct Chosen {
    QString provider;
    int16_t type;
    QString number;
    bool operator==(const Chosen&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Chosen;
// a failed comparison then prints as "10.000.000/0001-002|3|N2".
void PrintTo(const Chosen& c, std::ostream* os) {
    *os << c.provider.toStdString() << "|" << c.type << "|" << c.number.toStdString();
}

class DeclaredDocuments : public SearchDb, public ::testing::WithParamInterface<List> {
protected:
    // 250 documents of the contractor in June 2008: providers "10.000.000/0001-<n>" with n from
    // 000 to 249, document types 1 to 5 in turn (5 is no type the list knows), number "N<n>";
    // and one document of another month.
    void SetUp() override {
        SearchDb::SetUp();
        const QString p = QString::fromLatin1(GetParam().prefix);
        // The spaces in "g % 5", "g % 28" and "g % 2" matter: written as "%2", the modulo would be
        // taken by arg() for a place marker and replaced by the prefix. Row g = 11 becomes
        // provider ...-011, type 1 + 11 % 5 = 2, number N11, and 'NAO' because 11 is odd.
        kztest::exec(QStringLiteral("INSERT INTO %1 (prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, %2num, %2dia, "
                                    "%2dat, %2locr1) SELECT '%3', '%4', 2008, 6, '10.000.000/0001-' || lpad(g::text, 3, '0'), "
                                    "1 + g % 5, 'N' || g, 1 + g % 28, DATE '2008-06-01' + g % 28, CASE WHEN g % 2 = 0 THEN "
                                    "'SIM' ELSE 'NAO' END FROM generate_series(0, 249) g")
                         .arg(QString::fromLatin1(GetParam().table), p, kPrf, kContractor));
        // This provider sorts before all the June ones, so a list that ignored the month would
        // show it in its first row.
        kztest::exec(QStringLiteral("INSERT INTO %1 (prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, %2num) "
                                    "VALUES ('%3', '%4', 2008, 7, '00.000.000/0001-00', 1, 'JULHO')")
                         .arg(QString::fromLatin1(GetParam().table), p, kPrf, kContractor));
    }
    Chosen display(std::function<void(kz::ListWindow&)> act, int16_t month = 6) {
        Chosen out{"dirty", 9, "dirty"};  // what the caller held is always replaced
        // The action is registered before the call because the results are read as soon as
        // KZObjDsp returns: the list must be worked and closed within that call.
        kztest::whenListShown(GetParam().name, std::move(act));
        GetParam().display(kPrf, kContractor, 2008, month, out.provider, out.type, out.number);
        return out;
    }
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand. A caption that isn't in the list gives index -1, which clears the
    // selection.
    static void pick(kz::ListWindow& w, const char* name, const QString& caption) {
        auto* list = control<QComboBox>(w, name);
        kztest::focus(list);
        list->setCurrentIndex(list->findText(caption));
        Q_EMIT list->activated(list->currentIndex());
        kztest::settle();
    }
};

TEST_P(DeclaredDocuments, TheListPagesAndHandsBackTheChosenDocumentsKey) {
    const QString p = "10.000.000/0001-";
    const List& list = GetParam();
    struct Case {
        const char* what;
        std::function<void(kz::ListWindow&)> act;
        Chosen result;
    };
    const Case cases[] = {
        {"opened: a page of 101 with the month's documents, its heading locked",
         [&](kz::ListWindow& w) {
             EXPECT_EQ(w.windowTitle(), QStringLiteral("Lista de Seleçao ") + QString::fromLatin1(list.table).toUpper());
             EXPECT_EQ(w.grid()->Rows(), 101);
             EXPECT_FALSE(w.allLoaded());
             EXPECT_EQ(kztest::gridColumn(w, 0).mid(0, 2), (QStringList{"10.000.000/0001-000", "10.000.000/0001-001"}));
             // The first five rows hold types 1 to 5; type 5 has no caption, so its cell is empty.
             EXPECT_EQ(kztest::gridColumn(w, 1).mid(0, 5),
                       (QStringList{"NF. Serviços", "NF. Conjugada", "Talonário", "Não Definido***", ""}));
             EXPECT_EQ(kztest::gridColumn(w, 5).mid(0, 2), (QStringList{"Sim", "Não"}));
             EXPECT_EQ(control<QLineEdit>(w, "edtKZA252")->text(), kContractor);
             EXPECT_EQ(control<QComboBox>(w, "cmbKZA342")->currentText(), "2008");
             EXPECT_EQ(control<QComboBox>(w, "cmbKZVC165")->currentIndex(), -1);
             // Rows count from 0, so this is g = 2: type 1 + 2 % 5 = 3, number N2.
             w.grid()->SetCurrentCell(2, 0);
             press(w, "Btn_enter");
         },
         {p + "002", 3, "N2"}},
        {"the end of the list read: all 250",
         [](kz::ListWindow& w) {
             kztest::pressKey(w.grid(), Qt::Key_End, Qt::ControlModifier);
             EXPECT_EQ(w.grid()->Rows(), 250);
             EXPECT_TRUE(w.allLoaded());
             kztest::pressKey(w.grid(), Qt::Key_Return);
         },
         {p + "249", 5, "N249"}},
        {"a type outside the list's types comes back as stored",
         [](kz::ListWindow& w) {
             w.grid()->SetCurrentCell(4, 0);
             kztest::pressKey(w.grid(), Qt::Key_Return);
         },
         {p + "004", 5, "N4"}},
        {"\"NF. Conjugada\" lets types 2 and up through, the provider filter narrows by its start",
         [](kz::ListWindow& w) {
             pick(w, "cmbKZVC165", "NF. Conjugada");
             // The start matches providers 010 to 019. Number 010 has type 1 and is dropped by the
             // type filter, so 011 with type 2 comes first.
             kztest::retype(control(w, "edtKZVC190"), "10.000.000/0001-01");
             kztest::pressKey(control(w, "edtKZVC190"), Qt::Key_Return);  // reloads, then takes the first row
         },
         {p + "011", 2, "N11"}},
        {"a number filter matches the numbers that begin with it",
         [&](kz::ListWindow& w) {
             kztest::retype(control(w, list.numberFilter), "n17");
             // Leaving the field is enough to apply the filter; no Return is pressed. The
             // lower-case "n17" finds N17 and N170 to N179, but not N117, which only contains the
             // digits.
             kztest::focus(w.grid());
             EXPECT_EQ(kztest::gridColumn(w, 2), (QStringList{"N17", "N170", "N171", "N172", "N173", "N174", "N175", "N176", "N177", "N178", "N179"}));
             press(w, "Btn_cancel");
         },
         {"", 0, ""}},
    };
    // Each case opens the list anew, so filters and the current row don't carry over to the next.
    for (const Case& c : cases) EXPECT_EQ(display(c.act), c.result) << c.what;
}

TEST_P(DeclaredDocuments, AMonthWithoutDocumentsConfirmsTheEmptyKey) {
    // Confirming with no row gives the same empty key as cancelling, so a caller can't tell the
    // two apart by the results.
    const Chosen chosen = display(
        [](kz::ListWindow& w) {
            EXPECT_EQ(w.grid()->Rows(), 0);
            press(w, "Btn_enter");
        },
        5);
    EXPECT_EQ(chosen, (Chosen{"", 0, ""}));
}

// The list's name becomes the test's suffix, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(BothLists, DeclaredDocuments, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<List>& i) { return std::string(i.param.name); });

}  // namespace
