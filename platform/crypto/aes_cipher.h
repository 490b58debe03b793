#pragma once
// Our cipher layer over OpenSSL's EVP interface: AES-128-CBC with a random IV per message, keys of
// 16 bytes written as 32 hexadecimal characters, and a keyed checksum. Nothing here formats text:
// the callers choose how bytes become text (base64 or hexadecimal).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace kzcrypto {

constexpr int KeyBytes = 16;
constexpr int IvBytes = 16;

// The 16 key bytes of a text of exactly 32 hexadecimal characters (either case); nothing otherwise.
std::optional<QByteArray> parseHexKey(const QString& hex);

// A new random key as 32 upper-case hexadecimal characters.
QString newHexKey();

// Enciphers plain with the key: a fresh random IV followed by the PKCS#7-padded ciphertext.
// An empty plain text still gives one block. Returns an empty array only if OpenSSL fails.
QByteArray encrypt(const QByteArray& key, const QByteArray& plain);

// Deciphers what encrypt produced. Nothing when the data is too short, not whole blocks, or its
// padding does not check out (a wrong key or damaged data).
std::optional<QByteArray> decrypt(const QByteArray& key, const QByteArray& ivAndCipher);

constexpr int MacBytes = 32;

// HMAC-SHA-256 of data under a key (MacBytes bytes); empty when the key is empty or OpenSSL fails.
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);
// Whether two MACs are equal, compared in constant time; false unless both have MacBytes bytes.
bool sameMac(const QByteArray& a, const QByteArray& b);

// A 32-bit checksum of data under a key (the first four bytes of HMAC-SHA-256, big-endian).
uint32_t checksum(const QByteArray& key, const QByteArray& data);

}  // namespace kzcrypto
