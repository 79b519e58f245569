// The phase scope on a frame with its main window, offscreen: the stereo rule at opening and at a
// refresh, the live update drawing over the old trace, the wave source in Post Process, and the
// options dialog by its ids.
#include "support/FrameRecordsAccess.h"
#include "utilities/TPhaseScope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <cmath>
#include <string>

#include "app/UtilityViewerFixture.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/CPhaseScopeOptionsDialog.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

// This one id both opens the scope through OnCommand and names the menu item whose check mark is
// tested while the scope is open and after it closes.
constexpr int kCmdPhaseScope = 57904;

// Each test starts with a stereo format and no scope opened by the fixture, then opens one by
// command or by OnPhaseScope. Message boxes land in `boxes`, so a refusal or shutdown can be
// compared by its text.
class PhaseScopeWindowTest : public UtilityViewerFixture {
protected:
    void SetUp() override {
        UtilityViewerFixture::SetUp();
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        previousBoxes = platform::SetMessageBoxPresenter(&boxes);
    }
    // The base teardown runs while `boxes` is still installed. The earlier presenter must come
    // back before this fixture is destroyed, or the service would keep a pointer to a dead member.
    void TearDown() override {
        platform::SetModalDialogScript({});
        UtilityViewerFixture::TearDown();
        platform::SetMessageBoxPresenter(previousBoxes);
    }
    // Reads the frame's pointer afresh on every call. It is null while no scope is open, so a copy
    // must not be kept across a call that can shut the scope down.
    TPhaseScope* View() const { return RecordsOf(*frame).m_Utilities.m_pPhaseScope; }
    // A stereo wave of a sine on the left and `rightGain` times it on the right.
    void SineWave(double rightGain) {
        const uint32_t frames = 4800;
        // The frame's pointer is cleared before the delete so that it never refers to a freed
        // wave.
        RecordsOf(*frame).m_pWaveFile = nullptr;
        delete wave;
        wave = new TWaveFile(frames, TWaveFormat(48000, 2, 2), std::string());
        auto* data = reinterpret_cast<int16_t*>(wave->m_pData);
        for (uint32_t i = 0; i < frames; ++i) {
            const double x = 12000.0 * std::sin(2.0 * M_PI * 440.0 * i / 48000.0);
            data[2 * i] = int16_t(std::lround(x));
            // Samples are interleaved, so frame 3 occupies data[6] and data[7]. lround rounds
            // halves away from zero, so a gain of -1 gives exact negatives. With a peak of 12000,
            // a gain of 2 still fits 16 bits (24000), while 3 would not (36000).
            data[2 * i + 1] = int16_t(std::lround(rightGain * x));
        }
        wave->m_Length = frames;
        RecordsOf(*frame).m_pWaveFile = wave;
    }
    QImage Picture() const { return View()->Window()->Image(); }

    testing_support::ScriptedMessageBoxPresenter boxes;
    platform::MessageBoxPresenter* previousBoxes = nullptr;
};

TEST_F(PhaseScopeWindowTest, OpensOnlyInStereoAndAMonoRefreshClosesIt) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    frame->OnCommand(kCmdPhaseScope);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"The Phase Scope utility requires stereo operation."}));
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    frame->OnCommand(kCmdPhaseScope);
    ASSERT_NE(View(), nullptr);
    ASSERT_NE(View()->Window(), nullptr);
    EXPECT_EQ(View()->Title(), "Stereo Phase Scope");
    EXPECT_TRUE(frame->MainWindow()->IsMenuItemChecked(kCmdPhaseScope));
    EXPECT_GE(View()->Capacity(), 1024u);
    // Emptied so that the exact comparison below sees the shutdown message alone.
    boxes.Clear();
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    frame->RefreshUtilityWindows();
    EXPECT_EQ(
        boxes.Texts(),
        (std::vector<std::string>{"The Phase Scope utility requires stereo operation.  It will now be shutdown"}));
    EXPECT_EQ(View(), nullptr);
    EXPECT_FALSE(frame->MainWindow()->IsMenuItemChecked(kCmdPhaseScope));

    // A resize that finds the analyzer in mono shuts the scope down too, and touches nothing of
    // it afterwards.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    frame->OnCommand(kCmdPhaseScope);
    ASSERT_NE(View(), nullptr);
    boxes.Clear();
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    // The scope goes away during its own member call, so the checks afterwards ask the frame again
    // through View().
    View()->OnSize(0, 500, 400);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(boxes.Count(), 1u);
    // Runs events still queued from the closed scope while the test can still catch a failure.
    QApplication::processEvents();
}

TEST_F(PhaseScopeWindowTest, EachUpdateDrawsTheNewTraceOverTheOld) {
    SineWave(1.0);  // equal channels: a vertical line in the middle
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    frame->OnPhaseScope();
    ASSERT_NE(View(), nullptr);
    QApplication::processEvents();
    frame->UpdateUtilityWindows();
    const platform::PixelRect plot = View()->PlotArea();
    const int middle = plot.left + plot.Width() / 2;
    const QRgb line = platform::ToQRgb(RecordsOf(*frame).m_PhaseScopeSettings.LineColor);
    const QRgb background = platform::ToQRgb(RecordsOf(*frame).m_PhaseScopeSettings.BackgroundColor);
    QImage image = Picture();
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(image.pixel(middle, plot.top + plot.Height() / 2 + 10) & 0xFFFFFF, line & 0xFFFFFF);
    // Opposite channels: a horizontal line; the vertical one is drawn over in the background.
    SineWave(-1.0);
    frame->UpdateUtilityWindows();
    image = Picture();
    const int y = plot.bottom - plot.Height() / 2;
    EXPECT_EQ(image.pixel(middle + 20, y) & 0xFFFFFF, line & 0xFFFFFF);
    // Thirty pixels below the centre the new horizontal line is out of the way, so a line colour
    // here could only be left from the old trace.
    EXPECT_EQ(image.pixel(middle, plot.top + plot.Height() / 2 + 30) & 0xFFFFFF, background & 0xFFFFFF);
    // Fewer than 1024 frames after the position: the trace stays.
    const std::vector<PhaseScopePoint> kept(View()->Points().begin(), View()->Points().begin() + 1024);
    // Position 3777 leaves 4800 - 3777 = 1023 frames, one short of a full trace; 3776 would still
    // be enough.
    wave->SetPosition(4800 - 1023);
    frame->UpdateUtilityWindows();
    EXPECT_TRUE(
        std::equal(kept.begin(), kept.end(), View()->Points().begin(),
                   [](const PhaseScopePoint& a, const PhaseScopePoint& b) { return a.x == b.x && a.y == b.y; }));
}

TEST_F(PhaseScopeWindowTest, OptionsDialogByItsIds) {
    frame->OnPhaseScope();
    ASSERT_NE(View(), nullptr);
    RecordsOf(*frame).m_PhaseScopeSettings.DisplayFormat = 2;
    RecordsOf(*frame).m_PhaseScopeSettings.LineColor = 0x00FF00;
    // The script has to be in place before OnOptions, since it stands in for the user while the
    // modal dialog runs. Format 2 must show as right versus left, Defaults must move the choice to
    // stereo image, and the later click on left versus right must win over it.
    platform::SetModalDialogScript([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Phase Scope Display Options");
        EXPECT_TRUE(platform::IsControlChecked(d, CPhaseScopeOptionsDialog::kRightVsLeftRadio));
        platform::FindControl<QAbstractButton>(&d, CPhaseScopeOptionsDialog::kDefaultsButton)->click();
        EXPECT_TRUE(platform::IsControlChecked(d, CPhaseScopeOptionsDialog::kStereoImageRadio));
        platform::SetControlChecked(d, CPhaseScopeOptionsDialog::kLeftVsRightRadio, true);
        platform::FindControl<QAbstractButton>(&d, CPhaseScopeOptionsDialog::kOkButton)->click();
        return d.result();
    });
    View()->OnOptions();
    EXPECT_EQ(RecordsOf(*frame).m_PhaseScopeSettings.DisplayFormat, 1);
    // The test had set 0x00FF00, so this value shows that the colours from Defaults were stored on
    // OK together with the radio chosen afterwards.
    EXPECT_EQ(RecordsOf(*frame).m_PhaseScopeSettings.LineColor, 0xFFFFu);
    EXPECT_EQ(RecordsOf(*frame).m_PhaseScopeSettings.GridColor, 0xC0C0C0u);
}

}  // namespace
