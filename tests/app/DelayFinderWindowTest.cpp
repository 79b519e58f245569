// The delay finder window on a frame with its main window, offscreen: the stereo rule at opening
// and at a refresh, its controls, a delay measured from the wave in Post Process with Apply, the
// typed processing delay, the request item, the options dialog, the live ring too short for the
// block pair, and what it paints.
#include "support/FrameRecordsAccess.h"
#include "utilities/TDelayFinder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <random>
#include <string>

#include "app/InputRunFixture.h"
#include "app/UtilityViewerFixture.h"
#include "audio/TSoundInput.h"
#include "automation/DdeItemText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/CDelayFinderOptionsDialog.h"
#include "wavedata/TWaveFile.h"

namespace {

// The frame takes this number in OnCommand to open the window, and the main window takes the same
// number when asked whether the menu item is checked.
constexpr int kCmdDelayFinder = 57822;
constexpr const char* kNeedsStereo = "The Delay Finder utility requires stereo operation.";
// Compared as a whole string, so the two blanks after the first sentence count.
constexpr const char* kShutdown = "The Delay Finder utility requires stereo operation.  It will now be shutdown";

// Runs each test on the fixture's frame, set to 48 kHz stereo, with message boxes caught in
// `boxes`. The tests write straight into the frame's records, call the frame's own entry points
// and then read back the window, the records or the request item. The window is looked up afresh
// through View() because the frame drops its pointer when the window closes.
class DelayFinderWindowTest : public UtilityViewerFixture {
protected:
    void SetUp() override {
        UtilityViewerFixture::SetUp();
        // The base SetUp has to run first, because this line already uses the frame. At 48000
        // frames a second one millisecond is 48 frames, which the numbers in the tests below rest
        // on.
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        previousBoxes = platform::SetMessageBoxPresenter(&boxes);
    }
    void TearDown() override {
        // A script may hold references to a test's local variables, as the options test's does, so
        // it is replaced by an empty one before anything else is torn down.
        platform::SetModalDialogScript({});
        UtilityViewerFixture::TearDown();
        // Restored last, so that a box raised while the base fixture takes the frame down still
        // goes to `boxes`, which lives until the test object is destroyed.
        platform::SetMessageBoxPresenter(previousBoxes);
    }
    // Null while no delay finder is open; the tests use that to see whether the frame opened or
    // closed it.
    TDelayFinder* View() const { return RecordsOf(*frame).m_Utilities.m_pDelayFinder; }
    // Stereo noise whose right channel is `delay` frames behind the left, as the current wave.
    void DelayedNoiseWave(int delay) {
        const uint32_t frames = 120000;
        // The format is 48000 Hz, 2 channels and 2 bytes a sample, so each frame is a pair of
        // int16_t values, left first.
        wave = new TWaveFile(frames, TWaveFormat(48000, 2, 2), std::string());
        // The fixed seed gives the same noise on each run. Noise resembles itself only at zero
        // shift, so the two channels match at one delay alone.
        std::mt19937 random(5);
        std::uniform_int_distribution<int> noise(-12000, 12000);
        // The 1000 spare values leave 500 on either side of the wave, so `delay` may run from -500
        // to 500 without an index leaving the vector.
        std::vector<int16_t> x(frames + 1000);
        for (int16_t& v : x) v = int16_t(noise(random));
        auto* data = reinterpret_cast<int16_t*>(wave->m_pData);
        for (uint32_t i = 0; i < frames; ++i) {
            data[2 * i] = x[i + 500];
            // With a delay of 480 the right sample of frame 480 is x[500], which is the left
            // sample of frame 0. The sum is done in signed long so that subtracting the delay is
            // not done in unsigned arithmetic.
            data[2 * i + 1] = x[size_t(long(i) + 500 - delay)];
        }
        wave->m_Length = frames;
        RecordsOf(*frame).m_pWaveFile = wave;
    }

    testing_support::ScriptedMessageBoxPresenter boxes;
    platform::MessageBoxPresenter* previousBoxes = nullptr;
};

TEST_F(DelayFinderWindowTest, OpensOnlyInStereoAndClosesThroughTheFrame) {
    // Undoes the stereo format of SetUp, so the command must be refused with one information box
    // and leave no window behind.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    frame->OnCommand(kCmdDelayFinder);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kNeedsStereo}));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Information);

    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    // Set before the window opens, because the edit is expected to show the stored processing
    // delay at once, as " 2.500 msec" with the number padded to six characters.
    RecordsOf(*frame).m_FftSettings.DelayTimeMsec = 2.5f;
    frame->OnCommand(kCmdDelayFinder);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->windowTitle().toStdString(), "Delay Finder");
    EXPECT_TRUE(frame->MainWindow()->IsMenuItemChecked(kCmdDelayFinder));
    EXPECT_EQ(platform::FindControl<QPushButton>(View(), TDelayFinder::IDC_APPLY)->text().toStdString(),
              "Apply to Processing Delay -->");
    EXPECT_EQ(platform::FindControl<QPushButton>(View(), TDelayFinder::IDC_OPTIONS)->text().toStdString(),
              "Options...");
    EXPECT_EQ(View()->DelayEdit()->text().toStdString(), " 2.500 msec");
    // The default largest delay of 500 ms is 24000 frames at 48 kHz, and the window sizes its
    // transform for that at opening, before any measurement.
    EXPECT_EQ(View()->Correlation().FftSize(), 65536);
    EXPECT_EQ(View()->DisplayText(), " 0.000 msec");

    View()->close();
    // The window's removal is finished by the event loop, so the null pointer and the cleared menu
    // check are looked at only after pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(View(), nullptr);
    EXPECT_FALSE(frame->MainWindow()->IsMenuItemChecked(kCmdDelayFinder));

    // A refresh in mono says the window shuts down, and the frame closes it.
    frame->OnDelayFinder();
    ASSERT_NE(View(), nullptr);
    boxes.Clear();
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    frame->RefreshUtilityWindows();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kShutdown}));
    // The message is already there when the refresh returns, but the closing itself is seen only
    // after the events have been processed.
    QApplication::processEvents();
    EXPECT_EQ(View(), nullptr);
}

TEST_F(DelayFinderWindowTest, MeasuresTheWaveInPostProcessAndApplyAlignsTheChannels) {
    // 480 frames at 48 kHz are 10 ms. A right channel that lags is reported as a negative delay,
    // hence -10.000 below.
    DelayedNoiseWave(480);
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    frame->OnDelayFinder();
    ASSERT_NE(View(), nullptr);
    // Request item 54 gives the delay as a bare number with six decimals; before the first
    // measurement it is zero.
    EXPECT_EQ(frame->OnDdeRequest(54), "0.000000");
    // The first block: the left block's first half lies before the wave.
    wave->SetPosition(0);
    frame->UpdateUtilityWindows();
    EXPECT_EQ(View()->DisplayText(), "-10.000 msec");
    wave->SetPosition(5000);
    frame->UpdateUtilityWindows();
    EXPECT_EQ(View()->DisplayText(), "-10.000 msec");
    EXPECT_EQ(frame->OnDdeRequest(54), "-10.000000");
    RecordsOf(*frame).m_DelayFinderSettings.DisplayUnits = 2;
    // No update runs between the change of unit and this call, so the text is converted from the
    // stored milliseconds when it is asked for. At 1130 ft/s, 10 ms is 11.3 ft, and times 0.3048
    // that is 3.444 m.
    EXPECT_EQ(View()->DisplayText(), "-3.444 m");
    // The request item follows the display unit too. The expected value is worked out in float and
    // only then widened, so that its sixth decimal agrees with a float result.
    EXPECT_EQ(frame->OnDdeRequest(54), DdeFixedText(double(-10.0f * 0.3048f * 1130.0f / 1000.0f), 6));
    RecordsOf(*frame).m_DelayFinderSettings.DisplayUnits = 0;

    // Too few frames after the position: nothing measured, the last delay stays.
    wave->SetPosition(120000 - 98303);
    frame->UpdateUtilityWindows();
    EXPECT_FLOAT_EQ(View()->DelayMs(), -10.0f);

    QTest::mouseClick(platform::FindControl<QPushButton>(View(), TDelayFinder::IDC_APPLY), Qt::LeftButton);
    // The negative measurement turns into a choice of channel plus a positive time: channel 0 is
    // delayed by 10 ms, which is the 480 frames built into the wave.
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelayChannel, 0);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_FftSettings.DelayTimeMsec, 10.0f);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, 480);
    EXPECT_EQ(View()->DelayEdit()->text().toStdString(), "10.000 msec");
}

TEST_F(DelayFinderWindowTest, TypedProcessingDelaysAreLimited) {
    frame->OnDelayFinder();
    // Set to 1 beforehand so the loop can show that typing a delay leaves the channel alone,
    // unlike Apply, which chooses it.
    RecordsOf(*frame).m_FftSettings.DelayChannel = 1;
    const struct {
        const char* typed;
        float ms;
        int32_t samples;
    } rows[] = {{"-5", 0.0f, 0}, {"1200", 1000.0f, 48000}, {"7.5", 7.5f, 360}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        View()->DelayEdit()->clear();
        // Each key takes effect as it is typed; neither Enter nor a change of focus is needed. A
        // value below 0 becomes 0, one above 1000 ms becomes 1000, and 7.5 ms gives 7.5 * 48 = 360
        // samples.
        QTest::keyClicks(View()->DelayEdit(), r.typed);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_FftSettings.DelayTimeMsec, r.ms);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, r.samples);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelayChannel, 1);
    }
}

TEST_F(DelayFinderWindowTest, OptionsDialogChecksItsValuesAndDefaults) {
    frame->OnDelayFinder();
    RecordsOf(*frame).m_DelayFinderSettings.DisplayUnits = 2;
    std::vector<std::string> seen;
    // The script stands in for the user: it is called with the dialog that OnOptions opens, and
    // the value it returns serves as the dialog's result.
    platform::SetModalDialogScript([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Delay Finder Options");
        EXPECT_TRUE(platform::IsControlChecked(d, CDelayFinderOptionsDialog::kMetersRadio));
        EXPECT_FALSE(platform::IsControlChecked(d, CDelayFinderOptionsDialog::kMillisecondsRadio));
        EXPECT_EQ(platform::GetControlText(d, CDelayFinderOptionsDialog::kSpeedEdit), "1130.0");
        EXPECT_EQ(platform::GetControlText(d, CDelayFinderOptionsDialog::kMaxDelayEdit), "500");
        auto ok = [&] { platform::FindControl<QAbstractButton>(&d, CDelayFinderOptionsDialog::kOkButton)->click(); };
        platform::SetControlText(d, CDelayFinderOptionsDialog::kSpeedEdit, "9");
        ok();
        platform::SetControlText(d, CDelayFinderOptionsDialog::kSpeedEdit, "100001");
        ok();
        // A valid speed goes in first, so that the third refusal can only be about the maximum
        // delay.
        platform::SetControlText(d, CDelayFinderOptionsDialog::kSpeedEdit, "1200");
        platform::SetControlText(d, CDelayFinderOptionsDialog::kMaxDelayEdit, "10001");
        ok();
        // After three refusals the dialog is still not accepted, and the Defaults button then has
        // to replace the rejected entries.
        EXPECT_FALSE(d.result() == QDialog::Accepted);
        platform::FindControl<QAbstractButton>(&d, CDelayFinderOptionsDialog::kDefaultsButton)->click();
        EXPECT_TRUE(platform::IsControlChecked(d, CDelayFinderOptionsDialog::kMillisecondsRadio));
        EXPECT_FALSE(platform::IsControlChecked(d, CDelayFinderOptionsDialog::kMetersRadio));
        EXPECT_FALSE(platform::IsControlChecked(d, CDelayFinderOptionsDialog::kFeetRadio));
        EXPECT_EQ(platform::GetControlText(d, CDelayFinderOptionsDialog::kSpeedEdit), "1130");
        EXPECT_EQ(platform::GetControlText(d, CDelayFinderOptionsDialog::kMaxDelayEdit), "500");
        platform::SetControlChecked(d, CDelayFinderOptionsDialog::kFeetRadio, true);
        platform::SetControlText(d, CDelayFinderOptionsDialog::kMaxDelayEdit, "2000");
        // 2000 ms lies within the limits but above 1000, so this OK brings the fourth box, a
        // warning, and still stores the values.
        ok();
        return d.result();
    });
    View()->OnOptions();
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "The speed of sound must be between 10 and 100,000 ft/sec",
                  "The speed of sound must be between 10 and 100,000 ft/sec",
                  "The maximum delay must be between 10 and 10,000 milliseconds",
                  "Using a maximum delay greater than 1000 milliseconds may take a long time to produce results.",
              }));
    EXPECT_EQ(RecordsOf(*frame).m_DelayFinderSettings.DisplayUnits, 1);
    EXPECT_EQ(RecordsOf(*frame).m_DelayFinderSettings.MaxDelayMsec, 2000);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_DelayFinderSettings.SpeedOfSound, 1130.0f);
    // OnOptions resizes the transform itself; the test calls no refresh in between.
    EXPECT_EQ(View()->Correlation().FftSize(), 262144);  // 96000 frames at 48 kHz
}

TEST_F(DelayFinderWindowTest, PaintsTheValueAboveTheControlsAndTheirDividingLine) {
    frame->OnDelayFinder();
    View()->resize(400, 140);
    QApplication::processEvents();
    const QImage image = View()->grab().toImage();
    // The dividing line is drawn 27 pixels above the bottom edge, which is row 113 at this height.
    const int lineY = 140 - 27;
    EXPECT_EQ(image.pixelColor(200, lineY), QColor(Qt::black));
    // Black text in the value area, none between it and the line.
    int dark = 0;
    // The loop stops at row 110, clear of the line. A full row of it would add 396 dark pixels and
    // pass the limit of 200 without any text.
    for (int y = 2; y < lineY - 2; ++y)
        for (int x = 2; x < 398; ++x) dark += image.pixelColor(x, y).lightness() < 60 ? 1 : 0;
    EXPECT_GT(dark, 200);
    EXPECT_NE(image.pixelColor(200, lineY + 1), QColor(Qt::black));
}

using DelayFinderLiveTest = InputRunFixture;

TEST_F(DelayFinderLiveTest, ABlockPairLongerThanTheRingIsSaidToBeTooLong) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto* previous = platform::SetMessageBoxPresenter(&boxes);
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    frame->OnDelayFinder();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);
    frame->StartInput();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    const TSoundInput* input = RecordsOf(*frame).m_SoundPorts.Input();
    ASSERT_NE(input, nullptr);
    // The largest delay whose block pair the ring cannot hold.
    int32_t ms = 10;
    while (ms < 10000 && DelayFinderFftSize(48000, ms) * 3 / 2 <= input->GetRingSize()) ms *= 2;
    RecordsOf(*frame).m_DelayFinderSettings.MaxDelayMsec = ms;
    // The refresh makes the window take up the new maximum delay; the update after it tries to
    // measure and finds the ring too short.
    frame->RefreshUtilityWindows();
    frame->UpdateUtilityWindows();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pDelayFinder->DisplayText(), TDelayFinder::kTooLongForLive);
    RecordsOf(*frame).m_DelayFinderSettings.MaxDelayMsec = 10;
    frame->RefreshUtilityWindows();
    frame->UpdateUtilityWindows();
    // With a short maximum delay the block pair fits again, and the message gives way to a delay.
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pDelayFinder->DisplayText(), " 0.000 msec");
    frame->StopInput();
    // The window goes before the presenter is put back, because `boxes` is local to this test and
    // must not stay installed after it.
    frame->DestroyUtilityWindow(kSlotDelayFinder);
    platform::SetMessageBoxPresenter(previous);
}

}  // namespace
