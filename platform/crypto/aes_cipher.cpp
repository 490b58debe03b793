/*
 * Enciphers and deciphers byte arrays with AES-128-CBC and computes keyed hashes, all through
 * OpenSSL. A key travels as hexadecimal text from newHexKey and becomes bytes in parseHexKey
 * before the other functions use it. What encrypt returns, the IV and then the ciphertext, is the
 * exact layout decrypt expects. The MAC functions stand apart: encrypt and decrypt neither add nor
 * check a MAC.
 */
#include "platform/crypto/aes_cipher.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <memory>

namespace kzcrypto {
namespace {

// Lets the unique_ptr free the context on every early return of encrypt and decrypt.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

std::optional<QByteArray> parseHexKey(const QString& hex) {
    if (hex.size() != KeyBytes * 2) return std::nullopt;
    // QByteArray::fromHex skips characters that are not hexadecimal, so without this check a
    // mistyped key would come out shorter than 16 bytes.
    for (QChar c : hex)
        if (!isHexDigit(c)) return std::nullopt;
    return QByteArray::fromHex(hex.toLatin1());
}

QString newHexKey() {
    unsigned char bytes[KeyBytes];
    // On failure the text is empty, which parseHexKey refuses for its length.
    if (RAND_bytes(bytes, KeyBytes) != 1) return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), KeyBytes).toHex().toUpper());
}

QByteArray encrypt(const QByteArray& key, const QByteArray& plain) {
    if (key.size() != KeyBytes) return {};
    // Room for the IV, the text and at most one block of padding. A text of 20 bytes reserves 52;
    // its ciphertext takes 32, and the result is cut to 48.
    QByteArray out(IvBytes + plain.size() + 16, Qt::Uninitialized);
    auto* iv = reinterpret_cast<unsigned char*>(out.data());
    // The IV is written straight into the front of the result, so it needs no copying later.
    if (RAND_bytes(iv, IvBytes) != 1) return {};
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return {};
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), iv) != 1)
        return {};
    auto* dst = iv + IvBytes;
    int len = 0, total = 0;
    if (EVP_EncryptUpdate(ctx.get(), dst, &len, reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), dst + total, &len) != 1) return {};
    total += len;
    out.truncate(IvBytes + total);
    return out;
}

std::optional<QByteArray> decrypt(const QByteArray& key, const QByteArray& ivAndCipher) {
    if (key.size() != KeyBytes) return std::nullopt;
    const qsizetype n = ivAndCipher.size() - IvBytes;
    // Also catches input shorter than the IV, where n is negative. For 48 bytes n is 32, two
    // blocks.
    if (n < 16 || n % 16 != 0) return std::nullopt;
    const auto* iv = reinterpret_cast<const unsigned char*>(ivAndCipher.constData());
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), iv) != 1)
        return std::nullopt;
    QByteArray out(n + 16, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int len = 0, total = 0;
    if (EVP_DecryptUpdate(ctx.get(), dst, &len, iv + IvBytes, int(n)) != 1) return std::nullopt;
    total = len;
    // The last block is held back until this call, which checks and strips the padding. An empty
    // plain text comes back as an empty array, distinct from the nullopt of a failure.
    if (EVP_DecryptFinal_ex(ctx.get(), dst + total, &len) != 1) return std::nullopt;
    total += len;
    out.truncate(total);
    return out;
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    if (key.isEmpty() ||
        !HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(data.constData()),
              size_t(data.size()), mac, &macLen) ||
        macLen != MacBytes)
        return {};
    return QByteArray(reinterpret_cast<const char*>(mac), int(macLen));
}

// The sizes are tested first because CRYPTO_memcmp reads 32 bytes from both sides. Two empty
// results of a failed hmacSha256 therefore do not count as equal.
bool sameMac(const QByteArray& a, const QByteArray& b) {
    return a.size() == MacBytes && b.size() == MacBytes && CRYPTO_memcmp(a.constData(), b.constData(), MacBytes) == 0;
}

uint32_t checksum(const QByteArray& key, const QByteArray& data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(data.constData()),
              size_t(data.size()), mac, &macLen) || macLen < 4)
        return 0;
    // The bytes are widened before shifting, as a high first byte would overflow a signed int.
    // Bytes 01 02 03 04 give 0x01020304.
    return (uint32_t(mac[0]) << 24) | (uint32_t(mac[1]) << 16) | (uint32_t(mac[2]) << 8) | uint32_t(mac[3]);
}

}  // namespace kzcrypto
