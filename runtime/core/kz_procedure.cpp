/*
 * Ends a procedure's call by handing the saved pointer to SetMousePointer.
 */
#include "runtime/core/kz_procedure.h"

#include "runtime/core/kz_axfun_screen.h"

namespace kz {

void Procedure::EndCall() { KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer); }

}  // namespace kz
