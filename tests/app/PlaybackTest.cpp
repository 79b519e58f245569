// Playback of the current wave into the test ALSA device that plays into a WAV file: a
// segment's frames and nothing else, the end timer at every rate and length, the loop, the
// cursor on a clock of the test's, Play as a toggle, and Stop's reach during a run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QLineEdit>

#include "app/MainMenu.h"
#include "app/WaveCommandFixture.h"
#include "audio/CEnterPlaybackRateDlg.h"
#include "audio/TSoundOutput.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/core/BufferHandOver.h"
#include "platform/ui/ModalDialog.h"
#include "support/FakeTimerService.h"
#include "support/FrameRecordsAccess.h"
#include "support/TestAlsaDevices.h"
#include "support/TestClock.h"

namespace {

constexpr int kCursorTimer = 103;
constexpr int kEndTimer = 104;

int32_t PlaybackDeviceNumber(const char* pcm) {
    const auto devices = platform::SystemAudioDevices(platform::PcmDirection::Playback);
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].pcmName == pcm) return int32_t(i);
    return -1;
}

// The frames of a WAV file as 32-bit words (its data chunk found by its id).
std::vector<int32_t> WavWords(const std::string& path) {
    const std::vector<uint8_t> bytes = wavetest::ReadBytes(path);
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = wavetest::Le32(bytes, at + 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            const size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 4;
            std::vector<int32_t> words(n);
            std::memcpy(words.data(), &bytes[at + 8], n * 4);
            return words;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

class PlaybackTest : public WaveCommandFixture {
protected:
    void SetUp() override {
        played = testing_support::UseTestAlsaDevices();
        WaveCommandFixture::SetUp();
        RecordsOf(*frame).m_Device.SoundCardDriverMode = kDriverWaveAudio;
        RecordsOf(*frame).m_Device.OutputDeviceIndex = PlaybackDeviceNumber("virt_out");
        ASSERT_GE(RecordsOf(*frame).m_Device.OutputDeviceIndex, 0);
    }
    void TearDown() override {
        frame->StopPlayback();
        WaveCommandFixture::TearDown();
    }
    // A stereo 32-bit wave of `seconds` whose frames hold their own index, as the current wave.
    TWaveFile* IndexWave(uint32_t rate, uint32_t seconds) {
        const TWaveFormat format = wavetest::Format(rate, 2, 4);
        std::vector<uint8_t> bytes(size_t(rate) * seconds * 8);
        for (uint32_t f = 0; f < rate * seconds; ++f) {
            const int32_t v = int32_t(f);
            std::memcpy(&bytes[size_t(f) * 8], &v, 4);
            std::memcpy(&bytes[size_t(f) * 8 + 4], &v, 4);
        }
        RecordsOf(*frame).m_pWaveFile = wavetest::MemoryWave(format, bytes, temp).release();
        return RecordsOf(*frame).m_pWaveFile;
    }

    std::string played;
    testing_support::FakeTimerClock timers;
};

TEST_F(PlaybackTest, ASegmentPlaysItsFramesOnceThenTheDeviceHearsOnlySilence) {
    IndexWave(48000, 2);
    ASSERT_TRUE(frame->PlaySegment(0.5f, 1.5f));
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, 1);
    EXPECT_EQ(timers.IntervalOf(kEndTimer), 1100);
    EXPECT_EQ(timers.IntervalOf(kCursorTimer), 100);
    // The device plays in real time or faster: its buffers are handed back for a while past the
    // segment's end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1600);
    while (std::chrono::steady_clock::now() < until) {
        platform::PumpHandOvers();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    frame->OnTimer(kEndTimer);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, 0);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Output(), nullptr);
    EXPECT_FALSE(frame->IsTimerSet(kCursorTimer));
    EXPECT_FALSE(frame->IsTimerSet(kEndTimer));

    const std::vector<int32_t> words = WavWords(played);
    ASSERT_GE(words.size(), 2u * 48000);
    for (uint32_t f = 0; f < 48000; ++f) {
        ASSERT_EQ(words[2 * f], int32_t(24000 + f)) << "frame " << f;
        ASSERT_EQ(words[2 * f + 1], int32_t(24000 + f)) << "frame " << f;
    }
    size_t loud = 0;
    for (size_t i = 2 * 48000; i < words.size(); ++i) loud += words[i] != 0;
    EXPECT_EQ(loud, 0u);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlaybackTest, TheEndTimerFollowsTheRateAndLengthInSixtyFourBits) {
    const struct {
        uint32_t fileRate, playRate;
        float seconds;
        long long endMs;
    } cases[] = {
        {44100, 22050, 1.0f, 2100},      // half speed
        {48000, 48000, 120.0f, 120100},  // beyond 32-bit frames x 1000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endMs);
        frame->DestroyCurrentWave();
        IndexWave(c.fileRate, 1);
        RecordsOf(*frame).m_PlaybackRate = c.playRate;
        const uint32_t frames = uint32_t(c.seconds * float(c.fileRate));
        ASSERT_TRUE(frame->StartSegmentPlayback(0, frames));
        EXPECT_EQ(timers.IntervalOf(kEndTimer), c.endMs);
        ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Output(), nullptr);
        frame->StopPlayback();
    }
}

TEST_F(PlaybackTest, PlayWhilePlayingStopsAndALoopHasNoEndTimer) {
    IndexWave(48000, 2);
    RecordsOf(*frame).m_bPlaybackLoop = 1;
    ASSERT_TRUE(frame->PlaySegment(0.0f, 0.5f));
    EXPECT_FALSE(frame->IsTimerSet(kEndTimer));
    EXPECT_TRUE(frame->IsTimerSet(kCursorTimer));
    EXPECT_FALSE(frame->PlaySegment(0.0f, 0.5f));
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, 0);
    EXPECT_FALSE(frame->IsTimerSet(kCursorTimer));
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Output(), nullptr);

    EXPECT_FALSE(frame->PlaySegment(1.0f, 1.0f));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must first select a time segment."});
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, 0);
}

// The cursor starts 0.25 s in; a tick moves it by the time since the last one, or by 0.1 s when
// that is under 25 ms or a second or more, times the playback rate over the file's; it wraps to
// the segment's start in a loop and stays at its end otherwise.
TEST_F(PlaybackTest, TheCursorMovesByTheClockTimesTheRateRatio) {
    // One in the morning: the first tick comes an hour after "none"; the time of day is single
    // precision, so an hour keeps its steps to a quarter of a millisecond.
    testing_support::TestClock clock(1000000, 1767225600000 + 3600000);
    const struct {
        const char* what;
        uint32_t playRate;
        bool loop;
        std::vector<uint64_t> gaps;  // ms before each tick
        double cursor;
    } cases[] = {
        {"first tick", 48000, false, {300}, 0.35},
        {"300 ms", 48000, false, {300, 300}, 0.65},
        {"20 ms", 48000, false, {300, 20}, 0.45},
        {"1.5 s", 48000, false, {300, 1500}, 0.45},
        {"double speed", 96000, false, {300, 200}, 0.25 + 0.2 + 0.4},
        {"end", 48000, false, {300, 900, 900}, 1.0},
        {"wrap", 48000, true, {300, 900}, 0.0},
    };
    IndexWave(48000, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsOf(*frame).m_bPlaybackLoop = c.loop ? 1 : 0;
        RecordsOf(*frame).m_LastCursorTick = 0.0;
        ASSERT_TRUE(frame->StartSegmentPlayback(0, 48000));
        RecordsOf(*frame).m_PlaybackRate = c.playRate;
        EXPECT_DOUBLE_EQ(RecordsOf(*frame).m_PlaybackCursor, 0.25);
        for (uint64_t gap : c.gaps) {
            clock.Advance(gap);
            frame->OnTimer(kCursorTimer);
        }
        EXPECT_NEAR(RecordsOf(*frame).m_PlaybackCursor, c.cursor, 1e-3);
        frame->StopPlayback();
    }
}

TEST_F(PlaybackTest, StopPlaybackLeavesARunningAcquisitionRunning) {
    IndexWave(48000, 2);
    RecordsOf(*frame).m_Run.m_bRunning = 1;  // a Real Time run: only its flag and timer matter here
    RecordsOf(*frame).m_OperatingMode = kModeRealTime;
    frame->SetTimer(kAcquisitionTimer, 10);
    frame->StopPlayback();
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_TRUE(frame->IsTimerSet(kAcquisitionTimer));
    // A recorder playback is refused during a run.
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    frame->PlayRecording();
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, 0);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Output(), nullptr);
    RecordsOf(*frame).m_Run.m_bRunning = 0;
    frame->KillTimer(kAcquisitionTimer);
}

}  // namespace

TEST(PlaybackRateDialogTest, OkTakesOnlyARateOfOneOrMoreAndStaysOpenOtherwise) {
    testing_support::QtTestApp();
    testing_support::ScriptedMessageBoxPresenter boxes;
    const struct {
        const char* text;
        bool accepted;
        uint32_t rate;
    } cases[] = {{"0", false, 44100},
                 {"abc", false, 44100},
                 {"-5", false, 44100},
                 {"22050", true, 22050},
                 {"96000 Hz", true, 96000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.Clear();
        uint32_t rate = 44100;
        CEnterPlaybackRateDlg dialog(&rate);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Sampling Rate for Playback");
        dialog.OnInitDialog();
        auto* edit = platform::FindControl<QLineEdit>(&dialog, CEnterPlaybackRateDlg::kRateId);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text().toStdString(), "44100");
        edit->setText(QString::fromUtf8(c.text));
        dialog.OnOK();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(boxes.Texts(), c.accepted ? std::vector<std::string>{}
                                            : std::vector<std::string>{"Sampling Rate must be greater than zero."});
    }
}

TEST_F(PlaybackTest, ArbitrarySpeedPlaysTheActiveViewsSelectionOnlyAfterOk) {
    IndexWave(48000, 2);
    ActivateSeries();
    series.start = 0.0f;
    series.end = 0.5f;
    const struct {
        const char* what;
        int result;
        bool plays;
    } cases[] = {{"Cancel", QDialog::Rejected, false}, {"OK", QDialog::Accepted, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.Queue([&](QDialog& dialog) {
            auto* edit = platform::FindControl<QLineEdit>(&dialog, CEnterPlaybackRateDlg::kRateId);
            EXPECT_EQ(edit->text().toStdString(), "48000");  // the wave's rate the first time
            edit->setText("24000");
            if (c.result == QDialog::Accepted) static_cast<CEnterPlaybackRateDlg&>(dialog).OnOK();
            return c.result;
        });
        RecordsOf(*frame).m_ArbitraryPlaybackRate = 0;
        frame->OnCommand(kCmdPlayArbitrarySpeed);
        EXPECT_EQ(dialogs.titles.back(), "Sampling Rate for Playback");
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, c.plays ? 1 : 0);
        if (c.plays) {
            EXPECT_EQ(RecordsOf(*frame).m_PlaybackRate, 24000u);
            EXPECT_EQ(timers.IntervalOf(kEndTimer), 1100);  // half a second of frames at half the rate
        }
        frame->StopPlayback();
    }
}

TEST_F(PlaybackTest, TheTimeSeriesViewsPlayStartsItsSelectionAsTheFramesPlayDoes) {
    IndexWave(48000, 2);
    ActivateSeries();
    series.start = 0.25f;
    series.end = 0.75f;
    const struct {
        const char* what;
        std::function<void()> play;
    } routes[] = {
        {"the view's Play", [&] { series.OnCommand(805); }},
        {"the frame's Play", [&] { frame->OnPlay(); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.what);
        r.play();
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, 1);
        EXPECT_DOUBLE_EQ(RecordsOf(*frame).m_SegmentStart, 0.25);
        EXPECT_DOUBLE_EQ(RecordsOf(*frame).m_SegmentEnd, 0.75);
        frame->StopPlayback();
    }
    // Without a selection the view's Play does nothing.
    series.end = 0.0f;
    series.OnCommand(805);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPlaybackRunning, 0);
}
