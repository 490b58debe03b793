#pragma once
// Text functions of the runtime: wrapping a long text into lines of a width, finding and
// replacing, aligning a text in a field of fixed width, and the line break. Every comparison is
// exact (case matters). Positions count from 1; 0 means "not found".
#include <QString>

namespace kz_strf_mod {

// Lines that the text makes when wrapped at width (0 for an empty or all-blank text).
int CountWrappedLines(const QString& text, int width);
// The line of that number (from 1) of the wrapped text; a number beyond the last line gives the
// last line, 0 gives "".
QString GetWrappedLine(const QString& text, int lineNumber, int width);
// Splits line after line until the text is used up or, for n >= 0, n lines were split; gives the
// count and the last line split.
void WrapText(const QString& text, int n, int width, QString& line, int& count);
// The first line of text at width, and the rest after it.
void SplitLine(const QString& text, int width, QString& line, QString& rest);

// The first occurrence of search at or after start (missing or 0: 1); an empty search is found
// at start.
int FindText(const QString& text, const QString& search, int start = 0);
// The last occurrence that begins at or before start (missing or 0: the end of the text).
int FindTextReverse(const QString& text, const QString& search, int start = 0);

// Every occurrence of search replaced, from the first character on.
QString ReplaceText(const QString& text, const QString& search, const QString& replacement);
// Each occurrence of character overwritten by the first character of replacement; the length
// never changes.
QString ReplaceChars(const QString& text, const QString& character, const QString& replacement);

// Right-aligned in length characters: fill in front of a shorter text, the rightmost length
// characters of a longer one. A missing or empty fill is a blank.
QString AlignRight(const QString& text, int length, const QString& fill = QString());
// The mirror: fill behind, leftmost characters kept.
QString AlignLeft(const QString& text, int length, const QString& fill = QString());

// The text without its trailing blanks (other white space stays).
QString RTrim(const QString& text);

// Carriage return and line feed.
QString LineBreak();

}  // namespace kz_strf_mod
