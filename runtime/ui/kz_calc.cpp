/*
 * Runs a pocket calculator as a modal dialog in which the displayed text is also the current
 * operand. Button clicks and key presses both end in act(), which edits that text, moves m_state
 * between entry and result, and lets apply() fold the displayed number into the accumulator of the
 * current parenthesis level. Each level keeps its own accumulator and pending operator, so an
 * operation is carried out when the next operator, a closing parenthesis or "=" arrives. Prompt()
 * resets this state before it runs the dialog, and the ShowCalculator() functions bound what comes
 * back.
 */
#include "runtime/ui/kz_calc.h"

#include "runtime/core/kz_seams.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {

// The leading number of a text ("." as the decimal point), 0 when there is none. A result past
// every number shows as "inf" ("-inf"), one that is none as "nan": they stay what they are.
double leadingNumber(const QString& text) {
    // Whatever follows the number is ignored: "0 " reads as 0, "5." as 5 and "1E+15" as 1e15. The
    // "(" shown after an opening parenthesis holds no number and reads as 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
    const auto m = number.match(text);
    if (m.hasMatch()) return m.captured(1).toDouble();
    const QString t = text.trimmed();
    if (t == QLatin1String("inf")) return std::numeric_limits<double>::infinity();
    if (t == QLatin1String("-inf")) return -std::numeric_limits<double>::infinity();
    if (t == QLatin1String("nan") || t == QLatin1String("-nan")) return std::numeric_limits<double>::quiet_NaN();
    return 0.0;
}

// A number as the display shows it: no trailing zeros, no point for a whole number.
QString numberText(double v) {
    if (v == 0) return QStringLiteral("0");
    // The limit keeps the cast inside the range of long long; infinity and nan fail the test and
    // go on to the general form.
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) return QString::number(static_cast<long long>(v));
    // Fifteen significant digits hide the binary rounding of a double, so 0.1 + 0.2 shows as 0.3.
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
    return s;
}

// CalcRes() answers this with the displayed number, so the first operand of a level becomes its
// accumulator.
constexpr int NoOperator = -1;

}  // namespace

Calc::Calc(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Calc"));
    setWindowTitle(QStringLiteral("Calculator"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    // A fixed border: the calculator keeps the size its keys give it, and cannot be resized or
    // maximised.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_result = new QLabel(QStringLiteral("0 "), this);
    m_result->setObjectName(QStringLiteral("Result"));
    m_result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_result->setAutoFillBackground(true);
    QPalette pal = m_result->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    m_result->setPalette(pal);
    m_result->setFont(QFont(QStringLiteral("Courier New"), 12));
    m_result->setFrameShape(QFrame::Panel);
    m_result->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_result);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto make = [this](const QString& caption, const QString& name, int key, bool clears) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        addButton(b, key, clears);
        return b;
    };
    // Functions on the top row, then digits with the operators beside them.
    const char* const macros[] = {"C", "CE", "(", ")", "M", "MR", "+/-", "="};
    const int macroKeys[] = {Clear, ClearAll, Open, Close, Memory, MemoryRecall, Negate, Equals};
    for (int i = 0; i < 8; ++i) {
        QPushButton* b = make(QString::fromLatin1(macros[i]), QStringLiteral("Macros_%1").arg(i), macroKeys[i], true);
        grid->addWidget(b, i / 4, i % 4);
        if (i == 4) b->setToolTip(QStringLiteral("Memory"));
        if (i == 5) b->setToolTip(QStringLiteral("Memory Reset"));
    }
    // 10 stands for the "00" key, and -1 leaves its cell free for the point, placed below at row
    // 5, column 2.
    const int digitRows[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0, 10, -1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int d = digitRows[r][c];
            if (d < 0) continue;
            const QString caption = d == 10 ? QStringLiteral("00") : QString::number(d);
            grid->addWidget(make(caption, QStringLiteral("Digit_%1").arg(d), d == 10 ? Digit00 : Digit0 + d, true), r + 2, c);
        }
    }
    grid->addWidget(make(QStringLiteral("."), QStringLiteral("Point"), Point, false), 5, 2);
    const char* const ops[] = {"+", "-", "*", "/", "%"};
    const int opKeys[] = {Plus, Minus, Times, Divide, Percent};
    for (int i = 0; i < 5; ++i) {
        QPushButton* b = make(QString::fromLatin1(ops[i]), QStringLiteral("Operator_%1").arg(i), opKeys[i], false);
        if (i < 4) grid->addWidget(b, i + 2, 3);
        else grid->addWidget(b, 6, 3);
    }
    auto* off = make(QStringLiteral("OFF"), QStringLiteral("Cancel"), Off, false);
    auto* select = make(QStringLiteral("&Select"), QStringLiteral("Select"), Select, false);
    select->setToolTip(QStringLiteral("Select this Value"));
    grid->addWidget(off, 6, 0);
    grid->addWidget(select, 6, 1, 1, 2);
    m_op.fill(NoOperator);
}

// A mouse press raises m_mouse before the click arrives, so the click can tell where it came from.
// With clearsMouseFlag the flag drops after the action; the point, the operators, OFF and Select
// leave it raised.
void Calc::addButton(QPushButton* button, int key, bool clearsMouseFlag) {
    // The form takes every key itself; the buttons only answer the mouse.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    connect(button, &QPushButton::pressed, this, [this] { m_mouse = true; });
    connect(button, &QPushButton::clicked, this, [this, key, clearsMouseFlag] {
        if (!m_mouse) {
            // A click that no mouse press started (a default or cancel button reached by a key)
            // acts as "=".
            act(Equals);
            return;
        }
        act(key);
        if (clearsMouseFlag) m_mouse = false;
    });
}

QString Calc::display() const { return m_result->text(); }

double Calc::displayValue() const { return leadingNumber(m_result->text()); }

void Calc::setDisplay(const QString& text) { m_result->setText(text); }

double Calc::CalcRes(double a, double v, int op) {
    switch (op) {
    case 0: return a + v;
    case 1: return a - v;
    case 2: return a * v;
    case 3:
    case 4:
        if (v == 0) {
            kz::seams::messageBox(QStringLiteral("Divide by zero"), QStringLiteral("[Calculator] ERROR"),
                                  kz::mb::OkOnly | kz::mb::Question);
            return 0;
        }
        // fmod keeps fractions and the sign of a: 7.5 and 2 give 1.5, -7 and 3 give -1.
        return op == 3 ? a / v : std::fmod(a, v);
    default: return v;
    }
}

// Uses the operator that was waiting, not the one just pressed: in 2 + 3 * 4 = the "+" stores 2,
// the "*" makes it 5 and "=" gives 20. The display is left to the caller.
void Calc::apply() { m_acc[m_level] = CalcRes(m_acc[m_level], displayValue(), m_op[m_level]); }

void Calc::act(int key) {
    if (key >= Digit0 && key <= Digit0 + 9) {
        const QString d = QString::number(key - Digit0);
        // In these states the shown text is no entry in progress, so the digit replaces it. A 0
        // leaves state 1 and is replaced in turn: 0, 0, 7 shows "7".
        if (m_state < 2 || m_state == 4) {
            setDisplay(d);
            m_state = key == Digit0 ? 1 : 2;
        } else {
            setDisplay(display() + d);
        }
        return;
    }
    switch (key) {
    case Digit00:
        if (m_state == 2 || m_state == 3) setDisplay(display() + QStringLiteral("00"));
        break;
    case Point:
        if (m_state == 0 || m_state == 1) setDisplay(QStringLiteral("0."));
        else if (m_state == 2) setDisplay(display() + QLatin1Char('.'));
        m_state = 3;
        break;
    case Plus:
    case Minus:
    case Times:
    case Divide:
        // State 0 means no operand since the last operator, so a second operator only replaces the
        // first: 5 + * 3 = gives 15.
        if (m_state > 0) {
            apply();
            setDisplay(numberText(m_acc[m_level]));
        }
        // Plus to Divide follow one another in the enum, which yields the operator numbers 0 to 3
        // of CalcRes().
        m_op[m_level] = key - Plus;
        m_state = 0;
        break;
    case Percent:
        // The percentage of the accumulator becomes the operand and the pending operator stays:
        // 200 + 10 % shows 20, and "=" then gives 220.
        setDisplay(numberText(m_acc[m_level] * displayValue() / 100));
        break;
    case Backspace:
        if (m_state >= 2 && m_state <= 4) {
            QString t = display();
            // With the point gone the entry is an integer part again and can take a new point.
            if (t.endsWith(QLatin1Char('.'))) m_state = 2;
            t.chop(1);
            if (t.isEmpty() || t == QLatin1String("0")) {
                t = QStringLiteral("0");
                m_state = 1;
            }
            setDisplay(t);
        }
        break;
    case Clear:
        // The accumulator, the pending operator and the open parentheses stay. State 1 counts as
        // an operand, so the next operator works with this 0.
        setDisplay(QStringLiteral("0"));
        m_state = 1;
        break;
    case ClearAll:
        // The memory survives. Operator 0 on an accumulator of 0 lets the next number through
        // unchanged.
        m_level = 0;
        m_acc[0] = 0;
        m_op[0] = 0;
        setDisplay(QStringLiteral("0"));
        m_state = 0;
        break;
    case Open:
        // The arrays have 11 slots, 0 for the outermost level and 1 to 10 for parentheses, so the
        // test must precede the increment.
        if (m_level >= 10) {
            kz::seams::messageBox(QStringLiteral("Only 10 levels suportted"));
            break;
        }
        ++m_level;
        m_acc[m_level] = 0;
        m_op[m_level] = NoOperator;
        setDisplay(QStringLiteral("("));
        m_state = 0;
        break;
    case Close:
        if (m_level > 0) {
            // The inner result reaches the outer level through the display: in 2 * ( 3 + 4 ) =
            // level 1 shows 7, level 0 still holds 2 and its "*", and "=" gives 14.
            apply();
            setDisplay(numberText(m_acc[m_level]));
            --m_level;
            m_state = 4;
        }
        break;
    case Memory:
        m_memory = numberText(displayValue());
        break;
    case MemoryRecall:
        setDisplay(m_memory);
        m_state = 4;
        break;
    case Negate:
        setDisplay(numberText(-displayValue()));
        m_state = 4;
        break;
    case Equals:
        // Applied whatever the state, so 5 + = takes the displayed 5 again and gives 10. Only the
        // current level is worked out; open parentheses stay open.
        apply();
        setDisplay(numberText(m_acc[m_level]));
        m_op[m_level] = NoOperator;
        m_state = 4;
        break;
    case Select:
        m_cancelled = false;
        // Hiding the dialog ends exec() in Prompt(). No pending operation is completed: 2 + 3 and
        // then Select hands back 3.
        hide();
        break;
    case Off:
        m_cancelled = true;
        hide();
        break;
    default:
        break;
    }
}

void Calc::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    const QString t = event->text();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        act(Equals);
        m_mouse = false;
    } else if (k == Qt::Key_Escape) {
        // Esc clears the entry and then, reaching the cancel button with no mouse click behind
        // it, acts as "=": the pending operation is completed with 0.
        act(Clear);
        m_mouse = false;
        // 8 + 5 and Esc shows 8, while 8 * 5 and Esc shows 0.
        act(Equals);
    } else if (k == Qt::Key_Backspace) {
        act(Backspace);
    } else if (t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9')) {
        act(Digit0 + (t[0].unicode() - '0'));
    } else if (t == QLatin1String(":")) {
        act(Digit00);
    } else if (t == QLatin1String(".")) {
        act(Point);
    } else if (t == QLatin1String("+")) {
        act(Plus);
    } else if (t == QLatin1String("-")) {
        act(Minus);
    } else if (t == QLatin1String("*")) {
        act(Times);
    } else if (t == QLatin1String("/")) {
        act(Divide);
    } else if (t == QLatin1String("%")) {
        act(Percent);
    }
    // Unknown keys end here too. Passed on to QDialog, Esc would close the calculator.
    event->accept();
}

void Calc::closeEvent(QCloseEvent* event) {
    // Closed from its title bar: left without a value, as "OFF".
    m_cancelled = true;
    QDialog::closeEvent(event);
}

void Calc::Prompt(double& valor) {
    m_level = 0;
    m_state = 0;
    m_acc.fill(0);
    m_op.fill(NoOperator);
    m_memory = numberText(valor);
    setDisplay(QStringLiteral("0"));
    m_mouse = false;
    m_cancelled = false;
    exec();
    // A cancelled run leaves valor exactly as it came, without a trip through the display's text.
    if (!m_cancelled) valor = displayValue();
}

namespace KZCALC_MOD {

double ShowCalculator(const QString& value, const kz::NumberReading& reading, QWidget* control) {
    return ShowCalculator(kz::heldNumber(value, reading), control);
}

double ShowCalculator(double value, QWidget*) {
    PromptCalculator(value);
    // A result past every number ("inf", or "nan" from one) is past the box's bound as much as a
    // number past its type is: the box gives its bound, with the beep, never 0.
    if (std::isnan(value) || value == std::numeric_limits<double>::infinity()) return std::numeric_limits<double>::max();
    if (value == -std::numeric_limits<double>::infinity()) return std::numeric_limits<double>::lowest();
    return value;
}

void PromptCalculator(double& value) {
    // The dialog lives for this one call, so no memory or pending operation carries over to the
    // next.
    Calc calc(QApplication::activeWindow());
    calc.Prompt(value);
}

}  // namespace KZCALC_MOD
