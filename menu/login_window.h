#pragma once
// Holds WWKP00WEB.
// The login window: a user code and a password, looked up among the users of the central
// database; the master access code opens the activation of a municipality instead. One try.
#include "runtime/ui/kz_workpanel.h"

#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class WWKP00WEB : public kz::WorkPanel {
    Q_OBJECT
public:
    // Opens the window modally and returns when it has closed. Back: the code typed, the user's
    // name, the municipality's code and name, and found (1 logged in, 0 not; unchanged when the
    // window was closed without "Confirmar").
    static int16_t KZObjDsp(int32_t& frAV5Usrw_co, QString& frAV17Usrw_n, QString& frAV15Prf_co,
                            QString& frAV16Prf_no, int16_t& frAV11Bfind);

    WWKP00WEB();

protected:
    void kz_Init_all() override;
    void ConstantsStep() override;  // SAV4G2
    void StartEvent() override;     // U12V4G2
    void DisplayValues() override;  // DSV4G2
    void EnterEvent() override;     // U11V4G2

private:
    // Reads the user code limited to six digits and shows it with its picture.
    void ReadUserCode();
    void ReadPassword();

    // Parameters, copied in when the window opens and back when it has closed.
    int32_t m_frUsrwCo = 0;
    QString m_frUsrwNome, m_frPrfCod, m_frPrfNom;
    int16_t m_frFound = 0;
    // Variables of the window.
    int32_t m_userCode = 0;
    QString m_password;
    QString m_masterCode;
    QString m_programLabel;

    QLabel* m_barra = nullptr;
    QLabel* m_pgm = nullptr;
    QLineEdit* m_edtUser = nullptr;
    QLineEdit* m_edtPassword = nullptr;
    QPushButton* m_btnEnter = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
