#include "platform/core/ZeroedMemory.h"

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {
std::atomic<int> g_failCountdown{0};
}

void* AllocateZeroed(size_t bytes) {
    int countdown = g_failCountdown.load();
    while (countdown > 0 && !g_failCountdown.compare_exchange_weak(countdown, countdown - 1)) {
    }
    if (countdown == 1) return nullptr;
    return std::calloc(bytes ? bytes : 1, 1);
}

void FreeZeroed(void* block) { std::free(block); }

void FailAllocationAfter(int n) { g_failCountdown.store(n > 0 ? n : 0); }

}  // namespace platform
