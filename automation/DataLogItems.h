#pragma once
// The 56 data-logging items: their column names, which of them yield a single value (and so may
// serve as a threshold), the rows of the settings page's item list and its threshold types.
// Pure data; any thread.
#include <utility>
#include <vector>

#include "automation/DataLogSettings.h"

// How an item's text is built.
enum class DataLogItemKind {
    Single,         // one number
    Leq,            // the nine Leq readings
    BandList,       // one entry a bin of the analysed band
    MarkedList,     // one entry a bin between markers 1 and 2
    BandComplex,    // real and imaginary part a bin of the analysed band
    MarkedComplex,  // the same between markers 1 and 2
};

DataLogItemKind GetDataLogItemKind(int item);

// The fixed column name(s) of a Single or Leq item (the nine Leq columns TAB-separated);
// nullptr for the per-bin items, whose columns are their bins' frequencies, and out of range.
const char* DataLogItemColumnName(int item);

// True for an item whose text is one number, the only kind a threshold can test.
inline bool DataLogItemHasSingleValue(int item) {
    return item >= 0 && item < kDataLogItems && GetDataLogItemKind(item) == DataLogItemKind::Single;
}

struct DataLogListRow {
    const char* label;
    int item;
};

// The settings page's item list, in its row order (every item once).
extern const DataLogListRow kDataLogItemRows[kDataLogItems];

// The threshold types the settings page offers, in list order, each with its item.
const std::vector<DataLogListRow>& DataLogThresholdTypes();
