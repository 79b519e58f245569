#pragma once
// The generator's build thread: runs one waveform build at a time on a std::thread of normal
// priority, on a copy of the settings taken by the GUI thread (WaveformBuilder::TakeBuildCopy),
// into a new signal buffer that it hands back with the build's number, its length and the
// message boxes the build collected. The generator window owns one; the signal it plays is never
// touched by the thread, so the window swaps a finished signal in when it is told the build is
// done (after stopping the output that plays the old one).
//
// Flags: the abort request and the building flag are atomics. The building flag is set by
// Start and cleared by the thread when its build ends, before the end is reported; a build's
// number tells the window whether a late report belongs to the newest build (IsCurrentBuild).
//
// Callbacks, both called on the build thread and fixed at construction: progress (percent done,
// 0 to 99, every 1000th frame of each loop) and the end of every build (with the result, whatever
// its outcome). They should only post to the GUI thread: Start and the destructor wait for the
// thread, callbacks included, so a callback that waits for the GUI thread would never return.
//
// Threads: every member function is for the GUI thread (the one that owns the object).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "audio/WaveformBuilder.h"

class WaveformBuildThread {
public:
    using ProgressCallback = std::function<void(int percent)>;
    using EndCallback = std::function<void(SignalBuildResult result)>;

    WaveformBuildThread(ProgressCallback progress, EndCallback end);
    // Raises the abort request and waits for a running build to end.
    ~WaveformBuildThread();
    WaveformBuildThread(const WaveformBuildThread&) = delete;
    WaveformBuildThread& operator=(const WaveformBuildThread&) = delete;

    // Lets a running build end first (raising its abort request), then clears the abort
    // request, sets the building flag and starts this build. Returns its number (1, 2, ...).
    uint32_t Start(SignalBuildRequest request);
    void RequestAbort() { m_AbortRequest.store(true); }
    bool IsAbortRequested() const { return m_AbortRequest.load(); }
    bool IsBuilding() const { return m_Building.load(); }
    // True when `buildNumber` is the newest build started: a report of an older one is stale.
    bool IsCurrentBuild(uint32_t buildNumber) const { return buildNumber == m_BuildNumber.load(); }
    // Waits until the building flag is clear; true when it is still set after `limit`.
    bool WaitForBuild(std::chrono::milliseconds limit);

private:
    friend int AfxBuildWaveform(WaveformBuildThread* owner, SignalBuildRequest request);
    void EndBuild(SignalBuildResult result);

    const ProgressCallback m_Progress;
    const EndCallback m_End;
    std::atomic<bool> m_AbortRequest{false};
    std::atomic<bool> m_Building{false};
    std::atomic<uint32_t> m_BuildNumber{0};
    std::mutex m_WaitLock;
    std::condition_variable m_BuildEnded;
    std::thread m_Thread;
};

// The build thread's procedure: runs the build with the thread marked as one without a user
// interface, reports its end and returns 0.
int AfxBuildWaveform(WaveformBuildThread* owner, SignalBuildRequest request);
