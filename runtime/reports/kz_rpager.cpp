/*
 * Keeps a table of report jobs under integer handles and records what a report draws as operations
 * on the pages of a document; nothing is painted while the report runs. An init call opens a job
 * and settles its printer and paper, then pages and drawings are added until KzEndDoc marks the
 * job ended and hands the document to a preview window or to the printer. Drawing needs an open
 * page, so KzStartPg must come first. KzEndPrn drops the table's entry, while a preview keeps its
 * own share of the document. Language and window flags are common to all jobs.
 */
#include "runtime/reports/kz_rpager.h"

#include "platform/files/small_file.h"
#include "platform/report/report_document.h"
#include "platform/report/report_output.h"
#include "runtime/core/kz_seams.h"
#include "runtime/reports/kz_rpreview.h"
#include "runtime/text/kz_stdfu_misc.h"
#include "runtime/ui/kz_prnsetup.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <cmath>
#include <map>

namespace RPAGER {
namespace {

using kzreport::Document;

// One document being built. pageOpen and ended together decide whether drawing is accepted;
// pictures holds decoded images by resolved path, so a picture repeated on many pages is read once
// per job.
struct Job {
    std::shared_ptr<Document> doc;
    int32_t destination = ToScreen;
    int32_t format = 0;
    bool pageOpen = false;
    bool ended = false;
    QHash<QString, QImage> pictures;
};

// Handles count up from 1 and are not given out again, so a released handle finds no job and 0 can
// stand for no document. A std::map keeps the Job pointers from jobOf valid while other jobs are
// added or erased.
struct Library {
    std::map<int32_t, Job> jobs;
    int32_t nextHandle = 1;
    QString language = QStringLiteral("por");
    bool maximize = false;
    bool onTop = false;
};

// Built on the first call and not deleted, so it can still be used while static objects are
// destroyed at exit.
Library& lib() {
    static Library* l = [] {
        // From its first use on, the end of the program waits for the previews still open.
        kz::endHooks().openPreviews = [] { return KzPreview::openCount(); };
        return new Library;
    }();
    return *l;
}

Job* jobOf(int32_t handle) {
    auto& jobs = lib().jobs;
    auto it = jobs.find(handle);
    return it == jobs.end() ? nullptr : &it->second;
}

// The gate of the drawing routines. pageOpen is set only after a page has been added, so
// pages.back() exists whenever this returns a job.
Job* drawingJob(int32_t handle) {
    Job* j = jobOf(handle);
    return j && j->pageOpen && !j->ended ? j : nullptr;
}

// qRgb keeps only the low byte of each part: 300 would turn into 44 without the bound, and here
// becomes 255.
QRgb rgb(int32_t r, int32_t g, int32_t b) { return qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255)); }

// Takes two corners, not a size: 10, 20, 110, 34 gives a box 100 wide and 14 high. Corners given
// in reverse order are swapped.
QRect box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return QRect(left, top, right - left, bottom - top).normalized();
}

// There are 1440 twips to the inch. The size is stored short side first and the orientation says
// which way it lies: length 12240 and width 15840 become 8.5 by 11 inches, landscape. A square
// page counts as portrait.
void pageFromTwips(int32_t length, int32_t width, Document& doc) {
    const double w = width / 1440.0, h = length / 1440.0;
    doc.pageSize = QPageSize(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Inch, QString(), QPageSize::ExactMatch);
    doc.orientation = w > h ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// An empty refusal means there is nothing to tell. True means the user has already seen the
// message, so the caller only has to give up.
bool tellRefused(const QString& path, const QString& refusal) {
    if (refusal.isEmpty()) return false;
    kz::seams::messageBox(QStringLiteral("Não é possível ler a configuração da impressora: %1 %2.").arg(path, refusal),
                          QString(), kz::mb::OkOnly | kz::mb::Exclamation);
    return true;
}

// A printer settings file that is there but is no settings file (a folder, a FIFO, a file far
// larger than any) or cannot be read whole (one the clerk's user may not read, a read error, a
// link that leads nowhere, as into a share not mounted) is told and refused: nothing is read from
// it, nothing opens over it. Taken for no settings, it would send the job to the default printer
// instead of the one the file names.
bool settingsFileRefused(const QString& path) { return tellRefused(path, kzplat::smallFileRefusal(path)); }

// Reads the printer settings and opens the job; for the printer, only when there is one. Only a
// settings file that is not there at all (no entry of that name) means the defaults.
int32_t openJob(int32_t& handle, int32_t destination, const QString& settingsFile, const QString& printerName,
                const std::function<void(Document&)>& shape) {
    // Cleared first, so that after any refusal the caller holds a handle that belongs to no job.
    handle = 0;
    auto doc = std::make_shared<Document>();
    if (!settingsFile.trimmed().isEmpty()) {
        const QString path = SettingsPath(settingsFile);
        if (settingsFileRefused(path)) return 0;
        // Refused too when the file changed since it was looked at.
        QString refusal;
        doc->printer = kzreport::readPrinterSettings(path, &refusal);
        if (tellRefused(path, refusal)) return 0;
    }
    // The file's settings are in place by now, so a printer named by the caller wins over them.
    if (!printerName.trimmed().isEmpty()) doc->printer.printer = printerName.trimmed();
    doc->pageSize = kzreport::pageSizeForCode(doc->printer.paperSize);
    doc->orientation = doc->printer.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Must follow the settings file's paper and orientation, since what the caller asks for
    // replaces them.
    shape(*doc);
    // A screen document skips this check, so a report can be previewed where the printer is
    // absent.
    if (destination != ToScreen) {
        QString error;
        if (!kzreport::printerAvailable(doc->printer.printer, &error)) {
            kz::seams::messageBox(error, QString(), kz::mb::OkOnly | kz::mb::Exclamation);
            return 0;
        }
    }
    Library& l = lib();
    // A handle is used up only here, when nothing can refuse the job any more.
    handle = l.nextHandle++;
    Job job;
    job.doc = std::move(doc);
    job.destination = destination;
    l.jobs.emplace(handle, std::move(job));
    return 1;
}

}  // namespace

// Backslashes become slashes before the test for an absolute path, so "cfg\prn.ini" with /work as
// the working folder gives /work/cfg/prn.ini. The working folder is the one at the time of the
// call.
QString SettingsPath(const QString& settingsFile) {
    QString f = settingsFile.trimmed();
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(f).isAbsolute() ? f : QDir::current().absoluteFilePath(f);
}

// The caller shares ownership, so the document outlives KzEndPrn for as long as the pointer is
// held.
std::shared_ptr<const Document> DocumentOf(int32_t handle) {
    const Job* j = jobOf(handle);
    return j ? j->doc : nullptr;
}

// Parameters without a name here have no effect. x and y are written only when the job was opened;
// after a refusal they keep the caller's values.
int32_t KzPrInit(int32_t& handle, int32_t destination, int32_t& x, int32_t& y, int32_t, const QString& settingsFile,
                 const QString&, const QString& printerName, int32_t, int32_t orientation, int32_t paperSize,
                 int32_t paperLength, int32_t paperWidth, int32_t, int32_t copies, int32_t, int32_t, int32_t color,
                 int32_t duplex) {
    const int32_t ok = openJob(handle, destination, settingsFile, printerName, [&](Document& doc) {
        // A paper given by its length and width is oriented as given; "landscape" turns it.
        bool given = false;
        if (const QPageSize size = kzreport::pageSizeForCode(paperSize); size.isValid()) {
            doc.pageSize = size;
        } else if (paperLength > 0 && paperWidth > 0) {
            pageFromTwips(paperLength, paperWidth, doc);
            given = true;
        }
        // Paper 11 inches wide and 8.5 long is already landscape, so orientation 2 turns it to
        // portrait, while orientation 1 leaves it alone. Paper from a code or from the settings
        // file takes the orientation asked for outright.
        if (given && orientation == 2)
            doc.orientation = doc.orientation == QPageLayout::Landscape ? QPageLayout::Portrait : QPageLayout::Landscape;
        else if (!given && (orientation == 1 || orientation == 2))
            doc.orientation = orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
        // Values outside the accepted ranges are passed over, which leaves what the settings file
        // gave.
        if (copies > 0) doc.printer.copies = copies;
        if (color == 1 || color == 2) doc.printer.color = color;
        if (duplex >= 1 && duplex <= 3) doc.printer.duplex = duplex;
    });
    if (ok) {
        const QSizeF units = jobOf(handle)->doc->pageSizeUnits();
        // The small addition absorbs rounding in the conversion: a width of 815.9999999 still
        // counts as 816 and not 815.
        x = int32_t(std::floor(units.width() + 1e-6));
        y = int32_t(std::floor(units.height() + 1e-6));
    }
    return ok;
}

int32_t KzPrTextInit(int32_t& handle, int32_t destination, int32_t& x, int32_t& y, const QString& settingsFile,
                     const QString&, const QString& printerName, int32_t, int32_t paperLength, int32_t paperWidth,
                     int32_t gridX, int32_t gridY, int32_t lines) {
    const int32_t ok = openJob(handle, destination, settingsFile, printerName, [&](Document& doc) {
        if (paperLength > 0 && paperWidth > 0) pageFromTwips(paperLength, paperWidth, doc);
        doc.grid.cellWidth = gridX > 0 ? gridX : 8;
        doc.grid.lineHeight = gridY > 0 ? gridY : 17;
        // Without a line count, as many whole lines as fit: a page 1056 units high with lines of
        // 17 holds 62. At least one line is kept, however short the page.
        doc.grid.lines = lines > 0 ? lines : std::max(1, int(doc.pageSizeUnits().height()) / doc.grid.lineHeight);
    });
    if (ok) {
        const Document& doc = *jobOf(handle)->doc;
        x = int32_t(std::floor(doc.pageSizeUnits().width() + 1e-6));
        // The height of the grid, not of the paper: 62 lines of 17 give 1054 on a page of 1056.
        y = doc.grid.lines * doc.grid.lineHeight;
    }
    return ok;
}

// Has to come before KzEndDoc: an ended job is refused, and the preview takes its caption from the
// title when it is created.
int32_t KzSetDocName(int32_t handle, const QString& name) {
    Job* j = jobOf(handle);
    if (!j || j->ended) return 0;
    j->doc->title = name;
    return 1;
}

int32_t KzSetDocFormat(int32_t handle, int32_t format) {
    Job* j = jobOf(handle);
    if (!j || j->ended) return 0;
    j->format = format;
    return 1;
}

// Needs no KzEndPg before it: with a page still open, drawing simply moves on to the new last
// page.
int32_t KzStartPg(int32_t handle, int32_t) {
    Job* j = jobOf(handle);
    if (!j || j->ended) return 0;
    j->doc->pages.emplace_back();
    j->pageOpen = true;
    return 1;
}

// Answers 0 when no page is open, so a second call in a row is refused.
int32_t KzEndPg(int32_t handle, int32_t) {
    Job* j = jobOf(handle);
    if (!j || !j->pageOpen) return 0;
    j->pageOpen = false;
    return 1;
}

int32_t KzDwText(int32_t handle, const QString& text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 const QString& fontName, int32_t size, int32_t alignment, int32_t bold, int32_t italic,
                 int32_t underline, int32_t strikeOut, int32_t, int32_t foreRed, int32_t foreGreen, int32_t foreBlue,
                 int32_t backMode, int32_t backRed, int32_t backGreen, int32_t backBlue) {
    Job* j = drawingJob(handle);
    if (!j) return 0;
    kzreport::TextStyle s;
    s.family = fontName.trimmed();
    s.size = std::max(0, size);
    s.bold = bold != 0;
    s.italic = italic != 0;
    s.underline = underline != 0;
    s.strikeOut = strikeOut != 0;
    s.fore = rgb(foreRed, foreGreen, foreBlue);
    s.opaque = backMode == 1;
    s.back = rgb(backRed, backGreen, backBlue);
    // The operation stores an index into the document's styles, not the style itself.
    const int style = j->doc->styleIndex(s);
    j->doc->pages.back().ops.emplace_back(kzreport::TextOp{text, box(left, top, right, bottom), alignment, style});
    return 1;
}

int32_t KzDwRect(int32_t handle, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, int32_t red,
                 int32_t green, int32_t blue, int32_t backMode, int32_t backRed, int32_t backGreen, int32_t backBlue) {
    Job* j = drawingJob(handle);
    if (!j) return 0;
    j->doc->pages.back().ops.emplace_back(kzreport::RectOp{box(left, top, right, bottom), pen, rgb(red, green, blue),
                                                           backMode == 1, rgb(backRed, backGreen, backBlue)});
    return 1;
}

// The end points are kept as given and not put through box(), which would change the slope of a
// line drawn upwards.
int32_t KzDwLine(int32_t handle, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, int32_t red,
                 int32_t green, int32_t blue) {
    Job* j = drawingJob(handle);
    if (!j) return 0;
    j->doc->pages.back().ops.emplace_back(kzreport::LineOp{QLine(left, top, right, bottom), pen, rgb(red, green, blue)});
    return 1;
}

int32_t KzDwBMap(int32_t handle, const QString& file, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Job* j = drawingJob(handle);
    if (!j) return 0;
    const QString path = kz_stdfu_mod::ResolvePicturePath(file);
    if (path.isEmpty()) return 0;
    auto it = j->pictures.find(path);
    // A failed read is stored as a null image, so a broken picture is tried once per job and later
    // calls answer 0 from the cache.
    if (it == j->pictures.end()) it = j->pictures.insert(path, QImageReader(path).read());
    if (it->isNull()) return 0;
    // QImage shares its pixels between copies, so repeating a picture does not repeat its data.
    j->doc->pages.back().ops.emplace_back(kzreport::ImageOp{*it, box(left, top, right, bottom)});
    return 1;
}

int32_t KzEndDoc(int32_t handle, int32_t) {
    Job* j = jobOf(handle);
    if (!j || j->ended) return 0;
    // Set before the outcome is known: a document that is empty or fails to print cannot be ended
    // a second time. The job stays in the table until KzEndPrn.
    j->pageOpen = false;
    j->ended = true;
    if (j->doc->pages.empty()) return 0;
    if (j->destination == ToScreen) {
        Library& l = lib();
        // No pointer is kept because the window deletes itself when closed. It copies the language
        // and flags now, so later changes do not reach it.
        auto* preview = new KzPreview(j->doc, KzPreview::Options{l.language, l.maximize, l.onTop});
        preview->open();
        return 1;
    }
    QString error;
    if (kzreport::printDocument(*j->doc, &error)) return 1;
    kz::seams::messageBox(error, QString(), kz::mb::OkOnly | kz::mb::Exclamation);
    return 0;
}

// erase returns the number of entries removed, so an unknown or already released handle answers 0.
int32_t KzEndPrn(int32_t handle, int32_t) { return lib().jobs.erase(handle) ? 1 : 0; }

int32_t KzPrnCmd(int32_t, const QString&) { return 0; }

int32_t KzIsAlive() {
    // Called for its side effect: it sets the hook by which the end of the program counts open
    // previews, even if no job was ever opened.
    lib();
    return KzPreview::openCount();
}

int32_t KzRVSetLanguage(const QString& language) {
    lib().language = language;
    return 1;
}

QString Language() { return lib().language; }

int32_t KzRptWndMaximize() {
    // No routine here clears this flag or the one for staying on top, so each holds for every
    // later preview.
    lib().maximize = true;
    return 1;
}

int32_t KzRptWndOnTop() {
    lib().onTop = true;
    return 1;
}

// A refused file answers 0, just as a cancelled dialog does; in the first case the user has seen a
// message.
int32_t KzPrnCfg(const QString& settingsFile) {
    if (settingsFileRefused(SettingsPath(settingsFile))) return 0;
    KzPrinterSetup dialog(SettingsPath(settingsFile), lib().language);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace RPAGER
