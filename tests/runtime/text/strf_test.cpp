// Text functions: wrapping (the reports print their statements in lines of 80 with it), finding,
// replacing and aligning.
#include "runtime/text/kz_strf_mod.h"
#include "tests/harness/kztest.h"

using namespace kz_strf_mod;

namespace {

// Uses the two functions as a caller would: first the count, then each line by its number from 1.
// A count that disagrees with the line function shows up as a missing or repeated line.
QStringList wrapped(const QString& text, int width) {
    QStringList lines;
    const int n = CountWrappedLines(text, width);
    for (int i = 1; i <= n; ++i) lines << GetWrappedLine(text, i, width);
    return lines;
}

TEST(Wrapping, LinesOfAWidth) {
    const QString crlf = LineBreak();
    struct Case { QString text; int width; QStringList lines; };
    const Case cases[] = {
        {QString(), 80, {}},
        {QStringLiteral("      "), 80, {}},
        {QString(100, QLatin1Char('x')), 80, {QString(80, QLatin1Char('x')), QString(20, QLatin1Char('x'))}},
        {QStringLiteral("0123456789") + crlf + QStringLiteral("abc"), 80, {QStringLiteral("0123456789"), QStringLiteral("abc")}},
        {QStringLiteral("aaa bbb ccc"), 7, {QStringLiteral("aaa bbb"), QStringLiteral("ccc")}},
        {QStringLiteral("aaa bbb ccc"), 6, {QStringLiteral("aaa"), QStringLiteral("bbb"), QStringLiteral("ccc")}},
        // a blank right after the width ends the line; the next line starts with the next word
        {QStringLiteral("aaaa bbbb cccc"), 4, {QStringLiteral("aaaa"), QStringLiteral("bbbb"), QStringLiteral("cccc")}},
        {QStringLiteral("aaaa bbbb"), 9, {QStringLiteral("aaaa bbbb")}},
        {QStringLiteral("abc") + crlf + crlf + QStringLiteral("def"), 80, {QStringLiteral("abc"), QString(), QStringLiteral("def")}},
        {QStringLiteral("abc") + crlf, 80, {QStringLiteral("abc")}},
        {QStringLiteral("abc   "), 2, {QStringLiteral("ab"), QStringLiteral("c")}},
        {QStringLiteral("Declaro sob as penas da lei que as informações prestadas são verdadeiras."), 30,
         {QStringLiteral("Declaro sob as penas da lei"), QStringLiteral("que as informações prestadas"), QStringLiteral("são verdadeiras.")}},
        {QStringLiteral("abc"), 0, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},  // never loops
    };
    // A line that would end inside a word goes back to the last blank: with width 30, "Declaro sob
    // as penas da lei" has 27 characters and " que" would make 31, so "que" moves down. A word
    // longer than the width is cut, and width 0 works as width 1. One line break at the end adds
    // no line, while two in a row leave an empty line between.
    for (const auto& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text.toStdString() << " / " << c.width;
}

TEST(Wrapping, LineNumbersBeyondTheTextAndZero) {
    const QString text = QStringLiteral("first line second");
    ASSERT_EQ(CountWrappedLines(text, 10), 2);
    // A number past the end gives the last line again, not an empty text, so a loop has to stop by
    // the count. Number 0 gives nothing.
    EXPECT_EQ(GetWrappedLine(text, 5, 10), "second");
    EXPECT_EQ(GetWrappedLine(text, 0, 10), "");
    QString line, rest;
    // The blank at the break belongs to neither part, so the rest can be split again without a
    // leading blank.
    SplitLine(QStringLiteral("one two"), 3, line, rest);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(rest, "two");
}

// Positions count from 1, which leaves 0 free to mean not found. A start of 0 is taken as 1, and
// an empty search text is found at the start itself.
TEST(FindAndReplace, PositionsFromOne) {
    EXPECT_EQ(FindText("abcabc", "bc"), 2);
    // Starting at 3 passes over the match at 2, yet the result, 5, still counts from the beginning
    // of the text.
    EXPECT_EQ(FindText("abcabc", "bc", 3), 5);
    EXPECT_EQ(FindText("abcabc", "bc", 0), 2);
    EXPECT_EQ(FindText("abcabc", "BC"), 0);
    EXPECT_EQ(FindText("abcabc", "", 4), 4);
    EXPECT_EQ(FindText("abc", "c", 9), 0);
    EXPECT_EQ(FindText("", "a"), 0);
    EXPECT_EQ(FindTextReverse("abcabc", "bc"), 5);
    EXPECT_EQ(FindTextReverse("abcabc", "bc", 4), 2);
    EXPECT_EQ(FindTextReverse("abcabc", "x"), 0);
    EXPECT_EQ(ReplaceText("a.b.c", ".", "--"), "a--b--c");
    // The search goes on after the inserted text, so each "a" is doubled once and the replacing
    // ends.
    EXPECT_EQ(ReplaceText("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceText("Abc", "a", "x"), "Abc");
    EXPECT_EQ(ReplaceChars("dd/mm/yyyy", "y", " "), "dd/mm/    ");
    // Just the first character of the replacement is used, "x" out of "xyz".
    EXPECT_EQ(ReplaceChars("abc", "b", "xyz"), "axc");
    EXPECT_EQ(ReplaceChars("abc", "b", "b"), "abc");  // would never end: the text stays
    EXPECT_EQ(ReplaceChars("abc", "b", ""), "abc");
    EXPECT_EQ(ReplaceChars("abc", "", "x"), "abc");
}

TEST(Aligning, FillAndCut) {
    // Text that is too long loses its beginning here and its end in AlignLeft, so the side it is
    // aligned to survives. An empty fill text counts as a blank.
    EXPECT_EQ(AlignRight("12345", 3), "345");
    EXPECT_EQ(AlignRight("12345", 7, "0"), "0012345");
    EXPECT_EQ(AlignRight("12", 4), "  12");
    EXPECT_EQ(AlignRight("12", 4, ""), "  12");
    EXPECT_EQ(AlignRight("12", 0), "");
    EXPECT_EQ(AlignLeft("12345", 3), "123");
    EXPECT_EQ(AlignLeft("12", 4, "*"), "12**");
    EXPECT_EQ(LineBreak(), QStringLiteral("\r\n"));
}

}  // namespace
