#pragma once
// The fixed tables of Layer III decoding, as the MPEG audio standards publish them: the Huffman
// code tables of big values and count1, the scale-factor band edges of the six sampling rates,
// pretab, slen, nr_of_sfb and the antialias coefficients. Plain constant data, shared read-only
// by every thread.
#include <cstdint>

// One Huffman code table of big values: xlen × ylen codes, row x, column y, each the code's bit
// pattern in its low `lengths` bits. Tables 4 and 14 do not exist (codes == nullptr, xlen 0);
// table 0 has no codes and decodes every pair to 0.
struct Layer3HuffmanTable {
    int xlen;                // values per axis (2, 3, 4, 6, 8 or 16), 0 when absent
    int linbits;             // extra bits of an escape value 15
    const uint16_t* codes;   // xlen * xlen codes
    const uint8_t* lengths;  // their lengths in bits
};

// Tables 0 to 31 of the big-values region.
extern const Layer3HuffmanTable kLayer3HuffmanTables[32];

// Count1 tables A (index 0) and B (index 1): 16 codes for the quadruple v w x y, indexed by
// v·8 + w·4 + x·2 + y.
extern const uint16_t kLayer3Count1Codes[2][16];
extern const uint8_t kLayer3Count1Lengths[2][16];

// Scale-factor band edges, by table index: 0 22.05 kHz, 1 24 kHz, 2 16 kHz (MPEG-2),
// 3 44.1 kHz, 4 48 kHz, 5 32 kHz (MPEG-1). Long blocks: 22 bands, 23 edges ending at 576.
// Short blocks: 13 bands of one window, 14 edges ending at 192.
extern const int kLayer3LongBandEdges[6][23];
extern const int kLayer3ShortBandEdges[6][14];

// Pre-emphasis added to long-block scale factors when preflag is set (bands 0 to 21).
extern const int kLayer3Pretab[22];

// MPEG-1 scalefac_compress (0 to 15) to slen1 and slen2.
extern const int kLayer3Slen[2][16];

// MPEG-2 number of scale factors per slen group: [coding 0..5][block kind: long, short,
// mixed][group 0..3]. Codings 0 to 2 are the normal ones, 3 to 5 those of an intensity-coded
// right channel.
extern const int kLayer3NrOfSfb[6][3][4];

// Antialias butterfly coefficients ci, i = 0 to 7.
extern const double kLayer3AntialiasCi[8];
