#pragma once
// The texts of the data view: what its three columns show for a time series (the current wave
// or the time-series view's analysis blocks), a spectrum or a phase spectrum, one row a sample
// or bin, and how many rows there are. Reads the sources at every call and keeps nothing.
// Pure code; GUI thread (the sources belong to the frame's chain).
#include <cstdint>
#include <string>

class TSampleBlock;
class TSpectralData;
class TWaveFile;
struct CalibrationSettings;

enum DataViewKind : int16_t { kDataViewTimeSeries = 1, kDataViewSpectral = 2, kDataViewPhase = 3 };

// What a time-series data view reads: the time-series view's data source (0 the wave, 1 or 2
// its analysis blocks), its amplitude scale (1 dB, 0 linear) and both channels' calibration
// (null: the uncalibrated defaults).
struct DataViewSeries {
    int sourceKind = 0;
    int ampScale = 0;
    const TWaveFile* wave = nullptr;
    const TSampleBlock* left = nullptr;
    const TSampleBlock* right = nullptr;
    const CalibrationSettings* calibration = nullptr;  // left, right
};

struct DataViewSources {
    int kind = kDataViewSpectral;
    const TSpectralData* source1 = nullptr;  // spectral and phase kinds
    const TSpectralData* source2 = nullptr;  // may be null
    int channelProcessing = 0;
    DataViewSeries series;  // the time-series kind
};

// Rows below a missing source.
inline constexpr int kDataViewEmptyRows = 12;

int DataViewRowCount(const DataViewSources& s);
// The data index of the table's row 0: the first analysed bin for the spectral kinds, else 0.
uint32_t DataViewFirstIndex(const DataViewSources& s);
// Column 0 to 2's header; empty where the column shows nothing.
std::string DataViewHeader(const DataViewSources& s, int column);
// The text of column 0 to 2 for data index `index` (a frame or a bin); empty where the column
// shows nothing (a mono time series' right column, a missing second source).
std::string DataViewCell(const DataViewSources& s, uint32_t index, int column);
// The title the window shows for its kind.
const char* DataViewTitle(int kind);
