#pragma once
// Where the program and the user's files are: the program file itself, the user's documents
// folder and the shared data folder installed with the program. Each answer comes from a
// provider that tests may replace (an empty function restores the system's own); the system
// providers never throw and give "" when the folder cannot be found. GUI thread only.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Full path of the running program file (/proc/self/exe), "" when unknown.
std::string ProgramFilePath();

// The user's documents folder, without a trailing "/": what `xdg-user-dir DOCUMENTS` prints,
// else $XDG_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR of the user-dirs.dirs file in
// $XDG_CONFIG_HOME (or ~/.config). "" unless the answer is an existing folder.
std::string DocumentsFolder();

// The folder in which the program's installation keeps its shared data: "<prefix>/share",
// where <prefix> is the program's folder, or its parent when that folder is named "bin".
// "" when the program path is unknown.
std::string CommonDataFolder();

// The user's home folder: $HOME, else the home the password database gives this user; "" when
// neither is known.
std::string HomeFolder();

// The user's settings folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config;
// "" when neither is known. The folder need not exist.
std::string UserConfigFolder();

void SetProgramFilePathProvider(std::function<std::string()> provider);
void SetDocumentsFolderProvider(std::function<std::string()> provider);
void SetCommonDataFolderProvider(std::function<std::string()> provider);

// XDG_DOCUMENTS_DIR of the text of a user-dirs.dirs file, with a leading "$HOME" replaced by
// `home`; "" when the file does not set it. Only the documented form is accepted:
// XDG_DOCUMENTS_DIR="$HOME/..." or an absolute path in double quotes.
std::string DocumentsFolderFromUserDirs(std::string_view fileText, std::string_view home);

}  // namespace platform
