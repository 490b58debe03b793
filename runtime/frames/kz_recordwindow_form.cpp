// The record window's form: its controls, labels, buttons, pictures, frames and tab pages placed
// and drawn as the description gives them, and the line grid of a two-level window with its
// drop-down lists.
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_recordwindow_internal.h"

#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_fit.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_grids.h"
#include "runtime/ui/kz_look.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPicture>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

namespace kz {

using namespace recordwindow;

namespace {

QRect px(const QRect& twips) {
    return QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
}

}  // namespace

QFont recordwindow::formFont() { return QFont(QStringLiteral("Microsoft Sans Serif"), 8); }

namespace {

// A list key written as text, held as the type of the field's value.
QVariant typedKey(const QString& key, ValueType type) {
    switch (type) {
    case ValueType::Short: return QVariant::fromValue<int16_t>(int16_t(key.toShort()));
    case ValueType::Long: return QVariant::fromValue<int32_t>(key.toInt());
    default: return key;
    }
}
// The line grid as the two-level machine sees it: the runtime's data grid and the drop-down lists
// of its columns.
class GridPort : public LineGridView {
public:
    GridPort(KzDataGrid* grid, const QHash<int, std::shared_ptr<KZDCBase>>& lists) : m_grid(grid), m_lists(lists) {}

    void reread() override { m_grid->ReBind(); }
    void reset() override { m_grid->Reset(); }
    void adoptOrder(QVector<qint64> bookmarks) override { m_grid->gridModel()->adoptOrder(std::move(bookmarks)); }
    int row() const override { return m_grid->Row(); }
    int col() const override { return m_grid->Col(); }
    int rows() const override { return m_grid->Rows(); }
    int cols() const override { return m_grid->Cols(); }
    bool setCurrentCell(int row, int column) override { return m_grid->SetCurrentCell(row, column); }
    bool isAddRow() const override { return m_grid->AddNewMode(); }
    QVariant bookmark() const override { return m_grid->Bookmark(); }
    bool rowChanged() const override { return m_grid->DataChanged(); }
    void setRowChanged(bool changed) override { m_grid->DataChanged(changed); }
    QString cellText(int column) const override { return m_grid->Columns(column).Text(); }
    void setCellText(int column, const QString& text) override { m_grid->Columns(column).Value(text); }
    bool isColumnLocked(int column) const override { return m_grid->Columns(column).Locked(); }
    void setColumnLocked(int column, bool locked) override { m_grid->Columns(column).Locked(locked); }
    bool update() override { return m_grid->Update(); }
    void deleteSelected() override {
        if (m_grid->SelBookmarks().isEmpty() && m_grid->Row() >= 0) {
            m_grid->SelBookmarksAdd(m_grid->Bookmark());
            m_grid->Refresh();
        }
        m_grid->DeleteSelected();
    }
    // A grid on a tab page that is not shown counts as enabled: focusing it shows its page.
    bool isEnabled() const override { return m_grid->isEnabled() && m_grid->window()->isVisible(); }
    void focus() override { m_grid->setFocus(Qt::OtherFocusReason); }
    void selectAllText() override { KZ_GRIDS::SelectAllText(m_grid->ActiveCell()); }
    void classifyClick(int16_t& direction, int x, int y) override { KZ_GRIDS::ClassifyClickPosition(*m_grid, direction, x, y); }
    int firstEditableColumn() override { return KZ_AXFUN::FirstEditableColumn(*m_grid).value_or(-1); }
    void seekEditableColumn() override { KZ_AXFUN::SeekEditableColumn(*m_grid); }
    void seekPreviousEditableColumn(int start) override {
        // Already in an editable column at or before the start: the cell stays (its editor too).
        const int c = m_grid->Col();
        if (c >= 0 && c <= start && !m_grid->Columns(c).Locked() && m_grid->Columns(c).Visible()) return;
        KZ_AXFUN::SeekPreviousEditableColumn(*m_grid, start);
    }
    bool isLastEditableColumn() override { return KZ_AXFUN::IsLastEditableColumn(*m_grid); }
    void pressTab() override { KZ_AXFUN::PressTab(); }
    bool moveNext() override { return m_grid->MoveNext(); }
    bool moveLast() override { return m_grid->MoveLast(); }
    void setCodeStyle(int column) override {
        KZ_AXFUN::SetCellStyle(*m_grid, column, QStringLiteral("BLU0"), QStringLiteral("WHT0"), QColor(0, 0, 255),
                               QColor(255, 255, 255));
    }
    QString listCaption(int column, const QVariant& key) const override {
        const auto list = m_lists.value(column);
        return list ? list->GetText(key) : key.toString();
    }
    QVariant listKey(int column, const QString& caption) const override {
        const auto list = m_lists.value(column);
        if (!list) return caption;
        // A caption the list does not hold is no key.
        return list->GetOrdText(caption) < 0 ? QVariant() : list->GetValue(caption);
    }

private:
    KzDataGrid* m_grid;
    const QHash<int, std::shared_ptr<KZDCBase>>& m_lists;
};

// The form's grey, given to every record window as one palette registered for the class. A palette
// set on each window would reach each of its widgets as a copy of its own, and the style keys its
// cached pictures of buttons, header sections and combo boxes by the palette's identity: every
// opening would draw them all afresh. With the registered one, the widgets that inherit it share
// one instance across windows and openings. Where the platform's theme gives some widget class a
// palette of its own, that class would no longer take the grey from its window: the window then
// sets its palette itself, as it always did.
void useFormPalette(QWidget* window) {
    const QColor grey(0xE0, 0xE0, 0xE0);
    static QPalette base;  // the application's palette the registered one was made from
    static bool shared = false;
    const QPalette app = QApplication::palette();
    if (!shared || !app.isCopyOf(base)) {
        static const char* const themed[] = {"QToolButton", "QAbstractButton", "QCheckBox", "QRadioButton",
                                             "QHeaderView", "QAbstractItemView", "QMessageBoxLabel", "QTabBar",
                                             "QLabel", "QGroupBox", "QMenu", "QMenuBar", "QTextEdit",
                                             "QTextControl", "QLineEdit", "QComboBox", "QScrollBar"};
        shared = std::all_of(std::begin(themed), std::end(themed),
                             [&](const char* name) { return QApplication::palette(name).isCopyOf(app); });
        base = app;
        if (shared) {
            QPalette form = app;
            form.setColor(QPalette::Window, grey);
            form.setResolveMask(0);  // taken as the class's own, not as something set on the window
            QApplication::setPalette(form, RecordWindow::staticMetaObject.className());
        }
    }
    if (shared) {
        window->setPalette(QApplication::palette(window));
    } else {
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, grey);
        window->setPalette(pal);
    }
}

}  // namespace

// ---- the form ------------------------------------------------------------------------------------

QPushButton* RecordWindow::addButton(const QString& name, const QString& caption, const QRect& twips) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(px(twips));
    b->setAutoDefault(false);
    b->installEventFilter(this);
    m_widgets.insert(name, b);
    return b;
}

QLabel* RecordWindow::addLabel(const QString& name, const QString& caption, const QRect& twips) {
    auto* l = new QLabel(caption, this);
    if (!name.isEmpty()) l->setObjectName(name);
    l->setGeometry(px(twips));
    if (!name.isEmpty()) m_widgets.insert(name, l);
    return l;
}

QWidget* RecordWindow::buildControl(const ControlDesc& c, QWidget* form) {
    QWidget* w = nullptr;
    QWidget* parent = c.page >= 0 ? parentFor(c.page) : form;
    if (c.kind == ControlKind::Combo) {
        auto* combo = new QComboBox(parent);
        std::shared_ptr<KZDCBase> holder;
        if (c.table.table.isEmpty()) {
            auto fixed = std::make_shared<KZDCJET>();
            fixed->SourceControl(combo);
            fixed->Clear();
            // Keys of a numeric value are numbers, so that the value finds its entry.
            const ValueType type = m_machine->hasValue(c.value) ? m_machine->valueDesc(c.value).type : ValueType::Text;
            for (const auto& [key, caption] : c.list) fixed->AddItem(typedKey(key, type), caption);
            fixed->SetIdx(QVariant());
            holder = fixed;
        } else {
            auto rows = std::make_shared<KZDCCS>();
            rows->SourceControl(combo);
            holder = rows;
        }
        m_combos.insert(c.name, holder);
        const int field = m_machine->fieldNumber(c.name);
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this, field, holder](int) {
            if (holder->InSet || field == 0) return;
            entry([this, field] { m_machine->comboClicked(field); });
        });
        w = combo;
    } else if (c.multiLine) {
        auto* box = new QPlainTextEdit(parent);
        box->setTabChangesFocus(true);
        if (c.maxLength > 0) {
            // A box of its column's width takes no more characters, also when text is pasted.
            connect(box, &QPlainTextEdit::textChanged, box, [box, max = c.maxLength] {
                const QString t = box->toPlainText();
                if (t.size() <= max) return;
                QSignalBlocker block(box);
                box->setPlainText(t.left(max));
                box->moveCursor(QTextCursor::End);
            });
        }
        w = box;
    } else {
        auto* box = new QLineEdit(parent);
        if (c.maxLength > 0) box->setMaxLength(c.maxLength);
        if (c.rightAligned) box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w = box;
    }
    w->setObjectName(c.name);
    w->setGeometry(placeOn(c.page, c.place));
    // A list as narrow as the form gives it still shows its captions whole beside its arrow (kept
    // inside the form once the form is built).
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->resize(std::max(combo->width(), listWidthForEntries(combo)), combo->height());
    applyLook(w, c.look);
    w->installEventFilter(this);
    if (c.calculator || c.calendar) w->setContextMenuPolicy(Qt::NoContextMenu);
    if (c.alwaysLocked) {
        w->setFocusPolicy(Qt::NoFocus);
        m_widgets.insert(c.name, w);
        setLocked(c.name, true);
    }
    m_widgets.insert(c.name, w);
    if (!c.label.isEmpty()) {
        QLabel* l = addLabel(QString(), c.label, c.labelPlace);
        if (c.page >= 0) {
            l->setParent(parent);
            l->setGeometry(placeOn(c.page, c.labelPlace));
            l->show();
        }
        widenToCaption(l);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setBuddy(w);
        applyLook(l, c.labelLook);
    }
    return w;
}

void RecordWindow::buildForm() {
    const FormDesc& f = m_desc.form;
    setFixedSize(f.width / 15, (f.bottomBar + 450) / 15);
    // The form's font, set here once before any control is made: each control takes it as it is
    // made, instead of being told of a new font one by one (a line edit lays its text out again, a
    // combo box builds its drop-down list to pass the font on). The standard bars keep the
    // application's font (see buildChrome).
    setFont(formFont());
    useFormPalette(this);
    setAutoFillBackground(true);

    auto* top = addLabel(QStringLiteral("Barra"), QString(), QRect(0, 0, f.width, 450));
    top->setScaledContents(true);
    auto* bottom = addLabel(QStringLiteral("Barra1"), QString(), QRect(0, f.bottomBar, f.width, 450));
    bottom->setScaledContents(true);

    QPushButton* select = addButton(QStringLiteral("Btn_select1"), QStringLiteral("Selecionar"), QRect(90, 60, 1035, 330));
    const QStringList navNames = {QStringLiteral("Btn_first1"), QStringLiteral("Btn_previous1"),
                                  QStringLiteral("Btn_next1"), QStringLiteral("Btn_last1")};
    const QStringList navCaptions = {QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
    const int navOps[] = {1, 3, 2, 4};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = addButton(navNames[i], navCaptions[i], QRect(1140 + 405 * i, 60, 390, 330));
        connect(b, &QPushButton::clicked, this, [this, op = navOps[i]] {
            command([this, op] { m_machine->navigateClicked(op); });
        });
    }
    m_widgets.value(QStringLiteral("Btn_previous1"))->setEnabled(m_desc.previousEnabled);
    if (!m_desc.navigationButtons) {
        select->setEnabled(false);
        for (const QString& name : navNames) m_widgets.value(name)->setEnabled(false);
    }
    connect(select, &QPushButton::clicked, this, [this] { command([this] { m_machine->selectClicked(); }); });

    const auto coloured = [](QLabel* l, QColor colour) {
        applyLook(l, Look{std::move(colour)});
        l->setAlignment(Qt::AlignCenter);
    };
    coloured(addLabel(QStringLiteral("lbl14"), QStringLiteral("F4-Pesquisar"), QRect(f.f4Left, 60, 1170, 330)),
             QColor(0x80, 0xFF, 0xFF));
    coloured(addLabel(QStringLiteral("lbl13"), QStringLiteral("F5-Renovar"), QRect(4410, 60, 1170, 330)),
             QColor(0x80, 0xFF, 0x80));
    QLabel* status = addLabel(QStringLiteral("lbl16"), QStringLiteral("Status"), QRect(f.statusLeft, 60, 540, 330));
    coloured(status, Qt::white);
    status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_modeBox = new QLineEdit(this);
    m_modeBox->setObjectName(QStringLiteral("edtKZVMode"));
    m_modeBox->setGeometry(px(QRect(f.statusLeft + 660, 60, 615, 330)));
    QFont bold(QStringLiteral("Verdana"), 8);
    bold.setBold(true);
    m_modeBox->setFont(bold);
    m_modeBox->setMaxLength(3);
    m_modeBox->setReadOnly(true);
    m_modeBox->setFocusPolicy(Qt::NoFocus);
    m_widgets.insert(m_modeBox->objectName(), m_modeBox);

    if (!f.userBox.isEmpty()) {
        QLabel* caption = addLabel(QString(), QStringLiteral("Usuário"), f.userLabel);
        coloured(caption, Qt::white);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        widenToCaption(caption);
        auto* user = new QLineEdit(this);
        user->setObjectName(QStringLiteral("edtKZVUsr_cod"));
        user->setGeometry(px(f.userBox));
        user->setMaxLength(6);
        user->setAlignment(Qt::AlignCenter);
        user->setReadOnly(true);
        user->setFocusPolicy(Qt::NoFocus);
        caption->setBuddy(user);
        m_widgets.insert(user->objectName(), user);
    }

    buildPages();
    // The frames and bands, beneath the fields they group.
    for (const ShapeDesc& s : f.shapes) {
        QFrame* shape = addShape(parentFor(s.page), s.name, placeOn(s.page, s.place), s.fill, s.line);
        if (!s.name.isEmpty()) m_widgets.insert(s.name, shape);
    }
    for (const ControlDesc& c : m_desc.fields) {
        QWidget* w = buildControl(c, this);
        m_fieldOf.insert(w, m_machine->fieldNumber(c.name));
    }
    for (const ControlDesc& c : m_desc.shown) buildControl(c, this);
    for (const CaptionDesc& c : f.captions) {
        QLabel* l = addLabel(QString(), c.text, c.place);
        if (c.page >= 0) {
            l->setParent(parentFor(c.page));
            l->setGeometry(placeOn(c.page, c.place));
            l->show();
        }
        widenToCaption(l);
    }
    if (m_twoLevel) buildGrid();

    const int y = f.bottomBar + 60;
    m_confirm = addButton(QStringLiteral("Btn_enter1"), QStringLiteral("Confirmar"), QRect(60, y, 1035, 330));
    // "Confirmar" is the window's default button, and drawn as one; Enter and Esc reach it and
    // "Fechar" through the window's own keys (windowKey), wherever the focus is.
    m_confirm->setDefault(true);
    m_close = addButton(QStringLiteral("Btn_cancel1"), QStringLiteral("Fechar"), QRect(1110, y, 1035, 330));
    QPushButton* report = addButton(QStringLiteral("Btn_report1"), QStringLiteral("Relatório"), QRect(2160, y, 1035, 330));
    m_delete = addButton(QStringLiteral("Btn_delete1"), QStringLiteral("Eliminar"), QRect(3210, y, 1035, 330));
    connect(m_confirm, &QPushButton::clicked, this, [this] { command([this] { m_machine->confirmClicked(); }); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        command([this] {
            if (isLoaded() && !isUnloaded()) askToClose();
        });
    });
    connect(report, &QPushButton::clicked, this, [this] { command([this] { m_machine->reportClicked(); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { command([this] { m_machine->deleteClicked(); }); });

    for (int i = 0; i < m_desc.buttons.size(); ++i) {
        const ButtonDesc& b = m_desc.buttons[i];
        QPushButton* button = addButton(b.name, b.caption, b.place);
        connect(button, &QPushButton::clicked, this, [this, i] { command([this, i] { m_machine->buttonClicked(i); }); });
    }

    for (int i = 0; i < m_desc.pictures.size(); ++i) {
        const PictureDesc& p = m_desc.pictures[i];
        QLabel* picture = addLabel(p.name, QString(), p.place);
        picture->setScaledContents(true);
        picture->setProperty(PictureProperty, i);
        picture->setProperty(TakesClicksProperty, true);
        picture->installEventFilter(this);
    }

    m_pgm = addLabel(QStringLiteral("Pgm"), QString(), QRect(f.programLabelLeft, f.bottomBar + 120, 3165, 195));
    coloured(m_pgm, Qt::white);
    m_pgm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    if (m_desc.standardChrome) buildChrome();

    // Tab order: the fields, then the frame's buttons.
    QStringList order = f.tabOrder;
    if (order.isEmpty())
        for (const ControlDesc& c : m_desc.fields) order << c.name;
    if (m_grid && !order.contains(m_grid->objectName())) order << m_grid->objectName();
    order << QStringLiteral("Btn_enter1") << QStringLiteral("Btn_cancel1") << QStringLiteral("Btn_delete1")
          << QStringLiteral("Btn_select1") << navNames;
    for (const ButtonDesc& b : m_desc.buttons) order << b.name;
    order << QStringLiteral("Btn_report1");
    QWidget* previous = nullptr;
    for (const QString& name : order) {
        QWidget* w = m_widgets.value(name);
        if (!w) continue;
        if (previous) setTabOrder(previous, w);
        previous = w;
    }

    // A caption whose text would run under its own box gives way to the left; the captions,
    // pictures and frames lie beneath the controls and let their clicks through. (A list's entries
    // that the descriptions name all fit where the form puts the list; one filled from a table
    // is kept inside the form as its entries come, in fillLists.)
    for (QLabel* caption : findChildren<QLabel*>())
        if (caption->buddy()) keepCaptionClear(caption, caption->buddy());
    layDrawnPartsBeneath(this);
}

QWidget* RecordWindow::parentFor(int page) {
    return page >= 0 && page < m_pages.size() ? m_pages[page] : static_cast<QWidget*>(this);
}

QRect RecordWindow::placeOn(int page, const QRect& twips) const {
    const QRect p = px(twips);
    if (page < 0 || page >= m_pages.size()) return p;
    return p.translated(-m_pages[page]->pos());
}

int RecordWindow::pageOf(const QString& control) const {
    QWidget* w = m_widgets.value(control);
    for (int i = 0; i < m_pages.size() && w; ++i)
        if (m_pages[i]->isAncestorOf(w)) return i;
    return -1;
}

void RecordWindow::buildPages() {
    const FormDesc& f = m_desc.form;
    if (f.pages.isEmpty()) return;
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(f.tabStrip);
    m_tabs->setDrawBase(true);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::TabFocus);
    for (const PageDesc& p : f.pages) {
        const int i = m_tabs->addTab(p.caption);
        m_tabs->setTabToolTip(i, p.toolTip);
        m_tabs->setTabData(i, p.tag);
    }
    const QRect area = px(f.tabArea);
    m_tabs->setGeometry(area.x(), area.y(), area.width(), m_tabs->sizeHint().height());
    m_widgets.insert(f.tabStrip, m_tabs);
    for (int i = 0; i < f.pages.size(); ++i) {
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("kzfr%1_%2").arg(f.tabStrip).arg(i + 1));
        page->setGeometry(area.x(), area.y() + m_tabs->height(), area.width(), area.height() - m_tabs->height());
        page->setVisible(i == 0);
        m_pages << page;
    }
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_pageByProgram) return;
        entry([this, index] { tabClicked(index); });
    });
}

void RecordWindow::showPage(int page) {
    if (page < 0 || page >= m_pages.size() || page == m_currentPage) return;
    // The program shows the page: the focus is not moved by it.
    m_pageByProgram = true;
    m_tabs->setCurrentIndex(page);
    m_pageByProgram = false;
    m_pages[page]->setVisible(true);
    m_pages[m_currentPage]->setVisible(false);
    m_currentPage = page;
}

void RecordWindow::tabClicked(int index) {
    if (m_tabDepth > 2) return;
    const int newPage = m_tabs->tabData(index).toInt() - 1;
    if (newPage == m_currentPage || newPage < 0 || newPage >= m_pages.size()) return;
    ++m_tabDepth;
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{m_tabDepth};
    const int oldPage = m_currentPage;
    if (m_tabs->isVisible() && m_tabs->isEnabled()) m_tabs->setFocus(Qt::TabFocusReason);
    m_pages[newPage]->setVisible(true);
    m_pages[oldPage]->setVisible(false);
    m_currentPage = newPage;
    const bool running = m_twoLevel && m_twoLevel->processRunning();
    if (!running) {
        const QStringList list = m_desc.form.pageFocus.value(newPage);
        if (newPage > oldPage) {
            focusFirstAvailable(list);
        } else if (m_grid && m_desc.lines.page == newPage && m_grid->isEnabled()) {
            // Back to the page of the lines: the cursor goes to the grid.
            m_grid->setFocus(Qt::OtherFocusReason);
        } else {
            QStringList reversed(list.rbegin(), list.rend());
            focusFirstAvailable(reversed);
        }
    }
    m_pages[newPage]->update();
}

void RecordWindow::buildGrid() {
    const LineDesc& l = m_desc.lines;
    QWidget* parent = parentFor(l.page);
    m_grid = new KzDataGrid(parent);
    m_grid->setObjectName(l.grid);
    m_grid->setGeometry(placeOn(l.page, l.place));
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_widgets.insert(l.grid, m_grid);
    if (!l.label.isEmpty()) {
        QLabel* label = addLabel(QString(), l.label, l.labelPlace);
        label->setParent(parent);
        label->setGeometry(placeOn(l.page, l.labelPlace));
        widenToCaption(label);
        label->show();
    }
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (m_grid && now != m_grid && !m_grid->isAncestorOf(now)) m_gridFocusInternal = false;
    });
    m_gridPort = std::make_unique<GridPort>(m_grid, m_gridLists);
    m_twoLevel->setGrid(m_gridPort.get());

    TwoLevelMachine* tl = m_twoLevel;
    auto& ev = m_grid->events;
    // Each event runs as an entry of the window; one that failed refuses what it guarded.
    ev.keyDown = [this, tl](int& key, Qt::KeyboardModifiers mods) {
        bool done = false;
        entry([&] {
            tl->gridKeyDown(key, mods);
            done = true;
        });
        if (!done) key = 0;
    };
    ev.keyPress = [this, tl](int& ch) {
        bool done = false;
        entry([&] {
            tl->gridKeyPress(ch);
            done = true;
        });
        if (!done) ch = 0;
    };
    ev.mouseMove = [tl](int x, int y) { tl->gridMouseMove(x, y); };
    const auto guarded = [this](bool& cancel, const std::function<void()>& body) {
        bool done = false;
        entry([&] {
            body();
            done = true;
        });
        if (!done) cancel = true;
    };
    ev.beforeColUpdate = [tl, guarded](int column, const QString&, bool& cancel) {
        guarded(cancel, [&] { tl->beforeColUpdate(column, cancel); });
    };
    ev.beforeUpdate = [tl, guarded](bool& cancel) { guarded(cancel, [&] { tl->beforeUpdate(cancel); }); };
    ev.beforeRowColChange = [tl, guarded](bool& cancel) { guarded(cancel, [&] { tl->beforeRowColChange(cancel); }); };
    ev.rowColChange = [this, tl](const QVariant& lastBookmark, int lastColumn) {
        entry([&] { tl->rowColChange(lastBookmark, lastColumn); });
    };
    // The grid asks nothing itself before a delete: the window asks per row.
    ev.beforeDelete = [](bool&) {};
    ev.addRequest = [this, tl](const QVector<QVariant>& buffer) {
        QVariant bookmark;
        entry([&] { bookmark = tl->addRequest(buffer); });
        return bookmark;
    };
    ev.writeRequest = [this, tl](const QVector<QVariant>& buffer, const QVariant& bookmark) {
        bool written = false;
        entry([&] { written = tl->writeRequest(buffer, bookmark); });
        return written;
    };
    ev.deleteRequest = [this, tl](const QVariant& bookmark) { entry([&] { tl->deleteRequest(bookmark); }); };
}

void RecordWindow::fillGridLists() {
    for (auto it = m_gridLists.begin(); it != m_gridLists.end(); ++it)
        if (auto* db = dynamic_cast<KZDCCS*>(it->get())) db->FillControl();
}

}  // namespace kz
