/*
 * Builds the small About dialog by hand and keeps track of the one on screen. KZObjDsp is the way
 * in: it brings a visible dialog to the front or creates a new one, and remembers it in a guarded
 * pointer shared with current(). The dialog deletes itself when closed, which empties that
 * pointer. A static initialiser registers KZObjDsp under the window's name, so it can also be
 * opened by name. GetKeyValue stands apart from the window and touches none of its state.
 */
#include "runtime/ui/wkzabout.h"

#include "runtime/app/kz_disp_mod.h"
#include "runtime/app/kz_regacc.h"
#include "runtime/core/kz_seams.h"
#include "runtime/ui/kz_fit.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
// A QPointer becomes null by itself once the dialog is deleted, so the callers need no clean-up on
// close.
QPointer<WKZABOUT>& shown() {
    static QPointer<WKZABOUT> w;
    return w;
}

// Geometry in twips, at 15 twips per pixel.
QRect twips(int x, int y, int w, int h) { return QRect(x / 15, y / 15, w / 15, h / 15); }

QString programVersion() {
    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) parts = {QStringLiteral("1")};
    while (parts.size() < 3) parts << QStringLiteral("0");
    return parts.mid(0, 3).join(QLatin1Char('.'));
}
}  // namespace

WKZABOUT::WKZABOUT(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                                        Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("WKZABOUT"));
    setWindowTitle(QStringLiteral("Sobre"));
    // Nobody else deletes the dialog: KZObjDsp creates it with new and lets go of it, so closing
    // has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(5655 / 15, 3525 / 15);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->move(150 / 15, 270 / 15);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        picture->setPixmap(icon.pixmap(32, 32));
        picture->adjustSize();
    }
    auto* title = new QLabel(kz::seams::programTitle(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setGeometry(twips(990, 240, 3945, 480));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    auto* version = new QLabel(QStringLiteral("Version ") + programVersion(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setGeometry(twips(1050, 780, 3885, 225));
    auto* description = new QLabel(this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setGeometry(twips(1050, 1125, 3885, 600));
    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(twips(100, 1845, 5455, 30));
    auto* disclaimer = new QLabel(QStringLiteral("Gerado por"), this);
    disclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    disclaimer->move(330 / 15, 2085 / 15);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->move(1635 / 15, 2445 / 15);

    auto* ok = new QPushButton(QStringLiteral("O&K"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(twips(4245, 2625, 1260, 345));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    auto* sysInfo = new QPushButton(QStringLiteral("&Info. de Sistema..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // The right edge is 284 + 83 = 367 pixels, the same as that of "O&K" (283 + 84). If the
    // caption needs 100 pixels, the left edge moves by 83 - 100 = -17 to 267 and the right edge
    // stays.
    sysInfo->setGeometry(twips(4260, 3075, 1245, 345));
    // The caption takes more room at the program's font than the button is given: the button
    // grows to the left, its right edge in line with "O&K" above it.
    if (const int needed = kz::buttonWidthForCaption(sysInfo); needed > sysInfo->width())
        sysInfo->setGeometry(sysInfo->geometry().adjusted(sysInfo->width() - needed, 0, 0, 0));
    connect(sysInfo, &QPushButton::clicked, this, &WKZABOUT::StartSysInfo);
}

int16_t WKZABOUT::KZObjDsp() {
    // Visibility is tested as well as the pointer, because a closed dialog is deleted only later
    // by the event loop. In between the pointer is still set but the dialog is hidden, and a new
    // one is created.
    if (shown() && shown()->isVisible()) {
        shown()->raise();
        shown()->activateWindow();
        return 0;
    }
    // Read before the new dialog is shown, since showing it changes the active window. Without an
    // active window the dialog has no owner and is left where the window system puts it.
    QWidget* owner = QApplication::activeWindow();
    auto* w = new WKZABOUT(owner);
    shown() = w;
    if (owner) w->move(owner->geometry().center() - w->rect().center());
    w->show();
    w->raise();
    w->activateWindow();
    return 0;
}

WKZABOUT* WKZABOUT::current() { return shown(); }

void WKZABOUT::StartSysInfo() {
    kz::seams::messageBox(QStringLiteral("Informação de Sistema não disponível"), QString(), kz::mb::OkOnly);
}

// The value is cleared first, so a key that cannot be read returns 0 with an empty text and never
// the caller's old content.
int16_t WKZABOUT::GetKeyValue(const QString& rootKey, const QString& keyPath, const QString& valueName, QString& value) {
    value.clear();
    const QVariant v = KZRegAcc::readValue(rootKey, keyPath, valueName);
    if (!v.isValid()) return 0;
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt) {
        // A double word: "&h" and the hexadecimal digits of its bytes, the last byte first.
        const uint32_t n = v.toUInt();
        value = QStringLiteral("&h");
        for (int b = 3; b >= 0; --b) value += QString::number((n >> (8 * b)) & 0xFF, 16).toUpper();
        return -1;
    }
    value = v.toString();
    return -1;
}

void WKZABOUT::Register() {
    KZ_DISP_MOD::CallableObjects::add(QStringLiteral("WKZABOUT"), [] { WKZABOUT::KZObjDsp(); });
}

namespace {
// The comma expression runs Register while the program's statics are set up and then yields true
// for the constant. No widget is created at that point, only the lambda is handed over.
const bool registered = (WKZABOUT::Register(), true);
}
