#pragma once
// The 3-D surface view's row history: one record per pixel row of the pane, newest at index 0.
// Each spectrum fills `spacing` consecutive rows with the same values, since the picture moves
// up by that many pixels per spectrum; rows never written hold zeros and are flagged as such,
// so that a history still filling is not read as spectra at time 0. The view reads the
// times back for its time labels, selections and rebuild range, and the levels for autoscale.
// Pure code.
#include <cstdint>
#include <vector>

struct SurfaceHistoryRow {
    int32_t Tag = 0;       // 0 … spacing - 1 within a live spectrum; the block index in a rebuild
    double Elapsed = 0.0;  // seconds within the data
    double Stamp = 0.0;    // the time stamp shown in the labels and readouts
    double Spare = 0.0;
    double Peak = 0.0;     // the highest peak of the main spectrum within the visible span
    double Minimum = 0.0;  // its lowest level there
};

// The elapsed times over which the frame can rebuild the surface: the smallest positive and the
// largest elapsed time of the spectra held (1e11 and 0 when there is none).
struct SurfaceTimeRange {
    double Start = 1e11;
    double End = 0.0;
    bool IsValid() const { return Start < End; }
};

class SurfaceRowHistory {
public:
    explicit SurfaceRowHistory(int spacing = 3) : m_Spacing(spacing > 0 ? spacing : 1) {}

    int Count() const { return int(m_Rows.size()); }
    int Spacing() const { return m_Spacing; }
    const SurfaceHistoryRow& Row(int k) const { return m_Rows[std::size_t(k)]; }
    SurfaceHistoryRow& Row(int k) { return m_Rows[std::size_t(k)]; }

    // `count` rows (none for a negative count): the existing rows are kept up to the new count,
    // new ones start at zero.
    void Resize(int count);
    // Every row back to zero; the count stays.
    void Clear();
    // A new spectrum: every row moves `spacing` rows older (the oldest fall off), and rows
    // 0 … spacing - 1 get the times and levels, tagged with their index.
    void Push(double elapsed, double stamp, double peak, double minimum);
    // The levels of the newest spectrum's rows, times untouched.
    void SetNewestLevels(double peak, double minimum);
    // Over the first row of each spectrum.
    SurfaceTimeRange TimeRange() const;
    // The stamp of the oldest spectrum held (row Count - spacing); 0 without rows.
    double OldestStamp() const;

    // Row k holds a spectrum's times: set by a push and by whoever writes times into a row; rows
    // a push leaves behind move with their flag, new rows of a resize and a clear are unwritten.
    void MarkWritten(int k) { m_Written[std::size_t(k)] = 1; }
    bool IsWritten(int k) const { return m_Written[std::size_t(k)] != 0; }
    // The newest and the oldest written row; without any, the whole history (0 and Count - 1).
    struct Span {
        int Newest = 0;
        int Oldest = 0;
    };
    Span WrittenSpan() const;

private:
    int m_Spacing;
    std::vector<SurfaceHistoryRow> m_Rows;
    std::vector<uint8_t> m_Written;  // per row
};
