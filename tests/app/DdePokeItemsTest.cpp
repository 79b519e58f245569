// The poke items on a Real Time frame: a poked time series analysed as the newest block, a
// calibration block taken into both channels, and sample frames as a new current wave; the
// refusals of each, and the message of a copy that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CalibrationRatio.h"
#include "app/WaveCommandFixture.h"
#include "automation/DdeItemNames.h"
#include "platform/core/ZeroedMemory.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/CalibrationBlock.h"
#include "wavedata/TSampleBlock.h"

namespace {

// Both codes are bits of a DDE acknowledgement. A poke therefore has three answers here: taken,
// busy because of the operating mode, and a plain 0 for an item or data that is refused.
constexpr uint32_t kTaken = 0x8000;
constexpr uint32_t kBusy = 0x4000;

using Bytes = std::vector<uint8_t>;

// 16-bit little-endian values: `count` frames of one tone a channel, interleaved when
// `rightHz` is given.
Bytes ToneValues(uint32_t count, double leftHz, std::optional<double> rightHz) {
    Bytes bytes;
    auto put = [&](double v) {
        // A scale of 16000 keeps a full tone well inside the 16-bit range, so the cast cannot
        // wrap.
        const int16_t s = int16_t(std::lround(v * 16000.0));
        bytes.push_back(uint8_t(s & 0xff));
        // The value is made unsigned before the shift so that the high byte comes out whole: -2 is
        // 0xFFFE and goes out as FE FF.
        bytes.push_back(uint8_t((uint16_t(s) >> 8) & 0xff));
    };
    for (uint32_t i = 0; i < count; ++i) {
        // At 48000 Hz and 8192 points a bin is 5.859375 Hz wide, so 750 Hz falls exactly on bin
        // 128 and 3000 Hz on bin 512.
        put(std::sin(2.0 * M_PI * leftHz * i / 48000.0));
        if (rightHz) put(std::sin(2.0 * M_PI * *rightHz * i / 48000.0));
    }
    return bytes;
}

// Holds a Real Time frame with a two-channel, 16-bit chain of 8192 points. The tests poke through
// the frame, then read the outcome from its records, its request items and the count of posts.
class DdePokeItemsTest : public WaveCommandFixture {
protected:
    void SetUp() override {
        WaveCommandFixture::SetUp();
        RecordsOf(*frame).m_OperatingMode = kModeRealTime;
        FftSettings& fft = RecordsOf(*frame).m_FftSettings;
        fft.Format = wavetest::Format(48000, 2, 2);
        fft.FFTsize = 8192;
        fft.DecimationRatio = 1;
        fft.AverageBlocks = 1;
        fft.ChannelProcessing = 2;
        // The chain is built after the settings are filled in, since it takes its shape from them.
        // The second block must exist because the tests read the right channel from it.
        frame->SetupProcessingChain();
        ASSERT_NE(RecordsOf(*frame).m_Chain.Block(1), nullptr);
        RecordsOf(*frame).m_DdeServer.AfterPostAll = [this] { ++posts; };
    }
    uint32_t Poke(const char* item, std::optional<Bytes> data) { return frame->OnDdePoke(data, item); }
    // Item 0 answers with the peak frequency of each channel, parted by a tab. A missing answer
    // becomes "none", so the comparison fails with a readable text.
    std::string Peak() { return frame->OnDdeRequest(0).value_or("none"); }

    int posts = 0;
};

TEST_F(DdePokeItemsTest, TimeSeriesIsAnalysedAsTheNewestBlock) {
    // Interleaved: twice the FFT size of values.
    EXPECT_EQ(Poke("TimeSeriesData", ToneValues(8192, 750.0, 3000.0)), kTaken);
    EXPECT_EQ(Peak(), "750.000000\t3000.000000");
    EXPECT_EQ(posts, 1);
    // The poked block is analysed without a run being started.
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);

    // One FFT size of values: the left block takes all of them, the right one each next value.
    Bytes values(8192 * 2);
    for (int i = 0; i < 8192; ++i) {
        // The ramp goes from -9000 to 15573, inside 16 bits, and repeats no value, so a shift by
        // one sample shows at once.
        const int16_t v = int16_t(i * 3 - 9000);
        std::memcpy(&values[size_t(i) * 2], &v, 2);
    }
    // The item is found whatever the case of its letters.
    EXPECT_EQ(Poke("timeseriesdata", values), kTaken);
    const TSampleBlock* left = RecordsOf(*frame).m_Chain.Block(0);
    const TSampleBlock* right = RecordsOf(*frame).m_Chain.Block(1);
    for (uint32_t i = 0; i < 8192; ++i) {
        ASSERT_EQ(left->ReadSample(i, false), float(int(i) * 3 - 9000)) << i;
        // Left sample 0 is -9000 and right sample 0 is -8997, the value after it. The last right
        // sample has no value after it and reads as 0.
        ASSERT_EQ(right->ReadSample(i, false), i + 1 < 8192 ? float(int(i + 1) * 3 - 9000) : 0.0f) << i;
    }

    // A run going on is stopped and stays stopped; the block is posted once.
    posts = 0;
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    EXPECT_EQ(Poke("TimeSeriesData", ToneValues(8192, 3000.0, 750.0)), kTaken);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(posts, 1);
    // The tones are swapped against the first poke, so an answer left over from the old block
    // would fail here.
    EXPECT_EQ(Peak(), "3000.000000\t750.000000");
}

TEST_F(DdePokeItemsTest, EachStoredSampleFormTakesThePokedValueUnscaled) {
    // A poked value is 16 bits wide whatever form the block stores. For example, -2 in a 24-bit
    // block must read back as -2, not as the -512 that a shift into the upper bytes would give.
    struct Case {
        unsigned bytes;
        bool isFloat;
        int16_t value;
        float stored;  // raw − zero level as the block reads it
    } cases[] = {
        {2, false, -1234, -1234.0f},   {3, false, -2, -2.0f}, {3, false, 32767, 32767.0f},
        {4, false, -32768, -32768.0f}, {4, true, -5, -5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        RecordsOf(*frame).m_FftSettings.Format = wavetest::Format(48000, 1, c.bytes, c.isFloat);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = 0;
        frame->SetupProcessingChain();
        // Two values, far fewer than a block: a zero, then the value of the case. Sample 2 lies
        // past the poked data and must read as 0.
        Bytes data(4);
        std::memcpy(&data[2], &c.value, 2);
        ASSERT_EQ(Poke("TimeSeriesData", data), kTaken);
        EXPECT_EQ(RecordsOf(*frame).m_Chain.Block(0)->ReadSample(0, false), 0.0f);
        EXPECT_EQ(RecordsOf(*frame).m_Chain.Block(0)->ReadSample(1, false), c.stored);
        EXPECT_EQ(RecordsOf(*frame).m_Chain.Block(0)->ReadSample(2, false), 0.0f);
    }
}

TEST_F(DdePokeItemsTest, RefusedPokesChangeNothing) {
    const CalibrationSettings before = RecordsOf(*frame).m_Calibration[0];
    struct Case {
        const char* what;
        const char* item;
        std::optional<Bytes> data;
        int16_t mode;
        uint32_t code;
    } cases[] = {
        {"time series outside Real Time", "TimeSeriesData", ToneValues(8192, 750.0, 3000.0), kModePostProcess, kBusy},
        {"calibration outside Real Time", "CalibrationData", Bytes(2048), kModePostProcess, kBusy},
        {"wave outside Real Time", "WaveData", Bytes(400), kModeRecorder, kBusy},
        {"no data", "TimeSeriesData", std::nullopt, kModeRealTime, 0},
        {"one byte", "TimeSeriesData", Bytes(1), kModeRealTime, 0},
        {"a calibration block short of a byte", "CalibrationData", Bytes(2047), kModeRealTime, 0},
        {"an empty wave", "WaveData", Bytes(), kModeRealTime, 0},
        {"a request item", "Spectrum", Bytes(2048), kModeRealTime, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is set for each row, so no row depends on the one before. A wrong mode answers
        // busy; in Real Time the item and its data decide, and a refusal is 0.
        RecordsOf(*frame).m_OperatingMode = c.mode;
        EXPECT_EQ(Poke(c.item, c.data), c.code);
        EXPECT_EQ(posts, 0);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
        // The record is compared byte for byte, so a change to a single field is noticed.
        EXPECT_EQ(std::memcmp(&RecordsOf(*frame).m_Calibration[0], &before, sizeof before), 0);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DdePokeItemsTest, CalibrationBlockBecomesBothChannelsRecords) {
    CalibrationBlock block{};
    block.Left = CalibrationSettings::Defaults(0);
    block.Right = CalibrationSettings::Defaults(1);
    block.Left.IsEnabled = 1;
    block.Left.CalRatio = 123.0f;  // recomputed from the record's levels
    // The name is filled to its last byte with no terminator. Of its 40 letters 39 remain once the
    // last byte has been made a zero.
    std::memset(block.Right.ChannelName, 'A', sizeof block.Right.ChannelName);
    Bytes data(sizeof block);
    std::memcpy(data.data(), &block, sizeof block);
    ASSERT_EQ(Poke("CalibrationData", data), kTaken);

    CalibrationSettings left = block.Left;
    // The expected record goes through the ratio calculation too, so the whole record can be
    // compared and not just the ratio.
    ComputeCalibrationRatio(left, -1);
    EXPECT_EQ(std::memcmp(&RecordsOf(*frame).m_Calibration[0], &left, sizeof left), 0);
    EXPECT_NE(RecordsOf(*frame).m_Calibration[0].CalRatio, 123.0f);
    // The name the client did not end is ended at its last byte.
    EXPECT_EQ(std::string(RecordsOf(*frame).m_Calibration[1].ChannelName), std::string(39, 'A'));
    // The chain is built anew with the new calibration.
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Block(0)->m_Calibration.IsEnabled, 1);
}

TEST_F(DdePokeItemsTest, WaveDataBecomesAnUnnamedWaveOfWholeFrames) {
    // The frames are the 96000 bytes divided by channels times bytes a sample: 96000 / 4 = 24000,
    // 96000 / 2 = 48000 and 96000 / 3 = 32000.
    struct Case {
        unsigned channels;
        unsigned bytes;
        int mode;
        uint32_t frames;
    } cases[] = {
        {2, 2, kWaveFileInRam, 24000},
        {2, 1, kWaveFileInRam, 48000},
        {1, 3, kWaveFileInRam, 32000},
        {2, 2, kWaveFileOnDisk, 24000},
    };
    Bytes data(96000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels of " + std::to_string(c.bytes) + " bytes");
        RecordsOf(*frame).m_FftSettings.Format = wavetest::Format(48000, c.channels, c.bytes);
        RecordsOf(*frame).m_FileIo.WaveFileMode = c.mode;
        ASSERT_EQ(Poke("WaveData", data), kTaken);
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), c.frames);
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetChannels(), c.channels);
        // The last frame's first sample is the poked one.
        const uint8_t* p = &data[size_t(c.frames - 1) * c.channels * c.bytes];
        // One byte is read unsigned, two bytes as a signed value. Three bytes are moved to the top
        // of 32 bits and back down to spread the sign: FE FF FF becomes 0xFFFFFE00 and then -2.
        const double expected = c.bytes == 1   ? double(p[0])
                                : c.bytes == 2 ? double(int16_t(p[0] | p[1] << 8))
                                               : double(int32_t(uint32_t(p[0] | p[1] << 8 | p[2] << 16) << 8) >> 8);
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->ReadSample(c.frames - 1, 0, false), float(expected));
    }
    // With the real-time buffer switched off the poke is still answered as taken, but the frame
    // ends up with no wave, not even that of the last case.
    RecordsOf(*frame).m_FileIo.RealTimeWaveBufferEnableFlag = 0;
    EXPECT_EQ(Poke("WaveData", data), kTaken);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
}

TEST_F(DdePokeItemsTest, ACopyThatCannotBeMadeIsToldAndNothingIsTaken) {
    struct Case {
        const char* item;
        Bytes data;
        const char* text;
    } cases[] = {
        {"TimeSeriesData", ToneValues(8192, 750.0, 3000.0), "DDE-Poke OUT_OF_MEMORY"},
        {"CalibrationData", Bytes(2048), "DDE-PokeCalData OUT_OF_MEMORY"},
        {"WaveData", Bytes(4000), "DDE-PokeWaveData OUT_OF_MEMORY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        boxes.Clear();
        // The failure is set just before the poke and lifted right after it, so the checks below
        // run with allocation working again.
        platform::FailAllocationAfter(1);
        EXPECT_EQ(Poke(c.item, c.data), 0u);
        platform::FailAllocationAfter(0);
        // The boxes were cleared for this case, so the count of one belongs to this poke alone.
        ASSERT_EQ(boxes.Count(), 1u);
        const platform::MessageBoxRequest box = boxes.Boxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.buttons, platform::MessageBoxButtons::Ok);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_EQ(posts, 0);
    }
}

}  // namespace
