/*
 * Helpers that forms call to read numeric fields, move the focus, walk a grid's columns and place
 * windows. The Clamp and Check functions share one path: the text is parsed, compared with powers
 * of ten derived from the field's size, and either limited or only reported, with Beep at a limit.
 * FocusControl and FocusFirstAvailable rest on one test of whether a control is usable, the column
 * searches on one test of whether a column is editable. State kept between calls includes the beep
 * count and the captions of hidden tabs.
 */
#include "runtime/ui/kz_axfun.h"

#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/text/kz_typednumber.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kz_stdfu_misc.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_menubar.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <cmath>
#include <limits>

namespace KZ_AXFUN {

KZMenuBar* MenuBar = nullptr;
QString MainObjectName;
bool CloseLock = false;
std::array<int16_t, 7> MenuCounts{};
QHash<QString, QString> HiddenTabCaptions;

namespace {
int beeps = 0;

bool isGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Visible and enabled as far as the window is concerned (the window itself may be hidden or,
// while it waits for a modal window, disabled).
bool usable(const QWidget* w) {
    const QWidget* win = w->window();
    return w->isVisibleTo(win) && w->isEnabledTo(win) && w->isEnabled() == win->isEnabled();
}

bool isTextBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// The place of a widget in its window's tab order.
int tabIndex(QWidget* window, QWidget* w) {
    // The focus chain is a ring, so the walk ends on coming back to the window. A widget not met
    // on the way sorts last.
    int i = 0;
    for (QWidget* p = window->nextInFocusChain(); p && p != window && i < 100000; p = p->nextInFocusChain(), ++i)
        if (p == w) return i;
    return std::numeric_limits<int>::max();
}

// A number text as the integer conversions read it: blanks around it, a sign, digits with ","
// between groups of three, a "." and decimals; rounded to the nearest integer, halves to the even
// one. A number past what 64 bits hold comes back as the largest (smallest) one: it is past the
// bounds of every box as much as its digits are.
std::optional<int64_t> roundedInteger(const QString& text) {
    const std::optional<QString> plain = kz::withoutThousandsSeparators(text);
    if (!plain) return std::nullopt;
    const QString t = plain->trimmed();
    int i = 0;
    const int n = static_cast<int>(t.size());
    bool neg = false;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) neg = t[i++] == QLatin1Char('-');
    __int128 v = 0;
    int digits = 0;
    for (; i < n; ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128) {
            // Capping at 2^64 keeps a long row of digits from overflowing 128 bits, and is still
            // past the 64-bit range, so the final clamp gives the right end.
            v = std::min(v * 10 + (t[i].unicode() - '0'), static_cast<__int128>(1) << 64);
            ++digits;
        } else {
            break;
        }
    }
    int cmp = 0;  // the decimals against a half: -1 below, 0 exactly, 1 above
    bool anyDecimal = false;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        bool first = true;
        cmp = -1;
        for (; i < n && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
            const int d = t[i].unicode() - '0';
            anyDecimal = true;
            if (first) {
                // Only an exact 5 in the first decimal can still be raised by a later digit: 2.49
                // stays below a half, 2.5 is a half, 2.501 is above.
                cmp = d > 5 ? 1 : d == 5 ? 0 : -1;
                first = false;
            } else if (cmp == 0 && d != 0) {
                cmp = 1;
            }
        }
        if (!anyDecimal) cmp = -1;
    } else {
        cmp = -1;
    }
    // Leftover characters ("12a") or no digit at all ("-", ".") make it no number; "12." and ".5"
    // are accepted.
    if (i != n || digits == 0) return std::nullopt;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The sign comes after the
    // rounding, so -2.5 gives -2 and -3.5 gives -4.
    if (cmp > 0 || (cmp == 0 && (v % 2) != 0)) v += 1;
    if (neg) v = -v;
    return static_cast<int64_t>(
        std::clamp<__int128>(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
}

std::optional<double> parseDouble(const QString& text) {
    // "," between thousands, as the fields show them; any other "," makes no number.
    const std::optional<QString> plain = kz::withoutThousandsSeparators(text);
    if (!plain) return std::nullopt;
    const QString t = plain->trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// 10^18 is the largest power that fits in 64 bits, so callers must keep e at 18 or less; an e of 0
// or below gives 1.
int64_t pow10i(int e) {
    int64_t r = 1;
    for (int i = 0; i < e; ++i) r *= 10;
    return r;
}

// 10^e in ten-thousandths (e from -4 up).
std::optional<kz::Money> pow10Money(int e) {
    if (e < -4) return kz::Money();
    // 10^15 would need a raw value of 10^19, past 64 bits; the empty result tells the caller that
    // there is no such limit.
    if (e + 4 > 18) return std::nullopt;
    return kz::Money::fromRaw(pow10i(e + 4));
}

// The lower limit has one digit less, which leaves a place for the minus sign: with n = 3, 1000
// becomes 999 and -100 becomes -99. With n = 1 no negative number fits, so -1 becomes 0.
template <typename T>
T limitedInteger(const QString& text, int n, int maxDigits) {
    if (n < 1 || n > maxDigits) return 0;
    // A number beyond what the type holds is beyond the bounds as well (they fit the type).
    const auto v = roundedInteger(text);
    if (!v) return 0;
    const int64_t upper = pow10i(n), lower = pow10i(n - 1);
    if (*v >= upper) {
        Beep();
        return static_cast<T>(upper - 1);
    }
    if (*v <= -lower) {
        Beep();
        return static_cast<T>(-(lower - 1));
    }
    return static_cast<T>(*v);
}

// Keeps a value that limitedInteger would replace: with n = 3, 1000 beeps and comes back as 1000.
// A number outside T itself is treated as no number and gives 0.
template <typename T>
T checkedInteger(const QString& text, int n, int maxDigits) {
    const auto v = roundedInteger(text);
    if (!v || *v > std::numeric_limits<T>::max() || *v < std::numeric_limits<T>::min()) return 0;
    if (n >= 1 && n <= maxDigits && (*v >= pow10i(n) || *v <= -pow10i(n - 1))) Beep();
    return static_cast<T>(*v);
}

// The length p counts the decimal point when there are decimals: p = 8 and d = 2 leave 5 digits
// before it.
int integerDigits(int p, int d) { return d < 1 ? p : p - d - 1; }

// With p = 8 and d = 2 the limits are 100000 and -10000 and the unit is 0.01, so an excess becomes
// 99999.99 or -9999.99. When limit is false the excess only beeps, and the value is cut to d
// decimals like any other.
template <typename T>
T limitedReal(const QString& text, int p, int d, bool limit) {
    const auto v = parseDouble(text);
    if (!v) return 0;
    const int a = integerDigits(p, d);
    const double upper = std::pow(10.0, a), lower = std::pow(10.0, a - 1), unit = std::pow(10.0, -std::max(d, 0));
    if (*v >= upper) {
        Beep();
        if (limit) return static_cast<T>(upper - unit);
    } else if (*v <= -lower) {
        Beep();
        if (limit) return static_cast<T>(-(lower - unit));
    }
    return static_cast<T>(TruncateDouble(*v, d));
}
}  // namespace

// ---- module ------------------------------------------------------------------------------------

KZMenuBar* EnsureMenuBar() {
    if (!MenuBar) MenuBar = new KZMenuBar(qApp);
    return MenuBar;
}

void Beep() {
    // Counted apart from the sound, so that a program without a QApplication still records the
    // beep.
    ++beeps;
    if (isGui()) QApplication::beep();
}

int BeepCount() { return beeps; }

// ---- focus -------------------------------------------------------------------------------------

bool HasActiveControl(const QWidget* activeControl) { return activeControl != nullptr; }

// Tries three ways in turn: the control itself, then the window's last text, combo or check box,
// and only in a window with none of these the control again, enabled for the moment.
void FocusControl(QWidget* window, QWidget* control) {
    if (!control) return;
    if (!window) window = control->window();
    if (usable(control)) {
        auto* radio = qobject_cast<QRadioButton*>(control);
        // The group's choice is read before the focus moves and set again afterwards, so that
        // focusing another of its buttons does not change it.
        QAbstractButton* chosen = radio && radio->group() ? radio->group()->checkedButton() : nullptr;
        control->setFocus(Qt::OtherFocusReason);
        if (chosen) chosen->setChecked(true);
        return;
    }
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        QWidget* w = *it;
        if (!isTextBox(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QCheckBox*>(w)) continue;
        // The first match from the end decides alone: when it is unusable, or comes after the
        // control in the tab order, the focus stays where it was.
        if (!usable(w)) return;
        if (tabIndex(window, w) <= tabIndex(window, control)) w->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (control->isVisibleTo(window)) {
        // A disabled widget cannot take the focus, so it is enabled just for the call and then
        // given back its own state.
        const bool was = control->isEnabled();
        control->setEnabled(true);
        control->setFocus(Qt::OtherFocusReason);
        control->setEnabled(was);
    }
}

void FocusFirstAvailable(QWidget* window, const QStringList& names) {
    if (!window) return;
    for (const QString& name : names) {
        if (QWidget* w = window->findChild<QWidget*>(name)) {
            if (usable(w)) {
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
            continue;
        }
        if (auto* group = window->findChild<QButtonGroup*>(name)) {
            QList<QAbstractButton*> buttons = group->buttons();
            // Sorted by id, so that in a group with several checked buttons the lowest usable id
            // wins, whatever order they were added in.
            std::sort(buttons.begin(), buttons.end(),
                      [group](QAbstractButton* a, QAbstractButton* b) { return group->id(a) < group->id(b); });
            for (QAbstractButton* b : buttons) {
                if (!b->isChecked()) continue;
                if (usable(b)) {
                    b->setFocus(Qt::OtherFocusReason);
                    return;
                }
            }
        }
    }
}

void SelectAllOnEntry(QLineEdit* box) {
    if (!box) return;
    // Selecting at once would be undone by the mouse press that brought the focus, because the
    // press then places the cursor.
    kz::runBeforeTheClerksNextInput(box, [box] {
        if (box->window()->focusWidget() == box) box->selectAll();
    });
}

// ---- numbers -----------------------------------------------------------------------------------

int16_t ClampInteger(const QString& text, int n, int) { return limitedInteger<int16_t>(text, n, 4); }

// Nine is the largest digit count whose numbers all fit 32 bits, as four is for 16 bits; the last
// parameter has no effect.
int32_t ClampLong(const QString& text, int n, int) { return limitedInteger<int32_t>(text, n, 9); }

kz::Money ClampCurrency(QString& text, int p, int d) {
    text = kz_stdfu_mod::ConvertSeparators(QStringLiteral("."), QStringLiteral("W"), text);
    const auto v = kz::Money::fromText(text);
    // A number the currency cannot hold is beyond the box's bounds, on the side of its sign.
    const std::optional<QString> number = v ? std::nullopt : kz::readTypedNumber(text);
    // Readable as a number yet refused by the currency: its size stands in the way, so the sign
    // alone tells which limit applies.
    const bool beyond = number && !kz::Money::fromText(*number);
    if (!v && !beyond) return {};
    const bool negative = beyond && number->startsWith(QLatin1Char('-'));
    const int a = integerDigits(p, d);
    const int decimals = std::clamp(d, 0, kz::Money::Decimals);
    // A limit is empty when 10^a does not fit the currency. With p = 18 and d = 2, a is 15: there
    // is no upper limit, while the lower one is still 10^14.
    const auto upper = pow10Money(a), lower = pow10Money(a - 1), unit = pow10Money(-std::max(d, 0));
    // A box wider than the currency holds is bounded, on that side, by the currency itself.
    const kz::Money largest = kz::Money::fromRaw(std::numeric_limits<int64_t>::max()).truncated(decimals);
    // v is empty when beyond is set, so it must not be read then; a negative number goes on to the
    // next branch.
    if (beyond ? !negative : upper && *v >= *upper) {
        Beep();
        return upper ? *upper - *unit : largest;
    }
    if (beyond || (lower && *v <= -*lower)) {
        Beep();
        return lower ? -(*lower - *unit) : -largest;
    }
    return v->truncated(decimals);
}

float ClampSingle(QString& text, int p, int d) { return limitedReal<float>(text, p, d, true); }
double ClampDouble(QString& text, int p, int d) { return limitedReal<double>(text, p, d, true); }

int16_t CheckInteger(const QString& text, int n) { return checkedInteger<int16_t>(text, n, 4); }
int32_t CheckLong(const QString& text, int n) { return checkedInteger<int32_t>(text, n, 9); }

kz::Money CheckCurrency(const QString& text, int p, int d) {
    const auto v = kz::Money::fromText(text);
    if (!v) return {};
    const int a = integerDigits(p, d);
    const auto upper = pow10Money(a), lower = pow10Money(a - 1);
    if (upper && lower && (*v >= *upper || *v <= -*lower)) Beep();
    return v->truncated(std::clamp(d, 0, kz::Money::Decimals));
}

float CheckSingle(const QString& text, int p, int d) { return limitedReal<float>(text, p, d, false); }
double CheckDouble(const QString& text, int p, int d) { return limitedReal<double>(text, p, d, false); }

double TruncateDouble(double value, int d) {
    // Splitting off the whole part keeps the scaled number small, and trunc goes towards zero for
    // both signs: 12.349 with d = 2 scales 0.349 to 34.9, cuts it to 34 and gives 12.34; -12.349
    // gives -12.34.
    const double whole = std::trunc(value);
    const double scale = std::pow(10.0, std::max(d, 0));
    // The fraction read to 12 places first, so that 0.29 x 100 is 29 and not 28.999...
    const double frac = std::round((value - whole) * scale * 1e6) / 1e6;
    return whole + std::trunc(frac) / scale;
}

float TruncateSingle(float value, int d) { return static_cast<float>(TruncateDouble(value, d)); }

kz::Money TruncateCurrency(kz::Money value, int d) { return value.truncated(std::clamp(d, 0, kz::Money::Decimals)); }

// ---- data grid columns ------------------------------------------------------------------------

namespace {
bool editable(kz::KzDataGrid& g, int c) {
    auto col = g.Columns(c);
    return col.Visible() && !col.Locked();
}
}  // namespace

std::optional<int> FirstEditableColumn(kz::KzDataGrid& grid) {
    for (int c = 0; c < grid.Cols(); ++c)
        if (editable(grid, c)) return c;
    return std::nullopt;
}

void SeekEditableColumn(kz::KzDataGrid& grid) {
    // Starts with the current column, which stays when it is editable; with nothing editable from
    // there on, the position is left alone.
    for (int c = std::max(grid.Col(), 0); c < grid.Cols(); ++c) {
        if (editable(grid, c)) {
            if (c != grid.Col()) grid.Col(c);
            return;
        }
    }
}

void SeekPreviousEditableColumn(kz::KzDataGrid& grid, int startColumn) {
    for (int c = std::min(startColumn, grid.Cols() - 1); c >= 0; --c) {
        if (editable(grid, c)) {
            grid.Col(c);
            return;
        }
    }
    grid.Col(startColumn);
}

bool IsLastEditableColumn(kz::KzDataGrid& grid) {
    for (int c = grid.Col() + 1; c < grid.Cols(); ++c)
        if (editable(grid, c)) return false;
    return true;
}

bool IsFirstEditableColumn(kz::KzDataGrid& grid) {
    for (int c = 0; c < grid.Col(); ++c)
        if (editable(grid, c)) return false;
    return true;
}

void SeekEditableColumnOrTab(kz::KzDataGrid& grid) {
    for (int c = std::max(grid.Col(), 0); c < grid.Cols(); ++c) {
        if (!editable(grid, c)) continue;
        // From column 0 the move is left to a Tab key, whose events are handled before returning,
        // instead of setting the column that was found.
        if (grid.Col() == 0) {
            PressTab();
            kz::handlePendingEvents();
        } else {
            grid.Col(c);
        }
        return;
    }
}

bool MoveToPreviousEditableCell(kz::KzDataGrid& grid, int column) {
    for (int c = grid.Col() - 1; c >= 0; --c) {
        if (editable(grid, c)) {
            grid.Col(c);
            return false;
        }
    }
    if (grid.Row() <= 0) return false;
    if (grid.Row() == grid.FirstVisibleRow()) grid.Scroll(-1);
    return grid.SetCurrentCell(grid.Row() - 1, column);
}

int FindPreviousBoundary(const QVector<int>& boundaries, int value) {
    // With 0, 10, 20, 30 a value of 15 gives 10, and so does 20 itself; 35 passes the end and
    // gives 0.
    for (int i = 1; i < boundaries.size(); ++i)
        if (boundaries[i] >= value) return boundaries[i - 1];
    return 0;
}

void SetCellStyle(kz::KzDataGrid& grid, int column, const QString& name, const QString& suffix, const QColor& fore,
                  const QColor& back) {
    const QString full = name + suffix;
    const int row = grid.Row();
    // The colours are set only when the name is new, so cells that need other colours need another
    // name or suffix.
    if (grid.AddStyleSet(full)) {
        kz::GridStyleSet* s = grid.StyleSets(full);
        s->foreColor = fore;
        s->backColor = back;
    }
    grid.Columns(column).CellStyleSet(full, row);
}

void SetCellPicture(kz::KzDataGrid& grid, int column, const QString& pictureFile, int alignment) {
    const QString name = QFileInfo(pictureFile).fileName();
    // The style set is named after the file without its directory, so the picture is loaded once
    // and later cells reuse it; files of the same name share one set.
    if (grid.AddStyleSet(name)) {
        kz::GridStyleSet* s = grid.StyleSets(name);
        QPixmap pic;
        if (pic.load(QString(pictureFile).replace(QLatin1Char('\\'), QLatin1Char('/')))) s->picture = pic;
        s->alignment = alignment;
    }
    grid.Columns(column).CellStyleSet(name, grid.Row());
}

// ---- windows -----------------------------------------------------------------------------------

QString ModeCaption(int language, const QString& mode) {
    if (language == 0) return mode;
    // One row per mode and one column per language from 1 to 5: "UPD" in language 2 is row 1,
    // column 1, "Actualiza".
    static const char* const words[4][5] = {
        {"Add", "Inserta", "Inserir", "Inserim.", "新増"},
        {"Update", "Actualiza", "Atualizar", "Variazione", "更改"},
        {"Delete", "Elimina", "Eliminar", "Eliminaz", "删除"},
        {"Display", "Visualizar", "Visualizar", "Visualizzare", "顕示"},
    };
    if (language < 1 || language > 5) return QString();
    int row = 3;
    if (mode == QLatin1String("INS")) row = 0;
    else if (mode == QLatin1String("UPD")) row = 1;
    else if (mode == QLatin1String("DLT")) row = 2;
    return QString::fromUtf8(words[row][language - 1]);
}

void CenterForm(QWidget* window, QWidget* container) {
    if (!window) return;
    const QSize size = window->frameGeometry().size();
    if (container && container->isWindow()) {
        window->move((container->width() - size.width()) / 2, (container->height() - size.height()) / 2);
        return;
    }
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect g = screen->geometry();
    // The screen's own origin is added because a second screen need not start at 0: at x = 1920
    // with a width of 1280, a window 400 wide goes to 2360.
    window->move(g.x() + (g.width() - size.width()) / 2, g.y() + (g.height() - size.height()) / 2);
}

// Neither shows nor hides the bar and remembers no earlier call, so it must be called once per
// change: two calls with true grow the window twice.
void ResizeForStatusBar(bool visible, QWidget* window) {
    if (!window) return;
    auto* bar = window->findChild<QStatusBar*>(QStringLiteral("KzStatusBar"));
    if (!bar) return;
    const int h = bar->sizeHint().height();
    window->resize(window->width(), window->height() + (visible ? h : -h));
}

void ResizeForToolbar(bool visible, QWidget* window) {
    if (!window) return;
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("kztbr"));
    if (!bar) return;
    const int h = bar->sizeHint().height();
    const int dy = visible ? h : -h;
    window->resize(window->width(), window->height() + dy);
    if (window->layout()) return;
    // A window that places its controls itself moves them below (or back above) the toolbar.
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The other bars keep their place, and a child that is a window is placed on the screen.
        // Controls nested deeper move with their parents.
        if (child == bar || qobject_cast<QStatusBar*>(child) || qobject_cast<QMenuBar*>(child) || child->isWindow())
            continue;
        child->move(child->x(), child->y() + dy);
    }
}

namespace {
void sendKey(int key, Qt::KeyboardModifiers mods) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(target, &press);
    // The press is handled before sendEvent returns, so a Tab may already have moved the focus;
    // the release goes to the new control, as from a real keyboard.
    if (QWidget* now = QApplication::focusWidget()) target = now;
    QCoreApplication::sendEvent(target, &release);
}
}  // namespace

void PressTab() { sendKey(Qt::Key_Tab, Qt::NoModifier); }
void PressShiftTab() { sendKey(Qt::Key_Backtab, Qt::ShiftModifier); }

void SetClientSize(QWidget* window, int left, int top, int width, int height) {
    if (!window) return;
    // move places the frame's corner while resize sets the size without the frame, so width and
    // height are the inner ones.
    window->move(left / TwipsPerPixelX, top / TwipsPerPixelY);
    window->resize(width / TwipsPerPixelX, height / TwipsPerPixelY);
}

void SetTopmost(QWidget* window, bool topmost) {
    if (!window) return;
    // Changing a window flag hides the window in Qt, so a shown one has to be shown again.
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (shown) window->show();
}

// A combo box has no read-only state of its own, so it is disabled instead. Buttons and check
// boxes are left as they are.
void LockEditControls(QWidget* window) {
    if (!window) return;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(true);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setReadOnly(true);
        else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setReadOnly(true);
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->setReadOnly(true);
        else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEnabled(false);
    }
}

void ShowPauseMessage(QWidget* window, const QString& message, bool& cancelled) {
    cancelled = false;
    QWidget* ctl = window ? window->findChild<QWidget*>(QStringLiteral("PauseMsg")) : nullptr;
    if (!ctl) return;
    // A cancelled wait leaves the control disabled; without enabling it again the next wait would
    // count as cancelled too.
    ctl->setEnabled(true);
    if (auto* label = qobject_cast<QLabel*>(ctl)) label->setText(message);
    else if (auto* button = qobject_cast<QAbstractButton*>(ctl)) button->setText(message);
    ctl->show();
    QPointer<QWidget> guard(ctl);
    // Hiding the control ends the wait, and disabling it before that marks a cancel. If it is
    // destroyed meanwhile, the wait ends as well and cancelled stays false.
    kz_stdfu_mod::WaitForHandle([guard] { return !guard || guard->isHidden(); });
    cancelled = guard && !guard->isEnabled();
}

void KeepControlProportions(QWidget* window, int mode) {
    if (!window) return;
    const double w = std::max(1, window->width()), h = std::max(1, window->height());
    // The Tag holds four numbers without separators, each with exactly four decimals, which is how
    // the pattern tells them apart.
    static const QRegularExpression part(QStringLiteral("(\\d*\\.\\d{4})"));
    for (QWidget* c : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (mode == -1) {
            auto f = [](double v) {
                QString s = QString::number(v, 'f', 4);
                if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
                return s;
            };
            // In a 400 x 200 window a control at 100, 50 sized 200 x 20 gets
            // ".2500.2500.5000.1000"; at 800 x 400 it goes back to 200, 100 and 400 x 40.
            c->setProperty("Tag", f(c->x() / w) + f(c->y() / h) + f(c->width() / w) + f(c->height() / h));
        } else {
            QVector<double> v;
            auto it = part.globalMatch(c->property("Tag").toString());
            while (it.hasNext()) v << it.next().captured(1).toDouble();
            if (v.size() != 4) continue;
            c->setGeometry(qRound(v[0] * w), qRound(v[1] * h), qRound(v[2] * w), qRound(v[3] * h));
        }
    }
}

bool HasTabWithTag(QTabBar* tabs, const QString& tag) {
    if (!tabs) return false;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toString() == tag && tabs->isTabVisible(i)) return true;
    return false;
}

// Only the first tab with the tag is handled, and one already in the wanted state is left alone. A
// kept caption is used up when the tab returns and replaces any text set while it was hidden.
void ShowTab(QTabBar* tabs, const QString& tag, bool show) {
    if (!tabs) return;
    const QString key = tabs->objectName() + tag;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabData(i).toString() != tag) continue;
        if (!show && tabs->isTabVisible(i)) {
            HiddenTabCaptions.insert(key, tabs->tabText(i));
            tabs->setTabVisible(i, false);
        } else if (show && !tabs->isTabVisible(i)) {
            if (HiddenTabCaptions.contains(key)) tabs->setTabText(i, HiddenTabCaptions.take(key));
            tabs->setTabVisible(i, true);
        }
        return;
    }
}

void UnloadMenuArrays(QWidget*) { MenuCounts.fill(0); }

uint32_t SystemColor(int index) {
    // Indexes 0 to 22 map straight: 5 gives 0x80000005. The last four go to the numbers 15, 16, 23
    // and 24.
    if (index >= 0 && index <= 22) return 0x80000000u + static_cast<uint32_t>(index);
    switch (index) {
    case 23: return 0x8000000Fu;
    case 24: return 0x80000010u;
    case 25: return 0x80000017u;
    case 26: return 0x80000018u;
    default: return 0;
    }
}

QString FileNameIfExists(const QString& path) { return kz_stdfu_mod::DirName(path); }

void DoNothing() {}

void TraceHook(int16_t, int16_t, int16_t) {}

}  // namespace KZ_AXFUN

namespace kz {

namespace {
// The application's style, with "*" as the character a password box shows.
class StarEchoStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

void SetPasswordBox(QLineEdit* box) {
    static QPointer<StarEchoStyle> style;
    if (!style) {
        // A proxy style owns the style it is given, so it gets a fresh one of the same name
        // instead of the application's own.
        style = new StarEchoStyle(QStyleFactory::create(QApplication::style()->name()));
        // setStyle does not take ownership, so the style shared by the boxes belongs to the
        // application; the QPointer turns null when it is destroyed, and the next call makes a new
        // one.
        style->setParent(qApp);
    }
    box->setEchoMode(QLineEdit::Password);
    box->setStyle(style);
}

}  // namespace kz
