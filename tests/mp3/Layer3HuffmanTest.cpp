// The typed Huffman tables against what the standard says of them, and the tree decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mp3/Layer3Huffman.h"
#include "mp3/Layer3Tables.h"
#include "mp3/TBitReservoir.h"

namespace {

// Writes bit patterns MSB first into a reservoir.
class BitWriter {
public:
    // Takes the low count bits of value, highest first. Bits left over from one call share a byte
    // with the next, so codes of any length lie back to back.
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_Byte = static_cast<uint8_t>((m_Byte << 1) | ((value >> i) & 1u));
            if (++m_Bits == 8) Flush();
        }
    }
    // Pads with zeros to a whole byte and hands everything to the reservoir.
    void Into(TBitReservoir& reservoir) {
        while (m_Bits != 0) Put(0, 1);
        // The padding loop ends when Flush has reset the bit count, so every bit written is in
        // m_Bytes by now and the writer starts afresh afterwards.
        for (uint8_t b : m_Bytes) reservoir.PutByte(b);
        m_Bytes.clear();
    }

private:
    void Flush() {
        m_Bytes.push_back(m_Byte);
        m_Byte = 0;
        m_Bits = 0;
    }
    std::vector<uint8_t> m_Bytes;
    // Holds the bits not yet flushed, in its low end; m_Bits counts them and stays between 0 and 7
    // from one Put to the next.
    uint8_t m_Byte = 0;
    int m_Bits = 0;
};

struct TableFacts {
    int table;
    // Number of values along each axis, so a table has xlen * xlen codes, and the pair x, y sits
    // at index x * xlen + y.
    int xlen;
    int linbits;
};

// Sizes and linbits of ISO/IEC 11172-3 Table 3-B.7.
const TableFacts kFacts[] = {
    {1, 2, 0},   {2, 3, 0},   {3, 3, 0},   {5, 4, 0},    {6, 4, 0},    {7, 6, 0},   {8, 6, 0},   {9, 6, 0},
    {10, 8, 0},  {11, 8, 0},  {12, 8, 0},  {13, 16, 0},  {15, 16, 0},  {16, 16, 1}, {17, 16, 2}, {18, 16, 3},
    {19, 16, 4}, {20, 16, 6}, {21, 16, 8}, {22, 16, 10}, {23, 16, 13}, {24, 16, 4}, {25, 16, 5}, {26, 16, 6},
    {27, 16, 7}, {28, 16, 8}, {29, 16, 9}, {30, 16, 11}, {31, 16, 13},
};

TEST(Layer3Huffman, TablesHaveTheStandardSizesAndLinbits) {
    for (const TableFacts& f : kFacts) {
        SCOPED_TRACE(f.table);
        EXPECT_EQ(kLayer3HuffmanTables[f.table].xlen, f.xlen);
        EXPECT_EQ(kLayer3HuffmanTables[f.table].linbits, f.linbits);
        EXPECT_NE(kLayer3HuffmanTables[f.table].codes, nullptr);
    }
    // These numbers have no code table; a null codes pointer marks them, and the decoder has to
    // cope with it, as a later test checks.
    for (int absent : {0, 4, 14}) EXPECT_EQ(kLayer3HuffmanTables[absent].codes, nullptr) << absent;
}

// Kraft sum exactly 1 (in integers), no code longer than 19 bits, no code wider than its length.
void ExpectCompletePrefixCode(const uint16_t* codes, const uint8_t* lengths, int count) {
    // Each code of length L adds 2^(19 - L), which keeps the sum whole: a 1-bit code adds 262144
    // and a 3-bit code 65536. A total of 2^19 means that no bit pattern is left unused; more would
    // mean that codes overlap.
    uint64_t kraft = 0;
    for (int i = 0; i < count; ++i) {
        // The two length checks come first because a length above 19 would make the shift below
        // negative. A failed ASSERT leaves only this helper; the calling test goes on with its
        // next table.
        ASSERT_GE(lengths[i], 1);
        ASSERT_LE(lengths[i], 19);
        EXPECT_EQ(codes[i] >> lengths[i], 0) << "code " << i << " wider than its length";
        kraft += uint64_t{1} << (19 - lengths[i]);
    }
    EXPECT_EQ(kraft, uint64_t{1} << 19);
}

TEST(Layer3Huffman, EveryTableIsACompletePrefixCode) {
    for (const TableFacts& f : kFacts) {
        SCOPED_TRACE(f.table);
        const Layer3HuffmanTable& t = kLayer3HuffmanTables[f.table];
        ExpectCompletePrefixCode(t.codes, t.lengths, t.xlen * t.xlen);
    }
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        ExpectCompletePrefixCode(kLayer3Count1Codes[t], kLayer3Count1Lengths[t], 16);
    }
}

TEST(Layer3Huffman, EveryCodeDecodesToItsOwnValueAndUsesExactlyItsBits) {
    struct Case {
        // Number given to the decoder: the pair tables keep their own, and 32 and 33 stand for the
        // two count1 tables.
        int tree;
        const uint16_t* codes;
        const uint8_t* lengths;
        int count;
    };
    std::vector<Case> cases;
    for (const TableFacts& f : kFacts) {
        const Layer3HuffmanTable& t = kLayer3HuffmanTables[f.table];
        cases.push_back({f.table, t.codes, t.lengths, t.xlen * t.xlen});
    }
    cases.push_back({32, kLayer3Count1Codes[0], kLayer3Count1Lengths[0], 16});
    cases.push_back({33, kLayer3Count1Codes[1], kLayer3Count1Lengths[1], 16});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        TBitReservoir bits;
        BitWriter writer;
        // All codes of a table go in without gaps, so a decoder that takes one bit too many or too
        // few also spoils the codes that follow. That is why the checks below stop at the first
        // mismatch.
        for (int v = 0; v < c.count; ++v) writer.Put(c.codes[v], c.lengths[v]);
        writer.Into(bits);
        int expectedBits = 0;
        for (int v = 0; v < c.count; ++v) {
            ASSERT_EQ(Layer3DecodeIndex(c.tree, bits), v);
            expectedBits += c.lengths[v];
            ASSERT_EQ(bits.TotalBits(), expectedBits);
        }
    }
}

// Known codes of the standard's tables, independent of the arrays: x, y, code text.
TEST(Layer3Huffman, SpotCodesMatchThePublishedTables) {
    struct Spot {
        int table;
        int x;
        int y;
        const char* code;
    };
    const Spot spots[] = {
        {1, 0, 0, "1"},
        {1, 1, 1, "000"},
        {2, 2, 2, "000000"},
        {3, 0, 0, "11"},
        {5, 3, 3, "00000000"},
        {6, 1, 1, "10"},
        {7, 5, 5, "0000000000"},
        {13, 0, 0, "1"},
        {15, 0, 0, "111"},
        {16, 15, 15, "00000011"},
        {24, 15, 15, "0011"},
        {24, 0, 0, "1111"},
        // Entries whose lengths are easy to get wrong by one while the code value looks right.
        {8, 3, 1, "00010001"},
        {8, 4, 4, "0000000101"},
        {13, 15, 12, "0000000000000000001"},
        {24, 5, 1, "1000010"},
        {24, 14, 15, "00000000"},
        {24, 4, 14, "01000011100"},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.table);
        TBitReservoir bits;
        BitWriter writer;
        int n = 0;
        // Each character becomes one bit, and n ends up as the code's length without the zeros
        // that Into adds.
        for (const char* p = s.code; *p; ++p, ++n) writer.Put(*p == '1', 1);
        writer.Into(bits);
        // The expected index is row times width plus column: for table 8 with x = 3 and y = 1 it
        // is 3 * 6 + 1 = 19.
        EXPECT_EQ(Layer3DecodeIndex(s.table, bits), s.x * kLayer3HuffmanTables[s.table].xlen + s.y);
        // Padding must stay unread: the one-bit code of table 1 leaves seven zero bits in its
        // byte.
        EXPECT_EQ(bits.TotalBits(), n);
    }
}

TEST(Layer3Huffman, PairsCarryLinbitsThenSignForEachValue) {
    // Table 23 (linbits 13): x = 15 escapes to 15 + 1000, negative; y = 3, positive.
    const Layer3HuffmanTable& t = kLayer3HuffmanTables[23];
    const int index = 15 * 16 + 3;
    TBitReservoir bits;
    BitWriter writer;
    writer.Put(t.codes[index], t.lengths[index]);
    // The 13 extra bits follow the code at once and come before the sign of x. Since y is below 15
    // it has no extra bits, only its sign.
    writer.Put(1000, 13);
    writer.Put(1, 1);  // x negative
    writer.Put(0, 1);  // y positive
    writer.Into(bits);
    int x = 0;
    int y = 0;
    Layer3DecodePair(23, bits, x, y);
    EXPECT_EQ(x, -1015);
    EXPECT_EQ(y, 3);
    // Beyond the code itself, 13 linbits and two signs are read.
    EXPECT_EQ(bits.TotalBits(), t.lengths[index] + 15);

    // Table 15 has no linbits: 15 stays 15 and the sign follows at once.
    const Layer3HuffmanTable& t15 = kLayer3HuffmanTables[15];
    TBitReservoir bits15;
    BitWriter writer15;
    writer15.Put(t15.codes[15 * 16], t15.lengths[15 * 16]);
    writer15.Put(1, 1);
    writer15.Into(bits15);
    Layer3DecodePair(15, bits15, x, y);
    EXPECT_EQ(x, -15);
    EXPECT_EQ(y, 0);
    // Only one bit follows the code, because y is zero and a zero carries no sign.
    EXPECT_EQ(bits15.TotalBits(), t15.lengths[15 * 16] + 1);
}

TEST(Layer3Huffman, MissingTablesDecodeZerosWithoutReadingBits) {
    for (int table : {0, 4, 14}) {
        TBitReservoir bits;
        // A byte of ones is on offer and both outputs start at 7, so the checks show that the
        // zeros were really written and that no bit was consumed.
        bits.PutByte(0xFF);
        int x = 7;
        int y = 7;
        Layer3DecodePair(table, bits, x, y);
        EXPECT_EQ(x, 0) << table;
        EXPECT_EQ(y, 0) << table;
        EXPECT_EQ(bits.TotalBits(), 0) << table;
    }
}

TEST(Layer3Huffman, QuadruplesTakeSignsInValueOrder) {
    // Table B: 4-bit code 15 - index; v w x y = 1 0 1 1, signs -, +, -.
    TBitReservoir bits;
    BitWriter writer;
    // 15 - 11 = 4, written as 0100.
    writer.Put(15 - 0b1011, 4);
    // Three signs for four values: w is zero and takes none, so the whole quadruple uses 4 + 3 = 7
    // bits.
    writer.Put(0b101, 3);
    writer.Into(bits);
    int v, w, x, y;
    // Here the count1 table is chosen by 0 or 1, whereas Layer3DecodeIndex knows the same table as
    // 33.
    Layer3DecodeQuad(1, bits, v, w, x, y);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(bits.TotalBits(), 7);
}

TEST(TBitReservoir, ReadsAcrossBytesRewindsAndWrapsTheRing) {
    TBitReservoir bits;
    for (int i = 0; i < TBitReservoir::kSize; ++i) bits.PutByte(static_cast<uint8_t>(i));
    EXPECT_EQ(bits.GetBits(4), 0u);
    EXPECT_EQ(bits.GetBits(12), 0x001u);  // rest of byte 0, then byte 1
    EXPECT_EQ(bits.GetBits(16), 0x0203u);
    // Going back 12 from 32 bits leaves 20, in the middle of byte 2. The next 12 bits are the low
    // half of 0x02 and all of 0x03, hence 0x203.
    bits.RewindBits(12);
    EXPECT_EQ(bits.TotalBits(), 20);
    EXPECT_EQ(bits.GetBits(12), 0x203u);
    // The position is already on a byte boundary, so aligning must not skip anything.
    bits.AlignToByte();
    EXPECT_EQ(bits.TotalBits(), 32);
    bits.RewindBytes(4);
    EXPECT_EQ(bits.GetBits(32), 0x00010203u);
    // Past the end of the ring the read wraps to the start (write index wrapped too).
    for (int i = 4; i < TBitReservoir::kSize; ++i) bits.GetBits(8);
    // The ring was filled completely and has been read to its end, so this byte lands in slot 0
    // over one already consumed.
    bits.PutByte(0xAB);
    EXPECT_EQ(bits.GetBits(8), 0xABu);
    // The total keeps counting through the wrap instead of restarting with the ring index.
    EXPECT_EQ(bits.TotalBits(), (TBitReservoir::kSize + 1) * 8);
    bits.RewindBits(3);
    EXPECT_EQ(bits.GetBit(), 0u);  // 0xAB = 1010 1011: bits 5..7 are 0 1 1
    EXPECT_EQ(bits.GetBits(2), 3u);
}

TEST(Layer3Tables, BandEdgesEndAtTheGranuleAndRise) {
    for (int t = 0; t < 6; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(kLayer3LongBandEdges[t][0], 0);
        EXPECT_EQ(kLayer3LongBandEdges[t][22], 576);
        // Short edges cover one window; three windows of 192 make up the 576 values of a granule.
        EXPECT_EQ(kLayer3ShortBandEdges[t][13], 192);
        // Strictly rising edges mean that no band is empty.
        for (int b = 0; b < 22; ++b) EXPECT_LT(kLayer3LongBandEdges[t][b], kLayer3LongBandEdges[t][b + 1]);
        for (int b = 0; b < 13; ++b) EXPECT_LT(kLayer3ShortBandEdges[t][b], kLayer3ShortBandEdges[t][b + 1]);
        // Mixed blocks switch from long to short at value 36 = 3 × short edge 3.
        EXPECT_EQ(kLayer3ShortBandEdges[t][3] * 3, 36);
    }
    // The nr_of_sfb counts fill 21 long bands, 12 × 3 short values, or 6 long and 9 × 3 short.
    for (int c = 0; c < 6; ++c) {
        const int* n = kLayer3NrOfSfb[c][0];
        EXPECT_EQ(n[0] + n[1] + n[2] + n[3], 21) << c;
        n = kLayer3NrOfSfb[c][1];
        EXPECT_EQ(n[0] + n[1] + n[2] + n[3], 36) << c;
        n = kLayer3NrOfSfb[c][2];
        EXPECT_EQ(n[0] + n[1] + n[2] + n[3], 33) << c;
    }
}

// Entries of the published band, pretab, slen, nr_of_sfb and antialias tables, chosen where the
// six sampling rates differ, so that a mistyped value that still rises to 576 or 192 is caught.
TEST(Layer3Tables, SpotValuesMatchThePublishedTables) {
    struct Edge {
        int table;  // 0 22.05, 1 24, 2 16, 3 44.1, 4 48, 5 32 kHz
        bool isLong;
        int index;
        int value;
    };
    const Edge edges[] = {
        {3, true, 11, 62},   {3, true, 16, 162},  {3, true, 20, 342},  {3, true, 21, 418},  {4, true, 11, 60},
        {4, true, 16, 156},  {4, true, 20, 330},  {4, true, 21, 384},  {5, true, 11, 66},   {5, true, 16, 194},
        {5, true, 20, 448},  {5, true, 21, 550},  {0, true, 1, 6},     {0, true, 12, 116},  {0, true, 17, 284},
        {0, true, 21, 522},  {1, true, 12, 114},  {1, true, 17, 278},  {1, true, 21, 540},  {2, true, 12, 116},
        {2, true, 17, 284},  {2, true, 21, 522},  {3, false, 6, 30},   {3, false, 9, 66},   {3, false, 12, 136},
        {4, false, 6, 28},   {4, false, 9, 64},   {4, false, 12, 126}, {5, false, 6, 30},   {5, false, 9, 78},
        {5, false, 12, 180}, {0, false, 5, 24},   {0, false, 11, 132}, {0, false, 12, 174}, {1, false, 5, 26},
        {1, false, 11, 136}, {1, false, 12, 180}, {2, false, 5, 26},   {2, false, 11, 134}, {2, false, 12, 174},
    };
    for (const Edge& e : edges) {
        // Both kinds of edge are indexed by sampling rate first, in the order given at
        // Edge::table.
        const int actual = e.isLong ? kLayer3LongBandEdges[e.table][e.index] : kLayer3ShortBandEdges[e.table][e.index];
        EXPECT_EQ(actual, e.value) << "table " << e.table << (e.isLong ? " long" : " short") << " edge " << e.index;
    }

    const int pretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};
    for (int b = 0; b < 22; ++b) EXPECT_EQ(kLayer3Pretab[b], pretab[b]) << b;

    const int slen1[16] = {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
    const int slen2[16] = {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3};
    // One 4-bit code picks both lengths: code 4 gives 3 and 0, code 15 gives 4 and 3.
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(kLayer3Slen[0][c], slen1[c]) << c;
        EXPECT_EQ(kLayer3Slen[1][c], slen2[c]) << c;
    }

    struct Count {
        int coding;
        int kind;  // 0 long, 1 short, 2 mixed
        int n[4];
    };
    // One row for each coding, with the three block kinds taking turns. The sums alone would miss
    // two counts swapped within a row.
    const Count counts[] = {
        {0, 0, {6, 5, 5, 5}},   {1, 1, {9, 9, 12, 6}}, {2, 2, {15, 18, 0, 0}},
        {3, 2, {6, 15, 12, 0}}, {4, 1, {12, 9, 9, 6}}, {5, 0, {8, 8, 5, 0}},
    };
    for (const Count& c : counts)
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(kLayer3NrOfSfb[c.coding][c.kind][g], c.n[g]) << c.coding << " " << c.kind << " " << g;

    const double ci[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    // Compared without tolerance, so coefficients rounded to float would fail.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kLayer3AntialiasCi[i], ci[i]) << i;
}

}  // namespace
