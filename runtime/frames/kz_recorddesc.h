#pragma once
// What a record window is made of, as data: the values it holds (one per column of its table,
// plus the values it only shows), its controls in validation order with their pictures and
// converters, its statements with their cursor ids and verbatim SQL texts, its rules, deletion
// checks and lookups, its form, and the small hooks where a window does something of its own.
// The record-window machine (kz_recordmachine.h) runs every window from such a description.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_fixedlists.h"
#include "runtime/core/kz_money.h"
#include "runtime/ui/kz_look.h"

#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <functional>
#include <variant>

class KZDCBase;

namespace kz {

class RecordMachine;
class TwoLevelMachine;

// ---- values ------------------------------------------------------------------------------------

// Text: variable length; Fixed: a fixed-length text (the yes/no flags, the state codes).
enum class ValueType { Text, Fixed, Short, Long, Money, Date };

struct ValueDesc {
    QString name;
    ValueType type = ValueType::Text;
    int size = 0;      // a text's width; a number's digits; money's total digits
    int decimals = 0;  // money
};

using Value = std::variant<QString, int16_t, int32_t, Money, Date>;

// The empty value of a type: "", 0 or the empty date.
Value emptyValue(ValueType type);
// Texts compare right-trimmed; other values as they are.
bool sameValue(const Value& a, const Value& b);
QString rightTrimmed(const QString& text);

// ---- statements ----------------------------------------------------------------------------------

// One statement of the window: its cursor id, its SQL text exactly as sent, the values that fill
// its parameters in order, and the values its result columns go to in order. Whether it writes
// or locks is read from its text.
struct StatementDesc {
    QString cursorId;
    QString sql;
    QStringList params;
    QStringList columns;
    bool isEmpty() const { return cursorId.isEmpty(); }
};

// A table that refers to the window's row: a delete is refused while it holds one.
struct DeletionCheck {
    StatementDesc statement;
    QString caption;  // named in the refusal message
};

// A rule checked before a row is inserted or updated: fails() true refuses with the message.
struct Rule {
    std::function<bool(const RecordMachine&)> fails;
    QString message;
};

// ---- controls --------------------------------------------------------------------------------------

// A drop-down list read from a central table (every row, of all municipalities): its cursor id,
// the table, the key column and the caption column with their type codes (2 a 16-bit integer, 9
// a text) and sizes, sorted by the caption or by the key.
enum class ControlKind {
    Text,    // the text as typed; shown through its picture (">" upper case) or right-trimmed
    Number,  // a 16- or 32-bit integer of its value's digits; a mask is taken off first
    Money,   // money of its value's digits and decimals
    Date,    // a date typed "dd/mm/yyyy"
    Combo,   // a drop-down list of key/caption pairs; the value is the chosen key
};

// A drop-down list filled from a table of the central database (KZDCCS): every row's key and
// caption, in caption order when sorted. Type codes as KZDCCS takes them (1 a 32-bit integer, 2
// a 16-bit integer, 9 a text of its size).
struct TableList {
    QString table;
    QString cursorId;
    QString keyColumn;
    int16_t keyType = 2;
    int keySize = 0;
    QString captionColumn;
    int16_t captionType = 9;
    int captionSize = 0;
    bool sorted = true;
    bool isEmpty() const { return table.isEmpty(); }
};

// What a condition of the window's own says of a field's lock, beside the access lock: the
// field is locked when either says Lock, unlocked when both say Free, and otherwise stays as it
// was.
enum class LockRule { Keep, Free, Lock };

struct ControlDesc {
    ControlDesc() = default;
    ControlDesc(QString control, QString valueName) : name(std::move(control)), value(std::move(valueName)) {}

    // Built in one expression: ControlDesc("edtKZA194", "cnae_cod").number("0000000;-000000", 7)
    //                               .labelled("CNAE", {0, 660, 780, 285}).at({810, 660, 780, 285})
    // A text of that many characters, shown right-trimmed.
    ControlDesc& text(int characters) {
        kind = ControlKind::Text;
        maxLength = characters;
        return *this;
    }
    // Typed letters become capitals and the text is shown upper-cased (picture ">").
    ControlDesc& upper() {
        upperTyping = true;
        picture = QStringLiteral(">");
        return *this;
    }
    // A number shown with its picture, typed into a right-aligned box with the calculator, its
    // whole text selected on entry; a mask is taken off before the digits are limited.
    ControlDesc& number(QString displayPicture, int characters, QString maskPicture = QString()) {
        kind = ControlKind::Number;
        picture = std::move(displayPicture);
        maxLength = characters;
        mask = std::move(maskPicture);
        rightAligned = selectAll = calculator = true;
        return *this;
    }
    // Money of its value's digits and decimals, shown with its picture.
    ControlDesc& money(QString displayPicture = QString(), int characters = 14) {
        kind = ControlKind::Money;
        picture = std::move(displayPicture);
        maxLength = characters;
        rightAligned = selectAll = calculator = true;
        return *this;
    }
    // A drop-down list of fixed pairs. A key is written as text here; the list holds it as the
    // type of the field's value (a number for a number).
    ControlDesc& combo(QVector<QPair<QString, QString>> entries) {
        kind = ControlKind::Combo;
        list = std::move(entries);
        return *this;
    }
    ControlDesc& comboOf(const KeyCaptionList& entries) {
        kind = ControlKind::Combo;
        list.clear();
        for (const KeyCaption& e : entries) list.push_back({e.key.toString(), e.caption});
        return *this;
    }
    // A drop-down list filled at each showing, after its fixed entries (the years up to the
    // current one, entries only known when the window opens).
    ControlDesc& comboFilledBy(std::function<void(KZDCBase&)> filler) {
        kind = ControlKind::Combo;
        fill = std::move(filler);
        return *this;
    }
    // A drop-down list of a table's rows, read at each showing.
    ControlDesc& comboOfTable(TableList rows) {
        kind = ControlKind::Combo;
        table = std::move(rows);
        return *this;
    }
    // A date typed "dd/mm/yyyy", its whole text selected on entry, the month calendar on the
    // right button; a text that is no date refuses the field with "Data invalida".
    ControlDesc& date() {
        kind = ControlKind::Date;
        maxLength = 10;
        selectAll = calendar = true;
        return *this;
    }
    // On a page of the window's tab strip (0 the first).
    ControlDesc& onPage(int index) {
        page = index;
        return *this;
    }
    ControlDesc& labelled(QString caption, QRect twips) {
        label = std::move(caption);
        labelPlace = twips;
        return *this;
    }
    ControlDesc& at(QRect twips) {
        place = twips;
        return *this;
    }
    ControlDesc& lockedByAccess() {
        lockable = true;
        return *this;
    }
    ControlDesc& shownOnly() {
        alwaysLocked = true;
        return *this;
    }
    // Its text drawn in a colour of its own (blue, red), or bold, whenever it is shown.
    ControlDesc& textIn(QColor colour) {
        look.text = std::move(colour);
        return *this;
    }
    ControlDesc& inBlue() { return textIn(colours::Blue); }
    ControlDesc& inRed() { return textIn(colours::Red); }
    ControlDesc& bold() {
        look.bold = true;
        return *this;
    }
    // Its label drawn in that look (a column's heading in colour on a colour of its own).
    ControlDesc& labelIn(Look drawn) {
        labelLook = std::move(drawn);
        return *this;
    }
    ControlDesc& severalLines() {
        multiLine = true;
        return *this;
    }
    ControlDesc& checkedBy(std::function<bool(RecordMachine&)> fn) {
        check = std::move(fn);
        return *this;
    }
    ControlDesc& onF4(std::function<void(RecordMachine&)> fn) {
        f4 = std::move(fn);
        return *this;
    }
    // The field's after-field step: runs once the field has counted as valid.
    ControlDesc& afterward(std::function<void(RecordMachine&)> fn) {
        afterField = std::move(fn);
        return *this;
    }
    // A lock condition of the window's own, combined with the access lock (see LockRule).
    ControlDesc& lockedAlsoBy(std::function<LockRule(const RecordMachine&)> fn) {
        lockRule = std::move(fn);
        return *this;
    }

    QString name;   // the control's object name ("edtKZA194")
    QString value;  // the value it shows and reads
    ControlKind kind = ControlKind::Text;
    QString picture;  // display picture: a number picture, ">" or "" (right-trimmed)
    // A masked number ("00000-000"): its text is read under the picture it is shown with, the
    // picture's own characters taken off before the digit limit.
    QString mask;
    int maxLength = 0;
    bool upperTyping = false;  // typed letters become capitals
    bool selectAll = false;    // the whole text is selected when the field is entered
    bool calculator = false;   // the right button opens the calculator
    bool calendar = false;     // the right button opens the month calendar
    bool multiLine = false;
    bool lockable = false;     // follows the access lock of the window
    bool alwaysLocked = false;  // shown only: locked, no tab stop, never validated
    bool rightAligned = false;
    int page = -1;             // the tab strip's page it stands on (-1: on the form itself)
    QVector<QPair<QString, QString>> list;  // combo: key and caption pairs, in order
    std::function<void(KZDCBase&)> fill;    // or its entries filled at each showing
    TableList table;                        // or a table's rows (when table.table is given)

    // The field check's own work, after the frame has compared and shown the value: false
    // refuses the value (the check has shown its message and put the focus back).
    std::function<bool(RecordMachine&)> check;
    // F4 in the field (a search window for it).
    std::function<void(RecordMachine&)> f4;
    // The after-field step, once the field has counted as valid (the key field: once no hook
    // refused its key): a rule that only warns (and may put the focus back on the field); the
    // field stays valid.
    std::function<void(RecordMachine&)> afterField;
    // A lock condition beside the access lock (lockable fields).
    std::function<LockRule(const RecordMachine&)> lockRule;

    // Form: label and places, in twips, and how the control and its label are drawn.
    QString label;
    QRect labelPlace;
    QRect place;
    Look look;
    Look labelLook;
};

// A button of the window's own beside its fields (a search of one field): its action runs as a
// command of the window.
struct ButtonDesc {
    QString name;
    QString caption;
    QRect place;  // twips
    std::function<void(RecordMachine&)> action;
    // The field whose value the action chooses (a search beside it), "" none: while that field
    // takes no typing (locked or disabled) the button does nothing. A button that fills none
    // leaves it out: the initializer of its own keeps that from being warned of.
    QString fills{};
};

// A picture the user clicks (the "Novo" picture beside a number that draws the next one). The
// field being edited is read before click runs.
struct PictureDesc {
    QString name;  // the control's object name ("Novo")
    QString file;  // the picture, looked up under the picture folder (".\\imagens\\novo.gif")
    QRect place;   // twips
    std::function<void(RecordMachine&)> click;
};

// ---- the form -----------------------------------------------------------------------------------------

// The form in twips (15 to a pixel). The frame's own controls (bars, buttons, mode box, labels)
// stand where the standard form puts them; places lists the ones a window moves.
// A page of the window's tab strip: its caption, key, tag and tool tip.
struct PageDesc {
    QString caption, key, tag, toolTip;
};

// A caption of the form's own (a title over a group of fields), on a page or on the form.
struct CaptionDesc {
    QString text;
    QRect place;  // twips
    int page = -1;
};

// A frame drawn around a group of fields ("Rect20"), or a band of colour behind them: it only
// draws, beneath the controls, and a click on it goes to what lies beneath.
struct ShapeDesc {
    QString name;
    QRect place;  // twips
    // Invalid: none, the form shows through. A frame leaves it out: the initializer of its own
    // keeps that from being warned of.
    QColor fill{};
    bool line = true;
    int page = -1;
};

struct FormDesc {
    int width = 7560;
    int bottomBar = 3360;  // top of the bottom bar; the buttons stand 60 below it
    int statusLeft = 6210;  // the "Status" label; the mode box follows 660 further
    int f4Left = 3060;
    int programLabelLeft = 4350;
    QStringList tabOrder;  // the controls that take the focus, in order
    // A tab strip and its pages; the controls of a page are placed in the window's twips.
    QString tabStrip;   // "cTab20"
    QRect tabArea;      // where the strip and its pages stand
    QVector<PageDesc> pages;
    // The controls each page gives the focus to when it is chosen going forward (backward: the
    // same in reverse; the first page going backward: the line grid).
    QVector<QStringList> pageFocus;
    QVector<CaptionDesc> captions;
    QVector<ShapeDesc> shapes;  // drawn beneath everything else of the form, in this order
    // The user box "Usuário" (edtKZVUsr_cod) of the windows that show one, on the top row beside
    // the mode box: its caption's place and its own, in twips (empty: the window shows none). It
    // shows nothing and takes nothing: read-only, out of the Tab order, its six characters centred.
    QRect userLabel, userBox;
};

// ---- the lines of a two-level window ---------------------------------------------------------------

// A column of the line grid. Column i shows the line value of its place, which the lines' scratch
// table keeps in its field i + 1 (after "KZ SF LINE").
struct LineColumn {
    // Locked always, on the rows that exist (open on the add row, for a new line's key), or never.
    enum class Lock { Always, OnExistingRows, Never };

    QString value;
    QString caption;
    int width = 0;  // twips
    int maxLength = 0;
    QString picture;  // numbers and money
    Lock lock = Lock::Always;
    QVector<QPair<QString, QString>> list;  // a fixed list: the stored key and its caption
    TableList dbList;                       // a drop-down list of a table's keys
    bool hidden = false;
    bool numericTyping = false;  // takes digits, the number signs and control keys only
    bool codeStyle = false;      // its cell is drawn blue on white
    bool calculator = false;     // the right button opens the calculator over the cell
};

// A line field: where it starts in the grid and its check (false refuses the line; the check
// has said why and put the cursor back).
struct LineField {
    int column = -1;
    std::function<bool(TwoLevelMachine&, int row)> check;
};

// What a two-level window does of its own at the line level; every hook is optional.
struct LineHooks {
    // A line's key was read (the grid's load, a delete, the lines of a deleted header): the rest
    // of its values.
    std::function<void(TwoLevelMachine&)> lineRead;
    // Before each line field is validated.
    std::function<void(TwoLevelMachine&, int field)> beforeLineField;
    // The changes of a line were dropped (the grid was left upward or backward, a delete declined).
    std::function<void(TwoLevelMachine&)> dropLineChanges;
    // A line was written or deleted.
    std::function<void(TwoLevelMachine&)> lineProcessed;
    // On the way into the lines, once the header's fields are valid: true enters them without
    // the header's Confirm processing, so that nothing of the header is written (a declaration
    // that takes no change, shown and walked through all the same).
    std::function<bool(TwoLevelMachine&)> headerKept;
    // The lines were entered (the header was written or kept) / are being left (before the
    // commit).
    std::function<void(TwoLevelMachine&)> linesEntered;
    std::function<void(TwoLevelMachine&)> linesLeaving;
    // The current row's mode was set (the columns a window opens or locks by it).
    std::function<void(TwoLevelMachine&)> rowModeSet;
    // F4 in a cell of the grid.
    std::function<void(TwoLevelMachine&, int column)> cellF4;
    // Before a line is written or deleted (mode "INS", "UPD" or "DLT"): true refuses it (the hook
    // has said why); the line's changes are dropped and nothing is written.
    std::function<bool(TwoLevelMachine&, const QString& mode)> lineRefused;
};

struct LineDesc {
    QString grid;  // the grid's object name ("ctrS22gs")
    QString label;
    QRect labelPlace, place;  // twips
    int page = -1;            // the tab strip's page it stands on
    QVector<ValueDesc> values;  // the line values
    QStringList headerKey;      // the header values a line row carries ("prf_cod", "usr_cnpj")
    QStringList key;            // the line's own key values ("leg_cod")
    QVector<LineColumn> columns;
    QVector<LineField> fields;  // line fields 1..n in validation order
    StatementDesc lockRead;     // one line read for update; its columns go to the line buffer
    StatementDesc navigation;   // the header's lines from a line key on, in key order
    StatementDesc headerLines;  // the lines of a header being deleted
    StatementDesc insert, update, remove;
    // The usual check of the line's key (TwoLevelMachine::checkLineKey): the statement that reads
    // the line's descriptive values by its key (its columns go to the line values), and the
    // message when it finds none ("Não existe ...").
    StatementDesc itemLookup;
    QString missingItem;
    QString processQuestion;  // asked before a line is written ("" none)
    QString deleteQuestion = QStringLiteral("Deseja realmente eliminar estes dados? ");
    // The level switch turns "Selecionar" and the navigation buttons off in the lines and on
    // again in the header.
    bool levelSwitchesNavigation = true;
    LineHooks hooks;
    bool isEmpty() const { return columns.isEmpty(); }
};

// ---- the window ------------------------------------------------------------------------------------------

// What a window does beyond the frame; every hook is optional.
struct RecordHooks {
    // A key read found no row: defaults of a new row (after the non-key values were blanked).
    std::function<void(RecordMachine&)> newRowDefaults;
    // A key read found a row (it is in the fetch buffer): true refuses that row (the hook has said
    // why); the key stays invalid and the window shows what it showed before.
    std::function<bool(RecordMachine&)> keyRowRefused;
    // A key check found its key valid; the last thing it does.
    std::function<void(RecordMachine&)> afterKeyCheck;
    // A row was loaded (after the access lock, before the display): derived and looked-up values.
    std::function<void(RecordMachine&)> rowLoaded;
    // The key check found its key valid and ran afterKeyCheck: true refuses the key after all
    // (the hook has said why and put the focus back on the key field).
    std::function<bool(RecordMachine&)> keyRefused;
    // Before a delete request: true refuses the delete (the hook has said why).
    std::function<bool(RecordMachine&)> deleteRefused;
    // After an insert or update, before the commit; written tells whether the write went through.
    std::function<void(RecordMachine&, bool written)> afterWrite;
    // After the delete of a Confirm, before the commit; deleted tells whether it went through.
    std::function<void(RecordMachine&, bool deleted)> afterDelete;
    // After every commit of a Confirm.
    std::function<void(RecordMachine&)> afterCommit;
    // The constants were read (the constants load, and the delete request): what the window
    // enables or disables by them; moveFocus is false for the delete request.
    std::function<void(RecordMachine&, bool moveFocus)> constantsRead;
    // "Selecionar": opens the key's search; the key value holds the choice afterwards.
    std::function<void(RecordMachine&)> select;
    // "Relatório": the window's report.
    std::function<void(RecordMachine&)> report;
};

// An entry of the window's own in the standard menu, under its actions popup: what it does runs
// as a command of the window.
struct MenuEntryDesc {
    QString caption;
    QString id;
    std::function<void(RecordMachine&)> action;
};

struct RecordDesc {
    QString objectName;    // "TCADTRN06"
    QString caption;       // "Cadastros/CNAE"
    QString programLabel;  // "TcadTrn06"
    bool modal = false;
    QString table;  // "CADTRN06", for the bounded navigation to the last row

    QVector<ValueDesc> columns;  // the table's columns, in table order
    QVector<ValueDesc> extras;   // values the window only shows or looks up
    QStringList fixedKey;        // key columns the window is given (the municipality code)
    QStringList typedKey;        // key columns the user types (the key field's value)
    QString parameterValue;      // the value the display method's code parameter fills ("prf_cod")
    // The values a display method of several parameters fills, in order (municipality, taxpayer,
    // year, month); the access level comes after them.
    QStringList parameterValues;
    // Values that a key read of a new key leaves as they are (the constants, a name an earlier
    // key field looked up); every other value but the key is blanked.
    QStringList keptOnNewKey;
    // Values that the blank record (after an insert, or a delete with no row after it) leaves as
    // they are: what the constants read and nothing reads again before the next key.
    QStringList keptOnBlank;

    QVector<ControlDesc> fields;  // fields 1..n in validation order; field keyField is the key
    QVector<ControlDesc> shown;   // controls that only show values
    int keyField = 1;
    QStringList focusList;  // the first available of these gets the focus after a write

    StatementDesc keyRead;
    QVector<StatementDesc> constants;  // read by the constants load and the delete request
    QVector<StatementDesc> lookups;    // further statements declared with the key read
    StatementDesc navigation;
    QVector<DeletionCheck> deletionChecks;
    StatementDesc insert, update, remove;
    QVector<Rule> rules;
    // Asked (Yes/No) before every insert or update of the row, ahead of the rules; No writes
    // nothing and keeps the fields as typed ("" none).
    QString processQuestion;
    QString deleteQuestion = QStringLiteral("Deseja realmente eliminar estes dados? ");
    QString dateTitle;  // title of the "Data invalida" message ("decTrn08")
    QVector<PictureDesc> pictures;

    bool previousEnabled = false;  // the "<" button
    // false: "Selecionar" and the navigation buttons stay off for good (the standard menu's
    // commands still navigate).
    bool navigationButtons = true;
    // The window is given its whole key: the navigation reads only the window's own row (first,
    // last and the chosen key show it, next finds nothing) and never changes the key.
    bool ownRowNavigation = false;
    QVector<ButtonDesc> buttons;  // the window's own buttons
    // A Confirm whose insert failed keeps the record as typed on the screen, in mode "INS",
    // instead of showing the row stored under its key (another station's of the same key).
    bool keepRecordOnFailedWrite = false;
    // The window's rows are made elsewhere (the invoice window's come from the reservation): a row
    // found gone is never written as a new one.
    bool rowsMadeElsewhere = false;
    FormDesc form;
    RecordHooks hooks;
    // A two-level window's lines (empty for a window of one level).
    LineDesc lines;

    // The standard menu (with menuEntries under its actions), the standard toolbar (hidden until
    // the menu shows it) and a status bar of three panels: the mode's word, a short notice of the
    // window (RecordView::showNotice), and one that is only cleared when the window unloads. Off,
    // the window has none of these bars.
    bool standardChrome = false;
    QVector<MenuEntryDesc> menuEntries;
};

}  // namespace kz
