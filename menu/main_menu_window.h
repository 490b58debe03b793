#pragma once
// Holds UQUORVIAWEB.
// The main menu window: it checks that the program is not older than the version the central
// database requires, records the program's identity in the value store, runs the login, shows
// the municipality and its oldest open competence, and then runs the commands of its menu and
// links until the user leaves.
#include "runtime/app/kz_shell.h"
#include "runtime/ui/kz_workpanel.h"

#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

// Whether a program version sorts before the required one. Dot-separated parts compare as
// numbers where both are digits and as text otherwise; a version that runs out of parts first
// sorts first. So "2.8.5" is older than "2.8.10" and "2.9", not older than "2.8" or "".
bool VersionIsOlder(const QString& programVersion, const QString& requiredVersion);

class UQUORVIAWEB : public kz::WorkPanel {
    Q_OBJECT
public:
    // Opens the window and returns when it has closed.
    static int16_t KZObjDsp();

    UQUORVIAWEB();

    // The web addresses of the public query pages and of the page that publishes new versions.
    static QString UpdateSiteUrl();
    static const QString& SintegraUrl();
    static const QString& CpfUrl();
    static const QString& CnpjUrl();

protected:
    void kz_Init_all() override;
    void StartEvent() override;     // U12V232
    void RefreshEvent() override;   // U13V232
    void DisplayValues() override;  // DSV232
    bool KeyDown(QKeyEvent* event) override;
    void MenuKeyHook(int key, Qt::KeyboardModifiers modifiers) override;
    bool BuildMenu(KZMenuBar& menuBar) override;
    void AddMenuEntries(KZMenuBar& menuBar) override;
    void BuildToolbar(KZToolBar& toolbar, QToolBar* control, KZImageList* images) override;
    // The commands of the menu ids; ids it does not know go to the main program's fallback.
    void MenuCommand(const QString& id) override;

private:
    void LoginStep();  // U14V232
    void Exit();       // U11V232
    void KZMb_Id_tdectrn07();
    void KZMb_Id_wfrmwkp04();
    void KZMb_Id_wfrmwkp11a();
    void KZMb_Id_testeimpressaonf();
    void KZMb_Id_entidades();
    void KZMb_Id_kzsetfrm();
    void OpenLink(const QString& url);

    // Identity and login.
    QString m_version, m_releaseDate, m_firmName, m_appName, m_requiredVersion;
    QString m_prfCod, m_prfNom, m_userCodeText, m_userName;
    int32_t m_userCode = 0;
    int16_t m_found = 0;
    int16_t m_cptAno = 0, m_cptMes = 0;
    int16_t m_quit = 0;
    // Commands.
    int16_t m_pendFound = 0;
    QString m_pendUsr;
    int16_t m_pendAno = 0, m_pendMes = 0;
    int32_t m_pendCtr = 0;
    int16_t m_printModel = 0;
    QString m_testProgram;
    int16_t m_printerReady = 0;
    QString m_access;
    clsKZShell m_shell;

    QLabel* m_prf = nullptr;
    QLineEdit* m_edtMes = nullptr;
    QLineEdit* m_edtAno = nullptr;
    QLineEdit* m_edtUser = nullptr;
    QLineEdit* m_edtVersion = nullptr;
    QLineEdit* m_edtDate = nullptr;
};
