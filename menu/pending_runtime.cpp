/*
 * Pads numbers with zeros, limits typed numbers to a digit count, masks codes and finds picture
 * files, each function working alone and keeping no state between calls.
 */
#include "menu/pending_runtime.h"

#include "runtime/kz_seams.h"
#include "runtime/kz_stdfu_mod.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace pending {

QString FormatNumber(double value, const QString& picture) {
    const QStringList sections = picture.split(QLatin1Char(';'));
    const bool neg = value < 0;
    const QString pic = neg && sections.size() > 1 ? sections.at(1) : sections.at(0);
    const long long v = static_cast<long long>(neg ? -value : value);
    QString digits = QString::number(v);
    // Only the zeros of the chosen section matter, as the least number of digits. The minus sign
    // is added after the padding, so -7.9 with "000" gives "-007".
    const int zeros = static_cast<int>(pic.count(QLatin1Char('0')));
    while (digits.size() < zeros) digits.prepend(QLatin1Char('0'));
    if (neg) digits.prepend(QLatin1Char('-'));
    return digits;
}

int32_t ClampLong(const QString& text, int digits) {
    bool ok = false;
    const double v = text.trimmed().remove(QLatin1Char(',')).toDouble(&ok);
    if (!ok) return 0;
    long long hi = 1;
    for (int i = 0; i < digits; ++i) hi *= 10;
    if (v >= double(hi)) {
        QApplication::beep();
        return int32_t(hi - 1);
    }
    // The minus sign uses up one of the digits: with digits 4 the range is -999 to 9999, so 10000
    // gives 9999 and -1000 gives -999.
    if (v <= -double(hi / 10)) {
        QApplication::beep();
        return int32_t(-(hi / 10 - 1));
    }
    return int32_t(v);
}

QString StrZero(int64_t n, int length) {
    QString t = QString::number(n);
    while (t.size() < length) t.prepend(QLatin1Char('0'));
    return t;
}

QString MaskCnpjCpf(const QString& text) {
    QString r;
    for (int i = 0; i < text.size() && i < 100; ++i)
        if (QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVXYWZ0123456789").contains(text.at(i))) r += text.at(i);
    // Exactly 14 kept characters take the 2-3-3-4-2 mask; any other count takes the 3-3-3-2 one,
    // which drops what follows the eleventh.
    if (r.size() == 14)
        return r.mid(0, 2) + "." + r.mid(2, 3) + "." + r.mid(5, 3) + "/" + r.mid(8, 4) + "-" + r.mid(12, 2);
    return r.mid(0, 3) + "." + r.mid(3, 3) + "." + r.mid(6, 3) + "-" + r.mid(9, 2);
}

QString ResolvePicturePath(const QString& name) {
    if (name.trimmed().isEmpty()) return {};
    QString n = name.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A relative name is joined to GraphPath with no separator put between them.
    const QString path = QFileInfo(n).isAbsolute() ? n : kz_stdfu_mod::GraphPath + n;
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace pending
