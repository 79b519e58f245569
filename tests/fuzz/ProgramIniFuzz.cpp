// A damaged or hand-edited program ini file, in memory: read into a frame, its keys written and
// read again (the second text must match the first), and every section and key of it read,
// rewritten and deleted through the ini document.
#include "FuzzFrame.h"
#include "platform/core/IniDocument.h"

namespace {

// The frame's keys, as a first write into a new file holds them.
std::string KeysText(const CMainFrame& frame) {
    platform::IniDocument ini;
    for (const platform::IniEntry& entry : frame.ProgramIniEntries()) ini.SetEntry(entry);
    return ini.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMainFrame& frame = fuzz_support::Frame();
    const std::string input(reinterpret_cast<const char*>(data), size);
    frame.ApplyProgramIni(platform::IniDocument(input), "fuzz.ini");
    const std::string first = KeysText(frame);
    frame.ApplyProgramIni(platform::IniDocument(first), "fuzz.ini");
    if (KeysText(frame) != first) fuzz_support::Fail("a program ini read back from its own keys differs");

    // The document on the damaged text itself: what it lists it can read, rewrite and delete.
    platform::IniDocument ini(input);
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
        if (platform::IniDocument(ini.Text()).Text() != ini.Text()) fuzz_support::Fail("a text does not read back");
        ini.DeleteSection(section);
    }
    fuzz_support::Boxes().Clear();
    return 0;
}
