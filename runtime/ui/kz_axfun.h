#pragma once
// Form and control helpers: the module variables the windows share, focusing a field after a
// refusal, numeric fields' text to numbers limited to the field's digits (with a beep at the
// limit), the editable columns of a data grid, and window placement and sizing. A masked number
// is read by kz::readTypedNumber (runtime/text/kz_typednumber.h), the one reading of a typed
// number. The screen's mouse pointer and metrics are in runtime/core/kz_axfun_screen.h.
#include "runtime/core/kz_money.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <optional>

class KZMenuBar;
class QLineEdit;
class QTabBar;
class QWidget;
namespace kz {
class KzDataGrid;
}

namespace KZ_AXFUN {

// ---- module variables ----------------------------------------------------------------------

// The menu bar shared by the frame and the windows; created on first use (EnsureMenuBar).
extern KZMenuBar* MenuBar;
KZMenuBar* EnsureMenuBar();
// The object the start routine runs.
extern QString MainObjectName;
// Never set by the runtime; close requests may refuse a closing only while it is set.
extern bool CloseLock;
// Loaded elements of the window menu arrays "KZMnu0" to "KZMnu6".
extern std::array<int16_t, 7> MenuCounts;
// Captions of tabs that ShowTab removed, by the tab strip's name followed by the tab's tag.
extern QHash<QString, QString> HiddenTabCaptions;

// The beep at a limit. Counted, so that a caller (or a test) can tell whether one sounded.
void Beep();
int BeepCount();

// ---- focus -----------------------------------------------------------------------------------

// Whether the window has an active control.
bool HasActiveControl(const QWidget* activeControl);
// Puts the cursor back on the control after a refused value: the control itself when it is
// visible and enabled (an option button keeps its group's choice); otherwise the last text box,
// combo box or check box of the window when it comes before the control in the tab order.
void FocusControl(QWidget* window, QWidget* control);
// Focuses the first usable control among the names (a control, or a button group whose first
// checked, visible and enabled button is taken); nothing qualifying leaves the focus as it was.
void FocusFirstAvailable(QWidget* window, const QStringList& names);
// Selects the whole text of a box as it is entered, once the focus change (and a press that made
// it) is done and before the clerk's next key or click: the first key typed at once replaces the
// text, whatever the order the window system reads it in. A box left meanwhile is not selected.
void SelectAllOnEntry(QLineEdit* box);

// ---- numbers -----------------------------------------------------------------------------------

// The text of a numeric field as a number limited to n digits: at least 10^n gives 10^n - 1,
// at most -10^(n-1) gives -(10^(n-1) - 1), each with a beep, however far beyond the integer
// type the number goes. A text that is no number gives 0 without a beep. Integer: n from 1 to 4;
// Long: n from 1 to 9.
int16_t ClampInteger(const QString& text, int n, int decimals = 0);
int32_t ClampLong(const QString& text, int n, int decimals = 0);
// The text of a money field of total length p with d decimals: a = p (d < 1) or p - d - 1
// integer digits; at least 10^a gives 10^a - 10^-d, at most -10^(a-1) gives
// -(10^(a-1) - 10^-d), each with a beep, also for a number beyond the currency's own range;
// otherwise the value cut to d decimals. The text is given back in the "." convention.
kz::Money ClampCurrency(QString& text, int p, int d);
float ClampSingle(QString& text, int p, int d);
double ClampDouble(QString& text, int p, int d);
// The value converted as it is, with a beep outside the limits; 0 when the text is no number.
int16_t CheckInteger(const QString& text, int n);
int32_t CheckLong(const QString& text, int n);
kz::Money CheckCurrency(const QString& text, int p, int d);
float CheckSingle(const QString& text, int p, int d);
double CheckDouble(const QString& text, int p, int d);
// The value cut, not rounded, to d decimals.
float TruncateSingle(float value, int d);
double TruncateDouble(double value, int d);
kz::Money TruncateCurrency(kz::Money value, int d);

// ---- data grid columns ------------------------------------------------------------------------

// A column is editable when it is visible and not locked.
std::optional<int> FirstEditableColumn(kz::KzDataGrid& grid);
void SeekEditableColumn(kz::KzDataGrid& grid);
void SeekPreviousEditableColumn(kz::KzDataGrid& grid, int startColumn);
bool IsLastEditableColumn(kz::KzDataGrid& grid);
bool IsFirstEditableColumn(kz::KzDataGrid& grid);
void SeekEditableColumnOrTab(kz::KzDataGrid& grid);
// Moves left to the previous editable column; from the first column one row up, to the column
// given. True when the row changed.
bool MoveToPreviousEditableCell(kz::KzDataGrid& grid, int column);
// In an ascending list, the element before the first one that is at least the value (from the
// second element on); 0 when none.
int FindPreviousBoundary(const QVector<int>& boundaries, int value);
// Colours the current row's cell of the column with the style set name + suffix (made with the
// colours when it does not exist yet; an existing one is used as it is).
void SetCellStyle(kz::KzDataGrid& grid, int column, const QString& name, const QString& suffix,
                  const QColor& fore, const QColor& back);
// Shows a picture in the current row's cell of the column (a missing picture shows none).
void SetCellPicture(kz::KzDataGrid& grid, int column, const QString& pictureFile, int alignment);

// ---- windows ---------------------------------------------------------------------------------

// The word of a mode code ("INS", "UPD", "DLT", any other: display) in a language (1 English,
// 2 Spanish, 3 Portuguese, 4 Italian, 5 Chinese); language 0 gives the code.
QString ModeCaption(int language, const QString& mode);
// Centres the window on the screen, or in the container window.
void CenterForm(QWidget* window, QWidget* container = nullptr);
// Grows (visible) or shrinks the window by the height of its status bar "KzStatusBar".
void ResizeForStatusBar(bool visible, QWidget* window);
// The same for its toolbar "kztbr"; the window's own controls move down or up with it when the
// window places them itself (no layout).
void ResizeForToolbar(bool visible, QWidget* window);
// Moves on to the next (previous) control as Tab (Shift+Tab) would.
void PressTab();
void PressShiftTab();
// Places the window and sizes its inner area (twips).
void SetClientSize(QWidget* window, int left, int top, int width, int height);
void SetTopmost(QWidget* window, bool topmost);
// Read-only text boxes, spin boxes and combo boxes all over the window.
void LockEditControls(QWidget* window);
// Shows the window's control "PauseMsg" with the message and waits until it is hidden; cancelled
// when it was disabled meanwhile.
void ShowPauseMessage(QWidget* window, const QString& message, bool& cancelled);
// Control positions as fractions of the window's inner size (mode -1 keeps them, any other mode
// moves the controls back to them).
void KeepControlProportions(QWidget* window, int mode);
// Hides a tab (keeping its caption) or shows it again at the place its tag gives.
bool HasTabWithTag(QTabBar* tabs, const QString& tag);
void ShowTab(QTabBar* tabs, const QString& tag, bool show);
void UnloadMenuArrays(QWidget* window);
// The classic system colour number of an index 0-26; 0 outside.
uint32_t SystemColor(int index);
// The name a directory search finds for the path ("" when none).
QString FileNameIfExists(const QString& path);
void DoNothing();
// Called by the scratch-table builders; does nothing.
void TraceHook(int16_t a, int16_t b, int16_t c);

}  // namespace KZ_AXFUN

namespace kz {

// Makes a text box a password box that shows a "*" for each character typed.
void SetPasswordBox(QLineEdit* box);

}  // namespace kz
