#pragma once
// A sound player that records what the program asks it to play, installed for its lifetime.
#include <string>
#include <vector>

#include "platform/core/LoopingSound.h"

class RecordingSound : public platform::LoopingSoundPlayer {
public:
    RecordingSound() { m_Previous = platform::SetLoopingSoundPlayer(this); }
    ~RecordingSound() override { platform::SetLoopingSoundPlayer(m_Previous); }
    void PlayOnce(const std::string& path) override { calls.push_back("once " + path); }
    void PlayLooping(const std::string& path) override { calls.push_back("play " + path); }
    void Stop() override { calls.push_back("stop"); }
    std::vector<std::string> calls;

private:
    platform::LoopingSoundPlayer* m_Previous;
};
