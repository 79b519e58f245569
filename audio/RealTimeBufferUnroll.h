#pragma once
// Turns a real-time buffer that has wrapped into a linear recording in time order.
//
// The buffer is recorded from frame 0 on; when it has grown past its length the acquisition
// notes the frames written so far (the wrap point G) and records from frame 0 again. At the end
// of the run, with P the buffer's position (the next frame to be written), the oldest frames are
// P … G − 1 (the lap before) and the newest 0 … P − 1: all G frames, or P when the position has
// passed G again. GUI thread; the buffer is not changed.
#include <cstdint>
#include <memory>
#include <string>

class TWaveFile;

// The frames of `buffer` in time order in a new unnamed wave file in `folder`: in memory
// (waveFileMode 0, with the buffer's capacity) or streamed through a working file in that
// folder (1). `copied` (optional) receives the number of frames. Null when the new file cannot
// be made or filled; nothing of it is then left behind.
std::unique_ptr<TWaveFile> UnrollRealTimeBuffer(TWaveFile& buffer, uint32_t wrapFrames, int waveFileMode,
                                                const std::string& folder, uint32_t* copied = nullptr);
