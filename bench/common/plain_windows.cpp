/*
 * Builds plain Qt windows and fills them from libpq or SQLite results, as the counterpart our
 * windows are timed against. Rows are turned into trimmed texts, handed to a RowsModel and shown
 * by the QTableView that a FormWindow or ListWindow creates. A Shape measured on one window is
 * passed on as arguments and applied to another so that both have equal sizes. Tab pages must be
 * added before the controls that go on them, and the table before a Shape is applied, or its row
 * height and widths have nothing to act on.
 */
#include "bench/common/plain_windows.h"

#include "bench/common/measure.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace plain {

namespace {
// Trims bytes before decoding, which is sound in UTF-8 because a space byte is never part of a
// longer character. Only trailing spaces go: "AB  " with n = 4 decodes its first 2 bytes.
QString trimmedText(const char* v, int n) {
    while (n > 0 && v[n - 1] == ' ') --n;
    return QString::fromUtf8(v, n);
}
}  // namespace

pg_result* query(pg_conn* connection, const std::string& sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    // The pointers refer to the strings in params, which outlive the call, so nothing is copied.
    for (const std::string& p : params) values.push_back(p.c_str());
    // With no parameter types given the server infers them, and the final 0 asks for results as
    // text, which rowOf relies on. The caller owns the result and must clear it.
    PGresult* r = PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%.200s: %s\n", sql.c_str(), PQresultErrorMessage(r));
        std::exit(2);
    }
    return r;
}

Row rowOf(const pg_result* result, int row, const std::vector<int>& columns) {
    Row r;
    r.reserve(static_cast<qsizetype>(columns.size()));
    // Column numbers start at 0, and the texts follow the order of the list, not that of the
    // result. An SQL NULL becomes an empty text.
    for (int c : columns) r << trimmedText(PQgetvalue(result, row, c), PQgetlength(result, row, c));
    return r;
}

std::vector<Row> rowsOf(const pg_result* result, const std::vector<int>& columns) {
    std::vector<Row> rows;
    const int n = PQntuples(result);
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) rows.push_back(rowOf(result, i, columns));
    return rows;
}

// The statement must already stand on a row. The texts are copied, so they stay valid after the
// next step.
Row rowOf(sqlite3_stmt* statement, int n) {
    Row r;
    r.reserve(n);
    for (int c = 0; c < n; ++c)
        r << trimmedText(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)), sqlite3_column_bytes(statement, c));
    return r;
}

void clickHeading(QTableView* table, int column) {
    QHeaderView* h = table->horizontalHeader();
    // Aims at the middle of the heading in viewport coordinates: a section starting at 100 and 80
    // wide is clicked at x = 140. The column has to be scrolled into view.
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void sortByHeading(QTableView* table, int column) {
    QHeaderView* h = table->horizontalHeader();
    // A second call on the same column turns ascending into descending, and a different column
    // starts ascending.
    const bool turn = h->sortIndicatorSection() == column && h->sortIndicatorOrder() == Qt::AscendingOrder;
    // With sorting enabled, the view reacts to the changed indicator by calling the model's sort,
    // so no direct call is needed.
    h->setSortIndicator(column, turn ? Qt::DescendingOrder : Qt::AscendingOrder);
}

RowsModel::RowsModel(QStringList captions, QObject* parent) : QAbstractTableModel(parent), m_captions(std::move(captions)) {}

void RowsModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RowsModel::appendRows(std::vector<Row> rows) {
    // An empty range cannot be announced to the views, since the last row would come before the
    // first.
    if (rows.empty()) return;
    const int first = static_cast<int>(m_rows.size());
    // The last row is inclusive: 3 rows added to 10 are announced as 10 to 12.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void RowsModel::truncate(int count) {
    if (count >= static_cast<int>(m_rows.size())) return;
    // Announced before the rows go, with both ends inclusive: keeping 4 of 10 removes 4 to 9.
    beginRemoveRows({}, count, static_cast<int>(m_rows.size()) - 1);
    m_rows.resize(static_cast<size_t>(count));
    endRemoveRows();
}

// A valid parent is a cell, and cells in a table have no children.
int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_rows.size()); }
int RowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_captions.size()); }

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // A row with fewer texts than columns yields an empty text here, whereas sort needs the column
    // to exist in every row it compares.
    return m_rows[static_cast<size_t>(index.row())].value(index.column());
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return m_captions.value(section);
    return section + 1;
}

void RowsModel::sort(int column, Qt::SortOrder order) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Compares as text, so "10" comes before "9".
    const auto less = [column](const Row& a, const Row& b) { return a.at(column) < b.at(column); };
    if (order == Qt::AscendingOrder) std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) { return less(b, a); });
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

FormWindow::FormWindow(const QString& title, QSize size) {
    setWindowTitle(title);
    setFixedSize(size);
}

// Picks the parent for a control and shifts place from window to page coordinates. A page number
// out of range, such as the default -1, means the window itself and leaves place unchanged.
QWidget* FormWindow::parentOf(int page, QRect& place) const {
    if (page < 0 || page >= m_pages.size()) return const_cast<FormWindow*>(this);
    place.translate(-m_pageOrigin);
    return m_pages.at(page);
}

void FormWindow::addPages(const QRect& area, const QStringList& captions) {
    auto* tabs = new QTabWidget(this);
    tabs->setGeometry(area);
    for (const QString& c : captions) {
        // Created without a parent because addTab takes the page over. The position in m_pages is
        // the page number that parentOf looks up.
        m_pages << new QWidget;
        tabs->addTab(m_pages.last(), c);
    }
    // Estimates where the page begins from the tab bar's preferred height. With an area at (10,
    // 40) and a bar 24 high the origin is (11, 64), so a field at (30, 100) lands at (19, 36) on
    // its page.
    m_pageOrigin = area.topLeft() + QPoint(1, tabs->tabBar()->sizeHint().height());
}

QLineEdit* FormWindow::addField(const QString& name, const QRect& place, const QString& label, const QRect& labelPlace, int page) {
    QRect at = place, labelAt = labelPlace;
    QWidget* parent = parentOf(page, at);
    // Called for its shift of the label's place; the parent is the same as above.
    parentOf(page, labelAt);
    if (!label.isEmpty()) (new QLabel(label, parent))->setGeometry(labelAt);
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(at);
    // Adding a name again makes field() return the newer edit, though the older one remains in the
    // window.
    m_fields.insert(name, e);
    return e;
}

QPushButton* FormWindow::addButton(const QString& caption, const QRect& place) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(place);
    return b;
}

QTableView* FormWindow::addTable(const QRect& place, const QStringList& captions, int page) {
    QRect at = place;
    m_table = new QTableView(parentOf(page, at));
    // The table owns the model, so both end with the window.
    m_model = new RowsModel(captions, m_table);
    m_table->setModel(m_model);
    m_table->setGeometry(at);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder);  // unsorted until a heading is clicked
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return m_table;
}

void FormWindow::showPainted() {
    // A window already visible is not shown again, and the wait then covers its pending updates.
    if (!isVisible()) show();
    bench::untilPainted(this);
}

Shape Shape::of(const QWidget* window, const QTableView* table) {
    Shape s;
    s.window = window->size();
    if (table) {
        s.rowHeight = table->verticalHeader()->defaultSectionSize();
        for (int c = 0; c < table->model()->columnCount(); ++c)
            if (!table->isColumnHidden(c)) s.widths << table->columnWidth(c);
    }
    return s;
}

QStringList Shape::args() const {
    QStringList a{QStringLiteral("--shape"), QString::number(window.width()), QString::number(window.height()),
                  QString::number(rowHeight)};
    for (int w : widths) a << QString::number(w);
    return a;
}

Shape Shape::fromArgs(const QStringList& args) {
    Shape s;
    const qsizetype at = args.indexOf(QStringLiteral("--shape"));
    // Too few arguments give a default Shape, whose invalid size and zero row height applyTo
    // passes over.
    if (at < 0 || at + 3 >= args.size()) return s;
    s.window = QSize(args.at(at + 1).toInt(), args.at(at + 2).toInt());
    s.rowHeight = args.at(at + 3).toInt();
    // The widths run up to the next option: "--shape 800 600 20 50 80 --x" gives row height 20 and
    // widths 50 and 80.
    for (qsizetype i = at + 4; i < args.size() && !args.at(i).startsWith(QLatin1String("--")); ++i) s.widths << args.at(i).toInt();
    return s;
}

void Shape::applyTo(FormWindow& window) const {
    if (window.size() != this->window && this->window.isValid()) window.setFixedSize(this->window);
    QTableView* t = window.table();
    if (!t) return;
    if (rowHeight > 0) t->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Surplus widths are ignored, and columns without one keep their present width.
    for (int c = 0; c < widths.size() && c < t->model()->columnCount(); ++c) t->setColumnWidth(c, widths.at(c));
}

ListWindow::ListWindow(const QString& title, QSize size, const QStringList& captions, int filters)
    : FormWindow(title, size) {
    const int w = size.width(), h = size.height();
    for (int f = 0; f < filters; ++f)
        addField(QStringLiteral("filter%1").arg(f), QRect(110, 8 + 28 * f, w - 130, 22), QStringLiteral("Filtro %1").arg(f + 1),
                 QRect(10, 8 + 28 * f, 95, 22));
    // The table fills the space between filters and buttons. For 2 filters and a height of 400 the
    // filters start at 8 and 36, the table runs from 68 to 352 and the buttons start at 362.
    const int top = 12 + 28 * filters;
    addTable(QRect(6, top, w - 12, h - top - 48), captions);
    addButton(QStringLiteral("Confirmar"), QRect(6, h - 38, 95, 28));
    addButton(QStringLiteral("Renovar"), QRect(110, h - 38, 95, 28));
    addButton(QStringLiteral("Fechar"), QRect(214, h - 38, 95, 28));
}

}  // namespace plain
