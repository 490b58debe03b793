/*
 * Resolves and reads files, draws temporary names, splits text into tokens, stores nested lists of
 * values as text and matches wildcard patterns. Paths are turned to "/" before the file system
 * sees them. Temporary files depend on the random numbers: a name is drawn after a fresh clock
 * seed, the file is then created exclusively, and a collision leads to another draw. One generator
 * serves all callers here, so seeding it anywhere restarts the sequence for everyone. Lists are
 * saved depth first and loaded in the same walk, so the lists passed for loading need the shape
 * that was saved.
 */
#include "runtime/text/kz_stdfu_misc.h"


#include "platform/files/exclusive_file.h"
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/text/kz_stdfu_format.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <chrono>
#include <cmath>
#include <functional>
#include <cstring>
#include <pwd.h>
#include <random>
#include <unistd.h>

namespace kz_stdfu_mod {

namespace {
QString slashes(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return t;
}
// An empty folder would become "/", the root, which is why MakeTempFileName swaps a blank folder
// for TempFolder before calling this.
QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The names the directory listing finds for a path, in the listing's order (files only).
QStringList listing(const QString& path) {
    const QString p = slashes(path);
    if (p.trimmed().isEmpty()) return {};
    const QFileInfo info(p);
    const QString name = info.fileName();
    // Only the last part of the path is taken as a pattern; a wildcard in a folder name is looked
    // up literally. The result is sorted by name, so DirName's first entry does not depend on the
    // order on disk.
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        const QDir dir = info.dir();
        if (!dir.exists()) return {};
        return dir.entryList(QStringList{name}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    if (info.isFile()) return {name};
    return {};
}

// The flag tells a seeded engine from a default-constructed one, which would give the same numbers
// in every run.
struct Rng {
    std::mt19937_64 engine;
    bool seeded = false;
};
Rng& rng() {
    static Rng r;
    return r;
}
}  // namespace

// ---- files ---------------------------------------------------------------------------------------

QString ResolvePicturePath(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return QString();
    // A drive written with "/" ("c:/a.bmp") does not count as rooted and goes under GraphPath. The
    // two strings are joined without a separator between them, so GraphPath has to end in one.
    const bool rooted = n.contains(QLatin1String(":\\")) || n.contains(QLatin1String("\\\\")) || n.startsWith(QLatin1Char('/'));
    const QString path = slashes(rooted ? n : GraphPath + n);
    return FileExists(path) ? path : QString();
}

bool FileExists(const QString& name) { return !listing(name).isEmpty(); }

int16_t IsFile(const QString& name) { return FileExists(name) ? -1 : 0; }

// Wildcards are not expanded here: "a*.txt" can satisfy FileExists, yet this removes only a file
// that bears exactly that name. A missing file gives false.
bool DeleteFile(const QString& name) {
    const QString p = slashes(name);
    if (p.trimmed().isEmpty()) return false;
    return QFile::remove(p);
}

// For a pattern this is the first match by name: with b.txt and a.txt in the folder, "*.txt" gives
// "a.txt".
QString DirName(const QString& path) {
    const QStringList l = listing(path);
    return l.isEmpty() ? QString() : l.first();
}

QString ReadTextFile(const QString& name) {
    // A pattern passes this test when something matches it, but the open below takes the name
    // literally, so it normally ends in "" as well.
    if (name.trimmed().isEmpty() || !FileExists(name)) return QString();
    QFile f(slashes(name));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QString ReadTextFileIfNamed(const QString& name) { return ReadTextFile(name); }

QString TempFolder() {
    QString folder = qEnvironmentVariable("TEMP").trimmed();
    if (folder.isEmpty()) folder = qEnvironmentVariable("TMP").trimmed();
    if (folder.isEmpty()) folder = QDir::tempPath();
    return withSlash(slashes(folder));
}

namespace {
QString drawTempName(const QString& folder) {
    // RandomNumber stays below 1, so the sum runs from 100000 to 109999, and its last five digits
    // from 00000 to 09999. The leading 1 keeps the zeros: a draw of 0.5 gives 105000 and the name
    // "_kz05000.TMP".
    const QString number = QString::number(static_cast<qint64>(RandomNumber() * 10000 + 100000));
    return folder + QStringLiteral("_kz") + number.right(5) + QStringLiteral(".TMP");
}
}  // namespace

QString MakeTempFileName(const QString& folder) {
    // Seeding again on each call also ends any repeatable sequence begun with SeedRandom; code
    // that needs such a sequence has to seed after this call.
    SeedRandomFromClock();
    QString name;
    const QString first = folder.trimmed().isEmpty() ? TempFolder() : withSlash(slashes(folder.trimmed()));
    for (const QString& dir : {first, withSlash(ProgramFolder())}) {
        for (int i = 0; i < 11; ++i) {
            name = drawTempName(dir);
            if (!QFileInfo::exists(name)) return name;
        }
    }
    kz::seams::messageBox(QStringLiteral("Error Cannot Open File in ") + withSlash(ProgramFolder()));
    return name;
}

QString WriteTempTextFile(const QString& text, const QString& folder) {
    if (text.isEmpty()) return QString();
    const QByteArray content = text.toUtf8();
    // Drawn names are only a proposal: the file is created exclusively, and a name that became
    // taken meanwhile is drawn again.
    for (int tries = 0; tries < 100; ++tries) {
        const QString name = MakeTempFileName(folder);
        const auto r = kzplat::createExclusiveFile(name, content);
        if (r == kzplat::CreateResult::Created) return name;
        // Failed ends the search at once; any other result than Created means another name is
        // tried, up to 100 in all.
        if (r == kzplat::CreateResult::Failed) return QString();
    }
    return QString();
}

// The arguments are split at blanks, with double quotes keeping a part together. The result is the
// constant 0 and says nothing about how the program ended.
int ShellAndWait(const QString& program, const QString& arguments) {
    // Programs of the system are found beside the running one, like every other start.
    kz::seams::startProgram(kz_stdfu_mod::ResolveProgram(program), QProcess::splitCommand(arguments), true);
    return 0;
}

// ---- texts ---------------------------------------------------------------------------------------

QString CollapseBlanks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Comparing with the last character already written drops all but the first blank of a
        // run: "a   b" becomes "a b". Tabs and line breaks are kept.
        if (c == QLatin1Char(' ') && out.endsWith(QLatin1Char(' '))) continue;
        out += c;
    }
    return out;
}

// Works on a copy, so a text without a complete token stays untouched. For example, "one two"
// gives "one" and leaves "two "; the next call gives "two" and leaves " ", and the one after that
// gives "". A quoted empty token also returns "", but it does shorten the text.
QString NextToken(QString& text) {
    QString t = text;
    while (t.startsWith(QLatin1Char(' '))) t.remove(0, 1);
    QString token;
    qsizetype restFrom = -1;
    if (t.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < t.size(); ++i) {
            if (t.at(i) != QLatin1Char('"')) {
                token += t.at(i);
            } else if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('"')) {
                // Two quotes in a row stand for one, and the second is skipped so that it cannot
                // close the token: "a ""b""" is read as a "b".
                token += QLatin1Char('"');
                ++i;
            } else {
                restFrom = i + 1;
                break;
            }
        }
    } else {
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        if (blank >= 0) {
            token = t.left(blank);
            restFrom = blank + 1;
        }
    }
    if (restFrom < 0) return QString();
    // The added blank ends the last word, which the next call would otherwise not recognise as a
    // complete token.
    text = t.mid(restFrom).trimmed() + QLatin1Char(' ');
    return token;
}

// ---- lists of values in a file -------------------------------------------------------------------

namespace {
QString writeValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString: {
        QString s = v.toString();
        // Quotes are doubled because tokens() reads a single one as the end of the text. Line
        // breaks need no such care, as a quoted token runs across them.
        s.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#");
    case QMetaType::QDate:
        return QLatin1Char('#') + kz::Date::fromQDate(v.toDate()).toIsoText() + QLatin1Char('#');
    case QMetaType::QDateTime:
        return QLatin1Char('#') + kz::Date::fromQDate(v.toDateTime().date(), v.toDateTime().time()).toIsoText() +
               QLatin1Char('#');
    case QMetaType::Double:
    case QMetaType::Float:
        return NaturalText(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toString();
    default:
        return v.isValid() && !v.isNull() ? QLatin1Char('"') + v.toString() + QLatin1Char('"') : QString();
    }
}

void collect(const QVariantList& list, QStringList& lines) {
    for (const QVariant& v : list) {
        if (v.typeId() == QMetaType::QVariantList) collect(v.toList(), lines);
        else lines << writeValue(v);
    }
}

// Tokens separated by commas, blanks and line breaks; a token in double quotes keeps what it
// holds (a doubled quote is one quote).
QStringList tokens(const QString& s) {
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto isSep = [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    };
    while (i < n) {
        while (i < n && isSep(s.at(i))) {
            // An empty field between two commas is a value of its own.
            if (s.at(i) == QLatin1Char(',') && (i == 0 || s.at(i - 1) == QLatin1Char(','))) out << QString();
            ++i;
        }
        if (i >= n) break;
        QString tok;
        if (s.at(i) == QLatin1Char('"')) {
            // The opening quote stays in the token as a mark, without the closing one, so that
            // readValue can tell a quoted text from a bare word and strip it.
            tok = QStringLiteral("\"");
            for (++i; i < n; ++i) {
                if (s.at(i) != QLatin1Char('"')) {
                    tok += s.at(i);
                } else if (i + 1 < n && s.at(i + 1) == QLatin1Char('"')) {
                    tok += QLatin1Char('"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            while (i < n && !isSep(s.at(i))) tok += s.at(i++);
        }
        out << tok;
    }
    return out;
}

// The type of the element's current value decides how the token is read, so the caller must fill
// the lists with values of the wanted types before loading.
QVariant readValue(const QString& tok, const QVariant& current) {
    const bool quoted = tok.startsWith(QLatin1Char('"'));
    const QString text = quoted ? tok.mid(1) : tok;
    switch (current.typeId()) {
    case QMetaType::Bool:
        // Besides #TRUE#, in either case, a number other than 0 counts as true.
        return tok.compare(QLatin1String("#TRUE#"), Qt::CaseInsensitive) == 0 || LeadingNumber(text) != 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
        return static_cast<int>(TextToLong(text));
    case QMetaType::LongLong:
        return static_cast<qlonglong>(std::llround(LeadingNumber(text)));
    case QMetaType::Double:
    case QMetaType::Float:
        return LeadingNumber(text);
    case QMetaType::QDate: {
        QString d = text;
        if (d.startsWith(QLatin1Char('#')) && d.endsWith(QLatin1Char('#'))) d = d.mid(1, d.size() - 2);
        const auto date = kz::Date::fromIsoText(d);
        // A date that cannot be read leaves the element as it was.
        return date ? QVariant(date->date()) : current;
    }
    default:
        return text;
    }
}
}  // namespace

// The same walk order serves both directions. With mode 0, fileName changes only when it was
// blank, force is -1 and a temporary file was created; the other failures to write are silent.
void SaveOrLoadArrays(QString& fileName, int16_t mode, int16_t deleteAfter, int16_t force, QVariantList& arrays) {
    if (mode == 0) {
        QStringList lines;
        collect(arrays, lines);
        const QByteArray content = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        if (force == -1 && fileName.trimmed().isEmpty()) {
            for (int tries = 0; tries < 100; ++tries) {
                const QString name = MakeTempFileName();
                const auto r = kzplat::createExclusiveFile(name, content);
                if (r == kzplat::CreateResult::Created) {
                    fileName = name;
                    return;
                }
                if (r == kzplat::CreateResult::Failed) return;
            }
            return;
        }
        const QString path = slashes(fileName);
        // Without force a missing file is not created, and the call ends without writing.
        if (force != -1 && !QFileInfo(path).isFile()) return;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
        return;
    }
    const QString path = slashes(fileName);
    // A name that is no existing file is taken as the values themselves: "5,7" fills the first two
    // elements.
    const bool fromFile = !fileName.trimmed().isEmpty() && QFileInfo(path).isFile();
    const QStringList toks = tokens(fromFile ? ReadTextFile(path) : fileName);
    qsizetype next = 0;
    // A std::function rather than a plain lambda, because it calls itself for inner lists. The
    // counter next is shared by all levels, so an inner list goes on where the outer one stopped.
    std::function<void(QVariantList&)> fill = [&](QVariantList& list) {
        for (QVariant& v : list) {
            if (v.typeId() == QMetaType::QVariantList) {
                QVariantList inner = v.toList();
                fill(inner);
                // toList gives a copy, so the filled list has to be put back into its element.
                v = inner;
            } else if (next < toks.size()) {
                v = readValue(toks.at(next++), v);
            }
        }
    };
    fill(arrays);
    if (fromFile && deleteAfter != 0) QFile::remove(path);
}

// ---- patterns and keys ---------------------------------------------------------------------------

QString MakeLocalLikePattern(const QString& text) {
    // The text " ab%c_ " becomes "*ab*c?*", and an empty text becomes "**", which matches
    // everything. Wildcards already in the text, such as "#" or "[", keep their meaning.
    QString p = QLatin1Char('*') + text.trimmed() + QLatin1Char('*');
    p.replace(QLatin1Char('%'), QLatin1Char('*'));
    p.replace(QLatin1Char('_'), QLatin1Char('?'));
    return p;
}

namespace {
// Matches one bracketed class at pattern[p] (just after "[") against ch; end receives the
// position after "]". A "[" without its "]" matches itself.
bool matchClass(const QString& pattern, qsizetype p, QChar ch, qsizetype& end) {
    // The search starts one character later, so a "]" that comes first is a member of the class:
    // "[]a]" lists "]" and "a". The second search below does the same after "!".
    qsizetype close = pattern.indexOf(QLatin1Char(']'), p + 1);
    if (close < 0) {
        end = -1;
        return false;
    }
    bool negate = pattern.at(p) == QLatin1Char('!');
    qsizetype i = negate ? p + 1 : p;
    if (negate && close == i) close = pattern.indexOf(QLatin1Char(']'), i + 1);
    if (close < 0) {
        end = -1;
        return false;
    }
    bool found = false;
    for (; i < close; ++i) {
        // A "-" makes a range only with a character on both sides inside the brackets; in "[a-]"
        // it stands for itself. Bounds are compared by character code, so case matters.
        if (i + 2 < close && pattern.at(i + 1) == QLatin1Char('-')) {
            if (ch >= pattern.at(i) && ch <= pattern.at(i + 2)) found = true;
            i += 2;
        } else if (pattern.at(i) == ch) {
            found = true;
        }
    }
    end = close + 1;
    return found != negate;
}
}  // namespace

bool MatchesLocalLike(const QString& text, const QString& pattern) {
    // Backtracking over the last "*" only: enough for patterns of literal runs between stars.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar pc = pattern.at(p);
            if (pc == QLatin1Char('*')) {
                // Remembers the pattern position after the star and lets the star take nothing at
                // first; each later mismatch gives it one more character.
                starP = ++p;
                starT = t;
                continue;
            }
            bool ok = false;
            qsizetype next = p + 1;
            if (pc == QLatin1Char('?')) ok = true;
            else if (pc == QLatin1Char('#')) ok = text.at(t).isDigit();
            else if (pc == QLatin1Char('[')) {
                qsizetype end = 0;
                ok = matchClass(pattern, p + 1, text.at(t), end);
                if (end < 0) ok = text.at(t) == pc;
                else next = end;
            } else {
                ok = text.at(t) == pc;
            }
            if (ok) {
                ++t;
                p = next;
                continue;
            }
        }
        if (starP < 0) return false;
        // Reached on a mismatch or when the pattern ends before the text. For "abcab" and "*ab",
        // the first "ab" uses up the pattern too early; the star then grows to "a", "ab" and
        // "abc", and the last "ab" matches.
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) ++p;
    // Text is used up here; stars left at the end match nothing, while any other pattern character
    // left means no match.
    return p == pattern.size();
}

// Negative codes count as control keys too; 32, the blank, does not.
bool IsControlKey(int keyCode) { return keyCode < 32; }

// ---- random numbers ------------------------------------------------------------------------------

double RandomNumber() {
    Rng& r = rng();
    if (!r.seeded) SeedRandomFromClock();
    return std::uniform_real_distribution<double>(0.0, 1.0)(r.engine);
}

void SeedRandom(double seed) {
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    // The bits of the double are used rather than its value cast to an integer, so that 1.25 and
    // 1.5 give different seeds.
    std::memcpy(&bits, &seed, sizeof bits);
    rng().engine.seed(bits);
    rng().seeded = true;
}

void SeedRandomFromClock() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // The process number fills the upper half, so two processes that read the same tick still get
    // different seeds.
    rng().engine.seed(static_cast<uint64_t>(ticks) ^ (static_cast<uint64_t>(::getpid()) << 32));
    rng().seeded = true;
}

// ---- the machine and the user --------------------------------------------------------------------

QString WorkstationName(int length) { return QSysInfo::machineHostName().left(std::max(length, 0)).trimmed(); }

QString NetworkUserName(int length) {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        // The USER variable comes first; the account of the process is looked up only when that is
        // empty. Without an entry the name stays "".
        if (const passwd* pw = ::getpwuid(::getuid())) user = QString::fromLocal8Bit(pw->pw_name);
    }
    return user.left(std::max(length, 0)).trimmed();
}

}  // namespace kz_stdfu_mod

namespace kz_sysfn_mod {
int16_t WaitSeconds(int32_t seconds) {
    // Checked before the cast below, where a negative number would become an enormous wait. Both 0
    // and 32768 are accepted.
    if (seconds > 32768 || seconds < 0) return 1;
    QThread::sleep(static_cast<unsigned long>(seconds));
    return 0;
}
}  // namespace kz_sysfn_mod
