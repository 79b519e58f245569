#pragma once
// The table of texts a time-segment calculation fills and the Calculation Results dialog shows,
// one per channel, and the pure steps around it: the rows of the segment values, the crest
// factor and PSI(t) from the numbers measured, and the clipboard text of the tables.
#include <string>

#include "wavedata/CalibrationSettings.h"

struct ResultsTable {
    static constexpr int kMaxRows = 10;
    static constexpr int kMaxColumns = 10;
    static constexpr int kCellChars = 256;

    int m_Rows = 0;
    int m_Columns = 0;
    char m_Cells[kMaxRows][kMaxColumns][kCellChars] = {};

    // Sets a cell (cut to fit); nothing outside the table.
    void Set(int row, int column, const std::string& text);
    std::string Cell(int row, int column) const;
};

// The linear and dB unit names of a channel's segment values: by RefUnits for a calibrated
// channel (LabelLinear and LabelLog for a code without a row of its own), percent of full scale
// and dBFS for an uncalibrated one.
struct SegmentUnitNames {
    std::string linear;
    std::string db;
};
SegmentUnitNames SegmentValueUnits(const CalibrationSettings& cal);

// The eight rows of "Time Segment Values" from the mean square and the extremes of the
// normalised samples (an uncalibrated channel in percent of full scale).
void FillSegmentValues(ResultsTable& table, double meanSquare, float max, float min, const CalibrationSettings& cal);
// The two rows of "Crest Factor": peak over rms, and in dB ("-999.9000" for silence).
void FillCrestFactor(ResultsTable& table, double meanSquare, float max, float min);
// The four rows of "PSI": the sum of magnitudes in Pascals over `seconds`.
void FillPsiTime(ResultsTable& table, double sumPascals, float seconds, const CalibrationSettings& cal);

// The tables as clipboard text: each cell followed by a tab, each row ended by a carriage
// return; with a right table both headed "Left Channel" / "Right Channel" and an empty line
// between them.
std::string ResultsClipboardText(const ResultsTable* left, const ResultsTable* right);
