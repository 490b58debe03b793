// The program start's probe, preloaded into the program it times (ours or the minimal one): it
// notes the moment the login window is shown and painted, types the login and clicks its button
// (noting that moment), then notes the moment the main window is shown and painted with the
// login's values, and ends the program. Each note is "<event> <monotonic nanoseconds>" in the
// file KZPROBE_OUT. What to look for comes from the environment:
//   KZPROBE_LOGIN   the login window's object name
//   KZPROBE_FIELDS  "name=text;name=text": line edits of the login typed in that order
//   KZPROBE_OK      the object name of the button that confirms the login
//   KZPROBE_MENU    the main window's object name
//   KZPROBE_READY   a line edit of the main window that shows a value once the login is taken
//   KZPROBE_PROFILE "login" or "menu": under callgrind, the instrumentation covers only the start
//                   to the login shown (run with --instr-atstart=yes) or "Confirmar" to the menu
//                   shown (--instr-atstart=no)
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <valgrind/callgrind.h>
#include <cstdlib>
#include <ctime>

namespace {

long long now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

QString env(const char* name) { return qEnvironmentVariable(name); }

QWidget* shown(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) return w;
    return nullptr;
}

void note(const char* event, long long at) {
    QFile out(env("KZPROBE_OUT"));
    if (!out.open(QIODevice::Append)) std::_Exit(3);
    out.write(QByteArray(event) + ' ' + QByteArray::number(at) + '\n');
}

enum class Step { Login, Menu };

// A message box means the start went astray: it is told, and the program ends.
void refuseMessageBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            std::fprintf(stderr, "probe: message box \"%s\"\n", qPrintable(box->text()));
            std::_Exit(6);
        }
}

void poll(Step step) {
    refuseMessageBoxes();
    if (step == Step::Login) {
        QWidget* login = shown(env("KZPROBE_LOGIN"));
        if (!login) return QTimer::singleShot(0, qApp, [] { poll(Step::Login); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        note("login", now());
        if (env("KZPROBE_PROFILE") == QLatin1String("login")) CALLGRIND_STOP_INSTRUMENTATION;
        for (const QString& pair : env("KZPROBE_FIELDS").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            auto* edit = login->findChild<QLineEdit*>(pair.section(QLatin1Char('='), 0, 0));
            if (!edit) std::_Exit(4);
            // As a clerk retypes it: the whole text selected and erased, the new one typed.
            login->activateWindow();
            QApplication::setActiveWindow(login);
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, pair.section(QLatin1Char('='), 1));
        }
        auto* ok = login->findChild<QPushButton*>(env("KZPROBE_OK"));
        if (!ok) std::_Exit(5);
        QTimer::singleShot(0, qApp, [] { poll(Step::Menu); });
        note("ok", now());
        if (env("KZPROBE_PROFILE") == QLatin1String("menu")) CALLGRIND_START_INSTRUMENTATION;
        QTest::mouseClick(ok, Qt::LeftButton);
        return;
    }
    QWidget* menu = shown(env("KZPROBE_MENU"));
    auto* ready = menu ? menu->findChild<QLineEdit*>(env("KZPROBE_READY")) : nullptr;
    if (!ready || ready->text().isEmpty() || shown(env("KZPROBE_LOGIN")))
        return QTimer::singleShot(0, qApp, [] { poll(Step::Menu); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    note("menu", now());
    if (env("KZPROBE_PROFILE") == QLatin1String("menu")) CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS;
    std::_Exit(0);
}

void install() {
    if (env("KZPROBE_OUT").isEmpty()) return;
    QTimer::singleShot(0, qApp, [] { poll(Step::Login); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
