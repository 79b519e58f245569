#pragma once
// The eleven data folders under the data root, one path each. CMainFrame keeps the record and
// a working copy of it that holds the last-browsed folder of each kind. Both live in the
// program ini file ([Paths]), never in configuration files.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kPathChars = 260;  // every path field holds 259 characters and a NUL

enum DataFolder : int {
    kWaveFolder = 0,
    kTempFolder,
    kConfigFolder,
    kCalibrationFolder,
    kMicCompFolder,
    kOverlayFolder,
    kLogFolder,
    kReverbFolder,
    kThdFolder,
    kMacroFolder,
    kFilterFolder,
    kDataFolderCount
};

struct DataPaths {
    char Folders[kDataFolderCount][kPathChars] = {};
};

// One data folder as the program ini and the Set Paths dialog know it.
struct DataFolderInfo {
    const char* iniKey;         // key in [Paths]
    const char* defaultName;    // sub-folder of the data root
    const char* setPathsLabel;  // caption in the Set Paths dialog
};

// Indexed by DataFolder. The construction defaults and the Set Paths "Defaults" button both use
// these names, so the two never disagree about a folder's spelling on a case-sensitive disk.
extern const DataFolderInfo kDataFolders[kDataFolderCount];

// Every folder set to `dataRoot` (which ends with "/") followed by its default name.
void SetDefaultFolders(DataPaths& paths, std::string_view dataRoot);

// Stores `text` in a path field, cut to 259 characters.
void SetFolder(DataPaths& paths, DataFolder folder, std::string_view text);
inline std::string GetFolder(const DataPaths& paths, DataFolder folder) { return paths.Folders[folder]; }
