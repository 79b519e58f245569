/*
 * Runs three operations on raw interleaved sample buffers: the DC-blocking filter, the subtraction
 * of module offsets and the storing of a driver's float samples. The tests encode plain numbers
 * into bytes, let the function under test write a buffer, then decode the result through the
 * sample form. Expected values come from arithmetic or from two slow, literal versions of the
 * rules, ReferenceDcBlock and DefinedSample. The filter works in place and keeps its memory in a
 * DcBlockState, so calls that share a state must follow the order of the audio.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "audio/CaptureFilters.h"
#include "wavedata/SampleForm.h"

namespace {

// Interleaved frames of `format` holding `values` (channel 0, channel 1, ...), stored clipped.
std::vector<uint8_t> Frames(const std::vector<double>& values, const TWaveFormat& format) {
    // One entry of `values` is one sample, not one frame, so stereo needs two entries per frame.
    // Values are stored numbers that include the zero level: 8-bit silence is 127 here, not 0.
    std::vector<uint8_t> bytes(values.size() * format.BytesPerSample);
    for (size_t i = 0; i < values.size(); ++i)
        EncodeSampleClipped(&bytes[i * format.BytesPerSample], format, values[i]);
    return bytes;
}

// `sample` counts samples across the channels: channel c of stereo frame f is 2 * f + c. The
// number returned still includes the form's zero level.
double At(const std::vector<uint8_t>& bytes, size_t sample, const TWaveFormat& format) {
    return DecodeSample(&bytes[sample * format.BytesPerSample], format);
}

// With y = x - x1 + 0.9999 * y1 from a zero state, a constant 10000 gives 10000, then 10000 -
// 10000 + 9999 = 9999, and 10000 * 0.9999^k at frame k, about 3678.6 at k = 10000. The tolerance
// of 1 covers the fraction dropped on storing; dropping it in the state as well would let the
// error build up.
TEST(DcBlockFilter, AConstantDecaysByThePoleAfterItsFirstFrame) {
    const TWaveFormat format(48000, 2, 2);
    std::vector<double> values;
    for (int k = 0; k < 20000; ++k) values.insert(values.end(), {10000.0, 0.0});
    std::vector<uint8_t> frames = Frames(values, format);
    DcBlockState state;
    ApplyDcBlockFilter(state, frames.data(), 20000, format);
    EXPECT_EQ(At(frames, 0, format), 10000.0);
    for (int k : {1, 2, 100, 10000, 19999}) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(At(frames, 2 * size_t(k), format), 10000.0 * std::pow(0.9999, k), 1.0);
        EXPECT_EQ(At(frames, 2 * size_t(k) + 1, format), 0.0);  // the other channel's own state
    }
}

TEST(DcBlockFilter, ItsStateCarriesOverFromBufferToBuffer) {
    const TWaveFormat format(48000, 1, 3);
    std::vector<double> values;
    for (int k = 0; k < 3000; ++k) values.push_back(200000.0 * std::sin(0.01 * k) + 50000.0);
    std::vector<uint8_t> whole = Frames(values, format), parts = whole;
    DcBlockState once, twice;
    ApplyDcBlockFilter(once, whole.data(), 3000, format);
    // The split falls inside the wave, at frame 1234, and the second call starts 1234 * 3 bytes in
    // because a mono 24-bit frame takes 3 bytes. The samples peak near 250000, well inside the
    // 24-bit range, so no clipping can hide a difference.
    ApplyDcBlockFilter(twice, parts.data(), 1234, format);
    ApplyDcBlockFilter(twice, parts.data() + 1234 * 3, 3000 - 1234, format);
    EXPECT_EQ(whole, parts);
    // Compared exactly, since the state must pass between calls as the full double and not as the
    // stored, truncated sample.
    EXPECT_EQ(once.y1[0], twice.y1[0]);
}

// The filter as its header states it, one sample at a time through the sample form's own
// reading and storing.
void ReferenceDcBlock(DcBlockState& state, uint8_t* frames, uint32_t count, const TWaveFormat& format) {
    // Any channel count other than 2 filters just the first channel, while the sample address
    // below still steps by the real NumChannels.
    const unsigned channels = format.NumChannels == 2 ? 2 : 1;
    for (uint32_t f = 0; f < count; ++f)
        for (unsigned c = 0; c < channels; ++c) {
            uint8_t* sample = frames + (size_t(f) * format.NumChannels + c) * format.BytesPerSample;
            // The filter works around zero, so the zero level comes off here and goes back on when
            // the sample is stored.
            const double x = DecodeSample(sample, format) - format.ZeroLevel;
            const double y = x - state.x1[c] + 0.9999 * state.y1[c];
            state.x1[c] = x;
            // The state takes y before truncation and clipping. Feeding back the stored number
            // instead would change the samples that follow.
            state.y1[c] = y;
            EncodeSampleClipped(sample, format, (format.IsFloat ? y : std::trunc(y)) + format.ZeroLevel);
        }
}

TEST(DcBlockFilter, StoresWhatTheSampleBySampleFilterStoresInEveryForm) {
    struct Row {
        unsigned channels, bytes;
        bool isFloat;
    };
    const Row rows[] = {{1, 1, false}, {2, 1, false}, {1, 2, false}, {2, 2, false},
                        {2, 3, false}, {1, 4, false}, {2, 4, false}, {2, 4, true}};
    std::mt19937 random(5);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.channels << " channels, " << r.bytes << " bytes, float " << r.isFloat);
        TWaveFormat format;
        format.Set(48000, r.channels, r.bytes, r.isFloat);
        // Full-scale noise, steps from one end to the other (clipping both ways) and silence.
        const double top = r.isFloat ? 1.0 : format.MaxSample, bottom = r.isFloat ? -1.0 : format.MinSample;
        std::uniform_real_distribution<double> any(bottom, top);
        std::vector<double> values;
        for (int k = 0; k < 3000; ++k) {
            // Blocks of 500 frames alternate between the three signals, so the 3000 frames hold
            // each one twice and the filter also meets the changes from one to the next.
            const int part = (k / 500) % 3;
            // In the second part the level flips after 7 frames, and adding c puts the two
            // channels in opposite phase, so a mix-up of their states would show.
            for (unsigned c = 0; c < r.channels; ++c)
                values.push_back(part == 0 ? any(random) : part == 1 ? ((k / 7 + c) % 2 ? top : bottom) : 0.0);
        }
        // The copy has to be made before the reference runs, because both filters overwrite their
        // input.
        std::vector<uint8_t> expected = Frames(values, format), filtered = expected;
        DcBlockState reference, state;
        ReferenceDcBlock(reference, expected.data(), 3000, format);
        // In buffers of uneven lengths, as the callback delivers them.
        uint32_t done = 0;
        for (uint32_t length : {1u, 255u, 256u, 1000u, 1488u}) {
            ApplyDcBlockFilter(state, filtered.data() + size_t(done) * r.channels * r.bytes, length, format);
            done += length;
        }
        // The lengths add up to 1 + 255 + 256 + 1000 + 1488 = 3000. If they fell short, unfiltered
        // frames at the end would be compared.
        ASSERT_EQ(done, 3000u);
        EXPECT_EQ(filtered, expected);
        // Both state slots are compared for mono too: the reference leaves the second one
        // untouched there, and so must the filter.
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(state.x1[c], reference.x1[c]);
            EXPECT_EQ(state.y1[c], reference.y1[c]);
        }
    }
    // A state a float run left undefined stores silence in 16 bits, as the sample form stores NaN.
    const TWaveFormat format(48000, 1, 2);
    std::vector<uint8_t> frames = Frames({1000.0, -1000.0}, format), expected = frames;
    DcBlockState nan, nanReference;
    // The NaN feeds back through y1 into the following frames, so the second sample is silent as
    // well as the first.
    nan.y1[0] = nanReference.y1[0] = std::numeric_limits<double>::quiet_NaN();
    ApplyDcBlockFilter(nan, frames.data(), 2, format);
    ReferenceDcBlock(nanReference, expected.data(), 2, format);
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(At(frames, 1, format), 0.0);
}

TEST(DcBlockFilter, EightBitSamplesStayAroundTheirZeroLevel) {
    const TWaveFormat format(8000, 1, 1);
    std::vector<double> values;
    // A tone of 80 samples per period that swings from 27 to 227 around the zero level of 127.
    for (int k = 0; k < 8000; ++k) values.push_back(127.0 + std::round(100.0 * std::sin(2 * M_PI * 100.0 * k / 8000)));
    std::vector<uint8_t> frames = Frames(values, format);
    DcBlockState state;
    ApplyDcBlockFilter(state, frames.data(), 8000, format);
    double sum = 0, low = 255, high = 0;
    // The last 4000 samples are 50 whole periods, so the sine cancels out of the mean. Had the
    // filter taken the 127 for a DC part of the signal, the mean would have drifted away from it.
    for (int k = 4000; k < 8000; ++k) {
        sum += frames[size_t(k)];
        low = std::min<double>(low, frames[size_t(k)]);
        high = std::max<double>(high, frames[size_t(k)]);
    }
    EXPECT_NEAR(sum / 4000, 127.0, 1.0);
    EXPECT_NEAR(low, 27.0, 2.0);
    EXPECT_NEAR(high, 227.0, 2.0);
}

TEST(DcBlockFilter, AStepBeyondFullScaleClipsInsteadOfWrapping) {
    struct Row {
        unsigned bytes;
        double low, high;    // the step, stored values
        double top, bottom;  // what full scale clips to, each way
    };
    const Row rows[] = {
        {1, 0, 255, 255, 0},
        {2, -32767, 32767, 32767, -32768},
        {3, -8388607, 8388607, 8388607, -8388608},
        {4, -2147483647.0, 2147483647.0, 2147483647.0, -2147483648.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        const TWaveFormat format(48000, 1, r.bytes);
        // Traced for 16 bits: -32767 twice leaves y at about -32763.7, and the jump to 32767 gives
        // 65534 - 32760.4 = 32773.6. That must store as 32767; wrapped, it would read -32763.
        std::vector<uint8_t> up = Frames({r.low, r.low, r.high}, format),
                             down = Frames({r.high, r.high, r.low}, format);
        DcBlockState upState, downState;
        ApplyDcBlockFilter(upState, up.data(), 3, format);
        ApplyDcBlockFilter(downState, down.data(), 3, format);
        EXPECT_EQ(At(up, 2, format), r.top);       // a step of twice full scale up
        EXPECT_EQ(At(down, 2, format), r.bottom);  // and down from a settled full scale
    }
}

TEST(ModuleOffsets, AreSubtractedAsSignedNumbersAndClipped) {
    struct Row {
        const char* what;
        unsigned bytes;
        double stored;
        int32_t offset;
        double result;
    };
    // In 16 bits the offset is divided by 256 and rounded down, so -100 becomes -1 and 1000 - (-1)
    // = 1001, while 255 becomes 0. The other widths subtract the offset whole, as in 127 - 5 = 122
    // for 8 bits.
    const Row rows[] = {
        {"16-bit: offsets in 24-bit steps", 2, 1000, 100 * 256, 900},
        {"16-bit: -256 is one step down", 2, 1000, -256, 1001},
        {"16-bit: -100 is one step down, not 16777215", 2, 1000, -100, 1001},
        {"16-bit: 255 is no step", 2, 1000, 255, 1000},
        {"16-bit: clipped at the top", 2, 32000, -1000 * 256, 32767},
        {"16-bit: clipped at the bottom", 2, -32000, 1000 * 256, -32768},
        {"24-bit: unshifted", 3, 1000, 100, 900},
        {"24-bit: negative", 3, 1000, -100, 1100},
        {"24-bit: clipped", 3, 8388000, -1000, 8388607},
        {"32-bit", 4, 1000, -5, 1005},
        {"8-bit: around its zero level", 1, 127, 5, 122},
        {"8-bit: clipped at 0", 1, 127, 200, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TWaveFormat format(48000, 2, r.bytes);
        std::vector<uint8_t> frames = Frames({r.stored, r.stored}, format);
        SubtractModuleOffsets(frames.data(), 1, format, r.offset, 0);
        EXPECT_EQ(At(frames, 0, format), r.result);
        EXPECT_EQ(At(frames, 1, format), r.stored);  // the right offset is 0
    }
    // Mono takes the left offset only.
    const TWaveFormat mono(48000, 1, 3);
    // Two mono frames, not one stereo frame: with the right offset wrongly applied to the second
    // sample, 20 would become -980 instead of 16.
    std::vector<uint8_t> frames = Frames({10, 20}, mono);
    SubtractModuleOffsets(frames.data(), 2, mono, 4, 1000);
    EXPECT_EQ(At(frames, 0, mono), 6);
    EXPECT_EQ(At(frames, 1, mono), 16);
}

}  // namespace

namespace {

// The stored number of a driver's float sample by its definition: x·2^(bits−1) rounded half away
// from zero and clipped to the form's range (8-bit: −127..128 around the zero level), a NaN as
// the zero level; float samples as they are.
double DefinedSample(float x, const TWaveFormat& format) {
    if (format.IsFloat) return x;
    // NaN has to be answered before the clamp, whose comparisons with NaN are false and would let
    // it through.
    if (std::isnan(x)) return format.ZeroLevel;
    // For 16 bits `full` is 32768, so 0.25 stores as 8192, and 1.0 reaches 32768 and is clipped to
    // 32767. In 8 bits 0.25 gives 32 + 127 = 159.
    const long double full = std::ldexp(1.0L, format.BitsPerSample - 1);
    const long double high = format.BytesPerSample == 1 ? 128.0L : full - 1.0L;
    const long double low = format.BytesPerSample == 1 ? -127.0L : -full;
    const long double rounded = std::round(static_cast<long double>(x) * full);
    return static_cast<double>(std::clamp(rounded, low, high)) + format.ZeroLevel;
}

// Values at every rounding and clipping edge of the 16-bit form, beyond full scale, the special
// floats, and noise.
std::vector<float> FloatInputValues() {
    // One step of the 16-bit form. Half a step must round to 1 and 2.5 steps to 3, where rounding
    // to even would give 0 and 2. The float just below half a step must give 0, although adding
    // 0.5 in float and truncating would make it 1.
    const float q = 1.0f / 32768.0f;
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 0.5f * q,
                                 -0.5f * q,
                                 std::nextafter(0.5f * q, 0.0f),
                                 std::nextafter(-0.5f * q, 0.0f),
                                 1.5f * q,
                                 2.5f * q,
                                 -2.5f * q,
                                 32766.5f * q,
                                 32767.5f * q,
                                 -32767.5f * q,
                                 -32768.5f * q,
                                 1.0f,
                                 -1.0f,
                                 std::nextafter(1.0f, 2.0f),
                                 2.0f,
                                 -2.0f,
                                 1e30f,
                                 -1e30f,
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 0.5f / 8388608.0f,
                                 -0.5f / 128.0f};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.2f, 1.2f);
    // The noise reaches 1.2 each way, so some of it can fall beyond full scale. It brings the pool
    // to 30 + 64 = 94 values, a size the index steps in the next test depend on.
    for (int k = 0; k < 64; ++k) values.push_back(noise(random));
    return values;
}

TEST(FloatInput, EverySampleIsRoundedHalfAwayFromZeroAndClippedInEveryForm) {
    struct Form {
        const char* name;
        unsigned channels, bytes;
        bool isFloat;
    };
    const Form forms[] = {{"16-bit stereo", 2, 2, false}, {"16-bit mono", 1, 2, false},   {"8-bit stereo", 2, 1, false},
                          {"24-bit stereo", 2, 3, false}, {"32-bit stereo", 2, 4, false}, {"float stereo", 2, 4, true}};
    const std::vector<float> pool = FloatInputValues();
    for (const Form& form : forms) {
        TWaveFormat format(48000, form.channels, form.bytes);
        if (form.isFloat) format.IsFloat = 1;
        // Lengths around the vector widths and a long buffer, so that the remainder runs after
        // a vector pass and every value meets every lane.
        for (uint32_t frames : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 1027u}) {
            SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(frames) + " frames");
            std::vector<float> left(frames), right(frames);
            for (uint32_t f = 0; f < frames; ++f) {
                // The steps 7 and 3 share no factor with the pool's 94 values, so 94 frames in a
                // row take each channel through the whole pool, and the 1027-frame run does so ten
                // times. A pool size divisible by 3 or 7 would make a channel skip values.
                left[f] = pool[(7 * size_t(f) + frames) % pool.size()];
                right[f] = pool[(3 * size_t(f) + 5) % pool.size()];
            }
            const float* in[2] = {left.data(), right.data()};
            // The 8 extra bytes hold a known pattern, so a vector store that runs past the last
            // frame is caught below. With 0 frames the buffer is nothing but this pattern and must
            // stay as it is.
            std::vector<uint8_t> out(size_t(frames) * form.channels * form.bytes + 8, 0xA5);
            StoreFloatInput(in, frames, out.data(), format);
            for (uint32_t f = 0; f < frames; ++f)
                for (unsigned c = 0; c < form.channels; ++c) {
                    const float x = c == 0 ? left[f] : right[f];
                    const double stored = At(out, size_t(f) * form.channels + c, format);
                    const double defined = DefinedSample(x, format);
                    // NaN compares unequal even to itself, so a pair of NaNs needs its own test.
                    // It arises in the float form, where samples pass through unchanged.
                    ASSERT_TRUE(stored == defined || (std::isnan(stored) && std::isnan(defined)))
                        << "frame " << f << " channel " << c << " value " << x << ": " << stored << " for " << defined;
                }
            for (size_t i = size_t(frames) * form.channels * form.bytes; i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xA5) << "byte " << i << " past the frames was written";
        }
    }
}

TEST(FloatInput, AMissingBufferIsSilence) {
    // 21 is no multiple of 4, 8 or 16, so a loop working in such groups has frames left over, and
    // the missing channel is checked there too.
    const std::vector<float> left(21, 0.25f);
    for (unsigned bytes : {1u, 2u}) {
        const TWaveFormat format(48000, 2, bytes);
        const float* in[2] = {left.data(), nullptr};
        // The buffer starts as zero bytes, which already read as silence in 16 bits. The 8-bit run
        // is the one that proves the missing channel is written, since its silence is 127.
        std::vector<uint8_t> out(21 * 2 * bytes);
        StoreFloatInput(in, 21, out.data(), format);
        for (size_t f = 0; f < 21; ++f) {
            EXPECT_EQ(At(out, 2 * f, format), DefinedSample(0.25f, format));
            EXPECT_EQ(At(out, 2 * f + 1, format), format.ZeroLevel);
        }
    }
}

}  // namespace
