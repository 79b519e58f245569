// The program ini file: the data folders, the file I/O options, the current configuration
// name and the sampling-rate correction (ProgramIniSettings), read and written through the
// platform's ini service so that the other parts' keys in the same file (and comments) survive
// every write.
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/ProgramIniSettings.h"
#include "app/SettingsRecords.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/FileSystem.h"
#include "platform/core/IniDocument.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "plots/TOverlayData.h"

void CMainFrame::ReadProgramIni(const std::string& path) {
    platform::WaitCursor wait;
    // Read once: every key comes from the same text, in time proportional to its size.
    platform::IniDocument ini;
    bool notAFile = false;
    if (!platform::IniDocument::Load(path, ini, &notAFile) && notAFile)
        platform::ShowErrorMessage(platform::NotAFileMessage(path));
    ApplyProgramIni(ini, path);
}

void CMainFrame::ApplyProgramIni(const platform::IniDocument& ini, const std::string& source) {
    DataPaths defaults;
    SetDefaultDataPaths(defaults);
    const ProgramIniRead read =
        ProgramIniSettings::Read(ini, defaults, m_bWindowsInstall != 0, SettingsRecords::Of(Records()));
    if (read.foldersRead) m_WorkingDataPaths = m_DataPaths;
    // Microphone-compensation and filter response files named without a folder lie here.
    TSpectralData::SetMicCompensationFolder(GetFolder(m_DataPaths, kMicCompFolder));
    // Overlay files named without a folder lie here.
    TOverlayData::SetOverlayFolder(GetFolder(m_DataPaths, kOverlayFolder));
    ReportOutOfRangeSettings(source, read.resetKeys);
}

std::vector<platform::IniEntry> CMainFrame::ProgramIniEntries() const {
    // The entries only read the records.
    return ProgramIniSettings::Entries(SettingsRecords::Of(const_cast<FrameRecords&>(Records())));
}

void CMainFrame::WriteProgramIni(const std::string& path) {
    platform::WaitCursor wait;
    const std::vector<platform::IniEntry> entries = ProgramIniEntries();
    // One replacement: a file that cannot be written keeps all its old keys, and the user
    // learns that the folders and options were not saved.
    platform::IniFile ini(path);
    if (!ini.WriteEntries(entries))
        platform::ShowErrorMessage("The program settings could not be saved in " + path + ".\n\n" + ini.WriteFailure());
}
