#pragma once
// The runtime's multiple-document frame window, with a menu, a dockable toolbar and a status bar.
// No window of this system is a child of it and nothing shows it; it exists for the standard
// commands that address it ("Kz_close") and for the frame-window test of the modal display.
#include "runtime/ui/kz_menubar.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;
class QStatusBar;

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    // The frame window of the program (created on the first call with create).
    static MainForm* instance(bool create = true);
    ~MainForm() override;

    QMdiArea* workspace() const { return m_area; }
    QToolBar* toolbar() const { return m_toolbar; }
    QStatusBar* statusbar() const { return m_status; }
    KZToolBar& toolbarObject() { return m_toolbarObject; }

    // Where a toolbar dropped at (x, y) twips on a frame of that size docks: top when y < 2000,
    // bottom when y + 2000 exceeds the height, left when x < 2000, right when x + 2000 exceeds
    // the width, tested in that order; otherwise nowhere in particular (no toolbar area).
    static Qt::ToolBarArea DockFor(int x, int y, int frameWidth, int frameHeight);
    // Docks the toolbar as a drop at (x, y) twips gives; a toolbar that turns from lying to
    // standing takes its former height as width.
    void dropToolbar(int x, int y);

    // A click on an entry of the shared menu bar, or on a toolbar button.
    void menuClicked(int element);
    void toolbarClicked(const QString& key);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainForm();
    void dispatch(const QString& id);

    QMdiArea* m_area = nullptr;
    QToolBar* m_toolbar = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_panMessage = nullptr;
    KZToolBar m_toolbarObject;
    bool m_dragging = false;
};
