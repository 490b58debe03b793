#include "runtime/text/kz_stdfu_dates.h"

#include "runtime/text/kz_stdfu_format.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace kz_stdfu_mod {

namespace {

bool isTextSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(':') ||
           c == QLatin1Char(' ');
}

bool isDateSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.'); }

bool isTimeToken(QChar c) { return c == QLatin1Char('H') || c == QLatin1Char('N') || c == QLatin1Char('S'); }

bool isPictureToken(QChar c) {
    return c == QLatin1Char('D') || c == QLatin1Char('M') || c == QLatin1Char('Y') || isTimeToken(c);
}

// True for one or more of the digits 0-9 and nothing else: a digit of another script, a sign or a
// letter makes no part of a date.
bool plainDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A time read by the places of its picture's tokens: the picture without its separators, the text
// without blanks, each of its parts of fewer than two characters with a "0" in front, then without
// separators.
QString pictureTokens(const QString& picture) {
    QString tokens;
    for (QChar c : picture)
        if (isPictureToken(c)) tokens += c;
    return tokens;
}

QString byPlaces(const QString& text) {
    QString placed;
    QString part;
    const auto flush = [&] {
        if (part.size() < 2) part.prepend(QLatin1Char('0'));
        placed += part;
        part.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char(' ')) continue;
        if (isTextSeparator(c)) flush();
        else part += c;
    }
    flush();
    return placed;
}

// The value of the text where the token stands in the picture, as long as the token; 0 when the
// picture has no such token.
int fieldValue(const QString& text, const QString& picture, const QString& token) {
    const qsizetype p = picture.indexOf(token);
    if (p < 0) return 0;
    return static_cast<int>(LeadingNumber(text.mid(p, token.size())));
}

struct DateParts {
    int day = 0, month = 0, year = 0;
};

// The day, month and year of a date text, in the order its picture gives them, or nothing when the
// text is no such date. Blanks do not count. With separators ("/", "-", ".") the text has exactly
// three parts of plain digits: a day and a month of one or two, a year of one, two or four (one or
// two where the picture's year has two). Without them it has six digits (ddmmyy) or, where the
// picture's year has four, eight (ddmmyyyy). Anything more or less would shift the parts that
// follow, and make another date of a typo.
std::optional<DateParts> dateParts(QString text, const QString& picture) {
    text.remove(QLatin1Char(' '));
    const bool twoDigitYear = !picture.contains(QLatin1String("YYYY"));
    std::array<std::pair<qsizetype, QChar>, 3> order{{{picture.indexOf(QLatin1String("DD")), QLatin1Char('D')},
                                                      {picture.indexOf(QLatin1String("MM")), QLatin1Char('M')},
                                                      {picture.indexOf(QLatin1String("YY")), QLatin1Char('Y')}}};
    std::sort(order.begin(), order.end());
    QStringList parts;
    if (std::any_of(text.begin(), text.end(), isDateSeparator)) {
        parts = text.split(QRegularExpression(QStringLiteral("[/.\\-]")));
    } else if (text.size() == 6 || (text.size() == 8 && !twoDigitYear)) {
        qsizetype at = 0;
        for (const auto& [place, token] : order) {
            const qsizetype width = token == QLatin1Char('Y') ? text.size() - 4 : 2;
            parts << text.mid(at, width);
            at += width;
        }
    }
    if (parts.size() != 3) return std::nullopt;
    DateParts date;
    for (size_t i = 0; i < order.size(); ++i) {
        const QString& part = parts.at(qsizetype(i));
        const QChar token = order[i].second;
        const bool fits = token == QLatin1Char('Y') ? part.size() <= 2 || (part.size() == 4 && !twoDigitYear)
                                                    : part.size() <= 2;
        if (!plainDigits(part) || !fits) return std::nullopt;
        (token == QLatin1Char('D') ? date.day : token == QLatin1Char('M') ? date.month : date.year) = part.toInt();
    }
    return date;
}

// Where a text's time begins, under a picture with a time after its date: at the first blank
// that stands between two parts rather than beside a date separator; the text's size when none
// does.
qsizetype timeStart(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char(' ')) continue;
        qsizetype next = i;
        while (next < text.size() && text.at(next) == QLatin1Char(' ')) ++next;
        if (!isDateSeparator(text.at(i - 1)) && next < text.size() && !isDateSeparator(text.at(next))) return i;
        i = next - 1;
    }
    return text.size();
}

bool validDate(int y, int m, int d) { return QDate(y, m, d).isValid(); }

}  // namespace

kz::Date TextToDate(const QString& text, const QString& picture, const kz::Date& reference, int16_t& error) {
    error = 0;
    const QString trimmed = text.trimmed().toUpper();
    if (std::all_of(trimmed.begin(), trimmed.end(), isTextSeparator)) return kz::Date();

    // The picture's date is its day, month and year before its time (if it has one); the text's
    // date is what stands before its time.
    const QString pic = picture.trimmed().toUpper();
    const qsizetype timeAt = std::find_if(pic.begin(), pic.end(), isTimeToken) - pic.begin();
    const QString datePicture = pic.left(timeAt);
    const bool hasDate = datePicture.contains(QLatin1String("DD")) && datePicture.contains(QLatin1String("MM")) &&
                         datePicture.contains(QLatin1String("YY"));
    QString timeText = trimmed;
    QString timePicture = pic;

    kz::Date result = kz::Date::fromDayNumber(0);
    if (hasDate) {
        const qsizetype dateEnd = timeAt < pic.size() ? timeStart(trimmed) : trimmed.size();
        timeText = trimmed.mid(dateEnd);
        timePicture = pic.mid(timeAt);
        const std::optional<DateParts> typed = dateParts(trimmed.left(dateEnd), datePicture);
        if (!typed) {
            error = -1;
            return kz::Date();
        }
        auto [day, month, year] = *typed;
        const bool twoDigits = year >= 0 && year <= 99;
        if (twoDigits) year += year <= 39 ? 2000 : 1900;
        if (day > 31 || month > 12 || !(validDate(year, month, day) || validDate(year, day, month))) {
            error = -1;
            return kz::Date();
        }
        if (!reference.isEmpty() && twoDigits && reference.day() == day && reference.month() == month &&
            reference.year() % 100 == year % 100)
            year = reference.year();
        const auto d = kz::Date::fromYmd(year, month, day);
        if (!d) {
            error = -1;
            return kz::Date();
        }
        result = *d;
    }

    const QString tokens = pictureTokens(timePicture);
    if (tokens.contains(QLatin1String("HH"))) {
        const QString t = byPlaces(timeText);
        int hh = fieldValue(t, tokens, QStringLiteral("HH"));
        const int nn = fieldValue(t, tokens, QStringLiteral("NN"));
        const int ss = fieldValue(t, tokens, QStringLiteral("SS"));
        if (hh < 24 && nn < 60 && ss < 60 && hh >= 0 && nn >= 0 && ss >= 0) {
            if (t.contains(QLatin1Char('P')) && hh < 12) hh += 12;
            if (hh == 12 && t.contains(QLatin1Char('A'))) hh = 0;
            result = result.withTime(hh * 3600 + nn * 60 + ss);
            error = 0;
        } else {
            error = -1;
            return kz::Date();
        }
    }
    return result;
}

// ---- automatic picture -------------------------------------------------------------------------

namespace {
// The pattern match of the time shapes: "#" a digit, "*" any run of characters, "[...]" one of
// the characters listed, anything else itself.
bool like(const QString& s, int si, const QString& p, int pi) {
    while (pi < p.size()) {
        const QChar c = p.at(pi);
        if (c == QLatin1Char('*')) {
            for (int k = si; k <= s.size(); ++k)
                if (like(s, k, p, pi + 1)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        if (c == QLatin1Char('#')) {
            if (!s.at(si).isDigit()) return false;
        } else if (c == QLatin1Char('[')) {
            const int end = static_cast<int>(p.indexOf(QLatin1Char(']'), pi));
            if (end < 0 || !p.mid(pi + 1, end - pi - 1).contains(s.at(si))) return false;
            pi = end;
        } else if (c != s.at(si)) {
            return false;
        }
        ++si;
        ++pi;
    }
    return si == s.size();
}
bool like(const QString& s, const char* pattern) { return like(s, 0, QString::fromLatin1(pattern), 0); }
}  // namespace

QString TimePictureOf(const QString& text) {
    if (like(text, "#*:#*:#*")) return QStringLiteral("hh:nn:ss");
    if (like(text, "#*:#*")) return QStringLiteral("hh:nn");
    if (like(text, "##") || like(text, "## [AapP]*") || like(text, "##[AapP]*")) return QStringLiteral("hh");
    return QString();
}

kz::Date TextToDateAuto(const QString& text, const QString& picture, int16_t& error) {
    QString t = text.trimmed();
    QString pic = picture;
    if (t.size() <= 10) {
        const QString tp = TimePictureOf(t);
        if (!tp.isEmpty()) pic = tp;
    } else {
        // What follows the first blank, when it is no time, is left out of the reading.
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        if (blank >= 0 && TimePictureOf(t.mid(blank + 1).trimmed()).isEmpty()) {
            pic = pic.left(blank);
            t = t.left(blank);
        }
    }
    // The date separator of the text stands in the picture too.
    for (QChar sep : {QLatin1Char('/'), QLatin1Char('-'), QLatin1Char('.')}) {
        if (t.contains(sep)) {
            for (QChar& c : pic)
                if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) c = sep;
            break;
        }
    }
    // A year of 100 or more typed where the picture has "yy" widens it to "yyyy".
    const QString up = pic.toUpper();
    if (up.contains(QLatin1String("YY")) && !up.contains(QLatin1String("YYYY"))) {
        struct Tok { qsizetype pos; bool year; };
        QList<Tok> order;
        for (const char* tok : {"DD", "MM", "YY"}) {
            const qsizetype p = up.indexOf(QLatin1String(tok));
            if (p >= 0) order.append({p, QLatin1String(tok) == QLatin1String("YY")});
        }
        std::sort(order.begin(), order.end(), [](const Tok& a, const Tok& b) { return a.pos < b.pos; });
        QString datePart = t;
        const qsizetype blank = datePart.indexOf(QLatin1Char(' '));
        if (blank >= 0) datePart = datePart.left(blank);
        const QStringList fields = datePart.split(QRegularExpression(QStringLiteral("[/.\\-]")));
        for (int i = 0; i < order.size() && i < fields.size(); ++i) {
            if (order.at(i).year && LeadingNumber(fields.at(i)) >= 100) {
                pic.insert(up.indexOf(QLatin1String("YY")), pic.mid(up.indexOf(QLatin1String("YY")), 2));
                break;
            }
        }
    }
    return TextToDate(t, pic, kz::Date(), error);
}

bool IsDateText(const QString& text, const QString& picture) {
    int16_t error = 0;
    TextToDateAuto(text, picture, error);
    return error == 0;
}

// ---- names ---------------------------------------------------------------------------------------

QString MonthOrDayName(int16_t kind, const kz::Date& date, QString& language) {
    if (date.isEmpty()) return QString();
    language = language.toUpper();
    static const QStringList por = {
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"), QStringLiteral("Abril"),
        QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"), QStringLiteral("Agosto"),
        QStringLiteral("Setembro"), QStringLiteral("Outubro"), QStringLiteral("Novembro"), QStringLiteral("Dezembro"),
        QStringLiteral("Domingo"), QStringLiteral("Segunda feira"), QStringLiteral("Terça feira"),
        QStringLiteral("Quarta feira"), QStringLiteral("Quinta feira"), QStringLiteral("Sexta feira"),
        QStringLiteral("Sabado")};
    static const QStringList ita = {
        QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"), QStringLiteral("Aprile"),
        QStringLiteral("Maggio"), QStringLiteral("Giugno"), QStringLiteral("Luglio"), QStringLiteral("Agosto"),
        QStringLiteral("Settembre"), QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre"),
        QStringLiteral("Domenica"), QStringLiteral("Lunedí"), QStringLiteral("Martedí"), QStringLiteral("Mercoledí"),
        QStringLiteral("Giovedí"), QStringLiteral("Venerdí"), QStringLiteral("Sabato")};
    static const QStringList spa = {
        QStringLiteral("Enero"), QStringLiteral("Febrero"), QStringLiteral("Marzo"), QStringLiteral("Abril"),
        QStringLiteral("Mayo"), QStringLiteral("Junio"), QStringLiteral("Julio"), QStringLiteral("Agosto"),
        QStringLiteral("Setiembre"), QStringLiteral("Octubre"), QStringLiteral("Noviembre"), QStringLiteral("Diciembre"),
        QStringLiteral("Domingo"), QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miércoles"),
        QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado")};
    // The Chinese names as characters (their old single-byte form belonged to a code page that
    // UTF-8 replaced).
    static const QStringList chs = {
        QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
        QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
        QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月"),
        QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
        QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六")};
    static const QStringList eng = {
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"), QStringLiteral("April"),
        QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"), QStringLiteral("August"),
        QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December"),
        QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
        QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday")};
    const int index = kind == 1 ? 11 + date.weekday() : date.month() - 1;
    const QStringList* table = &eng;
    if (language == QLatin1String("POR")) table = &por;
    else if (language == QLatin1String("ITA")) table = &ita;
    else if (language == QLatin1String("SPA")) table = &spa;
    else if (language == QLatin1String("CHS") || language == QLatin1String("CHT")) table = &chs;
    return table->value(index).trimmed();
}

QString NowText() { return Format(kz::Date::now(), QStringLiteral("yyyy-MM-dd hh\\:nn\\:ss")); }

int WholeYearsBetween(const kz::Date& from, const kz::Date& to) {
    int years = to.year() - from.year();
    // The anniversary in the end date's year; 29 February rolls over to 1 March.
    QDate anniversary(to.year(), from.month(), 1);
    anniversary = anniversary.addDays(from.day() - 1);
    if (kz::Date::fromQDate(anniversary) > to) --years;
    return years;
}

}  // namespace kz_stdfu_mod
