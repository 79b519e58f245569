#pragma once
// The pure half of the multiple-tones dialog (CTones): its control ids, what the controls show
// for a set of tones, and the validation that OK and Save run. Pure code; any thread.
#include <string>

#include "audio/GeneratorSettings.h"
#include "platform/core/DialogForm.h"

struct TonesIds {
    enum : int {
        kDialog = 149,
        kHelpContext = 530,
        kDefaults = 1002,
        kEnableFirst = 1899,
        kFrequencyFirst = 1909,
        kLevelFirst = 1919,
        kPhaseFirst = 1929,
        kDithering = 2156,
        kLoad = 2310,
        kSave = 2311
    };
};

struct ToneValidation {
    std::string message;            // "" when the tones are valid
    bool applicationTitle = false;  // the box carries the application's name, not the program title
    bool Ok() const { return message.empty(); }
};

class TonesDialogForm {
public:
    static constexpr int kRelativeLevelMinDb = -144;

    // Each tone's check box, its frequency, level and phase as "%6.2f"; the dithering box.
    static DialogForm Fill(const MultitoneSettings& tones);
    // Rows 0 to 9 in order (edits read into 80 characters): an enabled row needs a frequency
    // above 0 and at most `nyquist`, a level from -144 to 0 dB and a phase from -180 to 180;
    // disabled rows are not checked. At least one row must be enabled. On success the rows,
    // their linear amplitudes and the dithering flag replace `tones`; on failure `tones` stays.
    static ToneValidation Validate(const DialogForm& form, int nyquist, MultitoneSettings& tones);
};
