// Every set of sample kernels against the one-sample operations, bit for bit: stores of doubles
// and floats (every rounding and clipping edge of every form, NaN, infinities, subnormals, −0),
// decoding and centring of every stored bit pattern a random run holds, and the decimation sums
// against one sum taken alone; lengths that stop anywhere in a vector and past it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/SampleForm.h"
#include "wavedata/SampleKernels.h"
#include "wavedata/SharedUtilities.h"

namespace {

using namespace wavetest;

// A sample format with the name that failure messages show for it.
struct Form {
    const char* name;
    TWaveFormat format;
};

std::vector<Form> EveryForm() {
    std::vector<Form> forms = {{"8-bit", Format(48000, 1, 1)},
                               {"16-bit", Format(48000, 1, 2)},
                               {"24-bit", Format(48000, 1, 3)},
                               {"32-bit", Format(48000, 1, 4)},
                               {"float", Format(48000, 1, 4, true)}};
    // Zero levels the vector paths leave to the one-sample operations, or take as given.
    TWaveFormat shifted32 = Format(48000, 1, 4);
    // Stored in 32 bits, 5 has unequal bytes, so silence in this form cannot be written by
    // repeating one byte value, as it can for a zero level of 0.
    shifted32.ZeroLevel = 5;
    TWaveFormat shifted16 = Format(48000, 1, 2);
    shifted16.ZeroLevel = -3;
    TWaveFormat outside8 = Format(48000, 1, 1);
    // No byte can hold 300, so in this form even the zero level itself has to be clipped when it
    // is stored.
    outside8.ZeroLevel = 300;
    forms.push_back({"32-bit, zero level 5", shifted32});
    forms.push_back({"16-bit, zero level -3", shifted16});
    forms.push_back({"8-bit, zero level 300", outside8});
    return forms;
}

// Values at every edge the stores meet, then noise across and beyond every range.
std::vector<double> StoreValues() {
    const double inf = std::numeric_limits<double>::infinity();
    // The finite edges come in groups around the ends of the 8, 16, 24 and 32-bit ranges, where
    // truncation and clipping meet. The neighbours of 1 and -1 on the side of zero have to be cut
    // to 0, which a store that rounds to nearest would get wrong.
    std::vector<double> v = {std::nan(""),
                             -std::nan(""),
                             inf,
                             -inf,
                             0.0,
                             -0.0,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             double(std::numeric_limits<float>::denorm_min()),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             1e300,
                             -1e300,
                             3e38,
                             -3e38,
                             1e39,
                             0.5,
                             -0.5,
                             std::nextafter(1.0, 0.0),
                             -std::nextafter(1.0, 0.0),
                             1.0,
                             -1.0,
                             1.5,
                             -1.5,
                             126.9,
                             127.0,
                             127.5,
                             254.999,
                             255.0,
                             255.5,
                             256.0,
                             -0.999,
                             32766.99,
                             32767.0,
                             32767.5,
                             32768.0,
                             -32767.5,
                             -32768.0,
                             -32768.5,
                             -32769.0,
                             8388606.9,
                             8388607.0,
                             8388607.5,
                             8388608.0,
                             -8388608.0,
                             -8388608.5,
                             -8388609.0,
                             2147483646.9,
                             2147483647.0,
                             2147483647.5,
                             2147483648.0,
                             -2147483648.0,
                             -2147483648.5,
                             -2147483649.0,
                             4e9,
                             -4e9,
                             double(std::numeric_limits<float>::max()),
                             std::nextafter(double(std::numeric_limits<float>::max()), inf),
                             1.0000000596046448,  // halfway between two floats: rounds to even
                             1.0000001788139343};
    // The fixed seed makes the noise the same on each run with the same library, so a failure can
    // be repeated.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> wide(-3e9, 3e9), narrow(-40000.0, 40000.0), small(-300.0, 300.0);
    for (int i = 0; i < 400; ++i) {
        // The three spreads take turns: one goes past the 16-bit range, one past the 8-bit range
        // and one past the 32-bit range, whose end lies near 2.1e9.
        const double x = i % 3 == 0 ? narrow(random) : i % 3 == 1 ? small(random) : wide(random);
        // Every fourth value is made whole. As 3 and 4 have no common factor, whole values occur
        // in all three spreads: number 0 is narrow, 4 is small and 8 is wide.
        v.push_back(i % 4 == 0 ? std::trunc(x) : x);
    }
    return v;
}

// Compares one bulk store with a loop of EncodeSampleClipped over the same values. T is deduced
// from both the kernel and the pool, so the two must have the same element type.
template <typename T>
void ExpectStoresAsOneSampleStores(void (*store)(uint8_t*, const TWaveFormat&, const T*, uint32_t),
                                   const std::vector<T>& values) {
    for (const Form& form : EveryForm()) {
        const TWaveFormat& f = form.format;
        const size_t width = f.BytesPerSample;
        // Every length up to past two of the widest steps, and the whole pool, from a few starts
        // so that every value meets every lane and the rest.
        std::vector<uint32_t> counts;
        for (uint32_t n = 0; n <= 40; ++n) counts.push_back(n);
        // Five less than the pool, so that the longest run still fits from the last start, 5, and
        // then ends exactly at the last value.
        counts.push_back(uint32_t(values.size()) - 5);
        for (uint32_t count : counts) {
            // The odd starts also move the source off the alignment that the vector's own memory
            // has, so a kernel may not count on aligned input.
            for (uint32_t offset : {0u, 1u, 3u, 5u}) {
                if (offset + count > values.size()) continue;
                SCOPED_TRACE(testing::Message() << form.name << ", " << count << " values from " << offset);
                // Both buffers start with the same filler and have 16 bytes to spare, where a
                // store that writes a whole vector for a partial one leaves its mark.
                std::vector<uint8_t> expected(count * width + 16, 0xA5), got = expected;
                for (uint32_t i = 0; i < count; ++i) EncodeSampleClipped(&expected[i * width], f, values[offset + i]);
                store(got.data(), f, values.data() + offset, count);
                // A fatal failure leaves only this helper; the caller goes on with the other
                // element type and the remaining sets.
                ASSERT_EQ(got, expected);  // the bytes past the run untouched too
            }
        }
    }
}

TEST(SampleKernels, StoresEveryValueAsTheOneSampleStoreInEverySet) {
    const std::vector<double> doubles = StoreValues();
    std::vector<float> floats;
    // Narrowing moves some edges: 2147483647 becomes 2147483648, just past the 32-bit range, 1e300
    // becomes an infinity and the smallest subnormal double becomes 0.
    for (double d : doubles) floats.push_back(float(d));
    for (const SampleKernelSet* set : AvailableSampleKernels()) {
        SCOPED_TRACE(set->name);
        ExpectStoresAsOneSampleStores(set->storeDoubles, doubles);
        ExpectStoresAsOneSampleStores(set->storeFloats, floats);
    }
}

// Random bytes hold every kind of sample: for floats NaNs with payloads, infinities, subnormals
// and −0 among them, and a few are set on purpose.
std::vector<uint8_t> RandomSamples(const TWaveFormat& f, uint32_t count, unsigned seed) {
    std::mt19937 random(seed);
    // The 32 bytes to spare keep the buffer from being empty for a count of 0, and hold random
    // data too, so samples taken from past the run would not pass for silence.
    std::vector<uint8_t> bytes(size_t(count) * f.BytesPerSample + 32);
    for (uint8_t& b : bytes) b = uint8_t(random());
    if (f.IsFloat && count >= 6) {
        const float special[] = {-0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::signaling_NaN()};
        // Steps of 7, wrapped at the count, spread the values out: with 8 samples they land at 0,
        // 7, 6, 5, 4 and 3. Copying the bytes keeps the signaling NaN as it is, which passing it
        // through float arithmetic might not.
        for (size_t i = 0; i < 6; ++i) std::memcpy(&bytes[4 * (i * 7 % count)], &special[i], 4);
    }
    return bytes;
}

TEST(SampleKernels, DecodesAndCentresEverySampleAsTheOneSampleReadsInEverySet) {
    for (const SampleKernelSet* set : AvailableSampleKernels()) {
        for (const Form& form : EveryForm()) {
            const TWaveFormat& f = form.format;
            // The lengths lie at and beside multiples of 4, 8 and 16, so that the vector steps end
            // with nothing, one sample or nearly a whole step left over.
            for (uint32_t count :
                 {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 24u, 25u, 31u, 33u, 47u, 1000u}) {
                SCOPED_TRACE(testing::Message() << set->name << ", " << form.name << ", " << count << " samples");
                // The seed depends only on the count, so each set of kernels decodes the same
                // bytes for a given form and length.
                const std::vector<uint8_t> bytes = RandomSamples(f, count, count + 17);
                // Four more elements than samples, preset to -1, show a kernel that writes past
                // its run.
                std::vector<double> decoded(count + 4, -1.0), decodedExpected = decoded;
                std::vector<float> centred(count + 4, -1.0f), centredExpected = centred;
                for (uint32_t i = 0; i < count; ++i) {
                    decodedExpected[i] = DecodeSample(&bytes[i * f.BytesPerSample], f);
                    centredExpected[i] = CentredSample(&bytes[i * f.BytesPerSample], f);
                }
                set->decode(bytes.data(), f, decoded.data(), count);
                set->centre(bytes.data(), f, centred.data(), count);
                // Bit for bit, NaN payloads and signs of zero included; nothing past the run.
                ASSERT_EQ(std::memcmp(decoded.data(), decodedExpected.data(), decoded.size() * sizeof(double)), 0);
                // Comparing the values with == would fail on each NaN, which equals nothing, and
                // would take 0 for -0.
                ASSERT_EQ(std::memcmp(centred.data(), centredExpected.data(), centred.size() * sizeof(float)), 0);
            }
        }
    }
}

TEST(SampleKernels, DecimationSumsAreEachOutputsSumInTapOrderInEverySet) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> sample(-40000.0, 40000.0);
    struct Case {
        uint32_t ratio, length;
        size_t outputs;
    };
    std::vector<Case> cases;
    for (uint32_t ratio : {2u, 3u, 4u, 7u, 10u, 50u})
        for (size_t outputs : {size_t(1), size_t(3), size_t(7), size_t(31), size_t(33), size_t(1000), size_t(2051)})
            cases.push_back({ratio, GetDecimationFilterLength(ratio), outputs});
    // With one tap each sum is a single product, taps[0] * x[4 * m], and the other inputs are
    // passed over.
    cases.push_back({4, 1, 100});     // a single tap
    cases.push_back({2, 1100, 40});   // longer than the phases hold: summed one output at a time
    cases.push_back({5, 1020, 300});  // the longest that still goes by phases
    for (const SampleKernelSet* set : AvailableSampleKernels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << set->name << ", ratio " << c.ratio << ", " << c.length << " taps, "
                                            << c.outputs << " outputs");
            std::vector<float> taps(c.length);
            // Lengths that belong to the ratio get the designed filter. The others get random taps
            // between -0.4 and 0.4, which have no symmetry that could hide taps taken in the wrong
            // order.
            if (c.length == GetDecimationFilterLength(c.ratio)) {
                DesignDecimationTaps(taps.data(), c.length, int(c.ratio));
            } else {
                for (float& t : taps) t = float(sample(random) / 1e5);
            }
            // Just as many inputs as the last output reaches: ratio 4, one tap and 100 outputs
            // need 99 * 4 + 1 = 397, the last one read being x[396]. No input is left over for a
            // kernel that reads further.
            std::vector<double> x((c.outputs - 1) * c.ratio + c.length);
            // Whole numbers of at most 16 bits, times a float tap of 24 bits, give products that a
            // double holds exactly. A fused multiply-add therefore gives the same sum as a
            // separate multiplication and addition.
            for (double& v : x) v = std::trunc(sample(random));
            x[x.size() / 2] = std::numeric_limits<double>::infinity();  // reaches a few outputs as inf or NaN
            // The last two elements lie past the run and have to keep their 7.0; the comparison
            // below takes them in.
            std::vector<double> sums(c.outputs + 2, 7.0), expected = sums;
            for (size_t m = 0; m < c.outputs; ++m) {
                // Floating-point addition depends on its order, so the reference starts at 0 and
                // adds tap by tap. A kernel may work on several outputs side by side, but
                // splitting the taps of one output into partial sums would change the last bits.
                double y = 0.0;
                for (uint32_t k = 0; k < c.length; ++k) y += double(taps[k]) * x[m * c.ratio + k];
                expected[m] = y;
            }
            set->decimationSums(x.data(), taps.data(), c.length, c.ratio, sums.data(), c.outputs);
            ASSERT_EQ(std::memcmp(sums.data(), expected.data(), sums.size() * sizeof(double)), 0);
        }
    }
}

// FillZeroLevel is no member of a kernel set, so this test runs over the forms alone.
TEST(SampleKernels, SilenceIsTheZeroLevelAsOneSampleStoresIt) {
    for (const Form& form : EveryForm()) {
        const TWaveFormat& f = form.format;
        // 4099 is three past 4096, so a fill that works in large blocks or by doubling also has a
        // rest to write.
        for (uint32_t count : {0u, 1u, 2u, 3u, 5u, 8u, 100u, 4099u}) {
            SCOPED_TRACE(testing::Message() << form.name << ", " << count << " samples");
            std::vector<uint8_t> expected(count * f.BytesPerSample + 8, 0x5A), got = expected;
            // The reference stores the zero level as an ordinary value, clipping included. At
            // level -3 each 16-bit sample is the bytes FD FF on a little-endian machine, so the
            // fill must keep whole samples in step.
            for (uint32_t i = 0; i < count; ++i) EncodeSampleClipped(&expected[i * f.BytesPerSample], f, f.ZeroLevel);
            FillZeroLevel(got.data(), f, count);
            ASSERT_EQ(got, expected);
        }
    }
}

}  // namespace
