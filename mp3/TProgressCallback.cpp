#include "mp3/TProgressCallback.h"

#include <atomic>

namespace {
TProgressCallback g_ProgressCallbacks[kMp3PlayerCount];
}

TProgressCallback* PlayerProgressCallback(int player) {
    if (player < 0 || player >= kMp3PlayerCount) return nullptr;
    return &g_ProgressCallbacks[player];
}

void AddPlayerProgress(int player, int32_t bytes) {
    TProgressCallback* progress = PlayerProgressCallback(player);
    int32_t* const counted = progress != nullptr ? progress->m_Counter.load() : nullptr;
    if (counted == nullptr) return;
    // The counter is the caller's, read on its own thread: update it atomically. Unsigned
    // arithmetic: a counter that runs past 2^31 wraps instead of overflowing.
    std::atomic_ref<int32_t> counter(*counted);
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(counter.load()) + static_cast<uint32_t>(bytes));
    counter.store(value);
    // A counter below the value of the last call was restarted by the caller: it is measured
    // from zero again, so no call comes before it exceeds one step.
    if (value < progress->m_LastValue) progress->m_LastValue = 0;
    if (int64_t(value) - progress->m_LastValue > kProgressStep) {
        progress->m_LastValue = value;
        if (const MP3ProgressFunction callback = progress->m_Callback.load()) callback(value);
    }
}
