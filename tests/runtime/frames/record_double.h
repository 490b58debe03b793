#pragma once
// Stand-ins for the record-window machine's two ports: a view that keeps the controls' texts,
// locks and focus in memory and tells the machine of focus moves as the widgets would, and a
// database port that runs the real statements but can answer a cursor id with a scripted status
// and logs what ran.
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/db/kz_stmt.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

namespace recordtest {

class ViewDouble : public kz::RecordView {
public:
    explicit ViewDouble(const kz::RecordDesc& desc) : m_desc(desc) {}
    kz::RecordMachine* machine = nullptr;

    QHash<QString, QString> texts;
    QHash<QString, QVariant> combo;  // the chosen key of each list
    QSet<QString> locked, disabled;
    QString active;
    QString mode;
    QString programLabel;
    bool deleteEnabled = true;
    bool navigationEnabled = true;
    double calculatorAnswer = 0;
    QString calendarAnswer;  // "" : the calendar gives the text back as it was
    QStringList focusLog;

    // ---- what a user does
    // Moves the focus as a click or Tab would: the field left loses it, the field entered gets it.
    void enter(const QString& control) { focusControl(control); }
    void type(const QString& control, const QString& text) {
        enter(control);
        texts[control] = text;
    }
    void choose(const QString& control, const QVariant& key) {
        enter(control);
        combo[control] = key;
        machine->comboClicked(machine->fieldNumber(control));
    }
    // Leaves the current field for the next one in order (Tab).
    void tab() {
        const int k = machine->fieldNumber(active);
        if (k > 0 && k < machine->fieldCount()) enter(m_desc.fields[k].name);
        else enter(QStringLiteral("Btn_enter1"));
    }

    // ---- RecordView
    QString text(const QString& c) const override { return texts.value(c); }
    void setText(const QString& c, const QString& t) override { texts[c] = t; }
    QVariant comboKey(const QString& c) const override { return combo.value(c); }
    void selectComboKey(const QString& c, const QVariant& key) override {
        const kz::ControlDesc* desc = machine ? machine->control(c) : nullptr;
        bool known = false;
        if (desc)
            for (const auto& entry : desc->list) known = known || entry.first == key.toString();
        combo[c] = known ? key : QVariant();
    }
    void setLocked(const QString& c, bool l) override {
        if (l) locked.insert(c);
        else locked.remove(c);
    }
    bool isLocked(const QString& c) const override { return locked.contains(c); }
    void setControlEnabled(const QString& c, bool e) override {
        if (e) disabled.remove(c);
        else disabled.insert(c);
    }
    bool isControlEnabled(const QString& c) const override { return !disabled.contains(c); }
    void selectAllText(const QString&) override {}
    void focusControl(const QString& c) override {
        if (c == active) return;
        const QString left = active;
        active = c;
        focusLog << c;
        if (!machine) return;
        if (const int k = machine->fieldNumber(left)) machine->fieldLostFocus(k);
        if (const int k = machine->fieldNumber(c)) machine->fieldGotFocus(k);
        else if (c == QLatin1String("Btn_enter1")) machine->confirmGotFocus();
    }
    void focusFirstAvailable(const QStringList& controls) override {
        for (const QString& c : controls)
            if (!disabled.contains(c)) {
                focusControl(c);
                return;
            }
    }
    QString activeControl() const override { return active; }
    void showMode(const QString& m) override { mode = m; }
    void setProgramLabel(const QString& l) override { programLabel = l; }
    void setDeleteEnabled(bool e) override { deleteEnabled = e; }
    bool isDeleteEnabled() const override { return deleteEnabled; }
    void setNavigationEnabled(bool e) override { navigationEnabled = e; }
    double calculator(const QString&, double) override { return calculatorAnswer; }
    QString calendar(const QString&, const QString& text) override { return calendarAnswer.isEmpty() ? text : calendarAnswer; }
    void pumpEvents() override {}
    void takeFocusBack() override {}

private:
    const kz::RecordDesc& m_desc;
};

// The real statements, with a status scripted for a cursor id in front of them.
class ScriptedDb : public kz::RecordDb {
public:
    // The next fetch or execution of that cursor id answers the status without running.
    QHash<QString, QList<int16_t>> script;
    QStringList log;  // "fetch T00182", "next T00184", "exec T00187", "commit"
    int commits = 0;

    int16_t fetchFirst(kz::Stmt& s) override { return run("fetch", s, [&] { return kz::RecordDb::fetchFirst(s); }); }
    int16_t fetchNext(kz::Stmt& s) override { return run("next", s, [&] { return kz::RecordDb::fetchNext(s); }); }
    int16_t execute(kz::Stmt& s) override { return run("exec", s, [&] { return kz::RecordDb::execute(s); }); }
    void commit() override {
        log << QStringLiteral("commit");
        kz::RecordDb::commit();
    }
    int count(const QString& entry) const { return int(log.count(entry)); }

private:
    int16_t run(const char* what, kz::Stmt& s, const std::function<int16_t()>& real) {
        log << QString::fromLatin1(what) + QLatin1Char(' ') + s.cursorId();
        auto it = script.find(s.cursorId());
        if (it != script.end() && !it->isEmpty()) return it->takeFirst();
        return real();
    }
};

}  // namespace recordtest
