#include "platform/ini/ini_file.h"

#include "platform/files/small_file.h"

#include <QSaveFile>
#include <QStringList>

namespace kzplat {
namespace {

QStringList linesOf(const QByteArray& content) {
    QString text = QString::fromUtf8(content);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.split(QLatin1Char('\n'));
}

// The file's lines, and how the read went: only a regular file of at most 1 MB is read, so that
// a FIFO in an INI's place never holds the program and a huge file never fills its memory.
QStringList readLines(const QString& file, SmallFileStatus* status) {
    const SmallFile read = readSmallFile(file);
    *status = read.status;
    if (read.status != SmallFileStatus::Read) return {};
    return linesOf(read.content);
}

bool isSection(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isKey(const QString& line, const QString& key, QString* value) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';'))) return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    if (t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) return false;
    *value = t.mid(eq + 1).trimmed();
    return true;
}

}  // namespace

QString readIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue, int maxChars) {
    const SmallFile read = readSmallFile(file);
    if (read.status != SmallFileStatus::Read) return defaultValue.left(maxChars);
    return iniString(read.content, section, key, defaultValue, maxChars);
}

QString iniString(const QByteArray& content, const QString& section, const QString& key, const QString& defaultValue,
                  int maxChars) {
    const QStringList lines = linesOf(content);
    bool inSection = false;
    for (const QString& line : lines) {
        QString name, value;
        if (isSection(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && isKey(line, key, &value)) {
            // A value written between double quotes is read without them.
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            return value.left(maxChars);
        }
    }
    return defaultValue.left(maxChars);
}

bool writeIniString(const QString& file, const QString& section, const QString& key, const QString& value) {
    SmallFileStatus status;
    QStringList lines = readLines(file, &status);
    // Only a file read whole, or none at all, is written: what is no settings file (a folder, a
    // FIFO, a file far too large), a file that could not be read (no read permission, an I/O
    // error) and a link to nothing (a share not mounted) are never written over, so that the
    // keys nobody could read are not lost.
    if (status != SmallFileStatus::Read && status != SmallFileStatus::Missing) return false;
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    int sectionStart = -1, sectionEnd = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            if (sectionStart >= 0) { sectionEnd = i; break; }
            if (name.compare(section, Qt::CaseInsensitive) == 0) sectionStart = i;
        }
    }
    const QString entry = key + QLatin1Char('=') + value;
    if (sectionStart < 0) {
        if (!lines.isEmpty()) lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else {
        bool replaced = false;
        for (int i = sectionStart + 1; i < sectionEnd; ++i) {
            QString v;
            if (isKey(lines[i], key, &v)) { lines[i] = entry; replaced = true; break; }
        }
        if (!replaced) {
            int at = sectionEnd;
            while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty()) --at;
            lines.insert(at, entry);
        }
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

}  // namespace kzplat
