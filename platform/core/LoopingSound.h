#pragma once
// The alert sounds: a sound file played once, or over and over until stopped, asynchronously.
// The program calls them from the GUI thread and never waits for them. A test, or the desktop
// build, installs a player; without one nothing sounds.
#include <string>

namespace platform {

class LoopingSoundPlayer {
public:
    virtual ~LoopingSoundPlayer() = default;
    // Plays `path` once; a sound already playing goes on and this request is dropped.
    virtual void PlayOnce(const std::string& path) = 0;
    // Starts `path` looping; a sound already playing goes on and this request is dropped, but
    // for a single play, after which the loop starts.
    virtual void PlayLooping(const std::string& path) = 0;
    virtual void Stop() = 0;
};

// Installs `player` (not owned; nullptr: none) and returns the previous one.
LoopingSoundPlayer* SetLoopingSoundPlayer(LoopingSoundPlayer* player);
void PlaySoundOnce(const std::string& path);
void PlayLoopingSound(const std::string& path);
void StopLoopingSound();

}  // namespace platform
