// The small standard functions: pictures and other files, tokens and patterns, keys, and the
// helpers nothing in the system calls yet.
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/text/kz_stdfu_misc.h"
#include "tests/harness/kztest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kz_stdfu_mod;

namespace {

// Missing parent folders are made first, because QFile::open creates a file but never its folder.
// The default content is one byte, enough for tests that only ask whether the file is there.
void writeFile(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT returns from this helper alone, so the calling test carries on and its later
    // checks fail as well.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// GraphPath is shared by the whole process. The fixture points it at its own temporary folder for
// each test and puts the old value back afterwards, so no other test looks for pictures in a
// folder that is already gone.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        saved = GraphPath;
        GraphPath = dir.path() + QStringLiteral("/");
        writeFile(dir.path() + QStringLiteral("/imagens/barra.gif"));
    }
    void TearDown() override { GraphPath = saved; }
    QTemporaryDir dir;
    QString saved;
};

// Outer blanks are trimmed and backslashes become slashes, but the path is not normalised
// otherwise: ".\imagens\barra.gif" keeps its dot and gives root + "/./imagens/barra.gif". An
// absolute path to an existing file comes back as it was given, not joined to the picture folder.
// An empty result stands for no such file.
TEST_F(Pictures, NamesUnderThePictureFolderOrAsGiven) {
    const QString root = dir.path();
    struct Case { QString name; QString expected; };
    const Case cases[] = {
        {QStringLiteral(".\\imagens\\barra.gif"), root + QStringLiteral("/./imagens/barra.gif")},
        {QStringLiteral("./imagens/barra.gif"), root + QStringLiteral("/./imagens/barra.gif")},
        {QStringLiteral("  imagens/barra.gif  "), root + QStringLiteral("/imagens/barra.gif")},
        {QStringLiteral("imagens/missing.gif"), QString()},
        {QStringLiteral("imagens"), QString()},  // a folder is no picture
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
        {root + QStringLiteral("/imagens/barra.gif"), root + QStringLiteral("/imagens/barra.gif")},
        {QStringLiteral("C:\\pics\\barra.gif"), QString()},  // a drive: not under the picture folder, and not here
        {QStringLiteral("\\\\server\\pics\\barra.gif"), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolvePicturePath(c.name), c.expected) << c.name.toStdString();
}

TEST(StandardFiles, ExistenceListingReadingDeleting) {
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.txt");
    // The text holds an accented letter and a CR LF pair, so the reads below also prove that UTF-8
    // is decoded and that line ends are left alone.
    writeFile(a, "conteúdo\r\nlinha");
    writeFile(dir.path() + QStringLiteral("/b.txt"));
    QDir().mkpath(dir.path() + QStringLiteral("/sub"));
    EXPECT_TRUE(FileExists(a));
    EXPECT_TRUE(FileExists(dir.path() + QStringLiteral("/*.txt")));
    EXPECT_TRUE(FileExists(dir.path() + QStringLiteral("/?.txt")));
    EXPECT_FALSE(FileExists(dir.path() + QStringLiteral("/*.gif")));
    // A folder does not count as a file, although the path exists.
    EXPECT_FALSE(FileExists(dir.path() + QStringLiteral("/sub")));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(FileExists(dir.path() + QStringLiteral("/nope/*.txt")));
    // IsFile answers with a number, -1 for yes and 0 for no, so a comparison with 1 would fail.
    EXPECT_EQ(IsFile(a), -1);
    EXPECT_EQ(IsFile(a + QStringLiteral("x")), 0);
    // Both a.txt and b.txt fit the pattern, and one bare name without its folder is returned. The
    // next call shows that a backslash before the name also works as a separator.
    EXPECT_EQ(DirName(dir.path() + QStringLiteral("/*.txt")), "a.txt");
    EXPECT_EQ(DirName(dir.path() + QStringLiteral("\\b.txt")), "b.txt");
    EXPECT_EQ(DirName(dir.path() + QStringLiteral("/c.txt")), "");
    EXPECT_EQ(ReadTextFile(a), QString::fromUtf8("conteúdo\r\nlinha"));
    EXPECT_EQ(ReadTextFileIfNamed(a), QString::fromUtf8("conteúdo\r\nlinha"));
    EXPECT_EQ(ReadTextFile(QStringLiteral("  ")), "");
    EXPECT_EQ(ReadTextFile(a + QStringLiteral("x")), "");
    EXPECT_TRUE(DeleteFile(a));
    EXPECT_FALSE(QFile::exists(a));
    // The second call finds nothing left to delete and reports that as false, not as success.
    EXPECT_FALSE(DeleteFile(a));
}

TEST(StandardFiles, TemporaryFilesAreNewAndPrivate) {
    QTemporaryDir dir;
    const QByteArray savedTemp = qgetenv("TEMP");
    // TEMP belongs to the whole process. It leads to this test's folder while the temporary names
    // are made and is set back at the end.
    qputenv("TEMP", dir.path().toUtf8());
    const QString name = MakeTempFileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^_kz0\\d{4}\\.TMP$")).match(QFileInfo(name).fileName()).hasMatch()) << name.toStdString();
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_FALSE(QFile::exists(name));  // only a name

    const QString written = WriteTempTextFile(QStringLiteral("texto"), QString());
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(ReadTextFile(written), "texto");
    // The mask covers reading and writing by the group and by others, and none of those bits may
    // be set. Execute bits are not looked at.
    EXPECT_EQ(QFileInfo(written).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
    QTemporaryDir other;
    const QString inFolder = WriteTempTextFile(QStringLiteral("a"), other.path());
    EXPECT_EQ(QFileInfo(inFolder).absolutePath(), QFileInfo(other.path()).absoluteFilePath());
    // Empty text yields an empty name, so a caller has to check the name before using it.
    EXPECT_EQ(WriteTempTextFile(QString()), "");
    qputenv("TEMP", savedTemp);
}

TEST(StandardTexts, TokensBlanksPatternsKeys) {
    // Each run of blanks shrinks to a single one, at the end of the text too: nothing is trimmed
    // away.
    EXPECT_EQ(CollapseBlanks(QStringLiteral("a   b  c ")), "a b c ");
    EXPECT_EQ(CollapseBlanks(QStringLiteral("   ")), " ");

    struct Tok { const char* text; const char* token; const char* rest; };
    const Tok toks[] = {
        {"one two three", "one", "two three "},
        {"  one two", "one", "two "},
        {"\"a b\" c", "a b", "c "},
        {"\"say \"\"hi\"\"\" x", "say \"hi\"", "x "},
        {"last ", "last", " "},
        {"alone", "", "alone"},           // no blank follows: nothing taken
        {"\"open quote", "", "\"open quote"},
    };
    // NextToken returns the token and cuts it from the variable passed in. When a further word
    // remains, the rest gets a blank at its end: "one two" leaves "two ", from which the next call
    // can take "two". Without that blank the last word would stay untaken, as "alone" does.
    for (const auto& t : toks) {
        QString text = QString::fromLatin1(t.text);
        EXPECT_EQ(NextToken(text), QString::fromLatin1(t.token)) << t.text;
        EXPECT_EQ(text, QString::fromLatin1(t.rest)) << t.text;
    }

    // The filter is trimmed, "%" becomes "*" and "_" becomes "?", then a "*" goes on both sides so
    // that it matches anywhere. An empty filter therefore gives "**".
    EXPECT_EQ(MakeLocalLikePattern(QStringLiteral("  serv%ço_a ")), "*serv*ço?a*");
    EXPECT_EQ(MakeLocalLikePattern(QString()), "**");
    struct Match {
        const char* text;
        const char* pattern;
        bool matches;
    };
    const Match matches[] = {
        {"CONSULTORIA EM SISTEMAS", "*SIST*", true},      // anywhere in the text
        {"CONSULTORIA", "**", true},                      // the empty filter
        {"", "**", true},
        {"CONSULTORIA", "*consult*", false},              // letters compare exactly
        {"AB", "*A?B*", false},                           // "?" takes one character, never none
        {"AXB", "*A?B*", true},
        {"ITEM 7.02", "*#.##*", true},                     // "#" a digit
        {"ITEM X.02", "*#.##*", false},
        {"CLASSE B", "*[ABC]", true},
        {"CLASSE D", "*[!ABC]", true},
        {"CLASSE D", "*[A-C]", false},
        {"A[B", "A[B", true},                              // a bracket that never closes is itself
        {"MISSISSIPPI", "*SSIP*", true},                   // a second try after a partial match
        {"ABC", "*ABCD*", false},
    };
    // In "MISSISSIPPI" the first "SSI" is followed by "S", so the matcher has to go back and try
    // again from the second "SSI", which "P" follows.
    for (const Match& m : matches)
        EXPECT_EQ(MatchesLocalLike(QString::fromUtf8(m.text), QString::fromUtf8(m.pattern)), m.matches) << m.text << " " << m.pattern;
    EXPECT_TRUE(IsControlKey(8));
    EXPECT_TRUE(IsControlKey(13));
    EXPECT_TRUE(IsControlKey(27));
    EXPECT_FALSE(IsControlKey(32));
    EXPECT_FALSE(IsControlKey('5'));
}

TEST(StandardFiles, ListsOfValuesThroughAFile) {
    QTemporaryDir dir;
    QString file = dir.path() + QStringLiteral("/values.txt");
    QVariantList arrays{QVariantList{QStringLiteral("um \"dois\""), 42, 2.5}, QVariantList{QDate(2015, 3, 7), true}};
    // The second argument is 0 to save and 1 to load, a third of -1 deletes the file after
    // loading, and a fourth of -1 forces a save into a new file.
    SaveOrLoadArrays(file, 0, 0, 0, arrays);
    EXPECT_FALSE(QFile::exists(file));  // without force, only into a file that exists
    SaveOrLoadArrays(file, 0, 0, -1, arrays);
    ASSERT_TRUE(QFile::exists(file));
    // Each value has its own line: texts in quotes with inner quotes doubled, dates and booleans
    // between "#" signs. Nothing marks where one array ends and the next begins.
    EXPECT_EQ(ReadTextFile(file), "\"um \"\"dois\"\"\"\n42\n2.5\n#2015-03-07#\n#TRUE#\n");

    // The list to fill is given the shape and value types of the saved one, since the file does
    // not record where the arrays divide.
    QVariantList back{QVariantList{QString(), 0, 0.0}, QVariantList{QDate(), false}};
    SaveOrLoadArrays(file, 1, 0, 0, back);
    EXPECT_EQ(back, arrays);
    EXPECT_TRUE(QFile::exists(file));
    SaveOrLoadArrays(file, 1, -1, 0, back);
    EXPECT_FALSE(QFile::exists(file));

    QString text = QStringLiteral("7 \"x y\"");  // no such file: the name's own text
    QVariantList fromText{0, QString()};
    SaveOrLoadArrays(text, 1, 0, 0, fromText);
    EXPECT_EQ(fromText, (QVariantList{7, QStringLiteral("x y")}));

    const QByteArray savedTemp = qgetenv("TEMP");
    qputenv("TEMP", dir.path().toUtf8());
    // The name is passed as a variable because an empty one is filled in with the name of the file
    // that was written.
    QString empty;
    SaveOrLoadArrays(empty, 0, 0, -1, arrays);
    EXPECT_TRUE(QFile::exists(empty)) << empty.toStdString();
    qputenv("TEMP", savedTemp);
}

TEST(StandardMisc, ProgramsWaitsAndNames) {
    // A program of the system is found beside the running program, whatever folder the name gives.
    EXPECT_EQ(ShellAndWait(QStringLiteral("/opt/app/OFRMIMP01.EXE"), QStringLiteral("-a \"b c\"")), 0);
    // The harness keeps a list of started programs. The size is asserted first because at(0) on an
    // empty list would end the test run.
    ASSERT_EQ(kztest::programs().started.size(), 1u);
    // The folder "/opt/app" and the ".EXE" ending are both dropped, and the quotes in the argument
    // text keep "b c" together as one argument.
    EXPECT_EQ(kztest::programs().started.at(0).program, kz_stdfu_mod::ProgramFolder() + "/OFRMIMP01");
    EXPECT_EQ(kztest::programs().started.at(0).args, (QStringList{QStringLiteral("-a"), QStringLiteral("b c")}));
    EXPECT_TRUE(kztest::programs().started.at(0).wait);

    // Values outside the accepted range return 1. Really waiting 32769 seconds would hold the
    // tests up for over nine hours.
    EXPECT_EQ(kz_sysfn_mod::WaitSeconds(-1), 1);
    EXPECT_EQ(kz_sysfn_mod::WaitSeconds(32769), 1);
    EXPECT_EQ(kz_sysfn_mod::WaitSeconds(0), 0);

    // The names differ from one machine to another, so only their presence and the length limit
    // given as the argument can be checked.
    EXPECT_FALSE(WorkstationName(255).isEmpty());
    EXPECT_LE(WorkstationName(3).size(), 3);
    EXPECT_FALSE(NetworkUserName(255).isEmpty());
    EXPECT_EQ(NetworkUserName(0), "");
}

}  // namespace
