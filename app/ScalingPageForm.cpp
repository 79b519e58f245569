/*
 * Moves scaling settings between a pair of channel records and a dialog form, and works out which
 * controls are enabled. Rows of buttons are mapped by position: CheckRow turns a stored code into
 * checks and CheckedCode turns the checks back into a code. Most settings belong to the channel
 * passed in, but the compensation file names of both channels are shown, stored and cleared
 * together. BrowseMicCompFile stands apart: it returns a chosen path and leaves the records alone.
 */
#include "app/ScalingPageForm.h"

#include "platform/core/DialogFormText.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/SharedUtilities.h"

namespace {

using I = ScalingPageIds;

constexpr const char* kTitle = "Scaling Options";
// Store reads the name boxes up to this length, and BrowseMicCompFile refuses longer paths.
constexpr std::size_t kFileNameChars = 259;

// The code of the first checked button of a row of ids, or `unchanged` when none is.
template <std::size_t N>
int CheckedCode(const DialogForm& form, const int (&ids)[N], int unchanged) {
    for (std::size_t code = 0; code < N; ++code)
        if (form.Checked(ids[code])) return int(code);
    // Passing the stored value as `unchanged` keeps it when the row is blank; passing -1 lets the
    // caller detect that case.
    return unchanged;
}

// The four ids must be consecutive in the dialog, and their order gives the weighting codes 0 to
// 3.
constexpr int kSpectrumIds[4] = {I::kSpectrumFlat, I::kSpectrumFlat + 1, I::kSpectrumFlat + 2, I::kSpectrumFlat + 3};
constexpr int kTotalPowerIds[4] = {I::kTotalPowerFlat, I::kTotalPowerFlat + 1, I::kTotalPowerFlat + 2,
                                   I::kTotalPowerFlat + 3};

template <std::size_t N>
void CheckRow(DialogForm& form, const int (&ids)[N], int code) {
    // Every button of the row gets an entry. A code the row lacks, such as 4 in a row of four,
    // clears them all, and Store then keeps that code through CheckedCode.
    for (std::size_t i = 0; i < N; ++i) form.checks[ids[i]] = int(i) == code;
}

}  // namespace

// `channel` indexes the pair directly and must be 0 (left) or 1 (right).
DialogForm ScalingPageForm::Fill(const ScalingSettings scaling[2], int channel) {
    const ScalingSettings& s = scaling[channel];
    DialogForm form;
    CheckRow(form, kAmpIds, s.AmpScaleType);
    form.checks[I::kFreqLinear] = s.FreqScaleType == kFreqScaleLinear;
    form.checks[I::kFreqLogarithmic] = s.FreqScaleType == kFreqScaleLogarithmic;
    // Linear, logarithmic and the octave buttons form one choice, so an octave button is checked
    // only when the scale type is octave, whatever OctaveNumber holds.
    for (int i = 0; i < 8; ++i)
        form.checks[kOctaveIds[i]] = s.FreqScaleType == kFreqScaleOctave && s.OctaveNumber == kOctaveNumbers[i];
    form.checks[I::kEnablePsd] = s.SpectralDensityFlag != 0;
    form.checks[I::kPsdPerRootHz] = s.SpectralDensityType == 1;
    form.checks[I::kPsdSquaredPerHz] = s.SpectralDensityType == 0;
    CheckRow(form, kSpectrumIds, s.StandardWeighting);
    CheckRow(form, kTotalPowerIds, s.TotalPowerWeighting);
    form.checks[I::kEnableMicComp] = s.MicCompEnable != 0;
    form.texts[I::kFileLeft] = std::string(FixedText(scaling[0].MicCompFilename));
    form.texts[I::kFileRight] = std::string(FixedText(scaling[1].MicCompFilename));
    return form;
}

// Without independent channels one page serves both files, so both sides are enabled; with them,
// channel 1 enables only the right side.
std::map<int, bool> ScalingPageForm::FileEnables(int channel, bool independent) {
    const bool left = !independent || channel == 0;
    const bool right = !independent || channel == 1;
    return {{I::kSelectLeft, left}, {I::kFileLeft, left}, {I::kSelectRight, right}, {I::kFileRight, right}};
}

std::map<int, bool> ScalingPageForm::PsdEnables(bool psd) {
    return {{I::kPsdPerRootHz, psd}, {I::kPsdSquaredPerHz, psd}};
}

// Covers the same four controls as FileEnables but knows nothing of the channel, so where both
// maps are applied the later one decides.
std::map<int, bool> ScalingPageForm::MicCompEnables(bool enabled) {
    return {{I::kSelectLeft, enabled}, {I::kFileLeft, enabled}, {I::kSelectRight, enabled}, {I::kFileRight, enabled}};
}

// The axis and PSD fields are written before the PSD checks. A refusal therefore leaves those
// changed, while the weightings, the compensation flag and the file names keep their old values.
bool ScalingPageForm::Store(const DialogForm& form, ScalingSettings scaling[2], int channel) {
    ScalingSettings& s = scaling[channel];
    s.AmpScaleType = uint16_t(CheckedCode(form, kAmpIds, s.AmpScaleType));
    // Octave is assumed first and replaced if the linear or logarithmic button is checked. The PSD
    // checks below read this field, so it must be settled before them.
    s.FreqScaleType = kFreqScaleOctave;
    if (form.Checked(I::kFreqLinear)) s.FreqScaleType = kFreqScaleLinear;
    if (form.Checked(I::kFreqLogarithmic)) s.FreqScaleType = kFreqScaleLogarithmic;
    const int octave = CheckedCode(form, kOctaveIds, -1);
    // With no octave button checked the last octave number is kept, ready for a return to octave
    // scaling.
    if (octave >= 0) s.OctaveNumber = uint16_t(kOctaveNumbers[octave]);
    s.SpectralDensityFlag = form.Checked(I::kEnablePsd) ? 1 : 0;
    if (form.Checked(I::kPsdPerRootHz)) s.SpectralDensityType = 1;
    if (form.Checked(I::kPsdSquaredPerHz)) s.SpectralDensityType = 0;
    if (s.SpectralDensityFlag) {
        if (s.FreqScaleType == kFreqScaleOctave) {
            platform::ShowMessageBox("PSD cannot be used with Octave frequency scaling!", kTitle,
                                     platform::MessageBoxIcon::Error);
            return false;
        }
        // The question appears only for type 1 with a dB axis; type 0 with dB passes without it.
        // Any answer but Yes keeps the page open.
        if (s.SpectralDensityType == 1 && s.AmpScaleType == kAmpScaleDb &&
            platform::ShowMessageBox("PSD units/sqrt(Hz) requires Linear Amplitude axis scaling.  Continue anyway?",
                                     kTitle, platform::MessageBoxIcon::Warning,
                                     platform::MessageBoxButtons::YesNoCancel) != platform::MessageBoxAnswer::Yes)
            return false;
    }
    s.StandardWeighting = uint16_t(CheckedCode(form, kSpectrumIds, s.StandardWeighting));
    s.TotalPowerWeighting = uint16_t(CheckedCode(form, kTotalPowerIds, s.TotalPowerWeighting));
    s.MicCompEnable = form.Checked(I::kEnableMicComp) ? 1 : 0;
    // Both names are written whichever channel is stored, so the form must hold the current text
    // of both boxes.
    CopyFixedText(scaling[0].MicCompFilename, sizeof scaling[0].MicCompFilename,
                  FormField(form.Text(I::kFileLeft), kFileNameChars));
    CopyFixedText(scaling[1].MicCompFilename, sizeof scaling[1].MicCompFilename,
                  FormField(form.Text(I::kFileRight), kFileNameChars));
    return true;
}

// The other channel keeps all its settings except its compensation file name, which is cleared
// too.
void ScalingPageForm::ResetToDefaults(ScalingSettings scaling[2], int channel) {
    ScalingSettings& s = scaling[channel];
    s.AmpScaleType = kAmpScaleDb;
    s.FreqScaleType = kFreqScaleLogarithmic;
    // Set although the scale becomes logarithmic: no octave button shows it until octave scaling
    // is chosen.
    s.OctaveNumber = 3;
    s.SpectralDensityFlag = 0;
    s.SpectralDensityType = 0;
    s.StandardWeighting = 0;
    s.TotalPowerWeighting = 0;
    s.MicCompEnable = 0;
    SetFixedText(scaling[0].MicCompFilename, "");
    SetFixedText(scaling[1].MicCompFilename, "");
}

// `browsed` may be null; the dialog then gets no starting folder and none is remembered. An empty
// result means no file was chosen.
std::string ScalingPageForm::BrowseMicCompFile(DataPaths* browsed) {
    platform::FileDialogRequest request;
    request.title = "Open Mic Compensation File";
    request.filter = "Mic Compensation Files (*.mic)";
    request.initialName = "*.mic";
    request.defaultExtension = "mic";
    if (browsed) request.initialFolder = GetFolder(*browsed, kMicCompFolder);
    const std::string path = platform::AskOpenFileName(request);
    // A name longer than the record's field would be stored cut, naming another file: it is
    // refused like a name too long for the dialog's buffer, as a cancel.
    if (path.empty() || path.size() > kFileNameChars) return "";
    // Runs only for an accepted path, so a cancel or a refused name leaves the remembered folder
    // as it was.
    if (browsed) SetFolder(*browsed, kMicCompFolder, ExtractFolder(path));
    return path;
}
