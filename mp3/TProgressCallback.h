#pragma once
// The per-player progress report: the frame reader adds the length of each frame it reads to
// the caller's byte counter, and calls the caller's function whenever the counter has grown by
// more than kProgressStep bytes since the last call. Set on the caller's thread (the library's
// external-values call, also while the player plays), read by that player's playback thread:
// hence atomic fields.
#include <atomic>
#include <cstdint>

using MP3ProgressFunction = int32_t (*)(int32_t counter);

struct TProgressCallback {
    std::atomic<MP3ProgressFunction> m_Callback{nullptr};  // result not used
    std::atomic<int32_t*> m_Counter{nullptr};              // the caller's byte counter; null: no progress
    std::atomic<int32_t> m_LastValue{0};                   // counter value at the last call

    void Set(MP3ProgressFunction callback, int32_t* counter, int32_t lastValue) {
        m_Callback = callback;
        m_Counter = counter;
        m_LastValue = lastValue;
    }
};

inline constexpr int kMp3PlayerCount = 3;
inline constexpr int32_t kProgressStep = 102400;

// The record of player 0 to 2; nullptr for any other number.
TProgressCallback* PlayerProgressCallback(int player);

// Adds `bytes` to the player's counter, if it has one, and calls back once the counter exceeds
// kProgressStep, then once per further kProgressStep bytes. A counter that the caller has set
// back below the value of the last call counts from zero again.
void AddPlayerProgress(int player, int32_t bytes);
