#pragma once
// The configuration files that the main toolbar's configuration list offers: the regular files
// of the configuration folder whose names end in ".cfg" in any letter case. A POSIX folder has
// no order of its own, so they come sorted by name without regard to case. Each entry keeps its
// file's real name, so that choosing "B" loads "B.CFG" on a disk that tells case apart. Pure code.
#include <string>
#include <string_view>
#include <vector>

struct ConfigurationEntry {
    std::string text;      // the file name less its last four characters (when it is longer)
    std::string fileName;  // the name on disk
};

// The entries of `folder`; none when it cannot be read.
std::vector<ConfigurationEntry> ListConfigurationFiles(const std::string& folder);

// Configuration names compare without regard to (ASCII) letter case, as the list's search does.
bool SameConfigurationName(std::string_view a, std::string_view b);
