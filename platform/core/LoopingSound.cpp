/*
 * Forwards each sound request to the installed player and drops it when there is none. The pointer
 * has no lock and no ownership, so take a player out before destroying it.
 */
#include "platform/core/LoopingSound.h"

namespace platform {

namespace {
LoopingSoundPlayer* g_Player = nullptr;  // GUI thread only
}

LoopingSoundPlayer* SetLoopingSoundPlayer(LoopingSoundPlayer* player) {
    LoopingSoundPlayer* previous = g_Player;
    g_Player = player;
    return previous;
}

void PlaySoundOnce(const std::string& path) {
    if (g_Player) g_Player->PlayOnce(path);
}

void PlayLoopingSound(const std::string& path) {
    if (g_Player) g_Player->PlayLooping(path);
}

void StopLoopingSound() {
    if (g_Player) g_Player->Stop();
}

}  // namespace platform
