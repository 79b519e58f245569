#pragma once
// The looping alert sound: a sound file played over and over, asynchronously, until stopped.
// The program calls it from the GUI thread and never waits for it. A test, or the desktop
// build, installs a player; without one nothing sounds.
#include <string>

namespace platform {

class LoopingSoundPlayer {
public:
    virtual ~LoopingSoundPlayer() = default;
    // Starts `path` looping; a sound already playing goes on and this request is dropped.
    virtual void PlayLooping(const std::string& path) = 0;
    virtual void Stop() = 0;
};

// Installs `player` (not owned; nullptr: none) and returns the previous one.
LoopingSoundPlayer* SetLoopingSoundPlayer(LoopingSoundPlayer* player);
void PlayLoopingSound(const std::string& path);
void StopLoopingSound();

}  // namespace platform
