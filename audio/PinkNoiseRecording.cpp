/*
 * Makes the pink-noise WAVE image in memory and shares it between callers. Load returns the cached
 * recording if someone still holds it; otherwise it allocates the image, writes the header and has
 * FillPinkNoise generate the samples behind it. Each fill starts from the same seed and zeroed
 * filter states, so a recording made again later has the same bytes.
 */
#include "audio/PinkNoiseRecording.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/core/ZeroedMemory.h"
#include "wavedata/TWaveFormat.h"
#include "wavedata/WaveFileLayout.h"

namespace {

// White noise: the top 16 bits of a fixed splitmix64 sequence, as signed values.
class WhiteSource {
public:
    int32_t Next() {
        m_State += 0x9E3779B97F4A7C15ull;
        uint64_t z = m_State;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 16 bits run from 0 to 65535; the subtraction moves them to -32768 to 32767.
        return static_cast<int32_t>(z >> 48) - 32768;
    }

private:
    uint64_t m_State = 0x5EED;
};

// The pink-noise filter: six first-order sections and a one-sample delay summed with the white
// input, in fixed point. Coefficients are Q30; the states carry the white value times 2^16.
constexpr int kSections = 6;
constexpr int64_t kQ = int64_t(1) << 30;
// The cast cuts toward zero, so half a unit with the value's own sign is added first to round to
// nearest.
constexpr int64_t Q30(double c) { return static_cast<int64_t>(c * double(kQ) + (c < 0 ? -0.5 : 0.5)); }
constexpr int64_t kPole[kSections] = {Q30(0.99886), Q30(0.99332), Q30(0.96900),
                                      Q30(0.86650), Q30(0.55000), Q30(-0.7616)};
constexpr int64_t kInput[kSections] = {Q30(0.0555179), Q30(0.0750759), Q30(0.1538520),
                                       Q30(0.3104856), Q30(0.5329522), Q30(-0.0168980)};
constexpr int64_t kDelayed = Q30(0.115926);
constexpr int64_t kDirect = Q30(0.5362);
// Output gain 2821 / 2^15 (about 0.0861) after taking off the states' 2^16.
constexpr int64_t kGain = 2821;
constexpr int kGainShift = 15 + 16;

// The product needs 128 bits: the slowest section has a gain of about 49, so its state can reach
// about 2^36.6, and times a Q30 coefficient near 2^30 that passes 63 bits. Adding half of 2^30
// rounds the shift.
int64_t MulQ30(int64_t coefficient, int64_t value) {
    const __int128 product = static_cast<__int128>(coefficient) * value + (kQ >> 1);
    return static_cast<int64_t>(product >> 30);
}

void FillPinkNoise(uint8_t* out, uint32_t count) {
    WhiteSource white;
    int64_t state[kSections] = {};
    int64_t delayed = 0;
    for (uint32_t n = 0; n < count; ++n) {
        const int64_t w = int64_t(white.Next()) * 65536;
        int64_t sum = delayed + MulQ30(kDirect, w);
        for (int k = 0; k < kSections; ++k) {
            state[k] = MulQ30(kPole[k], state[k]) + MulQ30(kInput[k], w);
            sum += state[k];
        }
        // Set only after the sum is formed, so this sample's share enters the next one.
        delayed = MulQ30(kDelayed, w);
        // Half of the divisor is added to round. A sum of 1000 * 65536 gives 1000 * 2821 / 32768,
        // about 86.09, and so sample 86.
        const __int128 scaled = static_cast<__int128>(sum) * kGain + (int64_t(1) << (kGainShift - 1));
        const int64_t sample = std::clamp<int64_t>(static_cast<int64_t>(scaled >> kGainShift), -32767, 32767);
        const uint16_t bits = static_cast<uint16_t>(static_cast<int16_t>(sample));
        // Low byte first, as WAVE data requires, whatever the machine's own byte order.
        out[2 * n] = static_cast<uint8_t>(bits & 0xFF);
        out[2 * n + 1] = static_cast<uint8_t>(bits >> 8);
    }
}

std::mutex g_cacheLock;
// A weak reference, so the cache alone does not keep the roughly 5.3 MB image alive once the last
// holder lets go.
std::weak_ptr<const PinkNoiseRecording> g_cache;

}  // namespace

PinkNoiseRecording::~PinkNoiseRecording() { platform::FreeZeroed(m_Bytes); }

std::shared_ptr<const PinkNoiseRecording> PinkNoiseRecording::Load() {
    // Held while the recording is made, so callers arriving together wait and share one instead of
    // each generating their own.
    std::lock_guard<std::mutex> guard(g_cacheLock);
    if (auto shared = g_cache.lock()) return shared;
    const uint32_t dataBytes = kSampleCount * 2;
    const uint32_t size = kHeaderBytes + dataBytes;
    auto* bytes = static_cast<uint8_t*>(platform::AllocateZeroed(size));
    if (!bytes) return nullptr;
    const auto header = wavefile::BuildHeader(TWaveFormat(kSamplingRate, 1, 2), dataBytes);
    std::memcpy(bytes, header.data(), header.size());
    FillPinkNoise(bytes + kHeaderBytes, kSampleCount);
    try {
        std::shared_ptr<const PinkNoiseRecording> made(new PinkNoiseRecording(bytes, size));
        g_cache = made;
        return made;
    } catch (const std::bad_alloc&) {
        platform::FreeZeroed(bytes);
        return nullptr;
    }
}
