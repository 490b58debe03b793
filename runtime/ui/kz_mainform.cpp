/*
 * Builds one frame window on first request and turns clicks on the shared menu bar or on its own
 * toolbar into command ids, which are dispatched together with the active child window. Menu
 * clicks arrive as element numbers and are looked up first, while toolbar clicks already carry
 * their key. The window filters its toolbar's mouse events to drag it to another edge, reckoning
 * in twips while Qt reports pixels. Closing the window ends the program.
 */
#include "runtime/ui/kz_mainform.h"

#include "runtime/core/kz_seams.h"
#include "runtime/ui/bkzm_mod.h"
#include "runtime/ui/kz_axfun.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

namespace {
QPointer<MainForm>& frame() {
    static QPointer<MainForm> f;
    return f;
}
constexpr int TwipsPerPixel = 15;
}  // namespace

MainForm* MainForm::instance(bool create) {
    if (!frame() && create) frame() = new MainForm();
    return frame();
}

MainForm::MainForm() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quorvia"));
    setWindowState(Qt::WindowMaximized);
    m_area = new QMdiArea(this);
    m_area->setBackground(palette().brush(QPalette::Dark));  // the application-workspace colour
    setCentralWidget(m_area);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("KzStatusBar"));
    setStatusBar(m_status);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("kztbr"));
    m_toolbar->setMovable(false);  // docking follows the frame's own drop rule
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    m_toolbar->hide();
    m_panMessage = new QLabel(m_toolbar);
    m_panMessage->setObjectName(QStringLiteral("PanMessage"));
    m_panMessage->hide();
    m_toolbar->installEventFilter(this);
    // Binding empties the bar of actions, so buttons added earlier would be lost; the message
    // label is a plain child and stays.
    m_toolbarObject.TBar(m_toolbar);
    connect(&m_toolbarObject, &KZToolBar::buttonClicked, this, &MainForm::toolbarClicked);

    // The shared menu bar: its clicks reach the frame.
    KZMenuBar* bar = KZ_AXFUN::EnsureMenuBar();
    connect(bar, &KZMenuBar::itemClicked, this, &MainForm::menuClicked);

    // The hook looks the frame up when it runs and never creates one, so it may still be called
    // after the window is gone.
    kz::endHooks().closeFrameWindow = [] {
        if (MainForm* f = MainForm::instance(false)) f->close();
    };
}

MainForm::~MainForm() {
    // Cleared before the base destructors run, so that instance(false) no longer hands out a
    // half-destroyed window.
    if (frame() == this) frame() = nullptr;
}

void MainForm::dispatch(const QString& id) {
    QWidget* child = m_area->activeSubWindow() ? m_area->activeSubWindow()->widget() : nullptr;
    KZ_AXFUN::MenuBar = KZ_AXFUN::EnsureMenuBar();
    BKZM_MOD::DispatchCommand(child, KZ_AXFUN::MenuBar, id);
}

void MainForm::menuClicked(int element) {
    const QString id = KZ_AXFUN::EnsureMenuBar()->KZMnuId(element);
    dispatch(id);
}

void MainForm::toolbarClicked(const QString& key) { dispatch(key); }

Qt::ToolBarArea MainForm::DockFor(int x, int y, int frameWidth, int frameHeight) {
    // The order decides the corners: on a frame of 15000 by 12000 twips a drop at (500, 1000)
    // docks at the top, (500, 6000) at the left and (7000, 6000) nowhere.
    if (y < 2000) return Qt::TopToolBarArea;
    if (y + 2000 > frameHeight) return Qt::BottomToolBarArea;
    if (x < 2000) return Qt::LeftToolBarArea;
    if (x + 2000 > frameWidth) return Qt::RightToolBarArea;
    return Qt::NoToolBarArea;
}

void MainForm::dropToolbar(int x, int y) {
    const Qt::ToolBarArea now = toolBarArea(m_toolbar);
    const Qt::ToolBarArea area = DockFor(x, y, width() * TwipsPerPixel, height() * TwipsPerPixel);
    if (area == Qt::NoToolBarArea || area == now) return;
    const int formerHeight = m_toolbar->height();
    const bool wasLying = now == Qt::TopToolBarArea || now == Qt::BottomToolBarArea;
    // isHidden tells whether the bar itself is hidden; isVisible would also be false whenever the
    // frame is not shown.
    const bool visible = !m_toolbar->isHidden();
    addToolBar(area, m_toolbar);
    if (visible) m_toolbar->show();
    if (wasLying && (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea)) {
        m_toolbar->setFixedWidth(formerHeight);
    } else {
        m_toolbar->setMinimumWidth(0);
        m_toolbar->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_toolbar) return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        const Qt::ToolBarArea area = toolBarArea(m_toolbar);
        const bool lying = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
        // The grip: the first 125 twips along the bar.
        if ((lying ? p.x() : p.y()) * TwipsPerPixel < 125) {
            m_dragging = true;
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
        m_dragging = false;
        // The event's own position counts from the toolbar, but docking needs a point within the
        // frame.
        const QPoint p = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        dropToolbar(p.x() * TwipsPerPixel, p.y() * TwipsPerPixel);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::closeEvent(QCloseEvent* event) {
    event->accept();
    auto& h = kz::endHooks();
    // Either hook may be unset. The scratch database is closed before the database library ends,
    // and the program ends last.
    if (h.closeScratchDatabase) h.closeScratchDatabase();
    if (h.endDatabaseLibrary) h.endDatabaseLibrary();
    kz::seams::endProgram(0);
}
