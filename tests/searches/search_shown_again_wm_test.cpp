// The searches a clerk opens again and again in one run of the program (each is one window kept
// for the run), under a real window system and window manager (openbox on an X display of the
// test's own, scripts/with-wm.sh): closed with a click on "Fechar" and opened again, a search
// opens as it did the first time, the cursor in its first box, where the clerk's real typing
// (xdotool) lands, and Enter then picks the line the typing found.
#include "searches/city_activity_searches.h"
#include "searches/taxpayer_searches.h"
#include "tests/harness/wm.h"
#include "tests/searches/search_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace searchtest;
using namespace kztest::wm;

namespace {

// What a box shows: a text box its text, a list its entry.
QString shownText(QWidget* box) {
    if (auto* list = qobject_cast<QComboBox*>(box)) return list->currentText();
    if (auto* text = qobject_cast<QLineEdit*>(box)) return text->text();
    return {};
}

class SearchShownAgain : public SearchDb {
protected:
    void SetUp() override {
        SearchDb::SetUp();
        if (const QString why = whyItCannotRun(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString() << ": run it with scripts/with-wm.sh";
        for (const auto& [cnpj, name] : {std::pair{"11.111.111/0001-11", "ALFA SERVICOS"}, std::pair{"22.222.222/0001-22", "HOSPITAL SAO LUCAS"}})
            insert("cadtrn04", {"prf_cod", q(kPrf), "usr_cnpj", q(cnpj), "usr_rsocial", q(name), "usr_end", q("RUA A"), "usr_ativo", q("SIM")});
        for (const auto& [code, name, state] : {std::tuple{4205, "VALE VERDE", "SC"}, std::tuple{4210, "SERRA ALTA", "SC"},
                                                std::tuple{3550, "VALE DO SUL", "SP"}})
            insert("cadtrn10", {"cid_cod", QString::number(code), "cid_nom", q(name), "cid_uf", q(state)});
        caller = activeCaller();
    }
    std::unique_ptr<QWidget> caller;
};

TEST_F(SearchShownAgain, OpensWithTheCursorInItsFirstBoxWhereTypingLandsAndEnterPicks) {
    struct Case {
        const char* what;
        QString list;
        std::function<QString()> open;  // opens the search and gives back what it handed back
        QString firstBox;
        QString typed;                  // into the first box
        QList<QStringList> thenKeys;    // xdotool's further keys before Enter
        QString closed, picked;
    };
    const Case cases[] = {
        {"the taxpayer search (the invoice's taker)", QStringLiteral("WCADWKP11"),
         [] {
             QString code;
             WCADWKP11::KZObjDsp(kPrf, code);
             return code;
         },
         QStringLiteral("edtKZVC96"), QStringLiteral("HOSP"), {}, QString(), QStringLiteral("22.222.222/0001-22")},
        {"the city search", QStringLiteral("WKZ00J0"),
         [] {
             int32_t city = 0;
             WKZ00J0::KZObjDsp(city);
             return QString::number(city);
         },
         QStringLiteral("cmbKZVC500"), QStringLiteral("SC"),
         {{QStringLiteral("key"), QStringLiteral("Tab")}, {QStringLiteral("type"), QStringLiteral("VALE")}}, QStringLiteral("0"),
         QStringLiteral("4205")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first opening: the cursor in the first box; the clerk closes it with a click on
        // "Fechar", which leaves the window's focus on that button.
        kztest::whenListShown(c.list, [&](kz::ListWindow& w) {
            EXPECT_EQ(focusOnceActive(w), c.firstBox) << "first opening";
            QWidget* close = kztest::control(w, "Btn_cancel");
            clickOn(*close, close->rect().center());
            expectClosed(w);
        });
        EXPECT_EQ(c.open(), c.closed);
        // Opened again: as the first time.
        kztest::whenListShown(c.list, [&](kz::ListWindow& w) {
            EXPECT_EQ(focusOnceActive(w), c.firstBox) << "opened again";
            xdotool({QStringLiteral("type"), c.typed});
            QWidget* first = kztest::control(w, c.firstBox.toLatin1().constData());
            EXPECT_TRUE(waitUntil([&] { return shownText(first) == c.typed; }, 5000))
                << "the typing did not land in " << c.firstBox.toStdString();
            for (const QStringList& keys : c.thenKeys) xdotool(keys);
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            expectClosed(w);
        });
        EXPECT_EQ(c.open(), c.picked);
    }
}

}  // namespace
