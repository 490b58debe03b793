#pragma once
// The clerk who types ahead: keys and clicks sent without waiting for the program, one every
// KeyIntervalMs as a quick clerk types. Each is read when the program next runs its events after
// its time, wherever that is (the event loop, a statement's wait for the server, a pause), as the
// keyboard and the mouse are read: a key goes to the window that has the keyboard when it is read
// (or to the window the clerk types into, when named), through the window system's own path (its shortcuts included); a
// click goes to a window at a point, the window made the active one first, as a window manager
// does on a click, its press and its release read one after the other, as the mouse gives them
// (the release may come while the program still works on the press).
//
// What the program shows and stores after such input is read (screen()) is what a clerk who waited
// for each answer would see: the same keys must give the same screen and rows at any server speed.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QTimer>
#include <QWindow>
#include <deque>
#include <functional>

namespace kztest {

class TypeAhead : public QObject {
public:
    static constexpr int KeyIntervalMs = 20;

    TypeAhead();
    ~TypeAhead() override;

    // Text typed, a key for each character, into the window that has the keyboard when it is read.
    TypeAhead& type(const QString& text);
    // A key (with its modifiers) pressed and released.
    TypeAhead& key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // The keys that follow go to this window, not to the one that has the keyboard when they are
    // read (the window the clerk sees and types into); null goes back to the latter.
    TypeAhead& into(QWidget* window);
    // A click at a point of a widget (its middle by default), aimed where the widget is now: the
    // window under it and the point in it are taken now, as the pointer is put there.
    TypeAhead& click(QWidget* widget, QPoint at = QPoint(-1, -1));
    TypeAhead& doubleClick(QWidget* widget, QPoint at = QPoint(-1, -1));
    // Anything else the clerk does, run when its turn to be read comes.
    TypeAhead& then(std::function<void()> act);

    // Sends what was put so far, without waiting for the program: the pieces are read in their
    // order, one each KeyIntervalMs (or, when the program keeps from its events longer, one each
    // time it runs them again).
    void send();
    // Whether every piece sent has been read.
    bool allRead() const { return m_sent == m_read; }

private:
    void readNext();

    std::deque<std::function<void()>> m_put;     // put, not sent yet
    std::deque<std::function<void()>> m_pieces;  // sent, not read yet
    QPointer<QWindow> m_into;
    int m_sent = 0;
    int m_read = 0;
    QTimer* m_keyboard;
};

// Runs the events until the program is quiet: no statement waits for the server, every piece the
// type-ahead sent was read, and nothing more happened for `quietMs` (the events run all along).
// False when it is not quiet within `limitMs`.
bool settleUntilQuiet(const TypeAhead* typed = nullptr, int quietMs = 300, int limitMs = 60000);

// What the clerk sees: for each window shown (in the order of their names), its name, whether it
// is the active one, the control that has its focus, then the text of each box, list, check box
// and option button, and every cell of each grid, one line each; and the texts of the message
// boxes shown since the last clear.
QStringList screen();

}  // namespace kztest
