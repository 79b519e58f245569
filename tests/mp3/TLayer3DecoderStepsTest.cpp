// The granule steps of the Layer III decoder on constructed granules, against the standard's
// formulas written out here in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "mp3/Layer3Tables.h"
#include "mp3/TBitReservoir.h"
#include "mp3/TLayer3Decoder.h"

namespace {

// Feeds the static steps of the Layer III decoder with small hand-built granules and compares the
// results with reference values computed here. No MP3 file is involved: spectra, scale factors and
// bit patterns are built in each test, so a failure points at one step. The helpers are either
// inverses of a decoder step, such as the forward MDCT and the bit writer, or a second derivation
// of the same rule, such as the position of a short-block value. Spectra are indexed 0 to 575;
// requantisation and stereo tests on short blocks use the Huffman order, because those steps run
// before reordering, while the hybrid tests use the reordered layout.
const double kPi = 3.14159265358979323846;

// Fields not set here keep the defaults of Layer3GranuleInfo; tests that need a gain or a
// scalefac_compress set it afterwards.
Layer3GranuleInfo ShortGranule(bool mixed) {
    Layer3GranuleInfo gr;
    gr.window_switching_flag = 1;
    gr.block_type = 2;
    gr.mixed_block_flag = mixed ? 1 : 0;
    return gr;
}

// --- Hybrid synthesis: an MDCT written here, then the decoder's IMDCT and overlap-add must give
// the signal back (time-domain alias cancellation), through every window change.

double LongWindow(int type, int n) {
    auto longSine = [](int i) { return std::sin(kPi / 36 * (i + 0.5)); };
    auto shortSine = [](int i) { return std::sin(kPi / 12 * (i + 0.5)); };
    switch (type) {
    case 1: return n < 18 ? longSine(n) : n < 24 ? 1.0 : n < 30 ? shortSine(n - 18) : 0.0;
    case 3: return n < 6 ? 0.0 : n < 12 ? shortSine(n - 6) : n < 18 ? 1.0 : longSine(n);
    default: return longSine(n);
    }
}

// Forward transform of one subband's 36 samples into the decoder's 18 inputs (short blocks in
// reordered order: window w, coefficient k at 3k + w). Scaled by 4/N so that the decoder's
// unscaled IMDCT reconstructs.
void ForwardTransform(int type, const double* x, float* out) {
    if (type != 2) {
        for (int k = 0; k < 18; ++k) {
            double sum = 0;
            for (int n = 0; n < 36; ++n)
                sum += LongWindow(type, n) * x[n] * std::cos(kPi / 72 * (2 * n + 1 + 18) * (2 * k + 1));
            out[k] = static_cast<float>(sum / 9.0);
        }
        return;
    }
    // Window w covers x[6 + 6w] to x[17 + 6w], so the three windows overlap by six samples and
    // leave x[0..5] and x[30..35] untouched. Those outer samples are carried by the neighbouring
    // granules.
    for (int w = 0; w < 3; ++w)
        for (int k = 0; k < 6; ++k) {
            double sum = 0;
            for (int n = 0; n < 12; ++n)
                sum += std::sin(kPi / 12 * (n + 0.5)) * x[6 + 6 * w + n] *
                       std::cos(kPi / 24 * (2 * n + 1 + 6) * (2 * k + 1));
            out[3 * k + w] = static_cast<float>(sum / 3.0);
        }
}

// One granule of a test sequence. The type is the block_type value: 0 normal, 1 start, 2 short, 3
// stop.
struct Block {
    int type;
    bool mixed;
};

// Runs a sequence of granules through HybridSynthesis and checks the subbands in
// [firstSubband, lastSubband] from the second granule on.
void ExpectReconstruction(const std::vector<Block>& blocks, int firstSubband, int lastSubband) {
    const int granules = static_cast<int>(blocks.size());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    // A transform spans 36 samples but advances by 18, so the last granule reads one block of 18
    // beyond its own start block. Hence granules + 1 blocks per subband.
    std::vector<std::vector<double>> signal(32, std::vector<double>(18 * (granules + 1)));
    for (auto& s : signal)
        for (double& v : s) v = uniform(random);

    // Carries the second half of each granule's windowed IMDCT into the next call, so it must live
    // across the loop and start at zero.
    float overlap[32][18] = {};
    float out[18][32];
    for (int g = 0; g < granules; ++g) {
        Layer3GranuleInfo gr;
        gr.window_switching_flag = blocks[g].type != 0 ? 1 : 0;
        gr.block_type = static_cast<unsigned>(blocks[g].type);
        gr.mixed_block_flag = blocks[g].mixed ? 1 : 0;
        float xr[576] = {};
        for (int sb = 0; sb < 32; ++sb) {
            int type = blocks[g].type;
            // In a mixed granule the two lowest subbands are transformed with the normal window,
            // whatever the granule's block type says.
            if (blocks[g].mixed && sb < 2) type = 0;
            ForwardTransform(type, signal[sb].data() + 18 * g, xr + 18 * sb);
        }
        TLayer3Decoder::HybridSynthesis(gr, xr, overlap, out);
        // The first output lacks the overlap of a preceding granule, so its aliases are still
        // present and it cannot match the signal.
        if (g == 0) continue;
        for (int sb = firstSubband; sb <= lastSubband; ++sb)
            for (int t = 0; t < 18; ++t) {
                // The decoder negates odd slots of odd subbands for the polyphase filter that
                // follows. Subband 3, slot 5 is therefore expected with the opposite sign, subband
                // 3, slot 4 unchanged.
                const double inverted = (sb & 1) && (t & 1) ? -1.0 : 1.0;  // frequency inversion
                ASSERT_NEAR(out[t][sb], inverted * signal[sb][18 * g + t], 2e-5)
                    << "granule " << g << " subband " << sb << " slot " << t;
            }
    }
}

// The sequence has the normal way into and out of short blocks (1, 2, 2, 3) and also a start
// window followed directly by a stop window, whose short slopes meet without a short block between
// them.
TEST(TLayer3DecoderSteps, HybridSynthesisReconstructsThroughEveryWindowChange) {
    ExpectReconstruction({{0, false},
                          {0, false},
                          {1, false},
                          {2, false},
                          {2, false},
                          {3, false},
                          {0, false},
                          {1, false},
                          {3, false},
                          {0, false}},
                         0, 31);
}

// Two sequences are needed because no single one suits both parts of the mixed granule. In the
// first, the long part has normal windows on both sides and reconstructs, while the upper subbands
// jump from long to short without a start window and are not checked.
TEST(TLayer3DecoderSteps, MixedBlocksUseTheLongWindowInTheFirstTwoSubbands) {
    // Subbands 0 and 1 of a mixed block are long, normal-window blocks; the others are short.
    ExpectReconstruction({{0, false}, {0, false}, {2, true}, {0, false}}, 0, 1);
    // Here the start and stop windows fit the short subbands 2 to 31. Subbands 0 and 1 would place
    // a normal window between a start and a stop window, so they are left out.
    ExpectReconstruction({{0, false}, {1, false}, {2, true}, {3, false}, {0, false}}, 2, 31);
}

// --- Requantisation

double Gain(int globalGain) { return std::pow(2.0, (globalGain - 210) / 4.0); }

TEST(TLayer3DecoderSteps, RequantisesLongBlocksWithPretabAndScale) {
    Layer3GranuleInfo gr;
    gr.global_gain = 190;
    gr.scalefac_scale = 1;
    gr.preflag = 1;
    Layer3ScaleFactors sf;
    for (int b = 0; b < 21; ++b) sf.l[b] = b % 5;
    int is[576];
    for (int i = 0; i < 576; ++i) is[i] = (i % 7 == 0) ? 0 : ((i * 37) % 1400) - 700;  // some above 511
    // 8206 is 15 + 8191, the largest magnitude the Huffman data can express: an escape value of 15
    // plus 13 extra bits.
    is[575] = 8206;
    float xr[576];
    TLayer3Decoder::Requantize(gr, sf, 3, is, xr);
    for (int b = 0; b < 22; ++b)
        for (int i = kLayer3LongBandEdges[3][b]; i < kLayer3LongBandEdges[3][b + 1]; ++i) {
            // With scalefac_scale 1 the factor (1 + 1) / 2 is 1, so each step of scale factor plus
            // pretab halves the value. With scalefac_scale 0 a step would be a factor of the
            // square root of 2.
            const double expected = (is[i] < 0 ? -1 : 1) * std::pow(std::abs(is[i]), 4.0 / 3.0) * Gain(190) *
                                    std::pow(2.0, -(1 + 1) / 2.0 * (sf.l[b] + kLayer3Pretab[b]));
            ASSERT_NEAR(xr[i], expected, std::abs(expected) * 2e-6 + 1e-30) << i;
        }
}

// Reference: which short band and window a value of a short or mixed granule belongs to, in the
// order the Huffman data gives them (band by band, window by window).
void ShortPosition(int table, int index, int& band, int& window) {
    const int* e = kLayer3ShortBandEdges[table];
    int start = 0;
    for (band = 0; band < 13; ++band) {
        const int width = e[band + 1] - e[band];
        if (index < start + 3 * width) {
            window = (index - start) / width;
            return;
        }
        start += 3 * width;
    }
}

TEST(TLayer3DecoderSteps, RequantisesMixedBlocksLongThenShortWithSubblockGain) {
    for (int table : {0, 3, 5}) {
        SCOPED_TRACE(table);
        Layer3GranuleInfo gr = ShortGranule(true);
        gr.global_gain = 214;
        gr.subblock_gain[0] = 0;
        gr.subblock_gain[1] = 1;
        gr.subblock_gain[2] = 3;
        Layer3ScaleFactors sf;
        // Eight factors cover the long part for any table: the 36 lines hold eight long bands at
        // the MPEG-1 rates but six at the MPEG-2 rates.
        for (int b = 0; b < 8; ++b) sf.l[b] = b;
        for (int w = 0; w < 3; ++w)
            for (int b = 0; b < 12; ++b) sf.s[w][b] = (b + w) % 4;
        int is[576];
        for (int i = 0; i < 576; ++i) is[i] = 1 + i % 3;
        float xr[576];
        TLayer3Decoder::Requantize(gr, sf, table, is, xr);
        for (int i = 0; i < 576; ++i) {
            double exponent;
            // The long part is two subbands of 18 lines, that is 36 values, in both versions.
            if (i < 36) {
                int b = 0;
                while (kLayer3LongBandEdges[table][b + 1] <= i) ++b;
                exponent = -0.5 * sf.l[b];
            } else {
                int band = 0, window = 0;
                ShortPosition(table, i, band, window);
                // One step of subblock_gain is a factor of 1/4, one scale factor step 2^-0.5.
                // Window 2 in band 3 has gain 3 and factor (3 + 2) % 4 = 1, so its exponent is -6
                // - 0.5 = -6.5.
                exponent = -2.0 * gr.subblock_gain[window] - 0.5 * sf.s[window][band];
            }
            const double expected = std::pow(is[i], 4.0 / 3.0) * Gain(214) * std::pow(2.0, exponent);
            ASSERT_NEAR(xr[i], expected, expected * 2e-6) << i;
        }
    }
}

TEST(TLayer3DecoderSteps, ReorderKeepsTheLongPartOfMixedBlocks) {
    for (bool mixed : {false, true}) {
        SCOPED_TRACE(mixed);
        const Layer3GranuleInfo gr = ShortGranule(mixed);
        float xr[576];
        // Each value is its own index, so after reordering xr[i] tells directly which position the
        // value came from. Floats hold these integers exactly, which allows exact comparison.
        for (int i = 0; i < 576; ++i) xr[i] = static_cast<float>(i);
        TLayer3Decoder::Reorder(gr, 4, xr);
        const int* e = kLayer3ShortBandEdges[4];
        for (int i = 0; i < 576; ++i) {
            if (mixed && i < 36) {
                EXPECT_EQ(xr[i], i);
                continue;
            }
            // Position i holds line i/3 of window i%3; find where the Huffman order had it.
            const int line = i / 3;
            const int window = i % 3;
            int band = 0;
            while (e[band + 1] <= line) ++band;
            const int source = 3 * e[band] + window * (e[band + 1] - e[band]) + (line - e[band]);
            ASSERT_EQ(xr[i], source) << i;
        }
    }
}

TEST(TLayer3DecoderSteps, AntialiasTouchesOnlyTheFirstBoundaryOfMixedBlocks) {
    // The standard's c coefficients. The butterfly factors follow as 1 / sqrt(1 + c²) and c /
    // sqrt(1 + c²).
    const double ci[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    struct Case {
        bool windowSwitching;
        bool mixed;
        int boundaries;
    };
    for (const Case& c : {Case{false, false, 31}, Case{true, true, 1}, Case{true, false, 0}}) {
        SCOPED_TRACE(c.boundaries);
        Layer3GranuleInfo gr = ShortGranule(c.mixed);
        // Overrides the flag but leaves block_type at 2. In the first case the decoder must
        // therefore go by the window switching flag and process all 31 boundaries, ignoring the
        // stale block type.
        gr.window_switching_flag = c.windowSwitching;
        float xr[576];
        double expected[576];
        for (int i = 0; i < 576; ++i) expected[i] = xr[i] = static_cast<float>(std::sin(i * 0.37) + 0.1 * i);
        for (int sb = 1; sb <= c.boundaries; ++sb)
            for (int i = 0; i < 8; ++i) {
                // Both inputs come from xr, which is unchanged until Antialias runs. The
                // butterflies reach eight lines to either side of a boundary and boundaries are 18
                // lines apart, so no line is used twice and their order does not matter.
                const double a = xr[18 * sb - 1 - i];
                const double b = xr[18 * sb + i];
                const double root = std::sqrt(1 + ci[i] * ci[i]);
                expected[18 * sb - 1 - i] = a / root - b * ci[i] / root;
                expected[18 * sb + i] = b / root + a * ci[i] / root;
            }
        TLayer3Decoder::Antialias(gr, xr);
        for (int i = 0; i < 576; ++i) ASSERT_NEAR(xr[i], expected[i], 1e-4) << i;
    }
}

// --- Stereo

struct StereoExpectation {
    double left;
    double right;
};

// Splits x by the ratio tan(position * π / 12). Position 0 puts everything on the right, position
// 3 gives half to each side, position 2 gives about 0.366 left and 0.634 right. At position 6 the
// tangent has a pole, so a huge finite ratio stands in and leaves practically all of x on the
// left. Position 7 is not a legal input.
StereoExpectation Mpeg1Intensity(double x, int position) {
    const double ratio = position == 6 ? 1.0e11 : std::tan(position * kPi / 12);
    return {x * ratio / (1 + ratio), x / (1 + ratio)};
}

TEST(TLayer3DecoderSteps, Mpeg1IntensityStereoAboveTheLastNonzeroRightBand) {
    // Bit 0 of the mode extension switches intensity stereo on, bit 1 mid/side. The values 1 and 3
    // test intensity alone and both together.
    for (unsigned modeExtension : {1u, 3u}) {
        SCOPED_TRACE(modeExtension);
        Layer3GranuleInfo right;
        Layer3ScaleFactors sf;
        // The modulus lets bands 7 and 15 carry position 7, which means not intensity-coded.
        for (int b = 0; b < 21; ++b) sf.l[b] = b % 8;
        float xr[2][576];
        const int* e = kLayer3LongBandEdges[3];
        for (int i = 0; i < 576; ++i) {
            xr[0][i] = 1.0f;
            xr[1][i] = i < e[4] ? 0.5f : 0.0f;
        }
        xr[1][e[4] - 1] = 0.25f;  // the last nonzero value lies in band 3
        TLayer3Decoder::ProcessStereo(true, modeExtension, 3, right, sf, xr);
        const double c = std::sqrt(0.5);
        const bool ms = modeExtension & 2;
        for (int b = 0; b < 22; ++b)
            for (int i = e[b]; i < e[b + 1]; ++i) {
                const double r = i < e[4] ? (i == e[4] - 1 ? 0.25 : 0.5) : 0.0;
                // Band 21 has no transmitted scale factor and takes the position of band 20, here
                // 20 % 8 = 4.
                const int position = b == 21 ? sf.l[20] : sf.l[b];
                StereoExpectation want;
                // A band above the bound with position 7 falls through to the other two branches:
                // mid/side if it is on, otherwise both channels stay as they were.
                if (b >= 4 && position != 7)
                    want = Mpeg1Intensity(1.0, position);
                else if (ms)
                    want = {(1.0 + r) * c, (1.0 - r) * c};
                else
                    want = {1.0, r};
                ASSERT_NEAR(xr[0][i], want.left, 1e-6) << i;
                ASSERT_NEAR(xr[1][i], want.right, 1e-6) << i;
            }
    }
}

TEST(TLayer3DecoderSteps, Mpeg2IntensityStereoUsesTheScaleAndSkipsIllegalPositions) {
    for (unsigned intensityScale : {0u, 1u}) {
        SCOPED_TRACE(intensityScale);
        Layer3GranuleInfo right;
        // In MPEG-2 the lowest bit of the right channel's scalefac_compress selects the intensity
        // step: 300 gives 2^-0.25, 301 gives 2^-0.5.
        right.scalefac_compress = 300 + intensityScale;
        Layer3ScaleFactors sf;
        for (int b = 0; b < 21; ++b) {
            sf.l[b] = b == 5 ? 15 : b % 12;  // 15: the illegal value of a 4-bit slen
            // The illegal position depends on the number of bits the factor was read with, so the
            // decoder needs a limit per band. Here a position equal to 15 is illegal and the
            // remaining ones, at most 11, are legal.
            sf.lMax[b] = 15;
        }
        float xr[2][576];
        for (int i = 0; i < 576; ++i) {
            xr[0][i] = 2.0f;
            xr[1][i] = 0.0f;
        }
        TLayer3Decoder::ProcessStereo(false, 1, 0, right, sf, xr);
        const double base = intensityScale ? std::pow(2.0, -0.5) : std::pow(2.0, -0.25);
        const int* e = kLayer3LongBandEdges[0];
        for (int b = 0; b < 22; ++b) {
            const int p = b == 21 ? sf.l[20] : sf.l[b];
            double kl = 1, kr = 1;
            if (p == 15) {
                kl = 1;
                kr = 0;  // not intensity-coded: the right channel keeps its zeros
            } else if (p & 1) {
                // Odd positions attenuate the left channel, even ones the right. Position 3 scales
                // the left by base², position 4 the right by base², and position 0 copies the
                // value to both sides.
                kl = std::pow(base, (p + 1) / 2);
            } else {
                kr = std::pow(base, p / 2);
            }
            for (int i = e[b]; i < e[b + 1]; ++i) {
                ASSERT_NEAR(xr[0][i], 2.0 * kl, 1e-6) << b;
                ASSERT_NEAR(xr[1][i], 2.0 * kr, 1e-6) << b;
            }
        }
    }
}

TEST(TLayer3DecoderSteps, ShortBlockIntensityWorksWindowByWindow) {
    const int table = 3;
    const int* e = kLayer3ShortBandEdges[table];
    const Layer3GranuleInfo right = ShortGranule(false);
    Layer3ScaleFactors sf;
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 12; ++b) sf.s[w][b] = (b + 2 * w) % 7;  // 0 to 6: all legal
    float xr[2][576];
    // Index in Huffman order, the inverse of ShortPosition.
    auto at = [&](int band, int window, int k) { return 3 * e[band] + window * (e[band + 1] - e[band]) + k; };
    for (int i = 0; i < 576; ++i) {
        xr[0][i] = 1.0f;
        xr[1][i] = 0.0f;
    }
    // Last band with a nonzero right value, for each window. Window 0 is intensity-coded from band
    // 6, window 1 from band 0 (hence -1) and window 2 in band 12 alone.
    const int lastBand[3] = {5, -1, 11};  // window 1 is all zero on the right
    xr[1][at(5, 0, 0)] = 0.5f;
    xr[1][at(11, 2, 1)] = 0.5f;
    TLayer3Decoder::ProcessStereo(true, 1, table, right, sf, xr);
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 13; ++b)
            for (int k = 0; k < e[b + 1] - e[b]; ++k) {
                const int i = at(b, w, k);
                SCOPED_TRACE(testing::Message() << "window " << w << " band " << b);
                if (b <= lastBand[w]) {
                    EXPECT_EQ(xr[0][i], 1.0f);
                } else {
                    // Band 12 has no factor and borrows that of band 11 in the same window. For
                    // window 2 that is (11 + 4) % 7 = 1, which gives about 0.211 left and 0.789
                    // right.
                    const StereoExpectation want = Mpeg1Intensity(1.0, sf.s[w][b == 12 ? 11 : b]);
                    EXPECT_NEAR(xr[0][i], want.left, 1e-6);
                    EXPECT_NEAR(xr[1][i], want.right, 1e-6);
                }
            }
}

TEST(TLayer3DecoderSteps, MixedBlockIntensityReachesIntoTheLongPartWhenTheShortPartIsSilent) {
    const int table = 3;
    const Layer3GranuleInfo right = ShortGranule(true);
    Layer3ScaleFactors sf;
    for (int b = 0; b < 8; ++b) sf.l[b] = 1 + b % 5;
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 12; ++b) sf.s[w][b] = 2;
    float xr[2][576];
    for (int i = 0; i < 576; ++i) {
        xr[0][i] = 1.0f;
        // With all three short windows silent on the right, the search for the last nonzero band
        // continues downwards into the long bands.
        xr[1][i] = i == 9 ? 0.5f : 0.0f;  // long band 2 (lines 8 to 11) is the last nonzero one
    }
    TLayer3Decoder::ProcessStereo(true, 1, table, right, sf, xr);
    const int* e = kLayer3LongBandEdges[table];
    for (int i = 0; i < 576; ++i) {
        StereoExpectation want{1.0, i == 9 ? 0.5 : 0.0};
        if (i >= 36) {
            // All short factors are 2, so the expectation is the same for every window and band,
            // and no position lookup is needed.
            want = Mpeg1Intensity(1.0, 2);
        } else if (i >= e[3]) {
            int b = 3;
            while (e[b + 1] <= i) ++b;
            want = Mpeg1Intensity(1.0, sf.l[b]);
        }
        ASSERT_NEAR(xr[0][i], want.left, 1e-6) << i;
        ASSERT_NEAR(xr[1][i], want.right, 1e-6) << i;
    }
}

// --- Scale factors and Huffman data

TEST(TLayer3DecoderSteps, Mpeg2ScaleFactorCodingsReadTheStandardBitCounts) {
    struct Case {
        unsigned compress;
        bool intensityRight;
        int kind;  // 0 long, 1 short, 2 mixed
        int bits;  // Σ nr_of_sfb × slen
        unsigned preflag;
    };
    // Most entries sit at the upper end of a coding range, where a wrong limit would show. For the
    // right channel of intensity stereo the value is halved first: 359 becomes 179, and 179 / 36 =
    // 4, 35 / 6 = 5 and 35 % 6 = 5 are the bit lengths.
    const Case cases[] = {
        {399, false, 0, 6 * 4 + 5 * 4 + 5 * 3 + 5 * 3, 0},  // slen 4 4 3 3
        {399, false, 1, 9 * 4 + 9 * 4 + 9 * 3 + 9 * 3, 0},
        {399, false, 2, 6 * 4 + 9 * 4 + 9 * 3 + 9 * 3, 0},
        {499, false, 0, 6 * 4 + 5 * 4 + 7 * 3, 0},  // slen 4 4 3 0
        {511, false, 0, 11 * 3 + 10 * 2, 1},        // slen 3 2: preflag
        {359, true, 0, 7 * 4 + 7 * 5 + 7 * 5, 0},   // half 179: slen 4 5 5
        {487, true, 0, 6 * 3 + 6 * 3 + 6 * 3, 0},   // half 243: slen 3 3 3
        {488, true, 0, 0, 0},                       // half 244: slen 0 0
        {511, true, 0, 8 * 3 + 8 * 2, 0},           // half 255: slen 3 2
        {511, true, 1, 15 * 3 + 12 * 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.compress << (c.intensityRight ? " intensity" : "") << " kind " << c.kind);
        Layer3GranuleInfo gr = c.kind == 0 ? Layer3GranuleInfo{} : ShortGranule(c.kind == 2);
        gr.scalefac_compress = c.compress;
        TBitReservoir bits;
        for (int i = 0; i < 64; ++i) bits.PutByte(0xFF);
        Layer3ScaleFactors sf;
        TLayer3Decoder::ReadScaleFactorsMpeg2(bits, gr, c.intensityRight, sf);
        EXPECT_EQ(bits.TotalBits(), c.bits);
        // MPEG-2 has no preflag bit in the side information; it follows from scalefac_compress.
        // 511 sets it in the normal coding but not in the intensity coding.
        EXPECT_EQ(gr.preflag, c.preflag);
        // All bits were ones: every value is its slen's largest, which is also its band's limit.
        for (int b = 0; b < 21 && c.kind == 0; ++b) EXPECT_EQ(sf.l[b], sf.lMax[b]) << b;
        // Eight bands of 3 bits give 7, the next eight of 2 bits give 3, and the rest have no bits
        // and must be 0.
        if (c.compress == 511 && c.intensityRight && c.kind == 0) {
            EXPECT_EQ(sf.l[0], 7);
            EXPECT_EQ(sf.l[8], 3);
            EXPECT_EQ(sf.l[16], 0);
        }
    }
}

TEST(TLayer3DecoderSteps, Mpeg1ScaleFactorsReuseGroupsOfGranuleZero) {
    Layer3GranuleInfo gr;
    gr.scalefac_compress = 15;  // slen1 4, slen2 3
    // One flag for each of the band groups 0-5, 6-10, 11-15 and 16-20; 1 keeps the values of
    // granule 0.
    const unsigned scfsi[4] = {0, 1, 0, 1};
    Layer3ScaleFactors sf;
    // Values from 100 up cannot come from a field of at most 4 bits, so a kept factor is
    // distinguishable from one that was read.
    for (int b = 0; b < 21; ++b) sf.l[b] = 100 + b;  // granule 0's values
    TBitReservoir bits;
    for (int i = 0; i < 32; ++i) bits.PutByte(0xFF);
    TLayer3Decoder::ReadScaleFactorsMpeg1(bits, gr, scfsi, 1, sf);
    EXPECT_EQ(bits.TotalBits(), 6 * 4 + 5 * 3);  // bands 0-5 and 11-15 only
    for (int b = 0; b < 21; ++b) {
        const bool reused = (b >= 6 && b <= 10) || b >= 16;
        EXPECT_EQ(sf.l[b], reused ? 100 + b : (b < 6 ? 15 : 7)) << b;
    }
}

TEST(TLayer3DecoderSteps, CountOneQuadrupleRunningPastTheGranuleIsDropped) {
    // Count1 table B: code 15 - index, 4 bits, then the signs of the nonzero values.
    // Quad 1: 0000 (code 1111). Quad 2: 0001 with sign 1 (code 1110, 1). Quad 3: 1111 with four
    // signs would need 8 bits, but the granule ends after 10 bits.
    TBitReservoir bits;
    bits.PutByte(0b11111110);
    bits.PutByte(0b10000101);
    bits.PutByte(0b01000000);
    Layer3GranuleInfo gr;
    gr.count1table_select = 1;
    int is[576];
    // A filler that the decoder has to overwrite, so entries it fails to clear become visible.
    for (int& v : is) v = 99;
    TLayer3Decoder::DecodeHuffman(bits, gr, 3, 10, is);
    // The third code starts at bit 9 and runs past the limit, yet the position afterwards must be
    // exactly the granule's end, or the next granule would start at the wrong bit.
    EXPECT_EQ(bits.TotalBits(), 10);
    const int expected[8] = {0, 0, 0, 0, 0, 0, 0, -1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(is[i], expected[i]) << i;
    for (int i = 8; i < 576; ++i) ASSERT_EQ(is[i], 0) << i;
}

TEST(TLayer3DecoderSteps, DamagedSideInformationStaysInsideTheGranule) {
    std::mt19937 random(3);
    for (int trial = 0; trial < 200; ++trial) {
        Layer3GranuleInfo gr;
        // 288 pairs already fill all 576 values, so anything above that asks for more than the
        // granule holds.
        gr.big_values = 288 + random() % 224;  // up to 511
        gr.window_switching_flag = random() & 1;
        gr.block_type = random() & 3;
        gr.mixed_block_flag = random() & 1;
        // Region counts of 15 and 7 span 16 + 8 = 24 bands, more than the 22 long bands in the
        // table, so the region ends must be limited.
        gr.region0_count = 15;
        gr.region1_count = 7;
        for (unsigned& t : gr.table_select) t = random() % 32;
        gr.count1table_select = random() & 1;
        TBitReservoir bits;
        for (int i = 0; i < TBitReservoir::kSize; ++i) bits.PutByte(static_cast<uint8_t>(random()));
        int is[576];
        TLayer3Decoder::DecodeHuffman(bits, gr, static_cast<int>(random() % 6), 4095, is);
        for (int v : is) ASSERT_LE(std::abs(v), 15 + 8191);
    }
}

// --- Side information

// Fields written in the order and widths of the standard, then read back.
struct FieldWriter {
    std::vector<int> bits;
    size_t read = 0;
    void Put(unsigned value, int width) {
        for (int i = width - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
    }
    unsigned Get(int width) {
        unsigned v = 0;
        for (int i = 0; i < width; ++i) v = (v << 1) | static_cast<unsigned>(read < bits.size() ? bits[read++] : 0);
        return v;
    }
};

TEST(TLayer3DecoderSteps, ReadsSideInformationOfBothVersions) {
    for (bool mpeg1 : {true, false}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(testing::Message() << (mpeg1 ? "MPEG-1 " : "MPEG-2 ") << channels);
            FieldWriter w;
            w.Put(mpeg1 ? 300 : 200, mpeg1 ? 9 : 8);
            w.Put(1, mpeg1 ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2));
            if (mpeg1)
                for (int ch = 0; ch < channels; ++ch) w.Put(ch == 0 ? 0b1010 : 0b0101, 4);
            for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr)
                for (int ch = 0; ch < channels; ++ch) {
                    // Alternates the two layouts over granules and channels. Both branches below
                    // take 22 bits, so a granule keeps its size of 59 bits in MPEG-1 and 63 in
                    // MPEG-2.
                    const bool shortBlock = (gr + ch) % 2 == 1;
                    w.Put(1000 + 10 * gr + ch, 12);  // part2_3_length
                    w.Put(200 + ch, 9);              // big_values
                    w.Put(150 + gr, 8);              // global_gain
                    w.Put(mpeg1 ? 9 : 345, mpeg1 ? 4 : 9);
                    w.Put(shortBlock ? 1 : 0, 1);
                    if (shortBlock) {
                        w.Put(2, 2);  // block_type
                        w.Put(1, 1);  // mixed_block_flag
                        w.Put(17, 5);
                        w.Put(24, 5);
                        w.Put(3, 3);
                        w.Put(5, 3);
                        w.Put(7, 3);
                    } else {
                        w.Put(1, 5);
                        w.Put(15, 5);
                        w.Put(31, 5);
                        w.Put(12, 4);  // region0_count
                        w.Put(5, 3);   // region1_count
                    }
                    if (mpeg1) w.Put(1, 1);  // preflag
                    w.Put(1, 1);             // scalefac_scale
                    w.Put(ch, 1);            // count1table_select
                }
            Layer3SideInfo si;
            ASSERT_TRUE(TLayer3Decoder::ReadSideInfo([&](int n) { return w.Get(n); }, mpeg1, channels, si));
            // All fields must be consumed. For MPEG-1 stereo that is 9 + 3 + 8 + 4 * 59 = 256
            // bits, the 32 bytes of its side information.
            EXPECT_EQ(w.read, w.bits.size());
            EXPECT_EQ(si.main_data_begin, mpeg1 ? 300u : 200u);
            if (mpeg1) {
                EXPECT_EQ(si.scfsi[0][0], 1u);
            }
            for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr)
                for (int ch = 0; ch < channels; ++ch) {
                    const Layer3GranuleInfo& g = si.granule[gr][ch];
                    const bool shortBlock = (gr + ch) % 2 == 1;
                    EXPECT_EQ(g.part2_3_length, 1000u + 10 * gr + ch);
                    EXPECT_EQ(g.big_values, 200u + ch);
                    EXPECT_EQ(g.global_gain, 150u + gr);
                    EXPECT_EQ(g.scalefac_compress, mpeg1 ? 9u : 345u);
                    EXPECT_EQ(g.window_switching_flag, shortBlock ? 1u : 0u);
                    EXPECT_EQ(g.table_select[1], shortBlock ? 24u : 15u);
                    // Mixed blocks: region0_count 7 and region1_count 13; else as sent.
                    EXPECT_EQ(g.region0_count, shortBlock ? 7u : 12u);
                    // Counts of 7 and 13 mean 8 + 14 = 22 bands, so region 1 reaches the end of
                    // the spectrum and the two transmitted tables suffice.
                    EXPECT_EQ(g.region1_count, shortBlock ? 13u : 5u);
                    if (shortBlock) {
                        EXPECT_EQ(g.subblock_gain[2], 7u);
                    }
                    EXPECT_EQ(g.preflag, mpeg1 ? 1u : 0u);
                    EXPECT_EQ(g.count1table_select, static_cast<unsigned>(ch));
                }
        }
    }
}

TEST(TLayer3DecoderSteps, WindowSwitchingWithBlockTypeZeroIsRefused) {
    FieldWriter w;
    // Head of an MPEG-1 mono frame (9, 5 and 4 bits), followed by the first granule up to the
    // field that must cause the refusal.
    w.Put(0, 9);
    w.Put(0, 5);
    w.Put(0, 4);
    w.Put(100, 12);
    w.Put(10, 9);
    w.Put(100, 8);
    w.Put(0, 4);
    w.Put(1, 1);  // window switching
    w.Put(0, 2);  // block type 0: not allowed with window switching
    for (int i = 0; i < 40; ++i) w.Put(1, 1);
    Layer3SideInfo si;
    EXPECT_FALSE(TLayer3Decoder::ReadSideInfo([&](int n) { return w.Get(n); }, true, 1, si));
}

}  // namespace
