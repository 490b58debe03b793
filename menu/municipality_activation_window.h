#pragma once
// Holds WWKPPRF2.
// The activation of a municipality: the user picks one of the municipalities of the central
// database and types its password (or the master access code); an accepted password runs the
// start-up data fix-up for it. One try.
#include "runtime/ui/kz_dccombo.h"
#include "runtime/ui/kz_workpanel.h"

#include <QString>
#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class WWKPPRF2 : public kz::WorkPanel {
    Q_OBJECT
public:
    // Opens the window modally and returns when it has closed. Back: the activated
    // municipality's code and name (unchanged unless activated) and the flag (1 activated, else 0).
    static int16_t KZObjDsp(QString& frAV12Prf_co, QString& frAV13Prf_no, int16_t& frAV16Bretor);

    WWKPPRF2();

protected:
    void kz_Init_all() override;
    void ConstantsStep() override;  // SAV4O2
    void StartEvent() override;     // U12V4O2
    void DisplayValues() override;  // DSV4O2
    void EnterEvent() override;     // U11V4O2
    void PanelUnload() override;

private:
    void FillList();
    void ReadList();
    void ReadPassword();
    void SelectCode();
    void MunicipalityChange();  // U13V4O2

    QString m_frPrfCod, m_frPrfNom;
    int16_t m_frFound = 0;
    QString m_code, m_name, m_storedPassword, m_password, m_programLabel;
    int16_t m_found = 0;

    QLabel* m_pgm = nullptr;
    QComboBox* m_list = nullptr;
    std::unique_ptr<KZDCCS> m_listData;  // the municipalities by name, keyed by their codes
    QLineEdit* m_edtName = nullptr;
    QLineEdit* m_edtPassword = nullptr;
};
