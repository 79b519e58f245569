/*
 * Lists the kernel sets the processor can run, baseline first, and keeps the last one.
 */
#include "mp3/Mp3Kernels.h"

std::vector<const Mp3Kernels*> AvailableMp3Kernels() {
    std::vector<const Mp3Kernels*> sets = {&BaselineMp3Kernels()};
    if (const Mp3Kernels* avx2 = Avx2Mp3Kernels(); avx2 && __builtin_cpu_supports("avx2")) sets.push_back(avx2);
    return sets;
}

const Mp3Kernels& ActiveMp3Kernels() {
    // The baseline is always listed, so back() is valid.
    static const Mp3Kernels* const active = AvailableMp3Kernels().back();
    return *active;
}
