// The build thread: reports, aborts, stale builds, failures and their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "GeneratorTestSupport.h"
#include "audio/GeneratorCodes.h"
#include "audio/WaveformBuildThread.h"
#include "platform/core/UserHooks.h"
#include "platform/core/ZeroedMemory.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

using namespace generator_test;
using namespace std::chrono_literals;
using waveform_reference::DefaultSettings;

namespace {

// Collects the end reports of a build thread, as the window's posted messages would.
class Reports {
public:
    // Runs on the build thread. Number and thread id are stored under one lock, so the two lists
    // always match by position.
    void Add(uint32_t number) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Threads.push_back(std::this_thread::get_id());
        m_Numbers.push_back(number);
        m_Changed.notify_all();
    }
    // Waits for `count` reports and gives the numbers reported.
    std::vector<uint32_t> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_Lock);
        // The wait ends after 60 s even if reports are missing, and the caller then sees a short
        // list and fails its comparison instead of hanging. More than `count` numbers can come
        // back if further reports have arrived.
        m_Changed.wait_for(lock, 60s, [&] { return m_Numbers.size() >= count; });
        return m_Numbers;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Threads;
    }
    WaveformBuildThread::EndCallback Callback() {
        // The callback holds a pointer to this object, so the Reports must outlive the build
        // thread. The tests declare it first for that reason, as locals are destroyed in reverse
        // order.
        return [this](uint32_t number) { Add(number); };
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<uint32_t> m_Numbers;
    std::vector<std::thread::id> m_Threads;
};

// Starts from the default settings and changes the signal types, with 16 bits per sample. At the
// default 8000 Hz the lengths in these tests are 80000 frames for the 1 kHz tone and 480000 for
// white noise.
SignalBuildRequest Request(int32_t left, int32_t right, uint32_t rate = 8000, uint32_t channels = 2) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = left;
    settings.Right.SigType = right;
    return MakeRequest(settings, rate, 16, channels);
}

TEST(WaveformBuildThread, BuildsOnItsOwnThreadAndReportsTheSignal) {
    Reports reports;
    std::vector<int> percents;
    std::mutex percentLock;
    WaveformBuildThread thread(
        [&](int p) {
            // The progress callback runs on the build thread while the list belongs to the test,
            // so both sides take this lock.
            std::lock_guard<std::mutex> guard(percentLock);
            percents.push_back(p);
        },
        reports.Callback());
    EXPECT_FALSE(thread.IsBuilding());
    const uint32_t number = thread.Start(Request(kWaveTone1kHz, kWaveWhiteNoise));
    EXPECT_EQ(number, 1u);
    // WaitForBuild returns whether the build is still running after the time given, so false means
    // that it has ended.
    EXPECT_FALSE(thread.WaitForBuild(30s));
    EXPECT_FALSE(thread.IsBuilding());
    EXPECT_EQ(reports.WaitFor(1), std::vector<uint32_t>{1});
    EXPECT_TRUE(thread.IsCurrentBuild(1));
    std::optional<SignalBuildResult> taken = thread.TakeResult();
    ASSERT_TRUE(taken);
    EXPECT_FALSE(thread.TakeResult()) << "a result is taken once";
    const SignalBuildResult& r = *taken;
    EXPECT_EQ(r.BuildNumber, 1u);
    EXPECT_TRUE(r.DoneNotice());
    EXPECT_FALSE(r.Interrupted);
    ASSERT_NE(r.Signal, nullptr);
    EXPECT_EQ(r.Length, 480000u);  // the longer channel: 60 s of white noise
    EXPECT_EQ(r.Signal->GetChannels(), 2u);
    EXPECT_TRUE(r.Messages.empty());
    EXPECT_NE(reports.Threads()[0], std::this_thread::get_id());

    std::lock_guard<std::mutex> guard(percentLock);
    // Every 1000th frame of both channels' loops: 80000 frames of tone, 480000 of noise.
    EXPECT_EQ(percents.size(), 480u + 480u);
    EXPECT_TRUE(std::all_of(percents.begin(), percents.end(), [](int p) { return p >= 0 && p <= 99; }));
    EXPECT_EQ(percents.front(), 0);
    // The last report of the first 480 comes at frame 479000, and 479000 * 100 / 480000 cut to a
    // whole number is 99. The progress of a loop therefore never reaches 100.
    EXPECT_EQ(percents[479], 99);
}

TEST(WaveformBuildThread, AnAbortInsideALoopLeavesTheRestSilentAndStillReportsDone) {
    Reports reports;
    // The callback needs the thread object that it is itself passed to, so it goes through a
    // pointer that is set after construction and before Start, when no build can be calling it
    // yet.
    WaveformBuildThread* self = nullptr;
    WaveformBuildThread thread(
        [&](int p) {
            if (p >= 50) self->RequestAbort();
        },
        reports.Callback());
    self = &thread;
    thread.Start(Request(kWaveWhiteNoise, kWaveWhiteNoise));
    reports.WaitFor(1);
    // No WaitForBuild is needed here: the result is in place by the time the end report arrives,
    // so a receiver of the report can take it at once.
    const std::optional<SignalBuildResult> result = thread.TakeResult();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->Outcome, BuildOutcome::Built);
    // An abort inside a loop still counts as Built, because the buffer exists and can be used;
    // Interrupted is what tells it from a complete signal.
    EXPECT_TRUE(result->Interrupted);
    ASSERT_NE(result->Signal, nullptr);
    const std::vector<double> left = ChannelOf(*result->Signal, 0);
    const std::vector<double> right = ChannelOf(*result->Signal, 1);
    const auto lastSound = std::find_if(left.rbegin(), left.rend(), [](double v) { return v != 0; });
    // Turns the reverse iterator into a count of frames up to and including the last one that is
    // not zero. The first 50 % report comes at frame 240000, which is still written, so the count
    // is 240001.
    const size_t end = size_t(left.rend() - lastSound);
    EXPECT_EQ(end, 240001u) << "the frame of the report at 50 % is the last one written";
    EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](double v) { return v == 0; }))
        << "later channels stay silent";
}

TEST(WaveformBuildThread, AnAbortBeforeTheBufferExistsEndsWithoutADoneNotice) {
    // The builder is run directly on this thread with the abort already set, so that it is met
    // before any buffer is made. Such a build ends as Aborted and has no signal, unlike one
    // stopped inside a loop.
    std::atomic<bool> abort{true};
    BuildControl control;
    control.AbortRequest = &abort;
    const SignalBuildRequest request = Request(kWaveTone1kHz, kWaveTone1kHz);
    const SignalBuildResult result = WaveformBuilder(request, control).BuildWaveform();
    EXPECT_EQ(result.Outcome, BuildOutcome::Aborted);
    EXPECT_FALSE(result.DoneNotice());
    EXPECT_EQ(result.Signal, nullptr);

    // Starting a build clears an abort request left from before.
    Reports reports;
    WaveformBuildThread thread({}, reports.Callback());
    thread.RequestAbort();
    thread.Start(Request(kWaveTone1kHz, kWaveTone1kHz));
    reports.WaitFor(1);
    EXPECT_EQ(thread.TakeResult()->Outcome, BuildOutcome::Built);
}

TEST(WaveformBuildThread, TheReportOfAnOlderBuildIsStale) {
    Reports reports;
    // Marks that the first build has entered its loop. The exchange returns false just once, so
    // that build's first report blocks and later reports, the second build's included, pass
    // straight through.
    std::atomic<bool> firstRunning{false};
    WaveformBuildThread* self = nullptr;
    WaveformBuildThread thread(
        [&](int) {
            // The first build waits in its loop until the next Start aborts it.
            if (firstRunning.exchange(true)) return;
            while (!self->IsAbortRequested()) std::this_thread::sleep_for(1ms);
        },
        reports.Callback());
    self = &thread;
    thread.Start(Request(kWaveWhiteNoise, kWaveWhiteNoise));
    while (!firstRunning) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(thread.Start(Request(kWaveTone1kHz, kWaveTone1kHz)), 2u);
    const std::vector<uint32_t> numbers = reports.WaitFor(2);
    // The aborted build reports too, and its report comes before the newer one. A receiver has to
    // ask IsCurrentBuild before acting on a number.
    ASSERT_EQ(numbers, (std::vector<uint32_t>{1, 2}));
    EXPECT_FALSE(thread.IsCurrentBuild(numbers[0])) << "stale";
    EXPECT_TRUE(thread.IsCurrentBuild(numbers[1]));
    const std::optional<SignalBuildResult> result = thread.TakeResult();
    ASSERT_TRUE(result) << "only the newest build's result waits";
    // Build 1 also ended with a result, but nobody took it and the newer one stands in its place.
    EXPECT_EQ(result->BuildNumber, 2u);
    EXPECT_EQ(result->Outcome, BuildOutcome::Built);
    EXPECT_EQ(result->Length, 80000u);
}

TEST(WaveformBuildThread, FailuresReturnTheirMessagesInsteadOfShowingThem) {
    testing_support::ScriptedMessageBoxPresenter shown;
    testing_support::TestTempDir dir;
    Reports reports;
    WaveformBuildThread thread({}, reports.Callback());

    // The request is made before the failure is armed, so that nothing done in preparing it can
    // use up the failure meant for the build.
    SignalBuildRequest tone = Request(kWaveTone1kHz, kWaveTone1kHz);
    platform::FailAllocationAfter(1);  // the signal buffer's
    thread.Start(std::move(tone));
    EXPECT_FALSE(thread.WaitForBuild(30s));
    // The failure is disarmed after the build has ended; doing it earlier could let the allocation
    // succeed.
    platform::FailAllocationAfter(0);
    {
        reports.WaitFor(1);
        const SignalBuildResult r = *thread.TakeResult();
        EXPECT_EQ(r.Outcome, BuildOutcome::OutOfMemory);
        EXPECT_FALSE(r.DoneNotice());
        EXPECT_EQ(r.Signal, nullptr);
        ASSERT_EQ(r.Messages.size(), 1u);
        EXPECT_EQ(r.Messages[0].text, "Signal Generator - insufficient memory available to build selected waveform.");
        EXPECT_EQ(r.Messages[0].caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(r.Messages[0].icon, platform::MessageBoxIcon::Error);
    }

    SignalBuildRequest request = Request(kWaveUserDefined, kWaveUserDefined);
    const std::string missing = dir.File("missing.wav");
    const std::string damaged = dir.File("damaged.wav");
    {
        // A wave file whose "fmt " chunk has no channels.
        uint8_t bytes[44] = {'R', 'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                             ' ', 16,  0,   0,   0,  1, 0,   0,   0,   0x40, 0x1F, 0,   0,   0x80, 0x3E,
                             0,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the build opens it.
        std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    }
    std::strcpy(request.Settings.Left.UserDefined.WaveFileName, missing.c_str());
    std::strcpy(request.Settings.Right.UserDefined.WaveFileName, damaged.c_str());
    thread.Start(request);
    EXPECT_FALSE(thread.WaitForBuild(30s));
    const SignalBuildResult r = *thread.TakeResult();
    // A wave file that cannot be read does not fail the build. It still ends as Built, and the
    // problems are found in its messages.
    EXPECT_EQ(r.Outcome, BuildOutcome::Built);
    std::vector<std::string> texts;
    for (const platform::MessageBoxRequest& m : r.Messages) texts.push_back(m.text);
    const std::string bad = "TWaveFile - invalid wave file format found (FMT section)\n\n" + damaged;
    // The lengths open the right file once, the build opens each channel's file.
    EXPECT_EQ(texts, (std::vector<std::string>{bad, "Generator - Failure opening file: " + missing, bad,
                                               "Generator - Failure opening file: " + damaged}));
    for (const platform::MessageBoxRequest& m : r.Messages) EXPECT_EQ(m.caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(shown.Count(), 0u) << "nothing is shown from the build thread";
}

TEST(WaveformBuildThread, WaitForBuildGivesUpWhileTheBuildRuns) {
    std::atomic<bool> release{false};
    Reports reports;
    WaveformBuildThread thread(
        [&](int) {
            while (!release) std::this_thread::sleep_for(1ms);
        },
        reports.Callback());
    thread.Start(Request(kWaveTone1kHz, kWaveTone1kHz));
    // The progress callback blocks until release is set, so the build cannot end within the 50 ms
    // and the wait has to give up with true.
    EXPECT_TRUE(thread.WaitForBuild(50ms));
    EXPECT_TRUE(thread.IsBuilding());
    release = true;
    EXPECT_FALSE(thread.WaitForBuild(30s));
    EXPECT_FALSE(thread.IsBuilding());
}

TEST(WaveformBuildThread, TheBuildThreadLeavesTheUserInterfaceHooksAlone) {
    std::atomic<int> offThread{0};
    const std::thread::id gui = std::this_thread::get_id();
    // Each hook adds 1 when it is called from a thread other than the test's and 0 otherwise, so
    // calls from the test's own thread do not count.
    platform::SetWaitCursorHooks([&] { offThread += std::this_thread::get_id() != gui; },
                                 [&] { offThread += std::this_thread::get_id() != gui; });
    Reports reports;
    {
        WaveformBuildThread thread({}, reports.Callback());
        thread.Start(Request(kWaveWhiteNoise, kWaveTone1kHz));
        reports.WaitFor(1);
    }
    // The hooks refer to locals of this test, so they are removed before it returns, and after the
    // inner scope has ended the build thread.
    platform::SetWaitCursorHooks({}, {});
    EXPECT_EQ(offThread.load(), 0);
}

TEST(WaveformBuildThread, StartAbortAndRebuildInALoop) {
    Reports reports;
    std::atomic<int> progress{0};
    uint32_t last = 0;
    {
        WaveformBuildThread thread([&](int) { ++progress; }, reports.Callback());
        const int32_t codes[] = {kWaveWhiteNoise, kWavePinkNoise, kWaveMultipleTones,
                                 kWaveFreqSweep,  kWaveDtmf,      kWaveSquare};
        for (int i = 0; i < 40; ++i) {
            // Neighbouring codes are paired for left and right, and the channel count alternates
            // between 1 and 2, so builds of different length and layout replace one another.
            last = thread.Start(Request(codes[i % 6], codes[(i + 1) % 6], 8000, 1 + i % 2));
            // The last build runs to its end, so progress is reported however slow the machine.
            if (i % 3 == 0 && i != 39) thread.RequestAbort();
            if (i % 4 == 0) thread.WaitForBuild(5ms);
            if (i % 5 == 0) std::this_thread::sleep_for(2ms);
            if (const auto result = thread.TakeResult()) {
                // Start is called from this thread alone, so no newer build can begin between
                // taking the result and this check; a result that was taken must be the current
                // one.
                EXPECT_TRUE(thread.IsCurrentBuild(result->BuildNumber));
            }
        }
        EXPECT_FALSE(thread.WaitForBuild(60s));
        const auto result = thread.TakeResult();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->BuildNumber, 40u);
        EXPECT_EQ(result->Outcome, BuildOutcome::Built);
    }
    const std::vector<uint32_t> numbers = reports.WaitFor(40);
    ASSERT_EQ(numbers.size(), 40u);
    // Forty starts give forty reports in order, whether a build was aborted, replaced by the next
    // one or finished.
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
    EXPECT_EQ(last, 40u);
    EXPECT_GT(progress.load(), 0);
}

}  // namespace
