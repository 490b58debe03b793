// The record window: one window on the record machine, built from its description. Here the
// window itself, its display method and unload, and the standard menu, toolbar and status bar;
// the form it builds, its events and the machine's view of it live beside it in
// kz_recordwindow_*.cpp.
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_recordwindow_internal.h"

#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/db/kz_db.h"
#include "runtime/text/kz_stdfu_misc.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_fit.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_menubar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

namespace kz {

using namespace recordwindow;

namespace {

QHash<QString, QPointer<RecordWindow>>& loadedWindows() {
    static QHash<QString, QPointer<RecordWindow>> w;
    return w;
}

}  // namespace

RecordWindow::RecordWindow(const RecordDesc& desc, const MachineFactory& factory)
    : m_desc(desc), m_db(std::make_unique<RecordDb>()) {
    setObjectName(desc.objectName);
    setWindowTitle(desc.caption);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    if (factory) m_machine = factory(desc, *this, *m_db);
    else if (!desc.lines.isEmpty()) m_machine = std::make_unique<TwoLevelMachine>(desc, *this, *m_db);
    else m_machine = std::make_unique<RecordMachine>(desc, *this, *m_db);
    m_twoLevel = dynamic_cast<TwoLevelMachine*>(m_machine.get());
    buildForm();
}

RecordWindow::~RecordWindow() {
    // Its controls go after this part of the window: the focus they give up on the way must not
    // reach the window's own handling of focus changes.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // A window that has unloaded leaves its toolbar to the next window that builds the chrome.
    if (m_toolbar && isUnloaded()) kzKeepBar(m_toolbar);
    auto& w = loadedWindows();
    if (w.value(m_desc.objectName) == this) w.remove(m_desc.objectName);
}

RecordWindow* RecordWindow::loadedWindow(const QString& objectName) {
    RecordWindow* w = loadedWindows().value(objectName);
    return w && w->isLoaded() ? w : nullptr;
}

// ---- display and unload ----------------------------------------------------------------------------------

int16_t RecordWindow::open(const RecordDesc& desc, const QString& code, const QString& access) {
    return open(desc, QVector<Value>{code}, access, {});
}

int16_t RecordWindow::open(const RecordDesc& desc, const QString& code, const QString& access,
                           const Parameters& parameters) {
    return open(desc, QVector<Value>{code}, access, parameters);
}

int16_t RecordWindow::open(const RecordDesc& desc, const QVector<Value>& values, const QString& access,
                           const Parameters& parameters) {
    if (RecordWindow* shown = loadedWindow(desc.objectName)) {
        shown->bringToFront();
        return 0;
    }
    if (desc.modal) {
        RecordWindow window(desc);
        return window.display(values, access, parameters);
    }
    return (new RecordWindow(desc))->display(values, access, parameters);
}

int16_t RecordWindow::display(const QString& code, const QString& access, const Parameters& parameters) {
    return display(QVector<Value>{code}, access, parameters);
}

void RecordWindow::loadPictures() {
    const auto load = [this](const QString& name, const QString& file) {
        auto* l = static_cast<QLabel*>(m_widgets.value(name));
        l->clear();
        const QString path = kz_stdfu_mod::ResolvePicturePath(file);
        QPixmap picture;
        if (!path.isEmpty() && picture.load(path)) l->setPixmap(picture);
    };
    for (const QString& bar : {QStringLiteral("Barra"), QStringLiteral("Barra1")})
        load(bar, QStringLiteral(".\\imagens\\barra.gif"));
    for (const PictureDesc& p : m_desc.pictures) load(p.name, p.file);
}

void RecordWindow::fillLists() {
    for (const QVector<ControlDesc>* controls : {&m_desc.fields, &m_desc.shown}) {
        for (const ControlDesc& c : *controls) {
            const auto holder = m_combos.value(c.name);
            if (!holder) continue;
            if (c.fill) {
                c.fill(*holder);
            } else if (!c.table.table.isEmpty()) {
                auto& rows = static_cast<KZDCCS&>(*holder);
                rows.DBMS(7);
                rows.Sorted(c.table.sorted);
                rows.SourceTbl(c.table.table);
                rows.CursorId(c.table.cursorId);
                rows.ConnId(kzmdlcon_MOD::ConnectionId);
                rows.KeyName(c.table.keyColumn);
                rows.KeyType(c.table.keyType);
                rows.KeySize(c.table.keySize);
                rows.KeyDecPlaces(0);
                rows.FldName(c.table.captionColumn);
                rows.FldType(c.table.captionType);
                rows.FldSize(c.table.captionSize);
                rows.FldDecPlaces(0);
                rows.FillControl();
            } else {
                continue;
            }
            holder->SetIdx(QVariant());
            // Widened, as a list is when it is built, for entries that only come now.
            if (auto* combo = qobject_cast<QComboBox*>(m_widgets.value(c.name))) {
                const int form = placeOn(c.page, c.place).width();
                widenInside(combo, std::max(form, listWidthForEntries(combo)));
            }
        }
    }
}

int16_t RecordWindow::display(const QVector<Value>& values, const QString& access, const Parameters& parameters) {
    if (m_machine->isShown()) {
        bringToFront();
        return 0;
    }
    loadedWindows().insert(m_desc.objectName, this);
    // The grid's events do nothing while the window is being built.
    if (m_twoLevel) m_twoLevel->setInitialising(true);
    m_machine->memberReset();
    if (m_desc.standardChrome) loadChrome();
    const auto start = [this, values, access, parameters] {
        if (m_twoLevel) {
            m_twoLevel->createLineTable();
            bindGrid();
        }
        m_machine->setParameters(values, access);
        if (parameters) parameters(*m_machine);
        fillLists();
        fillGridLists();
        loadPictures();
        if (m_twoLevel) m_twoLevel->setInitialising(false);
        repaint();
        entry([this] {
            m_machine->levelStart();
            if (!m_machine->closeRequested()) {
                m_machine->markShown();
                // The first field that takes the focus (a key field shown only is passed over), its
                // page shown first.
                for (const ControlDesc& c : m_desc.fields) {
                    QWidget* first = m_widgets.value(c.name);
                    if (!first || first->focusPolicy() == Qt::NoFocus) continue;
                    showPage(pageOf(first->objectName()));
                    first->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        });
    };
    // Placed before it shows, not once its rows are read: a window that moved while it loaded
    // would take a click the clerk aimed at one of its controls somewhere else.
    if (!isVisible()) KZ_AXFUN::CenterForm(this);
    if (m_desc.modal) displayModal(start);
    else displayModeless(start);
    return 0;
}

void RecordWindow::bindGrid() {
    const LineDesc& l = m_desc.lines;
    LineTable& table = m_twoLevel->lineTable();
    KzGridModel* model = m_grid->gridModel();
    model->setTable(table.exists() ? table.database() : nullptr, table.name(), KzGridModel::RowOrder::Insertion);
    // Without its table the grid shows its columns and serves nothing.
    if (!model->hasTable()) model->setColumnCount(int(l.columns.size()));
    m_gridLists.clear();
    for (int c = 0; c < l.columns.size() && c < model->columnCount(); ++c) {
        const LineColumn& lc = l.columns[c];
        KzGridColumn column = m_grid->Columns(c);
        column.Caption(lc.caption);
        column.DataWidth(lc.maxLength);
        column.Locked(lc.lock == LineColumn::Lock::Always);
        column.Visible(!lc.hidden);
        if (lc.width > 0) m_grid->setColumnWidth(c, lc.width / 15);
        model->column(c).display = [this, c](const QVariant& stored) { return m_twoLevel->storedText(c, stored); };
        if (!lc.list.isEmpty()) {
            auto list = std::make_shared<KZDCJET>();
            list->SourceControl(m_grid, c);
            list->Clear();
            for (const auto& [key, caption] : lc.list) list->AddItem(key, caption);
            m_gridLists.insert(c, list);
        } else if (!lc.dbList.isEmpty()) {
            auto list = std::make_shared<KZDCCS>();
            list->SourceControl(m_grid, c);
            list->DBMS(7);
            list->Sorted(lc.dbList.sorted);
            list->SourceTbl(lc.dbList.table);
            list->CursorId(lc.dbList.cursorId);
            list->KeyName(lc.dbList.keyColumn);
            list->KeyType(int16_t(lc.dbList.keyType));
            list->KeySize(lc.dbList.keySize);
            list->FldName(lc.dbList.captionColumn);
            list->FldType(int16_t(lc.dbList.captionType));
            list->FldSize(lc.dbList.captionSize);
            m_gridLists.insert(c, list);
        }
    }
    m_grid->AllowAddNew(model->hasTable());
    m_grid->setEnabled(model->hasTable());
}

void RecordWindow::unloadIfClosing() {
    if (m_machine->closeRequested() && isLoaded() && !isUnloaded()) unload();
}

bool RecordWindow::askToClose() {
    // A cell still being typed into is settled before the close's own work runs (leaving the lines
    // commits them, and the boxes and windows that follow take the focus from the editor): what
    // was typed goes, as the unload would drop it, so that no check of the line runs in the middle
    // of the close.
    if (m_grid && m_machine->isShown() && !m_machine->childOpen()) m_grid->CancelCellEdit();
    return m_machine->queryUnload();
}

bool RecordWindow::queryUnload() {
    if (!askToClose()) return false;
    // Inside one of the window's events the close waits until that event has ended.
    return m_depth == 0;
}

void RecordWindow::onUnload() {
    // The grid lets its table go before the table is dropped; a cell still being edited goes
    // with the window, its editor closed without taking what was typed.
    if (m_grid) {
        m_grid->CancelCellEdit();
        m_grid->gridModel()->setTable(nullptr, {});
    }
    m_gridLists.clear();
    m_machine->unloading();
    m_combos.clear();
    if (m_desc.standardChrome) unloadChrome();
    if (KZ_AXFUN::MenuBar) KZ_AXFUN::MenuBar->ClearMenu(true);
    auto& w = loadedWindows();
    if (w.value(m_desc.objectName) == this) w.remove(m_desc.objectName);
}

void RecordWindow::changeEvent(QEvent* event) {
    KzWindow::changeEvent(event);
    // The window system activates a window also while a statement waits for the server.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isLoaded() && !isUnloaded())
        kz::runAfterTheWait(this, [this] {
            if (isLoaded()) entry([] { KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer); });
        });
}

void RecordWindow::entry(const std::function<void()>& body) {
    if (isUnloaded()) return;
    {
        ++m_depth;
        struct Depth {
            int& d;
            ~Depth() { --d; }
        } depth{m_depth};
        runTrapped(body);
    }
    if (m_depth == 0) unloadIfClosing();
}

void RecordWindow::focusEntry(std::function<void()> body) {
    // The window system gives a window the focus also while a statement waits for the server (it
    // activates a window just shown, or one the clerk clicked): the machine's answer, which may
    // read the database, then waits for the work under way.
    kz::runUnlessHeld(this, [this, body = std::move(body)] { entry(body); });
}

void RecordWindow::command(const std::function<void()>& body) {
    if (m_machine->isBusy()) return;
    m_machine->setBusy(true);
    struct Busy {
        RecordMachine& m;
        ~Busy() { m.setBusy(false); }
    } busy{*m_machine};
    entry(body);
}

void RecordWindow::KZMoveMnu(int16_t index) {
    entry([this, index] { m_machine->KZMoveMnu(index); });
}

void RecordWindow::KZDspMnu(QWidget* window, KZMenuBar*& menuBar, const QString& id) {
    Q_UNUSED(window);
    Q_UNUSED(menuBar);
    for (const MenuEntryDesc& e : m_desc.menuEntries) {
        if (e.id != id) continue;
        if (e.action) command([this, &e] { e.action(*m_machine); });
        return;
    }
    entry([this, &id] { BKZM_MOD::ExecuteStandardAction(this, m_menuBar, id); });
}

void RecordWindow::menuClicked(const QString& id) {
    KZMenuBar* bar = m_menuBar;
    BKZM_MOD::DispatchCommand(this, bar, id);
    if (m_depth == 0) unloadIfClosing();
}

// ---- the standard chrome ---------------------------------------------------------------------------------

void RecordWindow::buildChrome() {
    // The form keeps its size and places; it moves as a whole between the bars, which take the
    // window's height beyond it.
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("kzContent"));
    form->setFixedSize(size());
    // The form's font goes with the form (its controls find the same font in their new parent);
    // the window and its bars have the application's.
    form->setFont(formFont());
    const QObjectList built = children();
    for (QObject* child : built) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != form && !w->isWindow()) w->setParent(form);
    }
    setFont(QFont());
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(form);
    m_images = std::make_unique<KZImageList>();
    m_toolbar = BKZM_MOD::AddToolbarControl(this, column);
    m_statusBar = BKZM_MOD::AddStatusBarControl(this, column);
    BKZM_MOD::AddStatusPanels(m_statusBar, 3);
}

void RecordWindow::loadChrome() {
    if (!m_menuBar) {
        m_menuBar = new KZMenuBar(this);
        connect(m_menuBar, &KZMenuBar::itemClicked, this, [this](int element) { menuClicked(m_menuBar->KZMnuId(element)); });
    }
    BKZM_MOD::BuildStandardMenu(*m_menuBar, this, int(m_desc.menuEntries.size()));
    m_menuBar->ClearOptions();
    // The window's own entries follow the fixed ones, under the actions.
    const int actions = m_menuBar->GetLevel(QStringLiteral("Kz_actions"));
    if (actions > 0)
        for (int i = 0; i < m_desc.menuEntries.size(); ++i)
            m_menuBar->AddMnu(actions, m_menuBar->ItemTotal() + 1 + i, m_desc.menuEntries[i].caption,
                              m_desc.menuEntries[i].id);
    delete m_toolBarObject;
    m_toolBarObject = new KZToolBar(this);
    connect(m_toolBarObject, &KZToolBar::buttonClicked, this, [this](const QString& key) { menuClicked(key); });
    BKZM_MOD::BuildStandardToolbar(*m_toolBarObject, m_toolbar, m_images.get());
}

void RecordWindow::unloadChrome() {
    delete m_toolBarObject;
    m_toolBarObject = nullptr;
    for (int panel = 1; panel <= 3; ++panel) setPanel(panel, QString());
    if (m_menuBar) m_menuBar->ClearMenu(true);
}

void RecordWindow::setPanel(int panel, const QString& text) {
    if (!m_statusBar) return;
    if (auto* label = m_statusBar->findChild<QLabel*>(QStringLiteral("KzPanel%1").arg(panel))) label->setText(text);
}

}  // namespace kz
