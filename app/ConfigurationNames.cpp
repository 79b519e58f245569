/*
 * Turns typed names into paths and paths into shown names by text work alone; only the file
 * comparison asks the platform, when two texts differ.
 */
#include "app/ConfigurationNames.h"

#include "platform/core/FileSystem.h"

std::string MakeConfigurationPath(std::string_view name, std::string_view configFolder) {
    std::string path;
    for (char c : name)
        if (c != '"') path += c;
    // The length test also keeps front() from an empty path.
    if (path.size() > 3 && path.front() != '/') path = std::string(configFolder) + "/" + path;
    return path;
}

std::string ConfigurationNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.size() > 4) name.remove_suffix(4);
    return std::string(name);
}

bool IsSameConfigurationFile(const std::string& a, const std::string& b) {
    return a == b || platform::IsSameFile(a, b);
}
