#include "mp3/Layer3Huffman.h"

#include <mutex>

#include "mp3/Layer3Tables.h"

namespace {

constexpr int kLevelBits = Layer3HuffmanTables::kLevelBits;
constexpr int kLevelSize = 1 << kLevelBits;
constexpr uint32_t kNext = Layer3HuffmanTables::kNext;

// A binary tree of a code, the intermediate from which the lookup tables are made: a node's two
// children; an entry with kLeaf set is a leaf holding the value index, 0 a child that no code
// reaches (never in the standard's complete codes, but decoded as the tree walk decodes it).
struct TreeNode {
    uint16_t child[2];
};
constexpr uint16_t kLeaf = 0x8000;

std::vector<TreeNode> BuildTree(const uint16_t* codes, const uint8_t* lengths, int count) {
    std::vector<TreeNode> tree(1, TreeNode{{0, 0}});
    for (int value = 0; value < count; ++value) {
        int node = 0;
        for (int bit = lengths[value] - 1; bit >= 0; --bit) {
            const int b = (codes[value] >> bit) & 1;
            if (bit == 0) {
                tree[node].child[b] = static_cast<uint16_t>(kLeaf | value);
            } else {
                if (tree[node].child[b] == 0) {
                    tree[node].child[b] = static_cast<uint16_t>(tree.size());
                    tree.push_back(TreeNode{{0, 0}});
                }
                node = tree[node].child[b];
            }
        }
    }
    return tree;
}

// A leaf entry: the value index, its two coordinates for a pair of xlen values (none for count1,
// xlen 0), and the bits used.
uint32_t Leaf(int index, int xlen, int bits) {
    const int x = xlen > 0 ? index / xlen : 0;
    const int y = xlen > 0 ? index % xlen : 0;
    return static_cast<uint32_t>(index) | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x) << 12 |
           static_cast<uint32_t>(bits) << 16;
}

// Appends the table of the level that starts at tree node `node`, and those below it; returns
// its start. Each 8-bit pattern walks the tree as the bits would: to a leaf, to a child no code
// reaches (value 0, as the walk stops there), or past 8 bits to the next level.
int BuildLevel(const std::vector<TreeNode>& tree, int node, int xlen, std::vector<uint32_t>& entries) {
    const int start = static_cast<int>(entries.size());
    entries.resize(entries.size() + kLevelSize);
    for (int pattern = 0; pattern < kLevelSize; ++pattern) {
        int at = node;
        uint32_t entry = 0;
        bool done = false;
        for (int step = 1; step <= kLevelBits && !done; ++step) {
            const uint16_t next = tree[at].child[(pattern >> (kLevelBits - step)) & 1];
            if (next & kLeaf) {
                entry = Leaf(next & ~kLeaf, xlen, step);
                done = true;
            } else if (next == 0) {
                entry = Leaf(0, xlen, step);
                done = true;
            } else {
                at = next;
            }
        }
        if (!done) entry = kNext | static_cast<uint32_t>(BuildLevel(tree, at, xlen, entries));
        entries[static_cast<size_t>(start + pattern)] = entry;
    }
    return start;
}

// Made when the library is loaded and filled by the first decoder, so that they outlive the
// players that the library stops at exit.
Layer3HuffmanTables g_Tables;
std::once_flag g_TablesBuilt;

void BuildTables() {
    for (int t = 0; t < Layer3HuffmanTables::kCodes; ++t) {
        g_Tables.first[t] = -1;
        if (t < 32) {
            const Layer3HuffmanTable& table = kLayer3HuffmanTables[t];
            if (table.codes == nullptr) continue;
            // Tables 16 to 23 and 24 to 31 share their codes and differ in linbits only.
            for (int earlier = 0; earlier < t && g_Tables.first[t] < 0; ++earlier)
                if (kLayer3HuffmanTables[earlier].codes == table.codes) g_Tables.first[t] = g_Tables.first[earlier];
            if (g_Tables.first[t] >= 0) continue;
            const auto tree = BuildTree(table.codes, table.lengths, table.xlen * table.xlen);
            g_Tables.first[t] = BuildLevel(tree, 0, table.xlen, g_Tables.entries);
        } else {
            const auto tree = BuildTree(kLayer3Count1Codes[t - 32], kLayer3Count1Lengths[t - 32], 16);
            g_Tables.first[t] = BuildLevel(tree, 0, 0, g_Tables.entries);
        }
    }
    // Each 10-bit pattern through a big-values table, then its signs.
    constexpr int kPairBits = Layer3HuffmanTables::kPairBits;
    for (int t = 0; t < 32; ++t) {
        g_Tables.pairFirst[t] = -1;
        if (g_Tables.first[t] < 0) continue;
        const bool escapes = kLayer3HuffmanTables[t].linbits > 0;
        for (int earlier = 0; earlier < t && g_Tables.pairFirst[t] < 0; ++earlier)
            if (g_Tables.first[earlier] == g_Tables.first[t] && (kLayer3HuffmanTables[earlier].linbits > 0) == escapes)
                g_Tables.pairFirst[t] = g_Tables.pairFirst[earlier];
        if (g_Tables.pairFirst[t] >= 0) continue;
        g_Tables.pairFirst[t] = static_cast<int>(g_Tables.pairs.size());
        for (uint32_t pattern = 0; pattern < (1u << kPairBits); ++pattern) {
            // The code as the decoder finds it, from the pattern followed by zeros: a code that
            // ends inside the pattern does not depend on them.
            uint64_t window = uint64_t{pattern} << (64 - kPairBits);
            int used = 0;
            uint32_t entry = g_Tables.entries[g_Tables.first[t] + (window >> (64 - kLevelBits))];
            while ((entry & kNext) && used + kLevelBits < kPairBits) {
                used += kLevelBits;
                entry = g_Tables.entries[(entry & 0xFFFF) + ((window << used) >> (64 - kLevelBits))];
            }
            uint32_t whole = 0;
            if (!(entry & kNext)) {
                used += static_cast<int>((entry >> 16) & 31);
                int value[2] = {static_cast<int>((entry >> 12) & 15), static_cast<int>((entry >> 8) & 15)};
                bool fits = used <= kPairBits && !(escapes && (value[0] == 15 || value[1] == 15));
                for (int& v : value) {
                    if (v == 0 || !fits) continue;
                    if (used >= kPairBits) {
                        fits = false;
                        continue;
                    }
                    if ((pattern >> (kPairBits - 1 - used)) & 1) v = -v;
                    ++used;
                }
                if (fits)
                    whole = Layer3HuffmanTables::kWhole | static_cast<uint32_t>(used) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(value[1])) << 8 |
                            static_cast<uint32_t>(static_cast<uint8_t>(value[0]));
            }
            g_Tables.pairs.push_back(whole);
        }
    }
    // Each 10-bit pattern through the first level of count1 A or B, then a sign for each value
    // that is not zero.
    constexpr int kQuadBits = Layer3HuffmanTables::kQuadBits;
    for (int t = 0; t < 2; ++t)
        for (uint32_t pattern = 0; pattern < (1u << kQuadBits); ++pattern) {
            const uint32_t entry = g_Tables.entries[g_Tables.first[32 + t] + (pattern >> (kQuadBits - kLevelBits))];
            int used = static_cast<int>((entry >> 16) & 31);
            uint32_t values = 0;
            for (int k = 0; k < 4; ++k) {
                if (((entry >> (3 - k)) & 1) == 0) continue;
                const bool negative = (pattern >> (kQuadBits - 1 - used)) & 1;
                ++used;
                values |= static_cast<uint32_t>(static_cast<uint8_t>(negative ? -1 : 1)) << (8 * k);
            }
            g_Tables.quad[t][pattern] = values;
            g_Tables.quadLength[t][pattern] = static_cast<uint8_t>(used);
        }
}

// The leaf entry of the code at the front of the reader's window, found from level `first`,
// with the code's bits taken. No code of the standard is longer than 19 bits: three levels at
// most, inside the window.
inline uint32_t TakeCode(const uint32_t* entries, int first, TBitReservoir::Reader& reader) {
    uint32_t entry = entries[first + (reader.Window() >> (64 - kLevelBits))];
    while (entry & kNext) {
        reader.Take(kLevelBits);
        entry = entries[(entry & 0xFFFF) + (reader.Window() >> (64 - kLevelBits))];
    }
    reader.Take(static_cast<int>((entry >> 16) & 31));
    return entry;
}

// A nonzero value takes the next bit as its sign; without branches, as signs are random.
inline int TakeSign(int value, TBitReservoir::Reader& reader) {
    const int nonZero = value != 0;
    const int negative = static_cast<int>(reader.Window() >> 63) & nonZero;
    reader.Take(nonZero);
    return (value ^ -negative) + negative;
}

// An escape value 15 of a table with linbits is followed by them.
template <bool kEscapes>
inline int TakeValue(int value, int linbits, TBitReservoir::Reader& reader) {
    if (kEscapes && value == 15) {
        value += static_cast<int>(reader.Window() >> (64 - linbits));
        reader.Take(linbits);
    }
    return TakeSign(value, reader);
}

// One pair: from the whole-pair table when it holds it, else code, escapes and signs in turn.
template <bool kEscapes>
inline void TakePair(const Layer3HuffmanTables& tables, int table, int linbits, TBitReservoir::Reader& reader,
                     int* is) {
    const uint32_t whole =
        tables.pairs[tables.pairFirst[table] + (reader.Window() >> (64 - Layer3HuffmanTables::kPairBits))];
    if (whole & Layer3HuffmanTables::kWhole) {
        is[0] = static_cast<int8_t>(whole & 0xFF);
        is[1] = static_cast<int8_t>((whole >> 8) & 0xFF);
        reader.Take(static_cast<int>((whole >> 16) & 31));
        return;
    }
    const uint32_t entry = TakeCode(tables.entries.data(), tables.first[table], reader);
    is[0] = TakeValue<kEscapes>(static_cast<int>((entry >> 12) & 15), linbits, reader);
    is[1] = TakeValue<kEscapes>(static_cast<int>((entry >> 8) & 15), linbits, reader);
}

template <bool kEscapes>
void DecodePairs(const Layer3HuffmanTables& tables, int table, int linbits, TBitReservoir::Reader& reader, int* is,
                 int count) {
    int i = 0;
    // Without escapes a pair takes at most 21 bits: two pairs to a filled window.
    if constexpr (!kEscapes) {
        for (; i + 4 <= count; i += 4) {
            reader.Fill();
            TakePair<false>(tables, table, linbits, reader, is + i);
            TakePair<false>(tables, table, linbits, reader, is + i + 2);
        }
    }
    for (; i < count; i += 2) {
        reader.Fill();
        TakePair<kEscapes>(tables, table, linbits, reader, is + i);
    }
}

inline void DecodeQuad(const Layer3HuffmanTables& tables, int table, TBitReservoir::Reader& reader, int* is) {
    reader.Fill();
    const uint32_t pattern = static_cast<uint32_t>(reader.Window() >> (64 - Layer3HuffmanTables::kQuadBits));
    const uint32_t values = tables.quad[table & 1][pattern];
    reader.Take(tables.quadLength[table & 1][pattern]);
    for (int k = 0; k < 4; ++k) is[k] = static_cast<int8_t>(values >> (8 * k));
}

}  // namespace

const Layer3HuffmanTables& GetLayer3HuffmanTables() {
    std::call_once(g_TablesBuilt, BuildTables);
    return g_Tables;
}

void Layer3DecodePairs(const Layer3HuffmanTables& tables, int table, TBitReservoir& bits, int* is, int from, int to) {
    const int first = (table >= 0 && table < 32) ? tables.first[table] : -1;
    if (first < 0) {
        for (int i = from; i < to; ++i) is[i] = 0;
        return;
    }
    TBitReservoir::Reader reader(bits);
    const int linbits = kLayer3HuffmanTables[table].linbits;
    if (linbits > 0)
        DecodePairs<true>(tables, table, linbits, reader, is + from, to - from);
    else
        DecodePairs<false>(tables, table, 0, reader, is + from, to - from);
    reader.Commit(bits);
}

int Layer3DecodeQuads(const Layer3HuffmanTables& tables, int table, TBitReservoir& bits, int* is, int from,
                      int endBit) {
    TBitReservoir::Reader reader(bits);
    int i = from;
    while (i + 4 <= 576 && reader.TotalBits() < endBit) {
        DecodeQuad(tables, table, reader, is + i);
        if (reader.TotalBits() > endBit) {
            is[i] = is[i + 1] = is[i + 2] = is[i + 3] = 0;
            reader.Commit(bits);
            bits.RewindBits(bits.TotalBits() - endBit);
            return i;
        }
        i += 4;
    }
    reader.Commit(bits);
    return i;
}

int Layer3DecodeIndex(int table, TBitReservoir& bits) {
    const Layer3HuffmanTables& tables = GetLayer3HuffmanTables();
    if (table < 0 || table >= Layer3HuffmanTables::kCodes || tables.first[table] < 0) return -1;
    TBitReservoir::Reader reader(bits);
    reader.Fill();
    const uint32_t entry = TakeCode(tables.entries.data(), tables.first[table], reader);
    reader.Commit(bits);
    return static_cast<int>(entry & 0xFF);
}

void Layer3DecodePair(int table, TBitReservoir& bits, int& x, int& y) {
    int is[2];
    Layer3DecodePairs(GetLayer3HuffmanTables(), table, bits, is, 0, 2);
    x = is[0];
    y = is[1];
}

void Layer3DecodeQuad(int table, TBitReservoir& bits, int& v, int& w, int& x, int& y) {
    TBitReservoir::Reader reader(bits);
    int is[4];
    DecodeQuad(GetLayer3HuffmanTables(), table, reader, is);
    reader.Commit(bits);
    v = is[0];
    w = is[1];
    x = is[2];
    y = is[3];
}
