#pragma once
// Where the device control utility keeps its settings for the current user: the ini file
// "Kestrawyn/TormelinControl.ini" in the user's settings folder ($XDG_CONFIG_HOME, else
// ~/.config), section [TormelinControl], one key a setting with its number as decimal text.
// The folder is made on the first write. Failures are traced to the debug output only.
#include <string>

inline constexpr const char* kUtilitySettingsSection = "TormelinControl";

// The ini file's path; "" when the user's settings folder is unknown.
std::string UtilitySettingsPath();

// Stores `text` under `name`; nothing when the folder cannot be made.
void WriteRegistrySetting(const std::string& name, const std::string& text);
// The text stored under `name` (at most 254 characters); false when there is none.
bool ReadRegistrySetting(const std::string& name, std::string& text);
