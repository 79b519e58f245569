#include "mp3/TSynthesisFilter.h"

#include "mp3/TAudioSink.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

namespace {

// The synthesis window D of ISO/IEC 11172-3 in reading order: row j holds the coefficients of
// output sample j for history ages 0 to 15, D[j + 32 k] for age k, negated where V's symmetry
// stores the negative of the kept value (even ages of rows 17 to 31, every odd age).
// clang-format off
alignas(64) const float kWindow[512] = {
    // output sample 0
    0.000000000f, 0.000442505f, 0.003250122f, 0.007003784f, 0.031082153f, 0.078628540f, 0.100311279f, 0.572036743f,
    1.144989014f, -0.572036743f, 0.100311279f, -0.078628540f, 0.031082153f, -0.007003784f, 0.003250122f, -0.000442505f,
    // output sample 1
    -0.000015259f, 0.000473022f, 0.003326416f, 0.007919312f, 0.030517578f, 0.084182739f, 0.090927124f, 0.600219727f,
    1.144287109f, -0.543823242f, 0.108856201f, -0.073059082f, 0.031478882f, -0.006118774f, 0.003173828f, -0.000396729f,
    // output sample 2
    -0.000015259f, 0.000534058f, 0.003387451f, 0.008865356f, 0.029785156f, 0.089706421f, 0.080688477f, 0.628295898f,
    1.142211914f, -0.515609741f, 0.116577148f, -0.067520142f, 0.031738281f, -0.005294800f, 0.003082275f, -0.000366211f,
    // output sample 3
    -0.000015259f, 0.000579834f, 0.003433228f, 0.009841919f, 0.028884888f, 0.095169067f, 0.069595337f, 0.656219482f,
    1.138763428f, -0.487472534f, 0.123474121f, -0.061996460f, 0.031845093f, -0.004486084f, 0.002990723f, -0.000320435f,
    // output sample 4
    -0.000015259f, 0.000625610f, 0.003463745f, 0.010848999f, 0.027801514f, 0.100540161f, 0.057617188f, 0.683914185f,
    1.133926392f, -0.459472656f, 0.129577637f, -0.056533813f, 0.031814575f, -0.003723145f, 0.002899170f, -0.000289917f,
    // output sample 5
    -0.000015259f, 0.000686646f, 0.003479004f, 0.011886597f, 0.026535034f, 0.105819702f, 0.044784546f, 0.711318970f,
    1.127746582f, -0.431655884f, 0.134887695f, -0.051132202f, 0.031661987f, -0.003005981f, 0.002792358f, -0.000259399f,
    // output sample 6
    -0.000015259f, 0.000747681f, 0.003479004f, 0.012939453f, 0.025085449f, 0.110946655f, 0.031082153f, 0.738372803f,
    1.120223999f, -0.404083252f, 0.139450073f, -0.045837402f, 0.031387329f, -0.002334595f, 0.002685547f, -0.000244141f,
    // output sample 7
    -0.000030518f, 0.000808716f, 0.003463745f, 0.014022827f, 0.023422241f, 0.115921021f, 0.016510010f, 0.765029907f,
    1.111373901f, -0.376800537f, 0.143264771f, -0.040634155f, 0.031005859f, -0.001693726f, 0.002578735f, -0.000213623f,
    // output sample 8
    -0.000030518f, 0.000885010f, 0.003417969f, 0.015121460f, 0.021575928f, 0.120697021f, 0.001068115f, 0.791213989f,
    1.101211548f, -0.349868774f, 0.146362305f, -0.035552979f, 0.030532837f, -0.001098633f, 0.002456665f, -0.000198364f,
    // output sample 9
    -0.000030518f, 0.000961304f, 0.003372192f, 0.016235352f, 0.019531250f, 0.125259399f, -0.015228271f, 0.816864014f,
    1.089782715f, -0.323318481f, 0.148773193f, -0.030609131f, 0.029937744f, -0.000549316f, 0.002349854f, -0.000167847f,
    // output sample 10
    -0.000030518f, 0.001037598f, 0.003280640f, 0.017349243f, 0.017257690f, 0.129562378f, -0.032379150f, 0.841949463f,
    1.077117920f, -0.297210693f, 0.150497437f, -0.025817871f, 0.029281616f, -0.000030518f, 0.002243042f, -0.000152588f,
    // output sample 11
    -0.000045776f, 0.001113892f, 0.003173828f, 0.018463135f, 0.014801025f, 0.133590698f, -0.050354004f, 0.866363525f,
    1.063217163f, -0.271591187f, 0.151596069f, -0.021179199f, 0.028533936f, 0.000442505f, 0.002120972f, -0.000137329f,
    // output sample 12
    -0.000045776f, 0.001205444f, 0.003051758f, 0.019577026f, 0.012115479f, 0.137298584f, -0.069168091f, 0.890090942f,
    1.048156738f, -0.246505737f, 0.152069092f, -0.016708374f, 0.027725220f, 0.000869751f, 0.002014160f, -0.000122070f,
    // output sample 13
    -0.000061035f, 0.001296997f, 0.002883911f, 0.020690918f, 0.009231567f, 0.140670776f, -0.088775635f, 0.913055420f,
    1.031936646f, -0.221984863f, 0.151962280f, -0.012420654f, 0.026840210f, 0.001266479f, 0.001907349f, -0.000106812f,
    // output sample 14
    -0.000061035f, 0.001388550f, 0.002700806f, 0.021789551f, 0.006134033f, 0.143676758f, -0.109161377f, 0.935195923f,
    1.014617920f, -0.198059082f, 0.151306152f, -0.008316040f, 0.025909424f, 0.001617432f, 0.001785278f, -0.000106812f,
    // output sample 15
    -0.000076294f, 0.001480103f, 0.002487183f, 0.022857666f, 0.002822876f, 0.146255493f, -0.130310059f, 0.956481934f,
    0.996246338f, -0.174789429f, 0.150115967f, -0.004394531f, 0.024932861f, 0.001937866f, 0.001693726f, -0.000091553f,
    // output sample 16
    -0.000076294f, 0.001586914f, 0.002227783f, 0.023910522f, -0.000686646f, 0.148422241f, -0.152206421f, 0.976852417f,
    0.976852417f, -0.152206421f, 0.148422241f, -0.000686646f, 0.023910522f, 0.002227783f, 0.001586914f, -0.000076294f,
    // output sample 17
    0.000091553f, 0.001693726f, -0.001937866f, 0.024932861f, 0.004394531f, 0.150115967f, 0.174789429f, 0.996246338f,
    -0.956481934f, -0.130310059f, -0.146255493f, 0.002822876f, -0.022857666f, 0.002487183f, -0.001480103f, -0.000076294f,
    // output sample 18
    0.000106812f, 0.001785278f, -0.001617432f, 0.025909424f, 0.008316040f, 0.151306152f, 0.198059082f, 1.014617920f,
    -0.935195923f, -0.109161377f, -0.143676758f, 0.006134033f, -0.021789551f, 0.002700806f, -0.001388550f, -0.000061035f,
    // output sample 19
    0.000106812f, 0.001907349f, -0.001266479f, 0.026840210f, 0.012420654f, 0.151962280f, 0.221984863f, 1.031936646f,
    -0.913055420f, -0.088775635f, -0.140670776f, 0.009231567f, -0.020690918f, 0.002883911f, -0.001296997f, -0.000061035f,
    // output sample 20
    0.000122070f, 0.002014160f, -0.000869751f, 0.027725220f, 0.016708374f, 0.152069092f, 0.246505737f, 1.048156738f,
    -0.890090942f, -0.069168091f, -0.137298584f, 0.012115479f, -0.019577026f, 0.003051758f, -0.001205444f, -0.000045776f,
    // output sample 21
    0.000137329f, 0.002120972f, -0.000442505f, 0.028533936f, 0.021179199f, 0.151596069f, 0.271591187f, 1.063217163f,
    -0.866363525f, -0.050354004f, -0.133590698f, 0.014801025f, -0.018463135f, 0.003173828f, -0.001113892f, -0.000045776f,
    // output sample 22
    0.000152588f, 0.002243042f, 0.000030518f, 0.029281616f, 0.025817871f, 0.150497437f, 0.297210693f, 1.077117920f,
    -0.841949463f, -0.032379150f, -0.129562378f, 0.017257690f, -0.017349243f, 0.003280640f, -0.001037598f, -0.000030518f,
    // output sample 23
    0.000167847f, 0.002349854f, 0.000549316f, 0.029937744f, 0.030609131f, 0.148773193f, 0.323318481f, 1.089782715f,
    -0.816864014f, -0.015228271f, -0.125259399f, 0.019531250f, -0.016235352f, 0.003372192f, -0.000961304f, -0.000030518f,
    // output sample 24
    0.000198364f, 0.002456665f, 0.001098633f, 0.030532837f, 0.035552979f, 0.146362305f, 0.349868774f, 1.101211548f,
    -0.791213989f, 0.001068115f, -0.120697021f, 0.021575928f, -0.015121460f, 0.003417969f, -0.000885010f, -0.000030518f,
    // output sample 25
    0.000213623f, 0.002578735f, 0.001693726f, 0.031005859f, 0.040634155f, 0.143264771f, 0.376800537f, 1.111373901f,
    -0.765029907f, 0.016510010f, -0.115921021f, 0.023422241f, -0.014022827f, 0.003463745f, -0.000808716f, -0.000030518f,
    // output sample 26
    0.000244141f, 0.002685547f, 0.002334595f, 0.031387329f, 0.045837402f, 0.139450073f, 0.404083252f, 1.120223999f,
    -0.738372803f, 0.031082153f, -0.110946655f, 0.025085449f, -0.012939453f, 0.003479004f, -0.000747681f, -0.000015259f,
    // output sample 27
    0.000259399f, 0.002792358f, 0.003005981f, 0.031661987f, 0.051132202f, 0.134887695f, 0.431655884f, 1.127746582f,
    -0.711318970f, 0.044784546f, -0.105819702f, 0.026535034f, -0.011886597f, 0.003479004f, -0.000686646f, -0.000015259f,
    // output sample 28
    0.000289917f, 0.002899170f, 0.003723145f, 0.031814575f, 0.056533813f, 0.129577637f, 0.459472656f, 1.133926392f,
    -0.683914185f, 0.057617188f, -0.100540161f, 0.027801514f, -0.010848999f, 0.003463745f, -0.000625610f, -0.000015259f,
    // output sample 29
    0.000320435f, 0.002990723f, 0.004486084f, 0.031845093f, 0.061996460f, 0.123474121f, 0.487472534f, 1.138763428f,
    -0.656219482f, 0.069595337f, -0.095169067f, 0.028884888f, -0.009841919f, 0.003433228f, -0.000579834f, -0.000015259f,
    // output sample 30
    0.000366211f, 0.003082275f, 0.005294800f, 0.031738281f, 0.067520142f, 0.116577148f, 0.515609741f, 1.142211914f,
    -0.628295898f, 0.080688477f, -0.089706421f, 0.029785156f, -0.008865356f, 0.003387451f, -0.000534058f, -0.000015259f,
    // output sample 31
    0.000396729f, 0.003173828f, 0.006118774f, 0.031478882f, 0.073059082f, 0.108856201f, 0.543823242f, 1.144287109f,
    -0.600219727f, 0.090927124f, -0.084182739f, 0.030517578f, -0.007919312f, 0.003326416f, -0.000473022f, -0.000015259f,
};
// clang-format on

// Factors 1 / (2 cos(k pi / 2N)) for odd k of the fast DCT's stages N = 32, 16, 8, 4, 2;
// the stage of size N starts at entry 32 - N.
struct DctFactors {
    float value[31];
    DctFactors() {
        int index = 0;
        for (int n = 32; n >= 2; n /= 2)
            for (int k = 1; k < n; k += 2)
                value[index++] = static_cast<float>(1.0 / (2.0 * std::cos(k * M_PI / (2.0 * n))));
    }
};
const DctFactors kDctFactors;

// X[m] = sum over k of cos(m (2k + 1) pi / 2N) in[k], by the even/odd split: the even outputs
// are the half-size transform of in[k] + in[N-1-k], the odd outputs sums of neighbours of the
// half-size transform of (in[k] - in[N-1-k]) / (2 cos((2k + 1) pi / 2N)). Fully inlined.
template <int N>
[[gnu::always_inline]] inline void Dct(const float* in, float* out) {
    if constexpr (N == 1) {
        out[0] = in[0];
    } else {
        constexpr int H = N / 2;
        const float* factor = kDctFactors.value + (32 - N);
        float even[H], odd[H], evenOut[H], oddOut[H];
        for (int k = 0; k < H; ++k) {
            even[k] = in[k] + in[N - 1 - k];
            odd[k] = (in[k] - in[N - 1 - k]) * factor[k];
        }
        Dct<H>(even, evenOut);
        Dct<H>(odd, oddOut);
        for (int m = 0; m < H; ++m) out[2 * m] = evenOut[m];
        for (int m = 0; m < H - 1; ++m) out[2 * m + 1] = oddOut[m] + oddOut[m + 1];
        out[N - 1] = oddOut[H - 1];
    }
}

// The window by age: entry 32 k + j is kWindow[16 j + k].
struct WindowByAge {
    alignas(16) float value[512];
    WindowByAge() {
        for (int j = 0; j < 32; ++j)
            for (int k = 0; k < 16; ++k) value[32 * k + j] = kWindow[16 * j + k];
    }
};
const WindowByAge kWindowByAge;

// Four outputs to 16 bits: above 32767 gives 32767, below -32768 gives -32768, anything else is
// truncated toward zero, and not a number gives 0.
__m128i ClipToSamples(__m128 value) {
    const __m128 number = _mm_cmpord_ps(value, value);
    const __m128 clamped = _mm_max_ps(_mm_min_ps(value, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32768.0f));
    return _mm_cvttps_epi32(_mm_and_ps(clamped, number));
}

}  // namespace

TSynthesisFilter::TSynthesisFilter(int outputChannel, float scale) : m_OutputChannel(outputChannel), m_Scale(scale) {
    Reset();
}

void TSynthesisFilter::Reset() {
    std::memset(m_History, 0, sizeof m_History);
    std::memset(m_Input, 0, sizeof m_Input);
    m_Half = 0;
    m_WritePosition = 15;
}

void TSynthesisFilter::InputSlot(const float* samples) { std::memcpy(m_Input, samples, sizeof m_Input); }

const float* TSynthesisFilter::Window() { return kWindow; }

void TSynthesisFilter::Synthesise(TAudioSink& sink) {
    // Matrixing: V(i) = sum cos((16 + i)(2k + 1) pi / 64) S(k) takes, with X the DCT above,
    // V0..15 = X16..31, V16 = 0, V17..32 = -X31..16, V33..48 = -X15..0, V49..63 = -X1..15.
    // The kept values are stored without their signs (the window carries them).
    float x[32];
    Dct<32>(m_Input, x);

    const int p = m_WritePosition;
    float* current = m_History[m_Half][p];
    float* other = m_History[1 - m_Half][p];
    for (int j = 0; j < 16; ++j) current[j] = x[16 + j];
    current[16] = 0.0f;
    for (int j = 17; j < 32; ++j) current[j] = x[48 - j];
    other[0] = x[16];
    for (int j = 1; j < 16; ++j) other[j] = x[16 - j];
    other[16] = x[0];
    for (int j = 17; j < 32; ++j) other[j] = x[j - 16];

    // Windowing: the column k slots old is p + k (mod 16); each adds its 32 values times the
    // window's coefficients of age k to the 32 sums, four outputs a vector.
    __m128 sum[8];
#pragma GCC unroll 8
    for (__m128& s : sum) s = _mm_setzero_ps();
    for (int k = 0; k < 16; ++k) {
        const float* column = m_History[m_Half][(p + k) & 15];
        const float* window = kWindowByAge.value + 32 * k;
        // Unrolled, so that the eight sums stay in registers.
#pragma GCC unroll 8
        for (int v = 0; v < 8; ++v)
            sum[v] = _mm_add_ps(sum[v], _mm_mul_ps(_mm_load_ps(window + 4 * v), _mm_load_ps(column + 4 * v)));
    }
    alignas(16) int16_t out[32];
    const __m128 scale = _mm_set1_ps(m_Scale);
#pragma GCC unroll 4
    for (int v = 0; v < 8; v += 2) {
        const __m128i low = ClipToSamples(_mm_mul_ps(sum[v], scale));
        const __m128i high = ClipToSamples(_mm_mul_ps(sum[v + 1], scale));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + 4 * v), _mm_packs_epi32(low, high));
    }
    sink.PutSamples(m_OutputChannel, out, 32);

    m_WritePosition = (p + 15) & 15;
    m_Half = 1 - m_Half;
    std::memset(m_Input, 0, sizeof m_Input);
}
