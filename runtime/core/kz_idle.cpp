/*
 * Posts each piece of work as a low-priority event to one shared receiver, which hands it to
 * runUnlessHeld when Qt delivers it, unless its context object has gone by then.
 */
#include "runtime/core/kz_idle.h"

#include "runtime/core/kz_inputhold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace kz {

namespace {

class WorkEvent : public QEvent {
public:
    WorkEvent(QObject* context, std::function<void()> work)
        : QEvent(type()), context(context), work(std::move(work)) {}
    static QEvent::Type type() {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    QPointer<QObject> context;
    std::function<void()> work;
};

class Runner : public QObject {
public:
    using QObject::QObject;
    void customEvent(QEvent* event) override {
        if (event->type() != WorkEvent::type()) return;
        auto* e = static_cast<WorkEvent*>(event);
        // Due inside a wait for the server or a step (their events run), it waits for their end.
        if (e->context && e->work) runUnlessHeld(e->context, std::move(e->work));
    }
};

}  // namespace

void runAfterPaints(QObject* context, std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !context) return;
    static QPointer<Runner> runner;
    // The application owns the runner, which is deleted with it; the static QPointer then reads
    // null, and a later application object gets a new runner.
    if (!runner) runner = new Runner(app);
    QCoreApplication::postEvent(runner, new WorkEvent(context, std::move(work)), Qt::LowEventPriority - 1);
}

}  // namespace kz
