// The signal generator beside a Real Time run on the test run's JACK dummy server: input and
// output share the driver's client, so the run starts the generator, and what the generator
// plays comes back through a connection from out_1 to in_1.
#include <gtest/gtest.h>
#include <QPushButton>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/CallTrace.h"
#include "app/RealPortRunFixture.h"
#include "audio/CSigGen.h"
#include "audio/GeneratorCodes.h"
#include "audio/InputRingBuffer.h"
#include "audio/TASIOSoundPort.h"
#include "audio/jack/JackTestSupport.h"
#include "support/FrameRecordsAccess.h"

namespace {

using namespace std::chrono_literals;

TEST_F(RealPortRunFixture, ARunWithTheGeneratorOpenPlaysItsToneIntoTheInputAndItsStopStopsTheRun) {
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    MakeFrame(kDriverCallback, 0);
    RecordsOf(*frame).m_Device.OutputDeviceIndex = 0;
    frame->OnSignalGenerator();
    CSigGen* generator = RecordsOf(*frame).m_Utilities.m_pSigGen;
    ASSERT_NE(generator, nullptr);
    ASSERT_FALSE(generator->WaitForBuild());
    ASSERT_EQ(RecordsOf(*frame).m_GeneratorSettings.Left.SigType, kWaveTone1kHz);  // at -6 dB FS
    ASSERT_EQ(RecordsOf(*frame).m_GeneratorSettings.OutputLevel, -6.0f);

    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(generator->IsRunning());
    auto* port = static_cast<TASIOSoundPort*>(input->GetAsioPort());
    ASSERT_NE(port, nullptr);
    jack_test::SignalClient helper(server, 0, {});
    ASSERT_TRUE(helper.IsReady());
    ASSERT_TRUE(helper.Connect(port->GetClientPortName(kSoundOutput, 0), port->GetClientPortName(kSoundInput, 0)));

    // Half a second after the connection, the last quarter second holds only the tone.
    const InputRingBuffer* ring = input->GetRing();
    const uint64_t wanted = ring->GetFramesWritten() + 24000;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (ring->GetFramesWritten() < wanted && std::chrono::steady_clock::now() < deadline) {
        port->ServiceBuffers();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(ring->GetFramesWritten(), wanted);
    std::vector<float> tone(12000);
    ASSERT_TRUE(ring->GetLatestSamples(int32_t(tone.size()), tone.data(), nullptr));
    EXPECT_NEAR(jack_test::ZeroCrossingFrequency(tone, 48000), 1000.0, 0.1);
    EXPECT_NEAR(jack_test::SineLevelDb(tone, 32768), -6.00, 0.05);

    // The generator's Stop button stops the analyzer, which ends both directions of the driver.
    bool askedToStop = false;
    const CallTraceRecorder previous =
        SetCallTraceRecorder([&](const std::string& call) { askedToStop = askedToStop || call == "OnStop"; });
    auto* stop = qobject_cast<QPushButton*>(generator->Control(CSigGen::IDC_STOP));
    ASSERT_TRUE(stop != nullptr && stop->isVisibleTo(generator) && stop->isEnabled());
    stop->click();
    SetCallTraceRecorder(previous);
    EXPECT_TRUE(askedToStop || (RecordsOf(*frame).m_Run.m_bRunning == 0 && !port->IsStarted()));
    if (RecordsOf(*frame).m_Run.m_bRunning) Stop();
    EXPECT_FALSE(port->IsStarted());
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_TRUE(generator->Control(CSigGen::IDC_RUN)->isVisibleTo(generator));

    // While the analyzer acquires, the generator cannot start on its own.
    frame->StartInput();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_TRUE(generator->IsRunning());
    generator->Stop();
    generator->Start();
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                                 "JACK driver mode - the signal generator cannot start while the analyzer is running.  "
                                 "Please stop and restart the main analyzer."});
    Stop();
}

}  // namespace
