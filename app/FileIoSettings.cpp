/*
 * Holds the file I/O numbers to their limits in two ways. The clamping functions silently move a
 * value to the nearest limit, while CheckFileIoLimits changes nothing and stops at the first bad
 * value with a message.
 */
#include "app/FileIoSettings.h"

int32_t ClampDiskRecordingSize(uint32_t bytes) {
    if (bytes > kMaxDiskRecordingBytes) bytes = kMaxDiskRecordingBytes;
    if (bytes < kMinDiskRecordingBytes) bytes = kMinDiskRecordingBytes;
    // The upper limit of 2,000,000,000 lies below the int32_t maximum of 2,147,483,647, so the
    // cast cannot give a negative size. A -1 arrives as 4,294,967,295 and leaves as 2,000,000,000.
    return static_cast<int32_t>(bytes);
}

int32_t HeldRamRecordingSecs(int32_t secs) {
    return secs < kMinRamRecordingSecs   ? kMinRamRecordingSecs
           : secs > kMaxRamRecordingSecs ? kMaxRamRecordingSecs
                                         : secs;
}

int32_t HeldRealTimeBufferSecs(int32_t secs) { return secs < kMinRealTimeBufferSecs ? kMinRealTimeBufferSecs : secs; }

std::string CheckFileIoLimits(int32_t realTimeBufferSecs, int32_t ramRecordingSecs, int32_t diskRecordingMb) {
    if (realTimeBufferSecs < kMinRealTimeBufferSecs) return "Real Time Data buffer length must be at least 4 seconds.";
    if (ramRecordingSecs < kMinRamRecordingSecs) return "The RAM recording time must be at least 4 seconds.";
    if (ramRecordingSecs > kMaxRamRecordingSecs) return "The RAM recording time must be less than 3600 seconds.";
    if (diskRecordingMb < kMinDiskRecordingMb) return "The Hard Disk recording size must be at least 1 MB";
    if (diskRecordingMb > kMaxDiskRecordingMb)
        return "The Hard Disk recording size cannot be greater than 2,000 MB (2GB)";
    return "";
}
