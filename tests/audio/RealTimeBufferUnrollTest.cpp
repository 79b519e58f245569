/*
 * Checks that a wave file written in laps is copied out as a linear one, oldest frame first, in
 * memory and in file mode. RunBuffer builds the wrapped source from numbered frames; Channel reads
 * a result back and Numbers gives the sequence it must equal. Both tests also look at the source
 * afterwards, since unrolling must not disturb it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/RealTimeBufferUnroll.h"
#include "audio/RingTestSupport.h"
#include "platform/core/ZeroedMemory.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "wavedata/TWaveFile.h"

namespace {

// A buffer of `capacity` frames as a run leaves it: frames 0 … wrap − 1 of the first lap, then
// frames from 0 again up to `position`; each frame holds its number in the run.
std::unique_ptr<TWaveFile> RunBuffer(uint32_t capacity, uint32_t wrap, uint32_t position, const std::string& folder) {
    TWaveFormat format;
    format.Set(8000, 2, 3, false);
    auto buffer = std::make_unique<TWaveFile>(capacity, format, folder);
    const auto first = ring_test::NumberedFrames(0, wrap, format);
    // The length is in bytes: 900 frames of two 3-byte samples make 5400.
    EXPECT_TRUE(buffer->AppendNext(first.data(), uint32_t(first.size())));
    // Back to frame 0, so the second lap overwrites the start of the first and leaves the rest in
    // place.
    buffer->Rewind();
    if (position > 0) {
        const auto second = ring_test::NumberedFrames(wrap, position, format);
        EXPECT_TRUE(buffer->AppendNext(second.data(), uint32_t(second.size())));
    }
    return buffer;
}

// Covers the file's whole length, so a result with surplus frames fails as well.
std::vector<float> Channel(const TWaveFile& wave, int channel) {
    std::vector<float> values;
    for (uint32_t f = 0; f < wave.GetLength(); ++f) values.push_back(wave.ReadSample(f, channel, false));
    return values;
}

std::vector<float> Numbers(uint32_t first, uint32_t count) {
    std::vector<float> values;
    for (uint32_t k = first; k < first + count; ++k) values.push_back(float(k));
    return values;
}

// With wrap 900 and position 300, frames 0 to 299 hold 900 to 1199 and 300 to 899 keep their
// first-lap numbers, so the result runs from 300 to 1199. At position 950 the second lap has
// overwritten the whole first one, and just its own 950 frames remain, 900 to 1849.
TEST(RealTimeBufferUnrollTest, GivesEveryFrameOfTheLastLapsInTimeOrder) {
    testing_support::TestTempDir dir;
    const struct {
        const char* name;
        uint32_t wrap, position;
        uint32_t first, count;  // the run's frames the file holds
    } cases[] = {
        {"part-way through the second lap", 900, 300, 300, 900},
        {"just wrapped", 900, 0, 0, 900},
        {"one frame into the second lap", 900, 1, 1, 900},
        {"one frame before the wrap point", 900, 899, 899, 900},
        {"past the wrap point again", 900, 950, 900, 950},
    };
    for (const int mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == TWaveFile::kFileMode ? ", file mode" : ""));
            auto buffer = RunBuffer(1000, c.wrap, c.position, dir.Path().string());
            uint32_t copied = 0;
            auto linear = UnrollRealTimeBuffer(*buffer, c.wrap, mode, dir.Path().string(), &copied);
            ASSERT_NE(linear, nullptr);
            EXPECT_EQ(linear->m_Mode, mode);
            EXPECT_EQ(copied, c.count);
            EXPECT_EQ(Channel(*linear, 0), Numbers(c.first, c.count));
            EXPECT_EQ(Channel(*linear, 1), Numbers(c.first, c.count));
            EXPECT_EQ(linear->GetPosition(), 0u);
            EXPECT_EQ(buffer->GetPosition(), c.position);  // the buffer is left as it was
        }
    }
}

TEST(RealTimeBufferUnrollTest, FileThatCannotBeMadeLeavesNothingAndTheBufferWhole) {
    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto buffer = RunBuffer(1000, 900, 300, dir.Path().string());
    // Set after RunBuffer, so the source gets its memory and the failure hits the linear copy.
    platform::FailAllocationAfter(1);
    EXPECT_EQ(UnrollRealTimeBuffer(*buffer, 900, TWaveFile::kMemoryMode, dir.Path().string()), nullptr);
    platform::FailAllocationAfter(0);
    EXPECT_EQ(buffer->GetPosition(), 300u);
    // The last frame of the second lap, 900 + 299.
    EXPECT_EQ(buffer->ReadSample(299, 0, false), 1199.0f);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
