#pragma once
// The pocket calculator that every numeric field opens on a right click: the field's value goes
// into its memory, the user calculates (operators from left to right, nested parentheses up to
// 10 levels) and "&Select" hands the displayed number back.
#include "runtime/text/kz_typednumber.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QAbstractButton;
class QLabel;
class QPushButton;

class Calc : public QDialog {
    Q_OBJECT
public:
    explicit Calc(QWidget* parent = nullptr);

    // Opens the calculator modally with the value in its memory; the value becomes the
    // displayed number unless the calculator was left with "OFF".
    void Prompt(double& valor);
    // a + v, a - v, a * v, a / v or the remainder of a / v by the operator 0 to 4; any other
    // operator gives v. Dividing by zero says so and gives 0.
    static double CalcRes(double accumulator, double value, int op);

    // The display's text and number.
    QString display() const;
    double displayValue() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum Key { Digit0 = 0, Digit00 = 10, Point = 20, Plus, Minus, Times, Divide, Percent, Clear, ClearAll, Open,
               Close, Memory, MemoryRecall, Negate, Equals, Backspace, Select, Off };
    void act(int key);
    void apply();
    void setDisplay(const QString& text);
    void addButton(QPushButton* button, int key, bool clearsMouseFlag);

    QLabel* m_result = nullptr;
    int m_state = 0;  // 0 after an operator, 1 cleared, 2 integer part, 3 decimals, 4 a result
    int m_level = 0;
    std::array<double, 11> m_acc{};
    std::array<int, 11> m_op{};
    QString m_memory;
    bool m_cancelled = false;
    bool m_mouse = false;
};

namespace KZCALC_MOD {

// The value through the calculator, back. A box's text is read as the box reads a typed number
// (kz::heldNumber): a text that is no number opens the calculator on 0.
double ShowCalculator(const QString& value, const kz::NumberReading& reading, QWidget* control = nullptr);
double ShowCalculator(double value, QWidget* control = nullptr);
void PromptCalculator(double& value);

}  // namespace KZCALC_MOD
