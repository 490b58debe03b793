// Two record windows of one program on one connection: while a Confirm or a delete of one of them
// runs its step and waits for a row another station holds, a click on the other window's
// "Confirmar" (which commits the connection's work) is held until the step ends, also when that
// window was minimised and restored meanwhile; the step that fails leaves nothing written, and
// the other window's Confirm then runs whole, after the message the failure shows. A message box
// the step shows still takes the clerk's answer meanwhile; a window the step shows takes none
// while the step waits for the server.
#include "platform/ini/ini_file.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"
#include "tests/harness/kztest.h"

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

using kztest::boxes;
using kztest::exec;
using kztest::queryValue;
using namespace kz;

namespace {

const QString kPrf = QStringLiteral("12.345.678/0001-95");

// What happened, in its order: the step's wait and its end, the other window's write.
QStringList& events() {
    static QStringList entries;
    return entries;
}
std::string happened() { return events().join(", ").toStdString(); }

// A click of the clerk on the widget's middle as the window system hands it over: to the widget's
// window, which finds the widget under the pointer (and drops the click when a message box
// blocks the window).
void queueClickThroughItsWindow(QWidget* w) {
    QWindow* window = w->window()->windowHandle();
    const QPointF at = w->mapTo(w->window(), w->rect().center());
    const QPointF global = w->mapToGlobal(w->rect().center());
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// The municipality's row, which another station holds in these tests: the step's second write
// waits for it, then fails.
void touchMunicipality(RecordMachine& m) {
    events() << QStringLiteral("step waits");
    Stmt s(QStringLiteral("TEST"), QStringLiteral("TSTEP1"));
    s.declare(true, QStringLiteral("UPDATE ADMTRN01 SET prf_nom = prf_nom WHERE prf_cod = ?"));
    s.setText(1, m.text(QStringLiteral("prf_cod")));
    const int16_t status = s.tryExecute();
    events() << QStringLiteral("step refused");
    if (status != 0) raiseError(err::RowInUse, QStringLiteral("O registro esta sendo utilizado"));
}

// A small register of activity codes: the code and its name.
RecordDesc codes(const QString& objectName) {
    RecordDesc s;
    s.objectName = objectName;
    s.caption = QStringLiteral("Cadastros/CNAE");
    s.programLabel = objectName;
    s.table = QStringLiteral("CADTRN06");
    s.columns = {{"prf_cod", ValueType::Text, 20}, {"cnae_cod", ValueType::Long, 7}, {"cnae_nom", ValueType::Text, 500}};
    s.fixedKey = {"prf_cod"};
    s.typedKey = {"cnae_cod"};
    s.parameterValue = "prf_cod";
    s.fields = {ControlDesc("edtCODE", "cnae_cod").number("0000000;-000000", 7).at({810, 660, 780, 285}),
                ControlDesc("edtNAME", "cnae_nom").text(500).at({810, 990, 6000, 285})};
    const QStringList all = {"prf_cod", "cnae_cod", "cnae_nom"};
    const QStringList key = {"prf_cod", "cnae_cod"};
    s.keyRead = {"TSTEP2", "SELECT prf_cod, cnae_cod, cnae_nom FROM CADTRN06 WHERE prf_cod = ? AND cnae_cod = ? "
                           "FOR UPDATE OF CADTRN06", key, all};
    s.navigation = {"TSTEP3", "SELECT prf_cod, cnae_cod, cnae_nom FROM CADTRN06 WHERE prf_cod = ? AND cnae_cod >= ? "
                              "ORDER BY prf_cod, cnae_cod", key, all};
    s.insert = {"TSTEP4", "INSERT INTO CADTRN06 (prf_cod, cnae_cod, cnae_nom) VALUES (?, ?, ?)", all, {}};
    s.update = {"TSTEP5", "UPDATE CADTRN06 SET cnae_nom = ? WHERE prf_cod = ? AND cnae_cod = ?",
                {"cnae_nom", "prf_cod", "cnae_cod"}, {}};
    s.remove = {"TSTEP6", "DELETE FROM CADTRN06 WHERE prf_cod = ? AND cnae_cod = ?", key, {}};
    s.form.width = 7560;
    s.form.bottomBar = 3360;
    return s;
}

class StepAndOtherWindow : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;
    static void SetUpTestSuite() {
        kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), "Database", "LockTimeoutSeconds", "1");
    }
    static void TearDownTestSuite() { QFile::remove(kz_stdfu_mod::ProgramIniFile()); }
    void SetUp() override {
        kztest::DbTest::SetUp();
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('%1', 'PREFEITURA DE TESTE')").arg(kPrf));
        events().clear();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<RecordWindow*>(w); r && r->isLoaded()) r->unload();
        kztest::settle(3);
        kzdatadc_mod::EndDatabaseLibrary();
    }
    static RecordWindow* open(const RecordDesc& desc) {
        EXPECT_EQ(RecordWindow::open(desc, kPrf, QStringLiteral("ADM")), 0);
        kztest::settle(2);
        return RecordWindow::loadedWindow(desc.objectName);
    }
    static void type(RecordWindow* w, const char* field, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(w->widget(QString::fromLatin1(field)));
        ASSERT_NE(edit, nullptr) << field;
        kztest::typeInto(edit, text);
        kztest::pressKey(edit, Qt::Key_Tab);
    }
    static QPushButton* button(RecordWindow* w, const char* name) {
        return qobject_cast<QPushButton*>(w->widget(QString::fromLatin1(name)));
    }
    // The other window: a new row (8 OITO) typed, its Confirm not pressed yet.
    static RecordWindow* openOtherWithANewRow(RecordDesc& other) {
        other.hooks.afterWrite = [](RecordMachine&, bool written) {
            if (written) events() << QStringLiteral("other window writes");
        };
        RecordWindow* b = open(other);
        if (!b) return nullptr;
        type(b, "edtCODE", "8");
        type(b, "edtNAME", "OITO");
        return b;
    }
    // Another station holds the municipality's row, and the window has a new row (9 NOVE) typed.
    static void newRowWhileTheMunicipalityIsHeld(RecordWindow* a, kztest::OtherStation& station) {
        ASSERT_EQ(station.run("BEGIN"), "");
        ASSERT_EQ(station.run("SELECT 1 FROM admtrn01 FOR UPDATE"), "");
        type(a, "edtCODE", "9");
        type(a, "edtNAME", "NOVE");
    }
    static std::string storedCodes() {
        return queryValue("SELECT coalesce(string_agg(cnae_cod || ' ' || cnae_nom, ',' ORDER BY cnae_cod), '') FROM cadtrn06")
            .toStdString();
    }
};

TEST_F(StepAndOtherWindow, AStepThatFailsWritesNothingAndTheOtherWindowsConfirmRunsAfterIt) {
    enum class Action { ConfirmNew, Delete, ConfirmAfterAQuestion, ConfirmWithTheOtherWindowMinimised };
    struct Case {
        const char* what;
        Action action;
    };
    const Case cases[] = {
        {"a new row's Confirm", Action::ConfirmNew},
        {"a delete", Action::Delete},
        {"a Confirm whose step asks a question in a real message box", Action::ConfirmAfterAQuestion},
        {"a Confirm while the other window is minimised and restored", Action::ConfirmWithTheOtherWindowMinimised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::resetSeams();
        events().clear();
        exec("DELETE FROM cadtrn06");
        exec(QStringLiteral("INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom) VALUES ('%1', 7, 'SETE')").arg(kPrf));

        static RecordDesc other = codes(QStringLiteral("TSTEPB"));
        RecordWindow* b = openOtherWithANewRow(other);
        ASSERT_NE(b, nullptr);

        // The window whose step fails: its second write waits for the municipality's row, and the
        // clerk clicks the other window's "Confirmar" meanwhile.
        static RecordDesc stepping = codes(QStringLiteral("TSTEPA"));
        int answer = 0;
        const auto secondWrite = [&](RecordMachine& m) {
            if (c.action == Action::ConfirmAfterAQuestion) {
                kz::seams::setMessageBox({});  // the real box, with its own wait
                kztest::whenIdle([] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (box) QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                });
                kztest::queueClick(button(b, "Btn_enter1"));
                answer = kz::seams::messageBox(QStringLiteral("Gravar também a prefeitura?"), QString(),
                                               mb::YesNo | mb::Question);
                kz::seams::setMessageBox([](const MessageBoxRequest& r) { return boxes().handle(r); });
            } else {
                if (c.action == Action::ConfirmWithTheOtherWindowMinimised) {
                    b->showMinimized();
                    b->showNormal();
                }
                kztest::queueClick(button(b, "Btn_enter1"));
            }
            touchMunicipality(m);
        };
        stepping.hooks.afterWrite = [secondWrite](RecordMachine& m, bool written) {
            if (written) secondWrite(m);
        };
        stepping.hooks.afterDelete = [secondWrite](RecordMachine& m, bool deleted) {
            if (deleted) secondWrite(m);
        };
        RecordWindow* a = open(stepping);
        ASSERT_NE(a, nullptr);

        kztest::OtherStation station;
        ASSERT_EQ(station.run("BEGIN"), "");
        ASSERT_EQ(station.run("SELECT 1 FROM admtrn01 FOR UPDATE"), "");
        if (c.action == Action::Delete) {
            type(a, "edtCODE", "7");
            boxes().answer(mb::Yes);  // "Deseja realmente eliminar estes dados?"
            QTest::mouseClick(button(a, "Btn_delete1"), Qt::LeftButton);
        } else {
            type(a, "edtCODE", "9");
            type(a, "edtNAME", "NOVE");
            QTest::mouseClick(button(a, "Btn_enter1"), Qt::LeftButton);
        }
        // The step has ended, failed: the other window's click has not run in its middle.
        EXPECT_EQ(happened(), "step waits, step refused");
        if (c.action == Action::ConfirmAfterAQuestion) {
            EXPECT_EQ(answer, mb::Yes);
        }
        EXPECT_EQ(storedCodes(), "7 SETE");
        ASSERT_FALSE(boxes().boxes().empty());
        EXPECT_EQ(boxes().last().text.toStdString(), "O registro esta sendo utilizado");

        // Then the click runs: the other window's row is written and committed, and nothing of
        // the failed step with it.
        kztest::settle(3);
        station.run("ROLLBACK");
        EXPECT_EQ(happened(), "step waits, step refused, other window writes");
        EXPECT_EQ(storedCodes(), "7 SETE,8 OITO");
        a->unload();
        b->unload();
        kztest::settle(3);
    }
}

// A window the step shows (a window it waits for) takes the clerk's input as usual, but not while
// the step waits for the server: a click on it then runs once the statement has returned.
TEST_F(StepAndOtherWindow, AWindowTheStepShowedTakesNoInputWhileTheStepWaitsForTheServer) {
    static RecordDesc stepping = codes(QStringLiteral("TSTEPC"));
    std::unique_ptr<QWidget> shown;
    stepping.hooks.afterWrite = [&shown](RecordMachine& m, bool written) {
        if (!written) return;
        shown = std::make_unique<QWidget>();
        auto* ok = new QPushButton(QStringLiteral("OK"), shown.get());
        QObject::connect(ok, &QPushButton::clicked, [] { events() << QStringLiteral("the step's window clicked"); });
        shown->show();
        kztest::queueClick(ok);
        touchMunicipality(m);
    };
    RecordWindow* a = open(stepping);
    ASSERT_NE(a, nullptr);
    kztest::OtherStation station;
    newRowWhileTheMunicipalityIsHeld(a, station);
    QTest::mouseClick(button(a, "Btn_enter1"), Qt::LeftButton);
    EXPECT_EQ(happened(), "step waits, step refused");
    kztest::settle(3);
    EXPECT_EQ(happened(), "step waits, step refused, the step's window clicked");
    station.run("ROLLBACK");
    a->unload();
    kztest::settle(3);
}

// The clerk clicks the other window's "Confirmar" while the step waits; the step fails and its
// message box ("O registro esta sendo utilizado") blocks every other window. The click held
// meanwhile is dropped as the box's modality drops a click on a window it blocks: it does not run
// behind the clerk's back once he has closed the box; the other window keeps its new row, still to
// be confirmed.
TEST_F(StepAndOtherWindow, AClickHeldForAWindowTheFailedStepsMessageBlocksIsDropped) {
    exec(QStringLiteral("INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom) VALUES ('%1', 7, 'SETE')").arg(kPrf));
    static RecordDesc other = codes(QStringLiteral("TSTEPD"));
    RecordWindow* b = openOtherWithANewRow(other);
    ASSERT_NE(b, nullptr);
    static RecordDesc stepping = codes(QStringLiteral("TSTEPE"));
    stepping.hooks.afterWrite = [b](RecordMachine& m, bool written) {
        if (!written) return;
        queueClickThroughItsWindow(button(b, "Btn_enter1"));
        touchMunicipality(m);
    };
    RecordWindow* a = open(stepping);
    ASSERT_NE(a, nullptr);
    kztest::OtherStation station;
    newRowWhileTheMunicipalityIsHeld(a, station);

    // The real box; the clerk reads it for a moment, then closes it.
    kz::seams::setMessageBox({});
    QTimer reader;
    QElapsedTimer shownFor;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (!shownFor.isValid()) {
            shownFor.start();
            events() << QStringLiteral("box: ") + box->text();
        } else if (shownFor.elapsed() > 200) {
            events() << QStringLiteral("box closed");
            box->button(QMessageBox::Ok)->click();
        }
    });
    reader.start(20);
    QTest::mouseClick(button(a, "Btn_enter1"), Qt::LeftButton);
    reader.stop();
    kz::seams::setMessageBox([](const MessageBoxRequest& r) { return boxes().handle(r); });
    kztest::settle(3);
    station.run("ROLLBACK");
    EXPECT_EQ(happened(), "step waits, step refused, box: O registro esta sendo utilizado, box closed");
    EXPECT_EQ(storedCodes(), "7 SETE");
    a->unload();
    b->unload();
    kztest::settle(3);
}

}  // namespace
