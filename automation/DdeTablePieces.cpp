#include "automation/DdeTablePieces.h"

#include <algorithm>

namespace {

// A stereo spectrum line is about 37 characters.
constexpr std::size_t kTypicalLineChars = 40;

}  // namespace

unsigned DdeTablePieces::PieceCount(unsigned lines) const {
    if (m_PieceLines != 0) return std::max(1u, (lines + m_PieceLines - 1) / m_PieceLines);
    // Many short pieces for each thread: a thread the system holds back (on a busy machine)
    // keeps the others waiting for at most the one piece it has taken.
    return m_Workers.CutCount(lines, kMinPieceLines, 8);
}

void DdeTablePieces::Grow(Piece& p, std::size_t used, unsigned lines) {
    const std::size_t wanted = used + std::size_t(lines) * kTypicalLineChars + kDdeTableLineChars;
    p.Bytes.resize(std::max(wanted, 2 * p.Bytes.size()));
}

std::string DdeTablePieces::Join(unsigned count) {
    std::size_t size = 0;
    for (unsigned i = 0; i < count; ++i) size += m_Pieces[i].Used;
    // Appended here in one pass: a text made first (filled with zeros) for the helpers to copy
    // into would cost that pass of zeros and their second wake-up.
    std::string text;
    text.reserve(size);
    for (unsigned i = 0; i < count; ++i) text.append(m_Pieces[i].Bytes.data(), m_Pieces[i].Used);
    std::size_t kept = 0;
    for (const Piece& p : m_Pieces) kept += p.Bytes.size();
    if (kept > kKeptBytes) m_Pieces.clear();
    return text;
}
