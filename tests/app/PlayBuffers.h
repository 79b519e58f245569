#pragma once
// Lets an unpaced test playback device play `buffers` more buffers, their done notices handed
// to the GUI thread; a device that stops delivering fails the test within a minute instead of
// hanging it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/BufferHandOver.h"

inline void PlayBuffers(int buffers) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int delivered = 0;
    while (delivered < buffers && std::chrono::steady_clock::now() < deadline) {
        const int now = platform::PumpHandOvers();
        delivered += now;
        if (now == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(delivered, buffers);
}
