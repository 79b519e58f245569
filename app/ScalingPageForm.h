#pragma once
// The pure half of the Scaling page: its control ids, what its controls show for one channel of
// the sheet's ScalingSettings pair, which controls are enabled, the checks and stores of its
// leave-page check, its defaults and the browse for a microphone-compensation file. The page
// widget (CScalingDlg) moves DialogForms to and from its controls. The two file boxes always
// show both channels' files; every other control shows the page's channel. `scaling` is the
// pair (left, right) and `channel` 0 or 1 throughout. Pure code; GUI thread (it may ask the
// user through the message box and file dialog services).
#include <map>
#include <string>

#include "analysis/ScalingSettings.h"
#include "app/DataPaths.h"
#include "platform/core/DialogForm.h"

struct ScalingPageIds {
    enum : int {
        kDialog = 121,
        kAmpLinear = 2190,
        kAmpLogarithmic = 2191,
        kAmpLogMagnitude = 2217,
        kFreqLinear = 2192,
        kFreqLogarithmic = 2193,
        kOctave1 = 2194,  // 1/1 to 1/24 are 2194 to 2199
        kOctave48 = 2201,
        kOctave96 = 2202,
        kEnablePsd = 2156,
        kPsdPerRootHz = 2200,     // "Units/sqrt(Hz)"
        kPsdSquaredPerHz = 2203,  // "Units^2/Hz"
        kSpectrumFlat = 2204,     // Flat, A, B, C: 2204 to 2207
        kTotalPowerFlat = 2208,   // Flat, A, B, C: 2208 to 2211
        kEnableMicComp = 2212,
        kSelectLeft = 2213,
        kSelectRight = 2214,
        kFileLeft = 2215,
        kFileRight = 2216,
    };
};

class ScalingPageForm {
public:
    // Bands per octave of the eight octave buttons, and their ids, in the same order.
    static constexpr int kOctaveNumbers[8] = {1, 3, 6, 9, 12, 24, 48, 96};
    static constexpr int kOctaveIds[8] = {2194, 2195, 2196, 2197, 2198, 2199, 2201, 2202};
    static constexpr int kAmpIds[3] = {ScalingPageIds::kAmpLinear, ScalingPageIds::kAmpLogarithmic,
                                       ScalingPageIds::kAmpLogMagnitude};

    // Every button, check box and file box: a value outside the codes checks none of its row.
    static DialogForm Fill(const ScalingSettings scaling[2], int channel);

    // The file controls for the page's channel: an independent page enables its own channel's
    // "Select..." and box only, a shared page all four.
    static std::map<int, bool> FileEnables(int channel, bool independent);
    // The two unit buttons follow "Enable PSD".
    static std::map<int, bool> PsdEnables(bool psd);
    // "Enable Compensation" enables or disables all four file controls, on any page.
    static std::map<int, bool> MicCompEnables(bool enabled);

    // Stores the controls into the channel's record (the file names into both records) and
    // checks the PSD choice; false, after telling the user, keeps the page open. The amplitude,
    // frequency and PSD values are stored before the check can refuse.
    static bool Store(const DialogForm& form, ScalingSettings scaling[2], int channel);

    // The channel's record back to the defaults; both file names emptied.
    static void ResetToDefaults(ScalingSettings scaling[2], int channel);

    // Asks for a .mic file, starting in the mic entry of `browsed` (may be null: no folder);
    // an accepted name sets that entry to the file's folder. "" when the user cancelled.
    static std::string BrowseMicCompFile(DataPaths* browsed);
};
