/*
 * Checks how an error number and description become a message box, an out code and a return value.
 * A table drives the handler through one error per row; the later tests cover what a row can't
 * show: ending the program, and the ErrorText and ErrorNumber kept between calls. That kept state
 * is shared by the tests, so each one that depends on it sets it first. The last test goes through
 * kz::trap, which hands raised errors to the same handler.
 */
#include "runtime/core/kz_locfu_mod.h"
#include "tests/harness/kztest.h"

using kztest::boxes;

namespace {

struct HandlerCase {
    int number;
    QString description;
    QString shown;  // "" = nothing shown
    int buttons;
    // Differs from result only in the silent rows: 76 and 481 give -10 here and -11 as the return
    // value; elsewhere both equal number.
    int outCode;
    int result;
    // Rows that leave this out expect a box with icon 0.
    int icon = 0;
};

class HandleObjectError : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(HandleObjectError, ShowsAndReturnsAsTheTableSays) {
    const auto& c = GetParam();
    // A text left by an earlier test would be shown in place of the row's description.
    KZ_LOCFU_MOD::ErrorText.clear();
    kz::KzError err(c.number, c.description);
    // No row expects 1234, so a handler that left out unwritten would fail.
    int16_t out = 1234;
    const int16_t result = KZ_LOCFU_MOD::HandleObjectError(out, &err);
    EXPECT_EQ(out, c.outCode);
    EXPECT_EQ(result, c.result);
    if (c.shown.isEmpty()) {
        EXPECT_TRUE(boxes().boxes().empty());
    } else {
        // Stops the case here when no box came up, before last() is read.
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().last().text, c.shown);
        EXPECT_EQ(boxes().last().buttons(), c.buttons);
        EXPECT_EQ(boxes().last().icon(), c.icon);
        EXPECT_TRUE(boxes().last().title.isEmpty());
    }
    EXPECT_TRUE(KZ_LOCFU_MOD::ErrorText.isEmpty());
    // The original number is kept even where out is replaced: after 76, out is -10 but ErrorNumber
    // is 76.
    EXPECT_EQ(KZ_LOCFU_MOD::ErrorNumber, static_cast<int16_t>(c.number));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandleObjectError,
    ::testing::Values(
        HandlerCase{76, "Path not found", "", 0, -10, -11},
        HandlerCase{481, "Invalid picture", "", 0, -10, -11},
        HandlerCase{3022, "dup", "Ja existe o registro", kz::mb::OkOnly, 3022, 3022},
        HandlerCase{2004, "x", "Transaction Log Is Full, must commit or rollback", kz::mb::YesNo, 2004, 2004},
        HandlerCase{3197, "x", "Os dados foram modificados por outro\nRejeitar modificações", kz::mb::YesNo, 3197, 3197},
        HandlerCase{1055, "Unable to initialize C/S DLL", "Unable to initialize C/S DLL", kz::mb::OkOnly, 1055, 1055},
        HandlerCase{1050, "Ja existe o registro", "Ja existe o registro", kz::mb::OkOnly, 1050, 1050},
        HandlerCase{1200, "top of range", "top of range", kz::mb::OkOnly, 1200, 1200},
        // A row held elsewhere is told as the windows tell it from their own checks.
        HandlerCase{1103, "O registro esta sendo utilizado", "O registro esta sendo utilizado", kz::mb::OkOnly, 1103,
                    1103, kz::mb::Exclamation},
        HandlerCase{1201, "past range", "Error No.  1201 : past range", kz::mb::OkOnly, 1201, 1201},
        HandlerCase{5, "Invalid procedure call", "Error No.  5 : Invalid procedure call", kz::mb::OkOnly, 5, 5},
        HandlerCase{-100, "bad column", "Error No. -100 : bad column", kz::mb::OkOnly, -100, -100}));

// 1060 lies between 1050 and 1200, whose rows show the description and return, yet it doesn't come
// back to its caller.
TEST(HandleObjectErrorState, DatabaseErrorShowsItsTextAndEndsTheProgram) {
    KZ_LOCFU_MOD::ErrorText.clear();
    kz::KzError err(1060, "Error code: -1 in 0 Text is: 'boom'.");
    int16_t out = 0;
    bool afterEnd = false;
    EXPECT_PROGRAM_ENDS({
        KZ_LOCFU_MOD::HandleObjectError(out, &err);
        afterEnd = true;
    });
    EXPECT_FALSE(afterEnd);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text, "Error code: -1 in 0 Text is: 'boom'.");
}

TEST(HandleObjectErrorState, KeptTextWinsOverTheDescriptionAndIsUsedOnce) {
    KZ_LOCFU_MOD::ErrorText = "kept before";
    // 1100 shows its text without the "Error No." prefix, so the box holds exactly the text
    // chosen.
    kz::KzError err(1100, "description");
    int16_t out = 0;
    KZ_LOCFU_MOD::HandleObjectError(out, &err);
    EXPECT_EQ(boxes().last().text, "kept before");
    // The first call emptied ErrorText, so the same error now falls back to its own description.
    KZ_LOCFU_MOD::HandleObjectError(out, &err);
    EXPECT_EQ(boxes().last().text, "description");
}

TEST(HandleObjectErrorState, NoCurrentErrorRepeatsTheKeptNumber) {
    KZ_LOCFU_MOD::ErrorNumber = 0;
    // 99 shows that out is overwritten with the kept 0.
    int16_t out = 99;
    EXPECT_EQ(KZ_LOCFU_MOD::HandleObjectError(out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(boxes().boxes().empty());

    // How the combo class reports an unreadable column type: number kept, text kept, no error current.
    KZ_LOCFU_MOD::ErrorNumber = -100;
    KZ_LOCFU_MOD::ErrorText = "Tipo de coluna";
    EXPECT_EQ(KZ_LOCFU_MOD::HandleObjectError(out), -100);
    EXPECT_EQ(boxes().last().text, "Error No. -100 : Tipo de coluna");
}

TEST(Trap, HandsRaisedErrorsToTheHandlerAndReportsTheOutCode) {
    EXPECT_EQ(kz::trap([] {}), 0);
    // trap gives the out code, -10, not the handler's return value, -11.
    EXPECT_EQ(kz::trap([] { kz::raiseError(76, "missing picture"); }), -10);
    EXPECT_TRUE(boxes().boxes().empty());
    bool after = false;
    EXPECT_EQ(kz::trap([&] {
                  kz::raiseError(1050, "Ja existe o registro");
                  after = true;
              }),
              1050);
    // raiseError leaves the body at once, so the line behind it is not reached.
    EXPECT_FALSE(after);
    EXPECT_EQ(boxes().last().text, "Ja existe o registro");
    // trap doesn't hold back the program's end.
    EXPECT_PROGRAM_ENDS(kz::trap([] { kz::raiseError(1060, "db gone"); }));
}

}  // namespace
