#pragma once
// The two ports of the record-window machine: the view it shows its values in and takes typed
// text from (the window's widgets, or a test's stand-in), and the way it runs its statements
// (the database layer, or a test's script in front of it).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace kz {

class Stmt;

class RecordView {
public:
    virtual ~RecordView() = default;

    // Controls by object name.
    virtual QString text(const QString& control) const = 0;
    virtual void setText(const QString& control, const QString& text) = 0;
    // A drop-down list: the key at the chosen position (null when none), and choosing by key
    // (an absent key leaves nothing chosen).
    virtual QVariant comboKey(const QString& control) const = 0;
    virtual void selectComboKey(const QString& control, const QVariant& key) = 0;
    virtual void setLocked(const QString& control, bool locked) = 0;
    virtual bool isLocked(const QString& control) const = 0;
    virtual void setBlue(const QString& control) = 0;
    virtual void setControlEnabled(const QString& control, bool enabled) = 0;
    virtual void selectAllText(const QString& control) = 0;

    // Focus: the control itself when it can take it, else a nearby one; the first of the list
    // that can take it; the control that has it ("" none).
    virtual void focusControl(const QString& control) = 0;
    virtual void focusFirstAvailable(const QStringList& controls) = 0;
    virtual QString activeControl() const = 0;

    // The frame's own controls.
    virtual void showMode(const QString& mode) = 0;
    virtual void setProgramLabel(const QString& label) = 0;
    virtual void setDeleteEnabled(bool enabled) = 0;
    virtual bool isDeleteEnabled() const = 0;
    // "Selecionar" and the navigation buttons (a two-level window turns them off in its lines).
    virtual void setNavigationEnabled(bool enabled) = 0;

    // The calculator over a field: the number it gives back (the value when cancelled).
    virtual double calculator(const QString& control, double value) = 0;
    // The month calendar over a date field: the date text it gives back ("dd/mm/yyyy").
    virtual QString calendar(const QString& control, const QString& text) { return text; }
    // Lets pending window events run.
    virtual void pumpEvents() = 0;
    // After a procedure or a modal window: the window takes the focus back when it is enabled
    // and another window is active.
    virtual void takeFocusBack() = 0;
};

// Runs the machine's statements. Record windows read their status without retry, so that a row
// in use (103) and a duplicate key (1) come back to them.
class RecordDb {
public:
    virtual ~RecordDb() = default;
    virtual int16_t fetchFirst(Stmt& statement);
    virtual int16_t fetchNext(Stmt& statement);
    virtual int16_t execute(Stmt& statement);
    // Commits the connection (nothing when there is none).
    virtual void commit();
    // How many commits the connection has made in this run.
    virtual int commitCount() const;
};

}  // namespace kz
