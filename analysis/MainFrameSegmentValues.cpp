// The time-series view's reports on the selected stretch: rms, extremes and peak-to-peak
// values, PSI(t) and the crest factor, each shown per channel in the Calculation Results dialog.
#include <memory>

#include "analysis/CCalculatedResultsDlg.h"
#include "analysis/ResultsTable.h"
#include "app/CMainFrame.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

// Each report measures a stretch given in seconds, fills one ResultsTable per channel and passes
// the pair to a modal dialog, the second as null for a mono wave. ShowCalculationResults can take
// the analysis blocks as its source: it copies them into a temporary wave, so that the same wave
// methods measure both sources. The PSI and crest factor reports read m_pWaveFile whatever the
// view shows.
constexpr const char* kNotPressure = "The analyzer must be calibrated to SPL or Pascals to use this function.";

// Codes of RefUnits that ComputePsiT accepts; with any other code it shows kNotPressure and
// computes nothing.
bool IsPressureUnit(int32_t units) { return units == 2 || units == 8 || units == 10 || units == 11; }

// The normalised extremes of a channel over [start, end) seconds.
void Extremes(TWaveFile& wave, float start, float end, int channel, float* max, float* min) {
    // The casts drop the fraction of a frame: at 44100 Hz, 0.5 s gives frame 22050. Max goes
    // before min in the call.
    const float rate = float(wave.m_Format.SamplingRate);
    wave.MinMax(uint32_t(rate * start), uint32_t(rate * end), max, min, channel, true, false);
}

}  // namespace

void CMainFrame::ShowCalculationResults(float start, float end) {
    // The blocks the view shows are measured through a wave of their own stored values.
    std::unique_ptr<TWaveFile> blocksWave;
    TWaveFile* wave = m_pWaveFile;
    const bool stereoFormat = m_FftSettings.Format.NumChannels == 2;
    if (m_SeriesOpts.SourceKind == 1) {
        const TSampleBlock* left = m_Chain.Block(0);
        const TSampleBlock* right = m_Chain.Block(1);
        // A stereo format needs both blocks; if one is missing the report ends without a dialog.
        if (!left || (stereoFormat && !right)) return;
        blocksWave = std::make_unique<TWaveFile>(left->m_Count, m_FftSettings.Format, std::string());
        if (blocksWave->m_bError) return;
        blocksWave->SetChannelScales(CalibratedChannelScale(m_Calibration[0]),
                                     CalibratedChannelScale(m_Calibration[1]));
        // ReadSample's value is shifted by the format's ZeroLevel before it is written, so a
        // reading of 0 is stored as the zero level itself.
        const float zero = float(m_FftSettings.Format.ZeroLevel);
        for (uint32_t i = 0; i < left->m_Count; ++i) {
            blocksWave->WriteSample(i, 0, left->ReadSample(i, false) + zero);
            if (stereoFormat) blocksWave->WriteSample(i, 1, right->ReadSample(i, false) + zero);
        }
        blocksWave->m_Length = left->m_Count;
        wave = blocksWave.get();
    }
    if (!wave) return;
    ResultsTable tables[2];
    {
        // The inner scope ends the wait cursor before the modal dialog opens.
        platform::WaitCursor waiting;
        for (int c = 0; c < (wave->m_Format.NumChannels == 2 ? 2 : 1); ++c) {
            float max = 0.0f, min = 0.0f;
            const double meanSquare = wave->IntegrateSegment(start, end, c);
            Extremes(*wave, start, end, c, &max, &min);
            FillSegmentValues(tables[c], meanSquare, max, min, m_Calibration[c]);
        }
    }
    // wave may point to blocksWave, so the channel count is read before the reset. The tables are
    // filled by then, and the sample copy need not stay in memory while the dialog is open.
    const bool stereo = wave->m_Format.NumChannels == 2;
    blocksWave.reset();
    CCalculatedResultsDlg dialog(m_pFrameWindow, "Time Segment Values", &tables[0], stereo ? &tables[1] : nullptr);
    dialog.DoModal();
}

void CMainFrame::ComputePsiT(float start, float end) {
    if (!m_pWaveFile) return;
    // Channel 0's calibration decides for both channels, while each table is then filled with its
    // own channel's record.
    if (!m_Calibration[0].IsEnabled || !IsPressureUnit(m_Calibration[0].RefUnits)) {
        platform::ShowMessageBox(kNotPressure, platform::kProductTitle, platform::MessageBoxIcon::None,
                                 platform::MessageBoxButtons::Ok);
        return;
    }
    const bool stereo = m_pWaveFile->m_Format.NumChannels == 2;
    ResultsTable tables[2];
    {
        platform::WaitCursor waiting;
        for (int c = 0; c < (stereo ? 2 : 1); ++c)
            FillPsiTime(tables[c], m_pWaveFile->SumSegment(start, end, c), end - start, m_Calibration[c]);
    }
    CCalculatedResultsDlg dialog(m_pFrameWindow, "PSI", &tables[0], stereo ? &tables[1] : nullptr);
    dialog.DoModal();
}

void CMainFrame::ComputeCrestFactor(float start, float end) {
    if (!m_pWaveFile) return;
    const bool stereo = m_pWaveFile->m_Format.NumChannels == 2;
    ResultsTable tables[2];
    {
        platform::WaitCursor waiting;
        // No calibration is passed on: the crest factor is the ratio of peak to rms, in which a
        // channel's scale cancels out.
        for (int c = 0; c < (stereo ? 2 : 1); ++c) {
            float max = 0.0f, min = 0.0f;
            const double meanSquare = m_pWaveFile->IntegrateSegment(start, end, c);
            Extremes(*m_pWaveFile, start, end, c, &max, &min);
            FillCrestFactor(tables[c], meanSquare, max, min);
        }
    }
    CCalculatedResultsDlg dialog(m_pFrameWindow, "Crest Factor", &tables[0], stereo ? &tables[1] : nullptr);
    dialog.DoModal();
}
