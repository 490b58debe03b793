#pragma once
// The clerk who types ahead: keys and clicks sent without waiting for the program, one every
// KeyIntervalMs as a quick clerk types. Each is read when the program next runs its events after
// its time, wherever that is (the event loop, a statement's wait for the server, a pause), as the
// keyboard and the mouse are read: a key goes to the window that has the keyboard when it is read
// (or to the window the clerk types into, when named), through the window system's own path (its shortcuts included); a
// click is aimed at a point of the screen, where the clerk sees the control, and goes to the window
// under that point when the press is read (the topmost, as the window manager stacks them), that
// window made the active one first, as a window manager does on a click; its press and its release
// are read one after the other, as the mouse gives them (the release may come while the program
// still works on the press), the release to the window that took the press.
//
// A key for the window that has the keyboard, read while a message box that has just come up has
// not got the keyboard yet, waits for it (a second at most): under a window manager the program
// takes such a key from the window system and gives it to the box once the box has the keyboard
// (the window system still sends it to the window the box blocks, which the toolkit would drop),
// which the window system here, without one, cannot show.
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
    // A click at a point of a widget (its middle by default), aimed where the widget is on the
    // screen now: the window under that point, and the point in it, are taken when the press is
    // read, as the window system takes them (a window that moved meanwhile is no longer there).
    TypeAhead& click(QWidget* widget, QPoint at = QPoint(-1, -1));
    TypeAhead& doubleClick(QWidget* widget, QPoint at = QPoint(-1, -1));
    // The keys and clicks `pieces` puts are read by the program in one batch, as the window system
    // reads what the clerk typed while the program could not run (a busy machine kept it from its
    // events): when the batch's turn comes, each is put on the window system's queue for the window
    // it is for then (a key the one with the keyboard, a click the one under the pointer, made the
    // active one in its place among them), and the program takes them all up together as it next
    // runs its events. What the program does with the first (a box it shows) comes after the rest
    // were read.
    TypeAhead& inOneBatch(const std::function<void(TypeAhead&)>& pieces);
    // Anything else the clerk does, run when its turn to be read comes.
    TypeAhead& then(std::function<void()> act);
    // The next piece comes that much later than the one before (the clerk moves the pointer to
    // what he aimed at), instead of KeyIntervalMs.
    TypeAhead& pause(int ms);
    // The next piece comes once the program has been quiet for a moment (no statement waits for the
    // server, nothing the clerk gave waits): the clerk waits for the window to show what it read.
    TypeAhead& onceQuiet();

    // Sends what was put so far, without waiting for the program: the pieces are read in their
    // order, one each KeyIntervalMs (or, when the program keeps from its events longer, one each
    // time it runs them again).
    void send();
    // Whether every piece sent has been read.
    bool allRead() const { return m_sent == m_read; }

private:
    void readNext();

    struct Piece {
        int afterMs;  // after the piece before it
        std::function<void()> act;
        std::function<bool()> ready;  // when set, the piece waits until it is ready to be read
    };
    void put(std::function<void()> act, std::function<bool()> ready = {});
    void putClick(QWidget* widget, QPoint at, int clicks);

    std::deque<Piece> m_put;     // put, not sent yet
    std::deque<Piece> m_pieces;  // sent, not read yet
    int m_nextAfterMs = KeyIntervalMs;
    bool m_nextOnceQuiet = false;
    QPointer<QWindow> m_into;
    int m_sent = 0;
    int m_read = 0;
    QTimer* m_keyboard;
};

// While a clerk types, the window manager gives the keyboard to the topmost window a moment after
// the window that had it closed (a message box answered), as a window manager does; a test that
// gives it back itself, at the moment it drives, turns that off (and on again after).
void windowManagerGivesTheKeyboardBack(bool gives);

// A key pressed and released now, as the window system gives it: to the window named, or to the
// window that has the keyboard (none when no window has it).
void keyFromTheKeyboard(QWindow* into, Qt::Key key, const QString& text = QString());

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
