#pragma once
// The environment of an analyzer program a test runs: offscreen, no display of any kind, no
// session bus unless the test gives one, and every folder the program may touch under `dir`
// (home, data, settings and runtime folders, the last made with the mode a runtime folder needs).
#include <filesystem>
#include <map>
#include <string>

#include "support/TestTempDir.h"

namespace testing_support {

inline std::map<std::string, std::string> AnalyzerEnvironment(const TestTempDir& dir) {
    std::filesystem::create_directories(dir.File("home"));
    std::filesystem::create_directories(dir.File("runtime"));
    std::filesystem::permissions(dir.File("runtime"), std::filesystem::perms::owner_all);
    return {{"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"HOME", dir.File("home")},
            {"XDG_DATA_HOME", dir.File("data")},
            {"XDG_CONFIG_HOME", dir.File("home/.config")},
            {"XDG_DOCUMENTS_DIR", dir.File("home")},
            {"XDG_RUNTIME_DIR", dir.File("runtime")},
            {"DBUS_SESSION_BUS_ADDRESS", ""}};
}

}  // namespace testing_support
