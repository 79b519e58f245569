// A damaged or hand-edited configuration file read into a frame, written back and read again,
// all in memory. The second text must be the same as the first: whatever the reader accepted,
// it keeps, and nothing it read leaves the frame in a state it cannot write.
//
// The first byte chooses how the rest is read. Bit 0: the macro processor is open and running
// a macro, so the macro options are kept. Bit 1: the rest goes in front of a whole file as the
// frame writes it at a first start, so that damaged lines meet every section and key of the
// views, utilities, logging, macro and generator (the first section of a name wins, and keys
// the damaged part lacks fall back to its section's defaults). Without bit 1 the rest is the
// whole file.
#include "FuzzFrame.h"
#include "app/ConfigFile.h"
#include "automation/TMacro.h"

namespace {

// The text of `text` read into the frame and written again; a text that is no configuration
// leaves the frame as it was and gives the frame's text as it stands.
std::string ReadAndWrite(CMainFrame& frame, const std::string& text) {
    std::vector<ConfigRow> rows;
    if (!ParseConfigRows(text, rows)) fuzz_support::Fail("the rows of a text in memory could not be made");
    if (frame.IsConfiguration(rows)) frame.ApplyConfigRows(rows, "fuzz.cfg");
    return frame.ConfigFileText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TMacro macro;
    CMainFrame& frame = fuzz_support::Frame();
    // The frame as a started program has it, having read a configuration once (reading fills in
    // what a first start leaves empty, such as the macro output name), before any input.
    static const std::string whole = ReadAndWrite(frame, frame.ConfigFileText());
    const uint8_t mode = size > 0 ? data[0] : 0;
    std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    if (mode & 2) text += "\r\n" + whole;
    macro.m_bRunning = mode & 1;
    frame.m_pMacro = &macro;

    const std::string first = ReadAndWrite(frame, text);
    const std::string second = ReadAndWrite(frame, first);
    fuzz_support::ExpectSameText(first, second, "a configuration read back from its own text differs");
    frame.m_pMacro = nullptr;
    fuzz_support::Boxes().Clear();
    return 0;
}
