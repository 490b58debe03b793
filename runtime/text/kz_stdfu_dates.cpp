#include "runtime/text/kz_stdfu_dates.h"

#include "runtime/text/kz_stdfu_format.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace kz_stdfu_mod {

namespace {

bool isTextSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(':') ||
           c == QLatin1Char(' ');
}

bool isPictureToken(QChar c) {
    return c == QLatin1Char('D') || c == QLatin1Char('M') || c == QLatin1Char('Y') || c == QLatin1Char('H') ||
           c == QLatin1Char('N') || c == QLatin1Char('S');
}

// The value of the text where the token stands in the picture, as long as the token; 0 when the
// picture has no such token.
int fieldValue(const QString& text, const QString& picture, const QString& token, bool* found = nullptr) {
    const qsizetype p = picture.indexOf(token);
    if (found) *found = p >= 0;
    if (p < 0) return 0;
    return static_cast<int>(LeadingNumber(text.mid(p, token.size())));
}

// True when the text where the token stands in the picture holds the digits 0-9 only. A day,
// month or year with anything else in it ("2O26" with a letter O, "1A", a digit of another script)
// is no date: read by its leading digits it would become another date without a word.
bool digitsOnly(const QString& text, const QString& picture, const QString& token) {
    const qsizetype p = picture.indexOf(token);
    if (p < 0) return true;
    const QString typed = text.mid(p, token.size());
    return std::all_of(typed.begin(), typed.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool validDate(int y, int m, int d) { return QDate(y, m, d).isValid(); }

}  // namespace

kz::Date TextToDate(const QString& text, const QString& picture, const kz::Date& reference, int16_t& error) {
    error = 0;
    const QString trimmed = text.trimmed();
    if (std::all_of(trimmed.begin(), trimmed.end(), isTextSeparator)) return kz::Date();

    // Normalise: picture without separators; text without blanks, each field of fewer than two
    // characters with a "0" in front, then without separators.
    QString pic;
    for (QChar c : picture.trimmed().toUpper())
        if (isPictureToken(c)) pic += c;
    QString t;
    {
        QString noBlanks = trimmed.toUpper();
        noBlanks.remove(QLatin1Char(' '));
        QString field;
        const auto flush = [&] {
            if (field.size() < 2) field.prepend(QLatin1Char('0'));
            t += field;
            field.clear();
        };
        for (QChar c : noBlanks) {
            if (isTextSeparator(c)) flush();
            else field += c;
        }
        flush();
    }

    if (t.size() == pic.size() + 2 && pic.contains(QLatin1String("YY")) && !pic.contains(QLatin1String("YYYY"))) {
        error = -1;
        return kz::Date();
    }

    bool hasDay = false, hasMonth = false, hasYear = false;
    const int day = fieldValue(t, pic, QStringLiteral("DD"), &hasDay);
    const int month = fieldValue(t, pic, QStringLiteral("MM"), &hasMonth);
    const QString yearToken = pic.contains(QLatin1String("YYYY")) ? QStringLiteral("YYYY") : QStringLiteral("YY");
    int year = fieldValue(t, pic, yearToken, &hasYear);

    kz::Date result = kz::Date::fromDayNumber(0);
    if (hasDay && hasMonth && hasYear) {
        if (!digitsOnly(t, pic, QStringLiteral("DD")) || !digitsOnly(t, pic, QStringLiteral("MM")) ||
            !digitsOnly(t, pic, yearToken)) {
            error = -1;
            return kz::Date();
        }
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

    if (pic.contains(QLatin1String("HH"))) {
        int hh = fieldValue(t, pic, QStringLiteral("HH"));
        const int nn = fieldValue(t, pic, QStringLiteral("NN"));
        const int ss = fieldValue(t, pic, QStringLiteral("SS"));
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
    const QString t = text.trimmed();
    QString pic = picture;
    if (t.size() <= 10) {
        const QString tp = TimePictureOf(t);
        if (!tp.isEmpty()) pic = tp;
    } else {
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        if (blank >= 0 && TimePictureOf(t.mid(blank + 1).trimmed()).isEmpty()) pic = pic.left(blank);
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
