#pragma once
// The report document object every report draws through: one per program, created on first use.
// It keeps the handle of the open document, the text attributes of the next texts and whether a
// page is open, and hands each call to the report-paging layer (kz_rpager.h). Coordinates are
// the reports' units (96 to the inch, from the page's top-left corner). Destinations: 0 printer,
// 1 screen preview, 2 other (printed like 0).
//
//   KZRView::KZAttris(...); KZRView::KZPrintInit(1, x, y, "KZPRN.INI", "", "", 2, 1, 9, ...);
//   KZRView::KZSetDocName(title); per page KZNewPage and the drawing calls; at the end
//   KZEndPage, KZEndDocument, KZEndPrinter.
#include <QString>
#include <cstdint>

namespace KZRView {

// Kept for the reports, not used by the object.
extern QString Output;
extern int32_t PageLines;
extern int32_t LineHeight;

int32_t Handle();
void Handle(int32_t handle);

// The number of previews open (above 0 while one is).
int32_t IsAlive();
// Lower-cases the caller's text and makes it the language of the preview ("por" Portuguese).
int32_t SetLang(QString& language);
int32_t KZSetDocName(const QString& name);
int32_t KZSetDocFormat(int32_t format);

// Keeps the attributes of the next texts; returns -1. Back mode 1 fills a text's box with the back
// colour; the font "cb" draws Interleaved 2 of 5 bars.
int32_t KZAttris(const QString& fontName, int32_t size, int32_t bold, int32_t italic, int32_t underline,
                 int32_t strikeOut, int32_t pen, int32_t foreRed, int32_t foreGreen, int32_t foreBlue,
                 int32_t backMode, int32_t backRed, int32_t backGreen, int32_t backBlue);
// Text in the box (left, top, right, bottom) with the text-drawing flags: 0 left and clipped,
// 1 centred, 2 right, 16 wrapped at word breaks, 256 not clipped, and their sums.
int32_t KZDrawText(const QString& text, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t alignment);
// As KZDrawText, always wrapped at word breaks.
int32_t KZDrawTextL(const QString& text, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t alignment);
// Back mode 1 fills the rectangle with the back colour.
int32_t KzDrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, int32_t red, int32_t green,
                   int32_t blue, int32_t backMode, int32_t backRed, int32_t backGreen, int32_t backBlue);
int32_t KzDrawLine(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, int32_t red, int32_t green,
                   int32_t blue);
// A picture under the picture folder, scaled into the box; a missing one draws nothing (0).
int32_t KzDrawBitmap(const QString& file, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Ends the open page first when there is one; when that end is refused, returns 0 and starts
// nothing. Otherwise starts a page.
int32_t KZNewPage();
int32_t KZEndPage();
// The document is complete: the preview shows it, or the printer prints it.
int32_t KZEndDocument();
int32_t KZEndPrinter();
int32_t KZPrintMax();
int32_t KZPrintOnTop();

// Opens a graphic document (see RPAGER::KzPrInit); x and y come back as the page's size in units.
int32_t KZPrintInit(int32_t destination, int32_t& x, int32_t& y, const QString& settingsFile, const QString& formName,
                    const QString& printerName, int32_t mode, int32_t orientation, int32_t paperSize,
                    int32_t paperLength, int32_t paperWidth, int32_t scale, int32_t copies, int32_t paperSource,
                    int32_t printQuality, int32_t color, int32_t duplex);
// Opens a text-mode document on a character grid (see RPAGER::KzPrTextInit).
int32_t KZPrintTextInit(int32_t destination, int32_t& x, int32_t& y, const QString& settingsFile,
                        const QString& formName, const QString& printerName, int32_t mode, int32_t paperLength,
                        int32_t paperWidth, int32_t gridX, int32_t gridY, int32_t lines);
int32_t KZPrintCmd(const QString& command);
// The printer set-up dialog, kept in "KZPRN.INI".
int32_t KzSetFrm1();

}  // namespace KZRView

namespace KZ_RPRIN_MOD {
// The main menu's printer set-up command.
int32_t LoadPrinterSetup();
// Every report calls it with "por" before it opens its document.
int32_t SetReportLanguage(const QString& language);
int32_t SetDocumentName(const QString& name);
int32_t SetDocumentFormat(int32_t format);
}  // namespace KZ_RPRIN_MOD
