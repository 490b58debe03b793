/*
 * Stateless stubs that can be called in any order.
 */
#include "runtime/ui/kz_winf.h"

namespace KZ_WINF {

int AnsiCharset() { return 0; }

// The pointer is never read, so null works.
void ApplyCharset(QWidget*) {}

}  // namespace KZ_WINF
