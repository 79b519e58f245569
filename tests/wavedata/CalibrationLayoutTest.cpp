// The calibration record and block are stored as raw bytes in wave files and exchanged with
// other programs: check the bytes themselves, not just the compiler's idea of the offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wavedata/CalibrationBlock.h"

namespace {

std::vector<uint8_t> Bytes(const void* p, size_t offset, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p) + offset;
    return std::vector<uint8_t>(b, b + n);
}

CalibrationSettings Sample(const char* name) {
    CalibrationSettings cal{};
    cal.IsEnabled = 1;
    cal.RefLevel = 1.0f;
    cal.RefType = 1;
    cal.RefUnits = 8;
    std::strcpy(cal.LabelLinear, "Pascals rms");
    std::strcpy(cal.LabelLog, "dB SPL rms");
    cal.LabelType = 2;
    cal.PctFullScale = 0.5f;
    cal.CalRatio = -2.0f;
    cal.ConversionType = 3;
    cal.IntegrationType = 1;
    std::strcpy(cal.ChannelName, name);
    cal.CalCreateMode = 2;
    cal.TransducerSensitivityVolts = 0.05f;
    cal.DAQVoltageRange = 10.0f;
    cal.CalVersion = 5100;
    return cal;
}

TEST(CalibrationLayout, RecordFieldsSitAtTheirByteOffsetsLittleEndian) {
    const CalibrationSettings cal = Sample("Left");
    const struct {
        size_t offset;
        std::vector<uint8_t> bytes;
    } fields[] = {
        {0, {1, 0, 0, 0}},
        {4, {0x00, 0x00, 0x80, 0x3F}},  // 1.0f
        {8, {1, 0, 0, 0}},
        {12, {8, 0, 0, 0}},
        {16, {'P', 'a', 's'}},
        {76, {'d', 'B', ' '}},
        {136, {2, 0, 0, 0}},
        {140, {0x00, 0x00, 0x00, 0x3F}},  // 0.5f
        {144, {0x00, 0x00, 0x00, 0xC0}},  // -2.0f
        {148, {3, 0, 0, 0}},
        {152, {1, 0, 0, 0}},
        {156, {'L', 'e', 'f', 't', 0}},
        {468, {2, 0}},
        {470, {0xCD, 0xCC, 0x4C, 0x3D}},  // 0.05f, unaligned
        {474, {0x00, 0x00, 0x20, 0x41}},  // 10.0f, unaligned
        {478, {0xEC, 0x13}},              // 5100
    };
    for (const auto& f : fields) EXPECT_EQ(Bytes(&cal, f.offset, f.bytes.size()), f.bytes) << "offset " << f.offset;
    // Value-initialised records have zero reserved bytes, which travel with the record.
    EXPECT_EQ(Bytes(&cal, 196, 272), std::vector<uint8_t>(272, 0));
    EXPECT_EQ(Bytes(&cal, 480, 154), std::vector<uint8_t>(154, 0));
}

TEST(CalibrationLayout, BlockHoldsTextLeftRightAndZeros) {
    CalibrationBlock block{};
    std::strcpy(block.Text, "note");
    block.Left = Sample("Left");
    block.Right = Sample("Right");
    block.Right.Reserved2[153] = 0x5A;  // copied along, never interpreted
    uint8_t raw[2048];
    std::memcpy(raw, &block, sizeof raw);
    EXPECT_EQ(Bytes(raw, 0, 5), (std::vector<uint8_t>{'n', 'o', 't', 'e', 0}));
    EXPECT_EQ(Bytes(raw, 260, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(Bytes(raw, 260 + 156, 5), (std::vector<uint8_t>{'L', 'e', 'f', 't', 0}));
    EXPECT_EQ(Bytes(raw, 894 + 156, 6), (std::vector<uint8_t>{'R', 'i', 'g', 'h', 't', 0}));
    EXPECT_EQ(Bytes(raw, 894 + 478, 2), (std::vector<uint8_t>{0xEC, 0x13}));
    EXPECT_EQ(raw[1527], 0x5A);
    EXPECT_EQ(Bytes(raw, 1528, 520), std::vector<uint8_t>(520, 0));
    // And back: a block read from bytes gives the same records.
    CalibrationBlock back;
    std::memcpy(&back, raw, sizeof back);
    EXPECT_EQ(std::memcmp(&back, &block, sizeof back), 0);
    EXPECT_FLOAT_EQ(back.Right.DAQVoltageRange, 10.0f);
    EXPECT_STREQ(back.Right.ChannelName, "Right");
}

}  // namespace
