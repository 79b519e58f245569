/*
 * Fills a record of data folder paths, joining the data root with each kind's default name from a
 * table that is read by DataFolder value.
 */
#include "app/DataPaths.h"

#include <string>

#include "platform/core/FixedText.h"

// Rows must stay in DataFolder order, because the enum value is the index. Wave and temp files
// share the "wave" sub-folder.
const DataFolderInfo kDataFolders[kDataFolderCount] = {
    {"Wav", "wave", "Wave Files:"},
    {"Tmp", "wave", "Temp Files:"},
    {"cfg", "config", "Configuration Files:"},
    {"cal", "cal", "Calibration Files"},
    {"mic", "miccomp", "Mic Compensation FIles:"},
    {"ovl", "overlay", "Overlay Files:"},
    {"txt", "log", "Data Logging Files:"},
    {"rvb", "reverb", "Reverb Files:"},
    {"thd", "Thd", "THD+N vs Freq Files:"},
    {"Macro", "macro", "Macro Files:"},
    {"filter", "filter", "Filter Response Files:"},
};

void SetFolder(DataPaths& paths, DataFolder folder, std::string_view text) {
    SetFixedText(paths.Folders[folder], text);
}

void SetDefaultFolders(DataPaths& paths, std::string_view dataRoot) {
    for (int i = 0; i < kDataFolderCount; ++i) {
        std::string path(dataRoot);
        // No separator is added here: "/data/" gives "/data/wave", while "/data" would give
        // "/datawave".
        path += kDataFolders[i].defaultName;
        SetFolder(paths, static_cast<DataFolder>(i), path);
    }
}
