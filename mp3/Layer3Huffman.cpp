#include "mp3/Layer3Huffman.h"

#include <mutex>
#include <vector>

#include "mp3/Layer3Tables.h"

namespace {

// A node's two children; an entry with kLeaf set is a leaf holding the value index.
struct TreeNode {
    uint16_t child[2];
};
constexpr uint16_t kLeaf = 0x8000;
constexpr int kTreeCount = 34;  // 32 big-values tables, then count1 A and B

}  // namespace

struct Layer3HuffmanTrees {
    std::vector<TreeNode> tree[kTreeCount];
};

namespace {

void BuildTree(std::vector<TreeNode>& tree, const uint16_t* codes, const uint8_t* lengths, int count) {
    tree.assign(1, TreeNode{{0, 0}});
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
}

// Made when the library is loaded and filled by the first decoder, so that they outlive the
// players that the library stops at exit.
Layer3HuffmanTrees g_Trees;
std::once_flag g_TreesBuilt;

void BuildTrees() {
    for (int t = 0; t < 32; ++t) {
        const Layer3HuffmanTable& table = kLayer3HuffmanTables[t];
        if (table.codes != nullptr) BuildTree(g_Trees.tree[t], table.codes, table.lengths, table.xlen * table.xlen);
    }
    for (int t = 0; t < 2; ++t) BuildTree(g_Trees.tree[32 + t], kLayer3Count1Codes[t], kLayer3Count1Lengths[t], 16);
}

// Walks the tree; a complete code table always ends on a leaf. A child of 0 (never the root)
// would mean a code missing from the table: the walk stops and gives value 0.
inline int Walk(const std::vector<TreeNode>& tree, TBitReservoir& bits) {
    int node = 0;
    for (;;) {
        const uint16_t next = tree[node].child[bits.GetBit()];
        if (next & kLeaf) return next & ~kLeaf;
        if (next == 0) return 0;
        node = next;
    }
}

const std::vector<TreeNode>* TreeOf(const Layer3HuffmanTrees& trees, int table) {
    if (table < 0 || table >= kTreeCount || trees.tree[table].empty()) return nullptr;
    return &trees.tree[table];
}

inline int WithSign(int value, TBitReservoir& bits) { return (value != 0 && bits.GetBit()) ? -value : value; }

}  // namespace

const Layer3HuffmanTrees& GetLayer3HuffmanTrees() {
    std::call_once(g_TreesBuilt, BuildTrees);
    return g_Trees;
}

int Layer3DecodeIndex(int table, TBitReservoir& bits) {
    const std::vector<TreeNode>* tree = TreeOf(GetLayer3HuffmanTrees(), table);
    return tree ? Walk(*tree, bits) : -1;
}

void Layer3DecodePair(int table, TBitReservoir& bits, int& x, int& y) {
    Layer3DecodePair(GetLayer3HuffmanTrees(), table, bits, x, y);
}

void Layer3DecodeQuad(int table, TBitReservoir& bits, int& v, int& w, int& x, int& y) {
    Layer3DecodeQuad(GetLayer3HuffmanTrees(), table, bits, v, w, x, y);
}

void Layer3DecodePair(const Layer3HuffmanTrees& trees, int table, TBitReservoir& bits, int& x, int& y) {
    const std::vector<TreeNode>* tree = TreeOf(trees, table);
    if (tree == nullptr) {
        x = y = 0;
        return;
    }
    const Layer3HuffmanTable& t = kLayer3HuffmanTables[table];
    const int index = Walk(*tree, bits);
    x = index / t.xlen;
    y = index % t.xlen;
    if (t.linbits > 0 && x == 15) x += static_cast<int>(bits.GetBits(t.linbits));
    x = WithSign(x, bits);
    if (t.linbits > 0 && y == 15) y += static_cast<int>(bits.GetBits(t.linbits));
    y = WithSign(y, bits);
}

void Layer3DecodeQuad(const Layer3HuffmanTrees& trees, int table, TBitReservoir& bits, int& v, int& w, int& x, int& y) {
    const int index = Walk(trees.tree[32 + (table & 1)], bits);
    v = WithSign((index >> 3) & 1, bits);
    w = WithSign((index >> 2) & 1, bits);
    x = WithSign((index >> 1) & 1, bits);
    y = WithSign(index & 1, bits);
}
