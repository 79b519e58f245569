#pragma once
// Runs the Qt event loop until `done` holds, for at most `limit` (generous: the machine may be
// loaded); false when it never did.
// Header-only (needs QtCore).
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

namespace testing_support {

template <class F>
bool ServeUntil(F done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace testing_support
