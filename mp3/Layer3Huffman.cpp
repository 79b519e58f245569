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
}

// The leaf entry of the code at the front of `window` (the next 32 bits), found from level
// `first`; `used` becomes the bits of the code. No code of the standard is longer than 19 bits,
// so three levels at most, inside the window.
inline uint32_t Lookup(const uint32_t* entries, int first, uint32_t window, int& used) {
    uint32_t entry = entries[first + (window >> (32 - kLevelBits))];
    used = 0;
    while (entry & kNext) {
        used += kLevelBits;
        entry = entries[(entry & 0xFFFF) + ((window << used) >> (32 - kLevelBits))];
    }
    used += static_cast<int>((entry >> 16) & 31);
    return entry;
}

// The sign bit of a nonzero value at bit `used` of the window (then one bit further on).
inline int Signed(int value, uint32_t window, int& used) {
    if (value == 0) return 0;
    const bool negative = ((window << used) & 0x80000000u) != 0;
    ++used;
    return negative ? -value : value;
}

}  // namespace

const Layer3HuffmanTables& GetLayer3HuffmanTables() {
    std::call_once(g_TablesBuilt, BuildTables);
    return g_Tables;
}

int Layer3DecodeIndex(int table, TBitReservoir& bits) {
    const Layer3HuffmanTables& tables = GetLayer3HuffmanTables();
    if (table < 0 || table >= Layer3HuffmanTables::kCodes || tables.first[table] < 0) return -1;
    int used = 0;
    const uint32_t entry = Lookup(tables.entries.data(), tables.first[table], bits.PeekBits32(), used);
    bits.SkipBits(used);
    return static_cast<int>(entry & 0xFF);
}

void Layer3DecodePair(int table, TBitReservoir& bits, int& x, int& y) {
    Layer3DecodePair(GetLayer3HuffmanTables(), table, bits, x, y);
}

void Layer3DecodeQuad(int table, TBitReservoir& bits, int& v, int& w, int& x, int& y) {
    Layer3DecodeQuad(GetLayer3HuffmanTables(), table, bits, v, w, x, y);
}

void Layer3DecodePair(const Layer3HuffmanTables& tables, int table, TBitReservoir& bits, int& x, int& y) {
    const int first = (table >= 0 && table < 32) ? tables.first[table] : -1;
    if (first < 0) {
        x = y = 0;
        return;
    }
    uint32_t window = bits.PeekBits32();
    int used = 0;
    const uint32_t entry = Lookup(tables.entries.data(), first, window, used);
    x = static_cast<int>((entry >> 12) & 15);
    y = static_cast<int>((entry >> 8) & 15);
    const int linbits = kLayer3HuffmanTables[table].linbits;
    if (linbits > 0 && x == 15) {
        bits.SkipBits(used);
        x += static_cast<int>(bits.GetBits(linbits));
        window = bits.PeekBits32();
        used = 0;
    }
    x = Signed(x, window, used);
    if (linbits > 0 && y == 15) {
        bits.SkipBits(used);
        y += static_cast<int>(bits.GetBits(linbits));
        window = bits.PeekBits32();
        used = 0;
    }
    y = Signed(y, window, used);
    bits.SkipBits(used);
}

void Layer3DecodeQuad(const Layer3HuffmanTables& tables, int table, TBitReservoir& bits, int& v, int& w, int& x,
                      int& y) {
    const uint32_t window = bits.PeekBits32();
    int used = 0;
    const int index =
        static_cast<int>(Lookup(tables.entries.data(), tables.first[32 + (table & 1)], window, used) & 15);
    v = Signed((index >> 3) & 1, window, used);
    w = Signed((index >> 2) & 1, window, used);
    x = Signed((index >> 1) & 1, window, used);
    y = Signed(index & 1, window, used);
    bits.SkipBits(used);
}
