// Feeds arbitrary bytes to the report-descriptor parser as a device's report descriptor. Every
// declared length must come out within the id byte plus 0xFFFF, and nothing may be read past
// the given bytes (the parse gets an exact-size copy, so the sanitizer sees any overrun).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/hid/HidReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> descriptor(data, data + size);
    platform::HidReportLayout layout = platform::ParseHidReportDescriptor(descriptor.data(), descriptor.size());
    // A declared report always has its id byte on top of at least one data byte.
    for (uint16_t length : {layout.lengths.input, layout.lengths.output, layout.lengths.feature})
        if (length == 1) std::abort();
    return 0;
}
