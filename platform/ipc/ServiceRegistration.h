#pragma once
// The analyzer's registration as a bus-activated service of the session bus: a D-Bus service
// file in $XDG_DATA_HOME/dbus-1/services (by default ~/.local/share/dbus-1/services), named
// after the well-known name, whose Exec line starts the program with "-Embedding". The bus then
// starts the analyzer when a client asks for the name and no instance owns it. Pure code.
#include <string>

namespace platform {

// The analyzer's well-known name on the session bus.
inline constexpr const char* kAnalyzerBusName = "org.quorvia_kv.Quorvex";

// "<data home>/dbus-1/services/<name>.service"; "" when neither XDG_DATA_HOME (absolute) nor
// HOME gives a data home.
std::string ServiceFilePath(const std::string& busName);

// The service file's text: the description as a comment, the name and the Exec line with the
// program's full path in double quotes (", \, $ and ` escaped, as the bus's parser reads them)
// followed by "-Embedding". "" for a path that no Exec line can hold (empty, relative, or with a
// line break).
std::string ServiceFileText(const std::string& busName, const std::string& programPath, const std::string& description);

// Writes the service file (its folders made first), replacing an older one whole. False with
// `error` set on failure.
bool WriteServiceRegistration(const std::string& busName, const std::string& programPath,
                              const std::string& description, std::string& error);

// Removes the service file; no file is no error. False with `error` set on failure.
bool RemoveServiceRegistration(const std::string& busName, std::string& error);

}  // namespace platform
