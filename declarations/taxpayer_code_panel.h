#pragma once
// A work panel with the taxpayer code box: the box for a taxpayer's CNPJ or CPF (typed letters
// upper-cased), its "..." button that opens the panel's taxpayer search on the code, and the box
// with the name found. Leaving the code box checks it: a code that is not blank is masked
// (99.999.999/9999-99 for 14 characters, else 999.999.999-99) and looked up among the
// municipality's active support entities; one that is not there says "Contribuinte não
// cadastrado!" and puts the focus back in the box, keeping the masked code (it blocks nothing).
//
// A panel derives from TaxpayerCodePanel instead of kz::WorkPanel, places the box with
// AddTaxpayerBox in its constructor, shows it in its DisplayValues with ShowTaxpayer, and gives
// its search in OpenTaxpayerSearch. Its values are m_prfCod (set by the panel's display entry),
// m_usrCnpj, m_usrRsocial and m_taxpayerFound. A panel that does more when the code is found
// (proposing numbers from the taxpayer's forms) does it in TaxpayerFound.
#include "runtime/ui/kz_workpanel.h"

#include <QRect>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class TaxpayerCodePanel : public kz::WorkPanel {
    Q_OBJECT
public:
    QLineEdit* TaxpayerCodeEdit() const { return m_codeEdit; }
    QLineEdit* TaxpayerNameEdit() const { return m_nameEdit; }
    QPushButton* TaxpayerSearchButton() const { return m_searchButton; }
    QLabel* TaxpayerLabel() const { return m_label; }

protected:
    explicit TaxpayerCodePanel(QWidget* parent = nullptr);

    // Where the box's parts lie, in twips, and how it behaves.
    struct TaxpayerBox {
        int16_t field = 0;        // the field number of the code box
        QString caption = QStringLiteral("Contribuinte");
        QRect label, code, search, name;
        QString searchControl = QStringLiteral("kzBtn14");
        // After a search: true moves the focus through the code box, so the returned code is
        // checked at once; false leaves the focus in the box, checked when the box is left.
        bool checkAfterSearch = false;
        bool nameLocked = true;   // the name is shown only
    };
    void AddTaxpayerBox(const TaxpayerBox& box);
    void SetTaxpayerCaption(const QString& caption);

    // The panel's taxpayer search on the code (in and out: the chosen code, or "" when it was
    // closed without a choice).
    virtual void OpenTaxpayerSearch(QString& code) = 0;
    // Runs after the check found the code among the active support entities.
    virtual void TaxpayerFound() {}

    // The check run when the code box is left (also callable by the panel).
    void TaxpayerCheck();
    // The "..." button's work.
    void TaxpayerSearch();
    // The code and the name, upper-cased, into their boxes.
    void ShowTaxpayer();
    void FocusTaxpayerCode();

    QString m_prfCod;
    QString m_usrCnpj;
    QString m_usrRsocial;
    int16_t m_taxpayerFound = 0;

private:
    void ReadTaxpayerCode();

    TaxpayerBox m_box;
    QLabel* m_label = nullptr;
    QLineEdit* m_codeEdit = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_searchButton = nullptr;
};
