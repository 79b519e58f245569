// The File menu's commands on the current wave (New, Open, Close, Save, Save As, Delete and the
// four recent files), the routines that replace or drop the current wave for the rest of the
// program, and the recent-file list in the program ini's [FileHistory].
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "app/MainMenu.h"
#include "automation/DdeItemNames.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TSeriesPlot.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveFile.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;

constexpr int kFirstRecentFileCommand = kCmdRecentFile1;
constexpr int kRecentFiles = kRecentFileCount;
constexpr int kFileClosedAdvise = kDdeItemFileClosed;
constexpr std::size_t kMaxPathChars = kPathChars - 1;
constexpr const char* kHistorySection = "FileHistory";

constexpr const char* kSaveOnCloseFailed =
    "Failure saving wave file %s.  Please check that the wave file path is valid and is not write protected";
constexpr const char* kSaveAsFailed =
    "Failure saving wave file: %s.  Please check that the wave file path is valid and is not write protected";
constexpr const char* kUnnamedChanged = "The wave file has changed.\r\rDo you want to save the file before closing?";
constexpr const char* kNamedChanged = "The wave file (%s) has changed.\r\rDo you want to save the file before closing?";
constexpr const char* kFileInUse =
    "The selected file: %s is currently in use.  Please close the file before deleting it";
constexpr const char* kConfirmDelete = "Are you sure you want to delete: %s";
constexpr const char* kDeleteFailed = "Failure deleting wave file: %s";
constexpr const char* kOpenFailed = "Failure opening file: %s";

MessageBoxAnswer Ask(const std::string& text, MessageBoxButtons buttons) {
    return platform::ShowMessageBox(text, platform::kProductTitle, MessageBoxIcon::Question, buttons);
}

void Tell(const std::string& text, MessageBoxIcon icon) {
    platform::ShowMessageBox(text, platform::kProductTitle, icon, MessageBoxButtons::Ok);
}

// A save's failure message, with the reason the file could not be put in place when there is
// one: the user learns that the old file is still there, and why the save was refused.
std::string SaveFailedText(const char* pattern, const std::string& path, const TWaveFile* wave) {
    std::string text = FormatWithName(pattern, path);
    if (wave && !wave->SaveFailure().empty()) text += "\r\r" + wave->SaveFailure();
    return text;
}

// What a save changes in the wave and the frame, so that a failed save can put it back.
struct SaveState {
    std::string fileName;
    uint8_t unnamed;
    std::string remembered;
};

}  // namespace

// ---------------------------------------------------------------- shared steps

void CMainFrame::StopAcquisitionAndPlayback() {
    if (m_Run.m_bRunning) OnStop();
    if (m_Run.m_bPlaybackRunning) StopPlayback();
}

void CMainFrame::RefreshAnalysis() {
    SetupProcessingChain();
    AttachWaveDataToTimeSeries();
    ResetAndRefreshViews();
}

void CMainFrame::DestroyCurrentWave() {
    // The view must not draw a wave that is gone before the next refresh gives it another.
    if (m_Views.m_pSeriesPlot && m_Views.m_pSeriesPlot->Binding().wave == m_pWaveFile) BindTimeSeriesView(nullptr);
    delete m_pWaveFile;
    m_pWaveFile = nullptr;
}

bool CMainFrame::SaveCurrentWave() {
    if (!m_pWaveFile) return false;
    // The flag tells about this save only: an earlier failure must not make it look failed.
    m_pWaveFile->m_bError = 0;
    const bool saved = m_pWaveFile->Save();
    return saved && !m_pWaveFile->m_bError;
}

std::string CMainFrame::AskWaveFileName(const std::string& title, bool save) const {
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = "Wave Files (*.wav)";
    request.defaultExtension = "wav";
    request.initialFolder = GetFolder(m_WorkingDataPaths, kWaveFolder);
    request.promptOverwrite = save;
    return save ? platform::AskSaveFileName(request) : platform::AskOpenFileName(request);
}

// ---------------------------------------------------------------- closing and opening

bool CMainFrame::CloseWaveFile(bool forgetName) {
    StopAcquisitionAndPlayback();
    auto dropWave = [this] { DestroyCurrentWave(); };
    auto forget = [this] { SetFixedText(m_OpenFileName, ""); };

    // Real Time waves are the analyzer's own buffer: they go without a question.
    if (m_OperatingMode == kModeRealTime) {
        dropWave();
        forget();
        RefreshAnalysis();
        return true;
    }

    if (m_pWaveFile && !m_pWaveFile->m_bModified) {
        dropWave();
        if (forgetName) forget();
    } else if (m_pWaveFile && m_pWaveFile->m_bUnnamed) {
        const MessageBoxAnswer answer = Ask(kUnnamedChanged, MessageBoxButtons::YesNoCancel);
        if (answer == MessageBoxAnswer::Cancel) return false;
        if (answer == MessageBoxAnswer::Yes) {
            if (m_FileIo.PromptMetadataOnSave) OnEditMetadata();
            const std::string path = AskWaveFileName("Save Wave File", true);
            // A cancelled dialog leaves the wave open and changed, so the caller stops.
            if (!path.empty()) {
                const SaveState before{m_pWaveFile->m_FileName, m_pWaveFile->m_bUnnamed,
                                       std::string(FixedText(m_OpenFileName))};
                SetFolder(m_WorkingDataPaths, kWaveFolder, ExtractFolder(path));
                bool saved = false;
                if (path.size() <= kMaxPathChars) {
                    SetFixedText(m_OpenFileName, path);
                    m_pWaveFile->SetFileName(path);
                    saved = SaveCurrentWave();
                }
                if (saved) {
                    AddToFileHistory(path);
                    dropWave();
                    if (forgetName) forget();
                } else {
                    // The edits stay: the wave stays open, changed and unnamed as it was.
                    Tell(SaveFailedText(kSaveOnCloseFailed, path, m_pWaveFile), MessageBoxIcon::Error);
                    m_pWaveFile->m_FileName = before.fileName;
                    m_pWaveFile->m_bUnnamed = before.unnamed;
                    m_pWaveFile->m_bModified = 1;
                    SetFixedText(m_OpenFileName, before.remembered);
                }
            }
        } else {
            dropWave();
            forget();
        }
    } else if (m_pWaveFile) {
        const std::string name = m_pWaveFile->m_FileName;
        SetFixedText(m_OpenFileName, name);
        const MessageBoxAnswer answer = Ask(FormatWithName(kNamedChanged, name), MessageBoxButtons::YesNoCancel);
        if (answer == MessageBoxAnswer::Cancel) return false;
        if (answer == MessageBoxAnswer::Yes) {
            if (m_FileIo.IncludeCalibrationData) {
                m_pWaveFile->SetChannelScales(m_Calibration[0].CalRatio, m_Calibration[1].CalRatio);
                m_pWaveFile->SetChannelCalibrations(m_Calibration[0], m_Calibration[1]);
            }
            if (SaveCurrentWave()) {
                AddToFileHistory(name);
                dropWave();
                if (forgetName) forget();
            } else {
                Tell(SaveFailedText(kSaveOnCloseFailed, name, m_pWaveFile), MessageBoxIcon::Error);
                m_pWaveFile->m_bModified = 1;
            }
        } else {
            dropWave();
            if (forgetName) forget();
        }
    }

    const bool mayGoOn = !m_pWaveFile || !m_pWaveFile->m_bModified;
    RefreshAnalysis();
    UpdateTitle();
    UpdateToolbarFilePosition();
    PostDdeAdvise(kFileClosedAdvise);
    return mayGoOn;
}

void CMainFrame::OpenWaveFile(const std::string& path) {
    if (path.size() < 3) return;
    StopAcquisitionAndPlayback();
    // A name longer than the remembered-name field would be cut to another file's name.
    if (path.size() > kMaxPathChars) {
        Tell(FormatWithName(kOpenFailed, path), MessageBoxIcon::Warning);
        return;
    }
    // The new file is read before the current one is closed: a file that cannot be opened
    // leaves the current wave as it is, with one box that names the file and says why.
    if (m_OperatingMode != kModeRealTime) {
        const std::string full = WaveFolderPath(path);
        const TWaveFile::FileCheck check = TWaveFile::CheckFile(full);
        if (!check.readable) {
            Tell(check.refusal.empty() ? FormatWithName(kOpenFailed, full) : check.refusal, MessageBoxIcon::Warning);
            return;
        }
    }
    if (!CloseWaveFile(true)) return;
    SetFixedText(m_OpenFileName, path);
    SetFolder(m_WorkingDataPaths, kWaveFolder, ExtractFolder(path));
    OpenWaveFileForPostProcessing();
    RefreshAnalysis();
    RefreshUtilityWindows();
    UpdateToolbarFilePosition();
    if (m_pStatusbar) m_pStatusbar->Refresh(2);
    UpdateTitle();
    AddToFileHistory(std::string(FixedText(m_OpenFileName)));
}

bool CMainFrame::SaveWaveAs() {
    StopAcquisitionAndPlayback();
    if (m_OperatingMode == kModeRealTime) DestroyCurrentWave();
    if (m_FileIo.PromptMetadataOnSave) OnEditMetadata();
    if (!m_pWaveFile) {
        UpdateTitle();
        return false;
    }
    const std::string path = AskWaveFileName("Save Wave File", true);
    const bool saved = !path.empty() && SaveWaveUnder(path);
    UpdateTitle();
    return saved;
}

bool CMainFrame::SaveWaveUnder(const std::string& path) {
    if (!m_pWaveFile) return false;
    const SaveState before{m_pWaveFile->m_FileName, m_pWaveFile->m_bUnnamed, std::string(FixedText(m_OpenFileName))};
    const uint8_t modified = m_pWaveFile->m_bModified;
    SetFolder(m_WorkingDataPaths, kWaveFolder, ExtractFolder(path));
    bool saved = false;
    if (path.size() <= kMaxPathChars) {
        SetFixedText(m_OpenFileName, path);
        m_pWaveFile->SetFileName(path);
        saved = SaveCurrentWave();
    }
    if (!saved) {
        // The wave keeps its edits, its name and its changed state.
        Tell(SaveFailedText(kSaveAsFailed, path, m_pWaveFile), MessageBoxIcon::Error);
        m_pWaveFile->m_FileName = before.fileName;
        m_pWaveFile->m_bUnnamed = before.unnamed;
        m_pWaveFile->m_bModified = modified;
        SetFixedText(m_OpenFileName, before.remembered);
    }
    return saved;
}

// ---------------------------------------------------------------- the commands

void CMainFrame::OnFileNew() {
    StopAcquisitionAndPlayback();
    if (m_OperatingMode != kModeRecorder) SetRecorderMode(true);
    StopAcquisitionAndPlayback();
    // A cancelled close leaves the wave as it is; New then only redraws.
    CloseWaveFile(true);
    ResetAndRefreshViews();
    UpdateTitle();
    UpdateToolbarFilePosition();
}

void CMainFrame::OnFileOpen() {
    StopAcquisitionAndPlayback();
    if (m_OperatingMode == kModeRealTime) SetPostProcessMode(true);
    StopAcquisitionAndPlayback();
    if (m_OperatingMode != kModeRealTime && m_pWaveFile && m_pWaveFile->m_bModified && !CloseWaveFile(true)) return;
    const std::string path = AskWaveFileName("Open Wave File", false);
    if (!path.empty()) OpenWaveFile(path);
}

void CMainFrame::OnFileClose() {
    StopAcquisitionAndPlayback();
    CloseWaveFile(true);
    ResetAndRefreshViews();
    UpdateTitle();
    UpdateToolbarFilePosition();
}

void CMainFrame::OnFileSave() {
    StopAcquisitionAndPlayback();
    if (!m_pWaveFile || !m_pWaveFile->m_bModified) return;
    if (m_pWaveFile->m_bUnnamed) {
        OnFileSaveAs();
        return;
    }
    if (!SaveCurrentWave()) {
        Tell(SaveFailedText(kSaveAsFailed, m_pWaveFile->m_FileName, m_pWaveFile), MessageBoxIcon::Error);
        m_pWaveFile->m_bModified = 1;
    }
    UpdateTitle();
    AddToFileHistory(std::string(FixedText(m_OpenFileName)));
}

void CMainFrame::OnFileSaveAs() {
    StopAcquisitionAndPlayback();
    if (m_OperatingMode == kModeRealTime) SetPostProcessMode(true);
    SaveWaveAs();
    UpdateTitle();
    AddToFileHistory(std::string(FixedText(m_OpenFileName)));
}

void CMainFrame::OnFileDelete() {
    if (m_Run.m_bRunning) return;
    if (m_Run.m_bPlaybackRunning) StopPlayback();
    const std::string path = AskWaveFileName("Delete Wave Files", false);
    if (path.empty()) return;
    SetFolder(m_WorkingDataPaths, kWaveFolder, ExtractFolder(path));
    if (m_pWaveFile && (path == m_pWaveFile->m_FileName || platform::IsSameFile(path, m_pWaveFile->m_FileName))) {
        Tell(FormatWithName(kFileInUse, path), MessageBoxIcon::Warning);
        return;
    }
    if (Ask(FormatWithName(kConfirmDelete, path), MessageBoxButtons::YesNo) != MessageBoxAnswer::Yes) return;
    if (!platform::DeleteFile(path)) Tell(FormatWithName(kDeleteFailed, path), MessageBoxIcon::Warning);
}

void CMainFrame::OnRecentFile(int entry) {
    if (entry < 1 || entry > kRecentFiles) return;
    std::string path = platform::IniFile(std::string(FixedText(m_ProgramIniPath)))
                           .ReadString(kHistorySection, std::to_string(entry), "");
    if (path.empty()) return;
    if (m_OperatingMode == kModeRealTime) SetPostProcessMode(true);
    OpenWaveFile(path);
}

void CMainFrame::OnRecentFile1() { OnRecentFile(1); }
void CMainFrame::OnRecentFile2() { OnRecentFile(2); }
void CMainFrame::OnRecentFile3() { OnRecentFile(3); }
void CMainFrame::OnRecentFile4() { OnRecentFile(4); }

// ---------------------------------------------------------------- the file history

void CMainFrame::AddToFileHistory(const std::string& path) {
    if (path.empty() || path.size() > kMaxPathChars) return;
    platform::IniFile ini{std::string(FixedText(m_ProgramIniPath))};
    std::vector<std::string> entries{path};
    for (int n = 1; n <= kRecentFiles; ++n) {
        std::string entry = ini.ReadString(kHistorySection, std::to_string(n), "");
        if (entry.empty()) break;
        if (entry == path || platform::IsSameFile(entry, path)) return;
        entries.push_back(std::move(entry));
    }
    // The oldest of four drops out; the keys are written in their order, so a new list reads
    // "1" to "4" in the file.
    for (int n = 1; n <= kRecentFiles && n <= int(entries.size()); ++n)
        ini.WriteString(kHistorySection, std::to_string(n), entries[n - 1]);
    UpdateFileHistoryMenu();
}

void CMainFrame::UpdateFileHistoryMenu() {
    if (!m_pFrameWindow) return;
    QMenu* file = m_pFrameWindow->Popup(0);
    // All four go first, so a list that became shorter leaves no item behind.
    for (int n = 0; n < kRecentFiles; ++n) m_pFrameWindow->RemoveMenuItem(file, kFirstRecentFileCommand + n);
    const platform::IniFile ini{std::string(FixedText(m_ProgramIniPath))};
    for (int n = 1; n <= kRecentFiles; ++n) {
        std::string path = ini.ReadString(kHistorySection, std::to_string(n), "");
        if (path.size() > kMaxPathChars) path.resize(kMaxPathChars);
        if (path.empty()) break;
        m_pFrameWindow->AppendMenuItem(file, kFirstRecentFileCommand + n - 1, std::to_string(n) + ". " + path);
    }
}
