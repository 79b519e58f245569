#pragma once
// The generator's build thread: runs one waveform build at a time on a std::thread of normal
// priority, on a copy of the settings taken by the GUI thread (WaveformBuilder::TakeBuildCopy),
// into a new signal buffer. The generator window owns one. The thread never touches the signal
// the window plays: the window takes the finished build (TakeResult: the new signal, its length,
// the build's number and the message boxes it collected) and swaps the signal in after stopping
// the output that plays the old one.
//
// Flags: the abort request and the building flag are atomics. The building flag is set by Start
// and cleared by the thread when its build ends, before the end is reported. Build numbers tell
// the newest build from an older one whose end report arrives late (IsCurrentBuild).
//
// Callbacks, fixed at construction and called on the build thread: progress (percent done, 0 to
// 99, every 1000th frame of each loop) and the end of every build (with its number, whatever the
// outcome; the result then waits in TakeResult). They should only post to the GUI thread: Start
// and the destructor wait for the thread, callbacks included, so a callback that waits for the
// GUI thread would never return.
//
// Threads: every member function is for the GUI thread (the one that owns the object).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/WaveformBuilder.h"

class WaveformBuildThread {
public:
    using ProgressCallback = std::function<void(int percent)>;
    using EndCallback = std::function<void(uint32_t buildNumber)>;

    WaveformBuildThread(ProgressCallback progress, EndCallback end);
    // Raises the abort request and waits for a running build to end.
    ~WaveformBuildThread();
    WaveformBuildThread(const WaveformBuildThread&) = delete;
    WaveformBuildThread& operator=(const WaveformBuildThread&) = delete;

    // Lets a running build end first (raising its abort request) and drops a result nobody took;
    // then clears the abort request, sets the building flag and starts this build. Returns its
    // number (1, 2, ...).
    uint32_t Start(SignalBuildRequest request);
    void RequestAbort() { m_AbortRequest.store(true); }
    bool IsAbortRequested() const { return m_AbortRequest.load(); }
    bool IsBuilding() const { return m_Building.load(); }
    // True when `buildNumber` is the newest build started: a report of an older one is stale.
    bool IsCurrentBuild(uint32_t buildNumber) const { return buildNumber == m_BuildNumber.load(); }
    // Waits until the building flag is clear; true when it is still set after `limit`.
    bool WaitForBuild(std::chrono::milliseconds limit);
    // The newest build's result once it has ended, once; nothing while it runs or when taken.
    std::optional<SignalBuildResult> TakeResult();

private:
    friend int AfxBuildWaveform(WaveformBuildThread* owner, SignalBuildRequest request);
    void EndBuild(SignalBuildResult result);

    const ProgressCallback m_Progress;
    const EndCallback m_End;
    std::atomic<bool> m_AbortRequest{false};
    std::atomic<bool> m_Building{false};
    std::atomic<uint32_t> m_BuildNumber{0};
    std::mutex m_Lock;  // the result and the end of the building flag
    std::condition_variable m_BuildEnded;
    std::optional<SignalBuildResult> m_Result;
    std::thread m_Thread;
};

// The build thread's procedure: runs the build with the thread marked as one without a user
// interface, leaves the result for TakeResult, reports the end and returns 0.
int AfxBuildWaveform(WaveformBuildThread* owner, SignalBuildRequest request);
