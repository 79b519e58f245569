// The automation object's wave file methods: open, save and close, the position, segment
// playback, stepping Post Process block by block, samples and extremes, metadata and the
// cumulative energy level.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "analysis/OperatingMode.h"
#include "app/FileIoSettings.h"
#include "automation/AnalyzerCommands.h"
#include "automation/AxnDispatch.h"
#include "automation/AxnMethodSteps.h"
#include "automation/AxnWaveSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

using namespace quorvia_kv;

namespace {

// The length of the longest start of `text` of at most `most` bytes that ends on a UTF-8
// character boundary.
std::size_t Utf8Prefix(const char* text, std::size_t most) {
    // Text that already fits is returned whole; the boundary search below only runs when something
    // has to be cut off.
    std::size_t length = std::strlen(text);
    if (length <= most) return length;
    // The byte just after the cut decides: while it is a continuation byte (10xxxxxx), the cut
    // lies inside a character and moves back. For "aé" (61 C3 A9) with `most` 2, text[2] is A9, so
    // length drops to 1; text[1] is C3, which starts a character, so the loop ends and only "a" is
    // kept.
    length = most;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return length;
}

// Shared by GetInputMaximum and GetInputMinimum: the block yields both extremes in one call and
// `maximum` picks the one handed back. On a failure return `*value` is left as it was.
HRESULT InputExtreme(const AnalyzerCommands* analyzer, int32_t channel, float* value, bool maximum) {
    if (!analyzer) return E_FAIL;
    if ((channel != 0 && channel != 1) || !value) return E_INVALIDARG;
    // The figures come from the block last taken for analysis, not from the wave file, so no wave
    // need be open; a channel without a block gives E_FAIL.
    const TSampleBlock* block = analyzer->AnalysedBlock(channel);
    if (!block) return E_FAIL;
    float max = 0, min = 0;
    block->MinMax(0, block->m_Count, &max, &min, true, false);
    *value = maximum ? max : min;
    return S_OK;
}

// The counterpart of InputExtreme for a range of the current wave, behind GetSegmentMaximum and
// GetSegmentMinimum.
HRESULT SegmentExtreme(const AnalyzerCommands* analyzer, int32_t channel, int32_t startSample, int32_t endSample,
                       float* value, bool maximum) {
    if (!analyzer) return E_FAIL;
    if ((channel != 0 && channel != 1) || !value) return E_INVALIDARG;
    const TWaveFile* wave = analyzer->CurrentWave();
    if (!wave) return E_FAIL;
    float max = 0, min = 0;
    // Negative bounds are raised to 0 before the conversion to unsigned; without that, -5 would
    // turn into sample 4294967291.
    wave->MinMax(uint32_t(std::max(startSample, 0)), uint32_t(std::max(endSample, 0)), &max, &min, channel, true,
                 false);
    *value = maximum ? max : min;
    return S_OK;
}

}  // namespace

HRESULT TQuorviaAxnClass::OpenWaveFile(const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!fileName) return E_INVALIDARG;
    AnalyzerCommands& analyzer = *m_pAnalyzer;
    // The name is checked before anything is closed: a refused name leaves the wave open, with
    // its changes.
    if (AxnNameTooShort(fileName)) return E_INVALIDARG;
    // A relative step on the way to closing anything: the name is resolved with kWaveFolder and
    // the file is tried first, so both refusals return while the current wave is still untouched.
    const std::optional<std::string> path = AxnFileName(analyzer, fileName, kWaveFolder);
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;

    // Acquisition and playback stop before DiscardWaveFile destroys the wave they may be working
    // on.
    analyzer.StopAcquisitionAndPlayback();
    // Real Time mode has to be left before the discard, because DiscardWaveFile reads the mode to
    // decide whether the remembered file name is cleared.
    if (analyzer.GetOperatingMode() == kModeRealTime) analyzer.SetPostProcessMode(false);
    DiscardWaveFile(analyzer);
    // Must follow DiscardWaveFile, which blanks the remembered name outside Real Time mode; set
    // earlier, the new name would be lost before the open below.
    analyzer.SetOpenFileName(*path);
    // From here on a failure can't bring the former wave back: it is already destroyed. The
    // E_INVALIDARG returns above, by contrast, leave it open.
    if (!analyzer.OpenWaveFileForPostProcessing()) return E_FAIL;
    analyzer.RefreshAnalysis();
    analyzer.RefreshUtilityWindows();
    analyzer.UpdateToolbarFilePosition();
    analyzer.RefreshStatusbar();
    analyzer.UpdateTitle();
    return S_OK;
}

// Saves the current wave under a new name and takes the name change back if the write fails. With
// no wave there is nothing to save, which counts as success.
HRESULT TQuorviaAxnClass::SaveWaveFile(const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!fileName) return E_INVALIDARG;
    AnalyzerCommands& analyzer = *m_pAnalyzer;
    TWaveFile* wave = analyzer.CurrentWave();
    if (!wave) return S_OK;
    // A name that is too short doesn't stop the save here, unlike in OpenWaveFile. The verdict is
    // held and returned at the end, so E_INVALIDARG from the last line goes with a file that has
    // been written.
    const HRESULT named = AxnNameTooShort(fileName) ? E_INVALIDARG : S_OK;
    const std::optional<std::string> path = AxnFileName(analyzer, fileName, kWaveFolder);
    if (!path) return E_INVALIDARG;

    // These four values must be taken before SetOpenFileName and SetFileName below change them;
    // they are what the failure branch puts back.
    const std::string oldName = wave->m_FileName;
    const uint8_t oldUnnamed = wave->m_bUnnamed;
    const uint8_t oldModified = wave->m_bModified;
    const std::string oldRemembered = analyzer.GetOpenFileName();
    analyzer.SetOpenFileName(*path);
    wave->SetFileName(*path);
    // The analyzer's present calibrations are put into the wave before the write, so that the
    // saved file can carry them.
    if (analyzer.GetFileIoSettings().IncludeCalibrationData)
        wave->SetChannelCalibrations(analyzer.GetCalibration(0), analyzer.GetCalibration(1));
    if (!analyzer.SaveCurrentWave()) {
        // The wave stays in memory as it was, under its old name: a failed save loses nothing.
        wave->m_FileName = oldName;
        wave->m_bUnnamed = oldUnnamed;
        // After a failed save the wave must count as changed: an old flag of 0 becomes 1, and any
        // other value is kept.
        wave->m_bModified = oldModified ? oldModified : 1;
        analyzer.SetOpenFileName(oldRemembered);
        analyzer.UpdateTitle();
        return E_FAIL;
    }
    analyzer.UpdateTitle();
    return named;
}

// Changes not yet saved are dropped without a question. Playback is stopped first because the wave
// is destroyed in the next step, and the title is updated last, once the wave is gone.
HRESULT TQuorviaAxnClass::CloseWaveFile() {
    if (!m_pAnalyzer) return E_FAIL;
    m_pAnalyzer->StopAcquisitionAndPlayback();
    DiscardWaveFile(*m_pAnalyzer);
    m_pAnalyzer->UpdateTitle();
    return S_OK;
}

HRESULT TQuorviaAxnClass::Rewind() {
    if (!m_pAnalyzer) return E_FAIL;
    m_pAnalyzer->Rewind();
    return S_OK;
}

HRESULT TQuorviaAxnClass::FastForward() {
    if (!m_pAnalyzer) return E_FAIL;
    m_pAnalyzer->FastForward();
    return S_OK;
}

HRESULT TQuorviaAxnClass::GoToTime(float seconds) {
    if (!m_pAnalyzer) return E_FAIL;
    // Without a wave the seek is left out, yet the toolbar is still updated and the call succeeds.
    if (m_pAnalyzer->CurrentWave()) m_pAnalyzer->SeekToTime(seconds);
    m_pAnalyzer->UpdateToolbarFilePosition();
    return S_OK;
}

HRESULT TQuorviaAxnClass::GoToSample(int32_t sample) {
    if (!m_pAnalyzer) return E_FAIL;
    // A negative sample number goes to the start of the wave rather than wrapping to a huge
    // unsigned position.
    m_pAnalyzer->SeekToSample(uint32_t(std::max(sample, 0)));
    m_pAnalyzer->UpdateToolbarFilePosition();
    return S_OK;
}

HRESULT TQuorviaAxnClass::PlaySegment(float startSeconds, float endSeconds) {
    if (!m_pAnalyzer) return E_FAIL;
    // The range is passed on unchecked; the analyzer decides whether it can be played, and a
    // refusal becomes E_FAIL.
    return m_pAnalyzer->PlaySegment(startSeconds, endSeconds) ? S_OK : E_FAIL;
}

// The analyzer plays by seconds, so both sample numbers are converted with the wave's own sampling
// rate. That is why a wave is required here before PlaySegment is reached.
HRESULT TQuorviaAxnClass::PlaySegmentSamples(int32_t startSample, int32_t endSample) {
    if (!m_pAnalyzer) return E_FAIL;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    if (!wave) return E_FAIL;
    const uint32_t rate = wave->m_Format.SamplingRate;
    return m_pAnalyzer->PlaySegment(AxnSecondsOf(startSample, rate), AxnSecondsOf(endSample, rate)) ? S_OK : E_FAIL;
}

// Outside Post Process mode each pass only stops acquisition and playback, and the result is still
// S_OK.
HRESULT TQuorviaAxnClass::StepBlocks(int32_t count) {
    if (!m_pAnalyzer) return E_FAIL;
    if (count <= 0) return E_INVALIDARG;
    AnalyzerCommands& analyzer = *m_pAnalyzer;
    for (int32_t pass = 0; pass < count; ++pass) {
        // Runs in every pass, so whatever the previous StartSingleStep set going is stopped before
        // the next step starts.
        analyzer.StopAcquisitionAndPlayback();
        if (analyzer.GetOperatingMode() != kModePostProcess) continue;
        // A pending skip uses up the pass without a step: with a count of 3 and one skip taken,
        // StartSingleStep is called twice.
        if (analyzer.TakeSkipStep()) continue;
        analyzer.StartSingleStep();
    }
    return S_OK;
}

// With no wave the time is 0 and the call succeeds, as in the three getters after it; a caller
// can't tell an absent wave from position 0 by the result.
HRESULT TQuorviaAxnClass::GetCurrentTime(float* seconds) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!seconds) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    *seconds = wave ? AxnSecondsOf(wave->m_Position, wave->m_Format.SamplingRate) : 0.0f;
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetTotalTime(float* seconds) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!seconds) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    *seconds = wave ? AxnSecondsOf(wave->m_Length, wave->m_Format.SamplingRate) : 0.0f;
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetCurrentSample(int32_t* sample) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!sample) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    *sample = wave ? int32_t(wave->m_Position) : 0;
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetTotalSamples(int32_t* samples) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!samples) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    *samples = wave ? int32_t(wave->m_Length) : 0;
    return S_OK;
}

HRESULT TQuorviaAxnClass::SecondsToSamples(float seconds, int32_t* samples) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!samples) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    // A conversion needs the wave's sampling rate, so here, unlike in GetCurrentTime, a missing
    // wave is an error.
    if (!wave) return E_FAIL;
    // A count the 32-bit result cannot hold is refused, not wrapped.
    const uint32_t frames = wave->SecondsToFrames(seconds);
    // The largest count accepted is 2147483647; at 2147483648 the call returns before `*samples`
    // is written.
    if (frames > uint32_t(INT32_MAX)) return E_INVALIDARG;
    *samples = int32_t(frames);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SamplesToSeconds(int32_t samples, float* seconds) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!seconds) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    if (!wave) return E_FAIL;
    *seconds = AxnSecondsOf(samples, wave->m_Format.SamplingRate);
    return S_OK;
}

// The time is first turned into a frame number by the wave, and the sample at that frame is read;
// GetWaveSampleAt takes the frame number directly.
HRESULT TQuorviaAxnClass::GetWaveSample(int32_t channel, float seconds, float* value) {
    if (!m_pAnalyzer) return E_FAIL;
    if ((channel != 0 && channel != 1) || !value) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    if (!wave) return E_FAIL;
    *value = wave->ReadSample(wave->SecondsToFrames(seconds), channel, true);
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetWaveSampleAt(int32_t channel, int32_t sample, float* value) {
    if (!m_pAnalyzer) return E_FAIL;
    if ((channel != 0 && channel != 1) || !value) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    // A negative sample number reads as silence with S_OK. Testing the sign before the cast keeps
    // it from becoming a very large index.
    if (!wave) return E_FAIL;
    *value = sample < 0 ? 0.0f : wave->ReadSample(uint32_t(sample), channel, true);
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetSegmentMaximum(int32_t channel, int32_t startSample, int32_t endSample, float* value) {
    return SegmentExtreme(m_pAnalyzer, channel, startSample, endSample, value, true);
}

HRESULT TQuorviaAxnClass::GetSegmentMinimum(int32_t channel, int32_t startSample, int32_t endSample, float* value) {
    return SegmentExtreme(m_pAnalyzer, channel, startSample, endSample, value, false);
}

HRESULT TQuorviaAxnClass::SetMetadata(const char* text) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!text) return E_INVALIDARG;
    TWaveFile* wave = m_pAnalyzer->CurrentWave();
    if (!wave) return E_FAIL;
    // The settings are changed through a copy and written back whole. This turns metadata on in
    // the analyzer's settings, so it stays on after this wave is closed.
    FileIoSettings fileIo = m_pAnalyzer->GetFileIoSettings();
    fileIo.IncludeMetadata = 1;
    m_pAnalyzer->SetFileIoSettings(fileIo);
    // At most 1999 bytes, never half a character; the rest of the buffer zero.
    const std::size_t length = Utf8Prefix(text, TWaveData::kMetadataSize - 1);
    // Clearing the whole buffer first means a short text leaves no tail of a longer one before it,
    // and the copied bytes are always followed by a zero.
    std::memset(wave->m_Metadata, 0, sizeof wave->m_Metadata);
    std::memcpy(wave->m_Metadata, text, length);
    wave->m_bHasMetadata = 1;
    wave->m_bModified = 1;
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetMetadata(char** text) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!text) return E_INVALIDARG;
    // The length is bounded by the buffer, so reading stops at its end even if the stored text has
    // no zero. Without a wave an empty text is used.
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    const std::string_view stored =
        wave ? std::string_view(wave->m_Metadata, strnlen(wave->m_Metadata, sizeof wave->m_Metadata))
             : std::string_view();
    *text = NewAxnString(stored);
    // The text is handed out even when there is no wave: the caller then receives an empty string
    // together with E_FAIL, and must deal with the string in both cases.
    if (!*text) return E_OUTOFMEMORY;
    return wave ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::GetInputMaximum(int32_t channel, float* value) {
    return InputExtreme(m_pAnalyzer, channel, value, true);
}

HRESULT TQuorviaAxnClass::GetInputMinimum(int32_t channel, float* value) {
    return InputExtreme(m_pAnalyzer, channel, value, false);
}

// Channels 0 and 1 report the wave's cumulative level with the channel's current calibration
// applied. Channel 2 is accepted but gives 0 with S_OK, and the test on `channel` keeps it from
// reaching GetCalibration.
HRESULT TQuorviaAxnClass::GetEnergyLevel(int32_t channel, float* level) {
    if (!m_pAnalyzer) return E_FAIL;
    if (channel < 0 || channel > 2 || !level) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    *level = wave && channel < 2 ? float(wave->GetEnergyLevel(channel, &m_pAnalyzer->GetCalibration(channel))) : 0.0f;
    return S_OK;
}

HRESULT TQuorviaAxnClass::ResetEnergyLevel() {
    if (!m_pAnalyzer) return E_FAIL;
    // Both channels' sums go back to zero together; with no wave there is nothing to reset and the
    // call still succeeds.
    if (TWaveFile* wave = m_pAnalyzer->CurrentWave()) wave->m_EnergySum[0] = wave->m_EnergySum[1] = 0.0;
    return S_OK;
}
