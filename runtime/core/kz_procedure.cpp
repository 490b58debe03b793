#include "runtime/kz_procedure.h"

#include "runtime/kz_axfun.h"

namespace kz {

void Procedure::EndCall() { KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer); }

}  // namespace kz
