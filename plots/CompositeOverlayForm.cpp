/*
 * Converts a composite overlay record to and from its dialog form and checks the user's choice.
 * Type 0 averages the included overlays; any other type is shown as subtracting one overlay from
 * another. Fill and OperationEnables prepare the controls, and Store validates a copy before
 * replacing the record.
 */
#include "plots/CompositeOverlayForm.h"

#include "platform/core/MessageBoxService.h"

namespace {
using I = CompositeOverlayIds;

// The index of the checked radio of a row; `fallback` when none is checked.
int16_t CheckedIndex(const DialogForm& form, const std::array<int, I::kSources>& ids, int16_t fallback) {
    // The lowest index wins if more than one is checked.
    for (int n = 0; n < I::kSources; ++n)
        if (form.Checked(ids[std::size_t(n)])) return int16_t(n);
    return fallback;
}
}  // namespace

namespace CompositeOverlayForm {

DialogForm Fill(const CompositeOverlaySettings& composite) {
    DialogForm form;
    form.checks[I::kAverage] = composite.CompositeType == 0;
    form.checks[I::kSubtract] = composite.CompositeType != 0;
    for (int n = 0; n < I::kSources; ++n) {
        form.checks[I::kInclude[std::size_t(n)]] = composite.Include[n] != 0;
        // An index outside the row checks no radio button, and Store then keeps the old index.
        form.checks[I::kFirst[std::size_t(n)]] = composite.FirstIndex == n;
        form.checks[I::kSecond[std::size_t(n)]] = composite.SecondIndex == n;
    }
    return form;
}

std::map<int, bool> OperationEnables(bool average) {
    std::map<int, bool> enables;
    for (int n = 0; n < I::kSources; ++n) {
        enables[I::kInclude[std::size_t(n)]] = average;
        enables[I::kFirst[std::size_t(n)]] = !average;
        enables[I::kSecond[std::size_t(n)]] = !average;
    }
    return enables;
}

bool Store(const DialogForm& form, CompositeOverlaySettings& composite) {
    // Edits go into a copy, so a refused form leaves the caller's record unchanged.
    CompositeOverlaySettings edited = composite;
    edited.CompositeType = form.Checked(I::kAverage) ? 0 : 1;
    int included = 0;
    for (int n = 0; n < I::kSources; ++n) {
        edited.Include[n] = form.Checked(I::kInclude[std::size_t(n)]) ? 1 : 0;
        included += edited.Include[n];
    }
    // Slots past kSources have no check box, so a flag left there could not be seen or cleared in
    // the dialog.
    for (int n = I::kSources; n < kOverlaySlots; ++n) edited.Include[n] = 0;
    edited.FirstIndex = CheckedIndex(form, I::kFirst, composite.FirstIndex);
    edited.SecondIndex = CheckedIndex(form, I::kSecond, composite.SecondIndex);
    // Each rule applies to its own type: equal indices pass when averaging, and too few included
    // overlays pass when subtracting.
    if (edited.CompositeType == 1 && edited.FirstIndex == edited.SecondIndex) {
        platform::ShowErrorMessage("Cannot Subtract an overlay from itself");
        return false;
    }
    if (edited.CompositeType == 0 && included < 2) {
        platform::ShowErrorMessage("At least 2 overlays must be selected for averaging");
        return false;
    }
    composite = edited;
    return true;
}

}  // namespace CompositeOverlayForm
