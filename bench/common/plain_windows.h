#pragma once
// The hand-written windows the window benchmarks compare ours with: what a careful Qt Widgets
// client would write for the same job without any frame. Rows read with libpq (or SQLite) are
// held as texts in a plain table model under a QTableView; a record is a set of line edits placed
// by hand. The benchmark feeds them the same statements and rows as our window and shows them at
// the same size.
#include <QAbstractTableModel>
#include <QHash>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableView;
struct pg_conn;
struct pg_result;
struct sqlite3_stmt;

namespace plain {

using Row = QStringList;

// Runs a statement with its parameters as a hand-written client does (unnamed, parsed with each
// run); a failure ends the benchmark.
pg_result* query(pg_conn* connection, const std::string& sql, const std::vector<std::string>& params = {});

// A row's texts from columns of a result, each right-trimmed.
Row rowOf(const pg_result* result, int row, const std::vector<int>& columns);
std::vector<Row> rowsOf(const pg_result* result, const std::vector<int>& columns);
// The texts of the current row of an SQLite statement, for its first n columns.
Row rowOf(sqlite3_stmt* statement, int n);

// A mouse click on a column's heading of a table view.
void clickHeading(QTableView* table, int column);
// What a click on a heading of a hand-written table does, without the mouse (whose events do
// not reach a window while another one is modal): the sort indicator moved or turned, and the
// rows sorted by it.
void sortByHeading(QTableView* table, int column);

// Rows of text cells held in memory, sorted in memory when a heading is clicked.
class RowsModel : public QAbstractTableModel {
public:
    explicit RowsModel(QStringList captions, QObject* parent = nullptr);
    void setRows(std::vector<Row> rows);
    void appendRows(std::vector<Row> rows);
    // Drops the rows from count on.
    void truncate(int count);
    const Row& row(int r) const { return m_rows[static_cast<size_t>(r)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    QStringList m_captions;
    std::vector<Row> m_rows;
};

class FormWindow;

// Our window's size and its table's row height and column widths, so that the hand-written window
// shows as many rows and columns the same size. Travels to a cold child as arguments.
struct Shape {
    QSize window;
    int rowHeight = 0;
    QList<int> widths;
    static Shape of(const QWidget* window, const QTableView* table);
    QStringList args() const;
    // From arguments "--shape W H ROW WIDTH...", the rest of them as given.
    static Shape fromArgs(const QStringList& args);
    void applyTo(FormWindow& window) const;
};

// A window of line edits, labels, buttons and at most one table, each placed by hand.
class FormWindow : public QWidget {
public:
    FormWindow(const QString& title, QSize size);
    // Places are in the window; a control on a page of the tab widget is moved onto its page.
    QLineEdit* addField(const QString& name, const QRect& place, const QString& label = {}, const QRect& labelPlace = {},
                        int page = -1);
    QPushButton* addButton(const QString& caption, const QRect& place);
    // A table of rows under a view that sorts on a heading click.
    QTableView* addTable(const QRect& place, const QStringList& captions, int page = -1);
    // A tab widget over the area, a page per caption.
    void addPages(const QRect& area, const QStringList& captions);
    QLineEdit* field(const QString& name) const { return m_fields.value(name); }
    QTableView* table() const { return m_table; }
    RowsModel* model() const { return m_model; }
    // Shows the window when it is hidden, and waits until it is painted with what it holds.
    void showPainted();

private:
    QHash<QString, QLineEdit*> m_fields;
    QTableView* m_table = nullptr;
    RowsModel* m_model = nullptr;
    QList<QWidget*> m_pages;
    QPoint m_pageOrigin;
    QWidget* parentOf(int page, QRect& place) const;
};

// A search window as a hand-written client lays it out: filter boxes over a table of the rows,
// "Confirmar", "Renovar" and "Fechar" under it.
class ListWindow : public FormWindow {
public:
    ListWindow(const QString& title, QSize size, const QStringList& captions, int filters);
};

}  // namespace plain
