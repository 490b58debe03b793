// The watch over an exchange's limit while the program is in its events. The events run between
// the slices of a wait may stay away for long (a loop of their own, a modal window): the wait
// cannot look at the socket meanwhile, so a thread of its own does, and asks the server to cancel
// the statement once the server's time reaches the limit, whatever the window thread is doing.
#include "platform/kzdata/kzdata_internal.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kzdata::internal::watch {

namespace {

using Clock = std::chrono::steady_clock;

// What the window thread and the watch share, under the mutex. One exchange runs at a time (the
// connection is busy while one waits), so there is one watch at most.
struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    bool threadStarted = false;
    uint64_t lastId = 0;
    uint64_t id = 0;  // the exchange watched; 0 when none is
    int socket = -1;
    PGcancel* cancel = nullptr;  // made on the window thread before the watch began; the watch sends it
    bool away = false;           // the window thread is in the program's events
    uint64_t aways = 0;          // counts its goings away, to tell one stretch from the next
    Clock::time_point deadline;  // when the stretch has used up the server's time left
    bool answered = false;       // something of the answer waits: the stretch is not the server's
    bool cancelSent = false;
    std::shared_ptr<CancelRequest> request;  // the cancel sent for the exchange
};

// It lives as long as the process: its thread may still wait on it when the program ends.
Watch& shared() {
    static Watch* const w = new Watch;
    return *w;
}

// Sends the exchange's cancel request from a thread of its own: a server gone quiet on the
// network may hold it until the system gives up on it (or for ever, when it took the connect and
// never answers). The watch never waits for that, and the window thread no longer than for a
// connect, its windows alive (see AnswerWait's end). Under the mutex.
void send(Watch& w) {
    PGcancel* cancel = std::exchange(w.cancel, nullptr);
    w.cancelSent = true;
    if (!cancel) return;
    auto request = std::make_shared<CancelRequest>();
    w.request = request;
    std::thread([cancel, request] {
        char error[256];
        // libpq's cancel returns once the server has taken the request in, or it failed.
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
        const uint64_t one = 1;
        if (request->taken >= 0) (void)!::write(request->taken, &one, sizeof one);
    }).detach();
}

// The watch's thread. While the window thread waits on the socket it judges the server itself;
// while it is away in the events, the server has used up its time once the stretch has lasted
// what was left of the limit with nothing of its answer waiting on the socket. The window thread
// reads nothing while away, so whatever came in the stretch is still there: once something is,
// the stretch is not the server's time, to its end.
void run() {
    Watch& w = shared();
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        if (w.id == 0 || w.cancelSent || !w.away || w.answered) {
            w.changed.wait(lock);
            continue;
        }
        if (Clock::now() < w.deadline) {
            w.changed.wait_until(lock, w.deadline);
            continue;
        }
        const uint64_t id = w.id, aways = w.aways;
        pollfd p{w.socket, POLLIN, 0};
        lock.unlock();
        // Readable, closed or failed: something waits for the program, which will see it.
        const bool answerWaits = ::poll(&p, 1, 0) != 0;
        lock.lock();
        if (w.id != id || w.cancelSent || !w.away || w.aways != aways) continue;
        if (answerWaits) {
            w.answered = true;
            continue;
        }
        send(w);
    }
}

}  // namespace

uint64_t begin(PGconn* c) {
    PGcancel* cancel = PQgetCancel(c);
    if (!cancel) return 0;
    Watch& w = shared();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.threadStarted) {
        std::thread(run).detach();
        w.threadStarted = true;
    }
    if (w.cancel) PQfreeCancel(w.cancel);  // never: an exchange's watch ends before the next begins
    w.id = ++w.lastId;
    w.socket = PQsocket(c);
    w.cancel = cancel;
    w.away = false;
    w.cancelSent = false;
    w.request.reset();
    w.changed.notify_all();
    return w.id;
}

void away(uint64_t watch, int64_t leftMs) {
    Watch& w = shared();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (watch == 0 || w.id != watch) return;
    w.away = true;
    ++w.aways;
    w.deadline = Clock::now() + std::chrono::milliseconds(leftMs);
    w.answered = false;
    w.changed.notify_all();
}

void back(uint64_t watch) {
    Watch& w = shared();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (watch == 0 || w.id != watch) return;
    w.away = false;
    w.changed.notify_all();
}

void cancelNow(uint64_t watch) {
    Watch& w = shared();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (watch != 0 && w.id == watch && !w.cancelSent) send(w);
}

bool cancelSent(uint64_t watch) {
    Watch& w = shared();
    std::lock_guard<std::mutex> lock(w.mutex);
    return watch != 0 && w.id == watch && w.cancelSent;
}

CancelRequest::CancelRequest() : taken(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CancelRequest::~CancelRequest() {
    if (taken >= 0) ::close(taken);
}

std::shared_ptr<const CancelRequest> end(uint64_t watch) {
    Watch& w = shared();
    PGcancel* unused = nullptr;
    std::shared_ptr<CancelRequest> request;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (watch == 0 || w.id != watch) return nullptr;
        unused = std::exchange(w.cancel, nullptr);
        request = std::move(w.request);
        w.id = 0;
        w.away = false;
        w.changed.notify_all();
    }
    if (unused) PQfreeCancel(unused);
    return request;
}

}  // namespace kzdata::internal::watch
