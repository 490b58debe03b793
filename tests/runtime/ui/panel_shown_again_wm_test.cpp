// A work panel kept between showings, under a real window system and window manager (openbox on
// an X display of the test's own, scripts/with-wm.sh): each showing opens as the first did, the
// focus where the panel's building put it or else on its first box, never on the "Fechar" the
// clerk clicked to close it last time, and the clerk's real typing (xdotool) lands there.
#include "runtime/ui/kz_workpanel.h"
#include "tests/harness/panels.h"
#include "tests/harness/wm.h"

#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <utility>

namespace {

using namespace kztest::wm;

const QString kPanel = QStringLiteral("WTSTTWOBOXES");

// Two boxes and "Fechar"; its building gives the focus to the box named, when one is.
class TwoBoxes : public kz::WorkPanel {
public:
    explicit TwoBoxes(const QString& focusedBox) {
        setObjectName(kPanel);
        setWindowTitle(QStringLiteral("two boxes"));
        UseFixedFrame();
        SetContentSize(400, 160);
        for (const auto& [name, y] : {std::pair{"edtFirst", 20}, std::pair{"edtSecond", 60}}) {
            auto* box = new QLineEdit(Content());
            box->setObjectName(QString::fromLatin1(name));
            box->setGeometry(20, y, 200, 24);
        }
        closeButton = new QPushButton(QStringLiteral("Fechar"), Content());
        closeButton->setObjectName(QStringLiteral("Btn_cancel"));
        closeButton->setGeometry(20, 110, 100, 30);
        SetCloseButton(closeButton);
        if (!focusedBox.isEmpty()) box(focusedBox)->setFocus();
    }
    void showModal() { Display(); }
    QLineEdit* box(const QString& name) const { return Content()->findChild<QLineEdit*>(name); }
    QPushButton* closeButton;

protected:
    void kz_Init_all() override {
        for (QLineEdit* box : Content()->findChildren<QLineEdit*>()) box->clear();
    }
    void StartEvent() override {}
    void DisplayValues() override {}
};

class PanelShownAgain : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        if (!IsSkipped()) caller = activeCaller();
    }
    std::unique_ptr<QWidget> caller;
};

TEST_F(PanelShownAgain, OpensWhereItsFirstShowingOpenedNeverOnTheFecharClickedToCloseIt) {
    struct Case {
        const char* what;
        QString builtFocus;
        QString opensIn;
    };
    const Case cases[] = {
        {"a panel whose building gave the focus to no box", {}, QStringLiteral("edtFirst")},
        {"a panel whose building gave the focus to its second box", QStringLiteral("edtSecond"), QStringLiteral("edtSecond")},
    };
    for (const Case& c : cases) {
        TwoBoxes panel(c.builtFocus);
        for (const char* showing : {"first showing", "shown again", "shown a third time"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + showing);
            kztest::whenShown(kPanel, [&] {
                EXPECT_EQ(focusOnceActive(panel), c.opensIn);
                xdotool({QStringLiteral("type"), QStringLiteral("abc")});
                EXPECT_TRUE(waitUntil([&] { return panel.box(c.opensIn)->text() == QLatin1String("abc"); }, 5000))
                    << "the typing did not land in " << c.opensIn.toStdString();
                // The clerk closes it with a click, which leaves the focus on "Fechar".
                clickOn(*panel.closeButton, panel.closeButton->rect().center());
                expectClosed(panel);
            });
            panel.showModal();
        }
    }
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
}

}  // namespace
