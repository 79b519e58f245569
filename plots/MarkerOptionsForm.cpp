/*
 * Moves marker settings between their record and the dialog's fields, and works out which fields
 * of a row are enabled. Fill and Store address a row's controls as a base id plus the marker
 * number, so both must use the same bases.
 */
#include "plots/MarkerOptionsForm.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"

namespace {
using I = MarkerOptionsIds;
// The frequency field is read like a text buffer of 39 characters.
constexpr std::size_t kFrequencyChars = 39;
}  // namespace

namespace MarkerOptionsForm {

std::vector<std::pair<std::string, int>> LabelTypeItems() {
    return {{"None", 0}, {"Frequency", 1}, {"Amplitude", 2}, {"Frequency and Amplitude", 3}, {"Custom", 4}};
}

DialogForm Fill(const MarkerSettings& markers) {
    DialogForm form;
    for (int m = 0; m < kMarkerCount; ++m) {
        // Marker 2 has the controls 1665, 1673, 1681 and 1689. The bases lie 8 apart, so more than
        // eight markers would run into the next block.
        form.checks[I::kEnable + m] = markers.MarkerEnable[m] != 0;
        char text[64];
        std::snprintf(text, sizeof text, "%6.2f", double(markers.MarkerFreq[m]));
        form.texts[I::kFrequency + m] = text;
        form.selections[I::kLabelType + m] = markers.LabelType[m];
        form.texts[I::kCustom + m] = std::string(FixedText(markers.CustomLabel[m]));
    }
    form.checks[I::kPeakHold] = markers.PeakHoldFlag != 0;
    return form;
}

std::map<int, bool> RowEnables(int marker, bool checked, int labelType) {
    return {{I::kFrequency + marker, checked},
            {I::kLabelType + marker, checked},
            {I::kCustom + marker, checked && labelType == I::kCustomLabelType}};
}

std::map<int, bool> LabelTypeEnables(int marker, int labelType) {
    return {{I::kCustom + marker, labelType == I::kCustomLabelType}};
}

bool Store(const DialogForm& form, MarkerSettings& markers) {
    for (int m = 0; m < kMarkerCount; ++m) {
        const bool enabled = form.Checked(I::kEnable + m);
        markers.MarkerEnable[m] = enabled ? 1 : 0;
        if (!enabled) continue;
        const std::string text = form.Text(I::kFrequency + m).substr(0, kFrequencyChars);
        // strtod stops at the first character that fits no number: "1000.5 Hz" gives 1000.5, while
        // text without a number gives 0 and is refused.
        const double frequency = std::strtod(text.c_str(), nullptr);
        // "nan" passes no comparison: it is refused like 0.
        if (!(frequency > 0.0)) {
            platform::ShowMessageBox("Marker Frequency must be greater than zero", platform::kProductTitle,
                                     platform::MessageBoxIcon::Error);
            return false;
        }
        markers.MarkerFreq[m] = float(frequency);
        // A negative selection means none was made, and the stored type stays.
        if (const int type = form.Selection(I::kLabelType + m); type >= 0) markers.LabelType[m] = type;
        // At most 29 characters and the closing NUL.
        SetFixedText(markers.CustomLabel[m], form.Text(I::kCustom + m));
    }
    // Reached only when every enabled marker passed, so a refused frequency leaves the old flag.
    markers.PeakHoldFlag = form.Checked(I::kPeakHold) ? 1 : 0;
    return true;
}

}  // namespace MarkerOptionsForm
