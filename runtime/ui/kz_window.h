#pragma once
// The base of every window of the system: it counts itself in the program's open-object counter
// while it is loaded and follows the modal display protocol (the caller is disabled while the
// window is shown, the display entry returns only when the window has unloaded, and the unload
// gives the caller back its input and focus).
#include <QPointer>
#include <QWidget>
#include <functional>

namespace kz {

class KzWindow : public QWidget {
    Q_OBJECT
public:
    explicit KzWindow(QWidget* parent = nullptr);
    ~KzWindow() override;

    bool isLoaded() const { return m_loaded && !m_unloaded; }
    bool isUnloaded() const { return m_unloaded; }

    // Adds the window to the open-object counter (once per showing: a window kept for the run
    // loads again after each unload).
    void load();

    // Modal display: remembers and disables the active window (not itself, not a frame window),
    // loads and shows this one, runs start and waits, keeping events alive, until it unloads.
    void displayModal(const std::function<void()>& start = {});

    // Modeless display: loads, shows, runs start and returns at once.
    void displayModeless(const std::function<void()>& start = {});

    // Unloads: runs onUnload, re-enables and focuses the window disabled on display, wakes the
    // display entry and takes the window out of the counter. The last unload ends the program.
    void unload();

    // Whether the window given is a frame window, which a modal display never disables.
    static bool isFrameWindow(const QWidget* w);

Q_SIGNALS:
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Asked before a close by the user or the system; false keeps the window open.
    virtual bool queryUnload() { return true; }
    // The window's own unload work, before the caller is given back and the counter lowered.
    virtual void onUnload() {}

private:
    QPointer<QWidget> m_caller;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_modal = false;
};

}  // namespace kz
