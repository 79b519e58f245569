// A segment of a wave played through the JACK dummy server of the test run: a plain libjack
// client records the analyzer's first output: from its connection on it hears the segment's
// frames, each exactly, to the segment's end, then only silence.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/RealPortRunFixture.h"
#include "audio/TASIOSoundPort.h"
#include "audio/TSoundOutput.h"
#include "audio/jack/JackTestSupport.h"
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

TEST_F(RealPortRunFixture, ASegmentPlayedThroughJackReachesAnotherClientFrameForFrame) {
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    MakeFrame(kDriverCallback, 0);
    frame->m_OperatingMode = kModePostProcess;
    frame->m_Device.OutputDeviceIndex = 0;
    // A stereo float wave whose left samples are 1 + their frame's index over 2^20: every frame
    // heard is known by its value.
    TWaveFormat format;
    format.Set(48000, 2, 4, true);
    constexpr uint32_t kFrames = 48000;
    auto* wave = new TWaveFile(kFrames, format, "");
    std::vector<float> frames(2 * kFrames);
    for (uint32_t f = 0; f < kFrames; ++f) frames[2 * f] = frames[2 * f + 1] = float(1 + f) / 1048576.0f;
    ASSERT_TRUE(wave->AppendNext(frames.data(), uint32_t(frames.size() * 4)));
    frame->m_pWaveFile = wave;

    RecordingClient recorder(server, 48000 * 20);
    ASSERT_TRUE(recorder.IsReady());
    ASSERT_TRUE(frame->StartSegmentPlayback(12000, 36000));
    auto* port = static_cast<TASIOSoundPort*>(frame->m_Device.m_PSoundOut->GetAsioPort());
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(recorder.Connect(port->GetClientPortName(kSoundOutput, 0)));
    // Half a second of segment, and as long again of what follows it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (recorder.Count() < 48000 + 24000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    frame->StopPlayback();

    // The connection took a few periods: the client hears the segment from some frame on, each
    // frame in turn to the segment's last, then only silence.
    const std::vector<float>& heard = recorder.Samples();
    const size_t count = recorder.Count();
    size_t first = 0;
    while (first < count && heard[first] == 0.0f) ++first;
    ASSERT_LT(first, count) << "nothing was heard";
    const auto frameOf = [](float v) { return int64_t(std::llround(double(v) * 1048576.0)) - 1; };
    const int64_t start = frameOf(heard[first]);
    ASSERT_GE(start, 12000);
    ASSERT_LT(start, 24000) << "the connection took longer than a quarter of a second";
    const size_t last = first + size_t(36000 - start);
    ASSERT_LT(last, count) << "the segment was not heard to its end";
    for (size_t i = first; i < last; ++i)
        ASSERT_EQ(heard[i], float(1 + start + int64_t(i - first)) / 1048576.0f) << "sample " << i;
    for (size_t i = last; i < count; ++i) ASSERT_EQ(heard[i], 0.0f) << "after the segment, sample " << i;
}

}  // namespace
