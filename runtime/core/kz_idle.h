#pragma once
// Work that can wait until the program has shown what it has due: it runs once the events posted
// so far are handled, the windows' pending paints among them (Qt posts a paint at low priority;
// this work goes lower still), so that a click answers on screen first. Due while a statement
// waits for the server or a step holds the clerk's input, it waits for their end
// (kz_inputhold.h).
#include <QObject>
#include <functional>

namespace kz {

// Runs the work then, unless the context object is gone by that time. Without an application
// object nothing runs.
void runAfterPaints(QObject* context, std::function<void()> work);

}  // namespace kz
