/*
 * Renders numbers and dates as text and reduces a text to capitals and digits. Each procedure does
 * its whole job while it is constructed: it runs kz_Init_all, builds the result in a local string,
 * hands it over through the reference argument and leaves through EndCall, early returns included.
 * Where pieces are joined, rtrim first drops the blanks at the end of what is built so far.
 */
#include "runtime/procs/pp_textdate.h"

#include "runtime/text/kz_stdfu_dates.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kz_strf_mod.h"
#include "runtime/text/kzdtfun_mod.h"

namespace {
QString rtrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}
const QString wholePicture = QStringLiteral("#########0");
}  // namespace

// ---- PP_STRZERO ----------------------------------------------------------------------------------

PP_STRZERO::PP_STRZERO(kz::Money number, int16_t length, QString& text) {
    run(kz_stdfu_mod::FormatNumberPadded(number, wholePicture).trimmed(), length, text);
}

PP_STRZERO::PP_STRZERO(int64_t number, int16_t length, QString& text) {
    run(kz_stdfu_mod::FormatNumberPadded(number, wholePicture).trimmed(), length, text);
}

void PP_STRZERO::kz_Init_all() {
    kz::Procedure::kz_Init_all();
    InitHook();
}

// The sign is part of digits, so the zeros land in front of it; a length of zero or less adds
// nothing.
void PP_STRZERO::run(const QString& digits, int16_t length, QString& text) {
    kz_Init_all();
    QString t = digits;
    while (t.size() < length) t.prepend(QLatin1Char('0'));
    text = t;
    EndCall();
}

// ---- PP_DTOC -------------------------------------------------------------------------------------

void PP_DTOC::kz_Init_all() {
    kz::Procedure::kz_Init_all();
    InitHook();
}

PP_DTOC::PP_DTOC(const kz::Date& date, QString& text, int16_t layout) {
    kz_Init_all();
    // Tested before the layout, so an empty date clears text even when layout is not one of the
    // eight.
    if (date.isEmpty()) {
        text.clear();
        EndCall();
        return;
    }
    const QString yyyy = kz_stdfu_mod::NumberToText(date.year(), 4, 0);
    const QString yy = yyyy.mid(2, 2);
    // Adding 100 makes the number three digits long, so the zero of a one-digit month survives the
    // cut: March gives 103, and mid(1, 2) leaves "03". The day is built the same way.
    const QString mm = kz_stdfu_mod::NumberToText(kzdtfun_mod::MonthOf(date) + 100, 3, 0).mid(1, 2);
    const QString dd = kz_stdfu_mod::NumberToText(date.day() + 100, 3, 0).mid(1, 2);
    const QString slash = QStringLiteral("/");
    QStringList parts;
    switch (layout) {
    case 1: parts = {dd, mm, yy}; break;
    case 2: parts = {dd, mm, yyyy}; break;
    case 3: parts = {dd, slash, mm, slash, yy}; break;
    case 4: parts = {dd, slash, mm, slash, yyyy}; break;
    case 5: parts = {yy, mm, dd}; break;
    case 6: parts = {yyyy, mm, dd}; break;
    case 7: parts = {yy, slash, mm, slash, dd}; break;
    case 8: parts = {yyyy, slash, mm, slash, dd}; break;
    default:
        EndCall();
        return;
    }
    QString t;
    for (const QString& p : parts) t = rtrim(t) + p;
    text = t;
    EndCall();
}

// ---- PP_DATAEXTENSO -------------------------------------------------------------------------------

void PP_DATAEXTENSO::kz_Init_all() {
    kz::Procedure::kz_Init_all();
    InitHook();
}

PP_DATAEXTENSO::PP_DATAEXTENSO(const kz::Date& date, QString& text, int16_t weekday) {
    kz_Init_all();
    QString language = QStringLiteral("por");
    QString t;
    if (weekday == 1) t = kz_stdfu_mod::MonthOrDayName(1, date, language) + QLatin1Char(',');
    t = rtrim(t) + QLatin1Char(' ') + QString::number(date.day());
    t = rtrim(t) + QStringLiteral(" de");
    // Without the weekday, t begins with the blank put before the day (" 5 de"); this trim removes
    // it.
    t = (rtrim(t) + QLatin1Char(' ') + kz_stdfu_mod::MonthOrDayName(2, date, language)).trimmed();
    t = rtrim(t) + QStringLiteral(" de");
    t = rtrim(t) + QLatin1Char(' ') + QString::number(date.year());
    text = t;
    EndCall();
}

// ---- PP_FILTRAALFANUMBER ------------------------------------------------------------------------------

void PP_FILTRAALFANUMBER::kz_Init_all() {
    kz::Procedure::kz_Init_all();
    InitHook();
}

PP_FILTRAALFANUMBER::PP_FILTRAALFANUMBER(const QString& text, QString& filtered) {
    kz_Init_all();
    // Only presence in this list is tested, so the order of its letters has no effect.
    static const QString kept = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVXYWZ0123456789");
    QString r;
    // The limit counts characters read, not kept: punctuation uses up the 100 as well.
    for (int pos = 1; pos <= 100 && pos <= text.size(); ++pos) {
        const QString c = text.mid(pos - 1, 1);
        if (kz_strf_mod::FindText(kept, c) > 0) r = rtrim(r) + c;
    }
    filtered = r.trimmed();
    EndCall();
}
