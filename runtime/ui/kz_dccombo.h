#pragma once
// Data-bound lists: a list control (a combo box, a list box or a column of a data grid) shows the
// captions of a list of key/caption pairs, and the program works with the keys. KZDCCS fills the
// list with one SELECT of a key column and a caption column of a central table; KZDCJET is filled
// pair by pair by its window (years, months, yes/no, kinds), or from a table of a local database.
//
// Keys keep the type they were given or read with (a 16-bit or 32-bit integer, a double, a date
// or a text; a text key is kept right-trimmed). Looking a key up compares by value and type: a
// text never equals a number, and numbers of different widths compare by value.
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>

class QComboBox;
class QListWidget;
class QWidget;

namespace kz {
class KzDataGrid;
class ScratchDb;
}

class KZDCBase {
public:
    // The kinds of list control.
    enum Kind : int16_t { NoControl = 0, ComboBox = 1, ListBox = 2, GridColumn = 3 };

    virtual ~KZDCBase() = default;

    // True while SetIdx puts a value into the control, so that the window's click handler does
    // not take it for the user's choice.
    bool InSet = false;

    // The control that shows the captions: a QComboBox or a QListWidget (any other control is
    // kind 0), or a column of a data grid.
    void SourceControl(QWidget* control);
    void SourceControl(kz::KzDataGrid* grid, int column);
    // A paired text control (none in this system; kept).
    void SecondaryControl(QWidget* control) { m_secondary = control; }
    Kind controlKind() const { return m_kind; }

    // Adds a pair at the end, or at the 1-based position lPos (at most the count + 1).
    void AddItem(const QVariant& key, const QString& caption, int lPos = 0);
    // Count 0, room for 11 pairs, the control emptied; every lookup finds nothing until a pair
    // is added.
    void Clear();
    // Removes the pair of that key; an absent key says "Invalid Combo Key".
    void RemoveItem(const QVariant& key);
    // The key at the 0-based position; null (empty) for a negative position, one not below the
    // count, or a cleared list.
    QVariant GetIdx(int32_t ordinal) const;
    // The caption of the selected entry (the control's text); setting it renames that entry.
    QString Text() const { return KZDCGetText(); }
    void Text(const QString& text) { KZDCSetText(text); }
    // The key of the selected entry (null when nothing is selected); setting it selects the entry
    // of that key.
    QVariant Value() const;
    void Value(const QVariant& key) { SetIdx(key); }
    int16_t Count() const { return m_count; }
    // The caption of the pair with that key; "" when none.
    QString GetText(const QVariant& key) const;
    // The key of the first pair with that caption (trailing blanks ignored); a 16-bit 0 when none.
    QVariant GetValue(const QString& caption) const;
    // The caption and key at the 1-based position, read from the lists' room.
    QString iText(int aPosV) const;
    QVariant iValue(int aPosV) const;
    // The 0-based position of the first pair with that caption / key; -1 when none or cleared.
    int16_t GetOrdText(const QString& caption) const;
    int16_t GetOrd(const QVariant& key) const;
    // Selects the entry of that key in the control (nothing selected, or an empty grid cell, for
    // an absent key). Returns 0.
    int16_t SetIdx(const QVariant& key);

    // The control itself.
    void KZDCRemoveAll();
    // At the 0-based control position lPos; at the end when it is negative.
    void KZDCAddItem(const QString& keyText, const QString& caption, int lPos = -1);
    void KZDCRemoveItem(int item);
    QString KZDCGetText() const;
    void KZDCSetText(const QString& text);

    // Whether two keys are equal by the rule above.
    static bool KeysEqual(const QVariant& a, const QVariant& b);

protected:
    // The empty value iValue gives outside the lists' room.
    virtual QVariant outsideRoom() const = 0;
    // Count 0, room for 11, the control emptied, the cleared flag set.
    void resetLists();
    void store(int pos, const QVariant& key, const QString& caption);
    int selectedPosition() const;

    Kind m_kind = NoControl;
    QPointer<QComboBox> m_combo;
    QPointer<QListWidget> m_list;
    QPointer<kz::KzDataGrid> m_grid;
    int m_column = -1;
    QPointer<QWidget> m_secondary;
    QVector<QVariant> m_keys;
    QVector<QString> m_captions;
    int16_t m_count = 0;
    bool m_cleared = false;
    bool m_sorted = false;
};

// Filled from a table of the central database.
class KZDCCS : public KZDCBase {
public:
    // Fills the lists and the control with every row of the table (up to 32767), ordered by the
    // caption when sorted, else by the key. The statement is declared once per cursor id and run,
    // so the first fill's SQL is kept. Returns 0, -100 for an unknown control, or the code the
    // object error handler gives for an error.
    int16_t FillControl();

    void DBMS(int16_t code) { m_dbms = code; }
    void Sorted(bool sorted) { m_sorted = sorted; }
    void SourceTbl(const QString& table) { m_table = table; }
    void CursorId(const QString& id) { m_cursorId = id; }
    void ConnId(int16_t id) { m_connId = id; }
    void KeyName(const QString& name) { m_keyName = name; }
    void KeyType(int16_t type) { m_keyType = type; }
    void KeySize(int32_t size) { m_keySize = size; }
    void KeyDecPlaces(int16_t n) { m_keyDec = n; }
    void FldName(const QString& name) { m_fldName = name; }
    void FldType(int16_t type) { m_fldType = type; }
    void FldSize(int32_t size) { m_fldSize = size; }
    void FldDecPlaces(int16_t n) { m_fldDec = n; }

    // The fill statement's text for a DBMS code (7 is this system's).
    QString fillSql() const;

    // Declares the fill statement once under its cursor id (an existing declaration is taken as
    // it is).
    void KZ_DefStmt(const QString& sql, const QString& stmtName, int16_t& stmtId);
    // Binds or reads a result column by type code: 1 32-bit integer, 2 16-bit integer, 3/6/9 text
    // of the size, 4 double, 5 date, 8 date and time.
    void KZ_BindCol(int16_t appId, int16_t connId, int16_t stmtId, int16_t colNum, int32_t colSize, int16_t colType);
    void KZ_Get(int16_t appId, int16_t connId, int16_t stmtId, int16_t colNum, int32_t colSize, int16_t colType,
                QVariant& colVal);

    int16_t statement() const { return m_stmt; }
    int16_t lastStatus() const { return m_status; }

protected:
    QVariant outsideRoom() const override { return QVariant::fromValue<int16_t>(0); }

private:
    int16_t check(int16_t rc);
    void markClosable();

    int16_t m_dbms = 7;
    QString m_table, m_cursorId, m_keyName, m_fldName;
    int16_t m_connId = 0;
    int16_t m_keyType = 9, m_fldType = 9, m_keyDec = 0, m_fldDec = 0;
    int32_t m_keySize = 0, m_fldSize = 0;
    int16_t m_stmt = -1;
    int16_t m_status = 0;
};

// Filled by its window, or from a table of a local database.
class KZDCJET : public KZDCBase {
public:
    // Fills from SourceDB's table (not used in this system); 156 for an unknown control or an
    // error (which is shown), else 0.
    int16_t FillControl();

    void SourceField(const QString& field) { m_field = field; }
    void SourceKey(const QString& key) { m_key = key; }
    // The local database: the program's scratch database.
    void SourceDB(kz::ScratchDb* db) { m_db = db; }
    void SourceTbl(const QString& table) { m_table = table; }
    void Sorted(bool sorted) { m_sorted = sorted; }

protected:
    QVariant outsideRoom() const override { return QString(); }

private:
    kz::ScratchDb* m_db = nullptr;
    QString m_table, m_key, m_field;
};
