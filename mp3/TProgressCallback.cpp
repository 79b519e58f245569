#include "mp3/TProgressCallback.h"

namespace {
TProgressCallback g_ProgressCallbacks[kMp3PlayerCount];
}

TProgressCallback* PlayerProgressCallback(int player)
{
    if (player < 0 || player >= kMp3PlayerCount)
        return nullptr;
    return &g_ProgressCallbacks[player];
}

void AddPlayerProgress(int player, int32_t bytes)
{
    TProgressCallback* progress = PlayerProgressCallback(player);
    if (progress == nullptr || progress->m_Counter == nullptr)
        return;
    // Unsigned arithmetic: a counter that runs past 2^31 wraps instead of overflowing.
    *progress->m_Counter = static_cast<int32_t>(static_cast<uint32_t>(*progress->m_Counter) +
                                                static_cast<uint32_t>(bytes));
    const uint32_t grown = static_cast<uint32_t>(*progress->m_Counter) -
                           static_cast<uint32_t>(progress->m_LastValue);
    if (grown > static_cast<uint32_t>(kProgressStep)) {
        progress->m_LastValue = *progress->m_Counter;
        if (progress->m_Callback != nullptr)
            progress->m_Callback(*progress->m_Counter);
    }
}
