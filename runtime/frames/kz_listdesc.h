#pragma once
// What one list window is made of: the data of a modal picker that the list frame (ListWindow)
// shows. A concrete list is one ListDesc (its statement, columns, filters, results, buttons,
// layout) and, where it does something of its own, a few hooks; the frame does everything else:
// the modal display, the scratch table, loading (all rows, or pages of 101), the grid, header
// sorting, filters, choosing, closing, and for paged lists the standard menu, toolbar and status
// bar.
//
// Geometry is in twips (15 to a pixel). Names are the system's: object names of the controls,
// columns of the statement, fields of the scratch table.
#include "runtime/core/kz_fixedlists.h"
#include "runtime/db/kz_scratch.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class KZDCBase;

namespace kz {

class ListWindow;

// The two shapes a list takes, which always go together: every matching row loaded at once, with
// the bars and the buttons along the bottom; or pages of 101 rows loaded as the grid needs them,
// with the standard menu, toolbar and status bar and the buttons in a right-hand column.
enum class ListKind { LoadAll, Paged };

// A column of the statement's result. Its value goes into the row variable of the same name
// (texts right-trimmed; dates read from their "yyyy-mm-dd" text).
struct ListStmtColumn {
    QString name{};
    int16_t type = fld::Text;  // fld::Text, Integer, Long, Currency (a decimal) or Date
    int size = 0;  // a text's width
};

// A parameter of the statement, in the order of the "?".
struct ListParam {
    enum class From { Input, Filter, Member };
    From from = From::Input;
    int index = 0;  // the input (0, 1, ...) or the filter (its place in ListDesc::filters)
    QString member{};  // From::Member: a window member that a hook sets
    int16_t type = fld::Text;  // how it is sent: Text, Integer, Long, Currency, Date
};

// A filter control above the grid, with its label. A filter takes effect through the statement's
// parameters: a text (and a list with text keys) as a LIKE pattern of the filter's width, a
// number, a date (and a list with integer keys) as the value compared with ">=". A locked filter
// shows one of the caller's inputs and cannot be changed.
struct ListFilter {
    enum class Kind { Text, Number, Date, ValueList, Locked };
    Kind kind = Kind::Text;
    QString control{};  // object name of the box or list
    QString label{};
    QRect labelRect{}, boxRect{};
    int maxLength = 0;  // characters the box takes
    bool upperCase = false;  // typed letters upper-cased, the value shown upper-cased
    int likeWidth = 0;  // Text and text-keyed lists: the LIKE pattern's width (0: the value as it is)
    // Number: its type (Integer, Long or Currency), digits (Currency: total digits and decimals),
    // the picture it is shown with, and the picture its text is unmasked with before it is read.
    int16_t numberType = fld::Long;
    int digits = 0;
    int decimals = 0;
    QString picture{};
    QString unmaskPicture{};
    // ValueList (and a locked list): its entries, and the key it starts with (no entry is chosen
    // when the key is not among them). A null key starts as "" or 0 by the entries' key type.
    KeyCaptionList values{};
    // Or a filling of the list at each showing (kz::FillCompetenceYears: the years up to today's).
    std::function<void(KZDCBase&)> fill{};
    QVariant initial{};
    // Locked: the input it shows (a text upper-cased; with values, the entry of that key).
    int input = -1;
};

// A column of the grid: a field of the scratch table, filled from the row variable of its name.
struct ListColumn {
    QString field{};
    int16_t type = fld::Text;  // scratch field type: Text, Memo, Integer, Long, Currency, Date
    int size = 0;  // a text field's width
    QString caption{};
    int width = 0;  // twips
    int maxLength = 0;  // the cell's maximum text length (0: the field's size)
    bool rightAligned = false;
    // Numbers: the picture of the cell; dates: the date picture ("dd/mm/yyyy" when empty); a coded
    // column: a picture its caption passes through (a null field then shows 0 in it).
    QString picture{};
    KeyCaptionList values{};  // a coded column shows the caption of the stored key
    std::function<void(KZDCBase&)> fill{};  // or its list filled at each showing
    // Reading the cell back (the current line into the row variables): digits of a number
    // (Currency: total digits, with decimals) and the picture a masked number is read against.
    int digits = 0;
    int decimals = 0;
    QString unmaskPicture{};
    bool upperOnWrite = false;  // written back upper-cased (after "Cadastrar")
    bool upperCase = false;  // a text shown upper-cased (stored as read)
    // A column the grid does not show: a value of the line kept as stored (a key whose coded
    // column shows nothing), copied from another row variable when copyOf names one.
    bool hidden = false;
    QString copyOf{};
};

// A value handed back to the caller: the row variable the choice takes it from. Closing without a
// choice hands back the empty value (the empty text, 0), or the value the caller passed in.
struct ListResult {
    QString rowVariable{};
    bool keepCallerOnClose = false;
};

// A button of the list's own ("Cadastrar", "Imprimir"). Its action runs as a command of the
// window (ignored while another one runs); the window closes afterwards when it was asked to.
struct ListButton {
    QString control{};
    QString caption{};
    QRect rect{};
    std::function<void(ListWindow&)> action{};
};

// A fixed label of the list's own (totals, a hint). Hooks set the text of a named one.
struct ListLabel {
    QString control{};
    QString text{};
    QRect rect{};
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool framed = false;
    bool bold = false;
    QColor color{};  // invalid: the window's text colour
};

struct ListDesc {
    QString name{};  // the object name ("WKZ00D1"): owner of the statement, one window per name
    QString caption{};
    QString program{};  // shown at the right of the bottom bar (empty: nothing)
    ListKind kind = ListKind::LoadAll;
    bool loadAtStart = false;  // paged lists always load their first page at the start
    QSize size{};  // the client area, twips (paged lists: without menu and bars)
    QString gridControl = QStringLiteral("ctrS10gs");
    QRect gridRect{};
    // Load-all: y of the bottom buttons (0: on the bottom bar); paged: x of the right-hand column.
    int buttonsAt = 0;
    bool refreshButton = true;  // "Renovar"
    QString dateTitle{};  // title of the "Data invalida" message of a date filter

    QString cursorId{};
    QStringList sql{};  // the statement's pieces, joined in order
    QVector<ListStmtColumn> stmtColumns{};
    QVector<ListParam> params{};

    QVector<ListColumn> columns{};
    QVector<ListFilter> filters{};
    QVector<ListResult> results{};
    QVector<ListButton> buttons{};
    QVector<ListLabel> labels{};

    // Hooks, each optional; the window's members, row variables, inputs and labels are reached
    // through the ListWindow they are given.
    // The constants step, run at the start and before every reload but the first of a showing.
    std::function<void(ListWindow&)> constantsStep{};
    // The start event, after the constants step (it may read what the statement's parameters need).
    std::function<void(ListWindow&)> startEvent{};
    // A load begins (before its first row).
    std::function<void(ListWindow&)> loadStarted{};
    // A fetched row is in the row variables: false leaves it out (and it is not counted).
    std::function<bool(ListWindow&)> acceptRow{};
    // A row was added as a line.
    std::function<void(ListWindow&)> rowAdded{};
    // The Enter action in place of choosing the current line.
    std::function<void(ListWindow&)> enterAction{};
    // F1: the list's help (none by default).
    std::function<void(ListWindow&)> help{};
};

// The start of a description of either shape: name, caption, size and grid; the rest is the list's own.
inline ListDesc loadAllList(const QString& name, const QString& caption, const QString& program, QSize size, QRect grid) {
    ListDesc s;
    s.name = name;
    s.caption = caption;
    s.program = program;
    s.kind = ListKind::LoadAll;
    s.size = size;
    s.gridRect = grid;
    return s;
}
inline ListDesc pagedList(const QString& name, const QString& caption, QSize size, QRect grid, int buttonsX) {
    ListDesc s;
    s.name = name;
    s.caption = caption;
    s.kind = ListKind::Paged;
    s.size = size;
    s.gridRect = grid;
    s.buttonsAt = buttonsX;
    return s;
}

// Widths that some lists give in hundredths of a millimetre, in twips (567 to the centimetre).
constexpr int hundredthsMm(int w) { return (w * 567 + 500) / 1000; }

// Twips to pixels.
inline int twips(int t) { return (t + 7) / 15; }
inline QRect twips(const QRect& r) { return QRect(twips(r.x()), twips(r.y()), twips(r.width()), twips(r.height())); }

}  // namespace kz
