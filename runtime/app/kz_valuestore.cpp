#include "runtime/app/kz_valuestore.h"

#include "platform/crypto/aes_cipher.h"
#include "platform/files/small_file.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/core/kz_error.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kz::valuestore {
namespace {

constexpr int PathFileAccessError = 75;

QString rtrimBlanks(QString s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

QString xmlName(const QString& upperName) {
    QString out;
    out.reserve(upperName.size() + 1);
    for (QChar c : upperName) {
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
        out += ok ? c : QLatin1Char('_');
    }
    if (out.isEmpty() || out.at(0).isDigit() || out.at(0) == QLatin1Char('-') || out.at(0) == QLatin1Char('.'))
        out.prepend(QLatin1Char('_'));
    return out;
}

[[noreturn]] void writeFailed(const QString& file, int err) {
    kz::raiseError(PathFileAccessError, QStringLiteral("Path/File access error: %1 (%2)")
                                            .arg(file, QString::fromLocal8Bit(std::strerror(err))));
}

bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The seal covers both keys: a file enciphered under another value-store key (another
// installation with the same class key) must fail the seal rather than decipher into garbage
// that happens to end in valid padding.
QByteArray macKey() {
    const auto classKey = kzcrypto::parseHexKey(KZCryptS::ClassKey());
    const auto storeKey = kzcrypto::parseHexKey(KZCryptS::ValueStoreKey());
    if (!classKey || !storeKey) return {};
    return *classKey + *storeKey;
}

// What the seal covers: the value's file name (which the name, in any case, comes down to), a
// NUL, then IV and ciphertext. A value file copied under another value's name (its elements
// renamed to match) then fails the seal instead of handing one value over as another.
QByteArray sealedData(const QString& name, const QByteArray& ivAndCipher) {
    return fileName(name).toUtf8() + '\0' + ivAndCipher;
}

// The value enciphered under the value-store key, then sealed: base64 of IV, ciphertext and an
// HMAC-SHA-256 of the name and both under the two keys, so that a file changed by anyone without
// the keys (a flipped IV byte turns "000001" into "000002") reads as no value.
QString seal(const QString& name, const QString& value) {
    const QString enciphered = KZCryptS::EncryptWithKey(value, KZCryptS::ValueStoreKey());
    const QByteArray ivAndCipher = QByteArray::fromBase64(enciphered.toLatin1());
    const QByteArray mac = kzcrypto::hmacSha256(macKey(), sealedData(name, ivAndCipher));
    if (enciphered.isEmpty() || mac.isEmpty()) return {};
    return QString::fromLatin1((ivAndCipher + mac).toBase64());
}

std::optional<QString> unseal(const QString& name, const QString& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& raw = decoded.decoded;
    if (raw.size() < kzcrypto::IvBytes + 16 + kzcrypto::MacBytes) return std::nullopt;
    const QByteArray ivAndCipher = raw.left(raw.size() - kzcrypto::MacBytes);
    if (!kzcrypto::sameMac(kzcrypto::hmacSha256(macKey(), sealedData(name, ivAndCipher)), raw.right(kzcrypto::MacBytes)))
        return std::nullopt;
    int16_t status = 0;
    const QString plain =
        KZCryptS::DecryptWithKey(QString::fromLatin1(ivAndCipher.toBase64()), KZCryptS::ValueStoreKey(), &status);
    if (status != 0) return std::nullopt;
    return plain;
}

// The whole content of a value file; nothing for anything else. Only a regular file of at most
// 1 MB is read (a value file is a few hundred bytes), opened without waiting, so that a FIFO, a
// device or a huge file put in a value file's place can neither hold the program nor fill its
// memory. With privateOnly, only a file of this user that nobody else may read or write counts.
std::optional<QByteArray> readRegularFile(const QString& file, bool privateOnly = false) {
    const kzplat::SmallFile read = kzplat::readSmallFile(file);
    if (read.status != kzplat::SmallFileStatus::Read) return std::nullopt;
    if (privateOnly && (read.owner != ::geteuid() || (read.mode & 0777) != 0600)) return std::nullopt;
    return read.content;
}

// The value of a file, as read() gives it; with privateOnly, of a private file of this user only.
std::optional<QString> readValue(const QString& name, bool privateOnly);

}  // namespace

QString fileName(const QString& name) {
    return rtrimBlanks(QStringLiteral("VRX") + name.toUpper()) + QStringLiteral(".xml");
}

QString rootElement(const QString& name) { return xmlName(rtrimBlanks(name).toUpper() + QLatin1Char('S')); }

QString childElement(const QString& name) { return xmlName(rtrimBlanks(name).toUpper()); }

void write(const QString& name, const QString& value) {
    const QString enciphered = seal(name, value);
    if (enciphered.isEmpty()) kz::raiseError(5, QStringLiteral("Não foi possível cifrar o valor: ") + name);
    // A private file that reads as this value already is left as it is: replacing a file by
    // renaming over it makes the file system write the new one out at once, which under a busy
    // disk costs milliseconds a value, and a program start writes a dozen values that seldom
    // change from one start to the next.
    if (const auto current = readValue(name, true); current && current == unseal(name, enciphered)) return;

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeStartElement(rootElement(name));
    w.writeTextElement(childElement(name), enciphered);
    w.writeEndElement();
    w.writeEndDocument();

    // A new file beside the old one, then renamed over it: the file is whole or not there.
    const QString file = fileName(name);
    QByteArray tmpl = QFile::encodeName(file) + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());  // mode 0600
    if (fd < 0) writeFailed(file, errno);
    const bool written = writeAll(fd, xml);
    const int writeErr = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(tmpl.constData());
        writeFailed(file, written ? errno : writeErr);
    }
    if (::rename(tmpl.constData(), QFile::encodeName(file).constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        writeFailed(file, err);
    }
}

std::optional<QString> read(const QString& name) { return readValue(name, false); }

namespace {

std::optional<QString> readValue(const QString& name, bool privateOnly) {
    const auto content = readRegularFile(fileName(name), privateOnly);
    if (!content) return std::nullopt;
    QXmlStreamReader r(*content);
    const QString root = rootElement(name);
    bool inRoot = false, rootDone = false;
    std::vector<QString> children;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (!inRoot && !rootDone && r.name() == root) {
                inRoot = true;
            } else if (inRoot) {
                children.push_back(r.readElementText(QXmlStreamReader::IncludeChildElements));
            }
        } else if (r.isEndElement() && inRoot && r.name() == root) {
            inRoot = false;
            rootDone = true;
        }
    }
    if (r.hasError() || children.empty() || children.front().trimmed().isEmpty()) return std::nullopt;
    // A file left as it is must be one that a write would have made: one child.
    if (privateOnly && children.size() != 1) return std::nullopt;
    return unseal(name, children.back());
}

}  // namespace

}  // namespace kz::valuestore
