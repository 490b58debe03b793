// The two-level machine (a header and its lines) on a small taxpayer-and-items window, against
// the view stand-in, a grid stand-in over the real scratch table and a real database: entering and
// leaving the lines, adding and deleting lines, what is committed when (seen from a second
// connection), closing at each level, a header deleted with its lines, and failed writes.
#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/core/kz_seams.h"
#include "tests/runtime/frames/record_double.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "tests/harness/kztest.h"

#include <sqlite3.h>

#include <memory>
#include <optional>

using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using namespace kz;
using recordtest::ScriptedDb;
using recordtest::ViewDouble;

namespace {

const QString kPrf = QStringLiteral("12.345.678/0001-95");
const QString Key = QStringLiteral("edtKEY"), Name = QStringLiteral("edtNAME"), Grid = QStringLiteral("ctrLINES");

RecordDesc makeDesc() {
    RecordDesc s;
    s.objectName = QStringLiteral("TLINES");
    s.caption = QStringLiteral("Cadastros/Contribuintes");
    s.programLabel = QStringLiteral("TLines");
    s.table = QStringLiteral("CADTRN04");
    s.columns = {{"prf_cod", ValueType::Text, 20}, {"usr_cnpj", ValueType::Text, 20}, {"usr_rsocial", ValueType::Text, 60}};
    s.extras = {{"prf_nom", ValueType::Text, 60}};
    s.fixedKey = {"prf_cod"};
    s.typedKey = {"usr_cnpj"};
    s.parameterValue = "prf_cod";
    s.fields = {ControlDesc(Key, "usr_cnpj").text(20).at({0, 0, 100, 100}),
                ControlDesc(Name, "usr_rsocial").text(60).at({0, 200, 100, 100})};
    const QStringList all = {"prf_cod", "usr_cnpj", "usr_rsocial"};
    const QStringList key = {"prf_cod", "usr_cnpj"};
    s.keyRead = {"TL1", "SELECT prf_cod, usr_cnpj, usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ? FOR UPDATE OF CADTRN04",
                 key, all};
    s.constants = {{"TL2", "SELECT prf_nom FROM ADMTRN01 WHERE prf_cod = ?", {"prf_cod"}, {"prf_nom"}}};
    s.navigation = {"TL3",
                    "SELECT prf_cod, usr_cnpj, usr_rsocial FROM CADTRN04 WHERE prf_cod = ? and usr_cnpj >= ? ORDER BY prf_cod, usr_cnpj",
                    key, all};
    s.deletionChecks = {{{"TL4", "SELECT prf_cod FROM CADTRN05 WHERE prf_cod = ? AND out_cnpj = ?", key, {}}, "Tomadores"}};
    s.insert = {"TL5", "INSERT INTO CADTRN04 (prf_cod, usr_cnpj, usr_rsocial) VALUES (?, ?, ?)", all, {}};
    s.update = {"TL6", "UPDATE CADTRN04 SET usr_rsocial = ? WHERE prf_cod = ? AND usr_cnpj = ?", {"usr_rsocial", "prf_cod", "usr_cnpj"}, {}};
    s.remove = {"TL7", "DELETE FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?", key, {}};
    s.rules = {{[](const RecordMachine& m) { return m.text("usr_rsocial").isEmpty(); }, "Razão Social obrigatória!"}};
    s.deleteQuestion = QStringLiteral("Eliminar toda a informação em Cadastros/Contribuintes?");

    LineDesc& l = s.lines;
    l.grid = Grid;
    l.values = {{"leg_cod", ValueType::Text, 5}, {"leg_aliq", ValueType::Money, 5, 1}, {"leg_nom", ValueType::Text, 500}};
    l.headerKey = key;
    l.key = {"leg_cod"};
    LineColumn code;
    code.value = "leg_cod";
    code.lock = LineColumn::Lock::OnExistingRows;
    LineColumn rate;
    rate.value = "leg_aliq";
    rate.picture = "##0.0;-#0.0";
    LineColumn name;
    name.value = "leg_nom";
    l.columns = {code, rate, name};
    l.fields = {{0, [](TwoLevelMachine& m, int row) { return m.checkLineKey(row); }}, {}, {}};
    const QStringList lineKey = {"prf_cod", "usr_cnpj", "leg_cod"};
    l.lockRead = {"TL8", "SELECT prf_cod, usr_cnpj, leg_cod FROM CADTRN041 WHERE prf_cod = ? AND usr_cnpj = ? AND leg_cod = ? FOR UPDATE OF CADTRN041",
                  lineKey, lineKey};
    l.navigation = {"TL9",
                    "SELECT prf_cod, usr_cnpj, leg_cod FROM CADTRN041 WHERE prf_cod = ? AND usr_cnpj = ? AND leg_cod >= ? ORDER BY leg_cod",
                    lineKey, lineKey};
    l.headerLines = {"TL10", "SELECT prf_cod, usr_cnpj, leg_cod FROM CADTRN041 WHERE prf_cod = ? AND usr_cnpj = ?", key, lineKey};
    l.insert = {"TL11", "INSERT INTO CADTRN041 (prf_cod, usr_cnpj, leg_cod) VALUES (?, ?, ?)", lineKey, {}};
    l.remove = {"TL12", "DELETE FROM CADTRN041 WHERE prf_cod = ? AND usr_cnpj = ? AND leg_cod = ?", lineKey, {}};
    l.itemLookup = {"TL13", "SELECT leg_nom, leg_aliq FROM CADTRN12 WHERE prf_cod = ? AND leg_cod = ?", {"prf_cod", "leg_cod"},
                    {"leg_nom", "leg_aliq"}};
    l.missingItem = QStringLiteral("Não existe Cadastros/Legislação Municipal");
    return s;
}

// The data grid as the machine sees it: the scratch table's rows and an add row, the current
// row's cells pending until stored, the add and write requests sent when a changed row is stored.
class GridDouble : public LineGridView {
public:
    GridDouble(ViewDouble& view, TwoLevelMachine& machine) : m_view(view), m_machine(machine) {}

    struct Row {
        QVariant bookmark;
        QStringList cells;
    };
    QVector<Row> shown;
    QStringList pending;
    int r = -1, c = -1;
    bool changed = false;
    QSet<int> locked;

    // ---- what a user does
    // Types into a cell of the current row and leaves it (the cell's check runs).
    bool typeCell(int column, const QString& text) {
        setCurrentCell(r < 0 ? 0 : r, column);
        int ch = text.isEmpty() ? 0 : text.at(0).unicode();
        m_machine.gridKeyPress(ch);
        pending[column] = text;
        changed = true;
        bool cancel = false;
        m_machine.beforeColUpdate(column, cancel);
        return !cancel;
    }
    void pressEnter() {
        int key = Qt::Key_Return;
        m_machine.gridKeyDown(key, Qt::NoModifier);
    }
    // A new line: the add row, its code typed, Enter.
    void addLine(const QString& code) {
        setCurrentCell(rows(), 0);
        if (typeCell(0, code)) pressEnter();
    }

    // ---- LineGridView
    // An order handed over is taken as the real grid takes it: the rows read by those bookmarks
    // alone, so that a wrong bookmark shows as a wrong or missing line.
    void adoptOrder(QVector<qint64> bookmarks) override { adopted = std::move(bookmarks); }
    std::optional<QVector<qint64>> adopted;
    bool lastRereadAdopted = false;
    void reread() override {
        shown.clear();
        LineTable& t = m_machine.lineTable();
        if (t.exists()) {
            QStringList fields;
            for (int i = 0; i < cols(); ++i) fields << ScratchDb::quote(m_machine.lineDesc().columns[i].value);
            const QString select = QStringLiteral("SELECT rowid, %1 FROM %2 ").arg(fields.join(", "), ScratchDb::quote(t.name()));
            const auto take = [&](ScratchStatement& st) {
                Row row{st.value(0), {}};
                for (int i = 0; i < cols(); ++i) row.cells << m_machine.storedText(i, st.value(i + 1));
                shown << row;
            };
            lastRereadAdopted = adopted.has_value();
            if (adopted) {
                for (const qint64 bookmark : *adopted) {
                    ScratchStatement st = t.database()->prepare(select + QStringLiteral("WHERE rowid = ?"));
                    st.bind(1, int64_t(bookmark));
                    if (st.next()) take(st);
                }
            } else {
                ScratchStatement st = t.database()->prepare(select + QStringLiteral("ORDER BY rowid"));
                while (st.next()) take(st);
            }
        }
        adopted.reset();
        if (r > rows()) r = rows();
        loadPending();
    }
    void reset() override {
        adopted.reset();
        shown.clear();
        r = c = -1;
        changed = false;
        pending.clear();
    }
    int row() const override { return r; }
    int col() const override { return c; }
    int rows() const override { return int(shown.size()); }
    int cols() const override { return int(m_machine.lineDesc().columns.size()); }
    bool setCurrentCell(int row, int column) override {
        if (row == r && column == c) return true;
        if (row != r && changed && !update()) return false;
        bool cancel = false;
        m_machine.beforeRowColChange(cancel);
        if (cancel) return false;
        const QVariant lastBookmark = bookmark();
        const int lastColumn = c;
        const bool newRow = row != r;
        r = std::clamp(row, 0, rows());
        c = column;
        if (newRow) loadPending();
        m_machine.rowColChange(lastBookmark, lastColumn);
        return true;
    }
    bool isAddRow() const override { return r == rows(); }
    QVariant bookmark() const override { return r >= 0 && r < rows() ? shown[r].bookmark : QVariant(); }
    bool rowChanged() const override { return changed; }
    void setRowChanged(bool on) override { changed = on; }
    QString cellText(int column) const override { return pending.value(column); }
    void setCellText(int column, const QString& text) override {
        if (pending.size() <= column) return;
        pending[column] = text;
        changed = true;
    }
    bool isColumnLocked(int column) const override { return locked.contains(column); }
    void setColumnLocked(int column, bool on) override {
        if (on) locked.insert(column);
        else locked.remove(column);
    }
    bool update() override {
        if (!changed) return true;
        bool cancel = false;
        m_machine.beforeUpdate(cancel);
        if (cancel) return false;
        if (!changed) return true;
        QVector<QVariant> buffer;
        for (const QString& t : pending) buffer << t;
        if (isAddRow()) {
            const QVariant added = m_machine.addRequest(buffer);
            if (added.isNull()) return false;
            changed = false;
            reread();
            for (int i = 0; i < rows(); ++i)
                if (shown[i].bookmark == added) r = i;
        } else {
            if (!m_machine.writeRequest(buffer, bookmark())) return false;
            changed = false;
            reread();
        }
        loadPending();
        return true;
    }
    void deleteSelected() override {
        const QVariant b = bookmark();
        if (b.isNull()) return;
        m_machine.deleteRequest(b);
        reread();
    }
    bool isEnabled() const override { return true; }
    void focus() override { m_view.active = Grid; }
    void selectAllText() override {}
    void classifyClick(int16_t&, int, int) override {}
    int firstEditableColumn() override {
        for (int i = 0; i < cols(); ++i)
            if (!locked.contains(i)) return i;
        return -1;
    }
    void seekEditableColumn() override {
        if (c >= 0 && locked.contains(c) && firstEditableColumn() >= 0) c = firstEditableColumn();
    }
    void seekPreviousEditableColumn(int start) override {
        for (int i = std::min(start, cols() - 1); i >= 0; --i)
            if (!locked.contains(i)) {
                c = i;
                return;
            }
    }
    bool isLastEditableColumn() override {
        for (int i = c + 1; i < cols(); ++i)
            if (!locked.contains(i)) return false;
        return true;
    }
    void pressTab() override { m_view.active = QStringLiteral("Btn_enter1"); }
    bool moveNext() override { return setCurrentCell(r + 1, std::max(c, 0)); }
    bool moveLast() override { return setCurrentCell(rows() - 1, std::max(c, 0)); }
    void setCodeStyle(int) override {}
    QString listCaption(int, const QVariant& key) const override { return key.toString(); }
    QVariant listKey(int, const QString& caption) const override { return caption; }

private:
    void loadPending() {
        pending = r >= 0 && r < rows() ? shown[r].cells : QStringList(QVector<QString>(cols()).toList());
        changed = false;
    }
    ViewDouble& m_view;
    TwoLevelMachine& m_machine;
};

class TwoLevel : public kztest::DbTest {
public:
    void SetUp() override {
        kztest::DbTest::SetUp();
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('%1', 'PREFEITURA DE TESTE')").arg(kPrf));
        for (const auto& [code, name] : {std::pair{"0101", "ANALISE DE SISTEMAS"}, {"0102", "PROGRAMACAO"}, {"0701", "ENGENHARIA"}})
            exec(QStringLiteral("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq) VALUES ('%1', '%2', '%3', 2.5)")
                     .arg(kPrf, code, name));
        desc = makeDesc();
        kz_stdfu_mod::OpenScratchDatabase(1);
        boxes().clear();
    }
    void TearDown() override {
        if (machine) machine->unloading();
        kzdatadc_mod::EndDatabaseLibrary();
    }

    // The display method; with a taxpayer, the window is opened on the whole header key.
    void open(const QString& cnpj = QString()) {
        if (machine) machine->unloading();
        view = std::make_unique<ViewDouble>(desc);
        machine = std::make_unique<TwoLevelMachine>(desc, *view, db);
        grid = std::make_unique<GridDouble>(*view, *machine);
        machine->setGrid(grid.get());
        view->machine = machine.get();
        machine->setInitialising(true);
        machine->memberReset();
        machine->createLineTable();
        if (cnpj.isNull()) machine->setParameters(kPrf, QStringLiteral("USR"));
        else machine->setParameters(QVector<Value>{kPrf, cnpj}, QStringLiteral("USR"));
        machine->setInitialising(false);
        machine->levelStart();
        machine->markShown();
        view->enter(Key);
    }
    void header(const QString& key, const QString& name) {
        view->type(Key, key);
        view->tab();
        if (!name.isNull()) view->texts[Name] = name;
    }
    // The focus goes into the grid (a click, Tab from the last field).
    void enterGrid() {
        view->focusControl(Grid);
        machine->gridGotFocus();
    }
    // The taxpayer's lines as the window's own connection sees them (its writes not committed yet
    // included).
    int lines(const QString& cnpj) {
        Stmt s(QStringLiteral("TEST"), QStringLiteral("LINES"));
        s.declare(false, QStringLiteral("SELECT count(*) FROM cadtrn041 WHERE prf_cod = ? AND usr_cnpj = ?"));
        s.setText(1, kPrf).setText(2, cnpj);
        s.fetchFirst();
        const int n = s.longValue(1);
        s.release();
        return n;
    }

    RecordDesc desc;
    ScriptedDb db;
    std::unique_ptr<ViewDouble> view;
    std::unique_ptr<TwoLevelMachine> machine;
    std::unique_ptr<GridDouble> grid;
};

// ---- levels and save points ------------------------------------------------------------------------------

TEST_F(TwoLevel, OpensAtTheHeaderInModeInsWithAnEmptyGrid) {
    open();
    EXPECT_EQ(machine->level(), 1);
    EXPECT_EQ(machine->mode(), "INS");
    EXPECT_EQ(grid->rows(), 0);
    EXPECT_TRUE(view->navigationEnabled);
}

TEST_F(TwoLevel, HeaderAndLinesWaitInTheTransactionUntilTheFocusGoesBackToTheHeader) {
    kztest::OtherStation other;
    open();
    header("11.222.333/0001-81", "EMPRESA NOVA");
    enterGrid();
    ASSERT_EQ(machine->level(), 2);
    EXPECT_FALSE(view->navigationEnabled);
    grid->addLine("0101");
    grid->addLine("0102");
    // Written in this connection, not committed: the other station sees nothing yet.
    EXPECT_EQ(lines("11.222.333/0001-81"), 2);
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn04"), "0");
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn041"), "0");
    EXPECT_EQ(db.count("commit"), 0);
    // The rows show the item's values.
    ASSERT_EQ(grid->rows(), 2);
    EXPECT_EQ(grid->shown[0].cells, QStringList({"0101", "2.5", "ANALISE DE SISTEMAS"}));
    EXPECT_EQ(machine->lineTable().rowCount(), 2);

    view->enter(Name);
    EXPECT_EQ(machine->level(), 1);
    EXPECT_EQ(db.count("commit"), 1);
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn041 WHERE usr_cnpj = '11.222.333/0001-81'"), "2");
    EXPECT_EQ(other.value("SELECT usr_rsocial FROM cadtrn04"), "EMPRESA NOVA");
    // A header that was new is blanked for the next one, its grid emptied.
    EXPECT_EQ(machine->mode(), "INS");
    EXPECT_TRUE(machine->text("usr_cnpj").isEmpty());
    EXPECT_EQ(grid->rows(), 0);
}

TEST_F(TwoLevel, MovingBetweenHeaderFieldsOrClosingAtTheHeaderCommitsNothing) {
    open();
    header("11.222.333/0001-81", "EMPRESA NOVA");
    view->enter(Key);
    view->enter(Name);
    EXPECT_TRUE(machine->queryUnload());
    EXPECT_EQ(db.count("commit"), 0);
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04"), 0);
}

TEST_F(TwoLevel, ClosingAtTheLinesCommitsWhatWasWritten) {
    kztest::OtherStation other;
    open();
    header("11.222.333/0001-81", "EMPRESA NOVA");
    enterGrid();
    grid->addLine("0701");
    EXPECT_TRUE(machine->queryUnload());
    EXPECT_EQ(machine->level(), 0);
    EXPECT_TRUE(machine->closeRequested());
    EXPECT_EQ(other.value("SELECT leg_cod FROM cadtrn041"), "0701");
}

// The header row its key read locked is free for another station as soon as the window closes at
// the header, though nothing was written.
TEST_F(TwoLevel, ClosingAtTheHeaderLetsTheHeaderRowGo) {
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'A', 'PRIMEIRA')").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'A', '0101')").arg(kPrf));
    kztest::OtherStation other;
    open();
    header("A", QString());
    ASSERT_EQ(machine->mode(), "UPD");
    const QString lockA = QStringLiteral("SELECT 1 FROM cadtrn04 WHERE usr_cnpj = 'A' FOR UPDATE NOWAIT");
    ASSERT_EQ(other.run(lockA), "55P03");
    EXPECT_TRUE(machine->queryUnload());
    machine->unloading();
    EXPECT_EQ(other.run(lockA), "");
    EXPECT_EQ(other.value("SELECT usr_rsocial FROM cadtrn04"), "PRIMEIRA");
    machine.reset();
}

TEST_F(TwoLevel, AnExistingHeaderShowsItsLinesAndKeepsShowingItAfterTheLines) {
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'A', 'PRIMEIRA')").arg(kPrf));
    for (const char* code : {"0101", "0102", "0701"})
        exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'A', '%2')").arg(kPrf, code));
    open();
    header("A", QString());
    EXPECT_EQ(machine->mode(), "UPD");
    ASSERT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->shown[2].cells.value(2), "ENGENHARIA");
    // Loaded lines carry their numbers 0, 1, 2; a line added through the grid none.
    enterGrid();
    grid->setCurrentCell(0, 0);
    EXPECT_EQ(machine->mode(), "UPD");
    EXPECT_TRUE(grid->isColumnLocked(0));
    EXPECT_TRUE(view->deleteEnabled);
    grid->setCurrentCell(grid->rows(), 0);
    EXPECT_EQ(machine->mode(), "INS");
    EXPECT_FALSE(grid->isColumnLocked(0));
    EXPECT_FALSE(view->deleteEnabled);
    view->enter(Name);
    EXPECT_EQ(machine->level(), 1);
    EXPECT_EQ(machine->text("usr_cnpj"), "A");
    EXPECT_EQ(grid->rows(), 3);
    const QString table = ScratchDb::quote(machine->lineTable().name());
    ScratchStatement numbers = machine->lineTable().database()->prepare(
        QStringLiteral("SELECT group_concat(coalesce(\"KZ SF LINE\", 'x'), ',') FROM %1").arg(table));
    ASSERT_TRUE(numbers.next());
    EXPECT_EQ(numbers.text(0), "0,1,2");
}

// More lines than the scratch table takes in one write: every line shown once, in its order, with
// its item, and a line added afterwards comes after them.
TEST_F(TwoLevel, AHeaderOfManyLinesShowsEveryLineInItsOrder) {
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'A', 'PRIMEIRA')").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq) SELECT '%1', 'L' || lpad(g::text, 3, '0'), "
                        "'ITEM ' || g, g / 10.0 FROM generate_series(1, 123) g").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn041 SELECT '%1', 'A', 'L' || lpad(g::text, 3, '0') FROM generate_series(1, 123) g").arg(kPrf));
    open();
    header("A", QString());
    ASSERT_EQ(grid->rows(), 123);
    for (int i = 0; i < 123; ++i) {
        const QString code = QStringLiteral("L") + QString::number(i + 1).rightJustified(3, QLatin1Char('0'));
        EXPECT_EQ(grid->shown[i].cells.value(0), code) << i;
        EXPECT_EQ(grid->shown[i].cells.value(1), QString::number((i + 1) / 10.0, 'f', 1)) << i;
        EXPECT_EQ(grid->shown[i].cells.value(2), QStringLiteral("ITEM %1").arg(i + 1)) << i;
    }
    const QString table = ScratchDb::quote(machine->lineTable().name());
    const auto numbers = [&] {
        ScratchStatement st = machine->lineTable().database()->prepare(
            QStringLiteral("SELECT count(*), sum(\"KZ SF LINE\" = rowid - 1) FROM %1").arg(table));
        st.next();
        return std::pair{st.int64(0), st.int64(1)};
    };
    EXPECT_EQ(numbers(), std::pair(int64_t(123), int64_t(123)));
    // The load handed its rows' order over instead of leaving it to be read again.
    EXPECT_TRUE(grid->lastRereadAdopted);
    // Loaded again (the table emptied and written anew), the lines are the same ones.
    const auto shownCodes = [&] {
        QStringList out;
        for (const auto& row : grid->shown) out << row.cells.value(0);
        return out;
    };
    const QStringList before = shownCodes();
    grid->lastRereadAdopted = false;
    machine->loadLines();
    EXPECT_TRUE(grid->lastRereadAdopted);
    EXPECT_EQ(shownCodes(), before);
    enterGrid();
    grid->addLine("0101");
    EXPECT_EQ(lines("A"), 124);
    ASSERT_EQ(grid->rows(), 124);
    EXPECT_EQ(grid->shown[123].cells.value(0), "0101");
    EXPECT_EQ(grid->shown[123].bookmark.toLongLong(), 124);
}

// A line statement that reads on past its header's lines: the lines end at the first line of
// another header, however many lines of the same header came before it.
TEST_F(TwoLevel, TheLinesEndAtTheFirstLineOfAnotherHeader) {
    desc.lines.navigation.sql = QStringLiteral(
        "SELECT prf_cod, usr_cnpj, leg_cod FROM CADTRN041 WHERE prf_cod = ? AND usr_cnpj >= ? AND leg_cod >= ? "
        "ORDER BY usr_cnpj, leg_cod");
    desc.lines.navigation.cursorId = QStringLiteral("TL9W");
    for (const char* cnpj : {"A", "B"})
        exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', 'X')").arg(kPrf, cnpj));
    for (const auto& [cnpj, code] : {std::pair{"A", "0101"}, {"A", "0102"}, {"B", "0101"}, {"B", "0701"}})
        exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', '%2', '%3')").arg(kPrf, cnpj, code));
    open();
    const auto codes = [&] {
        QStringList out;
        for (const auto& row : grid->shown) out << row.cells.value(0);
        return out.join(',');
    };
    header("A", QString());
    EXPECT_EQ(codes(), "0101,0102");
    header("B", QString());
    EXPECT_EQ(codes(), "0101,0701");
}

// The status of the lines' statement is the one of its last fetch, also when many other statements
// have run in between (each adds its own status) and when the window was opened anew; and the
// line values read after that are the lines' own.
TEST_F(TwoLevel, TheLinesStatusFollowsEveryFetchWhateverRanInBetween) {
    for (const char* cnpj : {"A", "B"})
        exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', 'X')").arg(kPrf, cnpj));
    for (const auto& [cnpj, code] : {std::pair{"A", "0101"}, {"A", "0102"}, {"B", "0701"}})
        exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', '%2', '%3')").arg(kPrf, cnpj, code));
    const QString nav = desc.lines.navigation.cursorId;
    for (int reopened = 0; reopened < 2; ++reopened) {
        SCOPED_TRACE(reopened);
        open();
        header("A", QString());
        ASSERT_EQ(grid->rows(), 2);
        // The load read past the last line.
        EXPECT_EQ(machine->lastStatus(nav), 101);
        // Statements of their own, each with a status kept beside the lines' one.
        for (int i = 0; i < 150; ++i) {
            const StatementDesc other{QStringLiteral("TLX%1").arg(i), QStringLiteral("SELECT prf_nom FROM ADMTRN01 WHERE prf_cod = ?"),
                                      {"prf_cod"}, {}};
            ASSERT_EQ(machine->lookup(other), 0);
        }
        EXPECT_EQ(machine->lineNavigate(1), 0);
        EXPECT_EQ(machine->lastStatus(nav), 0);
        EXPECT_EQ(machine->text("leg_cod"), "0101");
        EXPECT_EQ(machine->lineNavigate(2), 0);
        EXPECT_EQ(machine->text("leg_cod"), "0102");
        EXPECT_EQ(machine->lineNavigate(2), 101);
        EXPECT_EQ(machine->lastStatus(nav), 101);
        // Another header's lines through the same statement.
        header("B", QString());
        ASSERT_EQ(grid->rows(), 1);
        EXPECT_EQ(grid->shown[0].cells.value(0), "0701");
        EXPECT_EQ(machine->lastStatus(nav), 101);
    }
}

// ---- refusals ---------------------------------------------------------------------------------------------

struct LineRefusal {
    const char* what;
    QString code;
    QString message;
};

TEST_F(TwoLevel, ARefusedLineIsNeitherWrittenNorAdded) {
    const std::vector<LineRefusal> cases = {
        {"a code the header has", "0101", "Ja existe o registro"},
        {"a code missing from the service list", "9999", "Não existe Cadastros/Legislação Municipal"},
    };
    for (const LineRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::truncateAll();
        SetUp();
        exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'A', 'PRIMEIRA')").arg(kPrf));
        exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'A', '0101')").arg(kPrf));
        boxes().clear();
        open();
        header("A", QString());
        enterGrid();
        grid->addLine(c.code);
        EXPECT_EQ(boxes().last().text, c.message);
        EXPECT_EQ(lines("A"), 1);
        EXPECT_EQ(machine->lineTable().rowCount(), 1);
        EXPECT_EQ(grid->rows(), 1);
        machine->unloading();
        machine.reset();
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

TEST_F(TwoLevel, AnInvalidHeaderKeepsTheWindowAtTheHeaderWithNothingWritten) {
    open();
    header("11.222.333/0001-81", "");
    enterGrid();
    EXPECT_EQ(boxes().last().text, "Razão Social obrigatória!");
    EXPECT_EQ(machine->level(), 1);
    EXPECT_TRUE(view->navigationEnabled);
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04"), 0);
}

TEST_F(TwoLevel, AFailedHeaderWriteTakesNoLines) {
    open();
    header("11.222.333/0001-81", "EMPRESA NOVA");
    // Another station registers the same key meanwhile: the insert fails.
    {
        kztest::OtherStation other;
        ASSERT_EQ(other.run(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', "
                                           "'11.222.333/0001-81', 'OUTRA')")
                                .arg(kPrf)),
                  "");
    }
    enterGrid();
    EXPECT_EQ(machine->level(), 1);
    EXPECT_EQ(boxes().last().text, "Ja existe o registro");
    grid->addLine("0101");
    EXPECT_EQ(lines("11.222.333/0001-81"), 0);
    EXPECT_EQ(machine->lineTable().rowCount(), 0);
}

TEST_F(TwoLevel, AFailedLineWriteIsNotShownAsSaved) {
    open();
    header("11.222.333/0001-81", "EMPRESA NOVA");
    enterGrid();
    db.script["TL11"] = {1};  // the line's insert finds a duplicate
    grid->addLine("0101");
    EXPECT_EQ(boxes().last().text, "Ja existe o registro");
    EXPECT_EQ(machine->lineTable().rowCount(), 0);
    EXPECT_EQ(grid->rows(), 0);
    // The next line goes in as usual.
    grid->pending = QStringList({"", "", ""});
    grid->changed = false;
    grid->addLine("0102");
    EXPECT_EQ(lines("11.222.333/0001-81"), 1);
    EXPECT_EQ(grid->rows(), 1);
}

// ---- deletes ----------------------------------------------------------------------------------------------------

TEST_F(TwoLevel, ALineIsDeletedOnlyOnYesAndStaysUncommittedUntilTheLinesAreLeft) {
    kztest::OtherStation other;
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'A', 'PRIMEIRA')").arg(kPrf));
    for (const char* code : {"0101", "0102"}) exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'A', '%2')").arg(kPrf, code));
    open();
    header("A", QString());
    enterGrid();
    grid->setCurrentCell(1, 0);
    boxes().answer(mb::No);
    machine->deleteClicked();
    EXPECT_EQ(boxes().last().text, "Deseja realmente eliminar estes dados? ");
    EXPECT_EQ(lines("A"), 2);
    EXPECT_EQ(grid->rows(), 2);

    grid->setCurrentCell(1, 0);
    boxes().answer(mb::Yes);
    machine->deleteClicked();
    EXPECT_EQ(lines("A"), 1);
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn041"), "2");
    view->enter(Name);
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn041"), "1");
}

TEST_F(TwoLevel, AHeaderDeleteTakesItsLinesAndCommitsAtOnce) {
    kztest::OtherStation other;
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'A', 'PRIMEIRA')").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'B', 'SEGUNDA')").arg(kPrf));
    for (const char* code : {"0101", "0102"}) exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'A', '%2')").arg(kPrf, code));
    exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'B', '0701')").arg(kPrf));
    open();
    header("A", QString());
    boxes().answer(mb::Yes);
    machine->deleteClicked();
    EXPECT_EQ(boxes().last().text, "Eliminar toda a informação em Cadastros/Contribuintes?");
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn04 WHERE usr_cnpj = 'A'"), "0");
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn041 WHERE usr_cnpj = 'A'"), "0");
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn041 WHERE usr_cnpj = 'B'"), "1");
    // The next taxpayer is shown with its own lines.
    EXPECT_EQ(machine->text("usr_cnpj"), "B");
    ASSERT_EQ(grid->rows(), 1);
    EXPECT_EQ(grid->shown[0].cells.value(0), "0701");
}

TEST_F(TwoLevel, ARefusedHeaderDeleteKeepsHeaderAndLines) {
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'A', 'PRIMEIRA')").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'A', '0101')").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj) VALUES ('%1', 'A')").arg(kPrf));
    open();
    header("A", QString());
    machine->deleteClicked();
    EXPECT_EQ(boxes().last().text, "Eliminação inválida, existe informação em \"Tomadores\".");
    EXPECT_EQ(machine->mode(), "UPD");
    EXPECT_EQ(lines("A"), 1);
    EXPECT_EQ(grid->rows(), 1);
}

// ---- two stations ------------------------------------------------------------------------------------------

// Another station on the same rows, with a short lock timeout so that the waits stay short. The
// window's own work is looked at from its connection (nothing it wrote at the lines is committed
// yet) and the stored work from the other station's.
class TwoStations : public TwoLevel {
public:
    static void SetUpTestSuite() { kzcsgral_MOD::SetLockTimeoutMs(300); }
    static void TearDownTestSuite() { kzcsgral_MOD::SetLockTimeoutMs(std::nullopt); }
    void SetUp() override {
        TwoLevel::SetUp();
        exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'A', 'PRIMEIRA')").arg(kPrf));
        exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', 'B', 'SEGUNDA')").arg(kPrf));
        for (const char* code : {"0101", "0102"}) exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'A', '%2')").arg(kPrf, code));
        exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'B', '0701')").arg(kPrf));
    }
    void TearDown() override {
        if (single) single->unloading();
        TwoLevel::TearDown();
    }
    // The same description in a window of one level (its lines left aside).
    void openSingle() {
        view = std::make_unique<ViewDouble>(desc);
        single = std::make_unique<RecordMachine>(desc, *view, db);
        view->machine = single.get();
        single->memberReset();
        single->setParameters(kPrf, QStringLiteral("USR"));
        single->levelStart();
        single->markShown();
        view->enter(Key);
    }
    void openWith(bool twoLevel) {
        if (twoLevel) open();
        else openSingle();
    }
    // The window closed and its connection ended, so that the next one starts afresh.
    void closeWindow() {
        if (single) single->unloading();
        single.reset();
        if (machine) machine->unloading();
        machine.reset();
        kzdatadc_mod::EndDatabaseLibrary();
    }
    // "Confirmar" of the header: one level writes and commits, two levels write on entering the lines.
    void confirm(bool twoLevel) {
        if (twoLevel) enterGrid();
        else single->confirmClicked();
    }
    RecordMachine& shown(bool twoLevel) { return twoLevel ? static_cast<RecordMachine&>(*machine) : *single; }
    // The taxpayer's name as the window's connection sees it ("-" when there is no such row).
    QString storedName(const QString& cnpj) {
        Stmt s(QStringLiteral("TEST"), QStringLiteral("NAME"));
        s.declare(false, QStringLiteral("SELECT usr_rsocial FROM cadtrn04 WHERE prf_cod = ? AND usr_cnpj = ?"));
        s.setText(1, kPrf).setText(2, cnpj);
        const QString name = s.fetchFirst() == 0 ? s.trimmed(1) : QStringLiteral("-");
        s.release();
        return name;
    }

    std::unique_ptr<RecordMachine> single;
};

const QString InUse = QStringLiteral("O registro esta sendo utilizado");
const QString Gone = QStringLiteral("O registro foi eliminado por outro usuário! - Nada foi gravado.");
const QString Changed = QStringLiteral("O registro foi alterado por outro usuário! - Confira os dados e confirme novamente.");

// A header delete is all or nothing: when the header or one of its lines is held by another
// station, or the header is no longer there, nothing is deleted, the clerk is told why, and the
// window shows the taxpayer and its lines as they are stored instead of moving on to the next one.
TEST_F(TwoStations, AHeaderDeleteThatFailsDeletesNothing) {
    struct Case {
        const char* what;
        QString other;  // what the other station does once the window's lock has gone
        bool holds;     // in a transaction it keeps open (else committed at once)
        QString message;
        QString header;  // the stored header's name afterwards ("-": none)
        QString mode;
    };
    const std::vector<Case> cases = {
        {"the header held", "SELECT 1 FROM cadtrn04 WHERE usr_cnpj = 'A' FOR UPDATE", true, InUse, "PRIMEIRA", "UPD"},
        {"a line held", "SELECT 1 FROM cadtrn041 WHERE usr_cnpj = 'A' AND leg_cod = '0102' FOR UPDATE", true, InUse,
         "PRIMEIRA", "UPD"},
        {"the header gone", "DELETE FROM cadtrn04 WHERE usr_cnpj = 'A'", false, Gone, "-", "INS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::truncateAll();
        SetUp();
        db.log.clear();  // the close of the case before commits the lock its window took again
        open();
        header("A", QString());
        // A commit elsewhere in the program lets the window's lock on the taxpayer go.
        CommitWork();
        kztest::OtherStation other;
        if (c.holds) {
            ASSERT_EQ(other.run("BEGIN"), "");
        }
        ASSERT_EQ(other.run(c.other), "");
        boxes().answer(mb::Yes);
        EXPECT_PROGRAM_GOES_ON(machine->deleteClicked());
        EXPECT_EQ(boxes().last().text, c.message);
        EXPECT_EQ(db.count("commit"), 0);
        EXPECT_EQ(lines("A"), 2);
        EXPECT_EQ(storedName("A"), c.header);
        if (c.holds) {
            ASSERT_EQ(other.run("COMMIT"), "");
        }
        EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn041 WHERE usr_cnpj = 'A'"), "2");
        // Still on the taxpayer, its lines as stored.
        EXPECT_EQ(machine->text("usr_cnpj"), "A");
        EXPECT_EQ(machine->mode(), c.mode);
        EXPECT_EQ(grid->rows(), 2);
        machine->unloading();
        machine.reset();
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

// Before the header is updated, the window holds its row again and compares it with what it
// showed: unchanged, the typed values are written; changed by another station, the stored row is
// shown and nothing is written until the next "Confirmar"; gone, nothing is written and the typed
// values stay, to be written as a new row by the next "Confirmar". The lock was lost either to a
// commit elsewhere in the program, or never taken (the row was in use when its key was read).
TEST_F(TwoStations, AnUpdateComparesTheRowWithWhatTheWindowShowed) {
    struct Case {
        const char* what;
        QString other;     // what the other station commits meanwhile ("" nothing)
        QString message;   // the clerk's message at "Confirmar" ("" none)
        QString stored;    // the stored name afterwards ("-": no row)
        QString shown;     // the name on the screen afterwards
        QString mode;
    };
    const std::vector<Case> cases = {
        {"unchanged", "", "", "DIGITADA", "DIGITADA", "UPD"},
        {"changed", "UPDATE cadtrn04 SET usr_rsocial = 'DO OUTRO' WHERE usr_cnpj = 'A'", Changed, "DO OUTRO", "DO OUTRO", "UPD"},
        {"gone", "DELETE FROM cadtrn04 WHERE usr_cnpj = 'A'", Gone, "-", "DIGITADA", "INS"},
    };
    for (const bool twoLevel : {false, true}) {
        for (const bool inUseAtKeyRead : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (twoLevel ? ", two levels" : ", one level") +
                             (inUseAtKeyRead ? ", in use at the key read" : ", lock lost to a commit"));
                kztest::truncateAll();
                SetUp();
                kztest::OtherStation other;
                if (inUseAtKeyRead) {
                    ASSERT_EQ(other.run("BEGIN"), "");
                    ASSERT_EQ(other.run("SELECT 1 FROM cadtrn04 WHERE usr_cnpj = 'A' FOR UPDATE"), "");
                }
                openWith(twoLevel);
                header("A", QString());
                RecordMachine& m = shown(twoLevel);
                EXPECT_EQ(boxes().texts().count(InUse), inUseAtKeyRead ? 1 : 0);
                EXPECT_EQ(view->texts[Name], "PRIMEIRA");
                view->texts[Name] = QStringLiteral("DIGITADA");
                if (!inUseAtKeyRead) {
                    CommitWork();
                    ASSERT_EQ(other.run("BEGIN"), "");
                }
                if (!c.other.isEmpty()) {
                    ASSERT_EQ(other.run(c.other), "");
                }
                ASSERT_EQ(other.run("COMMIT"), "");
                boxes().clear();
                EXPECT_PROGRAM_GOES_ON(confirm(twoLevel));
                EXPECT_EQ(boxes().texts(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
                EXPECT_EQ(storedName("A"), c.stored);
                EXPECT_EQ(view->texts[Name], c.shown);
                EXPECT_EQ(m.text("usr_rsocial"), c.shown);
                EXPECT_EQ(m.levelMode(), c.mode);
                if (twoLevel) {
                    EXPECT_EQ(machine->level(), c.message.isEmpty() ? 2 : 1);
                }
                if (!c.message.isEmpty()) {
                    // The next "Confirmar" writes what is on the screen.
                    boxes().clear();
                    view->enter(Name);
                    m.setValue("usr_rsocial", QStringLiteral("DE NOVO"));
                    view->texts[Name] = QStringLiteral("DE NOVO");
                    confirm(twoLevel);
                    EXPECT_TRUE(boxes().texts().isEmpty());
                    EXPECT_EQ(storedName("A"), "DE NOVO");
                }
                closeWindow();
            }
        }
    }
}

// An amount is refused before anything is written when what shows it cannot: a box of money shows
// whole what a typed amount is cut to (numeric(10,3) here: 999,999.999, a negative one -99,999.999),
// a value without a box must fit its column (9,999,999.999); each rounded to three decimals first,
// as the server would. The clerk is told which field and its largest amount, the program goes on,
// and the window stays where it was.
TEST_F(TwoStations, AnAmountBeyondItsBoxOrColumnIsRefusedBeforeAnyWrite) {
    desc.columns << ValueDesc{"usr_qtde", ValueType::Money, 10, 3};
    const ControlDesc box =
        ControlDesc("edtQTDE", "usr_qtde").money("#,###,##0.000;-#,###,##0.000", 14).labelled("Quantidade", {0, 400, 100, 100});
    desc.insert = {"TL5Q", "INSERT INTO CADTRN04 (prf_cod, usr_cnpj, usr_rsocial, usr_qtde) VALUES (?, ?, ?, ?)",
                   {"prf_cod", "usr_cnpj", "usr_rsocial", "usr_qtde"}, {}};
    desc.update = {"TL6Q", "UPDATE CADTRN04 SET usr_rsocial = ?, usr_qtde = ? WHERE prf_cod = ? AND usr_cnpj = ?",
                   {"usr_rsocial", "usr_qtde", "prf_cod", "usr_cnpj"}, {}};
    desc.keyRead.cursorId = "TL1Q";
    desc.keyRead.sql = "SELECT prf_cod, usr_cnpj, usr_rsocial, usr_qtde FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ? FOR UPDATE OF CADTRN04";
    desc.keyRead.columns << "usr_qtde";
    struct Case {
        QString amount;
        QString inBox, withoutBox;  // the largest amount told, "" when it is written
    };
    const std::vector<Case> amounts = {
        {"999999.999", "", ""},
        {"-99999.999", "", ""},
        {"999999.9994", "", ""},
        {"999999.9995", "999,999.999", ""},
        {"-100000", "99,999.999", ""},
        {"9999999.999", "999,999.999", ""},
        {"-9999999.999", "99,999.999", ""},
        {"9999999.9994", "999,999.999", ""},
        {"9999999.9995", "999,999.999", "9,999,999.999"},
        {"10000000.000", "999,999.999", "9,999,999.999"},
        {"-10000000", "99,999.999", "9,999,999.999"},
    };
    const QVector<ControlDesc> fields = desc.fields;
    for (const bool inBox : {true, false}) {
        desc.fields = fields;
        if (inBox) desc.fields << box;
        for (const bool twoLevel : {false, true}) {
            for (const bool existing : {false, true}) {
                for (const Case& c : amounts) {
                    SCOPED_TRACE(c.amount.toStdString() + (inBox ? ", in its box" : ", without a box") +
                                 (twoLevel ? ", two levels" : ", one level") + (existing ? ", update" : ", insert"));
                    boxes().clear();
                    openWith(twoLevel);
                    const QString key = existing ? QStringLiteral("A") : QStringLiteral("N");
                    header(key, QStringLiteral("NOVO NOME"));
                    shown(twoLevel).setValue("usr_qtde", *Money::fromText(c.amount));
                    EXPECT_PROGRAM_GOES_ON(confirm(twoLevel));
                    const QString largest = inBox ? c.inBox : c.withoutBox;
                    if (largest.isEmpty()) {
                        EXPECT_TRUE(boxes().texts().isEmpty());
                        EXPECT_EQ(storedName(key), "NOVO NOME");
                    } else {
                        EXPECT_EQ(boxes().texts(), QStringList({QStringLiteral("Valor acima do limite do campo \"%1\" (máximo %2)!")
                                                                    .arg(inBox ? "Quantidade" : "usr_qtde", largest)}));
                        EXPECT_EQ(storedName(key), existing ? "PRIMEIRA" : "-");
                        if (inBox) {
                            EXPECT_EQ(view->active, "edtQTDE");
                        }
                        if (twoLevel) {
                            EXPECT_EQ(machine->level(), 1);
                        }
                    }
                    closeWindow();
                    exec("DELETE FROM cadtrn04 WHERE usr_cnpj = 'N'");
                    exec("UPDATE cadtrn04 SET usr_rsocial = 'PRIMEIRA', usr_qtde = 0 WHERE usr_cnpj = 'A'");
                }
            }
        }
    }

    // An amount the row holds already, past its box (stored elsewhere), is written back as it is;
    // changed, it is held to the box.
    desc.fields = fields;
    desc.fields << box;
    for (const bool twoLevel : {false, true}) {
        SCOPED_TRACE(twoLevel ? "stored past its box, two levels" : "stored past its box, one level");
        exec("UPDATE cadtrn04 SET usr_rsocial = 'PRIMEIRA', usr_qtde = 5000000 WHERE usr_cnpj = 'A'");
        boxes().clear();
        openWith(twoLevel);
        header(QStringLiteral("A"), QStringLiteral("NOVO NOME"));
        EXPECT_PROGRAM_GOES_ON(confirm(twoLevel));
        EXPECT_TRUE(boxes().texts().isEmpty());
        EXPECT_EQ(storedName("A"), "NOVO NOME");
        closeWindow();

        openWith(twoLevel);
        header(QStringLiteral("A"), QStringLiteral("OUTRO NOME"));
        shown(twoLevel).setValue("usr_qtde", *Money::fromText("5000000.001"));
        EXPECT_PROGRAM_GOES_ON(confirm(twoLevel));
        EXPECT_EQ(boxes().texts(), QStringList({"Valor acima do limite do campo \"Quantidade\" (máximo 999,999.999)!"}));
        EXPECT_EQ(storedName("A"), "NOVO NOME");
        closeWindow();
    }
    exec("UPDATE cadtrn04 SET usr_rsocial = 'PRIMEIRA', usr_qtde = 0 WHERE usr_cnpj = 'A'");
}

// ---- a window opened on a whole header key ----------------------------------------------------------------

// The display call fixes the whole header key: the level start loads the lines, then the key check
// runs as soon as a field past the key takes the focus, and reads the header again with its lock.
class OpenedOnKey : public TwoLevel {
public:
    void SetUp() override {
        TwoLevel::SetUp();
        desc.fixedKey = {"prf_cod", "usr_cnpj"};
        desc.parameterValues = {"prf_cod", "usr_cnpj"};
        for (const char* cnpj : {"A", "B"})
            exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', 'EMPRESA %2')").arg(kPrf, cnpj));
        for (const auto& [cnpj, code] : {std::pair{"A", "0101"}, {"A", "0102"}, {"B", "0701"}})
            exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', '%2', '%3')").arg(kPrf, cnpj, code));
    }
    // Opens the window on the taxpayer; the focus on its key field, as the window gives it.
    void openOn(const QString& cnpj) {
        db.log.clear();
        open(cnpj);
    }
    // Each load of the lines runs the line statement once.
    int loads() const { return db.count(QStringLiteral("fetch TL9")); }
    QStringList codes() const {
        QStringList out;
        for (const GridDouble::Row& r : grid->shown) out << r.cells.value(0);
        return out;
    }
};

// The key check reads the lines again: a line another station changed just after the opening (as
// soon after as it may be) is shown as it is stored, the lines' values are the first line's, and the
// lines are entered and left as usual.
TEST_F(OpenedOnKey, TheKeyCheckShowsTheLinesAsTheyAreStoredNow) {
    kztest::OtherStation other;
    openOn("A");
    EXPECT_EQ(codes(), QStringList({"0101", "0102"}));
    ASSERT_EQ(other.run(QStringLiteral("DELETE FROM cadtrn041 WHERE usr_cnpj = 'A' AND leg_cod = '0102'")), "");
    ASSERT_EQ(other.run(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'A', '0701')").arg(kPrf)), "");
    view->enter(Name);
    // The key check has done all it does: the header read and locked, its values shown.
    EXPECT_EQ(db.count(QStringLiteral("fetch TL1")), 1);
    EXPECT_EQ(machine->mode(), "UPD");
    EXPECT_TRUE(machine->readForUpdate());
    EXPECT_EQ(view->texts.value(Name), "EMPRESA A");
    EXPECT_EQ(other.run(QStringLiteral("SELECT 1 FROM cadtrn04 WHERE usr_cnpj = 'A' FOR UPDATE NOWAIT")), "55P03");
    EXPECT_EQ(loads(), 2);
    ASSERT_EQ(grid->rows(), 2);
    EXPECT_EQ(grid->shown[1].cells, QStringList({"0701", "2.5", "ENGENHARIA"}));
    EXPECT_EQ(machine->text("leg_cod"), "0101");
    EXPECT_EQ(machine->text("leg_nom"), "ANALISE DE SISTEMAS");
    EXPECT_EQ(machine->nextToValidate(), 2);

    enterGrid();
    EXPECT_EQ(machine->level(), 2);
    grid->addLine("0102");
    view->enter(Name);
    EXPECT_EQ(other.value(QStringLiteral("SELECT count(*) FROM cadtrn041 WHERE usr_cnpj = 'A'")), "3");
}

TEST_F(OpenedOnKey, EveryKeyCheckShowsTheLinesOfItsHeader) {
    struct Case {
        const char* what;
        std::function<void(OpenedOnKey&)> between;  // after the opening, before the key check
        QStringList codes;
    };
    const QStringList ofA = {"0101", "0102"};
    const QVector<Case> cases = {
        {"at once", [](OpenedOnKey&) {}, ofA},
        {"after a commit", [](OpenedOnKey& t) { t.db.commit(); }, ofA},
        {"another key typed", [](OpenedOnKey& t) { t.view->texts[Key] = QStringLiteral("B"); }, {"0701"}},
        {"a second key check",
         [](OpenedOnKey& t) {
             t.view->enter(Name);
             t.view->enter(Key);
         },
         ofA},
        // Last: its line stays in the window's transaction for the cases after it.
        {"after a line written by the window",
         [](OpenedOnKey& t) {
             t.machine->setMode(QStringLiteral("INS"));
             t.machine->setValue(QStringLiteral("leg_cod"), QStringLiteral("0701"));
             ASSERT_TRUE(t.machine->writeLine());
         },
         {"0101", "0102", "0701"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openOn("A");
        c.between(*this);
        const int before = loads();
        view->enter(Name);
        EXPECT_EQ(loads(), before + 1);
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(machine->mode(), "UPD");
        EXPECT_EQ(machine->text("leg_cod"), c.codes.value(0));
    }
}

}  // namespace

namespace {

// The key check's load of the lines finds the scratch table holding what the opening's load wrote:
// it writes only from the first line that is not as it was on (none when all are), and the table
// ends as a load into an emptied table leaves it: every line once, in its order, numbered from 0,
// its bookmarks from 1. A table anything else wrote to since is loaded anew.
TEST_F(OpenedOnKey, TheKeyCheckWritesTheLinesTableOnlyWhereTheLinesChanged) {
    struct Case {
        const char* what;
        QString change;  // by another station, after the opening
        QStringList codes;
        int written;  // scratch rows the key check writes or deletes
        bool scratchTouched = false;  // something else writes to the lines' table meanwhile
    };
    const QString line = QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', 'A', '%2')").arg(kPrf);
    const QVector<Case> cases = {
        {"nothing changed", QString(), {"0101", "0102"}, 0},
        {"a line added at the end", line.arg("0701"), {"0101", "0102", "0701"}, 1},
        {"the last line deleted", "DELETE FROM cadtrn041 WHERE leg_cod = '0102'", {"0101"}, 1},
        {"the first line deleted", "DELETE FROM cadtrn041 WHERE leg_cod = '0101'", {"0102"}, 3},
        {"a line's joined name changed", "UPDATE cadtrn12 SET leg_nom = 'PROGRAMAS' WHERE leg_cod = '0102'", {"0101", "0102"}, 2},
        {"every line deleted", "DELETE FROM cadtrn041 WHERE usr_cnpj = 'A'", {}, 2},
        {"the table written by something else", QString(), {"0101", "0102"}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM cadtrn041 WHERE usr_cnpj = 'A'");
        exec("UPDATE cadtrn12 SET leg_nom = 'PROGRAMACAO' WHERE leg_cod = '0102'");
        for (const char* code : {"0101", "0102"}) exec(line.arg(code));
        openOn("A");
        ScratchDb& scratch = *machine->lineTable().database();
        const QString table = ScratchDb::quote(machine->lineTable().name());
        if (!c.change.isNull()) {
            ASSERT_EQ(kztest::OtherStation().run(c.change), "");
        }
        if (c.scratchTouched) scratch.execute(QStringLiteral("UPDATE %1 SET leg_nom = 'OUTRO' WHERE rowid = 2").arg(table));
        const qint64 before = sqlite3_total_changes64(scratch.sqlite().handle());
        view->enter(Name);
        if (c.written >= 0) {
            EXPECT_EQ(sqlite3_total_changes64(scratch.sqlite().handle()) - before, c.written);
        }
        EXPECT_EQ(codes(), c.codes);
        QStringList stored, expected;
        ScratchStatement rows = scratch.prepare(
            QStringLiteral("SELECT rowid, \"KZ SF LINE\", leg_cod, leg_aliq, leg_nom FROM %1 ORDER BY rowid").arg(table));
        while (rows.next())
            stored << QStringLiteral("%1 %2 %3 %4 %5").arg(rows.int64(0)).arg(rows.int64(1)).arg(rows.text(2)).arg(rows.int64(3)).arg(rows.text(4));
        const QHash<QString, QString> names = {{"0101", "ANALISE DE SISTEMAS"},
                                               {"0102", c.change.contains("PROGRAMAS") ? "PROGRAMAS" : "PROGRAMACAO"},
                                               {"0701", "ENGENHARIA"}};
        for (int i = 0; i < c.codes.size(); ++i) {
            expected << QStringLiteral("%1 %2 %3 25000 %4").arg(i + 1).arg(i).arg(c.codes[i], names[c.codes[i]]);
            EXPECT_EQ(grid->shown.value(i).cells.value(2), names[c.codes[i]]);
        }
        EXPECT_EQ(stored, expected);
        // The grid took the rows by the bookmarks the load handed over.
        EXPECT_TRUE(grid->lastRereadAdopted);
        for (int i = 0; i < grid->rows(); ++i) EXPECT_EQ(grid->shown[i].bookmark.toLongLong(), i + 1);
    }
}

}  // namespace
