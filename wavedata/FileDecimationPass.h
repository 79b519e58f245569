#pragma once
// The decimation pass: a copy of a wave at its rate divided by a whole ratio (2 to 50), through
// the sample block's decimation low-pass or by keeping every ratio-th frame, written to a new
// file-mode wave in the temporary folder and saved under the target name, so the target
// appears whole or not at all. The source is read over its valid length in blocks of
// 1000 × ratio frames; it is left unchanged but rewound to frame 0. GUI thread; the frame's
// DecimateFile wraps it with the status bar, caption and messages.
#include <functional>
#include <string>

#include "wavedata/CalibrationSettings.h"

class TWaveFile;

enum class DecimationResult {
    Written,      // the target holds the decimated wave
    NothingToDo,  // no source, or a ratio outside 2 to 50: nothing was made
    NoWorkspace,  // the new wave, its temporary file or the blocks could not be made
    ReadFailed,   // the source could not be read: the temporary is gone, the target untouched
    WriteFailed,  // the temporary could not be written (full disk, size limit): likewise
    SaveFailed,   // the temporary could not be moved to the target: likewise
};

struct DecimationProgress {
    std::function<void()> started;          // before the first block
    std::function<void(int percent)> step;  // before each full block: 100 × k ÷ K
};

struct DecimationRequest {
    std::string targetName;
    int ratio = 2;
    bool lowPass = true;
    std::string tempFolder;  // where the new wave's temporary file is made ("" : the system's)
    // When set, the new wave carries these two calibrations and scales by their ratios.
    const CalibrationSettings* calibration = nullptr;  // left, right
};

inline constexpr int kMinDecimationRatio = 2;
inline constexpr int kMaxDecimationRatio = 50;
// Output frames of one full input block.
inline constexpr unsigned kDecimationBlockOutputs = 1000;

// Output frame m of a block is, with the filter, the filtered input at S + m × ratio + (L − 1) ÷ 2
// (L the filter's length), reading the frames that follow the block as far as the wave has them
// and silence beyond its end; without the filter it is input frame S + m × ratio.
DecimationResult DecimateWaveFile(TWaveFile* source, const DecimationRequest& request,
                                  const DecimationProgress& progress = {});
