/*
 * Carries keys between the callers' typed variables and the general list window, which works with
 * variants. The key goes in as the first result and is overwritten only when Display returns true.
 */
#include "searches/list_entries.h"

#include "runtime/ui/bkzm_mod.h"
#include "runtime/frames/kz_listwindow.h"
#include "searches/search_targets.h"

namespace searches {

int16_t DisplayTextKey(const kz::ListDesc& desc, const QString& prf_cod, QString& key) {
    QVariantList results{key};
    if (kz::ListWindow::Display(desc, {prf_cod}, results)) key = results.value(0).toString();
    return 0;
}

int16_t DisplayCode(const kz::ListDesc& desc, const QVariantList& inputs, int32_t& key) {
    QVariantList results{key};
    if (kz::ListWindow::Display(desc, inputs, results)) key = results.value(0).toInt();
    return 0;
}

void OpenRegister(kz::ListWindow& list, const QString& registerName, const QString& access) {
    // The filters and the current row are saved before the register opens, as both are put back
    // from the variables afterwards.
    list.readFilters();
    list.rowToVariables();
    const QString prf_cod = list.input(0).toString();
    bool available = true;
    list.callWindow([&] {
        try {
            kz::callRegistered<searchtargets::RegisterWindow>(registerName, prf_cod, access);
        } catch (const kz::KzError& e) {
            // Only a register that is not there becomes a notice; other errors travel on to the
            // caller, and the restoring below is then skipped.
            if (e.number() != kz::err::NoSuchMethod) throw;
            available = false;
        }
    });
    if (!available) BKZM_MOD::ShowNotAvailable();
    list.variablesToRow();
    list.showFilters();
}

}  // namespace searches
