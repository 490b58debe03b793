#pragma once
// String encipherment: the class KZCrypt over our cipher layer (AES-128-CBC, a random IV per text,
// the result written as base64 of IV and ciphertext) and its helper module KZCryptS, which the
// value store and everything else call. The two keys of the system are settings, never source:
// section "KZCrypt" of the program's INI, keys "ValueStoreKey" and "ClassKey", 32 hexadecimal
// characters each, the same in every program.
#include <QString>
#include <cstdint>

class KZCrypt {
public:
    // Text form of the enciphered text: 2 gives hexadecimal, anything else base64.
    int16_t EncodeFormat = 1;
    // Byte form of the plain text: 3 gives UTF-8, anything else Latin-1.
    int16_t PlainFormat = 3;
    // Appends (and on deciphering checks) a six-digit checksum suffix to the plain text.
    bool UseCheckSum = false;

    // Makes the key the one the next calls use. A trimmed key of 32 characters is used as it is
    // and "" is returned; any other key is replaced by a newly generated one, which is returned.
    // A key of 32 characters that is not hexadecimal leaves the class unable to encipher.
    QString InitEncript(const QString& key);
    // The web variant: the key comes from a session cookie, which a desktop program does not have.
    // Returns -1 when the cookie is required and empty, else initialises (a new key) and returns 0.
    int16_t InitEncriptWEB(bool cookieRequired, const QString& cookieName);
    // Enciphers the trimmed text. "" when the class has no usable key.
    QString Encript(const QString& text);
    // Deciphers; plain gets the trimmed plain text. Returns 0, or -1 (plain "") when the text does
    // not decipher under the key or its checksum does not match. An empty text gives "" and 0.
    int16_t Decript(const QString& enciphered, QString& plain);

    // The class key of the system (two accessors, as callers know them) and the session cookie name.
    QString ClassKey() const;
    QString LibraryKey() const;
    QString SessionCookieName() const { return QStringLiteral("KZ_SESSION_ID"); }

private:
    QByteArray toBytes(const QString& text) const;
    QString fromBytes(const QByteArray& bytes) const;
    QString checksumSuffix(const QString& text) const;

    QByteArray m_key;  // empty: no usable key
};

namespace KZCryptS {

// Reads both keys from the program's INI and keeps them. When one is missing or is not 32
// hexadecimal characters, tells the user which and where, and ends the program. Every program
// calls it at start; the first use of a key calls it too.
void RequireKeys();
// Sets the keys directly (tests, tools). Invalid keys are kept as they are and fail on use.
void SetKeys(const QString& valueStoreKey, const QString& classKey);
// Forgets the keys, so the next use reads the INI again.
void ClearKeys();
QString ValueStoreKey();
QString ClassKey();

// The one object that serves the whole program.
KZCrypt& Object();

// Enciphers with the key: base64, UTF-8, no checksum, the class initialised with the key first.
QString EncryptWithKey(const QString& text, const QString& key);
// The plain text, or "" when it does not decipher; status (when given) gets 0 or -1.
QString DecryptWithKey(const QString& enciphered, const QString& key, int16_t* status = nullptr);

// The same formats with the checksum on, under the key of the last initialisation.
QString EncryptWithChecksum(const QString& text);
QString DecryptWithChecksum(const QString& enciphered, int16_t& status);

// Key, formats and checksum given by the caller.
QString EncryptWithOptions(const QString& text, const QString& key, int16_t encodeFormat, int16_t plainFormat,
                           bool useCheckSum);
QString DecryptWithOptions(const QString& enciphered, const QString& key, int16_t encodeFormat,
                           int16_t plainFormat, bool useCheckSum);

// Site texts: checksum on; a non-zero flag uses the class key, 0 the web variant with its cookie.
QString EncryptSiteText(const QString& text, int16_t useClassKey);
// "" for an empty text or when the web variant fails.
QString DecryptSiteText(const QString& enciphered, int16_t useClassKey);

// KZCrypt.InitEncript on the program's object.
QString InitKey(const QString& key);
// The session cookie's value: always empty in a desktop program.
QString SessionCookie();
// Deciphers the module's text variable (nothing sets it, so the result is "").
extern QString ModuleText;
QString DecryptModuleText();

}  // namespace KZCryptS
