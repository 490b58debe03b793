/*
 * Enciphers and deciphers texts with AES under a hexadecimal key. KZCrypt holds the key and the
 * format options: Encript trims, adds an optional checksum, enciphers and encodes, and Decript
 * undoes these steps in reverse. The functions of KZCryptS all work on one shared KZCrypt object,
 * so each sets the options again, and the key stays from one call to the next unless it is
 * replaced. The program's two fixed keys are read from the ini file when first needed.
 */
#include "runtime/app/kz_crypt.h"

#include "platform/crypto/aes_cipher.h"
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"

#include <QStringList>
#include <cctype>
#include <optional>

namespace {

// Blanks only, as the classic trim does: tabs and line ends belong to the text.
QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' ')) ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' ')) --e;
    // A text of blanks only gives an empty result, because both ends meet.
    return s.mid(b, e - b);
}

// Six hexadecimal digits, the 24 bits that checksumSuffix keeps.
constexpr int SuffixLength = 6;

// The loaded flag tells keys not yet read from keys that were set, whatever their text.
struct Keys {
    bool loaded = false;
    QString valueStore;
    QString classKey;
};
Keys& keys() {
    static Keys k;
    return k;
}

}  // namespace

// ---- KZCrypt -----------------------------------------------------------------------------------

QString KZCrypt::InitEncript(const QString& key) {
    // Returns an empty text when the given key has the right length, and otherwise the new key it
    // made, which the caller needs for deciphering later.
    const QString k = trimBlanks(key);
    if (k.size() == kzcrypto::KeyBytes * 2) {
        // A key of the right length with a character that is not hexadecimal leaves m_key empty;
        // Encript then returns nothing and Decript returns -1.
        m_key = kzcrypto::parseHexKey(k).value_or(QByteArray());
        return {};
    }
    const QString fresh = kzcrypto::newHexKey();
    m_key = kzcrypto::parseHexKey(fresh).value_or(QByteArray());
    return fresh;
}

int16_t KZCrypt::InitEncriptWEB(bool cookieRequired, const QString& cookieName) {
    const QString cookie = KZCryptS::SessionCookie();  // a desktop program has no session cookie
    Q_UNUSED(cookieName);
    // Leaves before InitEncript, so the key set earlier stays in place.
    if (cookie.isEmpty() && cookieRequired) return -1;
    InitEncript(cookie);  // an empty cookie gives a new key; storing it back has nowhere to go
    return 0;
}

// Format 3 is UTF-8 and any other value Latin-1, which cannot hold characters beyond its own
// range. fromBytes must use the same format.
QByteArray KZCrypt::toBytes(const QString& text) const {
    return PlainFormat == 3 ? text.toUtf8() : text.toLatin1();
}

QString KZCrypt::fromBytes(const QByteArray& bytes) const {
    return PlainFormat == 3 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QString KZCrypt::checksumSuffix(const QString& text) const {
    const QByteArray classKey = kzcrypto::parseHexKey(KZCryptS::ClassKey()).value_or(QByteArray());
    // The added constant has only zeros in its low 24 bits, so the mask below removes it again. A
    // checksum of 0x1A2B gives "001A2B".
    const uint64_t sum = uint64_t(kzcrypto::checksum(classKey, toBytes(text))) + 0xF000000ULL;
    return QString::number(sum & 0xFFFFFF, 16).toUpper().rightJustified(SuffixLength, QLatin1Char('0'));
}

QString KZCrypt::Encript(const QString& text) {
    if (m_key.isEmpty()) return {};
    QString plain = trimBlanks(text);
    // The checksum covers the trimmed text, as Decript also trims before it compares.
    if (UseCheckSum) plain += checksumSuffix(plain);
    const QByteArray cipher = kzcrypto::encrypt(m_key, toBytes(plain));
    if (cipher.isEmpty()) return {};
    return QString::fromLatin1(EncodeFormat == 2 ? cipher.toHex().toUpper() : cipher.toBase64());
}

// Returns 0 on success and -1 on failure. The result is cleared first and filled only at the end,
// so a failure never leaves a partial text. Empty input counts as success.
int16_t KZCrypt::Decript(const QString& enciphered, QString& plain) {
    plain.clear();
    const QString s = trimBlanks(enciphered);
    if (s.isEmpty()) return 0;
    if (m_key.isEmpty()) return -1;
    QByteArray raw;
    if (EncodeFormat == 2) {
        if (s.size() % 2 != 0) return -1;
        // QByteArray::fromHex skips characters that are not hexadecimal, so they have to be
        // refused beforehand.
        for (QChar c : s)
            if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1()))) return -1;
        raw = QByteArray::fromHex(s.toLatin1());
    } else {
        auto decoded = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return -1;
        raw = *decoded;
    }
    const auto bytes = kzcrypto::decrypt(m_key, raw);
    if (!bytes) return -1;
    QString text = trimBlanks(fromBytes(*bytes));
    if (UseCheckSum) {
        // Too short to hold the suffix. Otherwise "ABC001A2B" is split into "ABC" and "001A2B",
        // and the suffix is computed again from "ABC".
        if (text.size() < SuffixLength) return -1;
        const QString suffix = text.right(SuffixLength);
        text.chop(SuffixLength);
        if (suffix.compare(checksumSuffix(text), Qt::CaseInsensitive) != 0) return -1;
    }
    plain = text;
    return 0;
}

QString KZCrypt::ClassKey() const { return KZCryptS::ClassKey(); }
QString KZCrypt::LibraryKey() const { return KZCryptS::ClassKey(); }

// ---- KZCryptS ----------------------------------------------------------------------------------

namespace KZCryptS {

QString ModuleText;

// Checks both keys before reporting, so one message can name both. The message comes before the
// program is ended with code 1.
void RequireKeys() {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    const QString section = QStringLiteral("KZCrypt");
    QStringList bad;
    QString found[2];
    const QString names[2] = {QStringLiteral("ValueStoreKey"), QStringLiteral("ClassKey")};
    for (int i = 0; i < 2; ++i) {
        found[i] = kzplat::readIniString(ini, section, names[i], QString()).trimmed();
        if (!kzcrypto::parseHexKey(found[i])) bad << names[i];
    }
    if (!bad.isEmpty()) {
        const QString what =
            bad.size() == 1
                ? QStringLiteral("a chave de criptografia %1 está ausente ou é inválida").arg(bad.first())
                : QStringLiteral("as chaves de criptografia %1 estão ausentes ou são inválidas")
                      .arg(bad.join(QStringLiteral(" e ")));
        kz::seams::messageBox(
            QStringLiteral("O programa não pode ser iniciado: %1 na seção [%2] de %3. Cada chave deve ter 32 "
                           "caracteres hexadecimais, os mesmos em todos os programas.")
                .arg(what, section, ini),
            QString(), kz::mb::OkOnly | kz::mb::Critical);
        kz::seams::endProgram(1);
    }
    keys() = Keys{true, found[0], found[1]};
}

// Marks the keys as loaded without checking them, so the ini file is not read afterwards.
void SetKeys(const QString& valueStoreKey, const QString& classKey) { keys() = Keys{true, valueStoreKey, classKey}; }

// The next request for a key reads the ini file again.
void ClearKeys() { keys() = Keys{}; }

QString ValueStoreKey() {
    if (!keys().loaded) RequireKeys();
    return keys().valueStore;
}

QString ClassKey() {
    if (!keys().loaded) RequireKeys();
    return keys().classKey;
}

KZCrypt& Object() {
    static KZCrypt object;
    return object;
}

namespace {
// Sets all three options each time, because the shared object still has those of the previous
// call. The key is not touched.
KZCrypt& prepared(int16_t encodeFormat, int16_t plainFormat, bool useCheckSum) {
    KZCrypt& c = Object();
    c.EncodeFormat = encodeFormat;
    c.UseCheckSum = useCheckSum;
    c.PlainFormat = plainFormat;
    return c;
}
// A failure and an empty text both come back empty; use DecryptWithKey with a status to tell them
// apart.
QString decipher(KZCrypt& c, const QString& enciphered) {
    QString plain;
    return c.Decript(enciphered, plain) == 0 ? plain : QString();
}
}  // namespace

// Base64 output, UTF-8 text and no checksum, the same options DecryptWithKey sets.
QString EncryptWithKey(const QString& text, const QString& key) {
    return EncryptWithOptions(text, key, 1, 3, false);
}

QString DecryptWithKey(const QString& enciphered, const QString& key, int16_t* status) {
    KZCrypt& c = prepared(1, 3, false);
    c.InitEncript(key);
    QString plain;
    const int16_t st = c.Decript(enciphered, plain);
    // The status is optional; a null pointer is skipped.
    if (status) *status = st;
    return st == 0 ? plain : QString();
}

// Takes no key: it uses the one last set on the shared object, for example by InitKey, and returns
// an empty text if there is none.
QString EncryptWithChecksum(const QString& text) { return prepared(1, 3, true).Encript(text); }

QString DecryptWithChecksum(const QString& enciphered, int16_t& status) {
    QString plain;
    status = prepared(1, 3, true).Decript(enciphered, plain);
    return plain;
}

QString EncryptWithOptions(const QString& text, const QString& key, int16_t encodeFormat, int16_t plainFormat,
                           bool useCheckSum) {
    KZCrypt& c = prepared(encodeFormat, plainFormat, useCheckSum);
    c.InitEncript(key);
    return c.Encript(text);
}

QString DecryptWithOptions(const QString& enciphered, const QString& key, int16_t encodeFormat,
                           int16_t plainFormat, bool useCheckSum) {
    KZCrypt& c = prepared(encodeFormat, plainFormat, useCheckSum);
    c.InitEncript(key);
    return decipher(c, enciphered);
}

QString EncryptSiteText(const QString& text, int16_t useClassKey) {
    KZCrypt& c = prepared(1, 3, true);
    if (useClassKey != 0) c.InitEncript(ClassKey());
    else c.InitEncriptWEB(false, c.SessionCookieName());
    return c.Encript(text);
}

QString DecryptSiteText(const QString& enciphered, int16_t useClassKey) {
    if (enciphered.isEmpty()) return {};
    KZCrypt& c = prepared(1, 3, true);
    // A session cookie is required for deciphering, so without one the result is empty.
    if (useClassKey != 0) c.InitEncript(ClassKey());
    else if (c.InitEncriptWEB(true, c.SessionCookieName()) != 0) return {};
    return decipher(c, enciphered);
}

QString InitKey(const QString& key) { return Object().InitEncript(key); }

QString SessionCookie() { return {}; }

QString DecryptModuleText() { return DecryptWithKey(ModuleText, ClassKey()); }

}  // namespace KZCryptS
