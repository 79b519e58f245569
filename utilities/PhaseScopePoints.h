#pragma once
// The phase scope's trace: the 1024 newest frames of both channels as points in the plot
// rectangle, either as a stereo image (the pair turned by 45 degrees, so that a mono signal is a
// vertical line) or as a Lissajous figure of one channel against the other. Pure code.
#include <cstdint>

class TSampleBlock;

struct PhaseScopePoint {
    int32_t x;
    int32_t y;
};

inline constexpr uint32_t kPhaseScopeFrames = 1024;

// Points the buffers hold: plot width × 20, or twice the FFT size when that is not smaller.
uint32_t PhaseScopeCapacity(int32_t plotWidth, int32_t fftSize);
// Where the live read starts: writeIndex − 1280, wrapped into the ring.
int32_t PhaseScopeRingStart(int32_t writeIndex, int32_t ringSize);

// Writes one point per sample of `left` into `points` for a plot whose left edge is plotLeft, bottom
// edge plotBottom and size width × height; `maxSample` is the format's full scale (the scale P is
// the largest raw magnitude over both blocks ÷ (maxSample × 0.5), at least 0.001). Each point lies
// at least one pixel inside the plot. Returns the point count, 0 (nothing written) when the left
// block holds more samples than `capacity`.
uint32_t ComputePhaseScopePoints(const TSampleBlock& left, const TSampleBlock& right, int displayFormat,
                                 int32_t plotLeft, int32_t plotBottom, int32_t width, int32_t height, int32_t maxSample,
                                 PhaseScopePoint* points, uint32_t capacity);
