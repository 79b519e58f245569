/*
 * Describes the loggable items by item number, the key that joins all the tables here. One lookup
 * gives the kind of output an item has, another its column heading, and kDataLogItemRows gives the
 * texts and order of the item list. The threshold types are drawn partly from those rows, so a
 * changed text there also shows in the threshold list.
 */
#include "automation/DataLogItems.h"

namespace {

// The position is the item number, so an entry may not be moved or left out: "Noise Figure" must
// stay at 32. A null marks the items that list values per bin (12 to 14, 29 to 31, 33 and 34),
// which have no single fixed heading. Item 11 fills nine columns, so its text holds nine names
// parted by TABs.
const char* const kColumnNames[kDataLogItems] = {
    "Peak Frequency in Spectrum",
    "Peak Level in Spectrum",
    "Total Power Flat",
    "Total Power A",
    "Total Power B",
    "Total Power C",
    "THD",
    "THD+N",
    "IMD",
    "SNR",
    "SINAD",
    "LeqT\tLeq\tLsel\tLpk\tLmax\tLmin\tL10\tL50\tL90",
    nullptr,
    nullptr,
    nullptr,
    "Marker 1 Level",
    "Marker 2 Level",
    "Marker 3 Level",
    "Marker 4 Level",
    "Marker 5 Level",
    "Marker 6 Level",
    "Marker 7 Level",
    "Marker 8 Level",
    "Marked Peak Freq",
    "Marked Peak Level",
    "Marked Total Power Flat",
    "Marked Total Power A",
    "Marked Total Power B",
    "Marked Total Power C",
    nullptr,
    nullptr,
    nullptr,
    "Noise Figure",
    nullptr,
    nullptr,
    "Peak Frequency in Peak Hold Spectrum",
    "Peak Level in Peak Hold Spectrum",
    "Total Power Flat in Peak Hold Spectrum",
    "Total Power A in Peak Hold Spectrum",
    "Total Power B in Peak Hold Spectrum",
    "Total Power C in Peak Hold Spectrum",
    "Marker 1 Level in Peak Hold Spectrum",
    "Marker 2 Level in Peak Hold Spectrum",
    "Marker 3 Level in Peak Hold Spectrum",
    "Marker 4 Level in Peak Hold Spectrum",
    "Marker 5 Level in Peak Hold Spectrum",
    "Marker 6 Level in Peak Hold Spectrum",
    "Marker 7 Level in Peak Hold Spectrum",
    "Marker 8 Level in Peak Hold Spectrum",
    "Marked Peak Freq in Peak Hold Spectrum",
    "Marked Peak Level in Peak Hold Spectrum",
    "Marked Total Power Flat in Peak Hold Spectrum",
    "Marked Total Power A in Peak Hold Spectrum",
    "Marked Total Power B in Peak Hold Spectrum",
    "Marked Total Power C in Peak Hold Spectrum",
    "Cumulative Sound Exposure Level (cSEL)",
};

}  // namespace

// The cases must agree with the nulls in kColumnNames: apart from Leq, each item named here has a
// null heading. The default also takes numbers outside the table, so -1 gives Single and the
// caller has to check the range itself.
DataLogItemKind GetDataLogItemKind(int item) {
    switch (item) {
    case 11: return DataLogItemKind::Leq;
    case 12:
    case 13:
    case 14: return DataLogItemKind::BandList;
    case 29:
    case 30:
    case 31: return DataLogItemKind::MarkedList;
    case 33: return DataLogItemKind::BandComplex;
    case 34: return DataLogItemKind::MarkedComplex;
    default: return DataLogItemKind::Single;
    }
}

// Null has two meanings, a number out of range or an item without a fixed heading; for a valid
// item, GetDataLogItemKind tells which kind of list it is.
const char* DataLogItemColumnName(int item) {
    if (item < 0 || item >= kDataLogItems) return nullptr;
    return kColumnNames[item];
}

// Rows stand in display order, so a row's index is not its item number: index 11 is Noise Figure,
// item 32, and index 12 is Leq, item 11. Use the item field when going from a chosen row to an
// item. Each number from 0 to 55 occurs once.
const DataLogListRow kDataLogItemRows[kDataLogItems] = {
    {"Peak Frequency in Spectrum", 0},
    {"Peak Level in Spectrum", 1},
    {"Total Power Flat", 2},
    {"Total Power A", 3},
    {"Total Power B", 4},
    {"Total Power C", 5},
    {"Total Harmonic Distortion (THD)", 6},
    {"Total Harmonic Distortion + Noise (THD+N)", 7},
    {"InterModulation Distortion (IMD)", 8},
    {"Signal to Noise Ratio (SNR)", 9},
    {"Signal to Noise And Distortion (SINAD)", 10},
    {"Noise Figure (NF)", 32},
    {"Equivalent Noise Values (Leq)", 11},
    {"Cumulative Sound Exposure Level (cSEL)", 55},
    {"Spectrum Values", 12},
    {"Phase Values", 14},
    {"Complex Spectrum Values", 33},
    {"Marker 1 Level", 15},
    {"Marker 2 Level", 16},
    {"Marker 3 Level", 17},
    {"Marker 4 Level", 18},
    {"Marker 5 Level", 19},
    {"Marker 6 Level", 20},
    {"Marker 7 Level", 21},
    {"Marker 8 Level", 22},
    {"Peak Frequency between marker 1 and 2", 23},
    {"Peak Level between marker 1 and 2", 24},
    {"Total Power Flat between marker 1 and 2", 25},
    {"Total Power A between marker 1 and 2", 26},
    {"Total Power B between marker 1 and 2", 27},
    {"Total Power C between marker 1 and 2", 28},
    {"Spectrum Values between marker 1 and 2", 29},
    {"Phase Values between marker 1 and 2", 31},
    {"Complex Spectrum Values between marker 1 and 2", 34},
    {"Peak Hold Frequency *", 35},
    {"Peak Hold Level *", 36},
    {"Peak Hold Total Power Flat *", 37},
    {"Peak Hold Total Power A *", 38},
    {"Peak Hold Total Power B *", 39},
    {"Peak Hold Total Power C *", 40},
    {"Peak Hold Marker 1 Level *", 41},
    {"Peak Hold Marker 2 Level *", 42},
    {"Peak Hold Marker 3 Level *", 43},
    {"Peak Hold Marker 4 Level *", 44},
    {"Peak Hold Marker 5 Level *", 45},
    {"Peak Hold Marker 6 Level *", 46},
    {"Peak Hold Marker 7 Level *", 47},
    {"Peak Hold Marker 8 Level *", 48},
    {"Peak Hold Frequency between marker 1 and 2 *", 49},
    {"Peak Hold Level between marker 1 and 2 *", 50},
    {"Peak Hold Total Power Flat between marker 1 and 2 *", 51},
    {"Peak Hold Total Power A between marker 1 and 2 *", 52},
    {"Peak Hold Total Power B between marker 1 and 2 *", 53},
    {"Peak Hold Total Power C between marker 1 and 2 *", 54},
    {"Peak Hold Spectrum Values *", 13},
    {"Peak Hold Spectrum Values between marker 1 and 2 *", 30},
};

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid and its order does not change.
const std::vector<DataLogListRow>& DataLogThresholdTypes() {
    // The single-value items a user may test. The first ten and the peak-hold level have texts
    // of their own; the other groups read as in the item list.
    static const std::vector<DataLogListRow> types = [] {
        // These are written out because some texts differ from the item list, such as "THD" for
        // "Total Harmonic Distortion (THD)". Item 0, a frequency, is left out.
        std::vector<DataLogListRow> list = {
            {"Peak Level in Spectrum", 1},
            {"Total Power Flat", 2},
            {"Total Power A", 3},
            {"Total Power B", 4},
            {"Total Power C", 5},
            {"THD", 6},
            {"THD + N", 7},
            {"IMD", 8},
            {"SNR", 9},
            {"SINAD", 10},
        };
        // Both bounds are included. Matches are added in the order of kDataLogItemRows, not by
        // number, so moving a row there can move it here too.
        auto addRowsOf = [&list](int firstItem, int lastItem) {
            for (const DataLogListRow& row : kDataLogItemRows)
                if (row.item >= firstItem && row.item <= lastItem) list.push_back(row);
        };
        addRowsOf(15, 22);  // "Marker 1 Level" .. "Marker 8 Level"
        // Starts at 24 because 23 is the marked peak frequency.
        addRowsOf(24, 28);  // the marked peak level and total powers
        // Added by hand for its own text, so the next range starts at 37; starting at 36 would
        // list the item twice.
        list.push_back({"Peak Hold Level in Spectrum*", 36});
        addRowsOf(37, 48);  // peak-hold total powers and marker levels
        // Starts at 50 to pass over the frequency item 49. The whole list then has 10 + 8 + 5 + 1
        // + 12 + 5 = 41 entries.
        addRowsOf(50, 54);  // the marked peak-hold level and total powers
        return list;
    }();
    return types;
}
