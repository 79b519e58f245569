#include "platform/core/ZeroedMemory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {

std::atomic<int> g_failCountdown{0};

// Counts an allocation down toward an injected failure; true when this one is to fail.
bool InjectedFailure() {
    int countdown = g_failCountdown.load();
    while (countdown > 0 && !g_failCountdown.compare_exchange_weak(countdown, countdown - 1)) {}
    return countdown == 1;
}

}  // namespace

void* AllocateZeroed(size_t bytes) {
    if (InjectedFailure()) return nullptr;
    return std::calloc(bytes ? bytes : 1, 1);
}

void FreeZeroed(void* block) { std::free(block); }

void* AllocateZeroedPages(size_t bytes) {
    if (InjectedFailure()) return nullptr;
    void* block = mmap(nullptr, bytes ? bytes : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Ordinary pages: huge ones are cleared whole when first written and can cost the system
    // a compaction to find, far more than the pages a ring actually fills.
    return block == MAP_FAILED ? nullptr : block;
}

void FreeZeroedPages(void* block, size_t bytes) {
    if (block) munmap(block, bytes ? bytes : 1);
}

void FailAllocationAfter(int n) { g_failCountdown.store(n > 0 ? n : 0); }

}  // namespace platform
