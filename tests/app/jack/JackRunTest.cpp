// A Real Time run of the frame on the test run's JACK dummy server: its capture ports are
// silent, so the run captures silence, frame for frame; a test client's sine played into the
// first input is analysed at its frequency and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "analysis/ScalingSettings.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/RealPortRunFixture.h"
#include "audio/InputRingBuffer.h"
#include "audio/TASIOSoundPort.h"
#include "audio/jack/JackTestSupport.h"
#include "audio/jack/OwnJackServer.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

using namespace std::chrono_literals;

TEST_F(RealPortRunFixture, RealTimeRunOnTheJackServerStartsTheClientAndStopsIt) {
    ASSERT_FALSE(jack_test::FixtureServer().empty()) << "no JACK server for this run";
    MakeFrame(kDriverCallback, 0);
    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    auto* port = static_cast<TASIOSoundPort*>(input->GetAsioPort());
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->IsStarted());
    EXPECT_TRUE(port->IsInputStarted());

    // The driver's callback fills the ring; the GUI side hands the frames to the recording.
    const InputRingBuffer* ring = input->GetRing();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ring->GetFramesWritten() < 4800 && std::chrono::steady_clock::now() < deadline) {
        port->ServiceBuffers();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(ring->GetFramesWritten(), 4800u);

    Stop();
    EXPECT_FALSE(port->IsStarted());
    EXPECT_FALSE(port->IsInputStarted());
    // Every captured frame is in the real-time buffer, and the callback captures no more.
    const uint64_t captured = ring->GetFramesWritten();
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), captured);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ring->GetFramesWritten(), captured);
}

// Over 20 s of a level sequence from a client on the server, every hop of the overlap (75 % of
// 1024 frames: 256 frames, a period of the server) is analysed once, in order. The client plays
// each hop at its own level, its first half positive and its second negative (no mean, which the
// input's DC filter would take), so a block's first sample names the hop it starts in, and each
// block starts in the hop after the one before. When the run has caught up, the blocks analysed
// are the hops that arrived, from the first block on.
TEST_F(RealPortRunFixture, ARealTimeRunOnTheJackServerAnalysesEveryHopOfItsInputOnce) {
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    MakeFrame(kDriverCallback, 0);
    RecordsOf(*frame).m_FftSettings.OverlapPercent = 75;
    constexpr int kHop = 256;
    constexpr int kBlock = 1024;
    constexpr int kLevels = 64;
    constexpr double kStep = 1.0 / 128;  // a level's height, of full scale
    jack_test::SignalClient player(server, 1, [](int, uint64_t frame) {
        const double level = kStep * double(1 + (frame / kHop) % kLevels);
        return float(frame % kHop < kHop / 2 ? level : -level);
    });
    ASSERT_TRUE(player.IsReady());

    std::vector<int> levels;        // each analysed block's first level, 0 for silence
    std::vector<uint64_t> starts;   // ... and its first frame in the ring
    TSoundInput* input = nullptr;
    RecordsOf(*frame).m_DdeServer.AfterPostAll = [&] {
        if (!input || levels.size() >= size_t(RecordsOf(*frame).m_Run.m_BlocksAnalysed)) return;
        const float raw = RecordsOf(*frame).m_Chain.Block(0)->ReadSample(0, false);
        levels.push_back(int(std::lround(raw / (kStep * 32768.0))));
        starts.push_back(input->GetNextBlockFrame() - kHop);
    };
    input = Start();
    ASSERT_NE(input, nullptr);
    auto* port = static_cast<TASIOSoundPort*>(input->GetAsioPort());
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(player.Connect(player.OutputName(0), port->GetClientPortName(kSoundInput, 0)));
    const InputRingBuffer* ring = input->GetRing();

    const uint64_t first = ring->GetFramesWritten();
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (ring->GetFramesWritten() < first + 20 * 48000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        timers.Advance(10);
    }
    ASSERT_GE(ring->GetFramesWritten(), first + 20 * 48000) << "the server did not run 20 s";
    // Caught up: a tick that found no new block while no frame came in.
    uint64_t written = 0;
    for (int tries = 0; tries < 1000; ++tries) {
        written = ring->GetFramesWritten();
        const int32_t before = RecordsOf(*frame).m_Run.m_BlocksAnalysed;
        frame->OnTimer(kAcquisitionTimer);
        if (RecordsOf(*frame).m_Run.m_BlocksAnalysed == before && ring->GetFramesWritten() == written) break;
    }
    Stop();

    ASSERT_EQ(levels.size(), size_t(RecordsOf(*frame).m_Run.m_BlocksAnalysed));
    ASSERT_GT(levels.size(), 19u * 48000 / kHop);
    const uint64_t hops = (written - kBlock - starts.front()) / kHop + 1;
    EXPECT_NEAR(double(RecordsOf(*frame).m_Run.m_BlocksAnalysed), double(hops), 1.0) << written << " frames written";
    for (size_t k = 1; k < starts.size(); ++k) ASSERT_EQ(starts[k], starts[k - 1] + kHop) << k;
    const size_t signal = size_t(std::find_if(levels.begin(), levels.end(), [](int l) { return l != 0; }) - levels.begin());
    size_t compared = 0;
    for (size_t k = signal + 1; k < levels.size(); ++k) {
        ++compared;
        ASSERT_EQ(levels[k], levels[k - 1] % kLevels + 1) << "block " << k << " after level " << levels[k - 1];
    }
    EXPECT_GT(compared, 18u * 48000 / kHop);
}

// A 1 kHz sine of amplitude 0.5 into in_1, 8192 points under the flat-top window: the left
// spectrum peaks within half a bin of 1000 Hz at -6.02 dB of full scale.
TEST_F(RealPortRunFixture, ASinePlayedIntoTheFirstInputIsAnalysedAtItsFrequencyAndLevel) {
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    MakeFrame(kDriverCallback, 0);
    constexpr int kPoints = 8192;
    FftSettings& fft = RecordsOf(*frame).m_FftSettings;
    fft.FFTsize = kPoints;
    fft.SmoothingWindow = kWindowFlattop;
    fft.SmoothingWindowR = kWindowFlattop;
    fft.AverageBlocks = 1;
    for (ScalingSettings& scaling : RecordsOf(*frame).m_Scaling) scaling.AmpScaleType = kAmpScaleDb;
    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    auto* port = static_cast<TASIOSoundPort*>(input->GetAsioPort());
    ASSERT_NE(port, nullptr);

    jack_test::SignalClient player(server, 1, [](int, uint64_t frame) {
        return float(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * double(frame) / 48000.0));
    });
    ASSERT_TRUE(player.IsReady());
    const InputRingBuffer* ring = input->GetRing();
    ASSERT_TRUE(player.Connect(player.OutputName(0), port->GetClientPortName(kSoundInput, 0)));
    // Blocks analysed once two whole blocks have arrived after the connection took.
    const uint64_t connected = ring->GetFramesWritten() + 4 * 256;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int32_t blocksThen = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        timers.Advance(10);
        if (blocksThen < 0 && ring->GetFramesWritten() > connected + 2 * kPoints)
            blocksThen = RecordsOf(*frame).m_Run.m_BlocksAnalysed;
        if (blocksThen >= 0 && RecordsOf(*frame).m_Run.m_BlocksAnalysed > blocksThen + 2) break;
    }
    ASSERT_GT(RecordsOf(*frame).m_Run.m_BlocksAnalysed, blocksThen + 2) << "no block analysed after the connection";

    const TSpectralData& left = *RecordsOf(*frame).m_Chain.Spectrum(0);
    unsigned peak = 1;
    for (unsigned k = 1; k < kPoints / 2 - 1; ++k)
        if (left.GetValue(k, false) > left.GetValue(peak, false)) peak = k;
    const double binHz = 48000.0 / kPoints;
    EXPECT_LE(std::fabs(peak * binHz - 1000.0), binHz / 2) << peak;
    EXPECT_NEAR(left.GetValue(peak, false), -6.02, 0.1);
    Stop();
}

// The frame's ports exist as soon as the callback driver is chosen: a client connected to in_1
// before the first Run stays connected through Run, Stop and Run, the program adds no system
// port to it, and the second run's recording holds the client's signal.
TEST_F(RealPortRunFixture, AConnectionMadeWhileStoppedStaysAcrossStopAndRun) {
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    MakeFrame(kDriverCallback, 0);
    frame->CreateSoundPorts();  // the device chosen: its client and ports are made
    TSoundInput* input = RecordsOf(*frame).m_SoundPorts.Input();
    ASSERT_NE(input, nullptr);
    auto* port = static_cast<TASIOSoundPort*>(input->GetAsioPort());
    ASSERT_NE(port, nullptr);
    const std::string in1 = port->GetClientPortName(kSoundInput, 0);
    ASSERT_FALSE(in1.empty()) << "no ports while stopped";

    jack_test::SignalClient player(server, 1, [](int, uint64_t frame) {
        return float(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * double(frame) / 48000.0));
    });
    ASSERT_TRUE(player.IsReady());
    jack_client_t* probe = player.Raw();
    // The program connected the system's capture ports when it made its ports; the user
    // replaces them on in_1 by the player.
    jack_port_t* ours = jack_port_by_name(probe, in1.c_str());
    ASSERT_NE(ours, nullptr);
    const char** before = jack_port_get_all_connections(probe, ours);
    ASSERT_NE(before, nullptr) << "in_1 was not connected to the system's capture port";
    for (const char** p = before; *p; ++p) jack_disconnect(probe, *p, in1.c_str());
    jack_free(before);
    ASSERT_TRUE(player.Connect(player.OutputName(0), in1));

    const auto connections = [&] {
        std::vector<std::string> names;
        const char** list = jack_port_get_all_connections(probe, ours);
        for (const char** p = list; list && *p; ++p) names.emplace_back(*p);
        if (list) jack_free(list);
        return names;
    };
    const std::vector<std::string> userOnly = {player.OutputName(0)};
    EXPECT_EQ(connections(), userOnly);

    const auto record = [&] {
        frame->StartInput();
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{});
        ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
        ASSERT_EQ(RecordsOf(*frame).m_SoundPorts.Input(), input);  // the port made when the device was chosen
        const InputRingBuffer* ring = input->GetRing();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (ring->GetFramesWritten() < 9600 && std::chrono::steady_clock::now() < deadline) {
            port->ServiceBuffers();
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_GE(ring->GetFramesWritten(), 9600u);
        Stop();
    };
    record();
    EXPECT_EQ(connections(), userOnly) << "after the first Stop";
    record();
    EXPECT_EQ(connections(), userOnly) << "after the second run";

    // The recording of the second run: the player's sine at half of full scale on the left,
    // silence on the right.
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    const TWaveFile& wave = *RecordsOf(*frame).m_pWaveFile;
    ASSERT_GE(wave.GetLength(), 9600u);
    std::vector<float> left, right;
    for (uint32_t f = 4800; f < 9600; ++f) {
        left.push_back(wave.ReadSample(f, 0, false));
        right.push_back(wave.ReadSample(f, 1, false));
    }
    EXPECT_NEAR(jack_test::SineLevelDb(left, 32768), -6.02, 0.1);
    EXPECT_NEAR(jack_test::ZeroCrossingFrequency(left, 48000), 1000.0, 0.5);
    EXPECT_EQ(*std::max_element(right.begin(), right.end()), 0.0f);
}

// A server that goes away during a run: the port says so in a message box, and the frame's run
// stops instead of polling an input that delivers nothing.
TEST_F(RealPortRunFixture, AServerThatGoesAwayStopsTheFramesRun) {
    const std::string name = "quorvex-frame-gone-" + std::to_string(getpid());
    jack_test::OwnJackServer jackd(name);
    ASSERT_TRUE(jackd.Failure().empty()) << jackd.Failure();
    MakeFrame(kDriverCallback, 0);
    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    auto* port = static_cast<TASIOSoundPort*>(input->GetAsioPort());
    const InputRingBuffer* ring = input->GetRing();
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ring->GetFramesWritten() < 4800 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        timers.Advance(10);
    }
    ASSERT_GE(ring->GetFramesWritten(), 4800u);
    jackd.Stop();
    deadline = std::chrono::steady_clock::now() + 30s;
    while (RecordsOf(*frame).m_Run.m_bRunning && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        port->ServiceBuffers();
        timers.Advance(10);
    }
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"SoundIO - The JACK server \"" + name +
                                                      "\" has shut down. The run was stopped."});
    boxes.Clear();
    frame.reset();
    const std::string leftover = "jack_sem." + std::to_string(getuid()) + "_" + name + "_";
    for (const auto& file : std::filesystem::directory_iterator("/dev/shm"))
        if (file.path().filename().string().rfind(leftover, 0) == 0) std::filesystem::remove(file.path());
}

}  // namespace
