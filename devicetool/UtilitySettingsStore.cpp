/*
 * Keeps named text settings in one ini file, whose path is worked out again on every call. Reading
 * and writing both check first that the file exists: a write then prepares the folder, while a
 * read gives up. The outcome of a write goes to the debug output alone, so callers cannot detect a
 * failed one.
 */
#include "devicetool/UtilitySettingsStore.h"

#include <filesystem>

#include "platform/core/DebugOutput.h"
#include "platform/core/IniFile.h"
#include "platform/core/SystemFolders.h"

namespace fs = std::filesystem;

namespace {

// The longest text a setting holds, as a 255-byte buffer with its terminating zero does.
constexpr size_t kMaxSettingChars = 254;

// The error code overload keeps a file system error from throwing; a path that cannot be checked
// counts as absent.
bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

}  // namespace

std::string UtilitySettingsPath() {
    const std::string folder = platform::UserConfigFolder();
    return folder.empty() ? "" : folder + "/Kestrawyn/TormelinControl.ini";
}

void WriteRegistrySetting(const std::string& name, const std::string& text) {
    const std::string path = UtilitySettingsPath();
    if (!Exists(path)) {
        platform::DebugOutput("Key not found - creating new key.\n");
        std::error_code ec;
        // create_directories returns false for a folder that already exists, so the comma
        // expression tests `ec` instead. The empty path is caught first.
        if (path.empty() || (fs::create_directories(fs::path(path).parent_path(), ec), ec)) {
            platform::DebugOutput("failure creating key.\n");
            return;
        }
    } else {
        platform::DebugOutput("Success opening key.\n");
    }
    platform::IniFile ini(path);
    platform::DebugOutput(ini.WriteString(kUtilitySettingsSection, name, text) ? "Success writing to Registry.\n"
                                                                               : "Error writing to Registry.\n");
}

bool ReadRegistrySetting(const std::string& name, std::string& text) {
    const std::string path = UtilitySettingsPath();
    if (!Exists(path)) {
        platform::DebugOutput("Error opening key.\n");
        return false;
    }
    platform::DebugOutput("Success opening key.\n");
    platform::IniFile ini(path);
    // Checking for the key separates a missing setting from one stored as empty text.
    if (!ini.HasKey(kUtilitySettingsSection, name)) {
        platform::DebugOutput("Error reading from Registry.\n");
        return false;
    }
    std::string value = ini.ReadString(kUtilitySettingsSection, name);
    // Longer text is refused, not cut: 254 bytes pass, 255 fail.
    if (value.size() > kMaxSettingChars) {
        platform::DebugOutput("Error reading from Registry.\n");
        return false;
    }
    platform::DebugOutput("Success reading from Registry.\n");
    // `text` is assigned only here, so the caller's default survives a failed read.
    text = std::move(value);
    return true;
}
