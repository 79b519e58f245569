#pragma once
// The file I/O options kept in CMainFrame and in the program ini file ([FileIO]): how wave
// files are held, the recording and buffer limits, and which chunks saved wave files carry.
// The File I/O Options dialog edits a copy and checks it with CheckFileIoLimits.
#include <cstdint>
#include <string>

enum WaveFileModeCode : int32_t { kWaveFileInRam = 0, kWaveFileOnDisk = 1 };

struct FileIoSettings {
    int32_t WaveFileMode = kWaveFileOnDisk;
    int32_t MaxRamRecordingTimeSecs = 3600;
    uint8_t MakeBackup = 1;              // keep a backup when saving in hard-disk mode
    uint8_t IncludeCalibrationData = 1;  // write the calibration chunk
    int32_t RecordIOBufferSizeSecs = 1;
    int32_t RealTimeIOBufferSizeSecs = 1;
    uint8_t RealTimeWaveBufferEnableFlag = 1;  // keep Real Time data in a buffer wave
    int32_t RealTimeWaveBufferLengthSecs = 60;
    int32_t MaxDiskRecordingSizeBytes = 2000000000;
    uint8_t AutoReopenOnLaunch = 1;
    uint8_t IncludeTimeStampData = 1;   // write the time-stamp chunk
    uint8_t ApplyTimeStampToPlots = 0;  // absolute times on the plots
    uint8_t IncludeMetadata = 1;        // write the metadata chunk
    uint8_t PromptMetadataOnSave = 0;

    // The first-start values are the ones above.
    static FileIoSettings Defaults() { return {}; }
};

inline constexpr int32_t kMinRamRecordingSecs = 4;
inline constexpr int32_t kMaxRamRecordingSecs = 3600;
inline constexpr int32_t kMinRealTimeBufferSecs = 4;
inline constexpr int32_t kMinDiskRecordingMb = 1;
inline constexpr int32_t kMaxDiskRecordingMb = 2000;
inline constexpr uint32_t kBytesPerRecordingMb = 1000000;
inline constexpr uint32_t kMinDiskRecordingBytes = 1000000;
inline constexpr uint32_t kMaxDiskRecordingBytes = 2000000000;

// The disk recording size as the program ini gives it, taken as an unsigned 32-bit number
// (so a negative value is huge) and kept within 1,000,000 to 2,000,000,000 bytes.
int32_t ClampDiskRecordingSize(uint32_t bytes);

// The recording lengths as they size recordings, held to the limits the File I/O Options dialog
// keeps, since the program ini's numbers are taken as they stand: an in-memory recording of 4 to
// 3600 seconds, a real-time buffer of at least 4 seconds.
int32_t HeldRamRecordingSecs(int32_t secs);
int32_t HeldRealTimeBufferSecs(int32_t secs);

// Checks the three numbers the File I/O Options dialog edits, in the order the user is told
// about them. Returns the message of the first value out of range, or "" when all are fine.
std::string CheckFileIoLimits(int32_t realTimeBufferSecs, int32_t ramRecordingSecs, int32_t diskRecordingMb);
