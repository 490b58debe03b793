#pragma once
// The menu bar and toolbar classes: a window's menu entries numbered by the caller, with ids, and
// its toolbar buttons, built at run time on the window's own QMenuBar and QToolBar.
//
// A window builds its menu through a KZMenuBar object: ItemCount sizes the entry table,
// TargetForm binds the window, AddMnu adds the entries. Every leaf entry is bound to an element
// number (0, 1, 2, ... in the order the leaves are added); a click emits itemClicked(element),
// and KZMnuId(element) turns it back into the entry's id.
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <cstdint>

class QAction;
class QMenu;
#include <QMenuBar>
#include <QToolBar>
class QWidget;

class KZMenuBar : public QObject {
    Q_OBJECT
public:
    explicit KZMenuBar(QObject* parent = nullptr);
    ~KZMenuBar() override;

    // One numbered entry.
    struct Entry {
        bool created = false;
        QString caption;  // as added: with a tab and the shortcut text when one was given
        QString id;
        bool enabled = true, checked = false, visible = true, separator = false;
        bool popup = false;
        int position = 0;  // a popup's position in its parent; a leaf's element
        QPointer<QMenu> menu;            // a popup's own menu
        QPointer<QAction> action;        // the action that shows the entry in its parent
        QPointer<QWidget> parentMenu;    // the QMenuBar or QMenu that holds the entry
        int element = -1;                // element bound to a leaf; -1 for a popup or a free entry
    };

    // Resizes the entry table to 1..n, keeping the entries.
    void SetCount(int n);
    // Clears a filled menu, then starts a fresh table of n entries, not targeted.
    void ItemCount(int n);
    int ItemCount() const { return static_cast<int>(m_entries.size()) - 1; }
    // Number of fixed entries; a window's own entries are numbered above it.
    int ItemTotal() const { return m_total; }
    void ItemTotal(int n) { m_total = n; }
    QWidget* EventsForm() const { return m_eventsForm; }
    void EventsForm(QWidget* w) { m_eventsForm = w; }
    QWidget* UserForm() const { return m_userForm; }
    void UserForm(QWidget* w) { m_userForm = w; }
    // Binds the window whose menu bar is filled (created when the window has none). Needs an
    // entry table of at least one entry.
    void TargetForm(QWidget* window);
    QWidget* TargetForm() const { return m_target; }
    bool isTargeted() const { return m_targeted; }
    QMenuBar* menuBar() const { return m_bar; }

    // The positions of the first and the last captioned top menu of the menu bar (0 and -1 when
    // it has none).
    void LastMenu(int& first, int& last) const;
    void Refresh();
    // Creates entry k under entry p (0: a top popup). Nothing when k is beyond the table, no window
    // is bound or k exists already. The visible flag is only kept.
    void AddMnu(int parent, int k, const QString& caption, const QString& id, bool popup = false,
                bool visible = true, bool enabled = true, bool checked = false, bool separator = false,
                const QString& shortcut = QString());
    // Removes every created entry (leaves first, then popups) and frees the object.
    void ClearMenu(bool redraw = true);
    // Removes the created leaves numbered above the fixed total, from the last down.
    void ClearOptions();
    void DelMnu(int k, int offset = 0);
    // Shows the popup with that id as a context menu at (x, y) twips of the window.
    void showPopup(const QString& id, int x, int y);
    // The popup's own menu; null for a leaf or an unknown id.
    QMenu* GetHandle(const QString& id) const;
    // The number of the first entry with that id, 0 when none.
    int GetLevel(const QString& id) const;
    // The number of the created entry bound to the element, 0 when none.
    int Level(int element) const;
    // The id of the created entry bound to the element, "" when none.
    QString KZMnuId(int element) const;
    void SetCaption(const QString& id, const QString& caption);
    void Check(const QString& id, bool flag);
    void Enable(const QString& id, bool flag);
    void Caption(const QString& id, const QString& caption) { SetCaption(id, caption); }
    void Checked(const QString& id, bool flag) { Check(id, flag); }
    void Enabled(const QString& id, bool flag) { Enable(id, flag); }
    // Named snapshots of every entry's id, caption and flags, shared by all menu bar objects.
    void SaveStatus(const QString& name);
    void LoadStatus(const QString& name);

    const Entry& entry(int k) const { return m_entries.at(k); }
    // The action that shows the entry with that id (tests and windows that look at it).
    QAction* action(const QString& id) const;
    // What the menu is, shows and does: its entries as numbered, bound and flagged, and the very
    // actions of the menu bar and of each popup with their texts, flags and shortcuts. A menu
    // whose state is unchanged since it was built is the menu that building it again would give.
    QByteArray state() const;

Q_SIGNALS:
    // A leaf entry was clicked.
    void itemClicked(int element);

private:
    void freeEntry(Entry& e);
    int freeElement() const;

    QVector<Entry> m_entries;  // index 0 unused
    int m_total = 0;
    bool m_targeted = false;
    QPointer<QWidget> m_target, m_userForm, m_eventsForm;
    QPointer<QMenuBar> m_bar;
};

// The pictures of a toolbar, by their key (the picture's file name).
class KZImageList {
public:
    void add(const QString& key, const QIcon& icon) { m_icons.insert(key, icon); }
    QIcon icon(const QString& key) const { return m_icons.value(key); }
    bool contains(const QString& key) const { return m_icons.contains(key); }
    int count() const { return static_cast<int>(m_icons.size()); }
    void clear() { m_icons.clear(); }

private:
    QHash<QString, QIcon> m_icons;
};

class KZToolBar : public QObject {
    Q_OBJECT
public:
    explicit KZToolBar(QObject* parent = nullptr);

    // Binds the toolbar control (and the window that holds it) and removes all its buttons.
    void TBar(QToolBar* bar);
    QToolBar* TBar() const { return m_bar; }
    void IList(KZImageList* list) { m_images = list; }
    KZImageList* IList() const { return m_images; }
    // Keeps n and adds the three grip placeholders "kzgrip0".."kzgrip2": 45 wide on a
    // multiple-document frame, else 3.
    void ItemCount(int n);
    int ItemCount() const { return m_count; }
    void ItemTotal(int) {}
    // Adds a button with the key and tool tip and, when the picture file is found, its picture.
    // The number, popup, visible, enabled and checked arguments are not used.
    void AddBtn(int number, const QString& key, const QString& toolTip, const QString& picture,
                bool separator = false, bool popup = false, bool visible = true, bool enabled = true,
                bool checked = false, bool preloaded = false);
    void Enabled(const QString& key, bool flag);
    void SetToolTip(const QString& key, const QString& text);
    void ClearToolBar();
    void Refresh() {}
    // Qt's toolbars are flat already.
    void ChangeToolbar() {}

    QAction* button(const QString& key) const;

Q_SIGNALS:
    void buttonClicked(const QString& key);

private:
    QPointer<QToolBar> m_bar;
    QPointer<QWidget> m_window;
    KZImageList* m_images = nullptr;
    int m_count = 0;
};

// What a toolbar is and shows, as KZMenuBar::state for a menu: its very actions (buttons,
// separators, grips) in their order, with their keys, tool tips, pictures and flags.
QByteArray kzToolBarState(const QToolBar* bar);

// The menu bar of a window: a QMainWindow's own, else a QMenuBar child (created, and put into
// the window's layout when it has one, when there is none yet).
QMenuBar* kzMenuBarOf(QWidget* window, bool create = true);

// A window that goes may hand its toolbar back: the next window that needs one
// (BKZM_MOD::AddToolbarControl) is given it instead of a new one. The bar loses its buttons and is
// kept only when it is then as a new one would be; any other goes with its window. Made anew, a
// toolbar decodes the picture of its overflow button from a file.
void kzKeepBar(QToolBar* bar);
// The kept toolbar, no longer kept, without a parent; nullptr when there is none fit to take.
QToolBar* kzTakeKeptToolBar();
