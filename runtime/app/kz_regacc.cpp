/*
 * Keeps registry-style values in an INI file through QSettings. The text paths are cut by split
 * into a group and a value name, which reading and writing then use on a QSettings object opened
 * for that one call. readValue skips split and takes the parts separately. The calls share only
 * the file path, which setSettingsFile can replace.
 */
#include "runtime/app/kz_regacc.h"

#include "runtime/core/kz_seams.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

// Empty means no override, so settingsFile falls back to the per-user path.
QString& fileOverride() {
    static QString f;
    return f;
}

struct KeyPath {
    QString group;  // root and key, "/" between the parts
    QString name;   // the value's name ("@" for the key's default value)
};

const char* const roots[] = {"HKEY_CLASSES_ROOT\\", "HKEY_CURRENT_USER\\", "HKEY_LOCAL_MACHINE\\", "HKEY_USERS\\"};

// QSettings nests groups on "/", so backslashes are turned; trailing ones go, and a root with an
// empty key becomes the root alone.
QString groupOf(const QString& root, const QString& key) {
    QString g = root + QLatin1Char('/') + key;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (g.endsWith(QLatin1Char('/'))) g.chop(1);
    return g;
}

// Splits a full path into root, key and value name; false (reported) when it is no key path.
bool split(const QString& full, KeyPath& out) {
    const QString t = full.trimmed();
    for (const char* r : roots) {
        const QString root = QString::fromLatin1(r);
        // The root matches in any case but is stored in capitals; the rest keeps its case.
        if (!t.toUpper().startsWith(root)) continue;
        const QString rest = t.mid(root.size());
        const int last = rest.lastIndexOf(QLatin1Char('\\'));
        // A name directly under a root, as in "HKEY_USERS\Name", is refused.
        if (last < 0) break;
        out.group = groupOf(root.chopped(1), rest.left(last));
        out.name = rest.mid(last + 1);
        if (out.name.isEmpty()) out.name = QStringLiteral("@");
        return true;
    }
    kz::seams::messageBox(QStringLiteral("Invalid Registry Key"));
    return false;
}

}  // namespace

QString KZRegAcc::settingsFile() {
    if (!fileOverride().isEmpty()) return fileOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quorvia/registry.ini");
}

void KZRegAcc::setSettingsFile(const QString& path) { fileOverride() = path; }

QVariant KZRegAcc::readValue(const QString& root, const QString& keyPath, const QString& valueName) {
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.beginGroup(groupOf(root, keyPath));
    return s.value(valueName.isEmpty() ? QStringLiteral("@") : valueName);
}

QString KZRegAcc::ReadRegKey(const QString& sKey) {
    KeyPath k;
    if (!split(sKey, k)) return {};
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.beginGroup(k.group);
    return s.value(k.name).toString();
}

int KZRegAcc::WriteRegKey(const QString& sKey, const QVariant& vValue) {
    KeyPath k;
    if (!split(sKey, k)) return InvalidKey;
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.beginGroup(k.group);
    if (vValue.typeId() == QMetaType::QString) s.setValue(k.name, vValue.toString());
    else s.setValue(k.name, static_cast<int>(vValue.toLongLong()));
    s.endGroup();
    // QSettings writes late, so a file error shows in status only after this sync.
    s.sync();
    return s.status() == QSettings::NoError ? Success : NotFound;
}

int KZRegAcc::CreateRegKeyNoCl(const QString& sKey, qintptr& keyHandle) {
    keyHandle = 0;
    KeyPath k;
    // The added backslash makes the whole path the key, with "@" as name; nothing is written.
    return split(sKey + QStringLiteral("\\"), k) ? Success : InvalidKey;
}

int KZRegAcc::CreateRegKey(const QString& sKey) {
    qintptr h = 0;
    return CreateRegKeyNoCl(sKey, h);
}
