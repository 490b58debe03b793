#pragma once
// The report-paging layer behind the report document class: documents opened under a handle,
// pages of recorded drawing operations, and their destinations: the preview window (which stays
// open after the report's code has returned), the printer of the printer settings file, or a PDF
// file (a printer named "pdf:<path>"). Every routine answers 1 for done and 0 for refused.
#include <QString>
#include <cstdint>
#include <memory>

namespace kzreport {
class Document;
}

namespace RPAGER {

// Destinations.
constexpr int32_t ToPrinter = 0, ToScreen = 1;

// Opens a graphic document. Paper: a known paper code wins, else a length and width in twips,
// else the settings file's paper; orientation 1 portrait, 2 landscape, 0 the settings file's;
// copies, colour (1 mono, 2 colour) and duplex (1..3) likewise. A printer name given wins over
// the settings file's. x and y come back as the page's width and height in units (96 an inch).
// For the printer, a printer that is not there is told to the user and the document refused.
int32_t KzPrInit(int32_t& handle, int32_t destination, int32_t& x, int32_t& y, int32_t reserved,
                 const QString& settingsFile, const QString& formName, const QString& printerName, int32_t mode,
                 int32_t orientation, int32_t paperSize, int32_t paperLength, int32_t paperWidth, int32_t scale,
                 int32_t copies, int32_t paperSource, int32_t printQuality, int32_t color, int32_t duplex);
// Opens a text-mode document: paper of the length and width in twips, texts laid on a grid of
// cells gridX wide and lines gridY high, lines lines a page. y comes back as lines × gridY.
int32_t KzPrTextInit(int32_t& handle, int32_t destination, int32_t& x, int32_t& y, const QString& settingsFile,
                     const QString& formName, const QString& printerName, int32_t mode, int32_t paperLength,
                     int32_t paperWidth, int32_t gridX, int32_t gridY, int32_t lines);

int32_t KzSetDocName(int32_t handle, const QString& name);
int32_t KzSetDocFormat(int32_t handle, int32_t format);
int32_t KzStartPg(int32_t handle, int32_t reserved);
int32_t KzEndPg(int32_t handle, int32_t reserved);
int32_t KzDwText(int32_t handle, const QString& text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 const QString& fontName, int32_t size, int32_t alignment, int32_t bold, int32_t italic,
                 int32_t underline, int32_t strikeOut, int32_t pen, int32_t foreRed, int32_t foreGreen,
                 int32_t foreBlue, int32_t backMode, int32_t backRed, int32_t backGreen, int32_t backBlue);
int32_t KzDwRect(int32_t handle, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, int32_t red,
                 int32_t green, int32_t blue, int32_t backMode, int32_t backRed, int32_t backGreen, int32_t backBlue);
int32_t KzDwLine(int32_t handle, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, int32_t red,
                 int32_t green, int32_t blue);
// The picture is looked up under the picture folder; a missing or unreadable one draws nothing (0).
int32_t KzDwBMap(int32_t handle, const QString& file, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Completes the document: a screen document opens in a preview window, any other is printed.
// A document without a page shows and prints nothing (0).
int32_t KzEndDoc(int32_t handle, int32_t reserved);
// Lets the handle go; a document never completed is dropped unprinted.
int32_t KzEndPrn(int32_t handle, int32_t reserved);
// Raw printer commands have no place in a page of drawings: refused.
int32_t KzPrnCmd(int32_t handle, const QString& command);

// The number of preview windows open.
int32_t KzIsAlive();
// The language of the preview's and set-up dialog's captions: "por" Portuguese, any other English.
int32_t KzRVSetLanguage(const QString& language);
QString Language();
// The next previews open maximised / stay on top of other windows.
int32_t KzRptWndMaximize();
int32_t KzRptWndOnTop();
// The printer set-up dialog, saving into the settings file: 1 when saved, 0 when cancelled.
int32_t KzPrnCfg(const QString& settingsFile);

// The settings file's path: a relative name lies in the working folder.
QString SettingsPath(const QString& settingsFile);
// The document open under a handle (null for none): what the report has drawn so far.
std::shared_ptr<const kzreport::Document> DocumentOf(int32_t handle);

}  // namespace RPAGER
