#pragma once
// The spectrogram's history: one record per pixel along the time axis, newest first, held in a
// ring so that a new line moves no records. Pure code; the 3-D surface view keeps the same
// record layout.
#include <cstddef>
#include <cstdint>
#include <vector>

// One pixel column (or row) of the time axis. A spectrum fills as many consecutive records as
// the view's line width; records never written hold zeros.
struct SpectrogramHistoryColumn {
    int32_t tag = 0;       // the column within its line, or the block index of a rebuild
    double elapsed = 0.0;  // seconds within the run or the wave file
    double stamp = 0.0;    // the time shown on the axis and in readouts
    double spare = 0.0;
    double peak = 0.0;     // the highest peak of the main spectrum within the visible span
    double minimum = 0.0;  // the lowest level there
};

class SpectrogramHistory {
public:
    std::size_t Size() const { return m_Records.size(); }
    // Record k, 0 the newest; k must be below Size().
    SpectrogramHistoryColumn& operator[](std::size_t k) { return m_Records[Physical(k)]; }
    const SpectrogramHistoryColumn& operator[](std::size_t k) const { return m_Records[Physical(k)]; }

    // A new length: the newest records are kept, new ones at the old end are zero.
    void Resize(std::size_t count);
    // Every record zero; the length stays.
    void Clear();
    // Moves every record `count` places towards the old end; the oldest fall off and the
    // newest `count` places hold what fell off until they are written.
    void Shift(std::size_t count);
    // Adds `seconds` to the elapsed and the stamp time of every record.
    void ShiftTimes(double seconds);

    // Record k holds a spectrum's times: set by whoever writes them; a shift's newest places,
    // new records of a resize and a clear are unwritten again.
    void MarkWritten(std::size_t k) { m_Written[Physical(k)] = 1; }
    bool IsWritten(std::size_t k) const { return m_Written[Physical(k)] != 0; }
    // The newest and the oldest written record; without any, the whole history.
    struct Span {
        std::size_t newest = 0;
        std::size_t oldest = 0;
    };
    Span WrittenSpan() const;

    // The smallest positive and the largest elapsed time over every `step`-th record from the
    // newest: start 1e11 and end 0 when no time is positive.
    struct TimeRange {
        double start = 1e11;
        double end = 0.0;
    };
    TimeRange ElapsedRange(std::size_t step) const;

private:
    std::size_t Physical(std::size_t k) const { return (m_Head + k) % m_Records.size(); }
    std::vector<SpectrogramHistoryColumn> m_Records;
    std::vector<uint8_t> m_Written;  // per record, in the same places
    std::size_t m_Head = 0;  // where record 0 lies
};
