/*
 * Keeps a numbered table of menu entries beside the Qt menus and actions that show them, and does
 * the same job for toolbar buttons by key. The table must be sized before a window is bound, and
 * the window bound before entries are added; calls out of that order do nothing. A click travels
 * from the action through itemClicked as an element number, which the table turns back into an id.
 * Menu snapshots, decoded pictures and one spare toolbar are shared by the whole process, and the
 * state functions describe a menu or toolbar as bytes for comparison.
 */
#include "runtime/ui/kz_menubar.h"

#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/text/kz_stdfu_misc.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QDataStream>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>

namespace {

// Snapshots of menu states, shared by every menu bar object.
struct Snapshot {
    QString name;
    struct Item {
        QString id, caption;
        bool checked = false, enabled = true, visible = true, separator = false;
    };
    // Indexed by entry number like the table itself, so index 0 stays blank.
    QVector<Item> items;
};
QVector<Snapshot>& snapshots() {
    static QVector<Snapshot> s;
    return s;
}
// The highest entry count a menu bar has asked for so far. It never shrinks, and SaveStatus sizes
// snapshots by it.
int& largestCount() {
    static int n = 0;
    return n;
}

// Keeps a menu bar that sits on a window without a layout as wide as the window.
class BarWidthKeeper : public QObject {
public:
    // The bar is the keeper's parent and deletes it, so m_bar needs no guard and nobody else has
    // to free the keeper.
    BarWidthKeeper(QWidget* window, QMenuBar* bar) : QObject(bar), m_bar(bar) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(watched);
            m_bar->setGeometry(0, 0, w->width(), m_bar->sizeHint().height());
        }
        // The event is only observed; returning true would keep the window from handling its own
        // resize or show.
        return false;
    }

private:
    QMenuBar* m_bar;
};

bool isMdiFrame(const QWidget* w) {
    auto* main = qobject_cast<const QMainWindow*>(w);
    return main && qobject_cast<QMdiArea*>(main->centralWidget());
}

// ---- toolbars kept between windows ---------------------------------------------------------------

// Everything of a toolbar a window or the clerk could have changed, and that a new toolbar has at
// its defaults: its own children (Qt's parts of the bar), what was set on it, its buttons.
QString toolbarState(const QToolBar* bar) {
    QStringList s;
    for (const QObject* child : bar->children()) {
        QString c = QString::fromLatin1(child->metaObject()->className()) + QLatin1Char('/') + child->objectName();
        if (auto* w = qobject_cast<const QWidget*>(child)) {
            // Records both whether the child is hidden and whether a call set that explicitly,
            // since a new bar's parts can differ in either.
            c += QStringLiteral("/%1%2").arg(int(w->isHidden())).arg(int(w->testAttribute(Qt::WA_WState_ExplicitShowHide)));
            if (auto* b = qobject_cast<const QAbstractButton*>(w)) c += QStringLiteral("/%1%2").arg(int(b->isChecked())).arg(int(b->isDown()));
        }
        s << c;
    }
    for (const Qt::WidgetAttribute a : {Qt::WA_SetFont, Qt::WA_SetPalette, Qt::WA_SetStyle, Qt::WA_ForceDisabled,
                                        Qt::WA_SetLayoutDirection, Qt::WA_SetCursor, Qt::WA_StyleSheet, Qt::WA_SetLocale,
                                        Qt::WA_NoSystemBackground, Qt::WA_OpaquePaintEvent, Qt::WA_TranslucentBackground,
                                        Qt::WA_Hover, Qt::WA_MouseTracking})
        s << QString::number(int(bar->testAttribute(a)));
    for (const QByteArray& name : bar->dynamicPropertyNames()) s << QString::fromLatin1(name);
    const QMargins m = bar->contentsMargins();
    s << bar->styleSheet() << bar->toolTip() << bar->statusTip() << bar->whatsThis() << bar->windowTitle()
      << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
             .arg(bar->minimumWidth()).arg(bar->minimumHeight()).arg(bar->maximumWidth()).arg(bar->maximumHeight())
             .arg(int(bar->sizePolicy().horizontalPolicy())).arg(int(bar->sizePolicy().verticalPolicy()))
             .arg(int(bar->focusPolicy())).arg(int(bar->contextMenuPolicy())).arg(int(bar->autoFillBackground()))
      << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom())
             .arg(int(bar->updatesEnabled())).arg(bar->actions().size())
      << QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(int(bar->isMovable())).arg(int(bar->isFloatable()))
             .arg(int(bar->allowedAreas())).arg(int(bar->orientation())).arg(bar->iconSize().width())
             .arg(bar->iconSize().height()).arg(int(bar->toolButtonStyle()));
    // The unit separator keeps neighbouring fields apart, so that "ab" and "c" do not read the
    // same as "a" and "bc".
    return s.join(QChar(0x1f));
}

// What making a toolbar depends on beyond the bar: the style draws and sizes it and gives the
// picture of its overflow button, which also follows the direction of the text and the icon theme.
QString toolbarSurroundings() {
    const QStyle* style = QApplication::style();
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(quintptr(style))
        .arg(style ? style->name() : QString())
        .arg(int(QGuiApplication::layoutDirection()))
        .arg(QIcon::themeName())
        .arg(qApp ? qApp->styleSheet() : QString());
}

// One slot for at most one spare bar, plus the cached description of a new bar that candidates are
// measured against. The guarded pointer turns null if the bar is destroyed elsewhere.
struct KeptToolbar {
    QPointer<QToolBar> bar;
    QString surroundings;  // when it was kept
    QString newState;      // a new toolbar's, made under newSurroundings
    QString newSurroundings;
};

KeptToolbar& keptToolbar() {
    static KeptToolbar k;
    return k;
}

}  // namespace

void kzKeepBar(QToolBar* bar) {
    KeptToolbar& k = keptToolbar();
    // While a bar is already kept, a second one is left to its window. Comparing needs a new
    // QToolBar, which cannot be made without a QApplication.
    if (!bar || k.bar || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // Its buttons go, as they would with its window; the bar lets their widgets go later, so
    // that is done now.
    const auto acts = bar->actions();
    bar->clear();
    // clear() takes the actions off the bar but leaves those it owns as its children, where
    // toolbarState would find them. Actions with another owner are left alone.
    for (QAction* a : acts)
        if (a->parent() == bar) delete a;
    // Guarded copies are used because a deferred deletion changes the child list and may take
    // other children with it.
    QList<QPointer<QObject>> children;
    for (QObject* child : bar->children()) children << child;
    for (const QPointer<QObject>& child : children)
        if (child) QCoreApplication::sendPostedEvents(child, QEvent::DeferredDelete);
    const QString surroundings = toolbarSurroundings();
    // The comparison bar is built again only when the surroundings change: ten windows closing
    // under one style need one new bar between them.
    if (k.newSurroundings != surroundings) {
        QToolBar fresh;
        k.newState = toolbarState(&fresh);
        k.newSurroundings = surroundings;
    }
    // Its place, name and visibility are given anew by the window that takes it.
    if (toolbarState(bar) != k.newState) return;
    // Detached from its window, which would otherwise delete the bar along with its other
    // children.
    bar->setParent(nullptr);
    k.bar = bar;
    k.surroundings = surroundings;
}

QToolBar* kzTakeKeptToolBar() {
    KeptToolbar& k = keptToolbar();
    QToolBar* bar = k.bar;
    // The slot is emptied before the fitness test, so a bar is handed out once at most and a
    // rejected one leaves no trace.
    k.bar = nullptr;
    if (!bar) return nullptr;
    // A bar kept under another style, text direction, icon theme or style sheet may have outdated
    // sizes and pictures, so it is deleted.
    if (k.surroundings != toolbarSurroundings()) {
        delete bar;
        return nullptr;
    }
    return bar;
}

QMenuBar* kzMenuBarOf(QWidget* window, bool create) {
    if (!window) return nullptr;
    // QMainWindow::menuBar() creates a bar when there is none, so menuWidget() is asked first when
    // nothing may be created.
    if (auto* main = qobject_cast<QMainWindow*>(window)) return create || main->menuWidget() ? main->menuBar() : nullptr;
    // The search stays among direct children, so a menu bar inside a nested panel is not taken for
    // the window's own.
    if (auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) return bar;
    if (!create) return nullptr;
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("mnuKZ"));
    // A layout reserves room for the bar and sizes it; without one the bar is placed by hand and
    // BarWidthKeeper follows the window's width.
    if (window->layout()) {
        window->layout()->setMenuBar(bar);
    } else {
        bar->setGeometry(0, 0, window->width(), bar->sizeHint().height());
        new BarWidthKeeper(window, bar);
    }
    // A child added to a window that is already shown stays hidden until it is shown itself.
    bar->show();
    return bar;
}

// ---- KZMenuBar ---------------------------------------------------------------------------------

KZMenuBar::KZMenuBar(QObject* parent) : QObject(parent) {
    // Slot 0 always exists, so ItemCount(), which is the size less one, starts at 0.
    m_entries.resize(1);
    // The list is shared, so creating a menu bar object drops the snapshots saved through the
    // others too; LoadStatus finds names saved since then.
    snapshots().clear();
}

KZMenuBar::~KZMenuBar() {
    // The entries belong to the window's menu bar; take them away with the object.
    if (m_targeted) ClearMenu(false);
}

void KZMenuBar::SetCount(int n) {
    if (n < 0) n = 0;
    m_entries.resize(n + 1);
    largestCount() = std::max(largestCount(), n);
}

void KZMenuBar::ItemCount(int n) {
    // The old entries are removed while the table still holds their pointers. For n = 5 the new
    // table then has six slots, 0 to 5, and TargetForm must be called again before AddMnu works.
    if (ItemCount() > 0) ClearMenu(true);
    m_entries.clear();
    m_entries.resize(std::max(n, 0) + 1);
    largestCount() = std::max(largestCount(), n);
    m_targeted = false;
}

void KZMenuBar::TargetForm(QWidget* window) {
    // Dropped first, so a null window or an empty table leaves the object unbound.
    m_targeted = false;
    if (ItemCount() < 1 || !window) return;
    m_target = window;
    m_bar = kzMenuBarOf(window, true);
    m_targeted = true;
}

void KZMenuBar::LastMenu(int& first, int& last) const {
    first = 0;
    last = -1;
    if (!m_bar) return;
    const auto acts = m_bar->actions();
    // Scans from the end past actions without text: "File", "Edit" and a blank third action give
    // last = 1.
    for (int i = static_cast<int>(acts.size()) - 1; i >= 0; --i) {
        if (!acts[i]->text().isEmpty()) {
            last = i;
            break;
        }
    }
}

void KZMenuBar::Refresh() {
    if (ItemCount() > 0 && m_targeted && m_bar) m_bar->update();
}

int KZMenuBar::freeElement() const {
    // The lowest element no created leaf holds: the next one in the usual last-in first-out use.
    for (int el = 0;; ++el) {
        bool used = false;
        for (int k = 1; k < m_entries.size() && !used; ++k)
            used = m_entries[k].created && m_entries[k].element == el;
        if (!used) return el;
    }
}

void KZMenuBar::AddMnu(int parent, int k, const QString& caption, const QString& id, bool popup, bool visible,
                       bool enabled, bool checked, bool separator, const QString& shortcut) {
    // An existing entry is not replaced; DelMnu has to free the number first.
    if (k < 1 || k > ItemCount() || !m_targeted || !m_bar || m_entries[k].created) return;
    if (parent < 0 || parent > ItemCount()) return;
    QWidget* holder = nullptr;
    if (parent == 0) {
        holder = m_bar;
    } else {
        // The parent must already be created as a popup and its menu still be alive, so parents
        // are added before their children.
        const Entry& p = m_entries[parent];
        if (!p.created || !p.popup || !p.menu) return;
        holder = p.menu;
    }
    // Qt shows the part after the tab in the shortcut column. It is text only and binds no key.
    QString text = caption;
    if (!shortcut.isEmpty()) text += QLatin1Char('\t') + shortcut;

    Entry e;
    e.caption = text;
    e.id = id;
    e.enabled = enabled;
    e.checked = checked;
    e.visible = visible;
    e.separator = separator;
    e.parentMenu = holder;
    // An entry directly on the menu bar becomes a popup even when the popup flag is false.
    if (parent == 0 || popup) {
        // A popup: its own menu, appended to its parent (top popups follow the ones already there).
        auto* menu = new QMenu(text, holder);
        e.popup = true;
        e.menu = menu;
        // Counted before the menu is added, so it equals the new popup's index: three actions
        // already there give position 3.
        e.position = static_cast<int>(holder->actions().size());
        if (parent == 0) e.action = m_bar->addMenu(menu);
        else e.action = static_cast<QMenu*>(holder)->addMenu(menu);
        e.element = -1;
    } else {
        // A separator is a line only: the style draws the text of one beside its line.
        auto* act = new QAction(separator ? QString() : text, holder);
        act->setSeparator(separator);
        static_cast<QMenu*>(holder)->addAction(act);
        e.action = act;
        // This entry is not in the table yet, so the search sees just the leaves added before it.
        e.element = freeElement();
        e.position = e.element;
        const int element = e.element;
        connect(act, &QAction::triggered, this, [this, act, element] {
            // A menu item keeps its check mark as the program set it; a click does not toggle it.
            const int level = Level(element);
            // Qt toggles a checkable action before it emits triggered, so the stored mark is put
            // back here. The entry is looked up at click time, as the table may have changed since
            // it was added.
            if (level > 0) act->setChecked(m_entries[level].checked);
            Q_EMIT itemClicked(element);
        });
    }
    if (e.action) {
        e.action->setEnabled(enabled);
        // An entry added without a mark is not checkable at all; Check makes it so later.
        // Checkable is set first so that the mark takes effect.
        e.action->setCheckable(checked);
        e.action->setChecked(checked);
    }
    e.created = true;
    m_entries[k] = e;
}

// The id and caption stay in the slot, so GetLevel can still find a removed entry. That is why the
// methods working by id test created as well.
void KZMenuBar::freeEntry(Entry& e) {
    e.created = false;
    e.popup = false;
    e.position = 0;
    e.element = -1;
    e.menu = nullptr;
    e.action = nullptr;
}

void KZMenuBar::DelMnu(int k, int) {
    if (k < 1 || k > ItemCount() || !m_targeted || !m_entries[k].created) return;
    Entry& e = m_entries[k];
    // The action is taken off its parent before the object is deleted. Deleting a popup's menu
    // also deletes the actions and submenus it owns, and their guarded pointers turn null.
    if (e.popup) {
        if (e.parentMenu && e.action) e.parentMenu->removeAction(e.action);
        delete e.menu.data();
    } else {
        if (e.parentMenu && e.action) e.parentMenu->removeAction(e.action);
        delete e.action.data();
    }
    freeEntry(e);
}

void KZMenuBar::ClearMenu(bool redraw) {
    if (ItemCount() < 1 || !m_targeted) return;
    // Leaves go first, while the menus that own them are still alive.
    for (int k = ItemCount(); k >= 1; --k)
        if (m_entries[k].created && !m_entries[k].popup) DelMnu(k);
    // A submenu already deleted with its parent has a null pointer by now; DelMnu then just frees
    // its entry.
    for (int k = ItemCount(); k >= 1; --k)
        if (m_entries[k].created && m_entries[k].popup) DelMnu(k);
    if (redraw && m_bar) m_bar->update();
    m_entries.clear();
    m_entries.resize(1);
    m_total = 0;
    m_targeted = false;
    m_target = nullptr;
}

void KZMenuBar::ClearOptions() {
    // With a total of 10 and 14 entries, numbers 14 down to 11 are visited. Popups stay, and the
    // freed slots and elements can be used again by AddMnu.
    for (int k = ItemCount(); k > m_total && k >= 1; --k)
        if (m_entries[k].created && !m_entries[k].popup) DelMnu(k);
}

void KZMenuBar::showPopup(const QString& id, int x, int y) {
    QMenu* menu = GetHandle(id);
    if (!menu || !m_target) return;
    // There are 15 twips to a pixel, and the division drops the remainder: (300, 157) becomes (20,
    // 10).
    menu->popup(m_target->mapToGlobal(QPoint(x / 15, y / 15)));
}

QMenu* KZMenuBar::GetHandle(const QString& id) const {
    const int k = GetLevel(id);
    if (k == 0 || !m_entries[k].created || !m_entries[k].popup) return nullptr;
    return m_entries[k].menu;
}

// When ids are duplicated the lowest number wins, so the setters by id change that entry alone.
int KZMenuBar::GetLevel(const QString& id) const {
    for (int k = 1; k < m_entries.size(); ++k)
        if (m_entries[k].id == id) return k;
    return 0;
}

// freeElement gives out no number that is in use, so at most one created leaf can match.
int KZMenuBar::Level(int element) const {
    for (int k = 1; k < m_entries.size(); ++k)
        if (m_entries[k].created && !m_entries[k].popup && m_entries[k].element == element) return k;
    return 0;
}

QString KZMenuBar::KZMnuId(int element) const {
    const int k = Level(element);
    return k ? m_entries[k].id : QString();
}

QAction* KZMenuBar::action(const QString& id) const {
    const int k = GetLevel(id);
    return k && m_entries[k].created ? m_entries[k].action.data() : nullptr;
}

void KZMenuBar::SetCaption(const QString& id, const QString& caption) {
    const int k = GetLevel(id);
    if (!k || !m_entries[k].created) return;
    Entry& e = m_entries[k];
    // Replaces the whole text, shortcut part included: "Save", tab, "Ctrl+S" loses its shortcut
    // column unless the new caption brings it along. A separator just records the caption.
    e.caption = caption;
    if (e.popup && e.menu) e.menu->setTitle(caption);
    else if (e.action && !e.separator) e.action->setText(caption);
}

void KZMenuBar::Check(const QString& id, bool flag) {
    const int k = GetLevel(id);
    if (!k || !m_entries[k].created) return;
    Entry& e = m_entries[k];
    e.checked = flag;
    if (e.action) {
        // Checkable is switched on for the first mark and is not switched off again when the mark
        // is removed.
        if (flag) e.action->setCheckable(true);
        e.action->setChecked(flag);
    }
}

void KZMenuBar::Enable(const QString& id, bool flag) {
    const int k = GetLevel(id);
    if (!k || !m_entries[k].created) return;
    Entry& e = m_entries[k];
    e.enabled = flag;
    if (e.action) e.action->setEnabled(flag);
}

void KZMenuBar::SaveStatus(const QString& name) {
    if (name.isEmpty()) return;
    auto& list = snapshots();
    Snapshot* s = nullptr;
    for (auto& each : list)
        if (each.name == name) s = &each;
    if (!s) {
        list.append(Snapshot{name, {}});
        // The pointer is taken after the append, which may move the list's elements in memory.
        s = &list.last();
    }
    // With a largest count of 40, a menu of 25 entries gets 41 slots and fills 1 to 25; slots
    // above that keep what an earlier save under this name put there.
    s->items.resize(std::max<int>(largestCount(), ItemCount()) + 1);
    for (int k = 1; k < m_entries.size(); ++k) {
        const Entry& e = m_entries[k];
        s->items[k] = {e.id, e.caption, e.checked, e.enabled, e.visible, e.separator};
    }
}

void KZMenuBar::LoadStatus(const QString& name) {
    // Nothing is restored while the user form is maximized.
    if (name.isEmpty() || (m_userForm && m_userForm->isMaximized())) return;
    for (const auto& s : snapshots()) {
        if (s.name != name) continue;
        // Both sizes limit the loop, because the snapshot may come from a menu with fewer entries.
        for (int k = 1; k < m_entries.size() && k < s.items.size(); ++k) {
            const auto& item = s.items[k];
            // An entry is restored only if the same number still carries the same id; each
            // mismatch shows a message and the rest go on.
            if (item.id != m_entries[k].id) {
                kz::seams::messageBox(QStringLiteral("Menu Bar exception: No matching data"));
                continue;
            }
            SetCaption(item.id, item.caption);
            Check(item.id, item.checked);
            Enable(item.id, item.enabled);
            // These two flags are restored in the table alone; no action is hidden, shown or
            // turned into a line.
            m_entries[k].visible = item.visible;
            m_entries[k].separator = item.separator;
        }
        return;
    }
}

// ---- KZToolBar ---------------------------------------------------------------------------------

namespace {

// Every window with the standard toolbar lays the same few pictures at each loading: each file is
// decoded once per process and its icon shared, read again only when the file has changed (its
// time or size). A missing or unreadable file gives a null icon.
QIcon toolbarPicture(const QString& path) {
    struct Loaded {
        QDateTime modified;
        qint64 size = -1;
        QIcon icon;
    };
    static QHash<QString, Loaded> loaded;
    const QFileInfo info(path);
    // Forgetting a missing file makes sure it is decoded anew when it comes back.
    if (!info.exists()) {
        loaded.remove(path);
        return QIcon();
    }
    auto it = loaded.find(path);
    if (it != loaded.end() && it->modified == info.lastModified() && it->size == info.size()) return it->icon;
    QIcon icon(path);
    // An icon made from an unreadable file is not null by itself, so a small pixmap is requested
    // to find out. The null result is cached too, which saves trying again until the file changes.
    if (icon.pixmap(16, 16).isNull()) icon = QIcon();
    loaded.insert(path, Loaded{info.lastModified(), info.size(), icon});
    return icon;
}

}  // namespace

namespace {

// An action as it shows and acts, and the actions of its menu, depth first.
void describeActions(QDataStream& out, const QList<QAction*>& actions) {
    // The count comes first so that nested lists cannot run into each other and give equal bytes
    // for different menus.
    out << qint32(actions.size());
    for (const QAction* a : actions) {
        out << quintptr(a) << a->objectName() << a->text() << a->toolTip() << a->shortcut().toString() << a->isEnabled()
            << a->isCheckable() << a->isChecked() << a->isVisible() << a->isSeparator() << a->icon().cacheKey();
        // Toolbar grips are widget actions without text, so their width limits are what tells a 45
        // pixel grip from a 3 pixel one.
        if (const auto* w = qobject_cast<const QWidgetAction*>(a)) {
            const QWidget* widget = w->defaultWidget();
            out << quintptr(widget) << (widget ? widget->minimumWidth() : -1) << (widget ? widget->maximumWidth() : -1);
        }
        QMenu* menu = a->menu();
        out << quintptr(menu);
        if (menu) describeActions(out, menu->actions());
    }
}

}  // namespace

// The bytes contain object addresses, so they can be compared only within this process and mean
// nothing once stored.
QByteArray KZMenuBar::state() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << m_total << m_targeted << quintptr(m_target.data()) << quintptr(m_bar.data()) << quintptr(m_userForm.data())
        << quintptr(m_eventsForm.data()) << qint32(m_entries.size());
    for (const Entry& e : m_entries)
        out << e.created << e.caption << e.id << e.enabled << e.checked << e.visible << e.separator << e.popup << e.position
            << e.element << quintptr(e.menu.data()) << quintptr(e.action.data()) << quintptr(e.parentMenu.data());
    // Read from the menu bar itself, so actions added or changed without going through the table
    // show up as well.
    if (m_bar) describeActions(out, m_bar->actions());
    return bytes;
}

QByteArray kzToolBarState(const QToolBar* bar) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quintptr(bar);
    if (bar) describeActions(out, bar->actions());
    return bytes;
}

KZToolBar::KZToolBar(QObject* parent) : QObject(parent) {}

void KZToolBar::TBar(QToolBar* bar) {
    m_bar = bar;
    // The window is looked up once, here, so the bar must already sit in it; after a move to
    // another window it has to be bound again.
    m_window = bar ? bar->window() : nullptr;
    ClearToolBar();
}

void KZToolBar::ItemCount(int n) {
    m_count = n;
    if (!m_bar) return;
    // The three grips take 135 pixels together on a multiple-document frame and 9 elsewhere. Each
    // call adds three more, so the bar is cleared before a rebuild.
    const int width = isMdiFrame(m_window) ? 45 : 3;
    for (int i = 0; i < 3; ++i) {
        auto* grip = new QWidget(m_bar);
        grip->setFixedWidth(width);
        QAction* act = m_bar->addWidget(grip);
        act->setObjectName(QStringLiteral("kzgrip%1").arg(i));
    }
}

void KZToolBar::AddBtn(int, const QString& key, const QString& toolTip, const QString& picture, bool separator,
                       bool, bool, bool, bool, bool preloaded) {
    if (!m_bar) return;
    // A separator is named by its key too, so button() finds it like any other action.
    if (separator) {
        QAction* sep = m_bar->addSeparator();
        sep->setObjectName(key);
        return;
    }
    QString file = picture;
    const QString found = kz_stdfu_mod::ResolvePicturePath(picture);
    if (!found.isEmpty()) file = found;
    // With preloaded set, no file is read, and the picture appears only if the image list already
    // holds it under this same name.
    if (!preloaded && m_images && !file.isEmpty()) {
        // Just the path for reading is converted and made absolute; the image list keeps the
        // unconverted name as its key, which the lookup below relies on.
        QString path = QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (QFileInfo(path).isRelative()) path = kz_stdfu_mod::ProgramFolder() + QLatin1Char('/') + path;
        // A missing or unreadable picture leaves the button without one.
        const QIcon icon = toolbarPicture(path);
        if (!icon.isNull()) m_images->add(file, icon);
    }
    auto* act = new QAction(m_bar);
    act->setObjectName(key);
    if (m_images && m_images->contains(file)) act->setIcon(m_images->icon(file));
    act->setToolTip(toolTip);
    m_bar->addAction(act);
    connect(act, &QAction::triggered, this, [this, key] { Q_EMIT buttonClicked(key); });
}

QAction* KZToolBar::button(const QString& key) const {
    // Actions without a name would match an empty key, so that key is refused.
    if (!m_bar || key.isEmpty()) return nullptr;
    for (QAction* a : m_bar->actions())
        if (a->objectName() == key) return a;
    return nullptr;
}

void KZToolBar::Enabled(const QString& key, bool flag) {
    if (QAction* a = button(key)) a->setEnabled(flag);
}

void KZToolBar::SetToolTip(const QString& key, const QString& text) {
    if (QAction* a = button(key)) a->setToolTip(text);
}

void KZToolBar::ClearToolBar() {
    if (!m_bar) return;
    // The list is copied before clear() empties it. Actions owned by the bar are then deleted,
    // while those with another owner are merely removed.
    const auto acts = m_bar->actions();
    m_bar->clear();
    for (QAction* a : acts)
        if (a->parent() == m_bar) delete a;
}
