#pragma once
// Huffman decoding of Layer III spectral values. Each code is found by walking the binary tree
// of its table one bit at a time; the trees are built once, from the typed code tables of
// Layer3Tables.h, by the first caller, and shared read-only by every decoder afterwards.
#include "mp3/TBitReservoir.h"

// The 34 trees: 32 big-values tables, then count1 A and B.
struct Layer3HuffmanTrees;

// The trees, built by the first call (the only call that waits for them). A decoder asks once
// per granule and passes them to the decoding calls below.
const Layer3HuffmanTrees& GetLayer3HuffmanTrees();
void Layer3DecodePair(const Layer3HuffmanTrees& trees, int table, TBitReservoir& bits, int& x, int& y);
void Layer3DecodeQuad(const Layer3HuffmanTrees& trees, int table, TBitReservoir& bits, int& v, int& w, int& x, int& y);

// The same, fetching the trees themselves.

// Decodes one big-values pair with table 0 to 31: the code, the linbits of an escape 15 and the
// signs. Table 0 and the tables that do not exist (4 and 14) give 0, 0 and read no bit.
void Layer3DecodePair(int table, TBitReservoir& bits, int& x, int& y);

// Decodes one count1 quadruple with table A (0) or B (1), signs included.
void Layer3DecodeQuad(int table, TBitReservoir& bits, int& v, int& w, int& x, int& y);

// The tree walk alone, for tests: the value index (x·xlen + y, or v·8 + w·4 + x·2 + y) that the
// bits decode to, without linbits or signs. count1 tables are numbers 32 and 33 here. Returns -1
// for a table without codes.
int Layer3DecodeIndex(int table, TBitReservoir& bits);
