/*
 * Passes report calls on to the RPAGER functions, filling in what the caller leaves out: the
 * current handle, the text attributes and whether a page must be ended first. All three live in
 * one shared state, so calls affect each other: KZAttris only stores values that KZDrawText reads
 * later, and the page flag set by KZNewPage decides what the next KZNewPage does. The KZ_RPRIN_MOD
 * functions at the end are thin entries to the same calls.
 */
#include "runtime/reports/kz_rview.h"

#include "runtime/reports/kz_rpager.h"

namespace KZRView {

QString Output;
int32_t PageLines = 0;
int32_t LineHeight = 0;

namespace {

// KZAttris fills this by position, so the order of the fields must stay that of its initialiser.
// Nearly all are int32_t, and two swapped fields would still compile.
struct Attributes {
    QString fontName;
    int32_t size = 0, bold = 0, italic = 0, underline = 0, strikeOut = 0, pen = 0;
    int32_t foreRed = 0, foreGreen = 0, foreBlue = 0;
    int32_t backMode = 0, backRed = 0, backGreen = 0, backBlue = 0;
};

struct State {
    int32_t handle = 0;
    Attributes attr;
    // True from KZNewPage until a page, document or printer end, or a new init, clears it.
    bool pageOpen = false;
};

State& state() {
    // Built on the first call, so it does not depend on the initialisation order of other files'
    // globals.
    static State s;
    return s;
}

constexpr int32_t WordBreak = 0x10;

}  // namespace

int32_t Handle() { return state().handle; }
// Changes the handle alone. The attributes and the page flag are not kept per handle, so they
// carry over to the new one.
void Handle(int32_t handle) { state().handle = handle; }

int32_t IsAlive() { return RPAGER::KzIsAlive(); }

int32_t SetLang(QString& language) {
    // The caller's own string is changed too, as it comes by reference: "POR" comes back as "por".
    language = language.toLower();
    return RPAGER::KzRVSetLanguage(language);
}

int32_t KZSetDocName(const QString& name) { return RPAGER::KzSetDocName(state().handle, name); }

int32_t KZSetDocFormat(int32_t format) { return RPAGER::KzSetDocFormat(state().handle, format); }

int32_t KZAttris(const QString& fontName, int32_t size, int32_t bold, int32_t italic, int32_t underline,
                 int32_t strikeOut, int32_t pen, int32_t foreRed, int32_t foreGreen, int32_t foreBlue,
                 int32_t backMode, int32_t backRed, int32_t backGreen, int32_t backBlue) {
    // Replaces the whole set, so nothing of an earlier call remains. The values hold for each
    // later text until the next call.
    state().attr = Attributes{fontName, size,    bold,     italic,   underline, strikeOut, pen,
                              foreRed,  foreGreen, foreBlue, backMode, backRed,   backGreen, backBlue};
    return -1;
}

int32_t KZDrawText(const QString& text, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t alignment) {
    const State& s = state();
    const Attributes& a = s.attr;
    // The alignment goes between the size and the bold flag here, unlike the order of KZAttris.
    return RPAGER::KzDwText(s.handle, text, left, top, right, bottom, a.fontName, a.size, alignment, a.bold, a.italic,
                            a.underline, a.strikeOut, a.pen, a.foreRed, a.foreGreen, a.foreBlue, a.backMode,
                            a.backRed, a.backGreen, a.backBlue);
}

int32_t KZDrawTextL(const QString& text, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t alignment) {
    // The flag is added with OR, so passing it already set does no harm: 1 becomes 17, and 16
    // stays 16.
    return KZDrawText(text, left, top, right, bottom, alignment | WordBreak);
}

int32_t KzDrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, int32_t red, int32_t green,
                   int32_t blue, int32_t backMode, int32_t backRed, int32_t backGreen, int32_t backBlue) {
    // Pen and colours come from the arguments; the stored attributes serve texts only.
    return RPAGER::KzDwRect(state().handle, left, top, right, bottom, pen, red, green, blue, backMode, backRed,
                            backGreen, backBlue);
}

int32_t KzDrawLine(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, int32_t red, int32_t green,
                   int32_t blue) {
    return RPAGER::KzDwLine(state().handle, left, top, right, bottom, pen, red, green, blue);
}

int32_t KzDrawBitmap(const QString& file, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return RPAGER::KzDwBMap(state().handle, file, left, top, right, bottom);
}

int32_t KZNewPage() {
    State& s = state();
    // A refused end leaves the flag set, so the next call tries to end the same page again before
    // it starts another.
    if (s.pageOpen && RPAGER::KzEndPg(s.handle, 0) == 0) return 0;
    const int32_t result = RPAGER::KzStartPg(s.handle, 0);
    s.pageOpen = true;
    return result;
}

int32_t KZEndPage() {
    // Cleared before the call and whatever its result, so a following KZNewPage starts a page
    // without ending this one twice.
    state().pageOpen = false;
    return RPAGER::KzEndPg(state().handle, 0);
}

int32_t KZEndDocument() {
    // Only the flag is dropped; no KzEndPg is sent from here, which is why reports call KZEndPage
    // first.
    state().pageOpen = false;
    return RPAGER::KzEndDoc(state().handle, 0);
}

int32_t KZEndPrinter() {
    state().pageOpen = false;
    return RPAGER::KzEndPrn(state().handle, 0);
}

int32_t KZPrintMax() { return RPAGER::KzRptWndMaximize(); }

int32_t KZPrintOnTop() { return RPAGER::KzRptWndOnTop(); }

int32_t KZPrintInit(int32_t destination, int32_t& x, int32_t& y, const QString& settingsFile, const QString& formName,
                    const QString& printerName, int32_t mode, int32_t orientation, int32_t paperSize,
                    int32_t paperLength, int32_t paperWidth, int32_t scale, int32_t copies, int32_t paperSource,
                    int32_t printQuality, int32_t color, int32_t duplex) {
    State& s = state();
    const int32_t result = RPAGER::KzPrInit(s.handle, destination, x, y, 0, settingsFile, formName, printerName, mode,
                                            orientation, paperSize, paperLength, paperWidth, scale, copies,
                                            paperSource, printQuality, color, duplex);
    // A page left open by an earlier document must not count for this one, or the first KZNewPage
    // would try to end it. The text attributes are kept, so KZAttris may come before the init.
    s.pageOpen = false;
    return result;
}

int32_t KZPrintTextInit(int32_t destination, int32_t& x, int32_t& y, const QString& settingsFile,
                        const QString& formName, const QString& printerName, int32_t mode, int32_t paperLength,
                        int32_t paperWidth, int32_t gridX, int32_t gridY, int32_t lines) {
    State& s = state();
    const int32_t result = RPAGER::KzPrTextInit(s.handle, destination, x, y, settingsFile, formName, printerName, mode,
                                                paperLength, paperWidth, gridX, gridY, lines);
    // Same reset as in KZPrintInit, for the same reason.
    s.pageOpen = false;
    return result;
}

int32_t KZPrintCmd(const QString& command) { return RPAGER::KzPrnCmd(state().handle, command); }

int32_t KzSetFrm1() { return RPAGER::KzPrnCfg(QStringLiteral("KZPRN.INI")); }

}  // namespace KZRView

namespace KZ_RPRIN_MOD {

int32_t LoadPrinterSetup() { return KZRView::KzSetFrm1(); }

int32_t SetReportLanguage(const QString& language) {
    // SetLang writes to its argument, so a copy keeps the caller's text as it was.
    QString lang = language;
    return KZRView::SetLang(lang);
}

int32_t SetDocumentName(const QString& name) { return KZRView::KZSetDocName(name); }

int32_t SetDocumentFormat(int32_t format) { return KZRView::KZSetDocFormat(format); }

}  // namespace KZ_RPRIN_MOD
