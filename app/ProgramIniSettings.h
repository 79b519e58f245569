#pragma once
// The program ini file's settings over the settings records: the data folders, the file I/O
// options, the current configuration name and the sampling-rate correction. The one reader of
// those keys, whether the document came from the file or from a text in memory, and the keys
// the writer sets; every other key of the file is the file's own. The frame's ini reading and
// writing call it on the frame's records; it needs no frame. Any thread; a call uses only the
// records and the document it is given.
#include <string>
#include <vector>

#include "app/DataPaths.h"
#include "app/SettingsRecords.h"

namespace platform {
class IniDocument;
struct IniEntry;
}  // namespace platform

struct ProgramIniRead {
    std::vector<std::string> resetKeys;  // the keys whose values were out of range, in order
    bool foldersRead = false;            // the folders were set from the file
};

class ProgramIniSettings {
public:
    // Sets the folders, the file I/O options, the current configuration name and the
    // sampling-rate correction factor of `records` from `ini`. The folders are `defaultPaths`
    // (the data root's) with the file's [Paths] over them, unless the file's [Install] Default
    // is non-zero in a documents-folder installation (`windowsInstall`): then they stay as they
    // are. A number out of range takes its first-start value and its key is listed for the
    // one warning.
    static ProgramIniRead Read(const platform::IniDocument& ini, const DataPaths& defaultPaths, bool windowsInstall,
                               const SettingsRecords& records);
    // The keys the writer sets, in the order they are written.
    static std::vector<platform::IniEntry> Entries(const SettingsRecords& records);
};
