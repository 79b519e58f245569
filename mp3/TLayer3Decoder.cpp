/*
 * Turns Layer III frames into 16-bit samples, one frame per DecodeFrame call. The frame's side
 * information is parsed, its main data is appended to the bit reservoir, and the point where its
 * own data begins is located there. DecodeGranule then takes both channels through scale factors,
 * Huffman values, requantisation and stereo, and the chosen channels through reordering,
 * antialiasing, hybrid synthesis and the synthesis filter into the sink. Reservoir and overlap
 * carry over between frames, so frames have to come in stream order; Reset drops that state, and
 * PrimeFrame builds it up without output.
 */
#include "mp3/TLayer3Decoder.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mp3/Layer3ComputedTables.h"
#include "mp3/Layer3Huffman.h"
#include "mp3/Layer3Imdct.h"
#include "mp3/Layer3Tables.h"
#include "mp3/Mp3Kernels.h"
#include "mp3/TAudioSink.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TSynthesisFilter.h"

namespace {

constexpr float kMidSide = 0.70710677f;

// True for mixed blocks as well; callers look at mixed_block_flag themselves. The block type
// counts only when window switching is on.
inline bool IsShort(const Layer3GranuleInfo& gr) { return gr.window_switching_flag && gr.block_type == 2; }

// Whether all 18 values of a subband are zero (either sign; NaN is not): four vectors and one
// that overlaps the last of them.
inline bool IsSilent(const float* in) {
    const __m128 zero = _mm_setzero_ps();
    __m128 any = _mm_cmpneq_ps(_mm_loadu_ps(in), zero);
    for (int k = 4; k < 16; k += 4) any = _mm_or_ps(any, _mm_cmpneq_ps(_mm_loadu_ps(in + k), zero));
    // Starts at 14, not 16, so that the load ends with value 17 and stays inside the subband.
    any = _mm_or_ps(any, _mm_cmpneq_ps(_mm_loadu_ps(in + 14), zero));
    return _mm_movemask_ps(any) == 0;
}

// Sets scales[from] to scales[to - 1], in runs of 8 that may reach up to 7 entries further: the
// bands are filled in rising order, so the next band's fill, or nothing that is read, covers them.
inline void FillScales(float* scales, int from, int to, float scale) {
    float eight[8];
    for (float& e : eight) e = scale;
    // A band of 4 from entry 0 writes entries 0 to 7, and the next band overwrites 4 on. The last
    // run can start at entry 575 and end at 582, which is why Requantize's array has 7 spare
    // entries.
    for (int i = from; i < to; i += 8) std::memcpy(scales + i, eight, sizeof eight);
}

// Moves the reservoir's read position to bit `target` (a TotalBits value).
void SeekReservoir(TBitReservoir& bits, int target) {
    // Reading may have stopped on either side of the target, so the way there goes back or
    // forward. Going forward reads the bits in steps of at most 24 and drops them.
    int delta = target - bits.TotalBits();
    if (delta < 0) {
        bits.RewindBits(-delta);
        return;
    }
    while (delta > 0) {
        const int n = delta > 24 ? 24 : delta;
        bits.GetBits(n);
        delta -= n;
    }
}

}  // namespace

// A channelSelection of 1 plays the left channel, 2 the right, 3 the average of both, and other
// values play both. With 2 the right channel goes through leftFilter, so that filter is the one
// needed whenever a single channel comes out. A null filter is skipped.
TLayer3Decoder::TLayer3Decoder(TMpegFileStream& stream, TMpegHeader& header, TSynthesisFilter* leftFilter,
                               TSynthesisFilter* rightFilter, TAudioSink& sink, int channelSelection)
    : m_Stream(stream),
      m_Header(header),
      m_Filter{leftFilter, rightFilter},
      m_Sink(sink),
      m_ChannelSelection(channelSelection),
      m_Reservoir(std::make_unique<TBitReservoir>()) {
    GetLayer3ComputedTables();
    std::memset(m_Quantized, 0, sizeof m_Quantized);
    std::memset(m_Spectrum, 0, sizeof m_Spectrum);
    std::memset(m_Overlap, 0, sizeof m_Overlap);
    std::memset(m_Output, 0, sizeof m_Output);
}

TLayer3Decoder::~TLayer3Decoder() = default;

// The byte count and the reservoir have to restart together, because DecodeFrame compares
// m_MainDataCount with the reservoir's own total. Afterwards a frame whose main data begins before
// the reset gives no output, though its bytes are buffered for later frames. The synthesis filters
// are not touched here.
void TLayer3Decoder::Reset() {
    m_MainDataCount = 0;
    std::memset(m_Overlap, 0, sizeof m_Overlap);
    m_Reservoir = std::make_unique<TBitReservoir>();
}

// ---------------------------------------------------------------------------------------------
// Scale factors

void TLayer3Decoder::ReadScaleFactorsMpeg1(TBitReservoir& bits, const Layer3GranuleInfo& gr, const unsigned scfsi[4],
                                           int granule, Layer3ScaleFactors& sf) {
    // One 4-bit code selects two field widths, slen1 for the lower bands and slen2 for the upper.
    // A width of 0 reads nothing and gives the factor 0.
    const int slen1 = kLayer3Slen[0][gr.scalefac_compress & 15];
    const int slen2 = kLayer3Slen[1][gr.scalefac_compress & 15];
    if (IsShort(gr)) {
        int firstShort = 0;
        if (gr.mixed_block_flag) {
            // In a mixed block eight long bands cover the part below short band 3, so the short
            // bands start at 3.
            for (int b = 0; b < 8; ++b) sf.l[b] = static_cast<int>(bits.GetBits(slen1));
            firstShort = 3;
        }
        for (int b = firstShort; b < 12; ++b) {
            const int slen = b < 6 ? slen1 : slen2;
            for (int w = 0; w < 3; ++w) sf.s[w][b] = static_cast<int>(bits.GetBits(slen));
        }
        // Band 12 has no factor in the stream, but Requantize reads one for it.
        for (int w = 0; w < 3; ++w) sf.s[w][12] = 0;
        return;
    }
    static const int kGroupStart[5] = {0, 6, 11, 16, 21};
    for (int g = 0; g < 4; ++g) {
        // Skipping leaves sf.l as granule 0 filled it, so the same Layer3ScaleFactors object has
        // to be passed for both granules of a channel.
        if (granule == 1 && scfsi[g]) continue;  // reuse granule 0's values
        const int slen = g < 2 ? slen1 : slen2;
        for (int b = kGroupStart[g]; b < kGroupStart[g + 1]; ++b) sf.l[b] = static_cast<int>(bits.GetBits(slen));
    }
    sf.l[21] = sf.l[22] = 0;
}

void TLayer3Decoder::ReadScaleFactorsMpeg2(TBitReservoir& bits, Layer3GranuleInfo& gr, bool intensityRight,
                                           Layer3ScaleFactors& sf) {
    const unsigned compress = gr.scalefac_compress & 511;
    int slen[4];
    int coding;
    // In this format preflag follows from the range of scalefac_compress: it is cleared here and
    // set only for 500 and above.
    gr.preflag = 0;
    if (!intensityRight) {
        if (compress < 400) {
            // The four field widths are packed into one number. For example 250 gives 250 >> 4 =
            // 15, hence 3 and 0, and its low four bits, 10, give 2 and 2.
            slen[0] = static_cast<int>(compress >> 4) / 5;
            slen[1] = static_cast<int>(compress >> 4) % 5;
            slen[2] = static_cast<int>(compress & 15) >> 2;
            slen[3] = static_cast<int>(compress & 3);
            coding = 0;
        } else if (compress < 500) {
            const int c = static_cast<int>(compress) - 400;
            slen[0] = (c >> 2) / 5;
            slen[1] = (c >> 2) % 5;
            slen[2] = c & 3;
            slen[3] = 0;
            coding = 1;
        } else {
            const int c = static_cast<int>(compress) - 500;
            slen[0] = c / 3;
            slen[1] = c % 3;
            slen[2] = slen[3] = 0;
            gr.preflag = 1;
            coding = 2;
        }
    } else {
        // The lowest bit is not part of the widths: ProcessStereo uses it to choose the row of
        // intensity factors. Halved values below 180 are split in base 6, so 100 gives the widths
        // 2, 4 and 4.
        const int half = static_cast<int>(compress >> 1);
        if (half < 180) {
            slen[0] = half / 36;
            slen[1] = (half % 36) / 6;
            slen[2] = (half % 36) % 6;
            slen[3] = 0;
            coding = 3;
        } else if (half < 244) {
            const int c = half - 180;
            slen[0] = (c % 64) >> 4;
            slen[1] = (c % 16) >> 2;
            slen[2] = c % 4;
            slen[3] = 0;
            coding = 4;
        } else {
            // 244 to 255: the whole rest of the range, so no value is left undecoded.
            const int c = half - 244;
            slen[0] = c / 3;
            slen[1] = c % 3;
            slen[2] = slen[3] = 0;
            coding = 5;
        }
    }
    // Column of the band-count table: 0 for long, 1 for short, 2 for mixed blocks.
    const int kind = !IsShort(gr) ? 0 : (gr.mixed_block_flag ? 2 : 1);
    int values[40];
    int limits[40];
    int count = 0;
    for (int g = 0; g < 4; ++g) {
        for (int n = 0; n < kLayer3NrOfSfb[coding][kind][g]; ++n) {
            values[count] = static_cast<int>(bits.GetBits(slen[g]));
            // The largest value that fits the width is kept beside each factor, because
            // ProcessStereo treats an intensity position equal to it as illegal.
            limits[count] = (1 << slen[g]) - 1;
            ++count;
        }
    }
    // Spread the list over the long and short bands.
    int k = 0;
    if (kind == 0) {
        // Bands beyond the transmitted list get 0, so nothing from an earlier granule stays in
        // them.
        for (int b = 0; b < 23; ++b) {
            sf.l[b] = b < count ? values[b] : 0;
            sf.lMax[b] = b < count ? limits[b] : 0;
        }
        return;
    }
    int firstShort = 0;
    if (kind == 2) {
        // Six long bands make up the long part here, against eight in ReadScaleFactorsMpeg1.
        for (int b = 0; b < 6; ++b, ++k) {
            sf.l[b] = values[k];
            sf.lMax[b] = limits[k];
        }
        firstShort = 3;
    }
    for (int b = firstShort; b < 12; ++b) {
        for (int w = 0; w < 3; ++w, ++k) sf.s[w][b] = k < count ? values[k] : 0;
        // After the inner loop k - 1 is the band's last window; its limit stands for all three
        // windows.
        sf.sMax[b] = k - 1 < count ? limits[k - 1] : 0;
    }
    for (int w = 0; w < 3; ++w) sf.s[w][12] = 0;
    sf.sMax[12] = sf.sMax[11];
}

// ---------------------------------------------------------------------------------------------
// Huffman data

void TLayer3Decoder::DecodeHuffman(TBitReservoir& bits, const Layer3GranuleInfo& gr, int bandTable, int endBit,
                                   int is[576]) {
    const int* edges = kLayer3LongBandEdges[bandTable];
    // Bounded: at most 288 pairs, region edges inside the band table and inside the big values.
    const int bigEnd = static_cast<int>(std::min(gr.big_values, 288u)) * 2;
    int region1;
    int region2;
    if (IsShort(gr)) {
        // Short blocks have fixed edges: the first table serves 36 values, the second the rest of
        // the big values, and the third region comes out empty.
        region1 = 36;
        region2 = 576;
    } else {
        // The counts are stored less one, so region0_count = 5 ends the first region at edge 6.
        // The cap of 22 keeps large counts inside the band table.
        region1 = edges[std::min<unsigned>(gr.region0_count + 1, 22)];
        region2 = edges[std::min<unsigned>(gr.region0_count + gr.region1_count + 2, 22)];
    }
    // Keeps 0 <= region1 <= region2 <= bigEnd, so the three runs join without gap or overlap. With
    // bigEnd = 20 and a first edge of 36 the first region takes all 20 values and the other two
    // are empty.
    region1 = std::min(region1, bigEnd);
    region2 = std::min(std::max(region2, region1), bigEnd);

    const Layer3HuffmanTables& tables = GetLayer3HuffmanTables();
    Layer3DecodePairs(tables, static_cast<int>(gr.table_select[0] & 31), bits, is, 0, region1);
    Layer3DecodePairs(tables, static_cast<int>(gr.table_select[1] & 31), bits, is, region1, region2);
    Layer3DecodePairs(tables, static_cast<int>(gr.table_select[2] & 31), bits, is, region2, bigEnd);
    // The small values after the pairs have no count of their own; they are bounded by endBit. The
    // index returned is where the zero tail starts.
    int i = Layer3DecodeQuads(tables, static_cast<int>(gr.count1table_select & 1), bits, is, bigEnd, endBit);
    for (; i < 576; ++i) is[i] = 0;
}

// ---------------------------------------------------------------------------------------------
// Requantisation

void TLayer3Decoder::Requantize(const Layer3GranuleInfo& gr, const Layer3ScaleFactors& sf, int bandTable,
                                const int is[576], float xr[576]) {
    const Layer3ComputedTables& t = GetLayer3ComputedTables();
    // A global_gain of 210 means a factor of 1, and each 4 steps double it: 214 gives 2, 206 gives
    // 0.5.
    const float gain = std::exp2((static_cast<int>(gr.global_gain & 255) - 210) * 0.25f);
    // Doubles the weight of the scale factors when scalefac_scale is set.
    const int multiplier = 1 + static_cast<int>(gr.scalefac_scale & 1);
    const int* longEdges = kLayer3LongBandEdges[bandTable];
    const int* shortEdges = kLayer3ShortBandEdges[bandTable];
    const int preflag = gr.preflag ? 1 : 0;

    // Values from the last non-zero one on requantise to zero.
    int nonZeroEnd = 576;
    // Goes back four values per test, then singly. With the last non-zero value at index 100 the
    // first loop stops at 104 and the second at 101.
    while (nonZeroEnd >= 4 && (is[nonZeroEnd - 1] | is[nonZeroEnd - 2] | is[nonZeroEnd - 3] | is[nonZeroEnd - 4]) == 0)
        nonZeroEnd -= 4;
    while (nonZeroEnd > 0 && is[nonZeroEnd - 1] == 0) --nonZeroEnd;
    std::fill(xr + nonZeroEnd, xr + 576, 0.0f);

    // The scale of each value, band by band, then all values in one run.
    float scales[576 + 7];
    const bool shortBlock = IsShort(gr);
    // End of the part that uses long bands: the whole granule, the first 36 lines of a mixed
    // block, or nothing for pure short blocks, cut at the last non-zero value.
    const int longEnd = std::min(!shortBlock ? 576 : (gr.mixed_block_flag ? 36 : 0), nonZeroEnd);
    for (int b = 0, i = 0; i < longEnd; ++b) {
        int j = multiplier * (sf.l[b] + preflag * kLayer3Pretab[b < 22 ? b : 21]);
        const float scale = gain * t.pow2Half[std::min(j, 63)];
        const int end = std::min(longEdges[b + 1], longEnd);
        FillScales(scales, i, end, scale);
        i = end;
    }
    if (shortBlock) {
        const int firstBand = gr.mixed_block_flag ? 3 : 0;
        // Short bands still lie window by window here, three runs of `width` values per band,
        // hence the factor 3. Requantize relies on being called before Reorder.
        int i = 3 * shortEdges[firstBand];
        for (int b = firstBand; b < 13 && i < nonZeroEnd; ++b) {
            const int width = shortEdges[b + 1] - shortEdges[b];
            for (int w = 0; w < 3; ++w) {
                // The cap on the next line is needed: a subblock gain of 7 and a five-bit factor
                // of 31 with multiplier 2 give 28 + 62 = 90.
                const int j = 4 * static_cast<int>(gr.subblock_gain[w] & 7) + multiplier * sf.s[w][b];
                const float scale = gain * t.pow2Half[std::min(j, 63)];
                const int end = std::min(i + width, nonZeroEnd);
                FillScales(scales, i, end, scale);
                // Moves on by the full width even when the fill was cut short, so a window that
                // starts past nonZeroEnd fills nothing.
                i += width;
            }
        }
    }
    // Past the last nonzero value every value requantises to the zero it already is.
    ActiveMp3Kernels().requantize(is, scales, nonZeroEnd, t.pow43, xr);
}

// ---------------------------------------------------------------------------------------------
// Stereo

void TLayer3Decoder::ProcessStereo(bool mpeg1, unsigned modeExtension, int bandTable, const Layer3GranuleInfo& right,
                                   const Layer3ScaleFactors& rightSf, float xr[2][576]) {
    const Layer3ComputedTables& t = GetLayer3ComputedTables();
    float* left = xr[0];
    float* rightValues = xr[1];
    // Marks the lines that received intensity stereo, so that the mid/side pass below leaves them
    // alone.
    bool intensityLine[576] = {};
    const int* longEdges = kLayer3LongBandEdges[bandTable];
    const int* shortEdges = kLayer3ShortBandEdges[bandTable];
    const float* lsf = t.lsfIntensity[right.scalefac_compress & 1];

    // Spreads the left (sum) value of lines [from, to) with the position's factors; an illegal
    // position leaves the band to mid/side or plain stereo.
    auto apply = [&](int from, int to, int position, int illegal, int step) {
        float kl;
        float kr;
        if (mpeg1) {
            if (position >= 7) return;  // 7 marks a band without intensity; larger cannot be valid
            // The two factors add up to 1: a ratio of 3 gives 0.75 to the left and 0.25 to the
            // right.
            const float ratio = t.intensityRatio[position];
            kl = ratio / (1.0f + ratio);
            kr = 1.0f / (1.0f + ratio);
        } else {
            if (position == illegal) return;
            // Odd positions scale the left side and even ones the right, with the other side left
            // at 1: position 3 uses lsf[2] on the left, position 4 uses lsf[2] on the right. The
            // cap at 62 keeps the index at 31 or below.
            const int p = std::min(position, 62);
            if (p == 0) {
                kl = kr = 1.0f;
            } else if (p & 1) {
                kl = lsf[(p + 1) / 2];
                kr = 1.0f;
            } else {
                kl = 1.0f;
                kr = lsf[p / 2];
            }
        }
        for (int i = from; i < to; i += step) {
            // The sum value is saved first, because the left line is overwritten before the right
            // one is computed.
            const float x = left[i];
            left[i] = x * kl;
            rightValues[i] = x * kr;
            intensityLine[i] = true;
        }
    };

    if (modeExtension & 1) {
        if (!IsShort(right)) {
            // Intensity applies only above the last band in which the right channel has a non-zero
            // line; below that the right channel carries values of its own.
            int last = 575;
            while (last >= 0 && rightValues[last] == 0.0f) --last;
            int band = 0;
            while (band < 22 && longEdges[band + 1] <= last) ++band;  // band holding `last`
            // A fully zero right channel starts at band 0. Without this case `band` would also be
            // 0 and the first band would be passed over.
            for (int b = last < 0 ? 0 : band + 1; b < 22; ++b) {
                const int source = b == 21 ? 20 : b;  // band 21 carries no position of its own
                apply(longEdges[b], longEdges[b + 1], rightSf.l[source], rightSf.lMax[source], 1);
            }
        } else {
            const int firstBand = right.mixed_block_flag ? 3 : 0;
            bool shortPartZero = true;
            // Each window of a short block has its own upper bound, so one window may use
            // intensity from a lower band than another.
            for (int w = 0; w < 3; ++w) {
                int lastBand = firstBand - 1;
                for (int b = firstBand; b < 13; ++b) {
                    const int width = shortEdges[b + 1] - shortEdges[b];
                    // Addresses window w of the band in the order before Reorder, so stereo has to
                    // be processed first.
                    const int base = 3 * shortEdges[b] + w * width;
                    for (int k = 0; k < width; ++k)
                        if (rightValues[base + k] != 0.0f) lastBand = b;
                }
                if (lastBand >= firstBand) shortPartZero = false;
                for (int b = lastBand + 1; b < 13; ++b) {
                    const int width = shortEdges[b + 1] - shortEdges[b];
                    const int base = 3 * shortEdges[b] + w * width;
                    const int source = b == 12 ? 11 : b;
                    apply(base, base + width, rightSf.s[w][source], rightSf.sMax[source], 1);
                }
            }
            // The long part below can take part only if all three windows of the short part were
            // empty in the right channel; otherwise the last non-zero line lies above it.
            if (right.mixed_block_flag && shortPartZero) {
                int last = 35;
                while (last >= 0 && rightValues[last] == 0.0f) --last;
                for (int b = 0; longEdges[b] < 36; ++b) {
                    // Bands that start at or below the last non-zero line hold values of the right
                    // channel and stay as they are.
                    if (longEdges[b] <= last) continue;
                    apply(longEdges[b], std::min(longEdges[b + 1], 36), rightSf.l[b], rightSf.lMax[b], 1);
                }
            }
        }
    }
    if (modeExtension == 2) {
        // Mid/side alone: every line, in one run the compiler can vectorise.
        for (int i = 0; i < 576; ++i) {
            const float m = left[i];
            const float s = rightValues[i];
            // kMidSide is 1/sqrt(2): m = s = 1 gives about 1.414 on the left and 0 on the right.
            left[i] = (m + s) * kMidSide;
            rightValues[i] = (m - s) * kMidSide;
        }
    } else if (modeExtension & 2) {
        for (int i = 0; i < 576; ++i) {
            if (intensityLine[i]) continue;
            const float m = left[i];
            const float s = rightValues[i];
            left[i] = (m + s) * kMidSide;
            rightValues[i] = (m - s) * kMidSide;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reorder, antialias, hybrid synthesis

void TLayer3Decoder::Reorder(const Layer3GranuleInfo& gr, int bandTable, float xr[576]) {
    if (!IsShort(gr)) return;
    const int* edges = kLayer3ShortBandEdges[bandTable];
    const int firstBand = gr.mixed_block_flag ? 3 : 0;
    // The values change places within a band, so they go through a copy. In a mixed block the
    // entries below `from` are never filled, and the copy back leaves them out.
    float reordered[576];
    for (int b = firstBand; b < 13; ++b) {
        const int start = edges[b];
        const int width = edges[b + 1] - start;
        for (int w = 0; w < 3; ++w)
            for (int k = 0; k < width; ++k) reordered[3 * (start + k) + w] = xr[3 * start + w * width + k];
    }
    const int from = 3 * edges[firstBand];
    std::memcpy(xr + from, reordered + from, sizeof(float) * (576 - from));
}

void TLayer3Decoder::Antialias(const Layer3GranuleInfo& gr, float xr[576]) {
    // 32 subbands have 31 boundaries. Pure short blocks get no antialiasing, and mixed ones only
    // at the boundary between their two long subbands.
    int boundaries = 31;
    if (IsShort(gr)) {
        if (!gr.mixed_block_flag) return;
        boundaries = 1;
    }
    const Layer3ComputedTables& t = GetLayer3ComputedTables();
    ActiveMp3Kernels().antialias(xr, boundaries, t.cs, t.ca);
}

void TLayer3Decoder::HybridSynthesis(const Layer3GranuleInfo& gr, const float xr[576], float overlap[32][18],
                                     float out[18][32]) {
    const Layer3ComputedTables& t = GetLayer3ComputedTables();
    if (!IsShort(gr) || !gr.mixed_block_flag) {
        // One kind of block in every subband: the subbands go side by side through the kernels.
        const int blockType = gr.window_switching_flag ? static_cast<int>(gr.block_type & 3) : 0;
        ActiveMp3Kernels().hybrid(xr, t.window[blockType], blockType == 2, overlap, out);
        return;
    }
    // Mixed blocks: the first two subbands long, the others short.
    for (int sb = 0; sb < 32; ++sb) {
        int blockType = gr.window_switching_flag ? static_cast<int>(gr.block_type & 3) : 0;
        // The two lowest subbands of a mixed block use the normal long window.
        if (blockType == 2 && gr.mixed_block_flag && sb < 2) blockType = 0;
        const float* in = xr + 18 * sb;
        float z[36];
        // Silence skips the transform but not the overlap step: the tail of the previous granule
        // still has to come out, and the saved half has to become zero.
        if (IsSilent(in)) {
            std::fill(z, z + 36, 0.0f);
        } else if (blockType != 2) {
            const float* window = t.window[blockType];
            Layer3ImdctLong(in, z);
            for (int i = 0; i < 36; ++i) z[i] *= window[i];
        } else {
            std::fill(z, z + 36, 0.0f);
            for (int w = 0; w < 3; ++w) {
                float x[6], y[12];
                // Takes every third value for window w, which relies on the interleaving done by
                // Reorder.
                for (int k = 0; k < 6; ++k) x[k] = in[3 * k + w];
                Layer3ImdctShort(x, y);
                // The three 12-value results start at 6, 12 and 18, so neighbours overlap by 6 and
                // are summed; the first and last six of the 36 values stay zero.
                for (int i = 0; i < 12; ++i) z[6 + 6 * w + i] += y[i] * t.window[2][i];
            }
        }
        for (int i = 0; i < 18; ++i) {
            // The first half is added to the half saved by the previous granule, and the second
            // half is saved for the next one. The order matters, since both lines use the same
            // overlap entry.
            out[i][sb] = z[i] + overlap[sb][i];
            overlap[sb][i] = z[i + 18];
        }
        // Odd slots of odd subbands change sign, the frequency inversion that the synthesis filter
        // bank expects.
        if (sb & 1)
            for (int i = 1; i < 18; i += 2) out[i][sb] = -out[i][sb];
    }
}

// ---------------------------------------------------------------------------------------------
// Frame

void TLayer3Decoder::DecodeFrame() {
    m_Mpeg1 = m_Header.Version() == 1;
    m_Granules = m_Mpeg1 ? 2 : 1;
    m_Channels = m_Header.Mode() == 3 ? 1 : 2;
    // Tables 0 to 2 serve the lower sampling rates and 3 to 5 MPEG-1: index 1 gives table 4 there
    // and table 1 otherwise.
    m_BandTable = std::min(m_Header.SamplingRateIndex(), 2) + (m_Mpeg1 ? 3 : 0);
    if (m_Channels == 1 || m_ChannelSelection == 1 || m_ChannelSelection == 3) {
        m_FirstChannel = m_LastChannel = 0;
    } else if (m_ChannelSelection == 2) {
        m_FirstChannel = m_LastChannel = 1;
    } else {
        m_FirstChannel = 0;
        m_LastChannel = 1;
    }

    // The side information precedes the main data in the stream, so it has to be read first. The
    // result is only acted on after the main data has been stored.
    const bool valid = ReadSideInfo([this](int n) { return m_Stream.GetBits(n); }, m_Mpeg1, m_Channels, m_SideInfo);

    // The frame's main data goes into the reservoir even when this frame cannot be decoded,
    // because later frames may begin their main data inside it.
    const int length = std::max(m_Header.MainDataLength(), 0);
    uint8_t mainData[TMpegFileStream::kFrameBufferBytes];
    for (int done = 0; done < length;) {
        const int n = std::min(length - done, static_cast<int>(sizeof mainData));
        m_Stream.GetBytes(mainData, n);
        m_Reservoir->PutBytes(mainData, n);
        done += n;
    }

    // The previous frame may have ended inside a byte; main data starts on a byte boundary, so the
    // division below is exact.
    m_Reservoir->AlignToByte();
    const int consumed = m_Reservoir->TotalBits() / 8;
    const int before = m_MainDataCount;
    m_MainDataCount += length;
    if (!valid) return;
    // Bytes left unread between the end of the last decoded data and the start of this frame's.
    // With 1000 bytes buffered before this frame, main_data_begin = 200 and 750 consumed, 50 are
    // skipped; with main_data_begin = 300 the result is -50 and the data needed is already behind
    // the read position.
    const int drop = before - static_cast<int>(m_SideInfo.main_data_begin) - consumed;
    if (drop < 0) return;  // main data begins before what is buffered: no output for this frame
    // Takes one ring length off both counts so that they stay small over a long run. Going back a
    // whole ring leaves the read index where it was, and the difference between the counts, and so
    // `drop`, is unchanged.
    if (consumed > TBitReservoir::kSize) {
        m_MainDataCount -= TBitReservoir::kSize;
        m_Reservoir->RewindBytes(TBitReservoir::kSize);
    }
    m_Reservoir->SkipBytes(drop);

    for (int gr = 0; gr < m_Granules; ++gr) DecodeGranule(gr);
    // Frames that returned early above do not get here, so the sink sees an end only for decoded
    // frames.
    if (!m_Muted) m_Sink.EndOfFrame();
}

namespace {

// Where the samples of a frame decoded only for what later frames need go.
class DiscardingSink : public TAudioSink {
public:
    void PutSample(int, int16_t) override {}
    void PutSamples(int, const int16_t*, int) override {}
    void EndOfFrame() override {}
    void Reset() override {}
    void Abort() override {}
};

// Stateless, so every player's decoder may share it.
TAudioSink& Discard() {
    static DiscardingSink sink;
    return sink;
}

}  // namespace

// The frame takes the normal path, synthesis filters included, so the overlap, the reservoir and
// the filters end up as after ordinary decoding; only the sink is replaced.
void TLayer3Decoder::PrimeFrame() {
    m_Muted = true;
    DecodeFrame();
    m_Muted = false;
}

void TLayer3Decoder::DecodeGranule(int granule) {
    TBitReservoir& bits = *m_Reservoir;
    const unsigned modeExtension = static_cast<unsigned>(m_Header.ModeExtension());
    // Both channels are decoded even when one is played: their data lies one after the other in
    // the reservoir, and stereo processing needs both spectra.
    for (int ch = 0; ch < m_Channels; ++ch) {
        Layer3GranuleInfo& gr = m_SideInfo.granule[granule][ch];
        const int part2Start = bits.TotalBits();
        // part2_3_length may not reach past the main data that is actually buffered.
        const int available = std::max(m_MainDataCount * 8 - part2Start, 0);
        // The length covers scale factors and Huffman data together. With 500 bytes buffered, a
        // start at bit 3900 and a length of 200, the end is cut to bit 4000.
        const int end = part2Start + std::min(static_cast<int>(gr.part2_3_length), available);
        if (m_Mpeg1)
            ReadScaleFactorsMpeg1(bits, gr, m_SideInfo.scfsi[ch], granule, m_ScaleFactors[ch]);
        else
            ReadScaleFactorsMpeg2(bits, gr, ch == 1 && (modeExtension & 1), m_ScaleFactors[ch]);
        if (bits.TotalBits() > end) {
            // The scale factors alone overran the granule: it has no Huffman data.
            std::fill(m_Quantized[ch], m_Quantized[ch] + 576, 0);
        } else {
            DecodeHuffman(bits, gr, m_BandTable, end, m_Quantized[ch]);
        }
        // Puts the reader at the granule's declared end, wherever decoding stopped, because the
        // next channel's data begins there.
        SeekReservoir(bits, end);
        Requantize(gr, m_ScaleFactors[ch], m_BandTable, m_Quantized[ch], m_Spectrum[ch]);
    }

    // Mode 1 is joint stereo, the only mode in which the mode extension has a meaning.
    if (m_Channels == 2 && m_Header.Mode() == 1 && modeExtension != 0)
        ProcessStereo(m_Mpeg1, modeExtension, m_BandTable, m_SideInfo.granule[granule][1], m_ScaleFactors[1],
                      m_Spectrum);
    // Averaging the spectra after stereo processing leaves one channel for the costly steps below.
    if (m_Channels == 2 && m_ChannelSelection == 3)
        for (int i = 0; i < 576; ++i) m_Spectrum[0][i] = (m_Spectrum[0][i] + m_Spectrum[1][i]) * 0.5f;

    for (int ch = m_FirstChannel; ch <= m_LastChannel; ++ch) {
        const Layer3GranuleInfo& gr = m_SideInfo.granule[granule][ch];
        Reorder(gr, m_BandTable, m_Spectrum[ch]);
        Antialias(gr, m_Spectrum[ch]);
        // m_Output is shared by the channels, so the filter has to use it up before the next pass
        // overwrites it.
        HybridSynthesis(gr, m_Spectrum[ch], m_Overlap[ch], m_Output);
        // The right channel played alone takes the first filter; the second is used only when both
        // channels come out.
        TSynthesisFilter* filter = (ch == 1 && m_ChannelSelection != 2) ? m_Filter[1] : m_Filter[0];
        if (filter != nullptr) filter->SynthesiseSlots(m_Output, 18, m_Muted ? Discard() : m_Sink);
    }
}
