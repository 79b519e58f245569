#pragma once
// The data-logging settings kept in CMainFrame: the shared options, saved in [Logging], and
// one channel record each, saved in [LoggingOpts_0] and [LoggingOpts_1].
#include <cstdint>

inline constexpr int kDataLogItems = 56;

struct DataLogChannelSettings {
    uint8_t Enable = 0;
    uint8_t Items[kDataLogItems] = {};  // DataItem_0 to DataItem_55
    uint8_t IntervalFlag = 0;
    float IntervalSecs = 0.0f;
    uint8_t bResetAverage = 0;
    uint8_t bResetPeakHold = 0;
    uint8_t bApplyThreshold = 0;
    int32_t ThresholdType = 0;  // index of the item whose value is tested
    float ThresholdLevel = 0.0f;
    char LogFileName[260] = {};

    bool operator==(const DataLogChannelSettings&) const = default;
};

struct DataLogSettings {
    uint8_t Enable = 0;
    int32_t FilenameFormat = 0;  // 0 channel name, 1 with date and time, 2 user specified
    uint8_t OverwriteFlag = 0;
    uint8_t IncludeHeaderFlag = 0;
    uint8_t IncludeTimeStampFlag = 0;
    char LogViewerProgram[260] = {};
    DataLogChannelSettings Channels[2];

    // The first-start values: logging off, the left channel set to log item 1.
    static DataLogSettings Defaults();

    bool operator==(const DataLogSettings&) const = default;
};
