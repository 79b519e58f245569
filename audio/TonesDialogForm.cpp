/*
 * Converts between multitone settings and the texts and check boxes of a dialog form. Fill writes
 * the settings out and Validate reads them back, checking row by row and stopping at the first
 * fault. Both find a tone's controls by adding its index to the first id of each group, so the ids
 * within a group must stay consecutive.
 */
#include "audio/TonesDialogForm.h"

#include "audio/MultitoneKeys.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/DialogFormText.h"

namespace {

constexpr std::size_t kField = 80;

std::string Fixed2(double value) { return FormatConfigFixed(value, 6, 2); }

}  // namespace

DialogForm TonesDialogForm::Fill(const MultitoneSettings& tones) {
    DialogForm form;
    for (int k = 0; k < kMultitoneCount; ++k) {
        const MultitoneEntry& tone = tones.Tones[k];
        form.checks[TonesIds::kEnableFirst + k] = tone.Enabled != 0;
        form.texts[TonesIds::kFrequencyFirst + k] = Fixed2(tone.FreqHz);
        form.texts[TonesIds::kLevelFirst + k] = Fixed2(tone.PwrDB);
        form.texts[TonesIds::kPhaseFirst + k] = Fixed2(tone.PhaseDeg);
    }
    form.checks[TonesIds::kDithering] = tones.ApplyDithering != 0;
    return form;
}

ToneValidation TonesDialogForm::Validate(const DialogForm& form, int nyquist, MultitoneSettings& tones) {
    // The edits go to this copy, so a fault found in a later row leaves the caller's tones as they
    // were.
    MultitoneSettings work = tones;
    bool anyEnabled = false;
    for (int k = 0; k < kMultitoneCount; ++k) {
        MultitoneEntry& tone = work.Tones[k];
        tone.Enabled = form.Checked(TonesIds::kEnableFirst + k) ? 1 : 0;
        tone.FreqHz = static_cast<float>(FormReal(form.Text(TonesIds::kFrequencyFirst + k), kField));
        tone.PwrDB = static_cast<float>(FormReal(form.Text(TonesIds::kLevelFirst + k), kField));
        tone.PhaseDeg = static_cast<float>(FormReal(form.Text(TonesIds::kPhaseFirst + k), kField));
        if (tone.Enabled) {
            anyEnabled = true;
            // Written so that NaN fails.
            if (!(tone.FreqHz > 0 && tone.FreqHz <= nyquist))
                return {"Frequency must be between 0 and " + FormatConfigInt(nyquist) + " Hz.", false};
            if (!(tone.PwrDB >= kRelativeLevelMinDb && tone.PwrDB <= 0))
                return {"Relative Level must be between " + FormatConfigInt(kRelativeLevelMinDb) + " and 0 dB.", false};
            if (!(tone.PhaseDeg >= -180 && tone.PhaseDeg <= 180)) return {"Phase must be between -180 and 180.", true};
        }
        // Computed for disabled rows too, so that level and amplitude agree in each row; a
        // disabled row's level has not been range-checked.
        tone.LinearLevel = MultitoneAmplitude(tone.PwrDB);
    }
    if (!anyEnabled) return {"At least one tone must be enabled.", false};
    work.ApplyDithering = form.Checked(TonesIds::kDithering) ? 1 : 0;
    tones = work;
    return {};
}
