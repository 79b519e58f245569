/*
 * Loads or synthesises 16-bit sounds and plays them from a worker thread that owns the output.
 * PlayOnce and PlayLooping load on the calling thread, then Post swaps a request into the mailbox.
 * Run takes it, opens an output in the sound's format and keeps it fed until the sound ends or a
 * stop arrives. Queued blocks point straight into the shared samples, so the sound has to be held
 * for as long as the output may read them.
 */
#include "platform/audio/SoundPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>

#include "platform/audio/PcmOutput.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/RiffFile.h"

namespace platform {

namespace {

constexpr double kPi = 3.141592653589793;
// Three blocks of 1024 frames are about 70 ms at 44100 Hz, ample cover for a refill every 5 ms.
constexpr int kBlocksQueued = 3;
constexpr auto kPollPeriod = std::chrono::milliseconds(5);

// Built byte by byte, so neither the host's byte order nor the alignment of p matters.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::shared_ptr<const PlayableSound> ReadWaveSound(const std::string& path) {
    RiffFile file;
    if (!file.Open(path, RiffFile::Mode::Read)) return nullptr;
    RiffChunk riff;
    riff.formType = FourCC("WAVE");
    if (!file.Descend(riff, nullptr, RiffFile::Find::Riff)) return nullptr;
    RiffChunk fmt;
    fmt.id = FourCC("fmt ");
    if (!file.Descend(fmt, &riff, RiffFile::Find::Chunk) || fmt.size < 16) return nullptr;
    uint8_t header[16];
    if (file.Read(header, sizeof header) != int64_t(sizeof header)) return nullptr;
    file.Ascend(fmt);
    const uint16_t tag = Le16(header), channels = Le16(header + 2), bits = Le16(header + 14);
    const uint32_t rate = Le32(header + 4);
    // Tag 1 is plain PCM. The limits on rate and channels also bound the size computed below: at
    // most 384000 * 2 * 2 * 60 = 92160000 bytes.
    if (tag != 1 || bits != 16 || channels < 1 || channels > 2 || rate == 0 || rate > 384000) return nullptr;
    RiffChunk data;
    data.id = FourCC("data");
    if (!file.Descend(data, &riff, RiffFile::Find::Chunk)) return nullptr;
    auto sound = std::make_shared<PlayableSound>();
    sound->rate = int(rate);
    sound->channels = channels;
    // At most a minute: an alert sound, not a recording.
    const size_t bytes = std::min<size_t>(data.size, size_t(rate) * channels * 2 * 60) & ~size_t(2 * channels - 1);
    // The mask has rounded bytes down to whole frames, which works because a frame is 2 or 4
    // bytes: 1003 bytes of stereo become 1000.
    sound->samples.resize(bytes / 2);
    const int64_t got = file.Read(sound->samples.data(), bytes);
    if (got <= 0) return nullptr;
    // A file shorter than its header claims keeps its whole frames only: 1002 bytes of stereo are
    // 501 samples, cut to 500.
    sound->samples.resize(size_t(got) / 2 / channels * channels);
    return sound;
}

}  // namespace

std::shared_ptr<const PlayableSound> MakeAlertBeep() {
    auto beep = std::make_shared<PlayableSound>();
    constexpr int kRate = 44100;
    const int tone = kRate * 150 / 1000;   // 6615 frames
    const int edge = kRate * 5 / 1000;     // 220 frames
    const int total = kRate * 500 / 1000;  // 22050 frames
    // −10 dB is a factor of about 0.316, so the peak is near 10362.
    const double amplitude = 32767.0 * std::pow(10.0, -10.0 / 20.0);
    // Starting from silence leaves the 15435 frames after the tone as the gap between beeps when
    // the sound loops.
    beep->samples.assign(size_t(total), 0);
    for (int i = 0; i < tone; ++i) {
        // The gain rises from 0 at frame 0 through 0.5 at frame 110 to 1 at frame 220, and falls
        // back to 0 on the tone's last frame, so neither end clicks.
        double gain = 1.0;
        if (i < edge)
            gain = 0.5 - 0.5 * std::cos(kPi * i / edge);
        else if (i >= tone - edge)
            gain = 0.5 - 0.5 * std::cos(kPi * (tone - 1 - i) / edge);
        beep->samples[size_t(i)] = int16_t(std::lround(amplitude * gain * std::sin(2.0 * kPi * 2000.0 * i / kRate)));
    }
    return beep;
}

std::shared_ptr<const PlayableSound> LoadPlayableSound(const std::string& path) {
    if (std::filesystem::path(path).filename() == "AlertBeep.wav") {
        // Built on first use and shared by later callers; no file is opened for this name.
        static const std::shared_ptr<const PlayableSound> beep = MakeAlertBeep();
        return beep;
    }
    return ReadWaveSound(path);
}

// m_Thread is the last member declared, so the mailbox and the flags exist before Run can touch
// them.
SoundPlayer::SoundPlayer() : m_Thread([this] { Run(); }) {}

SoundPlayer::~SoundPlayer() {
    Post(Kind::Quit, nullptr);
    m_Thread.join();
    // Only after the join is this side alone with the mailbox.
    delete m_Mailbox.exchange(nullptr);
}

void SoundPlayer::Post(Kind kind, std::shared_ptr<const PlayableSound> sound) {
    // The thread takes the newest request; one it had not taken yet is replaced (and freed here,
    // since the thread can no longer reach it). Nothing on this side waits for the thread.
    Request* old = m_Mailbox.exchange(new Request{kind, std::move(sound)}, std::memory_order_acq_rel);
    m_Mailbox.notify_one();
    if (old) {
        delete old;
        // A replaced request counts as handled too, so the counter can catch up with the number of
        // posts.
        m_Handled.fetch_add(1, std::memory_order_release);
    }
}

void SoundPlayer::PlayOnce(const std::string& path) {
    if (auto sound = LoadPlayableSound(path))
        Post(Kind::Once, std::move(sound));
    else
        DebugOutput("The sound " + path + " cannot be read\n");
}

void SoundPlayer::PlayLooping(const std::string& path) {
    if (auto sound = LoadPlayableSound(path))
        Post(Kind::Loop, std::move(sound));
    else
        DebugOutput("The sound " + path + " cannot be read\n");
}

void SoundPlayer::Stop() { Post(Kind::Stop, nullptr); }

void SoundPlayer::Run() {
    std::unique_ptr<PcmOutput> output;
    std::shared_ptr<const PlayableSound> sound;
    bool looping = false;
    std::shared_ptr<const PlayableSound> pendingLoop;  // a loop asked for during a single play
    size_t next = 0;                                   // the next sample to queue
    struct Block {
        PcmBlock block;
    };
    // The output is given pointers to these blocks. A deque keeps its elements in place when
    // others are added at the back or removed at the front; a vector would move them.
    std::deque<Block> queued;

    // The order matters: the output goes first, since it may still refer to the blocks, and the
    // blocks go before the samples they point into.
    auto finish = [&](bool dropQueued) {
        if (output && dropQueued) output->Reset();
        output.reset();
        queued.clear();
        sound.reset();
        m_bPlaying.store(false, std::memory_order_release);
    };
    // On an empty sound or a failed open, sound stays null, and the loop below goes back to
    // waiting.
    auto start = [&](std::shared_ptr<const PlayableSound> what, bool loop) {
        if (!what || what->samples.empty()) return;
        std::string error;
        output = OpenPcmOutput(-1, PcmFormat{what->rate, what->channels, 2}, &error);
        if (!output) {
            DebugOutput("The alert sound is not played: " + error + "\n");
            return;
        }
        sound = std::move(what);
        looping = loop;
        next = 0;
        m_bPlaying.store(true, std::memory_order_release);
    };

    for (;;) {
        if (Request* request = m_Mailbox.exchange(nullptr, std::memory_order_acq_rel)) {
            const Kind kind = request->kind;
            auto what = std::move(request->sound);
            delete request;
            if (kind == Kind::Quit) {
                finish(true);
                m_Handled.fetch_add(1, std::memory_order_release);
                return;
            }
            if (kind == Kind::Stop) {
                pendingLoop.reset();
                finish(true);
            } else if (!sound) {
                start(std::move(what), kind == Kind::Loop);
            } else if (kind == Kind::Loop && !looping) {
                // A further loop request during the same single play replaces this one.
                pendingLoop = std::move(what);
            }
            m_Handled.fetch_add(1, std::memory_order_release);
        }
        if (!sound) {
            if (pendingLoop) {
                start(std::move(pendingLoop), true);
                pendingLoop.reset();
                continue;
            }
            // Returns at once if a request arrived since the exchange above, because the wait
            // first compares the slot with null; no wake-up is lost.
            m_Mailbox.wait(nullptr, std::memory_order_acquire);
            continue;
        }
        // Keep a few blocks queued; the oldest that has played makes room for the next.
        while (!queued.empty() && !output->IsPlaying(&queued.front().block)) queued.pop_front();
        const size_t blockSamples = size_t(kBlockFrames) * size_t(sound->channels);
        bool failed = false;
        while (int(queued.size()) < kBlocksQueued && !failed) {
            if (next >= sound->samples.size()) {
                if (!looping) break;
                next = 0;
            }
            // The last block of a pass may be short: the beep's 22050 frames make 21 full blocks
            // and one of 546. When looping, the next block starts again at sample 0.
            const size_t count = std::min(blockSamples, sound->samples.size() - next);
            queued.push_back({PcmBlock{reinterpret_cast<const uint8_t*>(sound->samples.data() + next), count * 2}});
            next += count;
            failed = !output->Queue(&queued.back().block);
        }
        // Having queued the last sample is not the end: a single play finishes once its last block
        // has been played. After a failure, what is still queued is dropped.
        if (failed || (!looping && next >= sound->samples.size() && queued.empty())) {
            finish(failed);
            continue;
        }
        // While a sound plays, the mailbox is checked once per round rather than waited on, so
        // this pause also sets how soon a stop is seen.
        std::this_thread::sleep_for(kPollPeriod);
    }
}

}  // namespace platform
