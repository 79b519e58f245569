/*
 * Converts between a run-control record and the page's dialog form, keeping no state of its own.
 * Fill turns a record into control texts and checks, and Store reads a form back into the record,
 * checking as it goes. Enables gives the control states that follow from the record, while
 * IntervalEnables gives the one state that follows from a click. Store writes straight into the
 * record it is handed, so the caller should pass a copy that may be left partly changed.
 */
#include "app/RunControlPageForm.h"

#include <cmath>
#include <cstddef>

#include "analysis/OperatingMode.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/DialogFormText.h"
#include "platform/core/MessageBoxService.h"

namespace {

using I = RunControlPageIds;

constexpr const char* kTitle = "Run Control Options";
constexpr std::size_t kFieldChars = 79;     // the limits are read into 80-character buffers
constexpr std::size_t kIntervalChars = 19;  // the interval into a 20-character one
// A button's position here is its run mode code, used by both Fill and Store, so the order must
// match RunControlModeCode and the length must be kRunControlModeMax + 1.
constexpr int kRunIds[3] = {I::kRunContinuously, I::kStopAfterFfts, I::kStopAfterSeconds};

// The result is always false, so Store can show the message and refuse in one return statement.
bool Refuse(const char* text) {
    platform::ShowMessageBox(text, kTitle, platform::MessageBoxIcon::Error);
    return false;
}

}  // namespace

DialogForm RunControlPageForm::Fill(const RunControlSettings& rc, int16_t operatingMode) {
    DialogForm form;
    // A mode outside 0 to 2 adds no button entries to the form. Mode 1 gives false, true, false
    // for the three buttons.
    if (rc.Mode >= 0 && rc.Mode <= kRunControlModeMax)
        for (int mode = 0; mode <= kRunControlModeMax; ++mode) form.checks[kRunIds[mode]] = mode == rc.Mode;
    form.texts[I::kFftLimit] = FormatConfigInt(rc.LimitFFT);
    form.texts[I::kSecondsLimit] = FormatConfigFixed(rc.LimitSeconds, 6, 2);
    form.checks[I::kEnableRunDelay] = rc.bEnableRunDelay == 1;
    form.texts[I::kRunDelay] = FormatConfigFixed(rc.RunDelaySeconds, 6, 2);
    if (operatingMode == kModePostProcess) {
        form.texts[I::kInterval] = FormatConfigInt(rc.UpdateIntervalMilliseconds);
        form.checks[I::kSpecificInterval] = rc.bUpdateIntervalFlag != 0;
        form.checks[I::kAsOftenAsPossible] = rc.bUpdateIntervalFlag == 0;
    }
    form.checks[I::kStartOtherCopies] = rc.bStartMultipleInstances != 0;
    form.checks[I::kSpacebar] = rc.bEnableSpacebar != 0;
    return form;
}

// The interval box needs both Post Process mode and the stored flag; the two interval buttons need
// only the mode, so the user can still switch between them.
std::map<int, bool> RunControlPageForm::Enables(const RunControlSettings& rc, int16_t operatingMode) {
    const bool postProcess = operatingMode == kModePostProcess;
    return {{I::kEnableRunDelay, !postProcess},
            {I::kRunDelay, !postProcess},
            {I::kAsOftenAsPossible, postProcess},
            {I::kSpecificInterval, postProcess},
            {I::kInterval, postProcess && rc.bUpdateIntervalFlag != 0}};
}

std::map<int, bool> RunControlPageForm::IntervalEnables(bool asOftenAsPossible, int16_t operatingMode) {
    if (operatingMode != kModePostProcess) return {};
    return {{I::kInterval, !asOftenAsPossible}};
}

// The steps run in the order mode, FFT limit, seconds, delay, interval, then the last two flags.
// With an FFT limit of 200 and a time limit of 0, the mode and the 200 are stored, the old
// LimitSeconds stays, and nothing after it is touched.
bool RunControlPageForm::Store(const DialogForm& form, RunControlSettings& rc, int16_t operatingMode) {
    for (int mode = 0; mode <= kRunControlModeMax; ++mode)
        if (form.Checked(kRunIds[mode])) {
            // When no mode button is checked, this is never reached and the record keeps its mode.
            rc.Mode = int16_t(mode);
            break;
        }
    // Both limits are checked whatever the run mode, so a later switch of mode finds them valid.
    const int32_t fftLimit = FormInt(form.Text(I::kFftLimit), kFieldChars);
    if (fftLimit <= 0) return Refuse("The FFT run limit must be greater than zero.");
    rc.LimitFFT = fftLimit;
    // The real checks are written so that a value that is no number (NaN) is refused too.
    const double seconds = FormReal(form.Text(I::kSecondsLimit), kFieldChars);
    if (!(seconds > 0.0)) return Refuse("The run time limit must be greater than zero.");
    rc.LimitSeconds = float(seconds);
    rc.bEnableRunDelay = form.Checked(I::kEnableRunDelay) ? 1 : 0;
    const double delay = FormReal(form.Text(I::kRunDelay), kFieldChars);
    // The flag is stored just above, so this tests the box as the user left it. A delay of 0 is
    // refused with the box checked and stored with it clear.
    if (rc.bEnableRunDelay && !(delay > 0.0)) return Refuse("The start delay time limit must be greater than zero.");
    // An unused delay is kept as typed, but never as a value that is no number.
    if (!std::isnan(delay)) rc.RunDelaySeconds = float(delay);
    if (operatingMode == kModePostProcess) {
        if (form.Checked(I::kAsOftenAsPossible)) {
            // The interval box is not read in this case, so the record keeps its earlier number
            // for a later return to a specific interval.
            rc.bUpdateIntervalFlag = 0;
        } else {
            rc.bUpdateIntervalFlag = 1;
            const int32_t interval = FormInt(form.Text(I::kInterval), kIntervalChars);
            if (interval < kUpdateIntervalMinMs || interval > kUpdateIntervalMaxMs)
                return Refuse("Update Interval must be greater than zero and less than 10000 milliseconds.");
            rc.UpdateIntervalMilliseconds = interval;
        }
    }
    rc.bStartMultipleInstances = form.Checked(I::kStartOtherCopies) ? 1 : 0;
    rc.bEnableSpacebar = form.Checked(I::kSpacebar) ? 1 : 0;
    return true;
}

// Sets every field of the record, but not to the values of RunControlSettings::Defaults(): the
// block limit is 100 here and 500 there, so one cannot replace the other.
void RunControlPageForm::ResetToDefaults(RunControlSettings& rc) {
    rc.Mode = kRunUntilStop;
    rc.LimitFFT = 100;
    rc.LimitSeconds = 10.0f;
    rc.bEnableRunDelay = 0;
    rc.RunDelaySeconds = 2.0f;
    rc.bUpdateIntervalFlag = 0;
    rc.UpdateIntervalMilliseconds = 100;
    rc.bStartMultipleInstances = 0;
    rc.bEnableSpacebar = 0;
}
