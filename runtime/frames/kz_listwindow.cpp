// The list window: one window on a list's description. Here the window itself, built from the
// description with its filters and grid, its showing from the display entry to unload, and the
// line's values and the results it hands back; its filters, and its statement and lines, live
// beside it in kz_listwindow_*.cpp.
#include "runtime/frames/kz_listwindow.h"
#include "runtime/frames/kz_listwindow_internal.h"

#include "runtime/core/kz_inputhold.h"
#include "runtime/ui/bkzm_mod.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/ui/kz_fit.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_axfun.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace kz {

namespace listwindow {

const QString DatePicture = QStringLiteral("dd/mm/yyyy");

// Strips whitespace from the end alone, so leading spaces survive: "  ab  " becomes "  ab", and a
// text of nothing but spaces becomes empty.
QString rtrim(const QString& s) {
    int end = static_cast<int>(s.size());
    while (end > 0 && s.at(end - 1).isSpace()) --end;
    return s.left(end);
}

// The first entry's key decides for the whole list, so keys of mixed types would be judged by
// whichever comes first. An empty list counts as numeric, which makes blankKey give 0 for it.
bool isTextKey(const KeyCaptionList& values) { return !values.isEmpty() && values.first().key.typeId() == QMetaType::QString; }
QVariant blankKey(const KeyCaptionList& values) { return isTextKey(values) ? QVariant(QString()) : QVariant(0); }

// The type must match exactly: nothing is converted, so a variant holding an int or a text gives
// the blank Money, as does a null one. dateOf follows the same rule.
Money moneyOf(const QVariant& v) { return v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>() : Money(); }
Date dateOf(const QVariant& v) { return v.metaType() == QMetaType::fromType<Date>() ? v.value<Date>() : Date(); }

// Anything but Currency is read as a whole number. The unmask picture acts as a switch here: when
// it is set the display picture is handed on, and when it is empty the reading gets no picture.
NumberReading numberReading(const ListFilter& s) {
    return {.whole = s.numberType != fld::Currency, .picture = s.unmaskPicture.isEmpty() ? QString() : s.picture};
}
NumberReading numberReading(const ListColumn& s) {
    return {.whole = s.type != fld::Currency, .picture = s.unmaskPicture.isEmpty() ? QString() : s.picture};
}

}  // namespace listwindow

using namespace listwindow;

namespace {

// Each list's one window, by the list's name: built at its first display and found again by the next.
QHash<QString, QPointer<ListWindow>>& windows() {
    // Built on first use. The QPointer goes null when its window is deleted, so an entry left
    // behind reads as "no window" instead of dangling.
    static QHash<QString, QPointer<ListWindow>> all;
    return all;
}

// The name joins two places: buildGrid adds the style set under it, and setUpColumns gives it to
// the right-aligned columns.
const QString RightAligned = QStringLiteral("kzRight");

// The entries of a coded filter or column in this showing: its fixed pairs, or those its filling
// gives now (the years up to today's).
KeyCaptionList entriesOf(const KeyCaptionList& values, const std::function<void(KZDCBase&)>& fill) {
    if (!fill) return values;
    // A scratch list with no control attached: the filling runs against it just to have its
    // entries read back. iValue and iText count from 1, hence the loop's bounds.
    KZDCJET list;
    fill(list);
    KeyCaptionList out;
    for (int i = 1; i <= list.Count(); ++i) out.push_back({list.iValue(i), list.iText(i)});
    return out;
}

QFont fontOf(const QString& family, double points, bool bold = false) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace

// ---- the window ------------------------------------------------------------------------------------

ListWindow* ListWindow::Instance(const ListDesc& desc) {
    // A reference into the hash, so the assignment below files the new window under its name. The
    // description matters just at that moment: a later call with a different description of the
    // same name gets the window built from the first one.
    QPointer<ListWindow>& w = windows()[desc.name];
    if (!w) w = new ListWindow(desc);
    return w;
}

// value() gives a null pointer for an unknown name without adding an entry, which operator[] would
// do.
ListWindow* ListWindow::Find(const QString& name) { return windows().value(name); }

// Returns true when the showing ran, with results replaced by the window's own. On false the
// caller's results are left as they were passed in.
bool ListWindow::Display(const ListDesc& desc, const QVariantList& inputs, QVariantList& results) {
    ListWindow* w = Instance(desc);
    // Must come before the inputs are stored: a list already on the screen still works with its
    // own inputs, and a second call would overwrite them.
    if (RaiseIfShown(desc.name)) return false;
    w->m_inputs = inputs;
    // A copy, because copyIn needs the values the caller came with. It hands them to the results
    // marked keepCallerOnClose, which then survive a close without a choice.
    const QVariantList caller = results;
    if (!w->WorkPanel::Display([w, caller] { w->copyIn(caller); })) return false;
    results = w->m_results;
    return true;
}

ListWindow::ListWindow(const ListDesc& desc) : m_desc(desc) {
    // Row variables: the statement's columns, then the grid's fields it does not give (a hook
    // fills those).
    for (const ListStmtColumn& c : m_desc.stmtColumns) {
        // A row variable's index is its place in three parallel lists: names, types and values.
        // Statement columns come first, so the index of a statement column is also its place in
        // the statement. With statement columns A, B and grid columns B, C, the variables are A,
        // B, C and m_columnRow becomes 1, 2.
        m_rowIndex.insert(c.name, static_cast<int>(m_rowNames.size()));
        m_rowNames << c.name;
        m_rowTypes << c.type;
    }
    for (const ListColumn& c : m_desc.columns) {
        if (!m_rowIndex.contains(c.field)) {
            m_rowIndex.insert(c.field, static_cast<int>(m_rowNames.size()));
            m_rowNames << c.field;
            m_rowTypes << c.type;
        }
        m_columnRow << m_rowIndex.value(c.field);
    }
    // Where a line's value is taken from: normally the column's own variable, otherwise the one
    // copyOf names. In a row of A, B, C, a column C with copyOf A gets source 0. A copyOf that
    // matches no row variable falls back to the column's own.
    for (int c = 0; c < m_desc.columns.size(); ++c)
        m_lineSource << (m_desc.columns[c].copyOf.isEmpty() ? m_columnRow[c] : m_rowIndex.value(m_desc.columns[c].copyOf, m_columnRow[c]));
    m_row.resize(m_rowNames.size());
    m_fetch.resize(m_desc.stmtColumns.size());
    m_filterValues.resize(m_desc.filters.size());
    m_filterEntries.resize(m_desc.filters.size());
    m_columnEntries.resize(m_desc.columns.size());
    buildWindow();
    SetCentred(true);
    // Paged lists load at the start whatever loadAtStart says; a load-all list waits for a refresh
    // unless its description asks for one.
    SetRefreshAtStart(m_desc.kind == ListKind::Paged || m_desc.loadAtStart);
    SetRequestsCarriedOver(true);
}

ListWindow::~ListWindow() {
    QPointer<ListWindow>& w = windows()[m_desc.name];
    // The entry is removed just when it still stands for this window, so that a different window
    // filed under the same name keeps its place.
    if (w == this) windows().remove(m_desc.name);
}

// Runs once, from the constructor. What changes from one showing to the next (entries, scratch
// table, column set-up) is left to kz_Init_all and copyIn, since the same window is shown again
// later.
void ListWindow::buildWindow() {
    const bool paged = m_desc.kind == ListKind::Paged;
    setObjectName(m_desc.name);
    setWindowTitle(m_desc.caption);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QWidget* c = Content();
    const int w = m_desc.size.width(), h = m_desc.size.height();
    SetContentSize(twips(w), twips(h));
    c->setAutoFillBackground(true);
    QPalette grey = c->palette();
    grey.setColor(QPalette::Window, QColor(224, 224, 224));
    c->setPalette(grey);

    if (!paged) {
        // Two picture bars, each 450 twips (30 pixels) high, one at the top and one against the
        // bottom edge. For a height of 6000 the lower one starts at 5550, which is pixel 370.
        for (const auto& [name, y] : {std::pair{QStringLiteral("Barra"), 0}, std::pair{QStringLiteral("Barra1"), h - 450}}) {
            auto* bar = new QLabel(c);
            bar->setObjectName(name);
            bar->setGeometry(twips(QRect(0, y, w, 450)));
            bar->setScaledContents(true);
            AddPicture(bar, QStringLiteral(".\\imagens\\barra.gif"));
        }
        // Created after the bars because siblings stack in order of creation: made earlier, the
        // text would lie hidden behind the lower bar. For the same reason labels, filters, grid
        // and buttons are built further down. StartEvent fills in the text.
        m_pgm = new QLabel(c);
        m_pgm->setObjectName(QStringLiteral("Pgm"));
        m_pgm->setGeometry(twips(QRect(w - 3210, h - 330, 3165, 195)));
        m_pgm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_pgm->setFont(fontOf(QStringLiteral("Microsoft Sans Serif"), 8.25));
        QPalette white = m_pgm->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        m_pgm->setPalette(white);
    }

    for (const ListLabel& l : m_desc.labels) {
        auto* label = new QLabel(l.text, c);
        label->setObjectName(l.control);
        label->setGeometry(twips(l.rect));
        label->setAlignment(l.alignment);
        label->setFont(fontOf(QStringLiteral("Microsoft Sans Serif"), 8.25, l.bold));
        if (l.framed) label->setFrameStyle(QFrame::Box | QFrame::Plain);
        if (l.color.isValid()) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, l.color);
            label->setPalette(p);
        }
        // Kept by name for setLabelText. When two labels share a name, the later one is the one
        // found.
        m_labels.insert(l.control, label);
    }

    buildFilters();
    buildGrid();

    auto button = [&](const QString& name, const QString& caption, const QRect& r) {
        auto* b = new QPushButton(caption, c);
        b->setObjectName(name);
        b->setGeometry(twips(r));
        return b;
    };
    if (paged) {
        const int x = m_desc.buttonsAt;
        SetConfirmButton(button(QStringLiteral("Btn_enter"), QStringLiteral("Confirmar"), QRect(x, 360, 1335, 345)));
        SetCloseButton(button(QStringLiteral("Btn_cancel"), QStringLiteral("Fechar"), QRect(x, 780, 1335, 345)));
        if (m_desc.refreshButton)
            SetRefreshButton(button(QStringLiteral("Btn_refresh"), QStringLiteral("Renovar"), QRect(x, 1200, 1335, 345)));
        QPushButton* help = button(QStringLiteral("Btn_help"), QStringLiteral("Ajuda"), QRect(x, 1770, 1335, 345));
        connect(help, &QPushButton::clicked, this, [this] {
            // The help key, as if typed; the list itself has no help to show.
            Command([this] { BKZM_MOD::ExecuteStandardAction(this, MenuBarObject(), QStringLiteral("Kz_index")); });
        });
    } else {
        // With no position given, the buttons sit on the lower bar: it covers h - 450 to h, and a
        // button 330 high starting at h - 390 leaves 60 twips (4 pixels) free above and below.
        const int y = m_desc.buttonsAt > 0 ? m_desc.buttonsAt : h - 390;
        SetConfirmButton(button(QStringLiteral("Btn_enter"), QStringLiteral("Confirmar"), QRect(90, y, 1050, 330)));
        if (m_desc.refreshButton)
            SetRefreshButton(button(QStringLiteral("Btn_refresh"), QStringLiteral("Renovar"), QRect(1140, y, 1050, 330)));
        SetCloseButton(button(QStringLiteral("Btn_cancel"), QStringLiteral("Fechar"), QRect(2190, y, 1050, 330)));
    }
    for (const ListButton& b : m_desc.buttons) {
        QPushButton* pb = button(b.control, b.caption, b.rect);
        // Copied into the connection, so the click does not depend on the loop's reference. A
        // button without an action stays visible and does nothing.
        const auto action = b.action;
        connect(pb, &QPushButton::clicked, this, [this, action] {
            if (action) Command([this, action] { action(*this); });
        });
    }

    if (paged) {
        UseStandardChrome();
        BKZM_MOD::AddStatusPanels(StatusBar(), 3);
    }
}

void ListWindow::buildFilters() {
    const bool paged = m_desc.kind == ListKind::Paged;
    const QFont labelFont = paged ? fontOf(QStringLiteral("MS Sans Serif"), 8.25, true) : fontOf(QStringLiteral("Microsoft Sans Serif"), 8.25);
    const QFont boxFont = paged ? fontOf(QStringLiteral("Courier New"), 9) : fontOf(QStringLiteral("Microsoft Sans Serif"), 8.25);
    QWidget* c = Content();
    // Field numbers start at 1 and skip locked filters, so they differ from the filter's place f.
    // For Locked, Text, Date the places are 0, 1, 2, while Text gets number 1 and Date number 2.
    // Use f to index m_filters and fc.number for the current field.
    int16_t number = 0;
    // Sized once before the loop, so the references taken inside it are not moved by later growth.
    m_filters.resize(m_desc.filters.size());
    for (int f = 0; f < m_desc.filters.size(); ++f) {
        const ListFilter& s = m_desc.filters[f];
        FilterControl& fc = m_filters[static_cast<size_t>(f)];
        auto* label = new QLabel(s.label, c);
        label->setGeometry(twips(s.labelRect));
        label->setFont(labelFont);
        // A locked filter becomes a list when it has entries or a filling, so that the caption of
        // the caller's key can be shown; without them it is a plain box.
        const bool coded = !s.values.isEmpty() || s.fill;
        const bool list = s.kind == ListFilter::Kind::ValueList || (s.kind == ListFilter::Kind::Locked && coded);
        QWidget* control = nullptr;
        if (list) {
            fc.list = new QComboBox(c);
            fc.values = std::make_unique<KZDCJET>();
            control = fc.list;
        } else {
            fc.box = new QLineEdit(c);
            if (s.maxLength > 0) fc.box->setMaxLength(s.maxLength);
            if (s.kind == ListFilter::Kind::Number) fc.box->setAlignment(Qt::AlignRight);
            control = fc.box;
        }
        control->setObjectName(s.control);
        control->setGeometry(twips(s.boxRect));
        control->setFont(boxFont);
        label->setBuddy(control);
        // A caption as narrow as the list gives it still shows whole.
        widenToCaption(label);
        if (s.kind == ListFilter::Kind::Locked) {
            // A caller's value: shown, never typed over.
            if (fc.box) fc.box->setReadOnly(true);
            if (fc.list) {
                // No focus keeps the keyboard out, and the attribute below keeps clicks and the
                // wheel out. The list is not disabled, so it is not drawn greyed.
                fc.list->setFocusPolicy(Qt::NoFocus);
                fc.list->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
            // Locked filters stop here: they get no number and no Field, so typing and leaving
            // fields does not involve them.
            continue;
        }
        fc.number = ++number;
        Field field;
        field.number = fc.number;
        field.control = control;
        // The callbacks carry the place f and look the filter up when they run, which lets one
        // readFilter and one showFilter serve the different kinds.
        field.read = [this, f] { readFilter(f); };
        field.show = [this, f] { showFilter(f); };
        field.typedNumber = s.kind == ListFilter::Kind::Number;
        field.numberReading = numberReading(s);
        if (s.kind == ListFilter::Kind::Number || s.kind == ListFilter::Kind::Date)
            field.gotFocus = [box = fc.box] { KZ_AXFUN::SelectAllOnEntry(box); };
        if (s.kind == ListFilter::Kind::Date) field.lostFocus = [this, f] { filterLostFocus(f); };
        AddField(field);
        if (fc.list) {
            connect(fc.list, &QComboBox::activated, this, [this, f] {
                FilterControl& fc = m_filters[static_cast<size_t>(f)];
                // A choice counts at once; not the program's own selection, not while closing.
                if (isClosing() || fc.values->InSet) return;
                Event([this, &fc] {
                    SetCurrentField(fc.number);
                    ReadCurrentField();
                });
            });
        }
    }
}

void ListWindow::buildGrid() {
    m_grid = new KzDataGrid(Content());
    m_grid->setObjectName(m_desc.gridControl);
    m_grid->setGeometry(twips(m_desc.gridRect));
    m_grid->setFont(fontOf(QStringLiteral("Microsoft Sans Serif"), 8.25));
    m_grid->AddStyleSet(RightAligned);
    m_grid->StyleSets(RightAligned)->alignment = 1;
    m_columnLists.resize(m_desc.columns.size());
    // Coded columns get a value list here and plain ones keep a null pointer, which setUpColumns
    // and PanelUnload test for. The entries themselves are added at each showing.
    for (int c = 0; c < m_desc.columns.size(); ++c)
        if (!m_desc.columns[c].values.isEmpty() || m_desc.columns[c].fill)
            m_columnLists[static_cast<size_t>(c)] = std::make_unique<KZDCJET>();

    KzDataGrid::Events& ev = m_grid->events;
    ev.focusIn = [this] {
        // The grid gets the focus also as the window system activates the window while a
        // statement waits for the server: its refresh then waits for the work under way.
        kz::runUnlessHeld(this, [this] {
            // During set-up the grid may gain the focus before its table and columns are complete,
            // so nothing is refreshed until copyIn clears the flag.
            if (isCalculatorOpen() || m_initialising) return;
            Event([this] {
                Refresh();
                // A refresh can leave the grid without a current cell. The row is kept if there is
                // one, otherwise the first is taken, so that Enter has a line to work on.
                if ((m_grid->Row() < 0 || m_grid->Col() < 0) && m_grid->Rows() > 0) m_grid->SetCurrentCell(std::max(m_grid->Row(), 0), 0);
            });
        });
    };
    ev.keyPress = [this](int& ch) {
        if (ch != 13) return;
        // ch is passed by reference: zeroing it uses up the carriage return (13), so the grid does
        // not act on it as well.
        ch = 0;
        Command([this] {
            kz::handlePendingEvents();
            Kz_Enter_exec();
        });
    };
    ev.dblClick = [this] { Event([this] { Kz_Enter_exec(); }); };
    ev.headClick = [this](int column) {
        Event([this, column] {
            rowToVariables();
            if (!m_sorter || m_table.isEmpty()) return;
            m_sorter->Reorder(column);
            // The sorter reorders the lines behind the grid's back; without rebinding, the grid
            // would go on showing the old order.
            m_grid->ReBind();
        });
    };
    ev.rowColChange = [this](const QVariant&, int) {
        // Changes of row caused by building or closing the grid are ignored; otherwise the row
        // variables would be filled from a table that is half set up or on its way out.
        if (isClosing() || m_initialising) return;
        Event([this] {
            rowToVariables();
            showFilters();
        });
    };
    ev.writeRequest = [this](const QVector<QVariant>& buffer, const QVariant& bookmark) { return writeLine(buffer, bookmark); };

    if (m_desc.kind == ListKind::Paged) {
        KzGridModel::Pager pager;
        // Without a scratch table the answer is "all loaded", so the grid has no reason to ask for
        // rows that could not be stored.
        pager.allLoaded = [this] { return m_allLoaded || m_table.isEmpty(); };
        // The grid runs its pager under this window's trap.
        pager.load = [this](int mode, int rowsAsked) {
            // The second argument is a target line, not a number of rows: with m_lastLine at 100
            // and 20 rows asked for, it is 120. Mode 3 replaces it with 100000, in effect asking
            // for the rest of the list.
            if (!isClosing()) loadPage(mode, mode == 3 ? 100000 : m_lastLine + rowsAsked);
        };
        m_grid->gridModel()->setPager(pager);
        connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadAhead(); });
    }
}

void ListWindow::loadAhead() {
    // The grid reads ahead: lines within a page of the last one loaded bring the next page.
    if (m_allLoaded || m_loading || isClosing() || m_table.isEmpty()) return;
    // Both floors of 1 matter: the row height is a divisor, and a grid lower than one row must
    // still count as showing a line.
    const int rowHeight = std::max(1, m_grid->RowHeightOf(0));
    const int visible = std::max(1, m_grid->viewport()->height() / rowHeight);
    const int first = std::max(0, m_grid->FirstVisibleRow());
    // With pages of 101, 20 visible lines and m_lastLine at 201, the next page is fetched once the
    // first visible row reaches 80 (80 + 20 + 101 = 201). Scrolling thus normally meets lines that
    // are already there.
    if (first + visible + PageSize >= m_lastLine) m_grid->gridModel()->loadMore(2, visible);
}

// ---- showing ---------------------------------------------------------------------------------------

void ListWindow::kz_Init_all() {
    // The window is reused, so everything the last showing left is reset here. The flag stays up
    // until the end of copyIn and keeps the grid's focus and row events quiet meanwhile.
    m_initialising = true;
    m_members.clear();
    m_dateError = false;
    m_noTable = false;
    m_status = 0;
    blankRow();
    for (int i = 0; i < m_fetch.size(); ++i) m_fetch[i] = blankOf(m_desc.stmtColumns[i].type);
    for (int f = 0; f < m_desc.filters.size(); ++f) {
        const ListFilter& s = m_desc.filters[f];
        switch (s.kind) {
        case ListFilter::Kind::Text: m_filterValues[f] = QString(); break;
        case ListFilter::Kind::Number: m_filterValues[f] = blankOf(s.numberType); break;
        case ListFilter::Kind::Date: m_filterValues[f] = QVariant::fromValue(Date()); break;
        case ListFilter::Kind::ValueList:
            // The entries must be worked out before the starting value, since blankKey looks at
            // them to choose between an empty text and 0.
            m_filterEntries[f] = entriesOf(s.values, s.fill);
            m_filterValues[f] = s.initial.isNull() ? blankKey(m_filterEntries[f]) : s.initial;
            break;
        case ListFilter::Kind::Locked:
            m_filterEntries[f] = entriesOf(s.values, s.fill);
            m_filterValues[f] = QVariant();
            break;
        }
    }
    for (int c = 0; c < m_desc.columns.size(); ++c) m_columnEntries[c] = entriesOf(m_desc.columns[c].values, m_desc.columns[c].fill);
    m_results.clear();
    // Blanks in the type of the row variable each result comes from. These are what the caller
    // receives if the window closes without a choice, unless copyIn puts the caller's own value
    // back.
    for (const ListResult& r : m_desc.results) m_results << blankOf(rowType(r.rowVariable));
}

// Prepares a showing with the caller's data and relies on kz_Init_all having run: setResult
// ignores places that m_results does not have yet, and the entries added to the lists come from
// there. The order inside matters too, as the model takes its columns from the table and
// setUpColumns then dresses them.
void ListWindow::copyIn(const QVariantList& callerResults) {
    for (int i = 0; i < m_desc.results.size(); ++i)
        if (m_desc.results[i].keepCallerOnClose && i < callerResults.size()) setResult(i, callerResults[i]);

    QList<FieldDef> fields;
    for (const ListColumn& c : m_desc.columns) {
        // A throwaway definition for each column: AddField builds the field in it, and that one
        // field is taken out for the table.
        TableDef def;
        kz_stdfu_mod::AddField(def, c.field, c.type, static_cast<int16_t>(c.size), 0);
        fields << def.Fields.first();
    }
    m_table = kz_stdfu_mod::CreateGridTable(fields);
    // A table that could not be made has had its message: the list then closes with no choice.
    m_noTable = m_table.isEmpty();
    // Without a table the model is detached rather than pointed at an empty name; StartEvent then
    // closes the list.
    m_grid->gridModel()->setTable(m_noTable ? nullptr : &kz_stdfu_mod::ScratchDatabase, m_table);
    setUpColumns();

    for (int f = 0; f < m_desc.filters.size(); ++f) {
        FilterControl& fc = m_filters[static_cast<size_t>(f)];
        if (!fc.values) continue;
        fc.values->SourceControl(fc.list);
        fc.values->SecondaryControl(nullptr);
        fc.values->Clear();
        for (const KeyCaption& kc : m_filterEntries[f]) fc.values->AddItem(kc.key, kc.caption);
        // A list as narrow as the list window gives it still shows each of its entries whole
        // beside its arrow (the entries, such as the years up to today's, come at each showing).
        const int given = twips(m_desc.filters[f].boxRect).width();
        widenInside(fc.list, std::max(given, listWidthForEntries(fc.list)));
    }
    // Made anew because it is tied to this showing's table. PanelUnload drops it before the table
    // goes.
    m_sorter = std::make_unique<KZSUBOR>();
    m_sorter->SubBase(&kz_stdfu_mod::ScratchDatabase);
    m_sorter->SubControl(m_grid);
    m_sorter->SubTName(m_table);
    m_lastLine = -1;
    m_initialising = false;
}

void ListWindow::setUpColumns() {
    KzGridModel* model = m_grid->gridModel();
    // Bounded by the model's own count as well, because a list whose table could not be made may
    // have fewer columns than its description.
    for (int c = 0; c < m_desc.columns.size() && c < model->columnCount(); ++c) {
        const ListColumn& s = m_desc.columns[c];
        KzGridModel::Column& col = model->column(c);
        col.caption = s.caption;
        col.locked = true;
        // For example, a field of size 40 with maxLength 10 takes 10 characters, and with
        // maxLength 0 takes 40.
        col.maxLength = s.maxLength > 0 ? s.maxLength : s.size;
        // The stored value stays untouched in the table; pictures, captions and upper case are
        // applied by cellText when the cell is drawn.
        col.display = [this, c](const QVariant& v) { return cellText(c, v); };
        col.styleSet = s.rightAligned ? RightAligned : QString();
        m_grid->setColumnWidth(c, twips(s.width));
        m_grid->setColumnHidden(c, s.hidden);
        if (KZDCJET* list = m_columnLists[static_cast<size_t>(c)].get()) {
            list->SourceControl(m_grid, c);
            list->SecondaryControl(nullptr);
            list->Clear();
            for (const KeyCaption& kc : m_columnEntries[c]) list->AddItem(kc.key, kc.caption);
        }
    }
    // Captions were written straight into the model's columns, so the header has to be told to
    // repaint. The floor of 0 keeps the last section from being -1 when there are no columns.
    Q_EMIT model->headerDataChanged(Qt::Horizontal, 0, std::max(0, model->columnCount() - 1));
}

void ListWindow::ConstantsStep() {
    if (m_desc.constantsStep) m_desc.constantsStep(*this);
}

// With no table the hook is skipped and the close is requested at once. Otherwise the filters are
// shown after the hook, so that values it sets appear on the screen.
void ListWindow::StartEvent() {
    if (m_noTable) {
        AskClose();
        return;
    }
    if (m_desc.startEvent) m_desc.startEvent(*this);
    if (m_pgm) m_pgm->setText(m_desc.program);
    showFilters();
}

void ListWindow::RefreshEvent() {
    loadPage(1, m_firstLine ? 0 : -1);
    m_grid->ReBind();
    // After a changed filter the grid stands on the new list's first line; a grid that had no
    // current line takes the first one, as a grid with lines always has one.
    if ((m_firstLine || m_grid->Row() < 0) && m_grid->Rows() > 0)
        KZ_GRIDS::RestoreRowPosition(*m_grid, m_grid->RowBookmark(0), -1);
    // Going back to the first line is asked for once; a later refresh with the flag down leaves
    // the current line alone if there is one.
    m_firstLine = false;
    // Loading leaves values of fetched rows in the variables. They are blanked so that these are
    // not mistaken for the current line; choose reads the line again before using it.
    blankRow();
}

void ListWindow::reload() {
    RequestRefresh(Request::Command);
    Refresh();
}

void ListWindow::EnterEvent() {
    // A hook here replaces choosing altogether: the results are not filled and no close is
    // requested unless the hook does so itself.
    if (m_desc.enterAction) m_desc.enterAction(*this);
    else choose();
}

void ListWindow::choose() {
    readFilters();
    // The variables may be blank after a refresh, so the current line is read back first;
    // setResult then takes its values from them, in the order of the description.
    rowToVariables();
    for (int i = 0; i < m_desc.results.size(); ++i) setResult(i, row(m_desc.results[i].rowVariable));
    AskClose();
}

// Returns true when the key has been dealt with. F1 counts as dealt with even when the list has no
// help, so it goes no further.
bool ListWindow::KeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F5:
        reload();
        return true;
    case Qt::Key_F1:
        if (m_desc.help) m_desc.help(*this);
        return true;
    case Qt::Key_Return:
    // False leaves the key to the grid, whose keyPress handler sees the 13 and runs the Enter
    // action.
    case Qt::Key_Enter:
        // In the grid Enter chooses the current line itself, without a refresh first.
        if (QApplication::focusWidget() == m_grid) return false;
        break;
    default:
        break;
    }
    return WorkPanel::KeyDown(event);
}

void ListWindow::PanelUnload() {
    // The statement's rows are let go (it stays declared for the run) when this showing ran it.
    if (m_stmtRun) m_stmt->release();
    m_stmtRun = false;
    // The value lists let go of their controls while the grid still has its columns.
    for (FilterControl& fc : m_filters)
        if (fc.values) fc.values->Clear();
    for (auto& list : m_columnLists)
        if (list) list->Clear();
    // The order matters: the sorter and the model both refer to the scratch table, so they let go
    // of it before it is dropped. Clearing the name afterwards makes the checks on an empty
    // m_table hold until the next showing.
    m_sorter.reset();
    m_batch.reset();
    m_grid->gridModel()->setTable(nullptr, {});
    kz_stdfu_mod::DropGridTable(m_table);
    m_table.clear();
}

// ---- values ---------------------------------------------------------------------------------------

QVariant ListWindow::blankOf(int16_t type) const {
    switch (type) {
    case fld::Integer:
    case fld::Long: return 0;
    case fld::Currency: return QVariant::fromValue(Money());
    case fld::Date: return QVariant::fromValue(Date());
    default: return QString();
    }
}

int16_t ListWindow::rowType(const QString& name) const {
    const int i = m_rowIndex.value(name, -1);
    return i < 0 ? fld::Text : m_rowTypes[i];
}

// An unknown name gives a null variant here, while rowType calls it a text and setRow ignores it.
// A misspelt name in a hook therefore raises no error.
QVariant ListWindow::row(const QString& name) const {
    const int i = m_rowIndex.value(name, -1);
    return i < 0 ? QVariant() : m_row[i];
}

void ListWindow::setRow(const QString& name, const QVariant& value) {
    const int i = m_rowIndex.value(name, -1);
    if (i >= 0) m_row[i] = value;
}

// Brings the value to the type of the result's row variable, so the caller gets the same type
// whatever a hook passes. For a Long, "12" gives 12 and "abc" gives 0; for Currency or Date, a
// value of another type gives the blank one.
void ListWindow::setResult(int i, const QVariant& value) {
    if (i < 0 || i >= m_results.size()) return;
    const int16_t type = rowType(m_desc.results[i].rowVariable);
    switch (type) {
    case fld::Integer:
    case fld::Long: m_results[i] = value.toInt(); break;
    case fld::Currency: m_results[i] = QVariant::fromValue(moneyOf(value)); break;
    case fld::Date: m_results[i] = QVariant::fromValue(dateOf(value)); break;
    default: m_results[i] = value.toString();
    }
}

void ListWindow::setLabelText(const QString& control, const QString& text) {
    if (QLabel* l = m_labels.value(control)) l->setText(text);
}

void ListWindow::blankRow() {
    for (int i = 0; i < m_row.size(); ++i) m_row[i] = blankOf(m_rowTypes[i]);
}

}  // namespace kz
