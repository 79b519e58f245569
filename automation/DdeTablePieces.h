#pragma once
// The text of a request table (a line a bin or a sample) built in pieces that a few threads
// write side by side, each piece into a buffer kept from one table to the next, then joined in
// order: the same bytes as the lines written one after another. A "Spectrum" table of 65536
// points is a megabyte of text that a client waits for, and the asking thread would otherwise
// write it alone. Short tables are written by the asking thread alone.
//
// Build belongs to one thread (the GUI thread), which also owns the helper threads; they start
// at the first long table and end with the object. The line writer runs on several threads at
// once, so it must only read.
#include <cstddef>
#include <string>
#include <vector>

#include "automation/DdeItemText.h"
#include "automation/ForkJoinWorkers.h"

class DdeTablePieces {
public:
    // Tables shorter than twice this many lines are written in one piece.
    static constexpr unsigned kMinPieceLines = 1024;
    // Buffers larger than this in all are let go once their table is joined.
    static constexpr std::size_t kKeptBytes = std::size_t(4) << 20;

    // `helpers` threads besides the caller.
    explicit DdeTablePieces(unsigned helpers) : m_Workers(helpers) {}

    // Lines first … last (none when last < first); write(out, k) writes line k at out, which
    // has kDdeTableLineChars of room, and gives its end.
    template <typename WriteLine>
    std::string Build(unsigned first, unsigned last, const WriteLine& write) {
        if (last < first) return std::string();
        const unsigned lines = last - first + 1;
        const unsigned count = PieceCount(lines);
        if (m_Pieces.size() < count) m_Pieces.resize(count);
        auto piece = [&](unsigned i) {
            Piece& p = m_Pieces[i];
            const unsigned end = first + ForkJoinWorkers::CutStart(lines, i + 1, count);
            // The piece's end is kept in locals and stored once: a store a line into its record
            // would make the lines of the neighbours' threads wait for it.
            char* start = p.Bytes.data();
            std::size_t room = p.Bytes.size();
            std::size_t used = 0;
            for (unsigned k = first + ForkJoinWorkers::CutStart(lines, i, count); k < end; ++k) {
                if (room < used + kDdeTableLineChars) {
                    Grow(p, used, end - k);
                    start = p.Bytes.data();
                    room = p.Bytes.size();
                }
                used = std::size_t(write(start + used, k) - start);
            }
            p.Used = used;
        };
        if (count == 1) {
            piece(0);
        } else {
            m_Workers.Run(count, piece);
        }
        return Join(count);
    }

    // Lines a piece holds, for tests that cut short tables into many pieces: 0 lets the
    // table's length decide.
    void SetPieceLines(unsigned lines) { m_PieceLines = lines; }
    // The helper threads running now.
    std::size_t RunningHelpers() const { return m_Workers.RunningHelpers(); }

private:
    // A cache line a piece: each is written by its own thread.
    struct alignas(64) Piece {
        std::string Bytes;  // only grows; Used of it is the piece's text
        std::size_t Used = 0;
    };

    unsigned PieceCount(unsigned lines) const;
    // Room past `used` for `lines` more lines of a typical length, and at least one of any length.
    static void Grow(Piece& p, std::size_t used, unsigned lines);
    // Pieces 0 … count − 1 in order, as one text.
    std::string Join(unsigned count);

    ForkJoinWorkers m_Workers;
    std::vector<Piece> m_Pieces;
    unsigned m_PieceLines = 0;
};
