#pragma once
// Runs a drawing step at most once a display frame. Request asks for a run; every request made
// before the run gives that one run, so a burst of new data between two turns of the event loop
// is drawn once, from the newest data. The run comes once control is back in the event loop, no
// sooner than one frame (16 ms) after the previous run began. RunNow carries out a pending run
// at once (for a caller that needs the picture now); Cancel drops it. GUI thread only; needs a
// QApplication.
#include <QTimer>
#include <chrono>
#include <functional>

namespace platform {

class FramePacer {
public:
    static constexpr std::chrono::milliseconds kFrame{16};

    explicit FramePacer(std::function<void()> run);
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    void Request();
    bool Pending() const { return m_Pending; }
    // True while a run the event loop started is in progress: not one RunNow carries out.
    bool InPacedRun() const { return m_Running && !m_RunNow; }
    void RunNow();
    void Cancel();

private:
    void Run(bool now);

    std::function<void()> m_Run;
    QTimer m_Timer;
    bool m_Pending = false;
    bool m_Running = false;
    bool m_RunNow = false;
    std::chrono::steady_clock::time_point m_LastRun{};
};

}  // namespace platform
