// A damaged placement text: scanned, corrected for a desktop, formatted and scanned again.
// A corrected placement keeps every coordinate on the desktop side of zero, and the text it
// formats to reads back as the same placement.
#include <string_view>

#include "TextFuzzSupport.h"
#include "app/WindowPlacementText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    // The first bytes choose the desktop and whether the main frame is minimised.
    platform::ScreenSize desktop{int(data[0]) * 16 + data[1], int(data[2]) * 16 + data[3]};
    const bool minimized = (data[4] & 1) != 0;
    std::string_view text(reinterpret_cast<const char*>(data + 5), size - 5);

    platform::WindowPlacement placement;
    if (!ScanWindowPlacement(text, placement)) return 0;
    CorrectWindowPlacement(placement, desktop, minimized);
    const int coordinates[] = {placement.minPosition.x,        placement.minPosition.y,
                               placement.maxPosition.x,        placement.maxPosition.y,
                               placement.normalPosition.left,  placement.normalPosition.top,
                               placement.normalPosition.right, placement.normalPosition.bottom};
    for (int c : coordinates)
        if (c < 0) fuzz_support::Fail("a corrected coordinate is negative");
    if (placement.normalPosition.left > desktop.width || placement.normalPosition.top > desktop.height)
        fuzz_support::Fail("a corrected window starts beyond the desktop");

    const std::string formatted = FormatWindowPlacement(placement);
    if (formatted.size() >= kPlacementTextChars) fuzz_support::Fail("a placement text overflows its field");
    platform::WindowPlacement again;
    if (!ScanWindowPlacement(formatted, again) || FormatWindowPlacement(again) != formatted)
        fuzz_support::Fail("a formatted placement does not read back");
    return 0;
}
