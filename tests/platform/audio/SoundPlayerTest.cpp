// The alert sound player on a scripted output: the beep it makes, a single play, a loop until
// stopped, requests dropped while a sound plays, a loop asked for during a single play that
// follows it, a device that never finishes a block, and no device at all.
#include "platform/audio/SoundPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/PcmOutput.h"
#include "support/TestAlsaDevices.h"

namespace {

// What the scripted outputs saw, shared with the test thread.
struct Script {
    // Guards the plain fields, which the player's thread changes through its output while the test
    // reads them. The two atomics can be set without it.
    std::mutex lock;
    std::vector<platform::PcmFormat> opened;
    std::vector<int16_t> queued;  // every sample queued, in order
    int resets = 0;
    int destroyed = 0;
    std::atomic<bool> fail{false};         // the opener gives no device
    // Blocks are numbered from 0, and a block is finished once its number is below this: with 2
    // here, blocks 0 and 1 are done and block 2 still plays.
    std::atomic<int64_t> blocksPlayed{0};  // blocks allowed to finish so far (over all outputs)
    int64_t blocksQueued = 0;
};

// A device without sound or timing: it copies the queued samples into the Script and reports
// blocks as playing until the test raises blocksPlayed.
class ScriptedOutput : public platform::PcmOutput {
public:
    explicit ScriptedOutput(std::shared_ptr<Script> script) : m_Script(std::move(script)) {}
    ~ScriptedOutput() override {
        std::lock_guard<std::mutex> lock(m_Script->lock);
        ++m_Script->destroyed;
    }
    bool Queue(const platform::PcmBlock* block) override {
        std::lock_guard<std::mutex> lock(m_Script->lock);
        const auto* samples = reinterpret_cast<const int16_t*>(block->data);
        // Copied at once, so the record does not depend on how long the caller keeps its block
        // data.
        m_Script->queued.insert(m_Script->queued.end(), samples, samples + block->bytes / 2);
        m_Blocks.push_back({block, m_Script->blocksQueued++});
        return true;
    }
    bool IsPlaying(const platform::PcmBlock* block) const override {
        std::lock_guard<std::mutex> lock(m_Script->lock);
        for (const auto& b : m_Blocks)
            if (b.block == block) return b.index >= m_Script->blocksPlayed.load();
        return false;
    }
    void Reset() override {
        std::lock_guard<std::mutex> lock(m_Script->lock);
        ++m_Script->resets;
        // Forgotten blocks are no longer found by IsPlaying, which then answers false; this ends a
        // wait even when blocksPlayed never moves.
        m_Blocks.clear();
    }
    void Pause() override {}
    void Resume() override {}
    // The handler is dropped, so with this output the end of a block can be learnt just by asking
    // IsPlaying.
    void SetBlockDoneHandler(std::function<void(const platform::PcmBlock*)>) override {}

private:
    struct Queued {
        const platform::PcmBlock* block;
        int64_t index;
    };
    std::shared_ptr<Script> m_Script;
    std::vector<Queued> m_Blocks;
};

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The opener captures its own share of the script instead of the fixture, so it stays
        // valid whatever the fixture's lifetime.
        auto shared = script;
        platform::SetPcmOutputOpener([shared](int device, const platform::PcmFormat& format) {
            EXPECT_EQ(device, -1);
            std::lock_guard<std::mutex> lock(shared->lock);
            if (shared->fail) return std::unique_ptr<platform::PcmOutput>();
            shared->opened.push_back(format);
            return std::unique_ptr<platform::PcmOutput>(new ScriptedOutput(shared));
        });
    }
    // Takes the scripted opener away again, since the ALSA test at the end needs a real output.
    void TearDown() override { platform::SetPcmOutputOpener({}); }

    // Waits (generously) until `condition` holds.
    static bool WaitFor(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // This and the two counters below take the lock themselves. The mutex is not recursive, so a
    // test must not call them while holding it; the tests lock after their last WaitFor.
    size_t Queued() {
        std::lock_guard<std::mutex> lock(script->lock);
        return script->queued.size();
    }
    int Destroyed() {
        std::lock_guard<std::mutex> lock(script->lock);
        return script->destroyed;
    }
    size_t Opened() {
        std::lock_guard<std::mutex> lock(script->lock);
        return script->opened.size();
    }
    // Lets every block queued so far finish.
    void PlayQueued() {
        std::lock_guard<std::mutex> lock(script->lock);
        script->blocksPlayed = script->blocksQueued;
    }
    // A count far beyond what a test can queue, so blocks queued later finish at once too.
    void PlayAll() { script->blocksPlayed = int64_t(1) << 40; }

    std::shared_ptr<Script> script = std::make_shared<Script>();
};

TEST_F(SoundPlayerTest, TheBeepIsAnEdgedToneThenSilence) {
    const auto beep = platform::MakeAlertBeep();
    ASSERT_EQ(beep->samples.size(), 22050u);
    EXPECT_EQ(beep->rate, 44100);
    EXPECT_EQ(beep->channels, 1);
    // 10 dB below full scale, about 10362.
    const double amplitude = 32767.0 * std::pow(10.0, -0.5);
    for (int i = 0; i < 22050; ++i) {
        double expected = 0.0;
        // At 44100 samples a second the tone lasts 6615 samples, 150 ms, and silence fills the
        // rest of the half second.
        if (i < 6615) {
            double gain = 1.0;
            // Raised-cosine edges of 220 samples, about 5 ms: the gain is 0 at sample 0, 0.5 at
            // 110 and 1 from 220 on. The closing edge mirrors it and reaches 0 at sample 6614.
            if (i < 220) gain = 0.5 * (1.0 - std::cos(M_PI * i / 220.0));
            if (i >= 6615 - 220) gain = 0.5 * (1.0 - std::cos(M_PI * (6614 - i) / 220.0));
            expected = amplitude * gain * std::sin(2.0 * M_PI * 2000.0 * i / 44100.0);
        }
        // A tolerance of one step accepts rounding as well as truncation to 16 bits.
        ASSERT_NEAR(beep->samples[size_t(i)], expected, 1.0) << i;
    }
}

TEST_F(SoundPlayerTest, OnceQueuesTheBeepWholeAndClosesTheDevice) {
    PlayAll();
    platform::SoundPlayer player;
    player.PlayOnce("AlertBeep.wav");
    ASSERT_TRUE(WaitFor([&] { return Destroyed() == 1 && !player.IsPlaying(); }));
    std::lock_guard<std::mutex> lock(script->lock);
    ASSERT_EQ(script->opened.size(), 1u);
    EXPECT_EQ(script->opened[0].rate, 44100);
    EXPECT_EQ(script->opened[0].channels, 1);
    EXPECT_EQ(script->opened[0].bytesPerSample, 2);
    // Compares the samples joined over all blocks, so the player may cut the beep into blocks of
    // any size but may not pad or shorten it.
    EXPECT_EQ(script->queued, platform::MakeAlertBeep()->samples);
}

TEST_F(SoundPlayerTest, ALoopRepeatsUntilStopped) {
    PlayAll();
    platform::SoundPlayer player;
    // A different folder must still give the generated beep, against which the samples are
    // compared below.
    player.PlayLooping("/any/folder/AlertBeep.wav");
    // More than 66150 samples guarantee three whole repeats to compare, whatever point the stop
    // falls on.
    ASSERT_TRUE(WaitFor([&] { return Queued() > 3 * 22050; }));
    player.Stop();
    ASSERT_TRUE(WaitFor([&] { return Destroyed() == 1 && !player.IsPlaying(); }));
    std::lock_guard<std::mutex> lock(script->lock);
    const auto beep = platform::MakeAlertBeep();
    for (size_t i = 0; i < 3 * 22050; ++i) ASSERT_EQ(script->queued[i], beep->samples[i % 22050]) << i;
    EXPECT_EQ(script->resets, 1);
}

TEST_F(SoundPlayerTest, RequestsWhileASoundPlaysAreDroppedButALoopFollowsASinglePlay) {
    // The device finishes nothing until told: the first sound stays playing.
    platform::SoundPlayer player;
    player.PlayLooping("AlertBeep.wav");
    ASSERT_TRUE(WaitFor([&] { return player.IsPlaying(); }));
    // A dropped request leaves no trace in the output, so the test waits for the handled count to
    // pass the value read before the request.
    uint64_t handled = player.HandledRequests();
    player.PlayOnce("AlertBeep.wav");
    ASSERT_TRUE(WaitFor([&] { return player.HandledRequests() > handled; }));
    handled = player.HandledRequests();
    player.PlayLooping("AlertBeep.wav");
    ASSERT_TRUE(WaitFor([&] { return player.HandledRequests() > handled; }));
    EXPECT_EQ(Opened(), 1u);
    player.Stop();
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));

    // During a single play another one is dropped; a loop waits for its end.
    player.PlayOnce("AlertBeep.wav");
    ASSERT_TRUE(WaitFor([&] { return player.IsPlaying(); }));
    handled = player.HandledRequests();
    player.PlayOnce("AlertBeep.wav");
    player.PlayLooping("AlertBeep.wav");
    // Two requests were sent; waiting for both makes sure that the loop has been considered before
    // the open count is checked.
    ASSERT_TRUE(WaitFor([&] { return player.HandledRequests() >= handled + 2; }));
    EXPECT_EQ(Opened(), 2u);
    PlayAll();
    // Finishing the single play lets the waiting loop open the third device.
    ASSERT_TRUE(WaitFor([&] { return Opened() == 3u && Queued() > 22050 * 3; }));
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying() && Destroyed() == 3; }));

    // A stop before the single play ends cancels the loop that waited for it.
    script->blocksPlayed = 0;
    {
        // With both counts back at 0 the earlier PlayAll is undone, and the next sound hangs again
        // as the first ones did.
        std::lock_guard<std::mutex> lock(script->lock);
        script->blocksQueued = 0;
    }
    player.PlayOnce("AlertBeep.wav");
    ASSERT_TRUE(WaitFor([&] { return player.IsPlaying(); }));
    handled = player.HandledRequests();
    player.PlayLooping("AlertBeep.wav");
    ASSERT_TRUE(WaitFor([&] { return player.HandledRequests() > handled; }));
    player.Stop();
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying() && Destroyed() == 4; }));
    // If the cancelled loop had survived, it could now open a fifth... no device may be opened
    // beyond the fourth.
    PlayAll();
    handled = player.HandledRequests();
    player.Stop();  // a request the thread handles after the cancelled loop would have started
    ASSERT_TRUE(WaitFor([&] { return player.HandledRequests() > handled; }));
    EXPECT_EQ(Opened(), 4u);
}

TEST_F(SoundPlayerTest, AStalledDeviceNeverHoldsTheCaller) {
    platform::SoundPlayer player;
    player.PlayLooping("AlertBeep.wav");
    ASSERT_TRUE(WaitFor([&] { return player.IsPlaying(); }));
    // No block ever finishes here. There is nothing to assert in the loop: the test passes if
    // these calls and the player's destructor return.
    for (int i = 0; i < 100; ++i) {
        player.PlayOnce("AlertBeep.wav");
        player.PlayLooping("AlertBeep.wav");
        player.Stop();
    }
    // The player ends with the device still holding its blocks.
}

TEST_F(SoundPlayerTest, WithoutADeviceNothingPlays) {
    script->fail = true;
    platform::SoundPlayer player;
    const uint64_t handled = player.HandledRequests();
    player.PlayOnce("AlertBeep.wav");
    // A request counts as handled even when no device could be opened, so this wait ends.
    ASSERT_TRUE(WaitFor([&] { return player.HandledRequests() > handled; }));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(Opened(), 0u);
    EXPECT_EQ(platform::LoadPlayableSound("/no/such/sound.wav"), nullptr);
}

}  // namespace

namespace {

// On the test's ALSA file device (the default one here), a single play writes the beep whole.
TEST(SoundPlayerAlsa, OneBeepLandsInThePlayedFile) {
    const std::string played = testing_support::UseTestAlsaDevices();
    // Removes any earlier recording, so what is read back comes from this play.
    std::filesystem::remove(played);
    {
        platform::SoundPlayer player;
        const uint64_t handled = player.HandledRequests();
        player.PlayOnce("AlertBeep.wav");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // IsPlaying is also false before the request is taken up, so the handled count must change
        // as well before the wait may end.
        while ((player.HandledRequests() == handled || player.IsPlaying()) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(player.IsPlaying());
    }
    // Read after the player is gone, so the output is closed and the file complete.
    const auto sound = platform::LoadPlayableSound(played);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->rate, 44100);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->samples, platform::MakeAlertBeep()->samples);
}

}  // namespace
