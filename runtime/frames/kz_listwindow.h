#pragma once
// The list frame: the one modal grid picker of the system, on which every search window and
// selection list is a ListDesc (runtime/frames/kz_listdesc.h).
//
// A list shows the rows of one read-only statement in a read-only grid over a table of the
// scratch database, lets the user narrow them with filters, sort them by a column heading and
// reload them, and hands back values of the chosen line. Its life:
//  - the display entry resets the window's values, creates the scratch table and shows the window;
//    the start loads the rows at once or leaves the grid empty until the first request;
//  - a filter counts when its control is left (a list's entry at once); a changed filter asks for
//    a reload, which the next refresh carries out: when the grid gets the focus, on "Confirmar",
//    "Renovar", F5 or the menu's "Renovar". A request still pending when the list closes is
//    carried out by its next showing, so each list is one window kept for the run;
//  - a load-all list reads every matching row at each reload; a paged list reads 101 rows and
//    then more as the grid needs them, its statement left open between pages;
//  - choosing ("Confirmar", Enter, a double click) takes the current line's values and closes;
//    "Fechar", Esc and the close box close without a choice. The list refuses to close while it
//    loads or while a window it opened is being opened.
#include "runtime/frames/kz_listdesc.h"
#include "runtime/ui/kz_dccombo.h"
#include "runtime/ui/kz_grids.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/ui/kz_workpanel.h"

#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kz {

class KzDataGrid;
class ScratchBatchInsert;

class ListWindow : public WorkPanel {
    Q_OBJECT
public:
    // Lines a page adds beyond what the grid asks for, and the first page's last line.
    static constexpr int PageSize = 100;

    // Shows the list modally and returns when it has closed, with one value per ListDesc::results
    // in results (which holds the caller's values on entry). inputs are the caller's values that
    // the statement's parameters and the locked filters take. False, with results untouched, when
    // the list is shown already.
    static bool Display(const ListDesc& desc, const QVariantList& inputs, QVariantList& results);
    // The window of the description's name, made on first use and kept for the run.
    static ListWindow* Instance(const ListDesc& desc);
    // The window of that name, when it has been made.
    static ListWindow* Find(const QString& name);

    ~ListWindow() override;
    const ListDesc& desc() const { return m_desc; }

    // ---- values, for the hooks
    QVariant input(int i) const { return m_inputs.value(i); }
    // Row variables: the columns of the last fetched row, or of the current line once it is read.
    QVariant row(const QString& name) const;
    void setRow(const QString& name, const QVariant& value);
    // Members of the window's own that hooks keep (a start value, a total); reset at each showing.
    QVariant member(const QString& name) const { return m_members.value(name); }
    void setMember(const QString& name, const QVariant& value) { m_members.insert(name, value); }
    QVariant filterValue(int filter) const { return m_filterValues.value(filter); }
    QVariant result(int i) const { return m_results.value(i); }
    void setResult(int i, const QVariant& value);
    void setLabelText(const QString& control, const QString& text);
    KzDataGrid* grid() const { return m_grid; }

    // The list closes once the current event has run.
    void askClose() { AskClose(); }
    // Runs call with the list busy: it refuses to close meanwhile (a window opened from it).
    void callWindow(const std::function<void()>& call) { CallWindow(call); }
    // Runs a procedure (a value store write, a lookup), then takes the focus back when another
    // window became active meanwhile.
    void callProcedure(const std::function<void()>& call) { CallProcedure(call); }
    // Reloads now, as "Renovar" does.
    void reload();

    // ---- the frame's steps
    // Reads the filter whose control has the focus; a changed value asks for a reload that puts the
    // grid on its first line.
    void readFilters();
    // The current line's cells into the row variables, read back from the text they show.
    void rowToVariables();
    // The row variables into the current line, shown as the columns show them, and stored.
    void variablesToRow();
    void showFilters();
    void blankRow();
    // Chooses the current line: the results from its row variables, then the list closes.
    void choose();

    // ---- the loader
    // Mode 1 empties the list, runs the statement and loads the first lines; modes 2 and 3 go on
    // from the row that waits. A load-all list loads every row in mode 1. A paged list stops once
    // its last line is at least upTo + PageSize, the row after it waiting in the statement; in a
    // call that has already added some rows it goes on until more than PageSize were added.
    void loadPage(int mode, qint64 upTo);
    qint64 lastLine() const { return m_lastLine; }
    bool allLoaded() const { return m_allLoaded; }
    bool isEmpty() const { return m_empty; }
    const QString& scratchTable() const { return m_table; }

protected:
    explicit ListWindow(const ListDesc& desc);

    void kz_Init_all() override;
    void ConstantsStep() override;
    void StartEvent() override;
    void RefreshEvent() override;
    void DisplayValues() override { showFilters(); }
    void EnterEvent() override;
    bool KeyDown(QKeyEvent* event) override;
    void PanelUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FilterControl {
        QPointer<QLineEdit> box;
        QPointer<QComboBox> list;
        std::unique_ptr<KZDCJET> values;
        int16_t number = 0;  // field number; 0 for a locked filter
    };

    void buildWindow();
    void buildFilters();
    void buildGrid();
    void copyIn(const QVariantList& callerResults);
    void setUpColumns();

    // Filters.
    void readFilter(int f);
    void showFilter(int f);
    QVariant paramOfFilter(int f) const;
    void filterLostFocus(int f);
    void openPicker(int f);
    bool isNumberBox(QObject* o) const;
    int filterOf(QObject* o) const;

    // Statement and rows.
    void ensureStatement();
    void setParameters();
    void readFetch();
    void addLine();
    QVariant blankOf(int16_t type) const;
    int16_t rowType(const QString& name) const;
    QString cellText(int column, const QVariant& stored) const;
    QVariant cellValue(int column, const QString& text, bool fromCurrentLine);
    bool writeLine(const QVector<QVariant>& buffer, const QVariant& bookmark);
    void loadAhead();

    const ListDesc m_desc;
    QVariantList m_inputs;
    QVariantList m_results;
    QHash<QString, QVariant> m_members;

    // Row variables: the statement's columns, then grid fields the statement does not give.
    QStringList m_rowNames;
    QVector<int16_t> m_rowTypes;
    QHash<QString, int> m_rowIndex;
    QVector<QVariant> m_row;
    QVector<QVariant> m_fetch;        // the fetched row that waits to be added
    QVector<int> m_columnRow;         // grid column -> row variable
    QVector<int> m_lineSource;        // grid column -> the row variable a new line takes

    QVector<QVariant> m_filterValues;
    // The entries of the coded filters and columns in this showing.
    QVector<KeyCaptionList> m_filterEntries;
    QVector<KeyCaptionList> m_columnEntries;
    std::vector<FilterControl> m_filters;
    std::vector<std::unique_ptr<KZDCJET>> m_columnLists;  // per grid column; null when not coded

    QPointer<KzDataGrid> m_grid;
    QLabel* m_pgm = nullptr;
    QHash<QString, QPointer<QLabel>> m_labels;
    std::unique_ptr<KZSUBOR> m_sorter;
    std::unique_ptr<Stmt> m_stmt;
    // The loads' writer into the scratch table, kept for the showing so that each page does not
    // prepare its statements again; dropped with the table and whenever a load stops halfway.
    std::unique_ptr<ScratchBatchInsert> m_batch;
    QString m_table;

    qint64 m_lastLine = -1;
    int16_t m_status = 0;
    bool m_allLoaded = false;
    bool m_empty = false;
    bool m_firstLine = false;  // after the next reload, the grid goes to line 0
    bool m_initialising = false;
    bool m_dateError = false;
    bool m_noTable = false;
    bool m_loading = false;
    bool m_stmtRun = false;
};

}  // namespace kz
