// File › Decimate and File › Merge: a copy of the current wave at a lower rate, and two mono
// files joined into a new stereo wave, each run inline with the status bar's progress and a
// caption, and reported when it fails.
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "app/InlineJobDisplay.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/CFileDecimateOptionsDlg.h"
#include "wavedata/FileDecimationPass.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveMergePass.h"

namespace {

using platform::MessageBoxIcon;

constexpr const char* kNoWave = "You must first open a wave file!";
constexpr const char* kDecimatingCaption = "Decimating file. Please wait...";
// The %s in the failure texts is filled by FormatWithName: the read failure names the source wave,
// the write and save failures name the target.
constexpr const char* kDecimateReadFailed =
    "Failure reading wave file %s while decimating it.  No decimated file was written.";
constexpr const char* kDecimateWriteFailed =
    "Failure writing decimated file %s.  Please check that the disk is not full and that the \\Temp path in the "
    "<File><Set Paths> dialog box is valid.  No decimated file was written.";
constexpr const char* kDecimateSaveFailed =
    "Failure saving wave file %s.  Please check that the wave file path is valid and is not write protected";

constexpr const char* kCloseFirst = "Please close the current wave file before you can merge two mono files.";
constexpr const char* kMergeIntro =
    "This option allows you to combine two single channel (mono) files into a stereo file.";
constexpr const char* kMergingCaption = "Merging files... press <Esc> to cancel.";
constexpr const char* kOpenFailed = "Failure opening input file: %s\n";
constexpr const char* kNotMono = "Error: Input files must both be mono format";
constexpr const char* kRatesDiffer = "Error: Input files must have the same sampling rate";
constexpr const char* kPrecisionsDiffer = "Error: Input files must have the same sampling precision";
constexpr const char* kMergeTooLarge =
    "Error: Input files are too long: their stereo wave would be larger than one wave file can hold (4 GB of samples)";
constexpr const char* kMergeReadFailed = "Failure reading input file: %s.  No stereo wave was made.";
constexpr const char* kMergeWriteFailed =
    "Failure writing the stereo wave in the folder %s.  Please check that the disk is not full and that the \\Temp "
    "path in the <File><Set Paths> dialog box is valid.  No stereo wave was made.";

void Tell(const std::string& text, MessageBoxIcon icon) {
    platform::ShowMessageBox(text, platform::kProductTitle, icon, platform::MessageBoxButtons::Ok);
}

// Serves both the open and the save dialogs; save turns on the overwrite question and changes
// nothing else.
platform::FileDialogRequest WaveRequest(const std::string& title, const std::string& folder, bool save) {
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = "Wave Files (*.wav)";
    request.initialName = "*.wav";
    request.defaultExtension = "wav";
    request.initialFolder = folder;
    request.promptOverwrite = save;
    return request;
}

}  // namespace

// ---------------------------------------------------------------- decimation

void CMainFrame::OnFileDecimate() {
    // In real-time mode the command is refused with the same message as when no wave is open, even
    // if m_pWaveFile is set.
    if (!m_pWaveFile || m_OperatingMode == kModeRealTime) {
        Tell(kNoWave, MessageBoxIcon::Information);
        return;
    }
    // Stopped before the dialog opens, because the pass reads the current wave from its start and
    // moves its position.
    OnStop();
    int ratio = 2;
    bool lowPass = true;
    // The dialog gets pointers to ratio and lowPass, so the values set above are what it starts
    // from and its answers are read from the same variables.
    CFileDecimateOptionsDlg dialog(&ratio, &lowPass, m_FftSettings.Format.SamplingRate, m_pFrameWindow);
    if (dialog.DoModal() != QDialog::Accepted) return;
    const std::string target =
        platform::AskSaveFileName(WaveRequest("Save Decimated File", GetFolder(m_WorkingDataPaths, kWaveFolder), true));
    if (target.empty()) return;
    // The folder is remembered as soon as a name is chosen, so it stays the last-browsed one even
    // if the decimation then fails.
    SetFolder(m_WorkingDataPaths, kWaveFolder, ExtractFolder(target));
    DecimateFile(target, ratio, lowPass);
}

// Runs the pass on the current wave and reports read, write and save failures. The wave stays the
// current one: the decimated copy goes to targetName and is not opened here. Without a wave, or
// with a ratio outside 2 to 50, it returns silently before any cursor or caption changes.
void CMainFrame::DecimateFile(const std::string& targetName, int ratio, bool lowPass) {
    // The command server brings a ratio of its own.
    if (!m_pWaveFile || ratio < kMinDecimationRatio || ratio > kMaxDecimationRatio) return;
    platform::WaitCursor wait;
    DecimationRequest request;
    request.targetName = targetName;
    request.ratio = ratio;
    request.lowPass = lowPass;
    request.tempFolder = GetFolder(m_DataPaths, kTempFolder);
    // The request keeps a bare pointer to this array, so the array must live until
    // DecimateWaveFile returns; do not move it into the if below. Copying also puts the two
    // records side by side, as the pass indexes them 0 and 1.
    const CalibrationSettings calibration[2] = {m_Calibration[0], m_Calibration[1]};
    // One calibrated channel is enough for both records to be passed on, provided the option to
    // include calibration is set.
    if ((calibration[0].IsEnabled || calibration[1].IsEnabled) && m_FileIo.IncludeCalibrationData)
        request.calibration = calibration;

    InlineJobDisplay display(m_pStatusbar, m_pFrameWindow);
    DecimationProgress progress;
    progress.started = [&display] { display.Begin(kDecimatingCaption); };
    // The percentage comes from the full blocks before the current one. With 1,000,000 frames and
    // ratio 4 a block is 4000 frames, so there are 250 blocks: block 125 shows 50 and the last,
    // block 249, shows 99.
    progress.step = [&display](int percent) { display.Step(percent); };
    const DecimationResult result = DecimateWaveFile(m_pWaveFile, request, progress);
    // Runs for every result, also when the pass gave up before its started callback and Begin was
    // never called.
    display.End(false);
    UpdateTitle();
    // The source stands at frame 0 now.
    UpdateToolbarFilePosition();

    switch (result) {
    case DecimationResult::ReadFailed:
        Tell(FormatWithName(kDecimateReadFailed, m_pWaveFile->m_FileName), MessageBoxIcon::Error);
        break;
    case DecimationResult::WriteFailed:
        Tell(FormatWithName(kDecimateWriteFailed, targetName), MessageBoxIcon::Error);
        break;
    case DecimationResult::SaveFailed:
        Tell(FormatWithName(kDecimateSaveFailed, targetName), MessageBoxIcon::Error);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- merge

void CMainFrame::OnFileMerge() {
    // A wave open outside real-time mode has to be closed by the user first, since the merged wave
    // becomes the current one.
    if (m_pWaveFile && m_OperatingMode != kModeRealTime) {
        Tell(kCloseFirst, MessageBoxIcon::Information);
        return;
    }
    // Real-time mode is left before anything else, so the merged wave arrives in post-processing
    // mode.
    if (m_OperatingMode == kModeRealTime) SetPostProcessMode(true);
    OnStop();
    if (platform::ShowMessageBox(kMergeIntro, platform::kProductTitle, MessageBoxIcon::Information,
                                 platform::MessageBoxButtons::OkCancel) != platform::MessageBoxAnswer::Ok)
        return;
    // The sources do not change the last-browsed wave folder.
    const std::string folder = GetFolder(m_WorkingDataPaths, kWaveFolder);
    // Both dialogs start in the folder read above, wherever the left file was picked. Cancelling
    // either one ends the command with nothing changed.
    const std::string left = platform::AskOpenFileName(WaveRequest("Select Source for Left Channel", folder, false));
    if (left.empty()) return;
    const std::string right = platform::AskOpenFileName(WaveRequest("Select Source for Right Channel", folder, false));
    if (right.empty()) return;
    MergeFiles(left, right);
}

void CMainFrame::MergeFiles(const std::string& leftPath, const std::string& rightPath) {
    // The success path overwrites m_pWaveFile without deleting what it held, so a wave that is
    // still open must stop the merge here.
    if (m_pWaveFile) return;
    OnStop();
    MergeRequest request;
    request.leftPath = leftPath;
    request.rightPath = rightPath;
    request.tempFolder = GetFolder(m_DataPaths, kTempFolder);
    request.fileMode = m_FileIo.WaveFileMode == kWaveFileOnDisk;
    request.makeBackup = m_FileIo.MakeBackup != 0;
    // A channel that is not calibrated counts as scale 1 whatever its record holds: with CalRatio
    // 10 the scale is 10 while IsEnabled is set, and 1 once it is cleared.
    request.scale[0] = CalibratedChannelScale(m_Calibration[0]);
    request.scale[1] = CalibratedChannelScale(m_Calibration[1]);

    std::unique_ptr<TWaveFile> merged;
    MergeResult result;
    {
        // The inner block ends the wait cursor and the progress display before the switch below
        // can open a message box.
        platform::WaitCursor wait;
        InlineJobDisplay display(m_pStatusbar, m_pFrameWindow);
        MergeProgress progress;
        progress.started = [&display] { display.Begin(kMergingCaption); };
        progress.step = [&display](int percent) { display.Step(percent); };
        result = MergeMonoWaveFiles(request, &merged, progress);
        display.End(false);
    }
    switch (result) {
    case MergeResult::Merged:
    // Cancelling is the user's own choice, so it is as silent as success.
    case MergeResult::Cancelled: break;
    case MergeResult::LeftOpenFailed: Tell(FormatWithName(kOpenFailed, leftPath), MessageBoxIcon::Warning); break;
    case MergeResult::RightOpenFailed: Tell(FormatWithName(kOpenFailed, rightPath), MessageBoxIcon::Warning); break;
    case MergeResult::NotMono: Tell(kNotMono, MessageBoxIcon::Warning); break;
    case MergeResult::RatesDiffer: Tell(kRatesDiffer, MessageBoxIcon::Warning); break;
    case MergeResult::PrecisionsDiffer: Tell(kPrecisionsDiffer, MessageBoxIcon::Warning); break;
    case MergeResult::TooLong: Tell(kMergeTooLarge, MessageBoxIcon::Warning); break;
    case MergeResult::LeftReadFailed: Tell(FormatWithName(kMergeReadFailed, leftPath), MessageBoxIcon::Error); break;
    case MergeResult::RightReadFailed: Tell(FormatWithName(kMergeReadFailed, rightPath), MessageBoxIcon::Error); break;
    case MergeResult::WriteFailed:
        // No target name exists yet at this point, so the message names the temporary folder, the
        // place the user can check.
        Tell(FormatWithName(kMergeWriteFailed, request.tempFolder), MessageBoxIcon::Error);
        break;
    case MergeResult::NoTarget: break;
    }
    // The pointer, not the result code, decides whether there is a wave to adopt. Without one,
    // only the title has to be put back after the merging caption.
    if (!merged) {
        UpdateTitle();
        return;
    }
    // Ownership passes from the unique_ptr to the frame's raw pointer; from here on the frame has
    // to delete the wave.
    m_pWaveFile = merged.release();
    // The analysis settings take over the merged wave's format before RefreshAnalysis runs, so the
    // analysis does not work with the rate or channel count of an earlier wave.
    m_FftSettings.Format = m_pWaveFile->m_Format;
    // The merged wave has not been saved under a name of the user's, so it is marked as having
    // unsaved changes.
    m_pWaveFile->m_bModified = 1;
    m_pWaveFile->Rewind();
    m_pWaveFile->SetPosition(0);
    if (m_pStatusbar) m_pStatusbar->Refresh(2);
    UpdateToolbarFilePosition();
    RefreshAnalysis();
    UpdateTitle();
}
