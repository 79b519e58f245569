#pragma once
// How many frames the recordings and buffers that an acquisition holds in memory get. The
// counts are formed in 64 bits; a count that a wave file cannot hold (its frame capacity is 32
// bits, and so is the byte size of its data chunk with the 44-byte header in front) gives none,
// which the callers treat as a recording that could not be made. Pure code.
#include <cstdint>
#include <optional>

#include "wavedata/TWaveFormat.h"

// `frames` when a wave file of `format` can hold them.
std::optional<uint32_t> WaveFileFrames(uint64_t frames, const TWaveFormat& format);
// `seconds` of frames at the format's rate (none for a negative time).
std::optional<uint32_t> RecordingFrames(int64_t seconds, const TWaveFormat& format);
// The real-time buffer of a run that wraps it after `seconds`: 1.1 × (seconds − 1) seconds of
// frames. A buffer shorter than `seconds` (up to 11 s) wraps when it is full, as the port appends
// to it, so that no frame is dropped.
std::optional<uint32_t> RealTimeBufferFrames(int32_t seconds, const TWaveFormat& format);
