/*
 * Writes numbers, money amounts, texts and dates by a picture, and reads numbers back from text. A
 * number first becomes a Dec, a string of decimal digits, so that rounding and placing work on
 * written digits and not on binary fractions. formatDec then picks the picture's section by sign
 * and zero, parseSection breaks it into tokens, and formatSection rounds the digits and lays them
 * over the tokens. Dates go their own way, scanned letter by letter. The fixed-width and
 * truncating functions build a picture themselves and run through the same path. Nothing is kept
 * from one call to the next.
 */
#include "runtime/text/kz_stdfu_format.h"

#include "runtime/text/kz_strf_mod.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kz_stdfu_mod {

namespace {

// ---- exact decimals ---------------------------------------------------------------------------

// A decimal number: sign, integer digits without leading zeros ("" for zero), fraction digits.
struct Dec {
    // The value is ip, a point and fp, negated when neg is set: -12.5 is true, "12", "5".
    bool neg = false;
    std::string ip;
    std::string fp;
    // Relies on ip having no leading zeros: an ip of "0" would not count as zero, while an fp of
    // "000" does.
    bool isZero() const {
        return ip.empty() && fp.find_first_not_of('0') == std::string::npos;
    }
};

// Brings a Dec to its one canonical form. The digits are stripped before the sign is looked at,
// because isZero needs the stripped ip; a zero then loses its "-", so that it is neither written
// as "-0" nor sent to the negative section of a picture.
void normalise(Dec& d) {
    const auto nz = d.ip.find_first_not_of('0');
    d.ip = nz == std::string::npos ? std::string() : d.ip.substr(nz);
    while (!d.fp.empty() && d.fp.back() == '0') d.fp.pop_back();
    if (d.isZero()) d.neg = false;
}

// The double as its decimal of 15 significant digits.
Dec decFromDouble(double v) {
    Dec d;
    // Infinity and NaN have no digits and come out as zero, so a caller that wants to show them
    // must test for them first, as NaturalText does.
    if (!std::isfinite(v) || v == 0) return d;
    char buf[64];
    // One digit before the point and 14 after it make the 15. This rounding hides binary noise:
    // 0.1 + 0.2 is read as 0.3.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string digits;
    const char* p = buf;
    // Collects the digits alone, stepping over the point, and leaves p on the "e" for the exponent
    // to be read behind it.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exp = std::atoi(p + 1);
    if (exp >= 0) {
        // A large value has more integer places than digits: exponent 20 needs 21, so six zeros
        // are added to the 15 digits. Without them the substr calls below would start past the
        // end.
        if (static_cast<int>(digits.size()) < exp + 1) digits.append(exp + 1 - digits.size(), '0');
        d.ip = digits.substr(0, exp + 1);
        d.fp = digits.substr(exp + 1);
    } else {
        // 0.00125 prints as 1.25e-03, so two zeros go before the digits "125...".
        d.fp = std::string(-exp - 1, '0') + digits;
    }
    d.neg = v < 0;
    normalise(d);
    return d;
}

Dec decFromInt(int64_t v) {
    Dec d;
    d.neg = v < 0;
    // Adding one before negating keeps the smallest int64_t, which has no positive counterpart,
    // from overflowing; the one is given back in unsigned arithmetic.
    const uint64_t a = v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
    d.ip = std::to_string(a);
    // Turns the "0" of to_string into the empty ip that isZero expects.
    normalise(d);
    return d;
}

Dec decFromMoney(kz::Money m) {
    Dec d;
    const int64_t raw = m.raw();
    d.neg = raw < 0;
    const uint64_t a = raw < 0 ? static_cast<uint64_t>(-(raw + 1)) + 1 : static_cast<uint64_t>(raw);
    d.ip = std::to_string(a / kz::Money::Scale);
    std::string f = std::to_string(a % kz::Money::Scale);
    // The remainder loses its leading zeros as a number and gets them back here: raw 10050 leaves
    // 50, padded to "0050", which makes 1.005 and not 1.5.
    d.fp = std::string(4 - f.size(), '0') + f;
    normalise(d);
    return d;
}

// Accepts ASCII digits only. QChar's own test also takes digits of other scripts, which the casts
// to char in the callers could not carry.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A text that reads as a number in the "." convention: blanks around it, a sign, digits with ","
// between them, a point and decimals, an exponent.
std::optional<Dec> parseNumberText(const QString& text) {
    const QString t = text.trimmed();
    const int n = static_cast<int>(t.size());
    int i = 0;
    Dec d;
    // Either sign is consumed, and only "-" sets neg.
    if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) d.neg = t.at(i++) == QLatin1Char('-');
    int digits = 0;
    for (; i < n; ++i) {
        const QChar c = t.at(i);
        if (isDigit(c)) {
            d.ip += static_cast<char>(c.unicode());
            ++digits;
        } else if (c == QLatin1Char(',') && digits > 0 && i + 1 < n && isDigit(t.at(i + 1))) {
            // A comma is skipped only between two digits, and the size of the groups is not
            // checked: "1,2,3" reads as 123. In "1," or "1,,2" the comma ends the scan, and the
            // text is then no number.
            continue;
        } else {
            break;
        }
    }
    if (i < n && t.at(i) == QLatin1Char('.')) {
        for (++i; i < n && isDigit(t.at(i)); ++i) {
            d.fp += static_cast<char>(t.at(i).unicode());
            ++digits;
        }
    }
    // Digits on one side of the point are enough, so "5." and ".5" pass, while "", "-" and "." do
    // not.
    if (digits == 0) return std::nullopt;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        bool eneg = false;
        if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) eneg = t.at(i++) == QLatin1Char('-');
        int e = 0, edigits = 0;
        for (; i < n && isDigit(t.at(i)); ++i, ++edigits) {
            e = e * 10 + (t.at(i).unicode() - '0');
            // Limits the runs of zeros built below and keeps e from overflowing on a long
            // exponent. It holds for both signs: "1e401" and "1e-401" are no numbers here.
            if (e > 400) return std::nullopt;
        }
        if (edigits == 0) return std::nullopt;
        if (eneg) {
            // Moves the point left by e places. The zeros in front guarantee that there are e
            // digits to take: "12.5e-3" gives "00012", then ip "00" and fp "0125", which is
            // 0.0125.
            std::string all = std::string(e, '0') + d.ip;
            d.fp = all.substr(all.size() - e) + d.fp;
            d.ip = all.substr(0, all.size() - e);
        } else {
            // Moves the point right by e places, with zeros where the fraction runs out: "1.5e3"
            // gives "5000", of which "500" joins ip to make 1500.
            std::string f = d.fp + std::string(e, '0');
            d.ip += f.substr(0, e);
            d.fp = f.substr(e);
        }
    }
    // Anything left over, such as a unit after the digits, makes the whole text no number.
    if (i != n) return std::nullopt;
    normalise(d);
    return d;
}

// Adds one unit in the last place of a digit string; returns true when it carried out of it.
bool incrementDigits(std::string& s) {
    // Runs from the right while nines turn to zeros: "199" becomes "200" without a carry, "99"
    // becomes "00" with one. An empty string reports a carry at once, which roundDec needs when it
    // rounds to no decimals.
    for (int i = static_cast<int>(s.size()) - 1; i >= 0; --i) {
        if (s[i] == '9') {
            s[i] = '0';
        } else {
            ++s[i];
            return false;
        }
    }
    return true;
}

// Adds one to integer digits ("" for zero).
void incrementInteger(std::string& ip) {
    // After a carry the digits are all zeros, so a "1" in front completes them: "99" becomes "00"
    // and then "100".
    if (ip.empty()) ip.push_back('1');
    else if (incrementDigits(ip)) ip.insert(ip.begin(), '1');
}

// Rounded to that many decimals, halves away from zero; the fraction has exactly that many digits.
Dec roundDec(Dec d, int decimals) {
    // The result is deliberately not passed to normalise, which would strip the trailing zeros
    // that formatSection counts on.
    if (decimals < 0) decimals = 0;
    if (static_cast<int>(d.fp.size()) <= decimals) {
        d.fp.append(decimals - d.fp.size(), '0');
        return d;
    }
    // The first dropped digit alone decides, as the digits are already exact. 2.995 to two
    // decimals: the "5" rounds up, "99" turns to "00" with a carry, and the result is 3.00.
    const bool up = d.fp[decimals] >= '5';
    d.fp.resize(decimals);
    if (up && incrementDigits(d.fp)) incrementInteger(d.ip);
    const auto nz = d.ip.find_first_not_of('0');
    d.ip = nz == std::string::npos ? std::string() : d.ip.substr(nz);
    return d;
}

// Writes the digits as they stand, trailing zeros included and without an exponent, with "0" in
// place of an empty integer part.
QString decText(const Dec& d) {
    std::string s = d.neg ? "-" : "";
    s += d.ip.empty() ? "0" : d.ip;
    if (!d.fp.empty()) s.append(1, '.').append(d.fp);
    return QString::fromLatin1(s);
}

// Goes through the text so that strtod does the conversion from decimal to binary, with no
// arithmetic here to add an error of its own.
double decToDouble(const Dec& d) { return std::strtod(decText(d).toLatin1().constData(), nullptr); }

// ---- pictures -----------------------------------------------------------------------------------

// Splits a picture into its ";" sections, leaving quoted text and escaped characters alone.
QStringList splitSections(const QString& picture) {
    // The list has at least one entry, even for an empty picture, so callers may take at(0)
    // without a test. Quotes and backslashes stay in the sections because parseSection has to
    // interpret them again.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        // A quote that is not closed runs to the end of the picture, and any ";" after it does not
        // split. parseSection treats such a quote the same way.
        if (quoted) {
            cur += c;
            if (c == QLatin1Char('"')) quoted = false;
        } else if (c == QLatin1Char('"')) {
            cur += c;
            quoted = true;
        } else if (c == QLatin1Char('\\') && i + 1 < picture.size()) {
            cur += c;
            // The escaped character is copied together with its backslash, so an escaped ";" does
            // not split and an escaped quote does not open a literal.
            cur += picture.at(++i);
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// The picture's characters that are no literal: outside double quotes, not escaped by "\\".
QString bareCharacters(const QString& picture) {
    QString bare;
    bool quoted = false;
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\')) {
            // Jumps over the escaped character, so "\\0" does not turn a text picture into a
            // number picture.
            ++i;
        } else {
            bare += c;
        }
    }
    return bare;
}

// True when the picture, outside quotes and escapes, holds a digit placeholder or a point.
bool isNumberPicture(const QString& picture) {
    for (const QChar c : bareCharacters(picture))
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.')) return true;
    return false;
}

// Each case change starts from the original text, so the last ">" or "<" in the picture wins. The
// picture's other characters do not show.
QString applyTextPicture(const QString& text, const QString& picture) {
    QString t = text;
    for (const QChar c : bareCharacters(picture)) {
        if (c == QLatin1Char('>')) t = text.toUpper();
        else if (c == QLatin1Char('<')) t = text.toLower();
    }
    return t;
}

// One piece of a parsed section. For a digit placeholder, inInt tells formatSection whether to
// take its digit from the integer part or from the fraction.
struct Token {
    enum Kind { Zero, Hash, Point, Literal } kind;
    QString text;     // for Literal
    bool inInt = true;
};

// The counts are placeholders, and the minimums are the digits that show even when they are zero.
// "#0##.0#" has intCount 4, minInt 3, fracCount 2 and minFrac 1.
struct Section {
    std::vector<Token> tokens;
    bool grouping = false;
    int intCount = 0, fracCount = 0;
    int minInt = 0, minFrac = 0;
    bool hasPoint = false;
};

Section parseSection(const QString& s) {
    Section sec;
    bool afterPoint = false;
    int firstZero = -1, lastZero = -1;
    // Neighbouring literal characters are joined into one token.
    const auto literal = [&](const QString& t) {
        if (!sec.tokens.empty() && sec.tokens.back().kind == Token::Literal) sec.tokens.back().text += t;
        else sec.tokens.push_back({Token::Literal, t, !afterPoint});
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"')) {
            const int end = static_cast<int>(s.indexOf(QLatin1Char('"'), i + 1));
            const int stop = end < 0 ? static_cast<int>(s.size()) : end;
            if (stop > i + 1) literal(s.mid(i + 1, stop - i - 1));
            // Leaves i on the closing quote, and the loop's own step moves past it.
            i = stop;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < s.size()) literal(QString(s.at(++i)));
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const bool zero = c == QLatin1Char('0');
            if (afterPoint) {
                // Taken before the count goes up, so this is an index from zero; the + 1 after the
                // loop makes it a count.
                if (zero) lastZero = sec.fracCount;
                ++sec.fracCount;
            } else {
                if (zero && firstZero < 0) firstZero = sec.intCount;
                ++sec.intCount;
            }
            sec.tokens.push_back({zero ? Token::Zero : Token::Hash, QString(), !afterPoint});
        } else if (c == QLatin1Char('.') && !afterPoint) {
            // Only the first point is the decimal point; a later one falls through to the
            // literals.
            afterPoint = true;
            sec.hasPoint = true;
            sec.tokens.push_back({Token::Point, QString(), false});
        } else if (c == QLatin1Char(',')) {
            // The comma is only a switch and never a token, so its place among the integer digits
            // does not matter. After the point it has no effect.
            if (!afterPoint) sec.grouping = true;
        } else {
            literal(QString(c));
        }
    }
    // Counts from the leftmost "0" to the point, so a "#" to the right of a "0" shows its digit
    // too: "#0##" writes 5 as "005".
    sec.minInt = firstZero < 0 ? 0 : sec.intCount - firstZero;
    sec.minFrac = lastZero + 1;
    return sec;
}

// The absolute value d written by one section.
QString formatSection(const Section& sec, const Dec& value) {
    // Rounding comes before any padding or counting, because a carry can add an integer digit:
    // 9.996 under "0.00" has to be laid out as 10.00.
    const Dec r = roundDec(value, sec.fracCount);
    std::string ip = r.ip;
    // Makes the "0" placeholders show: 5 under "000" becomes "005". A zero value has an empty ip
    // and gets its digits only from here.
    if (static_cast<int>(ip.size()) < sec.minInt) ip.insert(0, sec.minInt - ip.size(), '0');
    std::string fp = r.fp;
    while (static_cast<int>(fp.size()) > sec.minFrac && fp.back() == '0') fp.pop_back();

    QString out;
    const int len = static_cast<int>(ip.size());
    // Writes the integer digit that stands fromRight places left of the units. The comma follows
    // the digits at places 3, 6 and so on: in 1234567 it comes after the "1" and the "4".
    const auto digit = [&](int fromRight) {
        out += QLatin1Char(ip[len - 1 - fromRight]);
        if (sec.grouping && fromRight > 0 && fromRight % 3 == 0) out += QLatin1Char(',');
    };
    const auto allDigits = [&](int downTo) {
        for (int p = len - 1; p >= downTo; --p) digit(p);
    };
    int remaining = sec.intCount;  // integer placeholders from here to the point
    int frac = 0;
    for (const Token& t : sec.tokens) {
        switch (t.kind) {
        case Token::Zero:
        case Token::Hash:
            if (t.inInt) {
                // Digits beyond the placeholders come out in front of the first one. 12345 under
                // "00-00" has four placeholders, so "1" is written first, and the result is
                // "123-45".
                if (remaining == sec.intCount && len > sec.intCount) allDigits(sec.intCount);
                // A placeholder further left than the value's digits writes nothing: 5 under "##0"
                // passes two of them before its digit.
                if (remaining - 1 < len) digit(remaining - 1);
                --remaining;
            } else {
                // fp was cut to its significant digits above, so the remaining "#" placeholders
                // write nothing.
                if (frac < static_cast<int>(fp.size())) out += QLatin1Char(fp[frac]);
                ++frac;
            }
            break;
        case Token::Point:
            // Without an integer placeholder the digits have no other place to appear, so they are
            // written at the point: ".00" shows 12.5 as "12.50" and 0.5 as ".50".
            if (sec.intCount == 0) allDigits(0);
            // The point shows even when no fraction digit follows it: 2 under "0.#" is "2.".
            out += QLatin1Char('.');
            break;
        case Token::Literal:
            out += t.text;
            break;
        }
    }
    return out;
}

// The section is chosen from the value before rounding, and an empty section falls back. -5 gives
// "(5)" under "0;(0)", but "-5" under "0" or "0;;0", where the second section is missing or empty.
QString formatDec(const Dec& value, const QString& picture) {
    if (picture.isEmpty()) return decText(value);
    if (!isNumberPicture(picture)) return applyTextPicture(decText(value), picture);
    const QStringList sections = splitSections(picture);
    Dec abs = value;
    // The sections see only the magnitude; the sign is written here or is left to the second
    // section.
    abs.neg = false;
    if (value.neg) {
        if (sections.size() >= 2 && !sections.at(1).isEmpty()) return formatSection(parseSection(sections.at(1)), abs);
        // With no section to use, the number is written plainly, and decText adds the sign from
        // value.
        if (sections.at(0).isEmpty()) return decText(value);
        return QLatin1Char('-') + formatSection(parseSection(sections.at(0)), abs);
    }
    if (value.isZero() && sections.size() >= 3 && !sections.at(2).isEmpty())
        return formatSection(parseSection(sections.at(2)), abs);
    if (sections.at(0).isEmpty()) return decText(value);
    return formatSection(parseSection(sections.at(0)), abs);
}

// ---- dates -----------------------------------------------------------------------------------

QString two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

QString formatDateValue(const kz::Date& value, const QString& pic) {
    const QString lower = pic.toLower();
    // Looked up before the scan because the hours usually stand before the marker that makes them
    // 12-hour.
    const bool ampm = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"));
    QString out;
    // Decides whether the next "m" is a month or minutes. Literals leave it set, so the ":" in
    // "hh:mm" does not break the link; every date or time letter other than "h" clears it.
    bool lastWasHour = false;
    const int n = static_cast<int>(pic.size());
    for (int i = 0; i < n;) {
        const QChar c = pic.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"')) {
            const int end = static_cast<int>(pic.indexOf(QLatin1Char('"'), i + 1));
            const int stop = end < 0 ? n : end;
            out += pic.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n) out += pic.at(i + 1);
            i += 2;
            continue;
        }
        // Both markers have to be tested before the single letters; otherwise the "m" in "am/pm"
        // would be read as a month. The case of the marker's first letter sets the case of the
        // output.
        if (lower.mid(i, 5) == QLatin1String("am/pm")) {
            const QString t = value.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            out += c.isUpper() ? t : t.toLower();
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == QLatin1String("a/p")) {
            const QString t = value.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += c.isUpper() ? t : t.toLower();
            i += 3;
            continue;
        }
        // Counts the same letter in either case. Each branch takes only as many as its longest
        // token, and the rest is read as a new token: "yyyyyy" is "yyyy" followed by "yy".
        int run = 0;
        while (i + run < n && pic.at(i + run).toLower() == lc) ++run;
        const auto take = [&](int k) { i += k; };
        if (lc == QLatin1Char('d')) {
            const int k = std::min(run, 2);
            out += k == 2 ? two(value.day()) : QString::number(value.day());
            take(k);
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            const int k = std::min(run, 2);
            // In "dd/mm hh:mm" the first "mm" follows a day and is the month, while the second
            // follows an hour and is the minutes.
            const int v = lastWasHour ? value.minute() : value.month();
            out += k == 2 ? two(v) : QString::number(v);
            take(k);
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            if (run >= 4) {
                out += QString::number(value.year());
                take(4);
            } else if (run >= 2) {
                out += two(value.year() % 100);
                take(2);
            } else {
                // A single "y" is the day of the year: 1 February gives 32.
                out += QString::number(value.date().dayOfYear());
                take(1);
            }
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            const int k = std::min(run, 2);
            int h = value.hour();
            if (ampm) {
                // Midnight and noon both leave 0 and show as 12; 13 shows as 1.
                h %= 12;
                if (h == 0) h = 12;
            }
            out += k == 2 ? two(h) : QString::number(h);
            take(k);
            lastWasHour = true;
        } else if (lc == QLatin1Char('n') || lc == QLatin1Char('s')) {
            const int k = std::min(run, 2);
            const int v = lc == QLatin1Char('n') ? value.minute() : value.second();
            out += k == 2 ? two(v) : QString::number(v);
            take(k);
            lastWasHour = false;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The natural text of a decimal that came from a double: the digits as they are, or E notation.
QString naturalFromDec(const Dec& d) {
    // Must come first: a zero has no significant digit, so the exponent below could not be worked
    // out.
    if (d.isZero()) return QStringLiteral("0");
    // The decimal exponent of the first significant digit.
    const int e = !d.ip.empty() ? static_cast<int>(d.ip.size()) - 1
                                : -static_cast<int>(d.fp.find_first_not_of('0')) - 1;
    // 0.0001 has e = -4 and stays plain; 0.00001 has e = -5 and becomes "1E-05".
    if (e >= 15 || e < -4) {
        std::string digits = d.ip + d.fp;
        const auto nz = digits.find_first_not_of('0');
        // Drops the zeros between the point and the first digit of a small value, so that the
        // mantissa starts with a significant digit.
        digits = digits.substr(nz);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        std::string s = d.neg ? "-" : "";
        s += digits.substr(0, 1);
        if (digits.size() > 1) s.append(1, '.').append(digits, 1);
        char eb[16];
        // The exponent has a sign and at least two digits, as in "1.5E+20".
        std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        s += eb;
        return QString::fromLatin1(s);
    }
    return decText(d);
}

// ---- fixed width -----------------------------------------------------------------------------

// The steps of NumberToText once the value's natural text and that of its integer part (floor)
// are known; roundedTo gives the value rounded half up to some decimals.
QString numberToTextCore(const QString& natural, const QString& floorNatural, int width, int decimals,
                         const std::function<Dec(int)>& roundedTo) {
    // The length of the floor also makes room for the sign: -0.5 has the floor -1, which takes two
    // characters.
    const int b = static_cast<int>(floorNatural.size());
    if (width < b) return QString(std::max(width, 0), QLatin1Char('*'));
    const bool hasFraction = natural.contains(QLatin1Char('.'));
    if (decimals < 0) decimals = 0;
    // Decimals give way to the integer part. 123.456 in width 5 with 2 decimals would need 6
    // characters, so one decimal is left and the result is "123.5"; in width 4 there is no room
    // for a point and a digit, so none is left.
    if (width < b + decimals + (hasFraction ? 1 : 0)) decimals = width < b + 2 ? 0 : width - b - 1;
    const Dec r = roundedTo(decimals);
    const QString t = ConvertSeparators(QStringLiteral("W"), QStringLiteral("."), formatDec(r, NumberPicture(width, decimals)));
    if (t.size() <= width) return kz_strf_mod::AlignRight(t, width);
    // A whole value did not count its point above, so its text can be one character too long: 123
    // in width 5 with 2 decimals gives "123.00", cut to "123.0".
    return t.left(width);
}

}  // namespace

// ---- the picture formatter --------------------------------------------------------------------

QString Format(double value, const QString& picture) {
    // Taken apart from formatDec, which would write 1E+20 with all its zeros and infinity as 0.
    if (picture.isEmpty()) return NaturalText(value);
    return formatDec(decFromDouble(value), picture);
}
// Integers and money do not pass through a double, so digits beyond the fifteenth survive.
QString Format(int64_t value, const QString& picture) { return formatDec(decFromInt(value), picture); }
QString Format(kz::Money value, const QString& picture) { return formatDec(decFromMoney(value), picture); }
QString Format(const QString& value, const QString& picture) {
    if (!isNumberPicture(picture)) return applyTextPicture(value, picture);
    // The text is read by parseNumberText as a whole: "1,234.5" under "0.00" gives "1234.50",
    // while "12 pcs" or an empty text comes back unchanged.
    if (const auto d = parseNumberText(value)) return formatDec(*d, picture);
    return value;
}
QString Format(const kz::Date& value, const QString& picture) { return formatDateValue(value, picture); }

// "W" stands for DecimalSeparator, which is ".", so both sides are equal and ConvertSeparators
// returns the text as it is.
QString FormatNumber(double value, const QString& picture) {
    return ConvertSeparators(QStringLiteral("W"), QStringLiteral("."), Format(value, picture));
}
QString FormatNumber(int64_t value, const QString& picture) {
    return ConvertSeparators(QStringLiteral("W"), QStringLiteral("."), Format(value, picture));
}
QString FormatNumber(kz::Money value, const QString& picture) {
    return ConvertSeparators(QStringLiteral("W"), QStringLiteral("."), Format(value, picture));
}
QString FormatNumber(const QString& value, const QString& picture) {
    return ConvertSeparators(QStringLiteral("W"), QStringLiteral("."), Format(value, picture));
}

// The width is the length of the raw picture, so quotes, backslashes and further sections count as
// well. 5 under "##0.00" gets two blanks in front.
QString FormatNumberPadded(double value, const QString& picture) {
    return kz_strf_mod::AlignRight(FormatNumber(value, picture), static_cast<int>(picture.size()));
}
QString FormatNumberPadded(int64_t value, const QString& picture) {
    return kz_strf_mod::AlignRight(FormatNumber(value, picture), static_cast<int>(picture.size()));
}
QString FormatNumberPadded(kz::Money value, const QString& picture) {
    return kz_strf_mod::AlignRight(FormatNumber(value, picture), static_cast<int>(picture.size()));
}

// ---- separators ---------------------------------------------------------------------------------

QString DecimalSeparator() { return QStringLiteral("."); }

// Exchanges the thousands separators first and the decimal separator after them, and expects the
// thousands to stand to the left of the decimals.
QString ConvertSeparators(const QString& from, const QString& to, const QString& text) {
    const QString w = QStringLiteral("W");
    QString f = from, t = to;
    // "W" is resolved only against a different convention; with "W" on both sides the texts are
    // equal and the next test returns.
    if (f == w && t != w) f = DecimalSeparator();
    if (t == w && f != w) t = DecimalSeparator();
    if (f == t) return text;
    const QString tf = f == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
    const QString tt = t == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
    QString s = text;
    qsizetype after = 0;
    if (!tf.isEmpty()) {
        qsizetype p = 0;
        while ((p = s.indexOf(tf, p)) >= 0) {
            s.replace(p, tf.size(), tt);
            p += tt.size();
            // Remembers the place behind the last thousands separator. Those just written look
            // like the old decimal separator, and the search below must not find them: "1.234,5"
            // from "," to "." is "1,234,5" at this point, and only the comma before the "5" may
            // become a point.
            after = p;
        }
    }
    if (!f.isEmpty()) {
        const qsizetype p = s.indexOf(f, after);
        if (p >= 0) s.replace(p, f.size(), t);
    }
    return s;
}

// ---- rounding and cutting ----------------------------------------------------------------------

double RoundHalfUp(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    const double x = value * std::pow(10.0, decimals) + 0.5;
    // Reading the product to 15 digits repairs binary error: 1.005 x 100 + 0.5 comes to just under
    // 101, is read as 101, and gives 1.01.
    Dec d = decFromDouble(x);
    // floor of the decimal
    const bool hasFraction = d.fp.find_first_not_of('0') != std::string::npos;
    d.fp.clear();
    // Dropping the fraction of a negative number moves it up, so the floor needs one more in
    // magnitude: -1.26 to one decimal gives -12.1, then -13, then -1.3.
    if (d.neg && hasFraction) incrementInteger(d.ip);
    // divided by 10^decimals: the point moves left
    std::string all = std::string(decimals, '0') + (d.ip.empty() ? std::string("0") : d.ip);
    // The zeros put in front make sure there are enough digits to cut: 5 with two decimals is
    // "005", split into "0" and "05".
    d.fp = all.substr(all.size() - decimals);
    d.ip = all.substr(0, all.size() - decimals);
    normalise(d);
    return decToDouble(d) + 0.0;
}

kz::Money RoundHalfUp(kz::Money value, int decimals) {
    // Such a value has nothing to round, and the test also keeps the index into step below within
    // its four entries.
    if (decimals >= kz::Money::Decimals) return value;
    if (decimals < 0) decimals = 0;
    static constexpr int64_t step[] = {10000, 1000, 100, 10};
    // The raw units in one unit of the last kept decimal: 100 for two decimals.
    const int64_t s = step[decimals];
    const int64_t shifted = value.raw() + s / 2;
    int64_t q = shifted / s;
    // Integer division cuts toward zero, so a negative remainder needs one less. For two decimals,
    // raw -12360 shifts to -12310, gives -123 with remainder -10, and ends as -124, which is
    // -1.24; raw -12350 divides evenly and ends as -1.23.
    if (shifted % s < 0) --q;  // floor
    return kz::Money::fromRaw(q * s);
}

double Truncate(double value, int16_t decimals) {
    const int d = std::max<int>(decimals, 0);
    // Format rounds, so the picture needs enough decimals to leave nothing to round before the
    // cut. "1.999" has five characters, which gives two extra zeros and three decimals in all, and
    // cutting to two then yields 1.99.
    const int extra = std::max(d, static_cast<int>(NaturalText(value).size()) - 3);
    const QString t = Format(value, QStringLiteral("0.0") + QString(extra, QLatin1Char('0')));
    const qsizetype p = t.indexOf(DecimalSeparator());
    // With d = 0 the point stays at the end, as in "1.", which LeadingNumber reads as 1.
    const QString cut = p < 0 ? t : t.left(p + 1 + d);
    return LeadingNumber(cut) + 0.0;
}

kz::Money Truncate(kz::Money value, int16_t decimals) { return value.truncated(decimals); }

double TruncateValue(double value, double decimals) {
    // A fraction in decimals is dropped, so 2.9 cuts to two decimals.
    return Truncate(value, static_cast<int16_t>(std::floor(decimals)));
}

// digits counts the integer places alone, and the decimals come on top: 5 and 2 give "####0.00".
QString NumberPicture(int digits, int decimals) {
    QString p(std::max(digits - 1, 0), QLatin1Char('#'));
    if (decimals <= 0) return p + QLatin1Char('0');
    return p + QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

// ---- fixed width ---------------------------------------------------------------------------------

QString NumberToText(double value, int16_t width, int16_t decimals) {
    // The rounding is passed as a function because numberToTextCore may lower the decimals before
    // it rounds.
    return numberToTextCore(NaturalText(value), NaturalText(std::floor(value)), width, decimals,
                            [&](int d) { return decFromDouble(RoundHalfUp(value, d)); });
}

QString NumberToText(int64_t value, int16_t width, int16_t decimals) {
    // The natural text and the floor are the same for an integer, and the rounding can ignore its
    // argument.
    return numberToTextCore(QString::number(value), QString::number(value), width, decimals,
                            [&](int) { return decFromInt(value); });
}

QString NumberToText(kz::Money value, int16_t width, int16_t decimals) {
    int64_t units = value.raw() / kz::Money::Scale;
    // Makes the division a floor, to match std::floor in the double version: -1.5 has the units
    // -2.
    if (value.raw() % kz::Money::Scale < 0) --units;
    return numberToTextCore(value.toText(), QString::number(units), width, decimals,
                            [&](int d) { return decFromMoney(RoundHalfUp(value, d)); });
}

QString NumberToText(const QString& value, int16_t, int16_t) { return value; }

QString NumberToTextLocal(double value, int16_t width, int16_t decimals) { return NumberToText(value, width, decimals); }
QString NumberToTextLocal(kz::Money value, int16_t width, int16_t decimals) { return NumberToText(value, width, decimals); }

// ---- reading numbers -----------------------------------------------------------------------------

double LeadingNumber(const QString& text) {
    std::string s;
    int i = 0;
    const int n = static_cast<int>(text.size());
    const auto skip = [&] {
        while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t') ||
                         text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r')))
            ++i;
    };
    skip();
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        if (text.at(i) == QLatin1Char('-')) s += '-';
        ++i;
    }
    bool point = false, any = false;
    for (;; ++i) {
        // Blanks are skipped between digits too, so "1 234" reads as 1234. A comma or a second
        // point ends the number: "1,234" gives 1 and "1.2.3" gives 1.2.
        skip();
        if (i >= n) break;
        const QChar c = text.at(i);
        if (isDigit(c)) {
            s += static_cast<char>(c.unicode());
            any = true;
        } else if (c == QLatin1Char('.') && !point) {
            s += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!any) return 0;
    // Adding 0.0 turns the negative zero that strtod returns for "-0" into a plain zero.
    return std::strtod(s.c_str(), nullptr) + 0.0;
}

namespace {
std::optional<int64_t> leadingInteger(const QString& text) {
    const double v = LeadingNumber(text);
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);  // halves to even
    // The limit lies just below 2^63, beyond which the cast would be undefined. The negated
    // comparison also rejects NaN.
    if (!(std::fabs(r) < 9.2e18)) return std::nullopt;
    return static_cast<int64_t>(r);
}
}  // namespace

int16_t TextToInteger(const QString& text) {
    const auto v = leadingInteger(text);
    // A number out of range gives 0 and is not wrapped or clamped: 40000 reads as 0. TextToLong
    // does the same with its wider range.
    if (!v || *v < INT16_MIN || *v > INT16_MAX) return 0;
    return static_cast<int16_t>(*v);
}

int32_t TextToLong(const QString& text) {
    const auto v = leadingInteger(text);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return 0;
    return static_cast<int32_t>(*v);
}

double TextToNumber(QString& text, const QString& decimalSeparator) {
    // The caller's text is changed even when no number is found in it. With "," as the separator,
    // "1.234,5" becomes "1,234.5" and reads as 1234.5.
    text = ConvertSeparators(decimalSeparator, QStringLiteral("."), text);
    // A whole number text may have "," between thousands; otherwise its leading number counts.
    if (const auto d = parseNumberText(text)) return decToDouble(*d) + 0.0;
    // Reached when something other than a number is in the text: "12.5 kg" still gives 12.5, but
    // "1,234 kg" stops at the comma and gives 1.
    return LeadingNumber(text);
}

// ---- texts --------------------------------------------------------------------------------------

QString FormatLongText(const QString& text, const QString& picture) {
    QString result;
    QString rest = text;
    // Ends the loop once only blanks are left, so a blank text gives "" and a blank tail after a
    // full slice is dropped. Blanks inside the last slice stay.
    const auto rtrimmedEmpty = [](const QString& s) {
        for (QChar c : s)
            if (c != QLatin1Char(' ')) return false;
        return true;
    };
    while (!rtrimmedEmpty(rest)) {
        if (rest.size() < 241) {
            result += Format(rest, picture);
            break;
        }
        // Each slice goes through Format by itself, so the picture applies to every 240 characters
        // anew and not to the text as a whole.
        result += Format(rest.left(240), picture);
        rest = rest.mid(240);
    }
    return result;
}

QString NaturalText(double value) {
    // Has to come before decFromDouble, which would turn infinity and NaN into "0".
    if (!std::isfinite(value)) return QString::number(value);
    return naturalFromDec(decFromDouble(value));
}

}  // namespace kz_stdfu_mod
