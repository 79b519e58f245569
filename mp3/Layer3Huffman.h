#pragma once
// Huffman decoding of Layer III spectral values. Each code is looked up in tables that take 8
// bits at a time: an entry either holds the value and how many of those bits its code used, or
// sends the next 8 bits to a table of its own. The tables are built once, from the typed code
// tables of Layer3Tables.h, by the first caller, and shared read-only by every decoder
// afterwards. They decode exactly what a walk of each code's binary tree, one bit at a time,
// would decode, and use exactly its bits.
#include <cstdint>
#include <vector>

#include "mp3/TBitReservoir.h"

// The lookup tables of the 34 codes: 32 big-values tables, then count1 A and B.
struct Layer3HuffmanTables {
    static constexpr int kCodes = 34;
    static constexpr int kLevelBits = 8;
    // An entry: a leaf holds the value index (bits 0–7), x and y of a pair or the quadruple's
    // v w x y bits (8–15: x in 12–15, y in 8–11), and the bits its code used at this level
    // (16–20); with kNext set, bits 0–15 are the start of the next level's table instead.
    static constexpr uint32_t kNext = 0x80000000u;
    std::vector<uint32_t> entries;
    int first[kCodes];  // start of each code's first level; -1 for a table without codes
    // A whole count1 quadruple from the next 10 bits (no code of A or B is longer than 6, and
    // four signs follow at most): the four values (−1, 0 or 1) in bytes 0 to 3 of quad, and the
    // bits the code and its signs use.
    static constexpr int kQuadBits = 10;
    // A whole big-values pair from the next 10 bits, where its code and signs fit in them and
    // it has no escape: with kWhole set, x in byte 0 and y in byte 1 (signed), the bits in
    // 16–20. pairFirst[t]: the start of table t's 1024 entries in `pairs` (tables of the same
    // code and the same kind, with escapes or without, share them); -1 without codes.
    static constexpr int kPairBits = 10;
    static constexpr uint32_t kWhole = 0x80000000u;
    std::vector<uint32_t> pairs;
    int pairFirst[32];
    uint32_t quad[2][1 << kQuadBits];
    uint8_t quadLength[2][1 << kQuadBits];
};

// The tables, built by the first call (the only call that waits for them). A decoder asks once
// per granule and passes them to the decoding calls below.
const Layer3HuffmanTables& GetLayer3HuffmanTables();

// Decodes the big-values pairs of is[from] to is[to - 1] with table 0 to 31: each code, the
// linbits of an escape 15 and the signs. Table 0 and the tables that do not exist (4 and 14)
// give zeros and read no bit.
void Layer3DecodePairs(const Layer3HuffmanTables& tables, int table, TBitReservoir& bits, int* is, int from, int to);
// Decodes count1 quadruples with table A (0) or B (1), signs included, into is[from] on, while
// the reservoir stands before `endBit` (a TotalBits value) and four values still fit below 576.
// A quadruple that runs past endBit belongs to no value: it stays zero and the reservoir is
// left at endBit. Returns the index past the last quadruple kept.
int Layer3DecodeQuads(const Layer3HuffmanTables& tables, int table, TBitReservoir& bits, int* is, int from, int endBit);

// One pair or one quadruple, for tests.
void Layer3DecodePair(int table, TBitReservoir& bits, int& x, int& y);
void Layer3DecodeQuad(int table, TBitReservoir& bits, int& v, int& w, int& x, int& y);

// The code alone, for tests: the value index (x·xlen + y, or v·8 + w·4 + x·2 + y) that the
// bits decode to, without linbits or signs. count1 tables are numbers 32 and 33 here. Returns -1
// for a table without codes.
int Layer3DecodeIndex(int table, TBitReservoir& bits);
