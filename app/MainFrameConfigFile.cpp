// The frame's configuration files: read into and written from its settings records by the
// ConfigurationReader, with the messages the user sees.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/CMainFrame.h"
#include "app/ConfigFile.h"
#include "app/ConfigurationReader.h"
#include "app/SettingsRecords.h"
#include "automation/TMacro.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"

bool CMainFrame::IsConfiguration(const std::vector<ConfigRow>& rows) {
    return ConfigurationReader::IsConfiguration(rows);
}

bool CMainFrame::ReadConfigurationRows(const std::string& path, std::vector<ConfigRow>& rows, bool reportUnreadable) {
    bool notAFile = false;
    if (!ReadConfigRows(path, rows, &notAFile)) {
        if (notAFile)
            platform::ShowErrorMessage(platform::NotAFileMessage(path));
        else if (reportUnreadable)
            platform::ShowErrorMessage("Failure reading configuration file: " + path);
        return false;
    }
    // Random bytes or some other text would set every setting to its default; a configuration
    // holds at least one of the sections the reader knows. An empty file is the one text that
    // asks for every default.
    std::error_code sizeError;
    const bool empty = rows.empty() && std::filesystem::file_size(path, sizeError) == 0 && !sizeError;
    if (!empty && !IsConfiguration(rows)) {
        platform::ShowErrorMessage(path +
                                   " is not a configuration file: it holds no section of one. Nothing was "
                                   "changed.");
        rows.clear();
        return false;
    }
    return true;
}

bool CMainFrame::ReadConfigFile(const std::string& path) {
    platform::WaitCursor wait;
    std::vector<ConfigRow> rows;
    if (!ReadConfigurationRows(path, rows)) return false;
    ApplyConfigRows(rows, path);
    return true;
}

void CMainFrame::ApplyConfigRows(const std::vector<ConfigRow>& rows, const std::string& source) {
    platform::WaitCursor wait;
    // A configuration that a running macro loads leaves the macro options alone.
    const bool macroRunning = m_Utilities.m_pMacro != nullptr && m_Utilities.m_pMacro->m_bRunning != 0;
    const std::vector<std::string> reset =
        ConfigurationReader(m_FirstStartConfig)
            .Read(rows, SettingsRecords::Of(Records()), GetFolder(m_DataPaths, kMacroFolder), macroRunning);
    ReportOutOfRangeSettings(source, reset);
}

std::string CMainFrame::ConfigFileText() { return ConfigurationReader::Text(SettingsRecords::Of(Records())); }

bool CMainFrame::WriteConfigFile(const std::string& path) {
    platform::WaitCursor wait;
    ConfigWriter writer;
    // A target that cannot be written is reported once: at once when it can never be written
    // (before any work), else when putting the file in place failed. The old file stays.
    const auto report = [&path](const std::string& reason) {
        platform::ShowErrorMessage("The configuration file could not be written:\n\n" + path +
                                   (reason.empty() ? std::string() : "\n\n" + reason));
    };
    if (!writer.Open(path)) {
        report(writer.Failure());
        return false;
    }
    ConfigurationReader::Write(SettingsRecords::Of(Records()), writer);
    if (writer.Close()) return true;
    report(writer.Failure());
    return false;
}
