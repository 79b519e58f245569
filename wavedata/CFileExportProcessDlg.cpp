/*
 * Drives a sample file export in small steps from a timer, so the status dialog can show progress
 * and take a cancel. OnInitDialog opens the output and starts the timer; each Step writes one
 * block, and a further Step with nothing left finishes the file. Failures during a step all go
 * through Fail, which abandons the output before reporting.
 */
#include "wavedata/CFileExportProcessDlg.h"

#include "automation/AnalyzerCommands.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kNoMemory = "insufficient memory for export process";
constexpr const char* kOpenFailed = "Failure opening export file";
constexpr const char* kReadFailed = "Failure reading time series segment for export";
constexpr const char* kWriteFailed = "Failure writing export file";
constexpr const char* kConfirmCancel = "Are you sure you want to cancel exporting?";

}  // namespace

CFileExportProcessDlg::CFileExportProcessDlg(AnalyzerCommands* frame, const TWaveFile& wave, const std::string& targetPath,
                                             int channel, int ratio, int format)
    : CProcessStatusDlg(frame ? frame->MainWindow() : nullptr),
      m_TargetPath(targetPath),
      m_Export(wave, channel, ratio, format) {
    if (!m_Export.HasBlock())
        platform::ShowMessageBox(kNoMemory, platform::kProductTitle, platform::MessageBoxIcon::None);
}

CFileExportProcessDlg::~CFileExportProcessDlg() = default;

void CFileExportProcessDlg::OnInitDialog() {
    SetProgress(0);
    SetStatusText("Exporting...");
    if (!m_Export.Open(m_TargetPath)) {
        platform::ShowMessageBox(kOpenFailed, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return;
    }
    // Without a block, which the constructor has already reported, no timer starts and no step is
    // run.
    if (m_Export.HasBlock()) StartTimer();
}

bool CFileExportProcessDlg::Step() {
    const uint32_t total = m_Export.TotalFrames();
    const uint32_t remaining = total - m_Export.FramesDone();
    // A wave with no frames ends here on its first step, so the division by total below never sees
    // zero.
    if (remaining == 0) {
        StopTimer();
        if (!m_Export.Finish()) return Fail(kWriteFailed, false);
        done(QDialog::Accepted);
        return false;
    }
    switch (m_Export.WriteNextBlock()) {
    case SampleFileExport::Step::ReadFailed: return Fail(kReadFailed, true);
    case SampleFileExport::Step::WriteFailed: return Fail(kWriteFailed, false);
    case SampleFileExport::Step::Written: break;
    }
    // The remaining count was taken before this block, so progress trails by one block: with 32768
    // frames, the second block of 8192 shows 100 - 24576 * 100 / 32768 = 25. The product is 64-bit
    // because it outgrows 32 bits above about 42.9 million frames.
    SetProgress(int(100 - uint64_t(remaining) * 100 / total));
    return true;
}

bool CFileExportProcessDlg::Fail(const char* text, bool plainBox) {
    // The timer stops first because the message box runs its own event loop, in which another tick
    // could otherwise start a step.
    StopTimer();
    m_Export.Abandon();
    platform::ShowMessageBox(text, platform::kProductTitle,
                             plainBox ? platform::MessageBoxIcon::None : platform::MessageBoxIcon::Error);
    done(QDialog::Rejected);
    return false;
}

bool CFileExportProcessDlg::ConfirmCancel() {
    return platform::ShowMessageBox(kConfirmCancel, platform::kProductTitle, platform::MessageBoxIcon::Question,
                                    platform::MessageBoxButtons::YesNo) == platform::MessageBoxAnswer::Yes;
}

void CFileExportProcessDlg::OnCancelled() { m_Export.Abandon(); }
