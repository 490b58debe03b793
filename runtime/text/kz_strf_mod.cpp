/*
 * Wraps, searches, replaces and pads text, with positions counted from 1 on the outside and from 0
 * inside. All wrapping goes through SplitLine, which WrapText repeats on the rest until the text
 * or the line limit is used up; counting lines and fetching one line are the same loop with
 * different limits. That loop ends because each split of a non-empty text takes at least one
 * character.
 */
#include "runtime/text/kz_strf_mod.h"

namespace kz_strf_mod {

QString RTrim(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' ')) --n;
    return text.left(n);
}

namespace {
QChar fillChar(const QString& fill) { return fill.isEmpty() ? QLatin1Char(' ') : fill.at(0); }
}  // namespace

// The output line must not be the same string as text, because it is assigned before the rest is
// taken from text.
void SplitLine(const QString& text, int width, QString& line, QString& rest) {
    // A width below 1 would never consume the text; one character per line is the least.
    if (width < 1) width = 1;
    const qsizetype cr = text.indexOf(QChar(13));
    const QString first = cr < 0 ? text : text.left(cr);
    if (first.size() <= width) {
        line = first;
        // Skips the carriage return and the character after it, expected to be the line feed.
        rest = cr < 0 ? QString() : text.mid(cr + 2);
        return;
    }
    // Looks one character past the width so that a word filling it exactly stays whole: "hello
    // world" at 5 gives "hello" and "world". Without a blank the word is cut: "abcdefgh" at 3
    // gives "abc" and "defgh".
    const qsizetype blank = text.left(width + 1).lastIndexOf(QLatin1Char(' '));
    if (blank >= 0) {
        // The blank that ends the line belongs to neither line, also when it stands right after
        // the width: the next line starts with the next word.
        line = text.left(blank);
        rest = text.mid(blank + 1);
    } else {
        line = text.left(width);
        rest = text.mid(width);
    }
}

void WrapText(const QString& text, int n, int width, QString& line, int& count) {
    // Trailing blanks go first so that they cannot make a line of their own. Empty lines inside
    // count: "a", two line breaks and "b" make three lines.
    QString t = RTrim(text);
    count = 0;
    line.clear();
    while (!t.isEmpty() && (n < 0 || count < n)) {
        QString rest;
        SplitLine(t, width, line, rest);
        ++count;
        t = rest;
    }
}

int CountWrappedLines(const QString& text, int width) {
    QString line;
    int count = 0;
    WrapText(text, -1, width, line, count);
    return count;
}

QString GetWrappedLine(const QString& text, int lineNumber, int width) {
    QString line;
    int count = 0;
    // A negative number would mean "no limit" to WrapText and give the last line, so it is turned
    // into 0.
    WrapText(text, lineNumber < 0 ? 0 : lineNumber, width, line, count);
    return line;
}

int FindText(const QString& text, const QString& search, int start) {
    if (start <= 0) start = 1;
    // Comes before the length test, so an empty search is found even at a start beyond the end.
    if (search.isEmpty()) return start;
    if (start > text.size()) return 0;
    // indexOf gives -1 for no match, which the added 1 turns into 0.
    return static_cast<int>(text.indexOf(search, start - 1)) + 1;
}

int FindTextReverse(const QString& text, const QString& search, int start) {
    if (start <= 0) start = static_cast<int>(text.size());
    if (search.isEmpty()) return start;
    // With an empty text start is 0, and start - 1 would be -1, which lastIndexOf takes as the
    // last character.
    if (text.isEmpty()) return 0;
    if (start > text.size()) start = static_cast<int>(text.size());
    return static_cast<int>(text.lastIndexOf(search, start - 1)) + 1;
}

QString ReplaceText(const QString& text, const QString& search, const QString& replacement) {
    // Qt would insert the replacement around every character for an empty search.
    if (search.isEmpty()) return text;
    QString t = text;
    t.replace(search, replacement, Qt::CaseSensitive);
    return t;
}

// Only the first character of a match is overwritten, and the search starts over: "---" with "--"
// and "x" becomes "x--", then "xx-".
QString ReplaceChars(const QString& text, const QString& character, const QString& replacement) {
    if (character.isEmpty() || replacement.isEmpty()) return text;
    const QChar r = replacement.at(0);
    QString t = text;
    qsizetype p;
    // An occurrence that the replacement does not change would be found again and again: stop.
    while ((p = t.indexOf(character)) >= 0 && t.at(p) != r) t[p] = r;
    return t;
}

// "7" in 3 with fill "0" gives "007"; "12345" in 3 gives "345".
QString AlignRight(const QString& text, int length, const QString& fill) {
    if (length <= 0) return QString();
    if (text.size() >= length) return text.right(length);
    return QString(length - text.size(), fillChar(fill)) + text;
}

QString AlignLeft(const QString& text, int length, const QString& fill) {
    if (length <= 0) return QString();
    if (text.size() >= length) return text.left(length);
    return text + QString(length - text.size(), fillChar(fill));
}

QString LineBreak() { return QStringLiteral("\r\n"); }

}  // namespace kz_strf_mod
