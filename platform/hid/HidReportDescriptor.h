#pragma once
// The report lengths a HID report descriptor declares, as the report-id-inclusive byte counts
// that the link works with: for each of input, output and feature, one byte for the report id
// plus the longest report of that kind. Pure code.
#include <cstddef>
#include <cstdint>

#include "platform/hid/HidBackend.h"

namespace platform {

struct HidReportLayout {
    HidReportLengths lengths;
    bool usesReportIds = false;  // reads on hidraw carry the id byte only when this is set
};

// Parses `size` bytes of a report descriptor. Unknown items are skipped; a truncated item ends
// the parse with what was gathered so far.
HidReportLayout ParseHidReportDescriptor(const uint8_t* descriptor, size_t size);

}  // namespace platform
