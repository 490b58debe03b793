#pragma once
// Holds WDECWKP02.
// The competence-month panel, the one door to the declaration, stand-alone invoice and receipt
// windows: its caller names an option (0 to 14); the panel takes a taxpayer's CNPJ or CPF and a
// competence year and month, starting at the municipality's oldest open competence, and on
// "Confirmar" opens the window of that option with them, some options first preparing what
// the window needs. Option 3 (the stand-alone invoice, the one the main menu opens) reserves a
// form for the current month and closes; every other option leaves the panel open.
#include "declarations/taxpayer_code_panel.h"
#include "runtime/ui/kz_dccombo.h"

#include <QString>
#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;

class WDECWKP02 : public TaxpayerCodePanel {
    Q_OBJECT
public:
    // Opens the panel modally and returns when it has closed (at once when it is shown already).
    static int16_t KZObjDsp(const QString& prf_cod, const QString& prf_nom, int16_t option, const QString& access);

    WDECWKP02();

    // The caption of the taxpayer label, whether the competence can be chosen, the search that
    // "..." opens, and whether "Confirmar" needs a taxpayer code, by option.
    struct OptionRow {
        const char* caption;
        bool competenceOpen;
        const char* search;
        bool needsTaxpayer;
    };
    static OptionRow Option(int16_t option);

protected:
    void kz_Init_all() override;
    void ConstantsStep() override;   // SAV0S2
    void StartEvent() override;      // U13V0S2
    void DisplayValues() override;   // DSV0S2
    void EnterEvent() override;      // U11V0S2
    void PanelUnload() override;
    void OpenTaxpayerSearch(QString& code) override;

private:
    void FillLists();
    void ReadYear();
    void ReadMonth();
    void LockCompetence(bool locked);  // U16V0S2 / U17V0S2
    void Dispatch();
    void IssueInvoice();               // option 3

    QString m_prfNom, m_access, m_programName;
    int16_t m_option = 0;
    int16_t m_cptAno = 0, m_cptMes = 0;
    int16_t m_found = 0;
    int32_t m_nfCtr = 0;
    int16_t m_todayYear = 0, m_todayMonth = 0;

    QComboBox* m_year = nullptr;
    QComboBox* m_month = nullptr;
    QLabel* m_pgm = nullptr;
    std::unique_ptr<KZDCJET> m_years, m_months;
};
