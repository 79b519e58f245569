#pragma once
// The loops over runs of one channel's samples lying next to each other (a one-channel sample
// block) that the block operations of SampleForm.h are built on, in two sets: the x86-64
// baseline (SSE2) and AVX2. For every sample form both give exactly what the one-sample
// operations give sample by sample, byte for byte and bit for bit: the vector paths do the same
// operations on each lane, and samples a vector path does not take go through the one-sample
// operations. The decimation sums add each output's products in tap order, as one sum taken
// alone does (the files are compiled without contraction into fused multiply-adds).
// SampleKernels() is the set this processor runs, chosen once. Pure; any thread; no allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wavedata/TWaveFormat.h"

struct SampleKernelSet {
    const char* name;

    // Sample i of the run becomes values[i] as EncodeSampleClipped stores it.
    void (*storeDoubles)(uint8_t* first, const TWaveFormat& format, const double* values, uint32_t count);
    void (*storeFloats)(uint8_t* first, const TWaveFormat& format, const float* values, uint32_t count);

    // values[i] = DecodeSample(sample i).
    void (*decode)(const uint8_t* first, const TWaveFormat& format, double* values, uint32_t count);

    // values[i] = CentredSample(sample i).
    void (*centre)(const uint8_t* first, const TWaveFormat& format, float* values, uint32_t count);

    // The decimation low-pass: sums[m] = Σ double(taps[k])·x[m·ratio + k] over k = 0 … length − 1
    // in that order, for m < outputs (x holds (outputs − 1)·ratio + length values).
    void (*decimationSums)(const double* x, const float* taps, uint32_t length, uint32_t ratio, double* sums,
                           size_t outputs);
};

const SampleKernelSet& BaselineSampleKernels();
// Null when the build has no AVX2 set.
const SampleKernelSet* Avx2SampleKernels();
// The sets this processor can run; the last one is the one SampleKernels() gives.
std::vector<const SampleKernelSet*> AvailableSampleKernels();
const SampleKernelSet& SampleKernels();
