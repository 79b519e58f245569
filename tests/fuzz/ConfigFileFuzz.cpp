// A damaged or hand-edited configuration file read into a frame, written back and read again.
// The second write must give the same text as the first: whatever the reader accepted, it
// keeps, and nothing it read leaves the frame in a state it cannot write.
//
// The first byte chooses how the rest is read. Bit 0: the macro processor is open and running
// a macro, so the macro options are kept. Bit 1: the rest goes in front of a whole file as the
// frame writes it at a first start, so that damaged lines meet every section and key of the
// views, utilities, logging, macro and generator (the first section of a name wins, and keys
// the damaged part lacks fall back to its section's defaults). Without bit 1 the rest is the
// whole file.
#include "FuzzFrame.h"
#include "automation/TMacro.h"

namespace {

const std::string& FirstStartFile() {
    static const std::string text = [] {
        const std::string path = fuzz_support::Folder().File("first-start.cfg");
        fuzz_support::Frame().WriteConfigFile(path);  // before any input has changed the frame
        return fuzz_support::ReadAll(path);
    }();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TMacro macro;
    const std::string& whole = FirstStartFile();
    CMainFrame& frame = fuzz_support::Frame();
    const uint8_t mode = size > 0 ? data[0] : 0;
    std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    if (mode & 2) text += "\r\n" + whole;
    macro.m_bRunning = mode & 1;
    frame.m_pMacro = &macro;

    const std::string input = fuzz_support::WriteInput(
        "input.cfg", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    fuzz_support::CheckRoundTrip(input, "cfg", &CMainFrame::ReadConfigFile, &CMainFrame::WriteConfigFile);
    frame.m_pMacro = nullptr;
    fuzz_support::Boxes().Clear();
    return 0;
}
