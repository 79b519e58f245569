#pragma once
// The frequency axis of the spectrum, phase, spectrogram and 3-D surface views: the column
// table that says which bin and frequency each pixel column shows, the tick labels chosen on
// it, and the labels' record. Pure code; the views draw the labels.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One pixel column of a frequency axis: the bin (band on an octave axis) shown there and its
// frequency in Hz (the displayed value: in milliseconds on a quefrency axis). A view's table
// holds one per column, lowest frequency first.
struct FrequencyColumn {
    int32_t Bin = 0;
    float Frequency = 0.0f;
};

// An axis label: its position in pixels (from the pane's left edge, or below its top on an
// amplitude axis) and a text of at most 20 characters. An empty text keeps only the tick.
struct AxisLabel {
    int Position = 0;
    std::string Text;
};

inline constexpr std::size_t kAxisLabelTextMax = 20;

// The column returned when no interval of a column table holds a frequency.
inline constexpr int kNoColumn = -999;

// The first column i (0 to size - 2) with columns[i] <= f <= columns[i + 1]; kNoColumn when
// there is none, or with fewer than two columns.
int FrequencyToColumn(std::span<const FrequencyColumn> columns, double f);

// The text of tick value v on an axis showing `span` Hz: "0.0", "%1.0f" below 1000 and
// "%1.1fk" from 1000; over a span above 1 MHz "%1.1fk" and "%1.1fM" from 1e6; with more digits
// on spans below 1000 ("%1.2f", "%1.2fk") and below 100 ("%1.3f", "%1.3fk").
std::string FrequencyTickText(double v, double span);

// The tick rule of every frequency axis: whole-hertz values from 0 to `stop`, in decade steps
// on a logarithmic or octave axis (scaleType 1, 2; 1, 2 … 9, 10, 20 …) and in round linear steps
// of four or more a span otherwise, or when the decade steps give three ticks or fewer. Each
// value from `start` on gets the column whose interval holds it, while fewer than `capacity`
// labels exist; later values are dropped. Walking from the right end, a label closer than
// `spacing` pixels to the last label kept loses its text. Nothing when start or stop is not
// finite or the table has fewer than two columns.
std::vector<AxisLabel> BuildFrequencyTicks(double start, double stop, std::span<const FrequencyColumn> columns,
                                           int scaleType, std::size_t capacity, int spacing);

// The phase and 3-D surface views' labels: the rule above for a plot `width` pixels wide,
// holding at most width - 1 labels, 30 pixels apart.
std::vector<AxisLabel> BuildFrequencyLabels(float start, float stop, std::span<const FrequencyColumn> columns,
                                            int width, int scaleType);

// The x readout format code of a frequency axis: one decimal above 192 kHz, four below.
int FrequencyReadoutFormat(uint32_t samplingRate);

// Empties the text of every label closer than `spacing` pixels to the last label kept, walking
// [first, last) in order; the first label walked is always kept. `direction` is +1 when the
// positions grow along the walk and -1 when they fall.
template <class Iterator>
void ThinAxisLabels(Iterator first, Iterator last, int spacing, int direction) {
    bool any = false;
    int kept = 0;
    for (; first != last; ++first) {
        if (!any || direction * (first->Position - kept) >= spacing) {
            kept = first->Position;
            any = true;
        } else {
            first->Text.clear();
        }
    }
}
