// A damaged or hand-edited configuration file read into a frame, written back and read again.
// The second write must give the same text as the first: whatever the reader accepted, it
// keeps, and nothing it read leaves the frame in a state it cannot write.
#include "FuzzFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz_support::WriteInput("input.cfg", data, size);
    fuzz_support::CheckRoundTrip(input, "cfg", &CMainFrame::ReadConfigFile, &CMainFrame::WriteConfigFile);
    fuzz_support::Boxes().Clear();
    return 0;
}
