// Holds PP_RETIRAACENTOS, PP_FILTRAALFANUMBERPLUS, PP_PADC_120, PP_PADC_100, PP_PADC_80 and PP_PADC_60.
#include "printprograms/common/print_text.h"

#include "runtime/text/kz_strf_mod.h"

namespace {

// The backtick is in the set because it stands for a blank while PP_FILTRAALFANUMBERPLUS filters;
// without it the blanks would be dropped.
const QString& keptCharacters() {
    static const QString kept =
        QStringLiteral("`ABCDEFGHIJKLMNOPQRSTUVXYWZ0123456789!@#$%&*()_+-={}:;<>?,./\\|abcdefghijklmnopqrstuvxywz");
    return kept;
}

// Takes off blanks only, so tabs and other white space stay; a text of blanks alone gives an empty
// one.
QString trimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' ')) ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' ')) --to;
    return s.mid(from, to - from);
}

}  // namespace

namespace kzprint {

QString centred(const QString& text, int cut, int length) {
    QString t = trimBlanks(text).left(cut);
    // With cut one less than length, the longest text still gets one pad, on the right. "ABC" in 8
    // columns has 5 pads: 3 right and 2 left.
    const int pads = std::max<int>(0, length - int(t.size()));
    const int right = (pads + 1) / 2;
    t = QString(pads - right, QLatin1Char('|')) + t + QString(right, QLatin1Char('|'));
    return kz_strf_mod::ReplaceText(t, QStringLiteral("|"), QStringLiteral(" "));
}

}  // namespace kzprint

PP_RETIRAACENTOS::PP_RETIRAACENTOS(QString& text) {
    kz_Init_all();
    static const char16_t pairs[][2] = {
        {u'Á', u'A'}, {u'É', u'E'}, {u'Í', u'I'}, {u'Ó', u'O'}, {u'Ú', u'U'}, {u'á', u'a'}, {u'é', u'e'}, {u'í', u'i'},
        {u'ó', u'o'}, {u'ú', u'u'}, {u'Ç', u'C'}, {u'ç', u'c'}, {u'Ã', u'A'}, {u'Õ', u'O'}, {u'Â', u'A'}, {u'Ô', u'O'},
        {u'Ê', u'E'}, {u'ã', u'a'}, {u'õ', u'o'}, {u'â', u'a'}, {u'ô', u'o'}, {u'ê', u'e'},
    };
    // Each pair swaps one character for one, so the text keeps its length and positions.
    for (const auto& p : pairs)
        text = kz_strf_mod::ReplaceText(text, QString(QChar(p[0])), QString(QChar(p[1])));
    EndCall();
}

PP_FILTRAALFANUMBERPLUS::PP_FILTRAALFANUMBERPLUS(const QString& text, QString& filtered) {
    kz_Init_all();
    // Blanks travel as "`" while the set is applied, so none of them is lost.
    QString work = kz_strf_mod::ReplaceText(text, QStringLiteral(" "), QStringLiteral("`"));
    PP_RETIRAACENTOS{work};
    QString result;
    const QString& kept = keptCharacters();
    // The limit counts characters read, not kept: a text of 300 with 10 unwanted ones among its
    // first 254 gives 244.
    for (int pos = 0; pos < 254 && pos < work.size(); ++pos)
        if (kept.contains(work.at(pos))) result += work.at(pos);
    // The input is last read above, which is what lets filtered be the same variable.
    filtered = kz_strf_mod::ReplaceText(result, QStringLiteral("`"), QStringLiteral(" "));
    EndCall();
}

PP_PADC_120::PP_PADC_120(QString& text) {
    kz_Init_all();
    text = kzprint::centred(text, 119, 120);
    EndCall();
}

PP_PADC_100::PP_PADC_100(QString& text) {
    kz_Init_all();
    text = kzprint::centred(text, 99, 100);
    EndCall();
}

PP_PADC_80::PP_PADC_80(QString& text) {
    kz_Init_all();
    text = kzprint::centred(text, 79, 80);
    EndCall();
}

PP_PADC_60::PP_PADC_60(QString& text) {
    kz_Init_all();
    text = kzprint::centred(text, 60, 61);
    EndCall();
}

namespace kzprint {

Line& Line::add(const QString& a, const QString& b) {
    // Only the text so far loses its trailing blanks; those in a and b stay until the next add.
    // "Rua, " with " - " and "Centro" becomes "Rua, - Centro".
    m_text = kz_strf_mod::RTrim(m_text) + a + b;
    return *this;
}

}  // namespace kzprint
