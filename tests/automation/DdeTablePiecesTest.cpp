// A request table built in pieces on several threads is the text of its lines written one after
// another, whatever the cut: pieces of one line, pieces that end where a buffer must grow, lines
// of every length up to the longest a number gives, and buffers kept from a longer table.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "automation/DdeItemText.h"
#include "automation/DdeTablePieces.h"

namespace {

// Line k's numbers: mostly short, now and then one of the longest texts a double has.
double X(unsigned k) { return k * 0.73243; }
double A(unsigned k) { return k % 997 == 5 ? -1.7e308 : std::sin(k * 0.01) * 120.0; }
std::optional<double> B(unsigned k) { return k % 3 == 0 ? std::nullopt : std::optional<double>(k % 1009 == 7 ? 3e300 : -k * 1e-3); }

std::string LineByLine(unsigned first, unsigned last) {
    std::string text;
    for (unsigned k = first; k <= last && first <= last; ++k) AppendDdeTableLine(text, X(k), A(k), B(k));
    return text;
}

std::string Pieced(DdeTablePieces& pieces, unsigned first, unsigned last) {
    return pieces.Build(first, last, [](char* out, unsigned k) { return WriteDdeTableLine(out, X(k), A(k), B(k)); });
}

}  // namespace

TEST(DdeTablePieces, APiecedTableIsItsLinesOneAfterAnother) {
    struct Case {
        unsigned helpers;
        unsigned pieceLines;  // 0: as the table's length decides
        unsigned first;
        unsigned last;
    } const cases[] = {
        {3, 0, 0, 32768},  // a 65536-point spectrum, cut as the table chooses
        {3, 0, 1, 2 * DdeTablePieces::kMinPieceLines - 1},  // one line short of two pieces' worth: one piece
        {3, 0, 7, 7 + 2 * DdeTablePieces::kMinPieceLines - 1},  // just two pieces' worth
        {1, 0, 0, 70000},     // fewer threads than pieces
        {0, 0, 0, 20000},     // no helper: the caller alone
        {3, 1, 10, 40},       // a piece a line
        {3, 7, 3, 1000},      // pieces that do not divide the table
        {2, 5000, 0, 12000},  // the last piece shorter
        {3, 0, 5, 5},         // one line
        {3, 3, 9, 8},         // no line
    };
    for (const Case& c : cases) {
        DdeTablePieces pieces(c.helpers);
        pieces.SetPieceLines(c.pieceLines);
        const std::string text = Pieced(pieces, c.first, c.last);
        EXPECT_TRUE(text == LineByLine(c.first, c.last))
            << c.helpers << " helpers, " << c.pieceLines << " lines a piece, lines " << c.first << " … " << c.last;
    }
}

TEST(DdeTablePieces, KeptBuffersCarryNothingOfAnEarlierTable) {
    DdeTablePieces pieces(3);
    struct Table {
        unsigned first;
        unsigned last;
    } tables[] = {{0, 60000}, {100, 9000}, {0, 12}, {3, 5000}, {0, 65536}, {20, 19}, {1, 30000}};
    for (int round = 0; round < 2; ++round) {
        for (const Table& t : tables) {
            EXPECT_TRUE(Pieced(pieces, t.first, t.last) == LineByLine(t.first, t.last))
                << "lines " << t.first << " … " << t.last << ", round " << round;
        }
    }
}
