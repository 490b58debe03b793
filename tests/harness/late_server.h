#pragma once
// The test server reached over TCP on 127.0.0.1 through a relay (the server itself listens on its
// unix socket only): every connection to the relay's port is carried, byte for byte, to the
// server's socket. Each piece of the server's answer can be held for a while before the program
// gets it, as a central database across a town's network answers: the delay lies in the test's
// own connection, the program's code is the one the clerks run.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <thread>

namespace kztest {

class LateServer {
public:
    // Relays to the test command's cluster (PGHOST, PGPORT), each answer held answerDelayMs.
    explicit LateServer(int answerDelayMs = 0);
    ~LateServer();
    LateServer(const LateServer&) = delete;
    LateServer& operator=(const LateServer&) = delete;

    bool ok() const { return m_ok; }
    uint16_t port() const { return m_port; }
    // How long each piece of the server's answer is held from now on.
    void setAnswerDelay(int ms) { m_delayMs = ms; }
    // A connection string to the database through the relay, its password in a password file of
    // the relay's own (the test command's file names the server's socket, not this port).
    QString connInfo(const QString& database) const;
    // How many pieces of the server's answers the relay has held so far.
    int answersHeld() const { return m_held; }

private:
    void run();

    QByteArray m_socketPath;
    QTemporaryDir m_dir;
    QString m_passFile;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    uint16_t m_port = 0;
    bool m_ok = false;
    std::atomic<int> m_delayMs{0};
    std::atomic<int> m_held{0};
    std::thread m_thread;
};

// The password of the test server's role, from the password file the test command wrote (one
// line, the password last), for the connections over TCP that the file does not name.
QString testServerPassword();

}  // namespace kztest
