// The frame's side of the alerts: the alerts viewer's toggle command, the value sources (the
// overlay comparisons through the frame's limit test), the per-block check of each channel,
// ending every alarm and the settings sheet.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "analysis/LevelConversions.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/CallTrace.h"
#include "audio/TDaqDevice.h"
#include "platform/core/Clock.h"
#include "platform/core/LoopingSound.h"
#include "platform/core/MainWindow.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "utilities/CAlertsMainDlg.h"
#include "utilities/CAlertsView.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TAlertEngine.h"
#include "utilities/TLeqEngine.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kAlertSound = "AlertBeep.wav";

// The analysed range or the range between markers 1 and 2, ascending; octave bands in octave
// mode, bins otherwise.
struct AlertRange {
    // Both ends belong to the range, which is why the overlay test is handed last + 1.
    unsigned first = 0;
    unsigned last = 0;
};

AlertRange AnalysedRange(const TSpectralData& s) {
    if (s.IsOctaveMode()) return {s.GetFirstValidBand(), s.GetLastBand()};
    return {s.GetFirstBin(), s.GetLastBin()};
}

AlertRange MarkerRange(const TSpectralData& s, const MarkerSettings& markers) {
    unsigned a = s.FrequencyToBin(markers.MarkerFreq[0]);
    unsigned b = s.FrequencyToBin(markers.MarkerFreq[1]);
    if (s.IsOctaveMode()) {
        a = s.FrequencyToBand(markers.MarkerFreq[0]);
        b = s.FrequencyToBand(markers.MarkerFreq[1]);
    }
    // Marker 1 may stand above marker 2: markers at bins 300 and 120 give the range 120 to 300.
    if (a > b) std::swap(a, b);
    return {a, b};
}

constexpr int kFirstOverlaySource = 56;
constexpr int kLastOverlaySource = 75;
constexpr int kTimeSeriesLevelSource = 76;

// Whether the overlay comparison of source 56 … 75 holds; `test(overlay, peakHold)` gives the
// limit test's result for overlay 1 or 2. Sources 66 … 75 compare the peak-hold trace, each
// pair (even: the analysed range, odd: between the markers) one condition.
template <class Test>
bool OverlayConditionHolds(int source, Test test) {
    // Source 69 gives k = 13: the peak-hold trace, and (13 % 10) / 2 = 1 selects "above overlay 1
    // at any frequency". As 13 is odd, GetAlertValue passes the marker range.
    const int k = source - kFirstOverlaySource;
    const bool peakHold = k >= 10;
    // As read here, the limit test answers 0 for above throughout, 1 for below throughout and 2
    // for partly each. Another answer satisfies none of the conditions, so a test that can't be
    // made must not return one of these three.
    switch ((k % 10) / 2) {
    case 0: return test(1, peakHold) == 0;  // above overlay 1 at all frequencies
    case 1: {                               // above overlay 1 at any frequency
        const int r = test(1, peakHold);
        return r == 0 || r == 2;
    }
    case 2: return test(2, peakHold) == 1;  // below overlay 2 at all frequencies
    case 3: {                               // below overlay 2 at any frequency
        const int r = test(2, peakHold);
        return r == 1 || r == 2;
    }
    // Reached with k % 10 of 8 or 9. The overlay 2 test is skipped when the trace isn't below
    // overlay 1 throughout.
    default: return test(1, peakHold) == 1 && test(2, peakHold) == 0;  // between them everywhere
    }
}

float PeakLevel(const TSpectralData& s, AlertRange r) {
    float level = -999.9f;
    const unsigned pick = s.IsOctaveMode() ? s.FindNthPeakBand(r.first, r.last, nullptr, &level, 0)
                                           : s.FindNthPeakBin(r.first, r.last, nullptr, &level, 0);
    // Index 0 means that no peak was found; whatever the search left in level is then dropped for
    // the floor value.
    return pick == 0 ? -999.9f : level;
}

}  // namespace

// The clock for alert timing. In post-process mode it follows the position in the file, so times
// count in recorded seconds however fast the file is worked through; otherwise it is the system
// tick count in seconds.
float CMainFrame::AlertNow() const {
    if (m_OperatingMode == kModePostProcess) return GetFilePositionTime(false);
    return float(double(platform::TickCountMs()) / 1000.0);
}

// Reads the quantity that a source code stands for. It returns false when there is nothing to
// read, and value then keeps what the caller put there; CheckAlerts relies on that for its
// starting value.
bool CMainFrame::GetAlertValue(int channel, int source, float& value) {
    if (channel < 0 || channel > 1) return false;
    TSpectralData* s = GetChannelSpectralData(channel);
    // A spectrum is required for all sources, even those read from the Leq engine, the wave file
    // or the sample block.
    if (!s) return false;
    // Without independent scaling both channels read marker set 0, the same set that
    // EditAlertSettings opens for editing.
    const MarkerSettings& markers = m_Markers[m_FftSettings.IndependentScalingAndCalibration ? channel : 0];
    const AlertRange all = AnalysedRange(*s);
    const AlertRange between = MarkerRange(*s, markers);
    const auto markerBin = [&](int n) { return s->FrequencyToBin(markers.MarkerFreq[n]); };
    const unsigned short scale = static_cast<unsigned short>(s->m_AmpScaleType);

    if (source == 1)
        value = PeakLevel(*s, all);
    else if (source >= 2 && source <= 5)
        value = s->GetTotalPower(all.first, all.last, scale, source - 2, true);
    else if (source == 6)
        value = s->GetThd();
    else if (source == 7)
        value = s->GetThdN();
    else if (source == 8)
        value = s->GetImd();
    else if (source == 9)
        value = s->GetSnr();
    else if (source == 10)
        value = s->GetSinad();
    else if (source >= 15 && source <= 22)
        value = s->GetValue(markerBin(source - 15), true);
    else if (source == 24)
        value = PeakLevel(*s, between);
    else if (source >= 25 && source <= 28)
        value = s->GetTotalPower(between.first, between.last, scale, source - 25, true);
    else if (source >= 30 && source <= 34) {
        // A closed Leq viewer reads as 0 and still counts as a value, while an open viewer without
        // an engine for this channel gives none.
        if (!m_Utilities.m_pLeqView) {
            value = 0.0f;
        } else {
            const TLeqEngine* leq = m_Utilities.m_pLeqView->GetEngine(channel);
            if (!leq) return false;
            // Leq, LeqT, Lsel, Lpk, Lmax in the engine's result order.
            constexpr int kLeqResult[5] = {TLeqEngine::kLeq, TLeqEngine::kLeqT, TLeqEngine::kLsel, TLeqEngine::kLpk,
                                           TLeqEngine::kLmaxMin};
            // The table is indexed by source - 30, so its order must follow the source codes:
            // source 32 takes entry 2, Lsel.
            value = leq->Result(kLeqResult[source - 30]);
        }
    } else if (source == 36)
        value = s->GetPeakHoldMax(int(all.first), int(all.last));
    else if (source >= 37 && source <= 40)
        value = s->GetPeakHoldTotalPower(all.first, all.last, source - 37);
    else if (source >= 41 && source <= 48)
        value = s->GetPeakHoldValue(markerBin(source - 41));
    else if (source == 50)
        value = s->GetPeakHoldMax(int(between.first), int(between.last));
    else if (source >= 51 && source <= 54)
        value = s->GetPeakHoldTotalPower(between.first, between.last, source - 51);
    else if (source == 55) {
        if (!m_pWaveFile) return false;
        value = float(m_pWaveFile->GetEnergyLevel(channel, &m_Calibration[channel]));
    } else if (source >= kFirstOverlaySource && source <= kLastOverlaySource) {
        // An even offset tests the analysed range, an odd one the range between the markers:
        // source 57 has offset 1 and uses the markers.
        const AlertRange range = (source - kFirstOverlaySource) % 2 ? between : all;
        // The yes or no becomes 1 or 0, so the alert engine can handle it as a number like the
        // other sources.
        value = OverlayConditionHolds(source,
                                      [&](int overlay, bool peakHold) {
                                          // The upper bound is passed as one past the last index:
                                          // a range of 10 to 20 goes in as 10 and 21.
                                          return TestSpectrumAgainstOverlay(channel, peakHold ? 1 : 0, overlay,
                                                                            int(range.first), int(range.last) + 1);
                                      })
                    ? 1.0f
                    : 0.0f;
    } else if (source == kTimeSeriesLevelSource) {
        const TSampleBlock* block = m_Chain.Block(channel);
        if (!block) return false;
        float max = 0.0f, min = 0.0f;
        block->MinMax(0, block->GetOutputCount(), &max, &min, true, false);
        // For type 0 the larger magnitude counts: extremes of 0.2 and -0.7 give 0.7. Type 1
        // converts the magnitude of max alone to decibels. Other types read as 0, which still
        // counts as a value.
        if (m_SeriesOpts.AmpScaleType == 0)
            value = std::max(std::fabs(max), std::fabs(min));
        else if (m_SeriesOpts.AmpScaleType == 1)
            value = LevelToDb(m_Calibration[channel], std::fabs(max));
        else
            value = 0.0f;
    } else {
        // Codes that fall in the gaps between the branches, such as 23, 29, 35 and 49, have no
        // value.
        return false;
    }
    return true;
}

// Checks one channel and carries out what the engine decides. The digital output word is built up
// across the calls for a block: channel 0 clears it, each channel adds its bits and the last one
// sends it, so channel 0 has to be checked before channel 1.
void CMainFrame::CheckAlerts(int channel) {
    // The run's tests follow the order of the per-block steps through the call trace.
    TraceCall("CheckAlerts " + std::to_string(channel));
    // Alerts are evaluated only while their viewer is open.
    if (channel < 0 || channel > 1 || !m_Utilities.m_pAlertsView) return;
    AlertChannelSettings& alert = m_AlertSettings[channel];
    // Any count other than 1 is treated as two channels, which makes index 1 the last.
    const int channels = m_FftSettings.Format.NumChannels == 1 ? 1 : 2;
    if (!alert.Enable || channel >= channels) return;
    // Stays at -999 when the source has no value; hasValue tells the engine which case it is.
    float value = -999.0f;
    const bool hasValue = GetAlertValue(channel, alert.AlertType, value);
    const AlertCheckResult result = TAlertEngine::Check(alert, hasValue, value, AlertNow(), m_Run.m_bRunning != 0);
    // An unfinished check leaves the sound, the grid and the output word as they are.
    if (!result.finished) return;
    if (result.alarmEnded) {
        // Both channels share one looping sound, so the end of one alarm must not silence the
        // other while that still beeps.
        if (!m_AlertSettings[0].BeepPlaying && !m_AlertSettings[1].BeepPlaying) platform::StopLoopingSound();
        m_Utilities.m_pAlertsView->UpdateGrid();
    }
    if (channel == 0) m_AlertOutputWord = 0;
    if (result.startBeep) platform::PlayLoopingSound(kAlertSound);
    m_AlertOutputWord = uint16_t(m_AlertOutputWord | result.outputBits);
    // Writing once, from the last channel, sends the combined word: bits 1 from channel 0 and 2
    // from channel 1 go out as 3.
    if (channel == channels - 1 && m_pDaqDevice && m_pDaqDevice->IsOpen())
        m_pDaqDevice->SetDigitalOutputs(m_AlertOutputWord);
}

// Ends the alarms of both channels whether or not the viewer is open, so it can follow opening,
// closing and editing alike.
void CMainFrame::StopAlarms() {
    // The stop commands' tests follow the order of their steps through the call trace.
    TraceCall("StopAlarms");
    for (AlertChannelSettings& alert : m_AlertSettings) TAlertEngine::Stop(alert);
    m_AlertOutputWord = 0;
    platform::StopLoopingSound();
    // The zero word is written here directly, since no later check need come along to send it.
    if (m_pDaqDevice && m_pDaqDevice->IsOpen()) m_pDaqDevice->SetDigitalOutputs(0);
    if (m_Utilities.m_pAlertsView) m_Utilities.m_pAlertsView->UpdateGrid();
}

void CMainFrame::OnAlerts() {
    if (m_Utilities.m_pAlertsView) {
        CloseToolWindow(kSlotAlerts);
    } else {
        // The pointer must be set before OpenToolWindow runs, because the creation callback
        // reaches the view through it.
        m_Utilities.m_pAlertsView = new CAlertsView(UtilityContext(), m_AlertSettings);
        OpenToolWindow(kSlotAlerts, *m_Utilities.m_pAlertsView,
                       [this](const platform::ScreenRect& rect, bool hidden) { m_Utilities.m_pAlertsView->Create(rect, hidden); });
    }
    // Runs after closing as well as opening. After closing, the view pointer is already null, so
    // StopAlarms leaves the grid alone.
    StopAlarms();
    RefreshSecondaryToolbar();
    UpdateUtilityMenuChecks();
}

void CMainFrame::EditAlertSettings() {
    // The sheet works on copies, so leaving it without accepting keeps the live settings.
    AlertChannelSettings copy[2] = {m_AlertSettings[0], m_AlertSettings[1]};
    bool exists[2] = {};
    std::string names[2];
    for (int c = 0; c < 2; ++c) {
        const TSpectralData* s = GetChannelSpectralData(c);
        exists[c] = s != nullptr;
        // The length is bounded by the array size, so a name that fills the array without a
        // terminator is still read correctly.
        if (s) names[c] = std::string(s->m_Name, strnlen(s->m_Name, sizeof s->m_Name));
    }
    if (!exists[0] && !exists[1]) {
        platform::ShowMessageBox("No channels are enabled yet!", platform::kProductTitle,
                                 platform::MessageBoxIcon::Information);
    } else {
        // The sheet belongs to the alerts viewer when that is open and to the main window
        // otherwise.
        QWidget* owner = m_Utilities.m_pAlertsView;
        if (!owner) owner = MainWindow();
        CAlertsMainDlg sheet(owner, copy, exists, names);
        sheet.m_OnSetMarkers = [this](int channel) {
            EditChannelMarkers(m_FftSettings.IndependentScalingAndCalibration ? channel : 0);
        };
        if (sheet.DoModal() == QDialog::Accepted) {
            m_AlertSettings[0] = copy[0];
            m_AlertSettings[1] = copy[1];
        }
    }
    // Alarms end however the sheet was left, even when only the message box appeared, so no alarm
    // raised under the old settings carries on under new ones.
    StopAlarms();
    if (m_Utilities.m_pAlertsView) m_Utilities.m_pAlertsView->LayoutGrid();
    RefreshSecondaryToolbar();
}

// The cSEL viewer's beep: once, asynchronously; dropped while a sound plays.
void CMainFrame::PlayAlertBeepOnce() { platform::PlaySoundOnce(kAlertSound); }
