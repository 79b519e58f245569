// Playback through the JACK dummy server of the test run, recorded by a plain libjack client on
// the analyzer's first output: from its connection on it hears the played frames, each exactly,
// to the last, then only silence. A segment of a wave, and a disk recording played from its
// copy while the analysis reads the recording itself.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/DataPaths.h"
#include "app/RealPortRunFixture.h"
#include "audio/TASIOSoundPort.h"
#include "audio/TSoundOutput.h"
#include "audio/jack/JackTestSupport.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

namespace {

using namespace std::chrono_literals;

// A libjack client with one input port that keeps what it hears, up to its capacity; the
// process callback writes into storage allocated before activation and publishes the count.
class RecordingClient {
public:
    RecordingClient(const std::string& server, size_t capacity) : m_Samples(capacity, 0.0f) {
        jack_status_t status{};
        m_Client = jack_client_open("quorvex-recorder", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                    &status, server.c_str());
        if (!m_Client) return;
        m_Port = jack_port_register(m_Client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_Client, &RecordingClient::Process, this);
        m_Active = jack_activate(m_Client) == 0;
    }
    ~RecordingClient() {
        if (!m_Client) return;
        if (m_Active) jack_deactivate(m_Client);
        jack_client_close(m_Client);
    }
    RecordingClient(const RecordingClient&) = delete;
    RecordingClient& operator=(const RecordingClient&) = delete;

    bool IsReady() const { return m_Client && m_Active && m_Port; }
    std::string InputName() const { return jack_port_name(m_Port); }
    bool Connect(const std::string& source) { return jack_connect(m_Client, source.c_str(), InputName().c_str()) == 0; }
    size_t Count() const { return m_Count.load(std::memory_order_acquire); }
    const std::vector<float>& Samples() const { return m_Samples; }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* client = static_cast<RecordingClient*>(self);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(client->m_Port, frames));
        size_t at = client->m_Count.load(std::memory_order_relaxed);
        const size_t n = std::min<size_t>(frames, client->m_Samples.size() - at);
        std::memcpy(client->m_Samples.data() + at, in, n * sizeof(float));
        client->m_Count.store(at + n, std::memory_order_release);
        return 0;
    }

    std::vector<float> m_Samples;
    jack_client_t* m_Client = nullptr;
    jack_port_t* m_Port = nullptr;
    bool m_Active = false;
    std::atomic<size_t> m_Count{0};
};

// Stereo float frames whose samples are 1 + their frame's index over 2^20: every frame heard is
// known by its value.
float IndexValue(int64_t frame) { return float(1 + frame) / 1048576.0f; }
int64_t FrameOf(float value) { return int64_t(std::llround(double(value) * 1048576.0)) - 1; }
std::vector<float> IndexFrames(uint32_t count) {
    std::vector<float> frames(2 * size_t(count));
    for (uint32_t f = 0; f < count; ++f) frames[2 * f] = frames[2 * f + 1] = IndexValue(f);
    return frames;
}

// The connection took a few periods: the client heard the frames from some frame between
// `from` and `before` on, each in turn, to a last frame between `lastFrom` and `end` (not
// included), then only silence.
void ExpectHeardInTurn(const RecordingClient& recorder, int64_t from, int64_t before, int64_t lastFrom, int64_t end) {
    const std::vector<float>& heard = recorder.Samples();
    const size_t count = recorder.Count();
    size_t first = 0;
    while (first < count && heard[first] == 0.0f) ++first;
    ASSERT_LT(first, count) << "nothing was heard";
    const int64_t start = FrameOf(heard[first]);
    ASSERT_GE(start, from);
    ASSERT_LT(start, before) << "the connection took too long";
    size_t last = first;
    while (last < count && start + int64_t(last - first) < end &&
           heard[last] == IndexValue(start + int64_t(last - first)))
        ++last;
    const int64_t reached = start + int64_t(last - first);
    ASSERT_GE(reached, lastFrom) << "frame " << reached << " was not heard in turn, but " << heard[last];
    ASSERT_LT(last, count) << "nothing was heard after the last frame";
    for (size_t i = last; i < count; ++i) ASSERT_EQ(heard[i], 0.0f) << "after the last frame, sample " << i;
}

// The frame on the run's JACK server, its output the server's first, and a stereo float wave
// format; `server` is the server's name.
class JackPlaybackTest : public RealPortRunFixture {
protected:
    void SetUp() override {
        RealPortRunFixture::SetUp();
        server = jack_test::FixtureServer();
        ASSERT_FALSE(server.empty()) << "no JACK server for this run";
        MakeFrame(kDriverCallback, 0);
        RecordsOf(*frame).m_Device.OutputDeviceIndex = 0;
        format.Set(48000, 2, 4, true);
    }
    // Connects `recorder` to the playing port's first output; the port.
    TASIOSoundPort* ConnectOutput(RecordingClient& recorder) {
        auto* port = static_cast<TASIOSoundPort*>(RecordsOf(*frame).m_SoundPorts.Output()->GetAsioPort());
        EXPECT_NE(port, nullptr);
        if (port) {
            EXPECT_TRUE(recorder.Connect(port->GetClientPortName(kSoundOutput, 0)));
        }
        return port;
    }

    std::string server;
    TWaveFormat format;
};

TEST_F(JackPlaybackTest, ASegmentPlayedThroughJackReachesAnotherClientFrameForFrame) {
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    constexpr uint32_t kFrames = 48000;
    auto* wave = new TWaveFile(kFrames, format, "");
    const std::vector<float> frames = IndexFrames(kFrames);
    ASSERT_TRUE(wave->AppendNext(frames.data(), uint32_t(frames.size() * 4)));
    RecordsOf(*frame).m_pWaveFile = wave;

    RecordingClient recorder(server, 48000 * 20);
    ASSERT_TRUE(recorder.IsReady());
    ASSERT_TRUE(frame->StartSegmentPlayback(12000, 36000));
    ConnectOutput(recorder);
    ASSERT_FALSE(HasFailure());
    // Half a second of segment, and as long again of what follows it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (recorder.Count() < 48000 + 24000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    frame->StopPlayback();

    // The connection takes under a quarter of a second.
    ExpectHeardInTurn(recorder, 12000, 24000, 36000, 36000);
}

// A disk recording played by the recorder: the port reads a copy of the working file, while the
// analysis steps through the recording itself and the spectrum view shows what it finds.
TEST_F(JackPlaybackTest, ARecordingPlayedFromItsCopyThroughJackReachesAnotherClientFrameForFrame) {
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    RecordsOf(*frame).m_FftSettings.Format = format;
    // Two and a half seconds appended as a run appends them, in blocks of 4096 frames, the
    // last one short.
    constexpr uint32_t kFrames = 120000;
    auto* wave = new TWaveFile(format, false, GetFolder(RecordsOf(*frame).m_DataPaths, kTempFolder));
    RecordsOf(*frame).m_pWaveFile = wave;
    ASSERT_FALSE(wave->m_bError);
    const std::vector<float> frames = IndexFrames(kFrames);
    for (uint32_t at = 0; at < kFrames; at += 4096) {
        const uint32_t count = std::min<uint32_t>(4096, kFrames - at);
        ASSERT_TRUE(wave->AppendNext(frames.data() + 2 * size_t(at), count * 8));
    }
    wave->Seek(0);
    frame->SetupProcessingChain();
    frame->OpenSpectrumView(0);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);

    RecordingClient recorder(server, 48000 * 20);
    ASSERT_TRUE(recorder.IsReady());
    frame->PlayRecording();
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{});
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, 1);
    ASSERT_NE(RecordsOf(*frame).m_pPlaybackWave, nullptr) << "the port does not play from a copy";
    TASIOSoundPort* port = ConnectOutput(recorder);
    ASSERT_FALSE(HasFailure());
    // The analysis's timer and the port's service run as the program's timers would run them,
    // until the playback has reached the recording's end and stopped itself.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (RecordsOf(*frame).m_Run.m_bPlaybackRunning && std::chrono::steady_clock::now() < deadline) {
        if (frame->IsTimerSet(kAcquisitionTimer)) timers.Advance(100);
        if (RecordsOf(*frame).m_Run.m_bPlaybackRunning) port->ServiceBuffers();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, 0) << "the playback did not end";
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_GT(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    // Half a second more of what follows.
    const size_t ended = recorder.Count();
    while (recorder.Count() < ended + 24000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);

    // The analysis ends a block before the recording's end: the port plays on to its last frame.
    ExpectHeardInTurn(recorder, 0, 12000, kFrames, kFrames);
}

}  // namespace
