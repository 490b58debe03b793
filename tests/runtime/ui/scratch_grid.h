#pragma once
// A grid table of the scratch database made with the windows' own recipe ("KZ SF LINE", the
// columns, the index "KZ KEY"), dropped with the scratch file at the end of the test. In SQL
// given to it, {t} stands for the table's quoted name.
#include "runtime/db/kz_scratch.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace kztest {

inline kz::FieldDef textField(const QString& name, int16_t size = 60) {
    kz::TableDef d;
    kz_stdfu_mod::AddField(d, name, kz::fld::Text, size, 0);
    return d.Fields.first();
}
inline kz::FieldDef typedField(const QString& name, int16_t type) {
    kz::TableDef d;
    kz_stdfu_mod::AddField(d, name, type, 0, 0);
    return d.Fields.first();
}

class GridTable {
public:
    explicit GridTable(const QList<kz::FieldDef>& columns) {
        m_name = kz_stdfu_mod::CreateGridTable(columns);
        EXPECT_FALSE(m_name.isEmpty());
    }
    ~GridTable() {
        kz_stdfu_mod::DropGridTable(m_name);
        kz_stdfu_mod::OpenScratchDatabase(0);
    }
    GridTable(const GridTable&) = delete;
    GridTable& operator=(const GridTable&) = delete;

    kz::ScratchDb* db() const { return &kz_stdfu_mod::ScratchDatabase; }
    const QString& name() const { return m_name; }
    QString sql(const QString& text) const { return QString(text).replace("{t}", kz::ScratchDb::quote(m_name)); }
    void exec(const QString& text) { db()->execute(sql(text)); }
    QString value(const QString& text) {
        kz::ScratchStatement st = db()->prepare(sql(text));
        return st.next() ? st.text(0) : QString();
    }
    // One field of every line, in line order.
    QStringList column(const QString& field) {
        QStringList out;
        kz::ScratchStatement st = db()->prepare(sql("SELECT " + field + " FROM {t} ORDER BY \"KZ SF LINE\", rowid"));
        while (st.next()) out << st.text(0);
        return out;
    }
    // Lines from..to-1 of a two-column table: "K" and six digits, "name " and the number.
    void fill(int from, int to) {
        kz::ScratchDb::Transaction unit(*db());
        kz::ScratchInsert ins(*db(), m_name);
        for (int i = from; i < to; ++i) {
            ins.set(0, i).set(1, QStringLiteral("K%1").arg(i, 6, 10, QChar('0'))).set(2, QStringLiteral("name %1").arg(i));
            ins.append();
        }
        unit.commit();
    }

private:
    QString m_name;
};

}  // namespace kztest
