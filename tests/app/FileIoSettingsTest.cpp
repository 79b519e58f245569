/*
 * Checks the limits on recording lengths and sizes in two forms: a check that returns a message
 * for values entered in the dialog, and functions that silently pull a value into range. The
 * tables probe each limit at its edge and one step beyond. The last test builds a main frame and
 * feeds its starting options back through the dialog's check, so defaults and limits cannot drift
 * apart unnoticed.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <string>

#include "app/FileIoSettings.h"
#include "app/FrameFixture.h"
#include "support/FrameRecordsAccess.h"

namespace {

// The order of checks is buffer, RAM, disk, and the first failure wins: 0, 0, 0 reports only the
// buffer, and 4, 3601, 2001 only the RAM time. An empty string means that all three are accepted.
TEST(FileIoLimitsTest, FirstValueOutOfRangeIsReported) {
    const struct {
        int32_t bufferSecs, ramSecs, diskMb;
        const char* message;
    } cases[] = {
        {4, 4, 1, ""},
        {60, 3600, 2000, ""},
        {3, 3600, 2000, "Real Time Data buffer length must be at least 4 seconds."},
        {0, 0, 0, "Real Time Data buffer length must be at least 4 seconds."},
        {4, 3, 1, "The RAM recording time must be at least 4 seconds."},
        {4, 3601, 1, "The RAM recording time must be less than 3600 seconds."},
        {4, 4, 0, "The Hard Disk recording size must be at least 1 MB"},
        {4, 4, 2001, "The Hard Disk recording size cannot be greater than 2,000 MB (2GB)"},
        {4, 3601, 2001, "The RAM recording time must be less than 3600 seconds."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bufferSecs) + " " + std::to_string(c.ramSecs) + " " + std::to_string(c.diskMb));
        EXPECT_EQ(CheckFileIoLimits(c.bufferSecs, c.ramSecs, c.diskMb), c.message);
    }
}

// Taken as unsigned, -1 is 4294967295 and so ends at the upper limit of 2000000000, not at the
// lower one.
TEST(FileIoLimitsTest, DiskRecordingSizeIsClampedAsUnsigned) {
    const struct {
        uint32_t in;
        int32_t out;
    } cases[] = {
        {500, 1000000},
        {0, 1000000},
        {999999, 1000000},
        {1000000, 1000000},
        {1500000000, 1500000000},
        {2000000000, 2000000000},
        {2000000001, 2000000000},
        {3000000000u, 2000000000},
        {static_cast<uint32_t>(-1), 2000000000},  // a negative value in the ini file
    };
    for (const auto& c : cases) EXPECT_EQ(ClampDiskRecordingSize(c.in), c.out) << c.in;
}

// Both lengths are raised to at least 4 seconds, but only the RAM time has a ceiling: 3601 becomes
// 3600 there and stays 3601 as a buffer length.
TEST(FileIoLimitsTest, RecordingLengthsAreHeldToTheDialogsLimits) {
    const struct {
        int32_t in, ram, buffer;
    } cases[] = {
        {-2147483647 - 1, 4, 4},
        {-5, 4, 4},
        {0, 4, 4},
        {3, 4, 4},
        {4, 4, 4},
        {60, 60, 60},
        {3600, 3600, 3600},
        {3601, 3600, 3601},
        {100000, 3600, 100000},
        {2147483647, 3600, 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeldRamRecordingSecs(c.in), c.ram) << c.in;
        EXPECT_EQ(HeldRealTimeBufferSecs(c.in), c.buffer) << c.in;
    }
}

using FileIoConstructionTest = FrameFixture;

TEST_F(FileIoConstructionTest, FrameStartsWithTheFirstStartOptions) {
    CMainFrame frame;
    const FileIoSettings& io = RecordsOf(frame).m_FileIo;
    EXPECT_EQ(io.WaveFileMode, kWaveFileOnDisk);
    EXPECT_EQ(io.MaxRamRecordingTimeSecs, 3600);
    EXPECT_EQ(io.RealTimeWaveBufferLengthSecs, 60);
    EXPECT_EQ(io.MaxDiskRecordingSizeBytes, 2000000000);
    EXPECT_EQ(io.AutoReopenOnLaunch, 1);
    EXPECT_EQ(io.ApplyTimeStampToPlots, 0);
    EXPECT_EQ(io.PromptMetadataOnSave, 0);
    // The first-start options are themselves within the dialog's limits.
    EXPECT_EQ(CheckFileIoLimits(io.RealTimeWaveBufferLengthSecs, io.MaxRamRecordingTimeSecs,
                                static_cast<int32_t>(io.MaxDiskRecordingSizeBytes / kBytesPerRecordingMb)),
              "");
}

}  // namespace
