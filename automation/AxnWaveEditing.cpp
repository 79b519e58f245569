// The automation object's wave editing: cut, copy, paste and mute, the filter and its file and
// channels, the average spectrum, spectrogram and surface of a segment, and the Hilbert envelope.
#include <algorithm>

#include "analysis/FftSettings.h"
#include "automation/AnalyzerCommands.h"
#include "automation/AxnMethodSteps.h"
#include "automation/AxnWaveSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/FixedText.h"
#include "plots/TSeriesPlot.h"
#include "wavedata/FilterSettings.h"
#include "wavedata/TWaveFile.h"

using namespace quorvia_kv;

namespace {

// The range of a cut, a mute or an envelope: the end past 0, both within the wave, the start
// before the end. False for a range that holds nothing.
bool LimitRange(const TWaveFile& wave, int64_t startFrame, int64_t endFrame, uint32_t& start, uint32_t& end) {
    // Tested while the value is still signed, since a negative end cast to uint32_t would become a
    // huge frame number.
    if (endFrame <= 0) return false;
    start = uint32_t(std::max<int64_t>(startFrame, 0));
    end = uint32_t(std::min<int64_t>(endFrame, wave.m_Length));
    // In a wave of 1000 frames, -50 to 2000 becomes 0 to 1000 and passes, while 1000 to 1200
    // becomes 1000 to 1000 and is refused.
    return start < end;
}

// The time series view is optional; an edit without one still counts as done.
void RefreshTimeSeries(AnalyzerCommands& analyzer) {
    if (TSeriesPlot* view = analyzer.SeriesView()) view->RefreshPlot();
}

// Cut (to the clipboard, with an undo copy) or mute frames start … end − 1, given in seconds or
// in frames.
HRESULT EditSegment(AnalyzerCommands* analyzer, bool cut, bool inSeconds, float startSeconds, float endSeconds,
                    int64_t startSample, int64_t endSample) {
    if (!analyzer) return E_FAIL;
    TWaveFile* wave = analyzer->CurrentWave();
    if (!wave) return E_FAIL;
    // Both forms end up as frame numbers in the sample arguments, so the limits and the edit below
    // are the same for each.
    if (inSeconds) {
        startSample = wave->SecondsToFrames(startSeconds);
        endSample = wave->SecondsToFrames(endSeconds);
    }
    uint32_t start = 0, end = 0;
    // Nothing is edited until the range has been limited, so a refusal leaves the wave, clipboard
    // and undo copy as they were.
    if (!LimitRange(*wave, startSample, endSample, start, end)) return E_INVALIDARG;
    if (cut) {
        // The clipboard and undo copies must be taken before DeleteSegment, which removes the
        // frames they are made from.
        wave->CopyToClipboard(start, end);
        wave->SaveUndo(TWaveFile::kUndoCut, start, end);
        wave->DeleteSegment(wave, start, end);
    } else {
        wave->MuteSegment(start, end);
    }
    RefreshTimeSeries(*analyzer);
    if (cut) analyzer->UpdateToolbarFilePosition();
    return S_OK;
}

// Paste Insert at `frame` of the wave (refused beyond its end), or the Paste Insert command
// without a wave.
HRESULT Paste(AnalyzerCommands* analyzer, bool inSeconds, float seconds, int64_t at) {
    if (!analyzer) return E_FAIL;
    if (TWaveFile* wave = analyzer->CurrentWave()) {
        // Seconds are checked against the wave's duration before the conversion, so a time beyond
        // the end is refused instead of being moved to the end.
        if (inSeconds) {
            const float duration = AxnSecondsOf(wave->m_Length, wave->m_Format.SamplingRate);
            // Written as a negation so that NaN is refused along with times outside the wave.
            if (!(seconds >= 0 && seconds <= duration)) return E_INVALIDARG;
            // The duration is a rounded float, so a time at the very end could convert to a frame
            // past it; the limit keeps the insertion point within the wave.
            at = std::min<int64_t>(wave->SecondsToFrames(seconds), wave->m_Length);
        } else if (at < 0 || at > int64_t(wave->m_Length)) {
            return E_INVALIDARG;
        }
        // A position equal to the length is allowed and pastes after the last frame; in a wave of
        // 1000 frames, 1000 is accepted and 1001 refused.
        wave->PasteInsert(uint32_t(at));
    } else {
        // Without a wave the position has no meaning and is not looked at, not even to refuse it.
        analyzer->OnEditPasteInsert();
    }
    RefreshTimeSeries(*analyzer);
    analyzer->UpdateToolbarFilePosition();
    return S_OK;
}

HRESULT Filter(AnalyzerCommands* analyzer, bool inSeconds, float startSeconds, float endSeconds, int32_t startSample,
               int32_t endSample) {
    if (!analyzer) return E_FAIL;
    TWaveFile* wave = analyzer->CurrentWave();
    if (!wave) return E_FAIL;
    // Negative frame numbers become 0 before the cast, so -20 means the start of the wave and not
    // a very large frame.
    const uint32_t start = inSeconds ? wave->SecondsToFrames(startSeconds) : uint32_t(std::max(startSample, 0));
    const uint32_t end = inSeconds ? wave->SecondsToFrames(endSeconds) : uint32_t(std::max(endSample, 0));
    // The range is not limited here as in EditSegment; ApplyFilter gets it as converted, and its
    // false result becomes E_FAIL.
    return analyzer->ApplyFilter(wave, start, end) ? S_OK : E_FAIL;
}

// The left channel's spectrogram or surface rebuilt from the wave's segment, and the right
// channel's too when the channels have views of their own.
HRESULT RebuildFromWave(AnalyzerCommands* analyzer, void (AnalyzerCommands::*rebuild)(float, float, int, bool),
                        float startSeconds, float endSeconds) {
    if (!analyzer) return E_FAIL;
    // The negated form refuses an empty or reversed range and also one with a NaN in it.
    if (!(startSeconds < endSeconds)) return E_INVALIDARG;
    (analyzer->*rebuild)(startSeconds, endSeconds, 0, true);
    // The second call differs just in the channel number, 1 instead of 0, and follows the setting
    // for independent scaling and calibration.
    if (analyzer->GetFftSettings().IndependentScalingAndCalibration)
        (analyzer->*rebuild)(startSeconds, endSeconds, 1, true);
    return S_OK;
}

}  // namespace

HRESULT TQuorviaAxnClass::ApplyFilter(float startSeconds, float endSeconds) {
    return Filter(m_pAnalyzer, true, startSeconds, endSeconds, 0, 0);
}

HRESULT TQuorviaAxnClass::ApplyFilterSamples(int32_t startSample, int32_t endSample) {
    return Filter(m_pAnalyzer, false, 0, 0, startSample, endSample);
}

HRESULT TQuorviaAxnClass::ComputeAverageSpectrum(float startSeconds, float endSeconds) {
    if (!m_pAnalyzer) return E_FAIL;
    // The range is judged before the wave, so an empty range gives E_INVALIDARG even when no wave
    // is open.
    if (!(startSeconds < endSeconds)) return E_INVALIDARG;
    if (!m_pAnalyzer->CurrentWave()) return E_FAIL;
    m_pAnalyzer->ComputeSegmentAverageSpectrum(startSeconds, endSeconds);
    return S_OK;
}

HRESULT TQuorviaAxnClass::ComputeAverageSpectrumSamples(int32_t startSample, int32_t endSample) {
    if (!m_pAnalyzer) return E_FAIL;
    if (uint32_t(startSample) >= uint32_t(endSample)) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    if (!wave) return E_FAIL;
    // The analyzer command takes seconds, so the frames are converted at the wave's own sampling
    // rate, not the one in the FFT settings.
    const uint32_t rate = wave->m_Format.SamplingRate;
    m_pAnalyzer->ComputeSegmentAverageSpectrum(AxnSecondsOf(uint32_t(startSample), rate),
                                               AxnSecondsOf(uint32_t(endSample), rate));
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetFilterFile(const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    // A name that is too short ends the call at once, whereas SetMicCompensationFile goes on and
    // reports it at the end.
    if (!fileName || AxnNameTooShort(fileName)) return E_INVALIDARG;
    const std::optional<std::string> path = AxnFileName(*m_pAnalyzer, fileName, kFilterFolder);
    // The file must open before the filter settings are read, so a failed call keeps the earlier
    // filter.
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;
    FilterSettings filter = m_pAnalyzer->GetFilterSettings();
    SetFixedText(filter.FilterFilename, *path);
    // Naming a file also changes the filter type, replacing whichever type was set before.
    filter.Type = 4;
    m_pAnalyzer->SetFilterSettings(filter);
    return S_OK;
}

// The number picks the channels to filter: 0 sets DoLeft alone, 1 sets DoRight alone and 2 sets
// both. A number outside that range gives E_FAIL, not E_INVALIDARG.
HRESULT TQuorviaAxnClass::SetFilterChannel(int32_t channels) {
    if (!m_pAnalyzer) return E_FAIL;
    if (channels < 0 || channels > 2) return E_FAIL;
    FilterSettings filter = m_pAnalyzer->GetFilterSettings();
    filter.DoLeft = channels != 1 ? 1 : 0;
    filter.DoRight = channels != 0 ? 1 : 0;
    m_pAnalyzer->SetFilterSettings(filter);
    return S_OK;
}

// The two zeros stand in the frame arguments, which EditSegment overwrites with the converted
// seconds.
HRESULT TQuorviaAxnClass::CutSegment(float startSeconds, float endSeconds) {
    return EditSegment(m_pAnalyzer, true, true, startSeconds, endSeconds, 0, 0);
}

HRESULT TQuorviaAxnClass::CutSegmentSamples(int32_t startSample, int32_t endSample) {
    return EditSegment(m_pAnalyzer, true, false, 0, 0, startSample, endSample);
}

HRESULT TQuorviaAxnClass::CopySegment(float startSeconds, float endSeconds) {
    if (!m_pAnalyzer) return E_FAIL;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    if (!wave) return E_FAIL;
    // Frames are unsigned 32-bit and the copy is given signed ones, so the value is capped: frame
    // 3000000000 becomes 2147483647 where a plain cast would turn it negative.
    const auto frames = [](uint32_t frame) { return int32_t(std::min<uint32_t>(frame, INT32_MAX)); };
    return CopySegmentToClipboard(*m_pAnalyzer, frames(wave->SecondsToFrames(startSeconds)),
                                  frames(wave->SecondsToFrames(endSeconds)));
}

HRESULT TQuorviaAxnClass::CopySegmentSamples(int32_t startSample, int32_t endSample) {
    if (!m_pAnalyzer) return E_FAIL;
    return CopySegmentToClipboard(*m_pAnalyzer, startSample, endSample);
}

HRESULT TQuorviaAxnClass::PasteSegment(float seconds) { return Paste(m_pAnalyzer, true, seconds, 0); }

// The unused seconds argument is 0; the frame is widened to 64 bits, so it can be compared with
// the wave's length without a sign problem.
HRESULT TQuorviaAxnClass::PasteSegmentAt(int32_t sample) { return Paste(m_pAnalyzer, false, 0, sample); }

HRESULT TQuorviaAxnClass::MuteSegment(float startSeconds, float endSeconds) {
    return EditSegment(m_pAnalyzer, false, true, startSeconds, endSeconds, 0, 0);
}

// Shares EditSegment with the cut, so a range reaching past the wave is shortened to fit and not
// refused.
HRESULT TQuorviaAxnClass::MuteSegmentSamples(int32_t startSample, int32_t endSample) {
    return EditSegment(m_pAnalyzer, false, false, 0, 0, startSample, endSample);
}

// Hands over the member function to call, so this and BuildSurface share the range check and the
// two-channel rule.
HRESULT TQuorviaAxnClass::BuildSpectrogram(float startSeconds, float endSeconds) {
    return RebuildFromWave(m_pAnalyzer, &AnalyzerCommands::RebuildSpectrogramFromWave, startSeconds, endSeconds);
}

HRESULT TQuorviaAxnClass::BuildSurface(float startSeconds, float endSeconds) {
    return RebuildFromWave(m_pAnalyzer, &AnalyzerCommands::RebuildSurfacePlotFromWave, startSeconds, endSeconds);
}

HRESULT TQuorviaAxnClass::ComputeHilbertEnvelope(int32_t startSample, int32_t endSample) {
    if (!m_pAnalyzer) return E_FAIL;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    if (!wave) return E_FAIL;
    uint32_t start = 0, end = 0;
    // The frames are limited to the wave before the conversion, so the envelope is asked for a
    // non-empty segment inside it.
    if (!LimitRange(*wave, startSample, endSample, start, end)) return E_INVALIDARG;
    const uint32_t rate = wave->m_Format.SamplingRate;
    m_pAnalyzer->ComputeHilbertEnvelope(AxnSecondsOf(start, rate), AxnSecondsOf(end, rate));
    return S_OK;
}
