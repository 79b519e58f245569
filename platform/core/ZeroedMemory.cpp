#include "platform/core/ZeroedMemory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

void* AllocateZeroedLineAligned(size_t bytes) {
    if (InjectedFailure()) return nullptr;
    constexpr size_t kLine = 64;
    if (bytes > SIZE_MAX - kLine) return nullptr;
    // aligned_alloc takes a whole number of lines.
    const size_t rounded = (bytes + kLine - 1) / kLine * kLine;
    void* block = std::aligned_alloc(kLine, rounded ? rounded : kLine);
    if (block) std::memset(block, 0, rounded ? rounded : kLine);
    return block;
}

void* AllocateZeroedPages(size_t bytes, PageSize size) {
    if (InjectedFailure()) return nullptr;
    if (bytes == 0) bytes = 1;
    if (size == PageSize::Huge && bytes >= kHugePageBytes) {
        // A block on huge-page boundaries, the rest of the mapping given back, so that every
        // huge page lies wholly inside it.
        const size_t mapped = bytes + kHugePageBytes;
        void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) return nullptr;
        const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
        if (aligned > start) munmap(raw, aligned - start);
        const uintptr_t end = aligned + bytes, rawEnd = start + mapped;
        if (rawEnd > end) munmap(reinterpret_cast<void*>(end), rawEnd - end);
        void* block = reinterpret_cast<void*>(aligned);
        // Only a hint: where the system has no huge page at hand, ordinary ones serve.
        madvise(block, bytes, MADV_HUGEPAGE);
        return block;
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void FreeZeroedPages(void* block, size_t bytes) {
    if (block) munmap(block, bytes ? bytes : 1);
}

void FailAllocationAfter(int n) { g_failCountdown.store(n > 0 ? n : 0); }

}  // namespace platform
