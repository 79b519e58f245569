// Edit › Gain Adjust and Edit › DC Offset: one channel of the current wave over the selection of
// the active time view multiplied by a gain or shifted by an offset, with the headroom shown,
// one clipping question, Esc to stop, an undo copy, and the views following as after an edit.
#include <cmath>
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "app/InlineJobDisplay.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TPlotBase.h"
#include "wavedata/CEnterDCOffsetDlg.h"
#include "wavedata/CEnterGainAdjustDlg.h"
#include "wavedata/CStereoChannelSelectDlg.h"
#include "wavedata/SampleAdjustPass.h"
#include "wavedata/TWaveFile.h"

namespace {

// Compared in ChannelToAdjust with the kind that GetActivePlotKind reports for the active view.
constexpr int kKindTimeSeries = 1;
constexpr const char* kAdjustingCaption = "Adjusting Signal Gain... press <Esc> to cancel.";
constexpr const char* kGainNoMemory = "Gain Adjust Error - insufficient memory available";
constexpr const char* kOffsetNoMemory = "DC Offset error - insufficient memory available";
constexpr const char* kGainClips =
    "Applying the gain to the selected data will exceed the sampling range of the file and result in clipping.  "
    "Do you want to continue?";
constexpr const char* kOffsetClips =
    "Applying the DC Offset to the selected data will exceed the sampling range of the file and result in clipping.  "
    "Do you want to continue?";
constexpr const char* kAdjustFailed =
    "Failure adjusting the selected data: the wave file could not be read or written.  The selection is unchanged.";

}  // namespace

void CMainFrame::OnEditGainAdjust() { AdjustSelection(true); }
void CMainFrame::OnEditDcOffset() { AdjustSelection(false); }

// Returns 0 or 1, or -1 when the user cancels the question. A time series settles the channel
// itself when PlotChannel is 0 or 1; with any other value the user is asked. Other plot kinds use
// the view's own channel only while IndependentScalingAndCalibration is 1.
int CMainFrame::ChannelToAdjust(int kind, int channel) {
    int chosen = -1;
    if (kind == kKindTimeSeries) {
        if (m_SeriesOpts.PlotChannel == 0 || m_SeriesOpts.PlotChannel == 1) chosen = m_SeriesOpts.PlotChannel;
    } else if (m_FftSettings.IndependentScalingAndCalibration == 1) {
        chosen = channel;
    }
    if (chosen >= 0) return chosen;
    int16_t asked = 0;
    CStereoChannelSelectDlg dialog(&asked, m_pFrameWindow);
    if (dialog.DoModal() != QDialog::Accepted) return -1;
    // An answer above 1 falls back to channel 0.
    return asked > 1 ? 0 : asked;
}

// Gain and offset share the selection, the channel choice and the pass; the flag picks the dialog,
// the texts and which single field of the adjustment is set. Each early return comes before
// AdjustWaveSegment, so a cancelled dialog starts no pass.
void CMainFrame::AdjustSelection(bool gain) {
    int kind = 0;
    int channel = 0;
    TPlotBase* view = GetActiveTimeView();
    if (!GetActivePlotKind(&kind, &channel) || !m_pWaveFile || !view) return;
    uint32_t start = 0;
    uint32_t end = 0;
    GetSelectedFrames(view, &start, &end);
    if (!ConfirmDiskFileEdit()) return;
    // Only a two-channel wave needs the choice; otherwise the channel from GetActivePlotKind
    // stands.
    if (m_pWaveFile->GetChannels() == 2) channel = ChannelToAdjust(kind, channel);
    // Catches the -1 of a cancelled question, and keeps the index into m_Calibration below within
    // 0 and 1.
    if (channel < 0 || channel > 1) return;

    const TWaveFormat format = m_pWaveFile->GetFormat();
    SampleAdjustment adjustment;
    if (gain) {
        // Both extremes start at ZeroLevel and are then measured over the selection in the chosen
        // channel, so louder samples elsewhere do not reduce the headroom shown.
        float largest = float(format.ZeroLevel);
        float smallest = float(format.ZeroLevel);
        m_pWaveFile->MinMax(start, end, &largest, &smallest, channel, false, false);
        CEnterGainAdjustDlg dialog(&m_GainAdjustDb, GainHeadroomDb(format, largest, smallest), m_pFrameWindow);
        if (dialog.DoModal() != QDialog::Accepted) return;
        // Decibels become an amplitude factor: 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1.
        adjustment.multiplier = std::pow(10.0, double(m_GainAdjustDb) / 20.0);
    } else {
        const CalibrationSettings& calibration = m_Calibration[channel];
        CEnterDCOffsetDlg dialog(&m_DcOffsetValue, calibration, format, m_pFrameWindow);
        if (dialog.DoModal() != QDialog::Accepted) return;
        adjustment.offset =
            DcOffsetSampleUnits(format, m_DcOffsetValue, calibration.IsEnabled != 0, calibration.CalRatio);
    }
    // An empty selection ends here, after the dialog: with start and end both 100, the value
    // entered is kept in the frame but no pass runs.
    if (end <= start) return;

    InlineJobDisplay display(m_pStatusbar, m_pFrameWindow);
    // Held outside the callbacks so that the cursor lasts from started to ended; a local inside
    // started would be gone as soon as that callback returned.
    std::unique_ptr<platform::WaitCursor> wait;
    AdjustProgress progress;
    progress.started = [&] {
        wait = std::make_unique<platform::WaitCursor>();
        display.Begin(kAdjustingCaption);
    };
    progress.step = [&display](int percent) { display.Step(percent); };
    progress.ended = [&] {
        display.End();
        wait.reset();
    };
    // Only Yes lets the pass go on; any other answer returns false.
    progress.confirmClipping = [gain] {
        return platform::ShowMessageBox(gain ? kGainClips : kOffsetClips, platform::kProductTitle,
                                        platform::MessageBoxIcon::Question,
                                        platform::MessageBoxButtons::YesNo) == platform::MessageBoxAnswer::Yes;
    };
    const AdjustResult result = AdjustWaveSegment(m_pWaveFile, start, end, channel, adjustment, progress);
    switch (result) {
    case AdjustResult::Adjusted:
    // A stopped pass redraws the views just as a finished one does.
    case AdjustResult::Stopped: RefreshViewsAfterEdit(false); break;
    case AdjustResult::NoBlock:
        platform::ShowMessageBox(gain ? kGainNoMemory : kOffsetNoMemory, platform::kProductTitle,
                                 platform::MessageBoxIcon::Error);
        break;
    case AdjustResult::Failed:
        platform::ShowMessageBox(kAdjustFailed, platform::kProductTitle, platform::MessageBoxIcon::Error);
        RefreshViewsAfterEdit(false);
        break;
    // The remaining results end without a message or a redraw.
    default: break;
    }
}
