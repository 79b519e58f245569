/*
 * Converts an outside sample file into a new wave in timed steps behind a status dialog. The
 * constructor prepares the block buffer and the output wave. OnInitDialog reads the source once to
 * examine it, refuses one that is too large, sets the scaling and starts the timer. Each Step then
 * converts and appends one block, and when no frames remain Finish saves the wave under its target
 * name. Fail is the common exit for errors after the source has been opened.
 */
#include "wavedata/CFileImportProcessDlg.h"

#include <algorithm>

#include "app/DataPaths.h"
#include "automation/AnalyzerCommands.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/NewWaveSave.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileLayout.h"

namespace {

constexpr const char* kNoMemory = "FileImport: Insufficient Memory";
// FormatWithName puts the file name in place of the %s. Messages without one are shown as they
// stand.
constexpr const char* kOpenFailed = "Failure opening import data file: %s";
constexpr const char* kWriteFailed = "Failure writing to wave file during import process";
constexpr const char* kReadFailed =
    "Failure reading import data file: %s.  The file changed while it was imported; nothing was imported.";
constexpr const char* kTooLarge =
    "The import data file %s holds more frames than one wave file can hold (4 GB of samples); nothing was imported.";
constexpr const char* kSaveFailed =
    "Failure saving wave file %s.  Please check that the wave file path is valid and is not write protected";
constexpr const char* kConfirmCancel = "Are you sure you want to cancel importing?";

void ShowError(const std::string& text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Error);
}

}  // namespace

CFileImportProcessDlg::CFileImportProcessDlg(AnalyzerCommands* frame, const std::string& sourcePath,
                                             const std::string& targetPath, const ImportSettings& settings)
    : CProcessStatusDlg(frame ? frame->MainWindow() : nullptr),
      m_SourcePath(sourcePath),
      m_TargetPath(targetPath),
      m_Import(settings) {
    const TWaveFormat& format = m_Import.Format();
    m_pBuffer = std::make_unique<TWaveData>(kBlockFrames, format);
    if (m_pBuffer->m_bError) {
        // A null buffer marks the failed allocation: OnInitDialog tests it and then starts no
        // timer, so Step never uses it.
        m_pBuffer.reset();
        ShowError(kNoMemory);
    }
    const std::string temp = frame ? GetFolder(frame->GetDataPaths(), kTempFolder) : std::string();
    m_pTarget = std::make_unique<TWaveFile>(format, false, temp, WorkingFileKind::Output);
    m_pTarget->SetFileName(targetPath);
}

CFileImportProcessDlg::~CFileImportProcessDlg() = default;

void CFileImportProcessDlg::OnInitDialog() {
    SetProgress(0);
    SetStatusText("Examining Import File...");
    if (!m_Import.Open(m_SourcePath)) {
        ShowError(FormatWithName(kOpenFailed, m_SourcePath));
        return;
    }
    m_Import.SkipHeader();
    m_Import.Examine();
    // The examination reads on through the data, so the source is rewound and its header skipped
    // again. Otherwise the conversion would not begin at the first frame.
    m_Import.Rewind();
    m_Import.SkipHeader();
    m_FramesDone = 0;
    const TWaveFormat& format = m_Import.Format();
    // Widening the first factor makes the whole product 64-bit. For example, 600,000,000 frames of
    // 2 channels at 4 bytes are 4,800,000,000 bytes, which 32 bits would wrap to 505,032,704 and
    // let through.
    if (uint64_t(m_Import.TotalFrames()) * format.NumChannels * format.BytesPerSample > wavefile::kMaxNewDataBytes) {
        Fail(FormatWithName(kTooLarge, m_SourcePath));
        return;
    }
    m_Import.ComputeScaling(&m_Calibration);
    m_pTarget->SetChannelScales(m_Calibration.Left.CalRatio, m_Calibration.Right.CalRatio);
    m_pTarget->SetCalibration(m_Calibration);
    SetStatusText("Importing data...");
    if (m_pBuffer) StartTimer();
}

bool CFileImportProcessDlg::Step() {
    const uint32_t total = m_Import.TotalFrames();
    const uint32_t remaining = total - m_FramesDone;
    // This also covers a source with no frames, so total is not zero in the division below.
    if (remaining == 0) return Finish();
    const uint32_t wanted = std::min(remaining, kBlockFrames);
    const uint32_t frames = m_Import.ConvertFrames(*m_pBuffer, wanted);
    // The examination counted these frames: a source that now holds fewer has changed.
    if (frames < wanted) return Fail(FormatWithName(kReadFailed, m_SourcePath));
    const TWaveFormat& format = m_Import.Format();
    // The length is in bytes: 1000 stereo frames of 2 bytes make 4000.
    if (!m_pTarget->AppendNext(m_pBuffer->m_pData, frames * format.NumChannels * format.BytesPerSample))
        return Fail(kWriteFailed);
    // Progress uses the count from before this block, so it reaches 75 when the last 250 of 1000
    // frames are written.
    SetProgress(int(100 - uint64_t(remaining) * 100 / total));
    m_FramesDone += frames;
    return true;
}

bool CFileImportProcessDlg::Finish() {
    StopTimer();
    // The source is no longer needed once its frames are converted, so it is not held open during
    // the save.
    m_Import.Close();
    m_pTarget->SetChannelScales(m_Calibration.Left.CalRatio, m_Calibration.Right.CalRatio);
    m_pTarget->SetCalibration(m_Calibration);
    if (!SaveNewWave(*m_pTarget)) return Fail(FormatWithName(kSaveFailed, m_TargetPath));
    // Released before done, so this object no longer holds the wave when the caller goes on.
    m_pTarget.reset();
    done(QDialog::Accepted);
    return false;
}

bool CFileImportProcessDlg::Fail(const std::string& text) {
    // Stopped before the message box opens, as its event loop could otherwise deliver another tick
    // and run Step on a closed source.
    StopTimer();
    m_Import.Close();
    ShowError(text);
    m_pTarget.reset();
    done(QDialog::Rejected);
    return false;
}

// Nothing but an explicit Yes confirms the cancel.
bool CFileImportProcessDlg::ConfirmCancel() {
    return platform::ShowMessageBox(kConfirmCancel, platform::kProductTitle, platform::MessageBoxIcon::Warning,
                                    platform::MessageBoxButtons::YesNo) == platform::MessageBoxAnswer::Yes;
}

void CFileImportProcessDlg::OnCancelled() {
    // Only the temporary goes: a file at the target's name stays, as nothing has replaced it.
    m_Import.Close();
    m_pTarget.reset();
}
