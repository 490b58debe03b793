#include "runtime/core/kz_locfu_mod.h"

#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_seams.h"

namespace KZ_LOCFU_MOD {

int16_t ErrorNumber = 0;
QString ErrorText;
std::function<void()> BeforeEnd = [] {};

void ShowMessage(const QString& prompt, int buttons) { kz::seams::messageBox(prompt, QString(), buttons); }

void EndProgram() {
    if (BeforeEnd) BeforeEnd();
    kz::fatalEnd(1);
}

int16_t HandleObjectError(int16_t& outCode, const kz::KzError* current) {
    int n = 0;
    if (current && current->number() != 0) {
        ErrorNumber = static_cast<int16_t>(current->number());
        if (ErrorText.isEmpty()) ErrorText = current->description();
        // Numbers beyond 16 bits (raised by outside components) are handled whole.
        n = current->number();
    } else {
        n = ErrorNumber;
    }
    outCode = static_cast<int16_t>(n);
    // An error raised by the events run during a wait for the server is told after the wait: a
    // box opened inside it would hold the wait for as long as the box is open. The program's end
    // is not put off.
    const auto shown = [&](const QString& text, int buttons) {
        if (kz::insideAWait()) kz::tellAfterTheWait([text, buttons] { ShowMessage(text, buttons); });
        else ShowMessage(text, buttons);
        ErrorText.clear();
        return static_cast<int16_t>(n);
    };
    if (n == 0) {
        ErrorText.clear();
        return 0;
    }
    if (n == kz::err::PathNotFound || n == kz::err::InvalidPicture) {
        ErrorText.clear();
        outCode = -10;
        return -11;
    }
    if (n == kz::err::DuplicateKey) return shown(QStringLiteral("Ja existe o registro"), kz::mb::OkOnly);
    if (n == 2004) return shown(QStringLiteral("Transaction Log Is Full, must commit or rollback"), kz::mb::YesNo);
    if (n == 3197)
        return shown(QStringLiteral("Os dados foram modificados por outro\nRejeitar modificações"), kz::mb::YesNo);
    if (n == kz::err::Database) {
        ShowMessage(ErrorText, kz::mb::OkOnly);
        EndProgram();
    }
    // A row another station holds is told as the windows' own checks tell it, whichever
    // statement met it.
    if (n == kz::err::RowInUse) return shown(ErrorText, kz::mb::OkOnly | kz::mb::Exclamation);
    if (n >= 1001 && n <= 1200) return shown(ErrorText, kz::mb::OkOnly);
    const QString number = n >= 0 ? QStringLiteral(" %1").arg(n) : QString::number(n);
    return shown(QStringLiteral("Error No. ") + number + QStringLiteral(" : ") + ErrorText, kz::mb::OkOnly);
}

}  // namespace KZ_LOCFU_MOD

namespace kz {

int16_t trap(const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const KzError& e) {
        KZ_LOCFU_MOD::ErrorText = e.description();
        int16_t code = 0;
        KZ_LOCFU_MOD::HandleObjectError(code, &e);
        return code;
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        // An unexpected fault of our own code: reported like any other run-time error.
        KzError err(5, QString::fromUtf8(e.what()));
        KZ_LOCFU_MOD::ErrorText = err.description();
        int16_t code = 0;
        KZ_LOCFU_MOD::HandleObjectError(code, &err);
        return code;
    }
}

}  // namespace kz
