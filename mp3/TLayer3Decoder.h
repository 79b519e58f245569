#pragma once
// The Layer III decoder of one playback run: turns each frame that the file stream holds into
// PCM through the run's synthesis filters and output sink. MPEG-1 (two granules a frame) and
// MPEG-2 at the lower sampling rates (one granule a frame) are decoded: side information, main
// data through the bit reservoir, scale factors, Huffman data, requantisation, stereo
// processing, reordering, alias reduction, IMDCT with overlap-add and frequency inversion.
//
// The decoder references, but does not own, the stream, the header, the filters and the sink;
// they outlive it. It belongs to one playback thread. Damaged side information is bounded before
// use (big_values, region edges, missing tables, part2_3_length), so no frame reads or writes
// outside an array; a frame whose main data is not buffered yet, or whose side information is
// forbidden, is skipped without output. It raises no message and returns no error.
//
// The steps of a granule are static and public so that tests can drive one of them on a
// constructed granule.
#include <cstdint>
#include <memory>

#include "mp3/TBitReservoir.h"

class TMpegFileStream;
class TMpegHeader;
class TSynthesisFilter;
class TAudioSink;

// The side information of one granule of one channel.
struct Layer3GranuleInfo {
    unsigned part2_3_length = 0;
    unsigned big_values = 0;
    unsigned global_gain = 0;
    unsigned scalefac_compress = 0;
    unsigned window_switching_flag = 0;
    unsigned block_type = 0;
    unsigned mixed_block_flag = 0;
    unsigned table_select[3] = {0, 0, 0};
    unsigned subblock_gain[3] = {0, 0, 0};
    unsigned region0_count = 0;
    unsigned region1_count = 0;
    unsigned preflag = 0;
    unsigned scalefac_scale = 0;
    unsigned count1table_select = 0;
};

// The side information of one frame.
struct Layer3SideInfo {
    unsigned main_data_begin = 0;
    unsigned private_bits = 0;
    unsigned scfsi[2][4] = {};
    Layer3GranuleInfo granule[2][2];  // [granule][channel]
};

// The scale factors of one granule of one channel. l: long bands 0 to 20 (21 and 22 stay 0);
// s: [window][band] for short bands 0 to 11 (12 stays 0). For MPEG-2, lMax and sMax hold the
// largest value each band's slen can carry: in an intensity-coded right channel that value
// marks a band that is not intensity-coded.
struct Layer3ScaleFactors {
    int l[23] = {};
    int s[3][13] = {};
    int lMax[23] = {};
    int sMax[13] = {};
};

class TLayer3Decoder {
public:
    // channelSelection: 0 both, 1 left only, 2 right only, 3 both mixed to one. rightFilter may
    // be null when only one channel goes out.
    TLayer3Decoder(TMpegFileStream& stream, TMpegHeader& header, TSynthesisFilter* leftFilter,
                   TSynthesisFilter* rightFilter, TAudioSink& sink, int channelSelection);
    ~TLayer3Decoder();

    // Forgets the buffered main data and the overlap (after a seek).
    void Reset();
    // Decodes the frame the stream holds and ends with the sink's end of frame, unless the frame
    // is skipped.
    void DecodeFrame();
    // Decodes the frame as DecodeFrame does, into the reservoir, the overlap and the filters,
    // but puts out nothing: a frame before a seek's target.
    void PrimeFrame();

    // --- The steps of a granule, on plain arrays. bandTable: 0 22.05, 1 24, 2 16 kHz (MPEG-2),
    // 3 44.1, 4 48, 5 32 kHz (MPEG-1).

    // MPEG-1 scale factors of one channel; granule 1 reuses granule 0's groups where scfsi says.
    static void ReadScaleFactorsMpeg1(TBitReservoir& bits, const Layer3GranuleInfo& gr, const unsigned scfsi[4],
                                      int granule, Layer3ScaleFactors& sf);
    // MPEG-2 scale factors; intensityRight for the right channel of an intensity-coded frame.
    // Sets gr.preflag.
    static void ReadScaleFactorsMpeg2(TBitReservoir& bits, Layer3GranuleInfo& gr, bool intensityRight,
                                      Layer3ScaleFactors& sf);
    // Huffman data of part 3 up to endBit (a TotalBits value); every value past the coded ones is 0.
    static void DecodeHuffman(TBitReservoir& bits, const Layer3GranuleInfo& gr, int bandTable, int endBit, int is[576]);
    static void Requantize(const Layer3GranuleInfo& gr, const Layer3ScaleFactors& sf, int bandTable, const int is[576],
                           float xr[576]);
    // Mid/side and intensity stereo of a joint-stereo granule. right/rightSf: the right channel's
    // side information and scale factors (they carry the intensity positions).
    static void ProcessStereo(bool mpeg1, unsigned modeExtension, int bandTable, const Layer3GranuleInfo& right,
                              const Layer3ScaleFactors& rightSf, float xr[2][576]);
    static void Reorder(const Layer3GranuleInfo& gr, int bandTable, float xr[576]);
    static void Antialias(const Layer3GranuleInfo& gr, float xr[576]);
    // IMDCT, windowing, overlap-add and frequency inversion: 18 time slots of 32 subbands.
    static void HybridSynthesis(const Layer3GranuleInfo& gr, const float xr[576], float overlap[32][18],
                                float out[18][32]);

    // Reads the side information through getBits; false for a forbidden granule (window
    // switching with block type 0), where reading stops.
    template <typename GetBits>
    static bool ReadSideInfo(GetBits getBits, bool mpeg1, int channels, Layer3SideInfo& si);

private:
    void DecodeGranule(int granule);

    TMpegFileStream& m_Stream;
    TMpegHeader& m_Header;
    TSynthesisFilter* m_Filter[2];
    TAudioSink& m_Sink;
    bool m_Muted = false;  // PrimeFrame: samples go nowhere
    int m_ChannelSelection;

    int m_Granules = 2;
    int m_Channels = 2;
    int m_BandTable = 3;
    int m_FirstChannel = 0;
    int m_LastChannel = 1;
    bool m_Mpeg1 = true;

    std::unique_ptr<TBitReservoir> m_Reservoir;
    int m_MainDataCount = 0;
    Layer3SideInfo m_SideInfo;
    Layer3ScaleFactors m_ScaleFactors[2];
    int m_Quantized[2][576];
    float m_Spectrum[2][576];
    float m_Overlap[2][32][18];
    float m_Output[18][32];
};

template <typename GetBits>
bool TLayer3Decoder::ReadSideInfo(GetBits getBits, bool mpeg1, int channels, Layer3SideInfo& si) {
    si = Layer3SideInfo{};
    if (mpeg1) {
        si.main_data_begin = getBits(9);
        si.private_bits = getBits(channels == 1 ? 5 : 3);
        for (int ch = 0; ch < channels; ++ch)
            for (int g = 0; g < 4; ++g) si.scfsi[ch][g] = getBits(1);
    } else {
        si.main_data_begin = getBits(8);
        si.private_bits = getBits(channels == 1 ? 1 : 2);
    }
    const int granules = mpeg1 ? 2 : 1;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            Layer3GranuleInfo& g = si.granule[gr][ch];
            g.part2_3_length = getBits(12);
            g.big_values = getBits(9);
            g.global_gain = getBits(8);
            g.scalefac_compress = getBits(mpeg1 ? 4 : 9);
            g.window_switching_flag = getBits(1);
            if (g.window_switching_flag) {
                g.block_type = getBits(2);
                g.mixed_block_flag = getBits(1);
                for (int r = 0; r < 2; ++r) g.table_select[r] = getBits(5);
                for (int w = 0; w < 3; ++w) g.subblock_gain[w] = getBits(3);
                if (g.block_type == 0) return false;
                g.region0_count = (g.block_type == 2 && !g.mixed_block_flag) ? 8 : 7;
                g.region1_count = 20 - g.region0_count;
            } else {
                for (int r = 0; r < 3; ++r) g.table_select[r] = getBits(5);
                g.region0_count = getBits(4);
                g.region1_count = getBits(3);
            }
            if (mpeg1) g.preflag = getBits(1);
            g.scalefac_scale = getBits(1);
            g.count1table_select = getBits(1);
        }
    }
    return true;
}
