/*
 * Relays TCP connections on the loopback address to the database server's unix socket and can hold
 * back what the server answers. The constructor prepares a password file, a listening socket and a
 * stop pipe, then starts one thread whose poll loop serves the connections together. Requests pass
 * on at once, while answers are queued with the time they fall due. Other threads influence the
 * loop through the atomic delay and the pipe, which the destructor uses to end it.
 */
#include "tests/harness/late_server.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace kztest {

namespace {

using Clock = std::chrono::steady_clock;

// A write may take only part of the data, so it repeats from where the last one stopped; false
// means the peer can't be written to.
bool writeAll(int fd, const char* data, size_t size) {
    for (size_t sent = 0; sent < size;) {
        const ssize_t w = ::write(fd, data + sent, size - sent);
        if (w <= 0) return false;
        sent += size_t(w);
    }
    return true;
}

// One connection carried: what the server said, waiting for its time to reach the program.
struct Carried {
    // -1 marks a connection that has ended and waits to be removed from the list.
    int client = -1;
    int server = -1;
    bool serverEnded = false;
    std::deque<std::pair<Clock::time_point, QByteArray>> answers;
};

}  // namespace

QString testServerPassword() {
    QFile file(qEnvironmentVariable("PGPASSFILE"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    // With no colon lastIndexOf gives -1, so mid(0) returns the whole line.
    return line.mid(line.lastIndexOf(QLatin1Char(':')) + 1);
}

LateServer::LateServer(int answerDelayMs) : m_delayMs(answerDelayMs) {
    const QByteArray host = qgetenv("PGHOST");
    const QByteArray port = qEnvironmentVariableIsEmpty("PGPORT") ? QByteArray("5432") : qgetenv("PGPORT");
    if (host.isEmpty() || !host.startsWith('/') || !m_dir.isValid()) return;
    m_socketPath = host + "/.s.PGSQL." + port;
    m_passFile = m_dir.filePath(QStringLiteral("pgpass"));
    QFile pass(m_passFile);
    // The permissions are narrowed before the password is written; libpq ignores a password file
    // that group or others can access.
    if (!pass.open(QIODevice::WriteOnly) || !pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) return;
    pass.write(("*:*:*:*:" + testServerPassword() + "\n").toUtf8());
    pass.close();

    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    // The port is still 0 at bind, so the system picks a free one and getsockname writes it back
    // into addr.
    m_ok = m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
           ::listen(m_listener, 16) == 0 && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &length) == 0 &&
           ::pipe2(m_stop, O_CLOEXEC) == 0;
    m_port = ntohs(addr.sin_port);
    // Started last, because run() reads the socket path and descriptors without a lock.
    if (m_ok) m_thread = std::thread([this] { run(); });
}

LateServer::~LateServer() {
    if (m_thread.joinable()) {
        const char stop = 1;
        (void)!::write(m_stop[1], &stop, 1);
        // Joined before the descriptors are closed, since the loop still polls them.
        m_thread.join();
    }
    for (const int fd : {m_listener, m_stop[0], m_stop[1]})
        if (fd >= 0) ::close(fd);
}

QString LateServer::connInfo(const QString& database) const {
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 passfile=%3").arg(m_port).arg(database, m_passFile);
}

void LateServer::run() {
    std::vector<Carried> carried;
    const auto end = [](Carried& c) {
        ::close(c.client);
        ::close(c.server);
        c.client = c.server = -1;
    };
    for (;;) {
        // Wake for the first answer whose time has come, or for anything that moves.
        int timeoutMs = -1;
        const Clock::time_point now = Clock::now();
        for (const Carried& c : carried)
            if (!c.answers.empty()) {
                // Rounded up so that poll doesn't wake early: 2.3 ms left waits 3. An overdue
                // answer gives 0, as a negative timeout would wait without end.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.answers.front().first - now).count();
                timeoutMs = timeoutMs < 0 ? int(std::max<long long>(left, 0)) : std::min(timeoutMs, int(std::max<long long>(left, 0)));
            }
        // Connection i has its client at 2 + 2i and its server at 3 + 2i, so carried must keep its
        // order and size until both have been looked at.
        std::vector<pollfd> fds{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Carried& c : carried) {
            fds.push_back({c.client, POLLIN, 0});
            fds.push_back({c.server, short(c.serverEnded ? 0 : POLLIN), 0});
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0) continue;
        if (fds[0].revents) break;
        char buffer[16384];
        for (size_t i = 0; i < carried.size(); ++i) {
            Carried& c = carried[i];
            const pollfd& fromClient = fds[2 + 2 * i];
            const pollfd& fromServer = fds[3 + 2 * i];
            if (fromClient.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(c.client, buffer, sizeof buffer);
                // When the client is gone, answers still held for it are dropped.
                if (n <= 0 || !writeAll(c.server, buffer, size_t(n))) {
                    end(c);
                    continue;
                }
            }
            if (fromServer.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(c.server, buffer, sizeof buffer);
                if (n <= 0) {
                    // The client stays open until the held answers have reached it.
                    c.serverEnded = true;
                } else {
                    // The due time is fixed on arrival, so a new delay affects later pieces only.
                    // With the delay cut from 200 to 0, a piece read at 50 ms still waits behind
                    // one read at 0 and due at 200.
                    c.answers.emplace_back(Clock::now() + std::chrono::milliseconds(m_delayMs.load()), QByteArray(buffer, int(n)));
                    ++m_held;
                }
            }
            // What is due goes on, in its order: a piece held longer holds back those after it.
            const Clock::time_point due = Clock::now();
            while (c.client >= 0 && !c.answers.empty() && c.answers.front().first <= due) {
                const QByteArray& piece = c.answers.front().second;
                if (!writeAll(c.client, piece.constData(), size_t(piece.size()))) end(c);
                else c.answers.pop_front();
            }
            if (c.client >= 0 && c.serverEnded && c.answers.empty()) end(c);
        }
        carried.erase(std::remove_if(carried.begin(), carried.end(), [](const Carried& c) { return c.client < 0; }),
                      carried.end());
        // A connection taken now is polled from the next round on.
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, m_socketPath.constData(), sizeof addr.sun_path - 1);
            if (client >= 0 && server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                carried.push_back({client, server, false, {}});
            } else {
                if (client >= 0) ::close(client);
                if (server >= 0) ::close(server);
            }
        }
    }
    for (Carried& c : carried)
        if (c.client >= 0) end(c);
}

}  // namespace kztest
