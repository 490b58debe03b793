#pragma once
// Holds WCADWKP09.
// The taxpayer report panel "Cadastros/Rel.Contribuintes": the clerk chooses a fiscal group and
// prints the list of the municipality's active taxpayers of that group, as often as asked, until
// the panel is closed.
#include "runtime/ui/kz_dccombo.h"
#include "runtime/ui/kz_workpanel.h"

#include <QString>
#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;

class WCADWKP09 : public kz::WorkPanel {
    Q_OBJECT
public:
    // Opens the panel modally (municipality code) and returns when it has closed; at once when
    // it is shown already.
    static int16_t KZObjDsp(const QString& prf_cod);

    WCADWKP09();

protected:
    void kz_Init_all() override;
    void ConstantsStep() override;   // SAV0D2
    void StartEvent() override;      // U12V0D2
    void DisplayValues() override;   // DSV0D2
    void EnterEvent() override;      // U11V0D2
    void PanelUnload() override;

private:
    void FillGroups();
    void ReadGroup();

    QString m_prfCod;
    int16_t m_group = 0;
    QString m_groupText;
    QString m_programName;
    std::unique_ptr<KZDCJET> m_groups;

    QComboBox* m_combo = nullptr;
    QLabel* m_pgm = nullptr;
};
