#pragma once
// The filtering pass: the FIR filter of the frame's FilterSettings run over frames start … end − 1
// of a wave, in place, one second of frames a step, with an undo copy of the segment. After each
// full step the cancel poll is asked (Esc or a waiting left click); a cancelled pass, and one
// whose read or write failed, is undone at once, so the segment is either wholly filtered or as
// it was. GUI thread; the frame's ApplyFilter wraps it with the status bar, caption and message.
#include <functional>

#include "analysis/TFirFilter.h"
#include "wavedata/FilterSettings.h"

class TWaveFile;

enum class FilterPassResult {
    Filtered,         // the pass ran to its end; the wave is marked modified
    NothingToFilter,  // no wave, an empty range once cut to the wave's length, or a rate of 0
    DesignFailed,     // the filter could not be designed (a custom design's reader said why)
    NoUndoCopy,       // the undo copy could not be made: nothing was filtered
    StepFailed,       // a step could not read, write or make its blocks: the segment was restored
    Cancelled,        // stopped by the user: the segment was restored
};

// What the pass reports while it runs; each may be empty.
struct FilterPassProgress {
    std::function<void()> started;          // before the first step
    std::function<void(int percent)> step;  // before each full step: (i × 100) ÷ steps
    std::function<void()> ended;            // after the last step, before any undo
};

// The wave's position is set back afterwards when it still lies within the wave. The undo copy
// stays for Edit Undo after a pass that ran to its end; a design that fails leaves the undo of
// the user's previous edit in place.
FilterPassResult FilterWaveSegment(TWaveFile* wave, unsigned start, unsigned end, const FilterSettings& settings,
                                   const FirDesignContext& design, const FilterPassProgress& progress = {});
