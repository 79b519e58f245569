/*
 * Keeps rows newest first, with a parallel written flag for each. Push shifts older rows back by
 * m_Spacing and fills the freed group. The time and span queries read that layout.
 */
#include "plots/SurfaceRowHistory.h"

#include <algorithm>

void SurfaceRowHistory::Resize(int count) {
    // Surviving rows keep their contents; added ones start unwritten.
    m_Rows.resize(std::size_t(std::max(count, 0)));
    m_Written.resize(m_Rows.size(), 0);
}

void SurfaceRowHistory::Clear() {
    std::fill(m_Rows.begin(), m_Rows.end(), SurfaceHistoryRow{});
    std::fill(m_Written.begin(), m_Written.end(), uint8_t(0));
}

void SurfaceRowHistory::Push(double elapsed, double stamp, double peak, double minimum) {
    const int count = Count();
    // Runs from the end down so a row is copied before being overwritten; with 9 rows and spacing
    // 3, rows 6 to 8 drop out.
    for (int k = count - 1; k >= m_Spacing; --k) {
        m_Rows[std::size_t(k)] = m_Rows[std::size_t(k - m_Spacing)];
        m_Written[std::size_t(k)] = m_Written[std::size_t(k - m_Spacing)];
    }
    for (int k = 0; k < std::min(m_Spacing, count); ++k) {
        m_Rows[std::size_t(k)] = SurfaceHistoryRow{k, elapsed, stamp, 0.0, peak, minimum};
        m_Written[std::size_t(k)] = 1;
    }
}

void SurfaceRowHistory::SetNewestLevels(double peak, double minimum) {
    for (int k = 0; k < std::min(m_Spacing, Count()); ++k) {
        m_Rows[std::size_t(k)].Peak = peak;
        m_Rows[std::size_t(k)].Minimum = minimum;
    }
}

SurfaceTimeRange SurfaceRowHistory::TimeRange() const {
    SurfaceTimeRange range;
    // One row per group is enough, as Push gives them all the same Elapsed.
    for (int k = 0; k < Count(); k += m_Spacing) {
        const double t = m_Rows[std::size_t(k)].Elapsed;
        if (t > 0.0) range.Start = std::min(range.Start, t);
        range.End = std::max(range.End, t);
    }
    return range;
}

double SurfaceRowHistory::OldestStamp() const {
    const int k = Count() - m_Spacing;
    return k >= 0 ? m_Rows[std::size_t(k)].Stamp : 0.0;
}

SurfaceRowHistory::Span SurfaceRowHistory::WrittenSpan() const {
    const int n = Count();
    int newest = 0;
    while (newest < n && !IsWritten(newest)) ++newest;
    if (newest == n) return Span{0, std::max(n - 1, 0)};
    // Needs no lower bound: the search stops at newest at the latest.
    int oldest = n - 1;
    while (!IsWritten(oldest)) --oldest;
    return Span{newest, oldest};
}
