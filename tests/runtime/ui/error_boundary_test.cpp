// The error boundary of a window: whichever way a failing statement is reached (a button, the
// standard menu, a toolbar button, a grid key, a focus change, a timer, the unload), the error is
// shown, the program ends with a failure status, its scratch file is gone and the open
// transaction is rolled back. The program really ends here, so each way runs in a child process
// (a death test) and the parent looks at the database from its own connection afterwards.
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/ui/bkzm_mod.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/kz_workpanel.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A panel every way into which runs the same work: one row committed, a second row inserted, then
// a statement the server refuses.
class FailingPanel : public kz::WorkPanel {
public:
    FailingPanel() {
        setObjectName("WFAIL");
        SetContentSize(400, 220);
        edit = new QLineEdit(Content());
        edit->setObjectName("edtKZVV1");
        edit->setGeometry(10, 10, 120, 22);
        other = new QLineEdit(Content());
        other->setObjectName("edtKZVV2");
        other->setGeometry(140, 10, 120, 22);
        grid = new kz::KzDataGrid(Content());
        grid->setGeometry(10, 40, 380, 120);
        grid->events.keyDown = [this](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_F5) Work();
        };
        confirm = new QPushButton("Confirmar", Content());
        confirm->setGeometry(10, 180, 80, 24);
        closeButton = new QPushButton("Fechar", Content());
        closeButton->setGeometry(100, 180, 80, 24);
        SetConfirmButton(confirm);
        SetCloseButton(closeButton);
        AddField({1, edit, {}, {}, {}, [this] {
                      if (workWhenLeft) Work();
                  }});
        AddField({2, other, {}, {}, {}, {}});
        AddToolbar();
    }

    void Work() {
        kz::Stmt add("WFAIL", "W00001");
        add.declare(true, " INSERT INTO ADMTRN00 (reg_num, reg_versao) VALUES (?, ?) ");
        add.setShort(1, 1).setText(2, "committed").execute();
        kz::CommitWork();
        add.setShort(1, 2).setText(2, "pending").execute();
        say("inserted");
        kz::Stmt failing("WFAIL", "W00002");
        failing.declare(false, " SELECT reg_num / 0 FROM ADMTRN00 ");
        failing.fetchFirst();
        say("went on");
        kz::CommitWork();
    }

    void kz_Init_all() override {}
    void StartEvent() override {}
    void DisplayValues() override {}
    void EnterEvent() override { Work(); }
    void MenuCommand(const QString& id) override {
        if (id == "Id_work") Work();
    }
    bool BuildMenu(KZMenuBar& menuBar) override {
        BKZM_MOD::BuildStandardMenu(menuBar, this, 0);
        return true;
    }
    void BuildToolbar(KZToolBar& toolbar, QToolBar* control, KZImageList* images) override {
        toolbar.TBar(control);
        toolbar.IList(images);
        toolbar.ItemCount(1);
        toolbar.AddBtn(1, "Id_work", "Gravar", QString());
    }
    void PanelUnload() override {
        if (workOnUnload) Work();
    }

    using kz::WorkPanel::Display;
    using kz::WorkPanel::Toolbar;

    QLineEdit *edit, *other;
    kz::KzDataGrid* grid;
    QPushButton *confirm, *closeButton;
    bool workWhenLeft = false;
    bool workOnUnload = false;
};

// The folder the child makes its scratch database in; parent and child name the same one.
QString scratchFolder() {
    const QString dir = QDir::tempPath() + "/" + kztest::freshDatabase() + "_scratch";
    QDir().mkpath(dir);
    return dir;
}

struct Way {
    const char* name;
    std::function<void(FailingPanel&)> enter;
};
void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

const Way ways[] = {
    {"ConfirmButton", [](FailingPanel& p) { kztest::click(p.confirm); }},
    {"StandardMenuConfirma",
     [](FailingPanel& p) {
         kztest::focus(p.edit);
         p.MenuBarObject()->action("Kz_confirm")->trigger();
     }},
    {"ToolbarButton",
     [](FailingPanel& p) {
         for (QAction* a : p.Toolbar()->actions())
             if (a->objectName() == "Id_work") a->trigger();
     }},
    {"GridKey",
     [](FailingPanel& p) {
         kztest::focus(p.grid);
         kztest::pressKey(p.grid, Qt::Key_F5);
     }},
    {"FieldLeft",
     [](FailingPanel& p) {
         kztest::focus(p.edit);
         p.workWhenLeft = true;
         p.other->setFocus(Qt::TabFocusReason);
     }},
    {"Timer", [](FailingPanel& p) { QTimer::singleShot(0, &p, p.trapped([&p] { p.Work(); })); }},
    {"Unload",
     [](FailingPanel& p) {
         p.workOnUnload = true;
         kztest::click(p.closeButton);
     }},
};

class ErrorBoundary : public kztest::DbTest, public ::testing::WithParamInterface<Way> {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        kztest::DbTest::SetUp();
        QDir(scratchFolder()).removeRecursively();
        scratchFolder();
    }
};

// What runs in the child: the real end of the program, message boxes written to stderr.
void runInChild(const Way& way) {
    kz::seams::setProgramEnd(nullptr);
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) {
        say("box: " + r.text);
        return kz::mb::Ok;
    });
    KZ_DISP_MOD::OpenObjectCount = 1;
    qputenv("TEMP", scratchFolder().toUtf8());
    kz_stdfu_mod::OpenScratchDatabase(1);
    say("scratch " + kz_stdfu_mod::ScratchFile.Name);
    // A child whose program went on would wait in the panel for ever.
    QTimer::singleShot(10000, [] {
        say("still running");
        ::_exit(3);
    });
    FailingPanel p;
    kztest::whenShown("WFAIL", [&] { way.enter(p); });
    p.Display();
    say("panel closed");
}

TEST_P(ErrorBoundary, AFailingStatementShowsItsErrorAndEndsTheProgram) {
    const Way& way = GetParam();
    EXPECT_EXIT(runInChild(way), ::testing::ExitedWithCode(1),
                "scratch .*_scratch/_kz[0-9]+\\.db.*inserted.*box: Error code: .*division by zero");
    // Work committed before the failure stays; the open transaction was rolled back.
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM admtrn00 WHERE reg_versao = 'committed'"), 1) << way.name;
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM admtrn00 WHERE reg_versao = 'pending'"), 0) << way.name;
    EXPECT_EQ(QDir(scratchFolder()).entryList(QDir::Files), QStringList()) << way.name;
}

INSTANTIATE_TEST_SUITE_P(EveryWayIn, ErrorBoundary, ::testing::ValuesIn(ways),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
