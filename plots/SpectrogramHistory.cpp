/*
 * Keeps the history as a ring: records and their written flags share the same physical places, and
 * m_Head says where record 0 lies. A new line therefore costs a head move and a few cleared flags,
 * after which the caller fills the newest places and marks them. The queries at the end walk the
 * ring in logical order, newest first.
 */
#include "plots/SpectrogramHistory.h"

#include <algorithm>

void SpectrogramHistory::Resize(std::size_t count) {
    std::vector<SpectrogramHistoryColumn> records(count);
    std::vector<uint8_t> written(count, 0);
    const std::size_t kept = std::min(count, m_Records.size());
    for (std::size_t k = 0; k < kept; ++k) {
        // Reading through operator[] unrolls the ring, which is why the head can restart at 0. It
        // needs the old vectors and head, so they are replaced only after the loop.
        records[k] = (*this)[k];
        written[k] = IsWritten(k) ? 1 : 0;
    }
    m_Records = std::move(records);
    m_Written = std::move(written);
    m_Head = 0;
}

void SpectrogramHistory::Clear() {
    std::fill(m_Records.begin(), m_Records.end(), SpectrogramHistoryColumn{});
    std::fill(m_Written.begin(), m_Written.end(), uint8_t(0));
    m_Head = 0;
}

void SpectrogramHistory::Shift(std::size_t count) {
    const std::size_t n = m_Records.size();
    if (n == 0) return;
    // Adding n before subtracting keeps the unsigned value from wrapping. With n = 10, head 2 and
    // count 3 the head becomes 9, and the former record 0 at place 2 is now record 3.
    m_Head = (m_Head + n - count % n) % n;
    for (std::size_t k = 0; k < std::min(count, n); ++k) m_Written[Physical(k)] = 0;
}

void SpectrogramHistory::ShiftTimes(double seconds) {
    for (SpectrogramHistoryColumn& r : m_Records) {
        r.elapsed += seconds;
        r.stamp += seconds;
    }
}

SpectrogramHistory::TimeRange SpectrogramHistory::ElapsedRange(std::size_t step) const {
    TimeRange range;
    if (step == 0) step = 1;
    for (std::size_t k = 0; k < m_Records.size(); k += step) {
        const double t = (*this)[k].elapsed;
        if (t > 0.0) range.start = std::min(range.start, t);
        range.end = std::max(range.end, t);
    }
    return range;
}

SpectrogramHistory::Span SpectrogramHistory::WrittenSpan() const {
    const std::size_t n = m_Records.size();
    std::size_t newest = 0;
    while (newest < n && !IsWritten(newest)) ++newest;
    if (newest == n) return Span{0, n == 0 ? 0 : n - 1};
    // A written record is known to exist here, so the backward search stops at `newest` at the
    // latest and cannot run below 0.
    std::size_t oldest = n - 1;
    while (!IsWritten(oldest)) --oldest;
    return Span{newest, oldest};
}
