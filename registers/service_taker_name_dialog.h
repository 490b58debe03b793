#pragma once
// Holds WCADWKP10.
// The service-taker name dialog "Cadastros/Razão Social Tomador": asks the name and the postal
// code of a service taker that is not registered yet, and can open the postal-code register to
// add a missing postal code.
#include "runtime/ui/kz_workpanel.h"

#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class WCADWKP10 : public kz::WorkPanel {
    Q_OBJECT
public:
    // Opens the dialog modally (municipality code) and returns when it has closed, with the name
    // and postal code confirmed, or "" and 0 when it was closed without "Confirmar". While the
    // dialog is open already it returns at once and leaves both as they were.
    static int16_t KZObjDsp(const QString& prf_cod, QString& name, int32_t& cep_cod);

    WCADWKP10();

protected:
    void kz_Init_all() override;
    void ConstantsStep() override;  // SAV0E2
    void StartEvent() override;     // U13V0E2
    void RefreshEvent() override;   // U15V0E2
    void DisplayValues() override;  // DSV0E2
    void EnterEvent() override;     // U11V0E2
    bool KeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadName();
    void ReadPostalCode(const QString* typed = nullptr);
    void PostalCodeCheck();   // U14V0E2
    void RegisterPostalCode();  // U12V0E2
    void OpenCalculator();

    QString m_prfCod;
    QString m_nameEntry;
    int32_t m_cepEntry = 0;
    QString m_nameResult;
    int32_t m_cepResult = 0;
    QString m_programLabel;

    QLabel* m_pgm = nullptr;
    QLineEdit* m_edtName = nullptr;
    QLineEdit* m_edtCep = nullptr;
    QPushButton* m_btnRegister = nullptr;
    QPushButton* m_btnEnter = nullptr;
};
