#pragma once
// The names the import and export propose in their save dialogs, from the file name alone (a '.'
// in a folder's name is not an extension). Pure functions.
#include <string>

// The source's file name with its extension replaced by "wav"; "*.wav" for a name of at most
// four characters, without a '.', or starting with one.
std::string ProposedImportTargetName(const std::string& sourcePath);
// The wave's file name without its extension; "*.*" under the same rule.
std::string ProposedExportName(const std::string& wavePath);
