/*
 * Scans one folder with an iterator that reports errors instead of throwing, keeps the regular
 * files whose last four characters match the extension, and sorts them. The extension test, the
 * sort and the public name comparison share one ASCII folding function, so they agree on which
 * letters are equal.
 */
#include "app/ConfigurationList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// ASCII only, whatever the locale: other bytes compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool HasCfgExtension(std::string_view name) {
    return name.size() >= 4 && SameConfigurationName(name.substr(name.size() - 4), ".cfg");
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

}  // namespace

bool SameConfigurationName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::vector<ConfigurationEntry> ListConfigurationFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<ConfigurationEntry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        // A failed status query gives false as well, so that entry is skipped and the scan goes
        // on.
        if (!it->is_regular_file(statusError)) continue;
        std::string name = it->path().filename().string();
        if (!HasCfgExtension(name)) continue;
        // "Bench.cfg" shows as "Bench"; a file named just ".cfg" keeps its whole name, so no entry
        // is blank.
        std::string text = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
        entries.push_back({std::move(text), std::move(name)});
    }
    // Names that differ only in case keep one fixed order: byte order between them.
    std::sort(entries.begin(), entries.end(), [](const ConfigurationEntry& a, const ConfigurationEntry& b) {
        if (LessIgnoringCase(a.text, b.text)) return true;
        if (LessIgnoringCase(b.text, a.text)) return false;
        return a.fileName < b.fileName;
    });
    return entries;
}
