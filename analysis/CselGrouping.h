#pragma once
// The cumulative sound exposure of a long stretch is computed from the rms of groups of k
// frames, so that the curve holds at most about 100000 points: how the frames are grouped, and
// one chunk's groups stored into the curve's block. Pure code on the caller's blocks.
#include <cstdint>

class TSampleBlock;

struct CselGrouping {
    uint32_t groupSize = 1;  // k frames a point
    uint32_t points = 0;     // m: the curve's samples
    uint32_t rate = 0;       // R: the curve's rate, rate ÷ k
};

// n frames at `rate`: k = 1 up to 100000 frames, else n ÷ 100000 rounded; m = n ÷ k.
CselGrouping PlanCselGrouping(uint32_t frames, uint32_t rate);

// The first `count` samples of `chunk` in groups of k from its sample 0: each group's rms above
// the zero level, √(Σ (raw − zero)² ÷ k), where the samples past `count` count as 0, stored
// above the curve's zero level at `next`, `next` + 1, … but never at or past `limit`. Gives the
// index after the last sample stored.
uint32_t StoreCselGroups(const TSampleBlock& chunk, uint32_t count, uint32_t k, TSampleBlock& curve, uint32_t next,
                         uint32_t limit);
