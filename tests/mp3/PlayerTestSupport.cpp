/*
 * Gives player tests their input, their waits and a scripted sound card. A tone is synthesised,
 * written as WAV and encoded, with the source samples kept for comparison. The scripted outputs
 * log their events into a shared script, which the test reads and whose hold flag decides whether
 * queued blocks still count as playing. Teardown releases that flag before it shuts the players
 * down.
 */
#include "PlayerTestSupport.h"

#include "Mp3TestFiles.h"
#include "mp3/Brindec.h"
#include "mp3/MPEG_Args.h"
#include "support/TestAlsaDevices.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace mp3test {

namespace {
// The players' sound-card output goes to the test ALSA devices of this process.
class AlsaDevicesEnvironment : public testing::Environment {
public:
    void SetUp() override { testing_support::UseTestAlsaDevices(); }
};
// Runs during static initialisation, because GoogleTest needs environments registered before the
// tests start; it then owns and deletes the object.
const auto* const g_AlsaEnvironment = testing::AddGlobalTestEnvironment(new AlsaDevicesEnvironment);
}  // namespace

EncodedTone EncodeTone(const std::string& folder, const std::string& name, int rate, int channels, double seconds,
                       double frequency, const std::vector<std::string>& lameOptions) {
    EncodedTone tone;
    tone.rate = rate;
    tone.channels = channels;
    tone.pcm = Sine(rate, channels, static_cast<int>(rate * seconds), frequency, 0.5);
    const std::string wav = folder + "/" + name + ".wav";
    tone.mp3 = folder + "/" + name + ".mp3";
    WriteWav16(wav, rate, channels, tone.pcm);
    std::vector<std::string> args = lameOptions;
    args.push_back(wav);
    args.push_back(tone.mp3);
    // An empty path tells the caller that encoding failed; pcm stays filled.
    if (!RunLame(args)) tone.mp3.clear();
    return tone;
}

bool WaitForEnd(int player, bool& done, int limitMs) {
    // Only the sleeps are counted, so the real wait can be longer than limitMs; a limit of 0
    // returns false without looking at the flag.
    for (int waited = 0; waited < limitMs; waited += 5) {
        if (std::atomic_ref<bool>(done).load() && MP3GetPlayerMode(player) != 3) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool WaitForDoneFlag(bool& done, int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 5) {
        if (std::atomic_ref<bool>(done).load()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<int16_t> WavSamples(const std::string& path) {
    const std::vector<uint8_t> b = ReadBytes(path);
    std::vector<int16_t> samples;
    // Chunks start after "RIFF", the size and "WAVE", 12 bytes in; a shorter file gives no
    // samples.
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (uint32_t(b[at + 7]) << 24);
        if (std::memcmp(&b[at], "data", 4) == 0) {
            // A chunk size beyond the end of the file is cut to the bytes present.
            const size_t end = std::min(b.size(), at + 8 + size);
            for (size_t i = at + 8; i + 1 < end; i += 2)
                samples.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
            break;
        }
        // Chunks are padded to an even length: a size of 5 advances by 14.
        at += 8 + size + (size & 1);
    }
    return samples;
}

ScriptedPcmOutput::~ScriptedPcmOutput() {
    std::lock_guard<std::mutex> lock(m_Script->lock);
    m_Script->events.push_back(Event{Event::Destroy, {}});
}

// The samples are copied into the event, while the block's address is kept only to recognise it in
// IsPlaying. The two locks are taken one after the other, never nested.
bool ScriptedPcmOutput::Queue(const platform::PcmBlock* block) {
    Event event{Event::Queue, {}};
    event.samples.resize(block->bytes / 2);
    std::memcpy(event.samples.data(), block->data, event.samples.size() * 2);
    {
        std::lock_guard<std::mutex> lock(m_Script->lock);
        m_Script->events.push_back(std::move(event));
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queued.push_back(block);
    return true;
}

bool ScriptedPcmOutput::IsPlaying(const platform::PcmBlock* block) const {
    ++m_Script->playingPolls;
    std::lock_guard<std::mutex> lock(m_Lock);
    bool queued = false;
    for (const auto* b : m_Queued) queued |= b == block;
    // Clearing hold finishes all queued blocks at once; a block not queued since the last Reset is
    // never playing.
    return queued && m_Script->hold.load();
}

void ScriptedPcmOutput::Reset() {
    {
        std::lock_guard<std::mutex> lock(m_Script->lock);
        m_Script->events.push_back(Event{Event::Reset, {}});
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queued.clear();
}

ScopedScriptedOutput::ScopedScriptedOutput() : script(std::make_shared<ScriptedPcmOutput::Script>()) {
    auto shared = script;
    // The opener captures the shared script, not this object, so outputs can still log after the
    // scope has ended.
    platform::SetPcmOutputOpener([shared](int, const platform::PcmFormat& format) {
        ++shared->opened;
        {
            std::lock_guard<std::mutex> lock(shared->lock);
            shared->formats.push_back(format);
        }
        return std::unique_ptr<platform::PcmOutput>(new ScriptedPcmOutput(shared));
    });
}

void PlayerTest::TearDown() {
    // Hold goes first so that no block still counts as playing during MP3DeInit; the route is
    // removed last, once the players are shut down.
    if (m_Output) m_Output->script->hold = false;
    for (int p = 0; p < 3; ++p) MP3DeInit(p);
    m_Output.reset();
}

ScopedScriptedOutput::~ScopedScriptedOutput() { platform::SetPcmOutputOpener({}); }

}  // namespace mp3test
