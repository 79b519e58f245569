#pragma once
// The merge pass: two mono wave files of one rate and one sample form become one stereo wave,
// the first file its left channel and the second its right, over the length of the shorter.
// The sources are streamed in blocks of 16384 frames through three fixed buffers, whatever
// their lengths; float sources give a float wave. The cancel poll is asked (Esc only) after
// each full block: a cancelled merge keeps the blocks merged so far and appends nothing more.
// GUI thread; the frame's MergeFiles wraps it with the status bar, caption, messages and views.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TWaveFile;

enum class MergeResult {
    Merged,          // the whole length merged
    Cancelled,       // Esc: the blocks merged before it are in the new wave
    LeftOpenFailed,  // a source could not be opened (nothing else happened)
    RightOpenFailed,
    NotMono,  // the checks, in the order they are made
    RatesDiffer,
    PrecisionsDiffer,  // bytes per sample differ, or one source is float and the other not
    TooLong,           // the stereo wave would be larger than a wave file can describe
    NoTarget,          // the new wave or a work buffer could not be made
    LeftReadFailed,    // a source could not be read: there is no new wave
    RightReadFailed,
    WriteFailed,  // the new wave could not be written: there is no new wave
};

struct MergeRequest {
    std::string leftPath;
    std::string rightPath;
    std::string tempFolder;
    bool fileMode = true;           // the new wave streams into a temporary file; else it is in memory
    bool makeBackup = true;         // a file-mode wave works on a temporary copy when it is saved
    float scale[2] = {1.0f, 1.0f};  // the new wave's channel scales
};

struct MergeProgress {
    std::function<void()> started;          // before the first block
    std::function<void(int percent)> step;  // before each full block: 100 × b ÷ blocks
};

inline constexpr uint32_t kMergeBlockFrames = 16384;

// On Merged and Cancelled `merged` holds the new wave: unnamed, modified, at frame 0.
MergeResult MergeMonoWaveFiles(const MergeRequest& request, std::unique_ptr<TWaveFile>* merged,
                               const MergeProgress& progress = {});
