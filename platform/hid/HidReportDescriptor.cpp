/*
 * Walks a HID report descriptor item by item and works out the longest input, output and feature
 * report. Global items set the current size, count and report id; each input, output or feature
 * item then adds size times count bits to the total of that id. The totals become byte lengths at
 * the end.
 */
#include "platform/hid/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform {

namespace {

// These values stay in force from one main item to the next until another global item changes
// them; push and pop save and restore all three together.
struct GlobalState {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

uint16_t ReportBytes(const std::map<uint32_t, uint64_t>& bitsById) {
    uint64_t longest = 0;
    for (const auto& [id, bits] : bitsById) longest = std::max(longest, bits);
    if (longest == 0) return 0;
    // Rounds up to whole bytes and adds the id byte, also for devices without ids: 64 fields of 8
    // bits are 512 bits, giving 64 + 1 = 65.
    uint64_t bytes = (longest + 7) / 8 + 1;
    return static_cast<uint16_t>(std::min<uint64_t>(bytes, 0xFFFF));
}

}  // namespace

HidReportLayout ParseHidReportDescriptor(const uint8_t* descriptor, size_t size) {
    HidReportLayout layout;
    GlobalState global;
    std::vector<GlobalState> stack;
    std::map<uint32_t, uint64_t> inputBits, outputBits, featureBits;

    size_t at = 0;
    while (at < size) {
        uint8_t prefix = descriptor[at];
        if (prefix == 0xFE) {  // long item: size byte, tag byte, data
            if (at + 1 >= size) break;
            at += 3 + descriptor[at + 1];
            continue;
        }
        size_t dataSize = prefix & 3;
        // The two size bits code 0, 1, 2 or 4 data bytes.
        if (dataSize == 3) dataSize = 4;
        // An item cut off by the end of the data stops the walk; the bits counted so far still
        // stand.
        if (at + 1 + dataSize > size) break;
        uint32_t value = 0;
        // Data is little-endian: the bytes 00 01 give 256.
        for (size_t i = 0; i < dataSize; ++i) value |= uint32_t(descriptor[at + 1 + i]) << (8 * i);
        int type = (prefix >> 2) & 3;
        int tag = prefix >> 4;
        at += 1 + dataSize;

        if (type == 0) {  // main items
            // Widened first, since the product of two 32-bit values can exceed 32 bits.
            uint64_t bits = uint64_t(global.reportSize) * global.reportCount;
            if (tag == 8)
                inputBits[global.reportId] += bits;
            else if (tag == 9)
                outputBits[global.reportId] += bits;
            else if (tag == 11)
                featureBits[global.reportId] += bits;
        } else if (type == 1) {  // global items
            switch (tag) {
            case 7: global.reportSize = value; break;
            case 8:
                global.reportId = value;
                layout.usesReportIds = true;
                break;
            case 9: global.reportCount = value; break;
            case 10: stack.push_back(global); break;
            case 11:
                // A pop without a matching push is ignored and leaves the current values.
                if (!stack.empty()) {
                    global = stack.back();
                    stack.pop_back();
                }
                break;
            default: break;
            }
        }
    }
    layout.lengths.input = ReportBytes(inputBits);
    layout.lengths.output = ReportBytes(outputBits);
    layout.lengths.feature = ReportBytes(featureBits);
    return layout;
}

}  // namespace platform
