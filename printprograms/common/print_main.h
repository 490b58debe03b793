#pragma once
// The start of every print program: no window and no command line. The runtime's entry runs
// the program's print class once, between +1 and -1 of the open-object counter, so the program
// ends by itself when the class returns (about 800 ms later, or when the last preview closes).
// Everything it needs comes from the value store in the working folder it inherited.
//
// The process ends with status 0 when the print class did all it was asked, and 1 when it
// refused or failed (it told the user why); the program that started it reads the status. An
// error the print class raises is not trapped: a message box shows its number and text (a
// database error its text alone) and the process ends at once with status 1. What the class
// committed before stays.
#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace kzprint {

struct PrintProgram {
    QString name;   // the program's and its print class's name, "OAVLIMP01"
    QString title;  // the document's name, "Declarações/Impressão NF Avulsa (Modelo 1)"
    std::function<bool()> printClass;  // runs the print class: true when it did all it was asked
};

// The program's main.
int runPrintProgram(int argc, char** argv, const PrintProgram& program);

// The error message of an error that reaches the top of a print program.
QString uncaughtErrorText(int number, const QString& description);

// Tells the user why a run printed nothing (an exclamation box).
void tell(const QString& text);

// What a print class's run came to: done, unless it refused or failed to print or mark what it
// was asked to, which it told the user.
class PrintRun {
public:
    bool done() const { return !m_failed; }

protected:
    // Tells why (an exclamation box) and counts the run as failed.
    void fail(const QString& text) {
        tell(text);
        failed();
    }
    // Counts the run as failed; the user was told already (by the printer's set-up, say).
    void failed() { m_failed = true; }

private:
    bool m_failed = false;
};

// Keeps the program answering between the forms of a long run: the pending events are processed
// at most once every 10 ms; the first call always processes them.
class PacedEvents {
public:
    void operator()();

private:
    QElapsedTimer m_last;
};

}  // namespace kzprint
