/*
 * Formats single table cells on demand: DataViewCell branches on the source kind, fetches one
 * number and passes it through a printf format. Time-series cells go through SeriesCell, which
 * picks the wave or a block, then SeriesValue for scaling; spectral and phase cells read a bin
 * directly. DataViewCell takes a data index, not a row number, so a row must first be offset by
 * DataViewFirstIndex. A missing source gives empty text instead of an error.
 */
#include "utilities/DataViewTable.h"

#include <cmath>
#include <cstdio>

#include "analysis/LevelConversions.h"
#include "analysis/TSpectralData.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr int kCoherenceFirst = 10;  // channel processing whose first source is a coherence
constexpr int kCoherenceSecondLow = 11;
constexpr int kCoherenceSecondHigh = 12;

// The text is cut to 63 characters, which matters for the fixed-point formats, where a huge value
// would print hundreds of digits.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The count is one more than the bins from first to last inclusive: bins 3 to 10 are 8 bins and
// give 9.
int SpectrumRows(const TSpectralData* source) {
    if (!source) return kDataViewEmptyRows;
    return int(source->GetLastBin()) - int(source->GetFirstBin()) + 2;
}

// Without the coherence flag the source is dereferenced, so callers must rule out null first, as
// DataViewHeader does.
std::string SpectrumUnit(const TSpectralData* source, bool coherence) {
    if (coherence) return "coherence";
    return source->m_AmpScaleType == 1 ? "dB" : "level";
}

std::string SpectrumValue(const TSpectralData* source, uint32_t bin) {
    return Format(source->m_AmpScaleType == 1 ? "%3.2f" : "%g", source->GetValue(bin, true));
}

// The shown value of a time-series sample: dB of its magnitude, percent of full scale without
// calibration in the linear scale, else the value itself.
double SeriesValue(const DataViewSeries& s, int channel, float value) {
    const CalibrationSettings cal = s.calibration ? s.calibration[channel] : CalibrationSettings::Defaults(channel);
    // A logarithm needs a positive magnitude, so the sign of the sample is lost in dB.
    if (s.ampScale == 1) return LevelToDb(cal, std::fabs(value));
    if (s.ampScale == 0) {
        // The left channel's flag decides for both channels, so the two columns stay in one unit;
        // uncalibrated, 0.5 shows as 50.
        const bool leftCalibrated = s.calibration ? s.calibration[0].IsEnabled != 0 : false;
        return leftCalibrated ? value : value * 100.0;
    }
    return value;
}

std::string SeriesCell(const DataViewSeries& s, uint32_t d, int column) {
    const char* valueFormat = column == 1 ? "%g" : "%3.6f";
    // Column 0 makes this −1, so the time column has to return before the channel is used as an
    // index.
    const int channel = column - 1;
    if (s.sourceKind == 0) {
        if (!s.wave) return {};
        if (column == 0) return Format("%g", s.wave->FramesToSeconds(d) * 1000.0);
        if (channel >= int(s.wave->GetChannels())) return {};
        return Format(valueFormat, SeriesValue(s, channel, s.wave->ReadSample(d, channel, true)));
    }
    // Columns 0 and 1 both select the left block. Without it even the right column stays empty,
    // while a missing right block empties only column 2.
    const TSampleBlock* block = channel == 1 ? s.right : s.left;
    if (!s.left || !block) return {};
    if (column == 0) return Format("%g", double(s.left->IndexToSeconds(d)) * 1000.0);
    return Format(valueFormat, SeriesValue(s, channel, block->ReadSample(d, true)));
}

}  // namespace

int DataViewRowCount(const DataViewSources& s) {
    switch (s.kind) {
    case kDataViewSpectral:
    case kDataViewPhase: return SpectrumRows(s.source1);
    case kDataViewTimeSeries:
        if (s.series.sourceKind == 0) return s.series.wave ? int(s.series.wave->GetLength()) + 1 : kDataViewEmptyRows;
        return s.series.left ? int(s.series.left->GetOutputCount()) + 1 : kDataViewEmptyRows;
    default: return kDataViewEmptyRows;
    }
}

uint32_t DataViewFirstIndex(const DataViewSources& s) {
    if ((s.kind == kDataViewSpectral || s.kind == kDataViewPhase) && s.source1) return s.source1->GetFirstBin();
    return 0;
}

std::string DataViewHeader(const DataViewSources& s, int column) {
    switch (s.kind) {
    case kDataViewTimeSeries: {
        // The column indexes this array unchecked and must be 0 to 2.
        static const char* const kHeaders[3] = {"Milliseconds", "Left", "Right"};
        return kHeaders[column];
    }
    case kDataViewSpectral:
        if (column == 0) return "Hz";
        // Code 10 marks only the first source as a coherence; codes 11 and 12 mark only the
        // second.
        if (column == 1)
            return s.source1 ? SpectrumUnit(s.source1, s.channelProcessing == kCoherenceFirst) : std::string();
        if (!s.source2) return {};
        return SpectrumUnit(s.source2,
                            s.channelProcessing == kCoherenceSecondLow || s.channelProcessing == kCoherenceSecondHigh);
    case kDataViewPhase:
        if (column == 0) return "Hz";
        if (column == 2 && !s.source2) return {};
        return "Degrees";
    default: return {};
    }
}

std::string DataViewCell(const DataViewSources& s, uint32_t index, int column) {
    if (s.kind == kDataViewTimeSeries) return SeriesCell(s.series, index, column);
    if (s.kind != kDataViewSpectral && s.kind != kDataViewPhase) return {};
    // Column 0 selects source1 here, so the frequency column does not depend on source2.
    const TSpectralData* source = column == 2 ? s.source2 : s.source1;
    if (!s.source1 || !source) return {};
    if (column == 0) return Format("%3.4f", s.source1->BinToFrequency(index));
    if (s.kind == kDataViewPhase) return Format("%g", source->GetPhase(int(index)));
    // The same bin number reads either source, while the frequency in column 0 comes from source1;
    // a row is consistent only if both share their bin spacing.
    return SpectrumValue(source, index);
}

const char* DataViewTitle(int kind) {
    switch (kind) {
    case kDataViewTimeSeries: return "Time Series";
    case kDataViewSpectral: return "Spectral Data";
    case kDataViewPhase: return "Phase Data";
    default: return "Data View";
    }
}
