/*
 * Spaces timed runs of a callback by a frame interval, merging requests made while one is pending.
 * Running at once skips the wait but still needs a pending request.
 */
#include "platform/ui/FramePacer.h"

#include <algorithm>
#include <utility>

namespace platform {

FramePacer::FramePacer(std::function<void()> run) : m_Run(std::move(run)) {
    m_Timer.setSingleShot(true);
    m_Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_Timer, &QTimer::timeout, [this] { Run(false); });
}

void FramePacer::Request() {
    if (m_Pending) return;
    m_Pending = true;
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_LastRun);
    // When the interval has already passed, the negative rest is raised to 0 and the run comes
    // from the event loop, not inside this call.
    m_Timer.start(std::max(kFrame - since, std::chrono::milliseconds(0)));
}

void FramePacer::RunNow() {
    if (m_Pending) Run(true);
}

void FramePacer::Cancel() {
    m_Pending = false;
    m_Timer.stop();
}

void FramePacer::Run(bool now) {
    // A request made while the step runs (the step asking for itself) waits for the next frame.
    if (!m_Pending || m_Running) return;
    // Cleared before the callback runs, so that a request made inside it is kept and arms the
    // timer again.
    m_Pending = false;
    m_Timer.stop();
    m_LastRun = std::chrono::steady_clock::now();
    m_Running = true;
    m_RunNow = now;
    m_Run();
    m_Running = false;
    m_RunNow = false;
}

}  // namespace platform
