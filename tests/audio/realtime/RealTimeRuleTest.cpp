// The real-time rule of the callback-driver port: nothing its period callback runs allocates,
// frees, takes a mutex, opens a file or writes to one, not even an eventfd: the port hands
// nothing over to the GUI thread, which services its buffers on a timer. This program links the
// real-time call counter (support/RealTimeCallCounter.h), which counts those calls made under a
// RealTimeScope (the mark the callback sets), and runs the port on the scripted server in each
// of its modes.
#include <gtest/gtest.h>

#include <string>

#include "audio/CallbackPortSupport.h"
#include "support/RealTimeCallCounter.h"
#include "support/TestTempDir.h"
#include "wavedata/TWaveFile.h"

namespace {

using testing_support::RealTimeCallsMade;
using testing_support::ResetRealTimeCalls;
using testing_support::WakeUps;

const TWaveFormat kStereo16(48000, 2, 2);

TEST(RealTimeRule, TheCountersSeeEveryCallUnderTheMarkAndNoneOutsideIt) {
    testing_support::ExpectTheCounterCatchesPlantedCalls();
}

TEST(RealTimeRule, ThePeriodCallbackCallsNoneOfThemInAnyMode) {
    enum Mode { kRecording, kDecimation, kMonitor, kLoopedPlayback, kPlaybackUnderrun, kEverything, kTooLong };
    struct Case {
        const char* name;
        Mode mode;
        uint32_t rate;
    };
    const Case cases[] = {
        {"capture with a recording", kRecording, 48000},
        {"decimation to 8000 Hz with a recording", kDecimation, 8000},
        {"the input monitor", kMonitor, 48000},
        {"looped playback of a segment shorter than a period", kLoopedPlayback, 48000},
        {"playback that runs out of frames", kPlaybackUnderrun, 48000},
        {"recording, decimation and playback at once", kEverything, 16000},
        {"a period longer than the buffers", kTooLong, 48000},
    };
    testing_support::TestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted::ScriptedCallbackHost host;
        host.server.period = 250;
        host.server.signal = [](int port, uint64_t frame) { return float((frame * 7 + port) % 2000) / 2000.0f - 0.5f; };
        callback_test::HostPortFactory factory(host);
        const TWaveFormat format(c.rate, 2, c.mode == kDecimation ? 3 : 2);
        TWaveFile target(2000000, format, dir.Path().string());
        auto source = callback_test::Source(20000, 2, [](uint32_t f, unsigned ch) { return double(f % 3000) + ch; });
        const bool capture = c.mode != kLoopedPlayback && c.mode != kPlaybackUnderrun;
        const bool play = c.mode == kLoopedPlayback || c.mode == kPlaybackUnderrun || c.mode == kEverything;

        TSoundOutput out(0, kAsioPort);
        ASSERT_TRUE(out.Open(format));
        if (play) {
            ASSERT_TRUE(
                out.SetSource(source.get(), c.mode == kLoopedPlayback, 10, c.mode == kLoopedPlayback ? 200 : -1));
        }
        if (c.mode == kMonitor) callback_test::Port(out).SetInputMonitor(true, 1.0f);
        std::unique_ptr<TSoundInput> in;
        if (capture) in = callback_test::PreparedInput(format, 0, 1024, c.mode == kMonitor ? nullptr : &target);
        ASSERT_TRUE(capture ? in->Start() : out.Start());

        ResetRealTimeCalls();
        scripted::ScriptedDriverClient& client = *host.Client();
        const uint64_t periods = c.mode == kPlaybackUnderrun ? 48000 * TASIOSoundPort::kFifoSeconds / 250 + 50 : 300;
        client.RunPeriodsAsync(periods);
        // The GUI side works meanwhile, as its timer would.
        for (int k = 0; k < 20; ++k) {
            if (c.mode != kPlaybackUnderrun) callback_test::Port(out).ServiceBuffers();
            std::this_thread::yield();
        }
        client.WaitForPeriods();
        client.ChangePeriod(c.mode == kTooLong ? TASIOSoundPort::kPreparedPeriodFrames + 1 : 100);
        client.RunPeriods(20);
        EXPECT_EQ(RealTimeCallsMade(WakeUps::Listed), "");
        ResetRealTimeCalls();
        if (c.mode == kPlaybackUnderrun) {
            EXPECT_GT(callback_test::Port(out).GetUnderruns(), 0u);
        }
        if (capture && c.mode != kTooLong) {
            EXPECT_GT(callback_test::Port(out).GetFramesDelivered(), 0u);
        }
        if (in) in->Stop();
        out.Stop();
    }
}

}  // namespace
