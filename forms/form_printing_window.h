#pragma once
// WFRMWKP04 "Formulários/Impressão": the municipality's released forms not yet printed, with the
// name of each form's taxpayer, from which the forms go to the printer. "Confirmar" (Enter, a
// double click) asks whether the printer is ready and then starts the form print program of the
// municipality's print model and waits for it (the program prints the leading forms of one
// taxpayer and marks them printed); the window then closes. "RE-Impressão" opens the release of
// printed forms (WFRMWKP11) and loads the list again. F1 on the grid opens the window's help page.
#include "runtime/frames/kz_listdesc.h"

#include <QString>
#include <cstdint>

struct WFRMWKP04 {
    // Shows the window modally and returns 0 when it has closed (at once when it is shown
    // already). The user code is kept and not used.
    static int16_t KZObjDsp(const QString& prf_cod, const QString& prf_nom, const QString& usr_cod);
    static const kz::ListDesc& Desc();
};
