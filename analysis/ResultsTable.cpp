/*
 * Turns measured figures into rows of label, value and, for the segment values, unit, each text
 * formatted here and stored through Set. Each fill function sets m_Rows and m_Columns along with
 * its cells but does not clear the others, so text from a larger earlier result stays in m_Cells
 * and those two counts alone keep it out of the output. ResultsClipboardText then reads the cells
 * back through Cell within those counts.
 */
#include "analysis/ResultsTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/LevelConversions.h"

namespace {

constexpr double kPascalsPerPsi = 6894.757;

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The length is bounded by the array size, so a text that fills its array without a terminating
// zero is still read only up to the array's end.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

void ResultsTable::Set(int row, int column, const std::string& text) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) return;
    // At most 255 characters are kept, because snprintf reserves the last place for the
    // terminating zero.
    std::snprintf(m_Cells[row][column], kCellChars, "%s", text.c_str());
}

std::string ResultsTable::Cell(int row, int column) const {
    // An index outside the table gives the same empty text as a cell that was never filled.
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) return {};
    return Field(m_Cells[row][column], kCellChars);
}

SegmentUnitNames SegmentValueUnits(const CalibrationSettings& cal) {
    if (!cal.IsEnabled) return {"Percent Full Scale", "dBFS"};
    switch (cal.RefUnits) {
    case 0:
    case 5: return {"Volts", "dBV"};
    case 1:
    case 6: return {"Millivolts", "dBmV"};
    case 7: return {"Volts", "dBU"};
    case 2:
    case 8:
    case 10:
    case 11: return {"Pascals", "SPL dB"};
    case 3: return {"Acceleration (G)", "dB G"};
    case 12: return {"Newtons (N)", "dB re 1uN"};
    case 14: return {"Velocity (in/sec)", "Velocity (in/sec dB)"};
    case 17: return {"Velocity (mm/sec)", "Velocity (dB re 1nm/s)"};
    case 18: return {"Acceleration (m/s^2)", "dB re 1um/s^2"};
    case 19: return {"Newtons (lb-ft)", "dB lb-ft"};
    // The labels are fixed arrays inside the settings, so they are copied out with their array
    // sizes as the limit.
    default: return {Field(cal.LabelLinear, sizeof cal.LabelLinear), Field(cal.LabelLog, sizeof cal.LabelLog)};
    }
}

void FillSegmentValues(ResultsTable& table, double meanSquare, float max, float min, const CalibrationSettings& cal) {
    const bool calibrated = cal.IsEnabled != 0;
    // A full-scale sine of an uncalibrated channel reads 100 percent.
    if (!calibrated) meanSquare *= 2.0;
    // The test also turns a NaN mean square into 0, since a comparison with NaN is false.
    const float rms = meanSquare > 0.0 ? float(std::sqrt(meanSquare)) : 0.0f;
    const float pp = std::fabs(max - min);
    const float rmsDb = LevelToDb(cal, rms), maxDb = LevelToDb(cal, max), minDb = LevelToDb(cal, std::fabs(min));
    // Uncalibrated peak-to-peak is halved so that a full-scale swing from -1 to 1 enters the dB
    // conversion as 1.0, like a full-scale peak. The linear row does the same through its factor
    // of 50: 2 × 50 = 100 percent.
    const float ppDb = LevelToDb(cal, calibrated ? pp : pp * 0.5f);
    const float scale = calibrated ? 1.0f : 100.0f;
    const SegmentUnitNames units = SegmentValueUnits(cal);
    std::string peak = units.linear, peakDb = units.db, span = units.linear, spanDb = units.db;
    if (!calibrated) {
        peak += " peak";
        peakDb += " peak";
        span += " p-p";
        spanDb += " p-p";
    }
    const struct {
        const char* name;
        std::string value;
        std::string unit;
    } rows[] = {
        {"RMS", Format("%g", rms * scale), units.linear + " rms"},
        {"RMS dB", Format("%6.4f", rmsDb), units.db + " rms"},
        {"Max Value", Format("%g", max * scale), peak},
        {"Max Value dB", Format("%6.4f", maxDb), peakDb},
        {"Min Value", Format("%g", min * scale), peak},
        {"Min Value dB", Format("%6.4f", minDb), peakDb},
        {"Peak-Peak", Format("%g", pp * (calibrated ? 1.0f : 50.0f)), span},
        {"Peak-Peak dB", Format("%6.4f", ppDb), spanDb},
    };
    table.m_Rows = 8;
    table.m_Columns = 3;
    for (int r = 0; r < 8; ++r) {
        table.Set(r, 0, rows[r].name);
        table.Set(r, 1, rows[r].value);
        table.Set(r, 2, rows[r].unit);
    }
}

void FillCrestFactor(ResultsTable& table, double meanSquare, float max, float min) {
    const double rms = meanSquare > 0.0 ? std::sqrt(meanSquare) : 0.0;
    const double peak = std::max(std::fabs(double(max)), std::fabs(double(min)));
    // The ratio has no unit, so no calibration is needed. A sine with extremes ±1 and mean square
    // 0.5 has rms 0.7071, which gives "1.4142" and "3.0103" dB. An rms of zero gives ratio 0,
    // which also keeps the logarithm below from being taken of zero.
    const double ratio = rms > 0.0 ? peak / rms : 0.0;
    table.m_Rows = 2;
    table.m_Columns = 2;
    table.Set(0, 0, "Crest Factor");
    table.Set(0, 1, Format("%6.4f", ratio));
    table.Set(1, 0, "Crest Factor dB");
    table.Set(1, 1, ratio > 0.0 ? Format("%6.4f", 20.0 * std::log10(ratio)) : std::string("-999.9000"));
}

void FillPsiTime(ResultsTable& table, double sumPascals, float seconds, const CalibrationSettings& cal) {
    // For example, 13789.514 Pascals are 2 PSI, and over 0.5 seconds the PSI(t) row reads
    // "1.0000".
    const double psi = sumPascals / kPascalsPerPsi;
    table.m_Rows = 4;
    table.m_Columns = 2;
    table.Set(0, 0, "PSI");
    table.Set(0, 1, Format("%6.4f", psi));
    table.Set(1, 0, "Seconds");
    table.Set(1, 1, Format("%6.4f", seconds));
    table.Set(2, 0, "PSI(t)");
    table.Set(2, 1, Format("%6.4f", psi * seconds));
    table.Set(3, 0, "PSI(t) dB");
    table.Set(3, 1, Format("%6.4f", LevelToDb(cal, float(psi * seconds))));
}

std::string ResultsClipboardText(const ResultsTable* left, const ResultsTable* right) {
    std::string text;
    auto rows = [&text](const ResultsTable& t) {
        // The counts are public fields, so they are limited to the table's size here as well.
        for (int r = 0; r < t.m_Rows && r < ResultsTable::kMaxRows; ++r) {
            for (int c = 0; c < t.m_Columns && c < ResultsTable::kMaxColumns; ++c) text += t.Cell(r, c) + "\t";
            text += "\r";
        }
    };
    // Without a left table the text is empty, even when a right one is given.
    if (!left) return text;
    if (right) text += "Left Channel\r";
    rows(*left);
    if (right) {
        text += "\rRight Channel\r";
        rows(*right);
    }
    return text;
}
