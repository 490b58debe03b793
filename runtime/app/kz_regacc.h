#pragma once
// Registry-style values by full key path ("HKEY_CURRENT_USER\Software\...\Name"), kept in a
// per-user settings file, as there is no registry here.
#include <QString>
#include <QVariant>

class KZRegAcc {
public:
    // The value, "" when it cannot be read (a number reads as its decimal text).
    QString ReadRegKey(const QString& sKey);
    // Writes a text as a text value and anything else as a 32-bit number; 0 on success.
    int WriteRegKey(const QString& sKey, const QVariant& vValue);
    // Creates (or opens) the key; 0 on success. There is no handle to keep: it is 0.
    int CreateRegKeyNoCl(const QString& sKey, qintptr& keyHandle);
    int CreateRegKey(const QString& sKey);

    // The value of a name under a root ("HKEY_LOCAL_MACHINE", ...) and key; invalid when absent.
    static QVariant readValue(const QString& root, const QString& keyPath, const QString& valueName);
    // The settings file; tests point it elsewhere.
    static QString settingsFile();
    static void setSettingsFile(const QString& path);

    static constexpr int Success = 0;
    static constexpr int NotFound = 2;
    static constexpr int InvalidKey = 87;
};
