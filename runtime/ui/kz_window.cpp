#include "runtime/ui/kz_window.h"

#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_stdfu_mod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>

namespace kz {

KzWindow::KzWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

KzWindow::~KzWindow() = default;

bool KzWindow::isFrameWindow(const QWidget* w) {
    if (!w) return false;
    const QString name = w->objectName().toUpper();
    return name == QLatin1String("MAINFORM") || name == QLatin1String("KZ_MENU");
}

void KzWindow::load() {
    if (isLoaded()) return;
    // A window kept between showings loads again after it has unloaded.
    m_loaded = true;
    m_unloaded = false;
    KZ_DISP_MOD::CountOpenObject(1);
}

void KzWindow::displayModal(const std::function<void()>& start) {
    if (isLoaded() && isVisible()) return;
    QWidget* active = QApplication::activeWindow();
    if (active && active != this && !isFrameWindow(active)) {
        m_caller = active;
        active->setEnabled(false);
    }
    m_modal = true;
    load();
    show();
    activateWindow();
    if (start) start();
    kz_stdfu_mod::WaitForHandle([this] { return m_unloaded; }, [this](QEventLoop& loop) {
        connect(this, &KzWindow::unloaded, &loop, &QEventLoop::quit);
    });
}

void KzWindow::displayModeless(const std::function<void()>& start) {
    if (isLoaded() && isVisible()) return;
    load();
    show();
    activateWindow();
    if (start) start();
}

void KzWindow::unload() {
    if (m_unloaded || !m_loaded) {
        hide();
        return;
    }
    onUnload();
    m_unloaded = true;
    hide();
    if (m_caller) {
        m_caller->setEnabled(true);
        m_caller->activateWindow();
        m_caller->setFocus();
    }
    m_caller = nullptr;
    Q_EMIT unloaded();
    if (!m_modal) deleteLater();
    KZ_DISP_MOD::CountOpenObject(-1);
}

void KzWindow::closeEvent(QCloseEvent* event) {
    if (m_unloaded || !m_loaded) {
        event->accept();
        return;
    }
    if (!queryUnload()) {
        event->ignore();
        return;
    }
    event->ignore();  // unload hides the window itself
    unload();
}

}  // namespace kz
