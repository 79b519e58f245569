// A damaged or hand-edited program ini file, in memory: read into settings records by the
// reader the frame uses for its file, their keys written and read again (the records must give
// the same keys, and reading them must reset nothing), and every section and key of it read,
// rewritten and deleted through the ini document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TextFuzzSupport.h"
#include "app/ProgramIniSettings.h"
#include "app/SettingsRecords.h"
#include "platform/core/IniDocument.h"

namespace {

// The records' keys, as a first write into a new file holds them.
std::string KeysText(const SettingsRecords& records) {
    platform::IniDocument ini;
    for (const platform::IniEntry& entry : ProgramIniSettings::Entries(records)) ini.SetEntry(entry);
    return ini.Text();
}

bool SameEntries(const std::vector<platform::IniEntry>& a, const std::vector<platform::IniEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.section == y.section && x.key == y.key && x.value == y.value;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The records at a first start of a program-folder installation, whose data root is this.
    static const SettingsRecords records = [] {
        const SettingsRecords first = SettingsRecords::Of(*new SettingsRecordStore());
        first.SetFirstStartValues();
        return first;
    }();
    static const DataPaths defaults = [] {
        DataPaths paths;
        SetDefaultFolders(paths, "/opt/product/");
        return paths;
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    platform::IniDocument ini(input);
    ProgramIniSettings::Read(ini, defaults, false, records);
    const std::vector<platform::IniEntry> first = ProgramIniSettings::Entries(records);
    const ProgramIniRead again =
        ProgramIniSettings::Read(platform::IniDocument(KeysText(records)), defaults, false, records);
    if (!SameEntries(ProgramIniSettings::Entries(records), first))
        fuzz_support::Fail("a program ini read back from its own keys differs");
    if (!again.resetKeys.empty()) {
        std::fprintf(stderr, "fuzz check failed: the program's own keys reset %s\n", again.resetKeys.front().c_str());
        std::abort();
    }

    // The document on the damaged text itself: what it lists it can read, rewrite and delete.
    int rounds = 0;
    for (const std::string& section : ini.SectionNames()) {
        if (++rounds > 8) break;
        auto entries = ini.SectionEntries(section);
        for (std::size_t i = 0; i < entries.size() && i < 4; ++i) {
            const std::string& key = entries[i].first;
            const std::string value = ini.ReadString(section, key, "");
            (void)ini.ReadInt(section, key, 0);
            ini.SetEntry({section, key, value + "x"});
            (void)ini.HasKey(section, key);
            ini.DeleteKey(section, key);
        }
        ini.SetEntry({section, "FuzzKey", "7"});
        if (ini.ReadInt(section, "FuzzKey", 0) != 7 && !section.empty() &&
            section.find_first_of("[]\r\n") == std::string::npos && section.front() != ' ' && section.back() != ' ')
            fuzz_support::Fail("a key written into a listed section does not read back");
        // What it holds survives its own text: the lines read back as they were set.
        const std::string text = ini.Text();
        if (platform::IniDocument(text).Text() != text) fuzz_support::Fail("a text does not read back");
        ini.DeleteSection(section);
    }
    return 0;
}
