#pragma once
// The panel of the form windows that work on a range of one taxpayer's printed forms: the
// taxpayer code box (with its "..." search and its check among the active support entities),
// one or two boxes of control numbers, and "Confirmar", "Renovar", "Fechar" on the bottom bar.
// When the check finds the taxpayer, every number box proposes the highest control number of the
// taxpayer's printed forms (a taxpayer without printed forms leaves the numbers as they were).
//
// A number box takes digits, ".", ",", "-" and control keys only, shows 8 digits with leading
// zeros and is read limited to 99999999; the right mouse button opens the calculator on it.
// "Renovar" shows the values again. The window itself decides what "Confirmar" does.
#include "declarations/taxpayer_code_panel.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <QVector>
#include <cstdint>

class QLabel;
class QLineEdit;

class FormRangePanel : public TaxpayerCodePanel {
    Q_OBJECT
protected:
    struct Layout {
        QString name;        // object name: owner of the printed-forms statement
        QString caption;
        QString program;     // shown on the bottom bar
        // The taxpayer search that "..." opens: (municipality, code in and out).
        int16_t (*search)(const QString&, QString&) = nullptr;
        QString printedCursor;
        int left = 0;        // x of the taxpayer label (twips); the code, "..." and name follow it
        QString rangeCaption;
        QRect rangeLabel;    // twips
    };
    explicit FormRangePanel(const Layout& layout);

    // Opens the panel of that class modally and returns 0 when it has closed (at once when one of
    // that name is shown already, which comes to the front).
    template <typename Panel>
    static int16_t Open(const QString& name, const QString& prf_cod, const QString& prf_nom) {
        if (RaiseIfShown(name)) return 0;
        Panel w;
        w.Display([&] {
            w.m_prfCod = prf_cod;
            w.m_prfNom = prf_nom;
        });
        return 0;
    }

    // Adds a control-number box at rect (twips); its number is number(i), i counting from 0 in
    // the order of adding.
    QLineEdit* AddNumberBox(const QString& control, const QRect& rect);
    int32_t number(int i) const { return m_numbers.value(i); }
    // A label of the panel's own, centred, in the points given.
    QLabel* AddCentredLabel(const QString& control, const QString& text, const QRect& rect, double points);

    void kz_Init_all() override;
    void StartEvent() override;
    void DisplayValues() override;
    void OpenTaxpayerSearch(QString& code) override;
    void TaxpayerFound() override;

    QString m_prfNom;

private:
    void ReadNumber(int i);

    Layout m_layout;
    kz::Stmt m_printed;
    QVector<int32_t> m_numbers;
    QVector<QLineEdit*> m_boxes;
    QLabel* m_pgm = nullptr;
};
