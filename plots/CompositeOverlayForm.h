#pragma once
// The pure half of the "Composite Overlay Setup" dialog (TCompositeOverlayDialog) over one
// composite record (C1 or C2 of a pane): its control ids, what the controls show for the record,
// the enable rule of the operation and the store of OK, which refuses a subtraction of an
// overlay from itself and an average of fewer than two overlays. Pure code; GUI thread (OK may
// show a message box through the message box service).
#include <array>
#include <map>

#include "platform/core/DialogForm.h"
#include "plots/SpectrumPlotSettings.h"

struct CompositeOverlayIds {
    enum : int {
        kDialog = 118,
        kAverage = 1110,
        kSubtract = 1111,
        kHelp = 1001,
        kHelpTopic = 120,
        kSources = 12,
    };
    // Per overlay 1 to 12 (index 0 to 11): its include check box, its radio button among the
    // first indices and among the second indices.
    static constexpr std::array<int, kSources> kInclude = {1112, 1113, 1114, 1115, 1116, 1117,
                                                           1522, 1523, 1524, 1525, 1526, 1527};
    static constexpr std::array<int, kSources> kFirst = {1118, 1119, 1121, 1123, 1125, 1127,
                                                         1128, 1130, 1132, 1134, 1138, 1146};
    static constexpr std::array<int, kSources> kSecond = {1129, 1131, 1133, 1135, 1137, 1139,
                                                          1140, 1141, 1142, 1143, 1144, 1147};
};

namespace CompositeOverlayForm {

DialogForm Fill(const CompositeOverlaySettings& composite);
// "Average:" enables the include check boxes and disables the index radios; "Subtract:" the
// other way round.
std::map<int, bool> OperationEnables(bool average);
// OK: the operation, the twelve include flags and the two indices into the record (include
// flags 13 and 14 cleared). False, with the user told and the record unchanged, for a
// subtraction of one overlay from itself or an average of fewer than two.
bool Store(const DialogForm& form, CompositeOverlaySettings& composite);

}  // namespace CompositeOverlayForm
