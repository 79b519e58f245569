#pragma once
// The pure half of the "Marker Options" dialog (TMarkerOptionsDialog): its control ids, what the
// eight marker rows show for a MarkerSettings record, the enable rule of a row and the store of
// OK. Pure code; GUI thread (OK may show a message box through the message box service).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/DialogForm.h"
#include "plots/MarkerSettings.h"

struct MarkerOptionsIds {
    enum : int {
        kDialog = 133,
        kEnable = 1663,     // + marker: the row's check box
        kFrequency = 1671,  // + marker: the frequency edit
        kLabelType = 1679,  // + marker: the label type list
        kCustom = 1687,     // + marker: the custom label edit
        kPeakHold = 1695,
        kCustomLabelType = 4,
    };
};

namespace MarkerOptionsForm {

// "None", "Frequency", "Amplitude", "Frequency and Amplitude", "Custom", each with its code.
std::vector<std::pair<std::string, int>> LabelTypeItems();
DialogForm Fill(const MarkerSettings& markers);
// Row m: frequency and list enabled while checked; the custom edit while checked with "Custom".
std::map<int, bool> RowEnables(int marker, bool checked, int labelType);
// A new label type in row m's list: the custom edit follows the type alone.
std::map<int, bool> LabelTypeEnables(int marker, int labelType);
// OK: marker by marker, the enable flag, and for an enabled marker its frequency (above 0, else
// the user is told and false comes back with the markers before it stored), label type and
// custom label; a disabled marker keeps its other values. All eight stored: the peak-hold flag.
bool Store(const DialogForm& form, MarkerSettings& markers);

}  // namespace MarkerOptionsForm
