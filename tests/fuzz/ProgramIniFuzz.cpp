// A damaged or hand-edited program ini file: read into a frame, written back and read again
// (the second write must match the first), and every section and key of it read, rewritten
// and deleted through the ini service.
#include "FuzzFrame.h"
#include "platform/core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz_support::WriteInput("input.ini", data, size);
    fuzz_support::CheckRoundTrip(input, "ini", &CMainFrame::ReadProgramIni, &CMainFrame::WriteProgramIni);

    // The ini service on the damaged file itself: what it lists it can read, rewrite and delete.
    platform::IniFile ini(input);
    int rounds = 0;
    for (const std::string& section : ini.SectionNames()) {
        if (++rounds > 8) break;
        auto entries = ini.SectionEntries(section);
        for (std::size_t i = 0; i < entries.size() && i < 4; ++i) {
            const std::string& key = entries[i].first;
            const std::string value = ini.ReadString(section, key, "");
            (void)ini.ReadInt(section, key, 0);
            if (!ini.WriteString(section, key, value + "x")) continue;
            (void)ini.HasKey(section, key);
            ini.DeleteKey(section, key);
        }
        ini.WriteInt(section, "FuzzKey", 7);
        if (ini.ReadInt(section, "FuzzKey", 0) != 7 && !section.empty() &&
            section.find_first_of("[]\r\n") == std::string::npos &&
            section.front() != ' ' && section.back() != ' ')
            fuzz_support::Fail("a key written into a listed section does not read back");
        ini.DeleteSection(section);
    }
    fuzz_support::Boxes().Clear();
    return 0;
}
