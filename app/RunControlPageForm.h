#pragma once
// The pure half of the Run Control page: its control ids, what its controls show for the
// sheet's copy of RunControlSettings in an operating mode, which controls are enabled, the
// checks and stores of its leave-page check and its defaults. The update interval applies in
// Post Process mode only: in the other modes its controls are disabled and its fields are neither
// shown nor stored, and in Post Process mode the start delay's controls are disabled although
// they are still read and checked. The page widget (CRunControlDlg) moves DialogForms to and from
// its controls. Pure code; GUI thread (it tells the user through the message box service).
#include <cstdint>
#include <map>

#include "app/RunControlSettings.h"
#include "platform/core/DialogForm.h"

struct RunControlPageIds {
    enum : int {
        kDialog = 136,
        kRunContinuously = 1697,
        kStopAfterFfts = 1698,
        kFftLimit = 1699,
        kStopAfterSeconds = 1700,
        kSecondsLimit = 1701,
        kEnableRunDelay = 1702,
        kRunDelay = 1703,
        kStartOtherCopies = 2156,
        kSpacebar = 2157,
        kAsOftenAsPossible = 1020,
        kSpecificInterval = 1021,
        kInterval = 1007,
    };
};

class RunControlPageForm {
public:
    static DialogForm Fill(const RunControlSettings& runControl, int16_t operatingMode);
    static std::map<int, bool> Enables(const RunControlSettings& runControl, int16_t operatingMode);
    // A click on an update interval button: in Post Process mode the interval box follows
    // "Specific Interval"; nothing in the other modes.
    static std::map<int, bool> IntervalEnables(bool asOftenAsPossible, int16_t operatingMode);

    // Stores the controls into `runControl`; false, after telling the user, keeps the page open,
    // with the fields read before the refusal already stored.
    static bool Store(const DialogForm& form, RunControlSettings& runControl, int16_t operatingMode);

    static void ResetToDefaults(RunControlSettings& runControl);
};
