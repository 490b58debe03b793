// The connect reaches the database as libpq alone reaches it from the same settings: the hosts of
// a list, and the addresses of a host name, each in turn, each with its own connect_timeout. The
// windows stay alive through the whole connect, the lookup of a name included, and a connect that
// goes on past its bound fails saying which hosts it was given, its thread left to end on its own.
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "tests/harness/kztest.h"
#include "tests/harness/late_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// ---- the test's own names ----------------------------------------------------------------------
// libpq looks a host name up with getaddrinfo, which this program defines over the system's: a
// few names of the test's own (under .invalid, which no name server answers) give loopback
// addresses in the order listed, at the port asked for, one of them after a slow lookup; every
// other name goes to the system's resolver. So one name with several addresses, the first one
// silent, is tried by libpq exactly as a name from a real name server would be, without touching
// the machine's own name settings.
namespace {

struct TestName {
    const char* name;
    std::vector<const char*> addresses;
    int lookupMs;
};

const TestName& silentThenReal() {
    static const TestName name{"silent-then-real.kzt.invalid", {"127.0.0.2", "127.0.0.1"}, 0};
    return name;
}

const TestName& slowLookup() {
    static const TestName name{"slow-lookup.kzt.invalid", {"127.0.0.1"}, 1500};
    return name;
}

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

GetAddrInfo systemResolver() {
    static const auto resolver = reinterpret_cast<GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return resolver;
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    for (const TestName* name : {&silentThenReal(), &slowLookup()}) {
        if (!node || std::strcmp(node, name->name) != 0) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(name->lookupMs));
        addrinfo numeric = hints ? *hints : addrinfo{};
        numeric.ai_family = AF_INET;
        numeric.ai_flags |= AI_NUMERICHOST;
        addrinfo* first = nullptr;
        addrinfo** tail = &first;
        for (const char* address : name->addresses) {
            if (const int failed = systemResolver()(address, service, &numeric, tail)) {
                if (first) ::freeaddrinfo(first);
                return failed;
            }
            while (*tail) tail = &(*tail)->ai_next;
        }
        *result = first;
        return 0;
    }
    return systemResolver()(node, service, hints, result);
}

using kztest::boxes;

namespace {

// A window's timer, ticking while a call runs: the longest stretch the program's events did not
// run, from the call's start to its end.
class Ticker {
public:
    Ticker() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longestStill = std::max(m_longestStill, now - m_last);
            m_last = now;
        });
    }
    void run(const std::function<void()>& call) {
        m_longestStill = m_last = 0;
        m_clock.start();
        m_timer.start();
        call();
        m_timer.stop();
        took = m_clock.elapsed();
        m_longestStill = std::max(m_longestStill, took - m_last);
    }
    qint64 took = 0;
    qint64 longestStill() const { return m_longestStill; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestStill = 0;
};

constexpr qint64 StillAtMostMs = 800;

class Connect : public kztest::DbTest {
protected:
    void SetUp() override {
        kztest::DbTest::SetUp();
        kzdatadc_mod::EndDatabaseLibrary();
    }
    void TearDown() override {
        kzdatadc_mod::EndDatabaseLibrary();
        QFile::remove(kz_stdfu_mod::ProgramIniFile());
    }
};

QString cursorId(const char* base) {
    static int n = 0;
    return QStringLiteral("%1_%2").arg(base).arg(++n);
}

// The program's first statement with `connInfo` in its INI: the database it reached, or the
// message it ended with.
QString firstStatementWith(const QString& connInfo, const char* statementWait = nullptr) {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    QFile::remove(ini);
    kzplat::writeIniString(ini, "Database", "ConnInfo", connInfo);
    if (statementWait) kzplat::writeIniString(ini, "Database", "StatementTimeoutSeconds", statementWait);
    boxes().clear();
    QString reached;
    try {
        kz::trap([&] {
            kz::Stmt s("TEST", cursorId("C"));
            s.declare(false, "SELECT current_database()");
            if (s.fetchFirst() == 0) reached = s.text(1);
        });
    } catch (const kz::ProgramEnded&) {
        reached = boxes().boxes().empty() ? QStringLiteral("(ended without a message)") : boxes().last().text;
    }
    kzdatadc_mod::EndDatabaseLibrary();
    return reached;
}

TEST_F(Connect, EachHostAndEachAddressOfANameIsTriedInTurnWithItsOwnTimeoutTheWindowsAlive) {
    const QString db = kztest::freshDatabase();
    const QString real = qEnvironmentVariable("PGHOST");
    ASSERT_FALSE(real.isEmpty()) << "run under the test command's cluster";
    kztest::SilentServer silent;
    ASSERT_TRUE(silent.ok());
    kztest::LateServer relay;
    ASSERT_TRUE(relay.ok());
    kztest::SilentServer silentAddress("127.0.0.2", relay.port());
    ASSERT_TRUE(silentAddress.ok()) << "127.0.0.2 must be a loopback address";
    const QString overTcp = QStringLiteral("port=%1 dbname=%2 password=%3 connect_timeout=2")
                                .arg(relay.port())
                                .arg(db, kztest::testServerPassword());
    struct Case {
        const char* what;
        QString connInfo;
        QString reached;  // the database, or what the message that ended the program says
        int atLeastMs;
        int lessThanMs;
    };
    const Case cases[] = {
        {"a silent server, then the real one", QStringLiteral("host=%1,%2 dbname=%3 connect_timeout=2").arg(silent.folder(), real, db),
         db, 900, 3500},
        {"the real server, then a silent one",
         QStringLiteral("host=%1,%2 dbname=%3 connect_timeout=2").arg(real, silent.folder(), db), db, 0, 900},
        {"a silent server alone", QStringLiteral("host=%1 dbname=%2 connect_timeout=2").arg(silent.folder(), db),
         "timeout expired", 900, 3500},  // libpq's own words, passed through
        {"a name whose first address is silent", QStringLiteral("host=%1 ").arg(silentThenReal().name) + overTcp, db,
         900, 3500},
        {"a name whose lookup is slow", QStringLiteral("host=%1 ").arg(slowLookup().name) + overTcp, db, 1400, 2900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::HangGuard guard(c.what, 20);
        Ticker ticker;
        QString reached;
        ticker.run([&] { reached = firstStatementWith(c.connInfo); });
        if (c.reached == db) {
            EXPECT_EQ(reached.toStdString(), db.toStdString());
        } else {
            EXPECT_TRUE(reached.contains(c.reached)) << reached.toStdString();
            EXPECT_TRUE(reached.contains(silent.folder())) << "names the host it tried: " << reached.toStdString();
        }
        EXPECT_GE(ticker.took, c.atLeastMs);
        EXPECT_LT(ticker.took, c.lessThanMs);
        // A connect that held the windows would keep them still for the whole of a host's wait (a
        // second at the least); a busy machine leaves them still for a moment now and then.
        EXPECT_LT(ticker.longestStill(), StillAtMostMs) << "the windows froze during the connect";
    }
}

// libpq alone would try both silent hosts for two seconds each; the whole connect waits no longer
// than the statement wait (here 2 seconds) and a second more. It then fails saying so and naming
// the hosts, and the connect's thread, still waiting on the second host, ends on its own and
// closes its connection. The next connect is not hindered.
TEST_F(Connect, AConnectPastItsBoundFailsNamingTheHostsAndItsThreadEndsOnItsOwn) {
    const QString db = kztest::freshDatabase();
    kztest::SilentServer first;
    kztest::SilentServer second;
    ASSERT_TRUE(first.ok() && second.ok());
    Ticker ticker;
    QString reached;
    {
        kztest::HangGuard guard("a connect past its bound", 20);
        ticker.run([&] {
            reached = firstStatementWith(
                QStringLiteral("host=%1,%2 dbname=%3 connect_timeout=2").arg(first.folder(), second.folder(), db), "2");
        });
    }
    EXPECT_TRUE(reached.contains("tempo esgotado: nenhuma conexão com o servidor de banco de dados em 3 segundos"))
        << reached.toStdString();
    EXPECT_TRUE(reached.contains(first.folder()) && reached.contains(second.folder())) << reached.toStdString();
    EXPECT_GE(ticker.took, 2900);
    EXPECT_LT(ticker.took, 3800);
    EXPECT_LT(ticker.longestStill(), StillAtMostMs) << "the windows froze during the connect";
    QElapsedTimer clock;
    clock.start();
    while ((first.clientsOpen() > 0 || second.clientsOpen() > 0) && clock.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(first.clientsOpen() + second.clientsOpen(), 0) << "the connect's thread kept its connection";
    EXPECT_EQ(firstStatementWith(kztest::databaseConnInfo()).toStdString(), db.toStdString());
}

}  // namespace
