// The record frames refuse an amount its column cannot hold before they write it, by the precision
// the window's description gives the value: every amount a window writes (its header's and its
// lines' INSERT and UPDATE) must carry exactly the precision of its column in the schema, or the
// frame would refuse amounts the column takes, or let through one that ends the program.
#include "declarations/contracted_services.h"
#include "declarations/rendered_declaration_window.h"
#include "declarations/item_declaration_windows.h"
#include "invoices/invoice_window.h"
#include "receipts/receipt_windows.h"
#include "registers/postal_code_register.h"
#include "registers/taxpayer_register.h"
#include "registers/support_entity_register.h"
#include "registers/service_taker_register.h"
#include "registers/activity_code_register.h"
#include "runtime/frames/kz_recorddesc.h"
#include "tests/harness/kztest.h"

#include <QRegularExpression>

namespace {

using kz::StatementDesc;
using kz::ValueDesc;
using kz::ValueType;

// The table a statement writes and, for each of its parameters in order, the column it fills ("" a
// parameter that fills none, such as a key compared in a WHERE of another form).
struct Written {
    QString table;
    QStringList columns;
};

Written writtenColumns(const StatementDesc& s) {
    Written w;
    const QString sql = s.sql.simplified();
    static const QRegularExpression insert(QStringLiteral("^INSERT INTO (\\w+) \\((.*?)\\) VALUES \\((.*)\\)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(QStringLiteral("^UPDATE (\\w+) SET (.*)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assigned(QStringLiteral("(\\w+)\\s*=\\s*\\?"));
    if (const auto m = insert.match(sql); m.hasMatch()) {
        w.table = m.captured(1).toLower();
        const QStringList names = m.captured(2).split(QLatin1Char(','));
        const QStringList values = m.captured(3).split(QLatin1Char(','));
        for (int i = 0; i < values.size() && i < names.size(); ++i)
            if (values[i].trimmed() == QLatin1String("?")) w.columns << names[i].trimmed().toLower();
    } else if (const auto m = update.match(sql); m.hasMatch()) {
        w.table = m.captured(1).toLower();
        for (auto it = assigned.globalMatch(m.captured(2)); it.hasNext();) w.columns << it.next().captured(1).toLower();
    }
    return w;
}

const ValueDesc* valueOf(const kz::RecordDesc& d, const QString& name) {
    for (const QVector<ValueDesc>* values : {&d.columns, &d.extras, &d.lines.values})
        for (const ValueDesc& v : *values)
            if (v.name == name) return &v;
    return nullptr;
}

class WrittenAmounts : public kztest::DbTest {};

TEST_F(WrittenAmounts, EveryAmountAWindowWritesCarriesThePrecisionOfItsColumn) {
    const kz::RecordDesc* windows[] = {
        &TCADTRN01::Desc(),  &TCADTRN04::Desc(),  &TCADTRN04KZ::Desc(), &TCADTRN05::Desc(), &TCADTRN06::Desc(),
        &TDECTRN02::Desc(),  &TDECTRN09::Desc(),  &TDECTRN02A::Desc(),  &TDECTRN02B::Desc(), &TDECTRN03::Desc(),
        &TDECTRN14::Desc(),  &TDECTRN07::Desc(),  &TDECTRN08::Desc(),   &TDECTRN10::Desc(),  &TDECTRN11::Desc(),
        &TDECTRN12::Desc(),  &TDECTRN13::Desc()};
    int amounts = 0;
    for (const kz::RecordDesc* d : windows) {
        for (const StatementDesc* s : {&d->insert, &d->update, &d->lines.insert, &d->lines.update}) {
            if (s->isEmpty()) continue;
            SCOPED_TRACE((d->objectName + QLatin1Char(' ') + s->cursorId).toStdString());
            const Written w = writtenColumns(*s);
            ASSERT_FALSE(w.table.isEmpty()) << s->sql.toStdString();
            ASSERT_EQ(w.columns.size(), s->params.size()) << s->sql.toStdString();
            for (int i = 0; i < s->params.size(); ++i) {
                const ValueDesc* v = valueOf(*d, s->params[i]);
                ASSERT_NE(v, nullptr) << s->params[i].toStdString();
                if (v->type != ValueType::Money) continue;
                ++amounts;
                const QString column = kztest::queryValue(
                    QStringLiteral("SELECT data_type || ' ' || numeric_precision || ' ' || numeric_scale FROM "
                                   "information_schema.columns WHERE table_name = '%1' AND column_name = '%2'")
                        .arg(w.table, w.columns[i]));
                EXPECT_EQ(column, QStringLiteral("numeric %1 %2").arg(v->size).arg(v->decimals))
                    << v->name.toStdString() << " -> " << w.table.toStdString() << '.' << w.columns[i].toStdString();
            }
        }
    }
    EXPECT_GT(amounts, 50);  // the windows of declarations, invoices and receipts write many
}

}  // namespace
