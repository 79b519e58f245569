// File › Import and File › Export: sample files of text or binary values converted into a new
// wave file (which then becomes the current wave) and one channel of the current wave written
// out as such a file, each in its status dialog.
#include <string>

#include "app/CMainFrame.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/CFileExportDlg.h"
#include "wavedata/CFileExportProcessDlg.h"
#include "wavedata/CFileImportDlg.h"
#include "wavedata/CFileImportProcessDlg.h"
#include "wavedata/SampleFileNames.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kCloseBeforeImport = "Please close the current wave file before importing.";
constexpr const char* kNothingToExport = "A wave file must be open in order to export it's contents.";

void Inform(const char* text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Information);
}

}  // namespace

void CMainFrame::OnFileImport() {
    if (m_Run.m_bRunning) OnStop();
    if (m_pWaveFile && m_OperatingMode != kModeRealTime) {
        Inform(kCloseBeforeImport);
        return;
    }
    CFileImportDlg options(&m_ImportSettings, m_pFrameWindow);
    if (options.DoModal() != QDialog::Accepted) return;

    platform::FileDialogRequest sourceRequest;
    sourceRequest.title = "Select File to Import from";
    sourceRequest.filter = "All files (*.*)";
    sourceRequest.initialName = "*.*";
    // No default extension: a suffix of "*.*" would be added to a name as it stands.
    sourceRequest.initialFolder = m_LastImportFolder;
    const std::string source = platform::AskOpenFileName(sourceRequest);
    if (source.empty()) return;
    m_LastImportFolder = ExtractFolder(source);

    platform::FileDialogRequest targetRequest;
    targetRequest.title = "Save Wave File";
    targetRequest.filter = "Wave Files (*.wav)";
    targetRequest.initialName = ProposedImportTargetName(source);
    targetRequest.defaultExtension = "wav";
    targetRequest.initialFolder = GetFolder(m_WorkingDataPaths, kWaveFolder);
    targetRequest.promptOverwrite = true;
    const std::string target = platform::AskSaveFileName(targetRequest);
    if (target.empty()) return;
    SetFolder(m_WorkingDataPaths, kWaveFolder, ExtractFolder(target));

    CFileImportProcessDlg conversion(this, source, target, m_ImportSettings);
    if (conversion.DoModal() == QDialog::Accepted) OpenWaveFile(target);
}

void CMainFrame::OnFileExport() {
    if (m_Run.m_bRunning) OnStop();
    if (!m_pWaveFile) {
        Inform(kNothingToExport);
        return;
    }
    CFileExportDlg options(&m_ExportSettings, m_pWaveFile->GetChannels(), m_pFrameWindow);
    if (options.DoModal() != QDialog::Accepted) return;

    platform::FileDialogRequest request;
    request.title = "Select Export Data File";
    request.filter =
        IsTextDataType(m_ExportSettings.DataFormat) ? "File Export (*.txt); All Files (*.*)" : "File Export (*.*)";
    request.initialName = ProposedExportName(m_pWaveFile->m_FileName);
    // No default extension: a suffix of "*" would be added to a name as it stands.
    request.initialFolder = m_LastExportFolder;
    request.promptOverwrite = true;
    const std::string target = platform::AskSaveFileName(request);
    if (target.empty()) return;
    m_LastExportFolder = ExtractFolder(target);

    CFileExportProcessDlg conversion(this, *m_pWaveFile, target, m_ExportSettings.Channel,
                                     m_ExportSettings.DecimationRatio, m_ExportSettings.DataFormat);
    conversion.DoModal();
}
