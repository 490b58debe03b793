// Data-bound lists: fixed pairs and lookups by typed key, the control kept in step, and the fill
// from a table of the central database.
#include "runtime/db/kz_db.h"
#include "runtime/ui/kz_dccombo.h"
#include "runtime/ui/kz_grid.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"
#include "tests/runtime/ui/scratch_grid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using kztest::boxes;

namespace {

// Checks keyed lists that hold key and caption pairs and mirror them in a combo box, a list widget
// or a grid column. The first tests fill KZDCJET by hand or from a scratch table; the CentralList
// tests fill KZDCCS from a server table. Both look up by key, caption or position, and the tests
// compare the list's answers with what the control shows. A control is attached before the list is
// filled, and server fills also depend on a cursor id, whose first statement is kept.
const QStringList months{"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro",
                         "Outubro", "Novembro", "Dezembro"};

// Keys are 16-bit numbers 1 to 12 and captions sit at m - 1, so key 3 has months[2], "Março".
// Clearing first lets a list be filled again without doubling its entries.
void fillMonths(KZDCJET& list) {
    list.Clear();
    for (int m = 1; m <= 12; ++m) list.AddItem(QVariant::fromValue<int16_t>(int16_t(m)), months[m - 1]);
}

// Reads the control itself and not the list object, so a comparison with it shows whether the two
// are in step.
QStringList items(QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
    return out;
}

TEST(FixedList, LookupsByTypedKeyAndByCaption) {
    QComboBox combo;
    KZDCJET list;
    list.SourceControl(&combo);
    EXPECT_EQ(list.controlKind(), KZDCBase::ComboBox);
    fillMonths(list);
    EXPECT_EQ(list.Count(), 12);
    EXPECT_EQ(items(combo), months);
    EXPECT_EQ(combo.currentIndex(), -1);  // filling chooses nothing

    EXPECT_EQ(list.GetText(QVariant::fromValue<int16_t>(3)), "Março");
    EXPECT_EQ(list.GetText(QVariant::fromValue<int32_t>(3)), "Março");  // numbers compare by value
    EXPECT_EQ(list.GetText(3.0), "Março");
    EXPECT_EQ(list.GetText(QString("3")), "");  // a text never equals a number
    // Trailing blanks of the caption asked for are ignored, though its case is not, as "abril"
    // shows further down.
    EXPECT_EQ(list.GetValue("Abril   ").toInt(), 4);
    const QVariant none = list.GetValue("Brumário");
    // A caption that is not found gives a zero of the keys' own type, not an invalid value, so a
    // caller can't tell it from a real key 0.
    EXPECT_EQ(none.typeId(), QMetaType::Short);
    EXPECT_EQ(none.toInt(), 0);
    // Positions count from 0, so key 12 is at 11; a key that is absent gives -1.
    EXPECT_EQ(list.GetOrd(QVariant::fromValue<int16_t>(12)), 11);
    EXPECT_EQ(list.GetOrdText("abril"), -1);  // captions compare exactly
    // GetIdx goes from position to key: position 0 holds key 1. Positions below 0 or from the
    // count upwards give an invalid value.
    EXPECT_EQ(list.GetIdx(0).toInt(), 1);
    EXPECT_FALSE(list.GetIdx(-1).isValid());
    EXPECT_FALSE(list.GetIdx(12).isValid());
    // iText and iValue count from 1, unlike GetIdx, so 12 is the last month here.
    EXPECT_EQ(list.iText(12), "Dezembro");
    EXPECT_EQ(list.iText(13), "");       // in the room, beyond the count
    EXPECT_FALSE(list.iValue(13).isValid());
    EXPECT_EQ(list.iValue(999).toString(), "");  // outside the room

    // Clearing empties the control together with the pairs, and the lookups then answer as they do
    // for an absent key.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(list.GetOrd(QVariant::fromValue<int16_t>(1)), -1);
    EXPECT_EQ(list.GetOrdText("Janeiro"), -1);
    EXPECT_FALSE(list.GetIdx(0).isValid());
    EXPECT_EQ(list.GetText(QVariant::fromValue<int16_t>(1)), "");
}

TEST(FixedList, TextKeysAreTrimmedAndInsertedWhereAsked) {
    QComboBox combo;
    KZDCJET list;
    list.SourceControl(&combo);
    list.Clear();
    list.AddItem(QString("SIM   "), "Sim");
    list.AddItem(QString("NAO"), "Não");
    list.AddItem(QString("X"), "Outro");
    // The last argument is a place counted from 1: the pair goes in front and the three others
    // move down, in the list and in the combo box alike.
    list.AddItem(QString("A"), "Primeiro", 1);
    EXPECT_EQ(items(combo), (QStringList{"Primeiro", "Sim", "Não", "Outro"}));
    EXPECT_EQ(list.GetIdx(0).toString(), "A");
    EXPECT_EQ(list.GetIdx(1).toString(), "SIM");
    EXPECT_EQ(list.GetText(QString("SIM")), "Sim");
    // The key asked for is trimmed like the stored one, so padded database texts match on either
    // side.
    EXPECT_EQ(list.GetText(QString("NAO  ")), "Não");

    list.RemoveItem(QString("NAO"));
    EXPECT_EQ(items(combo), (QStringList{"Primeiro", "Sim", "Outro"}));
    EXPECT_EQ(list.Count(), 3);
    // Removing an absent key shows a message and leaves the pairs as they were.
    list.RemoveItem(QString("ZZ"));
    EXPECT_EQ(boxes().texts(), QStringList{"Invalid Combo Key"});
    EXPECT_EQ(list.Count(), 3);

    // More pairs than the first room holds.
    for (int i = 0; i < 30; ++i) list.AddItem(QString("K%1").arg(i), QString("C%1").arg(i));
    // The 3 pairs left plus 30 new ones; the last lookup shows that growing kept keys and captions
    // together.
    EXPECT_EQ(list.Count(), 33);
    EXPECT_EQ(list.GetText(QString("K29")), "C29");
}

TEST(FixedList, SelectingByKeyAndReadingTheChoice) {
    QComboBox combo;
    KZDCJET list;
    list.SourceControl(&combo);
    fillMonths(list);
    bool inSetSeen = false;
    // Samples InSet while the control's change signal runs. The flag is up during SetIdx and down
    // afterwards, so a handler can tell the program's own selection from the user's.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { inSetSeen = list.InSet; });
    EXPECT_FALSE(list.Value().isValid());  // nothing chosen
    EXPECT_EQ(list.Text(), "");
    list.SetIdx(QVariant::fromValue<int16_t>(5));
    EXPECT_TRUE(inSetSeen);
    EXPECT_FALSE(list.InSet);
    EXPECT_EQ(combo.currentText(), "Maio");
    EXPECT_EQ(list.Value().toInt(), 5);
    EXPECT_EQ(list.Text(), "Maio");
    // Setting the text renames the chosen entry in the control and in the pairs; its key 5 stays.
    list.Text("MAIO");
    EXPECT_EQ(combo.currentText(), "MAIO");
    EXPECT_EQ(list.GetText(QVariant::fromValue<int16_t>(5)), "MAIO");
    list.SetIdx(QVariant::fromValue<int16_t>(13));  // absent: nothing chosen
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_FALSE(list.InSet);
    combo.setCurrentIndex(1);  // the user's choice
    // The value follows the control's position: index 1 is the second pair, key 2.
    EXPECT_EQ(list.Value().toInt(), 2);

    QListWidget box;
    KZDCJET other;
    other.SourceControl(&box);
    fillMonths(other);
    other.SetIdx(QVariant::fromValue<int16_t>(12));
    EXPECT_EQ(other.Text(), "Dezembro");

    QWidget plain;
    KZDCJET none;
    none.SourceControl(&plain);
    // A widget of an unsupported kind is accepted without an error; the refusal comes from
    // FillControl, as the code 156.
    EXPECT_EQ(none.controlKind(), KZDCBase::NoControl);
    EXPECT_EQ(none.FillControl(), 156);
}

TEST(FixedList, AGridColumnShowsCaptionsAndReadsKeysBack) {
    kztest::GridTable t({kztest::textField("obs", 40)});
    t.exec("INSERT INTO {t} VALUES (0, ''), (1, 'H')");
    {
        kz::KzDataGrid grid;
        grid.gridModel()->setTable(t.db(), t.name());
        KZDCJET list;
        list.SourceControl(&grid, 0);
        list.Clear();
        list.AddItem(QString(""), "-*-");
        list.AddItem(QString("H"), "Há retenção na fonte");
        EXPECT_EQ(grid.Columns(0).ValueItems(), (QStringList{"-*-", "Há retenção na fonte"}));
        // The cells store keys, and this hook turns them into captions for display. The value is
        // passed as text because the list's keys are texts.
        grid.gridModel()->column(0).display = [&](const QVariant& v) { return list.GetText(v.toString()); };
        EXPECT_EQ(grid.gridModel()->text(0, 0), "-*-");
        EXPECT_EQ(grid.gridModel()->text(1, 0), "Há retenção na fonte");
        ASSERT_TRUE(grid.SetCurrentCell(1, 0));
        // Reads the current row's cell and maps it back to its key; row 1 stores "H".
        EXPECT_EQ(list.Value().toString(), "H");
        // An empty text is a real key here, shown as "-*-". It gives a valid empty value, whereas
        // the unknown key below blanks the cell and gives an invalid one.
        list.SetIdx(QString(""));
        EXPECT_EQ(grid.Columns(0).Text(), "-*-");
        EXPECT_EQ(list.Value().toString(), "");
        list.SetIdx(QString("nothing"));
        EXPECT_EQ(grid.Columns(0).Text(), "");
        EXPECT_FALSE(list.Value().isValid());
        EXPECT_FALSE(list.InSet);

        // Editing the cell offers the list in a combo box; the chosen caption reads back as its key.
        grid.resize(400, 200);
        grid.show();
        kztest::focus(&grid);
        kztest::pressKey(&grid, Qt::Key_F2);
        auto* editor = grid.viewport()->findChild<QComboBox*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(items(*editor), (QStringList{"-*-", "Há retenção na fonte"}));
        // Index 1 is the second caption, so the cell left blank by the unknown key ends up with
        // key "H".
        editor->setCurrentIndex(1);
        kztest::pressKey(grid.ActiveCell(), Qt::Key_Return);
        EXPECT_EQ(grid.Columns(0).Text(), "Há retenção na fonte");
        EXPECT_EQ(list.Value().toString(), "H");
    }
}

TEST(FixedList, FillsFromATableOfTheLocalDatabase) {
    kztest::GridTable t({kztest::textField("cod", 2), kztest::textField("nom", 20)});
    t.exec("INSERT INTO {t} VALUES (0, 'SP', 'São Paulo'), (1, 'AC', 'Acre'), (2, 'RJ  ', 'Rio de Janeiro')");
    QComboBox combo;
    KZDCJET list;
    list.SourceControl(&combo);
    list.SourceDB(t.db());
    list.SourceTbl(t.name());
    list.SourceKey("cod");
    list.SourceField("nom");
    // Orders by caption, not by key or line: the rows come in as SP, AC, RJ and are listed as
    // Acre, Rio de Janeiro, São Paulo.
    list.Sorted(true);
    EXPECT_EQ(list.FillControl(), 0);
    EXPECT_EQ(items(combo), (QStringList{"Acre", "Rio de Janeiro", "São Paulo"}));
    EXPECT_EQ(list.GetText(QString("RJ")), "Rio de Janeiro");
    // An empty table changes nothing; a missing one is reported.
    t.exec("DELETE FROM {t}");
    EXPECT_EQ(list.FillControl(), 0);
    EXPECT_EQ(list.Count(), 3);
    list.SourceTbl("no_such_table");
    EXPECT_EQ(list.FillControl(), 156);
    // One box in all: neither the good fill nor the one from the emptied table showed a message.
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().last().text.endsWith(" 3265")) << boxes().last().text.toStdString();
}

// ---- filled from the central database -----------------------------------------------------------

class CentralList : public kztest::DbTest {
protected:
    void SetUp() override {
        kztest::DbTest::SetUp();
        // The table may still exist from an earlier test, so it is created if absent and then
        // emptied.
        kztest::exec("CREATE TABLE IF NOT EXISTS kzt_tdf (tdf_cod smallint PRIMARY KEY, tdf_nom varchar(20))");
        kztest::exec("TRUNCATE kzt_tdf");
    }
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }

    // Gives a new id per call (DC91, DC92 and so on). The statement of an id's first fill is kept,
    // so a test reusing an id would run another test's SQL.
    static QString cursorId() {
        static int n = 0;
        return QStringLiteral("DC9%1").arg(++n);
    }
    // The document-kind list as the windows set it up.
    void setUp(KZDCCS& list, QComboBox& combo, const QString& cursor, bool sorted = true) {
        list.SourceControl(&combo);
        list.SecondaryControl(nullptr);
        list.DBMS(7);
        list.Sorted(sorted);
        list.SourceTbl("kzt_tdf");
        list.CursorId(cursor);
        list.ConnId(kzmdlcon_MOD::ConnectionId);
        list.KeyName("tdf_cod");
        // With type 2 the keys come back as 16-bit numbers, as the typeId check below shows; the
        // test with a table of integer keys sets 1 instead.
        list.KeyType(2);
        list.KeySize(1);
        list.KeyDecPlaces(0);
        list.FldName("tdf_nom");
        list.FldType(9);
        list.FldSize(20);
        list.FldDecPlaces(0);
    }
};

TEST_F(CentralList, FillsFromATableOrderedByCaptionWithTypedKeys) {
    kztest::exec("INSERT INTO kzt_tdf VALUES (1, 'Nota Fiscal'), (2, 'Cupom'), (3, 'Recibo   '), (0, 'Avulsa')");
    QComboBox combo;
    KZDCCS list;
    setUp(list, combo, cursorId());
    // The statement is built from the properties and can be read before the fill. The comparison
    // is exact, down to the blank before the comma.
    EXPECT_EQ(list.fillSql(), "SELECT tdf_cod , tdf_nom FROM kzt_tdf ORDER BY tdf_nom");
    EXPECT_EQ(list.FillControl(), 0);
    EXPECT_EQ(items(combo), (QStringList{"Avulsa", "Cupom", "Nota Fiscal", "Recibo"}));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(list.GetIdx(1).typeId(), QMetaType::Short);
    EXPECT_EQ(list.GetText(QVariant::fromValue<int16_t>(3)), "Recibo");
    // As in the fixed lists, a text doesn't match a numeric key.
    EXPECT_EQ(list.GetText(QString("3")), "");
    list.SetIdx(QVariant::fromValue<int16_t>(1));
    EXPECT_EQ(combo.currentText(), "Nota Fiscal");
    EXPECT_EQ(list.Value().toInt(), 1);
    // A key 0 and "no such caption" look alike, as they always did.
    EXPECT_EQ(list.GetValue("Avulsa").toInt(), 0);
    EXPECT_EQ(list.GetValue("Fatura").toInt(), 0);
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(CentralList, TheFirstFillsStatementIsKeptForTheCursorId) {
    kztest::exec("INSERT INTO kzt_tdf VALUES (1, 'B'), (2, 'A')");
    const QString cursor = cursorId();
    QComboBox first, second;
    KZDCCS a, b;
    setUp(a, first, cursor, true);
    a.FillControl();
    EXPECT_EQ(items(first), (QStringList{"A", "B"}));
    // Its own order by key would list B (key 1) before A (key 2). Getting A, B shows that a list
    // needing other SQL must have another cursor id.
    setUp(b, second, cursor, false);  // ordered by key, were its own SQL used
    b.FillControl();
    EXPECT_EQ(items(second), (QStringList{"A", "B"}));
    // Filling again replaces the list.
    kztest::exec("INSERT INTO kzt_tdf VALUES (3, 'C')");
    // The statement is kept but the rows are read anew, so C appears; the count of 3 shows that
    // the old entries were replaced and not added to.
    a.FillControl();
    EXPECT_EQ(items(first), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(a.Count(), 3);
}

TEST_F(CentralList, EmptyTableAndTheLimitOf32767Entries) {
    QComboBox combo;
    KZDCCS list;
    setUp(list, combo, cursorId());
    EXPECT_EQ(list.FillControl(), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_FALSE(list.GetIdx(0).isValid());

    kztest::exec("CREATE TABLE IF NOT EXISTS kzt_big (k integer PRIMARY KEY, n varchar(20))");
    kztest::exec("TRUNCATE kzt_big");
    // The numbers are padded to six digits so that caption order equals key order. The fill then
    // keeps keys 1 to 32767, and position 32766 holds key 32767.
    kztest::exec("INSERT INTO kzt_big SELECT g, 'N' || lpad(g::text, 6, '0') FROM generate_series(1, 40000) g");
    KZDCCS big;
    // Sets the common properties first and then replaces the table and key ones. This must come
    // before the fill, which fixes the statement for the id.
    setUp(big, combo, cursorId());
    big.SourceTbl("kzt_big");
    big.KeyName("k");
    big.KeyType(1);
    big.FldName("n");
    EXPECT_EQ(big.FillControl(), 0);
    EXPECT_EQ(big.Count(), 32767);
    EXPECT_EQ(combo.count(), 32767);
    EXPECT_EQ(big.GetIdx(32766).toInt(), 32767);
    // Rows beyond the limit are dropped without a message, and the fill still returns 0.
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(CentralList, AnUnknownControlAndADatabaseError) {
    QWidget plain;
    KZDCCS list;
    QComboBox combo;
    setUp(list, combo, cursorId());
    list.SourceControl(&plain);
    // This class reports an unsupported control as -100, where KZDCJET gives 156.
    EXPECT_EQ(list.FillControl(), -100);

    setUp(list, combo, cursorId());
    list.SourceTbl("kzt_missing_table");
    // A database error gives no return code: it shows a box naming the table and ends the program,
    // which the macro expects.
    EXPECT_PROGRAM_ENDS(list.FillControl());
    ASSERT_FALSE(boxes().boxes().empty());
    EXPECT_TRUE(boxes().last().text.contains("kzt_missing_table")) << boxes().last().text.toStdString();
}

}  // namespace
