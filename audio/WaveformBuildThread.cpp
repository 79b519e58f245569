/*
 * Runs waveform builds on a worker thread and keeps the latest result until it is fetched. Start
 * ends an earlier thread, numbers the request and launches AfxBuildWaveform, which runs the
 * builder and passes the outcome to EndBuild. EndBuild stores it, wakes WaitForBuild and calls the
 * end callback after releasing the lock.
 */
#include "audio/WaveformBuildThread.h"

#include <system_error>
#include <utility>

#include "platform/core/UserHooks.h"

WaveformBuildThread::WaveformBuildThread(ProgressCallback progress, EndCallback end)
    : m_Progress(std::move(progress)), m_End(std::move(end)) {}

WaveformBuildThread::~WaveformBuildThread() {
    RequestAbort();
    if (m_Thread.joinable()) m_Thread.join();
}

uint32_t WaveformBuildThread::Start(SignalBuildRequest request) {
    // Assigning to a thread that is still joinable would terminate the program; the join also lets
    // the old EndBuild finish before its result is dropped below.
    if (m_Thread.joinable()) {
        RequestAbort();
        m_Thread.join();
    }
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Result.reset();
    }
    m_AbortRequest.store(false);
    m_Building.store(true);
    const uint32_t number = m_BuildNumber.load() + 1;
    m_BuildNumber.store(number);
    request.BuildNumber = number;
    try {
        m_Thread = std::thread(AfxBuildWaveform, this, std::move(request));
    } catch (const std::system_error&) {
        // No thread to be had: reported like a buffer that cannot be had.
        SignalBuildResult result;
        result.Outcome = BuildOutcome::OutOfMemory;
        result.BuildNumber = number;
        result.Messages.push_back(
            {WaveformBuilder::kNoMemoryMessage, platform::kProductTitle, platform::MessageBoxIcon::Error});
        // On this path the end callback runs on the calling thread, before Start has returned the
        // number.
        EndBuild(std::move(result));
    }
    return number;
}

bool WaveformBuildThread::WaitForBuild(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_Lock);
    return !m_BuildEnded.wait_for(lock, limit, [this] { return !m_Building.load(); });
}

std::optional<SignalBuildResult> WaveformBuildThread::TakeResult() {
    std::lock_guard<std::mutex> guard(m_Lock);
    // A moved-from optional would still count as holding a value, so it is exchanged for an empty
    // one.
    return std::exchange(m_Result, std::nullopt);
}

void WaveformBuildThread::EndBuild(SignalBuildResult result) {
    const uint32_t number = result.BuildNumber;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Result = std::move(result);
        // Cleared under the lock, so a waiter cannot test the flag and then miss the notification.
        m_Building.store(false);
    }
    m_BuildEnded.notify_all();
    if (m_End) m_End(number);
}

int AfxBuildWaveform(WaveformBuildThread* owner, SignalBuildRequest request) {
    platform::WorkerThreadScope noUserInterface;
    BuildControl control;
    control.AbortRequest = &owner->m_AbortRequest;
    control.Progress = owner->m_Progress;
    SignalBuildResult result = WaveformBuilder(request, control).BuildWaveform();
    owner->EndBuild(std::move(result));
    return 0;
}
