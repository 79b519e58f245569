// The Edit menu's commands on the current wave, through the active time view (the time-series
// view, or a channel's spectrogram or 3-D surface view): undo, cut, copy, the two pastes, mute,
// select all and the metadata text, with their enabling; and the time-series view's command
// that saves its selection as a new wave file.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/CalibrationRatio.h"
#include "app/CMainFrame.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/CEditMetadataDialog.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

// These must match the kind codes that GetActivePlotKind reports; the commands below compare
// against them to tell the time views from other plots.
constexpr int kKindTimeSeries = 1;
constexpr int kKindSpectrogram = 4;
constexpr int kKindSurface = 5;

constexpr const char* kDiskFileWarning =
    "You are about to modify the disk file and have not selected the \"Make Backup\" file option.\r\r"
    "Do you want to continue?";
constexpr const char* kSaveSelectionFailed =
    "Failure saving wave file %s.  Please check that the wave file path is valid and is not write protected";
constexpr const char* kPasteFileFailed =
    "Failure writing the clipboard wave to a temporary file in the folder %s.  Please check that the "
    "\\Temp path in the <File><Set Paths> dialog box is valid and not write protected.";

// Returns true only if opening, writing and closing all succeeded. A failed open leaves the stream
// in a failed state, so the write does nothing and the final test reports it.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closed before the test because buffered bytes may reach the disk only now; a full disk could
    // otherwise go unnoticed.
    out.close();
    return bool(out);
}

// Writes samples [start, start + count) of a display block into one channel of frames 0 up to
// count of the wave. The block gives samples less the zero level; the wave stores raw values.
void WriteBlockSamples(const TSampleBlock& block, uint32_t start, uint32_t count, TWaveFile& wave, int channel) {
    // The zero level is added back to every sample: with a zero level of 128, a block value of -28
    // is stored as 100. The block is read from start, the wave written from frame 0.
    const float zero = float(wave.m_Format.ZeroLevel);
    for (uint32_t i = 0; i < count; ++i) wave.WriteSample(i, channel, block.ReadSample(start + i, false) + zero);
}

}  // namespace

// ---------------------------------------------------------------- views and ranges

TPlotBase* CMainFrame::GetActiveTimeView() const {
    // Returns null when no plot is active, the active plot is of another kind, or the view pointer
    // itself is null, so callers must test the result.
    int kind = 0;
    int channel = 0;
    if (!GetActivePlotKind(&kind, &channel)) return nullptr;
    // Tested before the channel, because the single time-series view serves both channels and
    // needs no valid channel number.
    if (kind == kKindTimeSeries) return m_Views.m_pSeriesPlot;
    // The spectrogram and surface views are held in arrays of two, so any other channel would
    // index past them.
    if (channel < 0 || channel > 1) return nullptr;
    if (kind == kKindSpectrogram) return m_Views.m_pSpectrogram[channel];
    if (kind == kKindSurface) return m_Views.m_pSurfacePlot[channel];
    return nullptr;
}

// Turns a view's selection in seconds into a frame range with end exclusive. Neither view nor
// m_pWaveFile may be null; callers check both first, and treat start >= end as nothing selected.
void CMainFrame::GetSelectedFrames(TPlotBase* view, uint32_t* start, uint32_t* end) const {
    float startSeconds = 0.0f;
    float endSeconds = 0.0f;
    view->GetSelectedSampleRange(&startSeconds, &endSeconds);
    if (view == m_Views.m_pSeriesPlot && m_Run.m_bLiveBlocksShown) {
        // Samples of the display blocks, which end where the block does, not where the wave does.
        *start = m_pWaveFile->SecondsToFrames(startSeconds);
        *end = m_pWaveFile->SecondsToFrames(endSeconds);
        return;
    }
    m_pWaveFile->SelectionToFrames(startSeconds, endSeconds, start, end);
}

bool CMainFrame::ConfirmDiskFileEdit() const {
    // The question is asked only when edits go straight to a disk file without a backup; in memory
    // mode, or with a backup, the edit goes ahead unasked.
    if (m_FileIo.WaveFileMode != kWaveFileOnDisk || m_FileIo.MakeBackup) return true;
    return platform::ShowMessageBox(kDiskFileWarning, platform::kProductTitle, platform::MessageBoxIcon::Warning,
                                    platform::MessageBoxButtons::YesNo) == platform::MessageBoxAnswer::Yes;
}

// Redraws what depends on the samples after an edit. Both channels are rebuilt whichever view the
// command came from, since the edits work on the wave itself. filePosition is false for an edit
// that leaves length and position alone.
void CMainFrame::RefreshViewsAfterEdit(bool filePosition) {
    if (filePosition) UpdateToolbarFilePosition();
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->RefreshPlot();
    for (int channel = 0; channel < 2; ++channel) {
        RebuildSpectrogram(channel);
        RebuildSurfacePlot(channel);
    }
}

// ---------------------------------------------------------------- enabling

bool CMainFrame::OnUpdateEditUndo() const {
    int kind = 0;
    int channel = 0;
    // Undo needs some active plot but not a time view, unlike cut and copy, which ask the view
    // itself.
    return GetActivePlotKind(&kind, &channel) && m_pWaveFile && m_pWaveFile->m_bCanUndo;
}

bool CMainFrame::OnUpdateEditCut() const {
    TPlotBase* view = GetActiveTimeView();
    return view && view->CanCut();
}

bool CMainFrame::OnUpdateEditCopy() const {
    TPlotBase* view = GetActiveTimeView();
    return view && view->CanCopy();
}

bool CMainFrame::OnUpdateEditPaste() const {
    int kind = 0;
    int channel = 0;
    if (!GetActivePlotKind(&kind, &channel) || kind != kKindTimeSeries) return false;
    platform::ClipboardSession clipboard;
    // IsOpen is tested first because the clipboard may not be obtainable; paste then shows as
    // disabled.
    return clipboard.IsOpen() && clipboard->HasData(platform::kClipboardWave);
}

bool CMainFrame::OnUpdateEditSelectAll() const { return GetActiveTimeView() != nullptr; }

bool CMainFrame::OnUpdateEditMetadata() const { return m_OperatingMode != kModeRealTime && m_pWaveFile; }

// ---------------------------------------------------------------- the commands

void CMainFrame::OnEditUndo() {
    StopAcquisitionAndPlayback();
    int kind = 0;
    int channel = 0;
    // Repeats the enabling test after the stop, so a call that did not come through an enabled
    // menu item is harmless.
    if (!GetActivePlotKind(&kind, &channel) || !m_pWaveFile || !m_pWaveFile->m_bCanUndo) return;
    m_pWaveFile->Undo();
    RefreshViewsAfterEdit(true);
}

void CMainFrame::OnEditCut() {
    StopAcquisitionAndPlayback();
    TPlotBase* view = GetActiveTimeView();
    if (!view || !m_pWaveFile) return;
    uint32_t start = 0;
    uint32_t end = 0;
    GetSelectedFrames(view, &start, &end);
    // An empty selection returns before the disk file question, so the user is not asked to
    // confirm an edit that would do nothing.
    if (start >= end || !ConfirmDiskFileEdit()) return;
    m_pWaveFile->Cut(start, end);
    RefreshViewsAfterEdit(true);
}

// Unlike the editing commands, copying does not stop acquisition or playback: it leaves the wave
// unchanged, and the live blocks may be the very thing to copy.
void CMainFrame::OnEditCopy() {
    int kind = 0;
    int channel = 0;
    TPlotBase* view = GetActiveTimeView();
    if (!view || !m_pWaveFile || !GetActivePlotKind(&kind, &channel)) return;
    uint32_t start = 0;
    uint32_t end = 0;
    GetSelectedFrames(view, &start, &end);
    if (start >= end) return;
    const uint32_t count = end - start;
    // The live blocks belong to the time-series view; the other time views show the wave.
    TSampleBlock* block = m_Chain.Block(0);
    if (kind == kKindTimeSeries && m_Run.m_bLiveBlocksShown && block) {
        // While live blocks are shown, the selected samples come from the display block rather
        // than the wave, so a short-lived wave is built around them. It is destroyed on return,
        // after its contents have gone to the clipboard.
        TWaveFile copy(count, m_pWaveFile->m_Format, GetFolder(m_DataPaths, kTempFolder));
        if (copy.m_bError) return;
        copy.Silence();
        copy.SetChannelCalibrations(m_Calibration[0], m_Calibration[1]);
        WriteBlockSamples(*block, start, count, copy, 0);
        // The length is set to the number of frames filled, so the range 0 to count below covers
        // exactly the selection.
        copy.m_Length = count;
        copy.CopyToClipboard(0, count);
        return;
    }
    m_pWaveFile->CopyToClipboard(start, end);
}

// Pastes at the current wave's position, moving what follows or overwriting it. m_pWaveFile must
// not be null; both callers check it and go to PasteAsCurrentWave otherwise.
void CMainFrame::PasteAtPosition(bool insert) {
    if (!GetActiveTimeView() || !ConfirmDiskFileEdit()) return;
    const uint32_t rate = m_pWaveFile->m_Format.SamplingRate;
    // The position is turned into seconds: frame 96000 at 48000 Hz gives 2.0. A rate of 0 gives 0
    // instead of a division by zero.
    const float seconds = rate == 0 ? 0.0f : float(m_pWaveFile->GetPosition()) / float(rate);
    if (insert)
        m_pWaveFile->PasteInsert(m_pWaveFile->SecondsToFrames(seconds));
    else
        m_pWaveFile->PasteOverSeconds(seconds);
    RefreshViewsAfterEdit(true);
}

// Makes a wave from the clipboard by writing its bytes to a temporary file and opening that. The
// caller owns the result; null means no wave data or a failure, and a file that could not be
// written is reported here.
TWaveFile* CMainFrame::WaveFromClipboard() const {
    std::vector<uint8_t> image;
    {
        platform::ClipboardSession clipboard;
        if (!clipboard.IsOpen() || !clipboard->HasData(platform::kClipboardWave)) return nullptr;
        auto data = clipboard->GetData(platform::kClipboardWave);
        if (!data) return nullptr;
        // The bytes are moved out so that the session can end with this block; the clipboard is
        // not held while files are written and read.
        image = std::move(*data);
    }
    const std::string tempFolder = GetFolder(m_DataPaths, kTempFolder);
    const std::string path = platform::CreateTempFile(tempFolder, "wav");
    if (path.empty() || !WriteWholeFile(path, image)) {
        // A partly written file is removed; an empty path means none was created.
        if (!path.empty()) platform::DeleteFile(path);
        platform::ShowErrorMessage(FormatWithName(kPasteFileFailed, tempFolder));
        return nullptr;
    }
    // The temporary file is the new wave's own: in file mode it is the working file, which the
    // first save moves to the chosen name, and in memory mode it has been read.
    auto* wave = new TWaveFile(path, uint16_t(m_FileIo.WaveFileMode), false, tempFolder);
    // In memory mode, or after an error, nothing needs the file any more. In file mode it must
    // stay, as it holds the wave's samples.
    if (wave->m_bError || wave->m_Mode == TWaveFile::kMemoryMode) platform::DeleteFile(path);
    if (wave->m_bError) {
        delete wave;
        return nullptr;
    }
    wave->m_bNew = wave->m_Mode == TWaveFile::kFileMode ? 1 : 0;
    // The temporary path must not pass for the wave's name, so the name is cleared and the wave
    // marked unnamed and modified.
    wave->m_FileName.clear();
    wave->m_bUnnamed = 1;
    wave->m_bModified = 1;
    wave->Rewind();
    return wave;
}

// Used when no wave is open: the clipboard wave becomes the current one, and m_pWaveFile is
// overwritten without a delete.
void CMainFrame::PasteAsCurrentWave() {
    int kind = 0;
    int channel = 0;
    if (!GetActivePlotKind(&kind, &channel)) return;
    TWaveFile* wave = WaveFromClipboard();
    if (!wave) return;
    m_pWaveFile = wave;
    // Set before the chain and the views are rebuilt below, so that they start from the pasted
    // wave's format.
    m_FftSettings.Format = wave->m_Format;

    // A clipboard wave without calibration leaves the channel's calibration as it is.
    if (wave->m_bHasCalibration && channel >= 0 && channel <= 1) {
        CalibrationSettings& calibration = m_Calibration[channel];
        wave->GetChannelCalibration(&calibration, channel);
        // Must come before the scales are set, which take CalRatio from this record.
        ComputeCalibrationRatio(calibration, -1);
        wave->SetChannelScales(calibration.CalRatio, calibration.CalRatio);
    }
    SetupProcessingChain();
    AttachWaveDataToTimeSeries();
    ResetAndRefreshViews();
    UpdateToolbarFilePosition();
    UpdateTitle();
}

void CMainFrame::OnEditPasteInsert() {
    StopAcquisitionAndPlayback();
    // With no wave open there is no position to paste at, so both paste commands do the same
    // thing: open the clipboard wave.
    if (m_pWaveFile)
        PasteAtPosition(true);
    else
        PasteAsCurrentWave();
}

void CMainFrame::OnEditPasteOver() {
    StopAcquisitionAndPlayback();
    if (m_pWaveFile)
        PasteAtPosition(false);
    else
        PasteAsCurrentWave();
}

void CMainFrame::OnEditMute() {
    StopAcquisitionAndPlayback();
    TPlotBase* view = GetActiveTimeView();
    if (!view || !m_pWaveFile) return;
    uint32_t start = 0;
    uint32_t end = 0;
    GetSelectedFrames(view, &start, &end);
    if (start >= end || !ConfirmDiskFileEdit()) return;
    m_pWaveFile->MuteSegment(start, end);
    // Muting neither moves the position nor changes the length, so the toolbar's file position
    // needs no update.
    RefreshViewsAfterEdit(false);
}

void CMainFrame::OnEditSelectAll() {
    StopAcquisitionAndPlayback();
    int kind = 0;
    int channel = 0;
    if (!GetActivePlotKind(&kind, &channel) || !m_pWaveFile) return;
    // The channel indexes the two view arrays below, so the time-series view, which belongs to no
    // single channel, and any invalid number fall back to 0.
    if (kind == kKindTimeSeries || channel < 0 || channel > 1) channel = 0;
    TPlotBase* views[] = {m_Views.m_pSeriesPlot, m_Views.m_pSpectrogram[channel], m_Views.m_pSurfacePlot[channel]};
    // The selection is made in all three views of that channel, not just the active one, and views
    // that do not exist are skipped.
    for (TPlotBase* view : views)
        if (view) view->SelectWholePlot();
}

void CMainFrame::OnEditMetadata() {
    if (m_Run.m_bRunning) OnStop();
    // Zeroed, so that without a wave the dialog opens with empty text. The dialog edits this copy,
    // and cancelling leaves the wave's metadata as it was.
    char text[TWaveData::kMetadataSize] = {};
    if (m_pWaveFile) std::memcpy(text, m_pWaveFile->m_Metadata, sizeof text);
    CEditMetadataDialog dialog(text, &m_FileIo.PromptMetadataOnSave, m_pFrameWindow);
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Accepting the text also switches on the inclusion of metadata, even when no wave is open to
    // receive it.
    m_FileIo.IncludeMetadata = 1;
    if (!m_pWaveFile) return;
    std::memcpy(m_pWaveFile->m_Metadata, text, sizeof text);
    m_pWaveFile->m_bHasMetadata = 1;
    // Marks the wave as changed, because the new text so far exists only in memory.
    m_pWaveFile->m_bModified = 1;
}

void CMainFrame::SaveSelectionAsWave() {
    int kind = 0;
    int channel = 0;
    if (!GetActivePlotKind(&kind, &channel) || kind != kKindTimeSeries || !m_Views.m_pSeriesPlot || !m_pWaveFile) return;
    uint32_t start = 0;
    uint32_t end = 0;
    GetSelectedFrames(m_Views.m_pSeriesPlot, &start, &end);
    if (start >= end) return;
    const uint32_t count = end - start;
    const std::string path = AskWaveFileName("Save Wave File", true);
    if (path.empty()) return;
    // Remembered before the save is tried, so a failed save still keeps the folder for the next
    // dialog.
    SetFolder(m_WorkingDataPaths, kWaveFolder, ExtractFolder(path));

    TWaveFile selection(count, m_pWaveFile->m_Format, GetFolder(m_DataPaths, kTempFolder));
    // An over-long path counts as a failure and ends in the same message as a wave that could not
    // be created.
    bool ok = !selection.m_bError && path.size() < kPathChars;
    if (ok) {
        if (m_Run.m_bLiveBlocksShown) {
            // Filled with silence first, so a channel whose display block is missing is saved as
            // silence rather than undefined samples.
            selection.Silence();
            if (m_Chain.Block(0)) WriteBlockSamples(*m_Chain.Block(0), start, count, selection, 0);
            if (selection.m_Format.NumChannels == 2 && m_Chain.Block(1))
                WriteBlockSamples(*m_Chain.Block(1), start, count, selection, 1);
            selection.m_Length = count;
        } else {
            // Copies from frame start of the current wave to frame 0 of the new one: a selection
            // of frames 5000 to 8000 becomes frames 0 to 3000.
            ok = selection.CopySegment(m_pWaveFile, &selection, start, 0, count);
        }
    }
    if (ok) {
        if (m_FileIo.IncludeCalibrationData) {
            selection.SetChannelScales(m_Calibration[0].CalRatio, m_Calibration[1].CalRatio);
            selection.SetChannelCalibrations(m_Calibration[0], m_Calibration[1]);
        }
        // The name must be set before Save. A failure anywhere from creating the wave to this
        // point leaves ok false and leads to the one message below.
        selection.SetFileName(path);
        ok = selection.Save() && !selection.m_bError;
    }
    if (!ok)
        platform::ShowMessageBox(FormatWithName(kSaveSelectionFailed, path), platform::kProductTitle,
                                 platform::MessageBoxIcon::Error, platform::MessageBoxButtons::Ok);
}
