#pragma once
// The names the configuration commands work with: the path a load reads for the name it was
// given, the name the analyzer shows for a configuration file, and the undo configuration that
// every load writes first. Pure code.
#include <string>
#include <string_view>

// The undo configuration's file name in the configuration folder.
inline constexpr const char* kUndoConfigurationFile = "-Undo.cfg";

// `name` with every double quote removed. A relative result (one not starting with "/") longer
// than 3 characters lies in `configFolder`: "Bench.cfg" reads "<configFolder>/Bench.cfg".
std::string MakeConfigurationPath(std::string_view name, std::string_view configFolder);

// The file-name part of `path` (after its last "/"), less its last 4 characters when it is
// longer than 4: "/data/config/Bench A.cfg" is "Bench A".
std::string ConfigurationNameOf(std::string_view path);

// True when both paths name one file: the same text, or the same file on disk (also through a
// symbolic link). Letter case decides nothing by itself: "-undo.cfg" is another file here.
bool IsSameConfigurationFile(const std::string& a, const std::string& b);
