#include "platform/crypto/aes_cipher.h"
#include "platform/ini/ini_file.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/app/kz_shell.h"
#include "runtime/app/kz_valuestore.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "tests/harness/kztest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using kztest::boxes;

namespace {

const QString StoreKey = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
const QString ClassKey = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90");

// Each test works in a private working folder of its own, with the keys set.
class ValueStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        KZCryptS::SetKeys(StoreKey, ClassKey);
    }
    void TearDown() override {
        QDir::setCurrent(m_saved);
        KZCryptS::ClearKeys();
    }
    static QString get(const QString& name, const QString& start = QStringLiteral("kept")) {
        QString v = start;
        PP_VARGET(name, v);
        return v;
    }
    static void writeFile(const QString& name, const QByteArray& body) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body);
    }
    // The text of the one child of a value file.
    static QString childText(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QXmlStreamReader r(&f);
        for (int depth = 0; !r.atEnd();) {
            r.readNext();
            if (r.isStartElement() && ++depth == 2) return r.readElementText();
        }
        return {};
    }
    // The child text the store writes for a value of the name sysX, under the keys of the moment.
    static QString storedText(const QString& value) {
        PP_VARPUT("sysX", value);
        const QString text = childText("VRXSYSX.xml");
        QFile::remove("VRXSYSX.xml");
        return text;
    }
    QTemporaryDir m_dir;
    QString m_saved;
};

// ---- encipherment ------------------------------------------------------------------------------

TEST_F(ValueStore, EncipherRoundTripsEveryTextAndNeverRepeatsItself) {
    const QStringList texts = {"",  "0",   "sysPCod", "12.345.678/0001-90", "Razão Social Ltda - Açúcar & Cia",
                               QString(1000, 'x'),      "a\tb", "ends with tab\t"};
    for (const QString& t : texts) {
        const QString c = KZCryptS::EncryptWithKey(t, StoreKey);
        ASSERT_FALSE(c.isEmpty()) << t.toStdString();
        // base64 of a 16-byte IV and whole 16-byte blocks
        const auto raw = QByteArray::fromBase64Encoding(c.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw.decoded.size() % 16, 0);
        EXPECT_GE(raw.decoded.size(), 32);
        if (t.size() >= 6) {
            EXPECT_FALSE(c.contains(t));
        }
        int16_t status = 9;
        EXPECT_EQ(KZCryptS::DecryptWithKey(c, StoreKey, &status), t);
        EXPECT_EQ(status, 0);
        EXPECT_NE(KZCryptS::EncryptWithKey(t, StoreKey), c) << "a fresh IV every time";
    }
    // Blanks around the text are not kept.
    EXPECT_EQ(KZCryptS::DecryptWithKey(KZCryptS::EncryptWithKey("  0  ", StoreKey), StoreKey), "0");
}

TEST_F(ValueStore, TextsThatDoNotDecipherGiveNothing) {
    const QString c = KZCryptS::EncryptWithKey("segredo", StoreKey);
    QString tampered = c;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    const QString cases[] = {c.left(c.size() - 4), tampered, "not base64 at all!", "QUJD", c + "=="};
    for (const QString& bad : cases) {
        int16_t status = 0;
        const QString plain = KZCryptS::DecryptWithKey(bad, StoreKey, &status);
        // A damaged last block can, rarely, still pad correctly; it must never give the original back.
        EXPECT_NE(plain, "segredo") << bad.toStdString();
        if (bad != tampered) {
            EXPECT_EQ(status, -1) << bad.toStdString();
            EXPECT_EQ(plain, "");
        }
    }
    int16_t status = 0;
    EXPECT_NE(KZCryptS::DecryptWithKey(c, ClassKey, &status), "segredo");
}

TEST_F(ValueStore, KeysOtherThanThirtyTwoCharactersAreReplacedByANewOne) {
    KZCrypt& k = KZCryptS::Object();
    EXPECT_EQ(k.InitEncript(StoreKey), "");
    EXPECT_EQ(k.InitEncript("  " + StoreKey + "  "), "");
    const QString fresh = k.InitEncript("short");
    ASSERT_EQ(fresh.size(), 32);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(fresh).hasMatch());
    // The class now works under the new key, which the caller can hand on.
    const QString c = k.Encript("hand-off");
    EXPECT_EQ(KZCryptS::DecryptWithKey(c, fresh), "hand-off");
    EXPECT_NE(KZCryptS::InitKey(""), fresh);
    // A 32-character key that is not hexadecimal leaves the class unable to encipher.
    EXPECT_EQ(KZCryptS::EncryptWithKey("x", QString(32, 'z')), "");
}

TEST_F(ValueStore, ChecksumAndOptionVariants) {
    KZCryptS::InitKey(StoreKey);
    const QString c = KZCryptS::EncryptWithChecksum("conferido");
    int16_t status = 7;
    EXPECT_EQ(KZCryptS::DecryptWithChecksum(c, status), "conferido");
    EXPECT_EQ(status, 0);
    // The suffix travels inside the enciphered text: without the check it shows.
    const QString raw = KZCryptS::DecryptWithKey(c, StoreKey);
    ASSERT_EQ(raw.size(), QString("conferido").size() + 6);
    EXPECT_TRUE(raw.startsWith("conferido"));
    // A text enciphered without a checksum fails the check.
    KZCryptS::InitKey(StoreKey);
    EXPECT_EQ(KZCryptS::DecryptWithChecksum(KZCryptS::EncryptWithKey("conferido", StoreKey), status), "");
    EXPECT_EQ(status, -1);

    // Hexadecimal text form and Latin-1 plain form.
    const QString hex = KZCryptS::EncryptWithOptions("Ação", StoreKey, 2, 1, true);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(hex).hasMatch());
    EXPECT_EQ(KZCryptS::DecryptWithOptions(hex, StoreKey, 2, 1, true), "Ação");
    EXPECT_EQ(KZCryptS::DecryptWithOptions(hex, StoreKey, 1, 1, true), "");

    // Site texts under the class key; the web variant has no cookie on a desktop.
    EXPECT_EQ(KZCryptS::DecryptSiteText(KZCryptS::EncryptSiteText("site", 1), 1), "site");
    EXPECT_EQ(KZCryptS::DecryptSiteText(KZCryptS::EncryptSiteText("site", 0), 0), "");
    EXPECT_EQ(KZCryptS::DecryptSiteText("", 1), "");
    EXPECT_EQ(KZCryptS::Object().InitEncriptWEB(true, "KZ_SESSION_ID"), -1);
    EXPECT_EQ(KZCryptS::Object().InitEncriptWEB(false, "KZ_SESSION_ID"), 0);
    EXPECT_EQ(KZCryptS::Object().SessionCookieName(), "KZ_SESSION_ID");
    EXPECT_EQ(KZCryptS::Object().ClassKey(), ClassKey);
    EXPECT_EQ(KZCryptS::SessionCookie(), "");
    EXPECT_EQ(KZCryptS::DecryptModuleText(), "");
}

// ---- keys --------------------------------------------------------------------------------------

TEST_F(ValueStore, MissingOrMalformedKeysStopTheProgramWithAClearMessage) {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    struct Case { QString body; QString names; };
    const Case cases[] = {
        {"", "as chaves de criptografia ValueStoreKey e ClassKey estão"},
        {"[KZCrypt]\nValueStoreKey=" + StoreKey + "\n", "a chave de criptografia ClassKey está"},
        {"[KZCrypt]\nValueStoreKey=1234\nClassKey=" + ClassKey + "\n", "a chave de criptografia ValueStoreKey está"},
        {"[KZCrypt]\nValueStoreKey=" + StoreKey + "\nClassKey=" + QString(32, 'G') + "\n",
         "a chave de criptografia ClassKey está"},
    };
    for (const Case& c : cases) {
        QFile::remove(ini);
        if (!c.body.isEmpty()) writeFile(ini, c.body.toUtf8());
        boxes().clear();
        kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) { return boxes().handle(r); });
        EXPECT_PROGRAM_ENDS(KZCryptS::RequireKeys());
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_TRUE(boxes().last().text.contains(c.names)) << boxes().last().text.toStdString();
        EXPECT_TRUE(boxes().last().text.contains(ini));
        EXPECT_EQ(boxes().last().icon(), kz::mb::Critical);
    }
    // A first use without keys checks them too.
    KZCryptS::ClearKeys();
    QFile::remove(ini);
    EXPECT_PROGRAM_ENDS(PP_VARPUT("sysPCod", "x"));

    writeFile(ini, ("[KZCrypt]\nValueStoreKey = " + StoreKey + "\nClassKey=" + ClassKey + "\n").toUtf8());
    boxes().clear();
    KZCryptS::RequireKeys();
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_EQ(KZCryptS::ValueStoreKey(), StoreKey);
    EXPECT_EQ(KZCryptS::ClassKey(), ClassKey);
    QFile::remove(ini);
}

// ---- the store ---------------------------------------------------------------------------------

TEST_F(ValueStore, FileAndElementNames) {
    struct Case { QString name, file, root, child; };
    const Case cases[] = {
        {"sysPCod", "VRXSYSPCOD.xml", "SYSPCODS", "SYSPCOD"},
        {"sysImpTipo", "VRXSYSIMPTIPO.xml", "SYSIMPTIPOS", "SYSIMPTIPO"},
        {"SYSIMPTIPO", "VRXSYSIMPTIPO.xml", "SYSIMPTIPOS", "SYSIMPTIPO"},
        {"sysCptAno  ", "VRXSYSCPTANO.xml", "SYSCPTANOS", "SYSCPTANO"},
        {"sys Imp", "VRXSYS IMP.xml", "SYS_IMPS", "SYS_IMP"},
        {" lead", "VRX LEAD.xml", "_LEADS", "_LEAD"},
        {"1st", "VRX1ST.xml", "_1STS", "_1ST"},
        {"ação", "VRXAÇÃO.xml", "AÇÃOS", "AÇÃO"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kz::valuestore::fileName(c.name), c.file) << c.name.toStdString();
        EXPECT_EQ(kz::valuestore::rootElement(c.name), c.root) << c.name.toStdString();
        EXPECT_EQ(kz::valuestore::childElement(c.name), c.child) << c.name.toStdString();
    }
}

TEST_F(ValueStore, WrittenFileIsPrivateEncipheredXmlOfOneChild) {
    PP_VARPUT("sysPCod", "  12.345.678/0001-90  ");
    const QString file = "VRXSYSPCOD.xml";
    ASSERT_TRUE(QFileInfo::exists(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray body = f.readAll();
    EXPECT_FALSE(body.contains("12.345.678"));
    QXmlStreamReader r(body);
    QStringList elements;
    QString childText;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            elements << r.name().toString();
            if (r.name() == QLatin1String("SYSPCOD")) childText = r.readElementText();
        }
    }
    EXPECT_FALSE(r.hasError());
    EXPECT_EQ(elements, (QStringList{"SYSPCODS", "SYSPCOD"}));
    // base64 of IV and ciphertext under the value-store key, then the HMAC-SHA-256 under both keys
    // of the file's name, a NUL, IV and ciphertext
    const QByteArray raw = QByteArray::fromBase64(childText.toLatin1());
    ASSERT_GT(raw.size(), 32 + 16);
    const QByteArray sealedPart = raw.left(raw.size() - 32);
    EXPECT_EQ(raw.right(32), kzcrypto::hmacSha256(*kzcrypto::parseHexKey(ClassKey) + *kzcrypto::parseHexKey(StoreKey),
                                                  QByteArray("VRXSYSPCOD.xml") + '\0' + sealedPart));
    EXPECT_EQ(KZCryptS::DecryptWithKey(QString::fromLatin1(sealedPart.toBase64()), StoreKey), "12.345.678/0001-90");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{file});
}

TEST_F(ValueStore, AValueWrittenAgainIsLeftInItsFileOnlyWhenTheFileIsAsAWriteWouldMakeIt) {
    // Writing what a private file of one value holds already leaves the file alone; anything else
    // (another value, a file others may read, a file of two values) is replaced as ever.
    struct Case {
        const char* name;
        const char* again;
        std::function<void(const QString& file)> meddle;
        bool left;
    };
    const QString one = storedText("7");
    const Case cases[] = {
        {"same", " 7 ", {}, true},
        {"other", "8", {}, false},
        {"readable", "7", [](const QString& f) { ::chmod(f.toLocal8Bit().constData(), 0644); }, false},
        {"twoValues", "7",
         [&one](const QString& f) {
             const QByteArray root = kz::valuestore::rootElement("kztwoValues").toLatin1();
             const QByteArray child = "<" + kz::valuestore::childElement("kztwoValues").toLatin1() + ">" + one.toLatin1() + "</" +
                                      kz::valuestore::childElement("kztwoValues").toLatin1() + ">";
             writeFile(f, "<" + root + ">" + child + child + "</" + root + ">");
             ::chmod(f.toLocal8Bit().constData(), 0600);
         },
         false},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("kz%1").arg(c.name);
        const QString file = kz::valuestore::fileName(name);
        PP_VARPUT(name, "7");
        if (c.meddle) c.meddle(file);
        struct stat before {};
        ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &before), 0);
        PP_VARPUT(name, c.again);
        struct stat after {};
        ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.left) << c.name;
        EXPECT_EQ(after.st_mode & 0777, 0600u) << c.name;
        EXPECT_EQ(get(name), QString::fromLatin1(c.again).trimmed()) << c.name;
    }
}

TEST_F(ValueStore, PutAndGetAsTheProgramsUseThem) {
    PP_VARPUT("sysImpTipo", " 0 ");
    EXPECT_EQ(get("sysImpTipo"), "0");
    EXPECT_EQ(get("SYSIMPTIPO"), "0") << "the name's case does not matter";

    PP_VARPUTN6("sysCptAno", 2014);
    EXPECT_EQ(get("sysCptAno"), "2014");
    PP_VARPUTN6("sysReImp1", -42);
    EXPECT_EQ(get("sysReImp1"), "-42");
    PP_VARPUTN6("sysReImp2", INT32_MIN);
    EXPECT_EQ(get("sysReImp2"), "-2147483648");

    PP_VARPUT("sysPCod", "first");
    PP_VARPUT("sysPCod", "second");
    EXPECT_EQ(get("sysPCod"), "second");

    // An empty value is a value: the reader gets it.
    PP_VARPUT("sysEmpty", "   ");
    EXPECT_EQ(get("sysEmpty"), "");

    PP_VARPUT("sys Imp", "blank in the name");
    EXPECT_EQ(get("sys Imp"), "blank in the name");
    EXPECT_EQ(get("sys Imp  "), "blank in the name");

    // A replaced file stays private even when the old one was not.
    QFile::setPermissions("VRXSYSPCOD.xml", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    PP_VARPUT("sysPCod", "third");
    EXPECT_EQ(QFile::permissions("VRXSYSPCOD.xml") & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(ValueStore, AFileThatHoldsNoValueLeavesTheArgumentAsItWas) {
    KZCryptS::SetKeys(ClassKey, ClassKey);
    const QString other = storedText("under another key");
    KZCryptS::SetKeys(StoreKey, ClassKey);
    const QString good = storedText("good");
    struct Case { const char* what; QByteArray body; };
    const Case cases[] = {
        {"empty file", ""},
        {"garbage", "\x01\x02 this was edited by hand \xff"},
        {"empty child", "<?xml version=\"1.0\"?><SYSXS><SYSX></SYSX></SYSXS>"},
        {"blank child", "<?xml version=\"1.0\"?><SYSXS><SYSX>   </SYSX></SYSXS>"},
        {"no child", "<SYSXS/>"},
        {"wrong root", "<OTHERS><SYSX>" + good.toLatin1() + "</SYSX></OTHERS>"},
        {"truncated", "<SYSXS><SYSX>" + good.toLatin1() + "</SYSX>"},
        {"not enciphered", "<SYSXS><SYSX>plain text</SYSX></SYSXS>"},
        {"another key", "<SYSXS><SYSX>" + other.toLatin1() + "</SYSX></SYSXS>"},
        {"cut cipher", "<SYSXS><SYSX>" + good.left(good.size() - 8).toLatin1() + "</SYSX></SYSXS>"},
    };
    EXPECT_EQ(get("sysX"), "kept") << "no file";
    for (const Case& c : cases) {
        writeFile("VRXSYSX.xml", c.body);
        EXPECT_EQ(get("sysX"), "kept") << c.what;
    }
    // Several children: the last one wins.
    writeFile("VRXSYSX.xml", "<SYSXS><SYSX>" + storedText("one").toLatin1() + "</SYSX><SYSX>" +
                                 storedText("two").toLatin1() + "</SYSX></SYSXS>");
    EXPECT_EQ(get("sysX"), "two");
    // A file another writer made with a declaration, blanks and line ends reads the same.
    writeFile("VRXSYSX.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SYSXS>\r\n  <SYSX>" + good.toLatin1() +
                                 "</SYSX>\r\n</SYSXS>\r\n");
    EXPECT_EQ(get("sysX"), "good");
}

// A file altered by someone without the keys reads as no value. Without the MAC, flipping IV bits
// changes the first deciphered block at will: "000001" would read as "000002".
TEST_F(ValueStore, AlteredValueFilesReadAsNoValue) {
    const QString stored = storedText("000001");
    const QByteArray raw = QByteArray::fromBase64(stored.toLatin1());
    const auto flipped = [&](int at, char mask) {
        QByteArray b = raw;
        b[at] = char(b[at] ^ mask);
        return QString::fromLatin1(b.toBase64());
    };
    // The attack the MAC stops: on the enciphered part alone it works.
    const QByteArray ivAndCipher = raw.left(raw.size() - 32);
    QByteArray forged = ivAndCipher;
    forged[5] = char(forged[5] ^ ('1' ^ '2'));
    ASSERT_EQ(KZCryptS::DecryptWithKey(QString::fromLatin1(forged.toBase64()), StoreKey), "000002");

    KZCryptS::SetKeys(StoreKey, QString(32, 'C'));
    const QString otherClassKey = storedText("000001");
    KZCryptS::SetKeys(StoreKey, ClassKey);
    struct Case { const char* what; QString text; };
    const Case cases[] = {
        {"IV byte flipped to read 000002", flipped(5, '1' ^ '2')},
        {"ciphertext byte flipped", flipped(20, 0x01)},
        {"MAC byte flipped", flipped(raw.size() - 1, 0x40)},
        {"MAC cut off", QString::fromLatin1(ivAndCipher.toBase64())},
        {"MAC under another class key", otherClassKey},
        {"MAC only", QString::fromLatin1(raw.right(32).toBase64())},
    };
    for (const Case& c : cases) {
        writeFile("VRXSYSX.xml", "<SYSXS><SYSX>" + c.text.toLatin1() + "</SYSX></SYSXS>");
        EXPECT_EQ(get("sysX"), "kept") << c.what;
    }
    writeFile("VRXSYSX.xml", "<SYSXS><SYSX>" + stored.toLatin1() + "</SYSX></SYSXS>");
    EXPECT_EQ(get("sysX"), "000001") << "the file as written";
}

// A value file holds the value of its own name only. Copied under another value's name, with its
// two elements renamed to match, it would hand one value over as another: the municipality's name
// read as the print type started a real print run.
TEST_F(ValueStore, AValueFileUnderAnotherNameIsNoValue) {
    PP_VARPUT("sysPrfNom", "PREFEITURA MUNICIPAL DE VALE VERDE");
    PP_VARPUT("sysImpTipo", "1");
    QFile f("VRXSYSPRFNOM.xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray body = f.readAll();
    f.close();
    struct Case { const char* what; QString name; };
    const Case cases[] = {
        {"another value's name", "sysImpTipo"},
        {"a name no program wrote", "sysOutro"},
    };
    for (const Case& c : cases) {
        QByteArray copy = body;
        const QByteArray upper = c.name.toUpper().toLatin1();
        copy.replace("SYSPRFNOMS", upper + "S").replace("SYSPRFNOM", upper);
        writeFile(kz::valuestore::fileName(c.name), copy);
        EXPECT_EQ(get(c.name), "kept") << c.what;
    }
    // In its own place it still reads, under any case of its name.
    EXPECT_EQ(get("SYSPRFNOM"), "PREFEITURA MUNICIPAL DE VALE VERDE");
}

// Only a regular file holds a value. Anything else in its place is never waited on: a FIFO
// would block an ordinary open until a writer came, a device would never end.
TEST_F(ValueStore, AValuePathThatIsNotARegularFileIsNoValue) {
    struct Case { const char* what; std::function<bool()> make; };
    const Case cases[] = {
        {"FIFO", [] { return ::mkfifo("VRXSYSX.xml", 0600) == 0; }},
        {"folder", [] { return QDir().mkdir("VRXSYSX.xml"); }},
        {"link to a device", [] { return QFile::link("/dev/zero", "VRXSYSX.xml"); }},
        {"link to nothing", [] { return QFile::link("no-such-file", "VRXSYSX.xml"); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.make()) << c.what;
        EXPECT_EQ(get("sysX"), "kept") << c.what;
        ::unlink("VRXSYSX.xml");
        ::rmdir("VRXSYSX.xml");
    }
    // A FIFO left in the way is replaced by the next write, which then reads back.
    ASSERT_EQ(::mkfifo("VRXSYSX.xml", 0600), 0);
    PP_VARPUT("sysX", "written over");
    EXPECT_EQ(get("sysX"), "written over");
}

// A value file is a few hundred bytes: one larger than 1 MB is no value file and is never read
// whole (a gigabyte in a value's place would otherwise take its size in memory, and more, before
// it read as no value). Up to 1 MB a value still reads, blanks after its elements and all.
TEST_F(ValueStore, AValueFileLargerThanOneMegabyteIsNoValueAndIsNotRead) {
    PP_VARPUT("sysX", "000123");
    QFile f("VRXSYSX.xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    f.close();
    constexpr qint64 OneMegabyte = 1024 * 1024;
    struct Case {
        const char* what;
        qint64 bytes;
        char fill;
        const char* value;
    };
    const Case cases[] = {
        {"1 MB", OneMegabyte, ' ', "000123"},
        {"1 MB and a byte", OneMegabyte + 1, ' ', "kept"},
        {"a gigabyte", 1024 * OneMegabyte, 0, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kztest::makeFileOfSize("VRXSYSX.xml", written, c.bytes, c.fill));
        kztest::HangGuard guard(c.what, 5);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(get("sysX"), c.value);
        // A file too large is refused by its size alone; one of 1 MB is read, as long as that takes.
        if (c.bytes > OneMegabyte) {
            EXPECT_LT(clock.elapsed(), 1000) << "read, or begun to be read";
        }
    }
    // The next write replaces the file whole.
    PP_VARPUT("sysX", "000124");
    EXPECT_EQ(get("sysX"), "000124");
    EXPECT_LT(QFileInfo("VRXSYSX.xml").size(), 1024);
}

TEST_F(ValueStore, AWorkingFolderThatIsGoneIsAnErrorOnWriteAndNoValueOnRead) {
    QTemporaryDir gone;
    ASSERT_TRUE(QDir::setCurrent(gone.path()));
    ASSERT_TRUE(gone.remove());
    try {
        PP_VARPUT("sysPCod", "x");
        FAIL() << "a write that did not happen must not pass for one";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_TRUE(e.description().contains("VRXSYSPCOD.xml"));
    }
    EXPECT_EQ(get("sysPCod"), "kept");
    // Through a window's trap the error is shown, not passed over as a missing path is.
    EXPECT_EQ(kz::trap([] { PP_VARPUT("sysPCod", "x"); }), 75);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().last().text.contains("VRXSYSPCOD.xml"));
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
}

// ---- across processes --------------------------------------------------------------------------

// The main road: this program writes a value, starts a program beside it and waits; that program
// reads the value in the same working folder and writes one back, which this program reads.
TEST_F(ValueStore, AValueCrossesToAnotherProgramAndBack) {
    kztest::useRealPrograms();
    const QString child = kz_stdfu_mod::ResolveProgram("kz_value_child.EXE");
    ASSERT_TRUE(QFileInfo(child).isExecutable()) << child.toStdString();
    const QString childIni = child + ".INI";
    ASSERT_TRUE(kzplat::writeIniString(childIni, "KZCrypt", "ValueStoreKey", StoreKey));
    ASSERT_TRUE(kzplat::writeIniString(childIni, "KZCrypt", "ClassKey", ClassKey));

    PP_VARPUT("kzIn", "  Prefeitura de São Tomé — 12.345.678/0001-90  ");
    EXPECT_EQ(clsKZShell().KZShellModal("kz_value_child.EXE"), 0);
    EXPECT_EQ(get("kzOut"), "echo:Prefeitura de São Tomé — 12.345.678/0001-90");

    // The other direction: the child writes, this program reads.
    EXPECT_EQ(clsKZShell().KZShellModal("kz_value_child.EXE put sysImpTipo 3"), 0);
    EXPECT_EQ(get("sysImpTipo"), "3");

    // A child whose keys are not those of this program reads no value.
    ASSERT_TRUE(kzplat::writeIniString(childIni, "KZCrypt", "ValueStoreKey", QString(32, '7')));
    EXPECT_EQ(clsKZShell().KZShellModal("kz_value_child.EXE"), 0);
    EXPECT_EQ(get("kzOut"), "kept") << "its answer does not decipher here";

    // A child without keys stops at start and writes nothing.
    QFile::remove(childIni);
    QFile::remove("VRXKZOUT.xml");
    EXPECT_EQ(clsKZShell().KZShellModal("kz_value_child.EXE"), 0);
    EXPECT_FALSE(QFileInfo::exists("VRXKZOUT.xml"));
}

}  // namespace
