/*
 * Builds the sweep options dialog and moves values between its controls, a working copy of the
 * settings and the caller's record. Opening the dialog or pressing Defaults writes the working
 * copy to the controls. Typed text, list choices and checks come back only on OK, whereas a chosen
 * colour goes into the copy at once. The OK handler stops at the first value it refuses and
 * updates the caller's record as its last step before closing. The limit-file folder is the
 * caller's own string and changes as soon as a file is picked.
 */
#include "utilities/CTHDFreqOptionsDialog.h"

#include <QAbstractButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/FileDialogService.h"
#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/ColourSwatch.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/ProgramLauncher.h"
#include "wavedata/SharedUtilities.h"

namespace {

using K = platform::DialogControlKind;
using D = CTHDFreqOptionsDialog;

// Ties a colour button to its swatch and to the settings member both stand for, so that wiring,
// painting and choosing can run over one table.
struct ColourControls {
    int button;
    int swatch;
    uint32_t ThdFreqSettings::*field;
};
constexpr ColourControls kColours[] = {
    {D::kLineButton, D::kLineSwatch, &ThdFreqSettings::LineColor},
    {D::kBackgroundButton, D::kBackgroundSwatch, &ThdFreqSettings::BackgroundColor},
    {D::kGridButton, D::kGridSwatch, &ThdFreqSettings::GridColor},
    {D::kLimitButton, D::kLimitSwatch, &ThdFreqSettings::LimitColor},
};

// Each entry is the n of a 1/n octave step. It is both the label's number and the list item's
// data, so OctaveNumber holds n itself: 3 means "1/3 Octave".
constexpr int kOctaves[] = {1, 3, 6, 9, 12, 24, 48, 96};

// The result is cut to 63 characters if it would be longer. A width in the format pads with
// leading spaces, so 20 under "%6.2f" gives " 20.00"; atof skips them when the text is read back.
std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Text that does not start with a number reads as 0, so an empty level edit counts as 0 dBfs and
// passes, while an empty start frequency is refused by OnOK.
float ReadNumber(const QWidget& dialog, int id) {
    return float(std::atof(platform::GetControlText(dialog, id).c_str()));
}

void Refuse(const std::string& text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Error);
}

// An id without a control is passed over.
void SetEnabled(QWidget& dialog, int id, bool enabled) {
    if (QWidget* w = platform::FindControl<QWidget>(&dialog, id)) w->setEnabled(enabled);
}

// Keeps at most 259 characters and cuts a longer path without notice. strncpy fills the rest of
// the field with zeros, so nothing of a longer earlier name stays behind; the last byte is set
// because strncpy adds no terminator when the text fills the space.
void CopyName(char (&field)[260], const std::string& text) {
    std::strncpy(field, text.c_str(), sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

}  // namespace

// The record and the limit folder are held by reference and must outlive the dialog; m_Settings is
// the copy that is edited. Only the controls and their lists are made here, and DoModal fills in
// the values.
CTHDFreqOptionsDialog::CTHDFreqOptionsDialog(ThdFreqSettings& record, uint32_t samplingRate, std::string& limitFolder,
                                             QWidget* parent)
    : QDialog(parent), m_Record(record), m_Settings(record), m_SamplingRate(samplingRate), m_LimitFolder(limitFolder) {
    setWindowTitle(QStringLiteral("THD+N vs Frequency Options"));
    setFixedSize(660, 560);
    platform::BuildDialogControls(
        *this, {{K::GroupBox, 0, "Test Signal", 10, 8, 400, 300},
                {K::Text, 0, "Start Frequency (Hz)", 22, 32, 180, 18},
                {K::Edit, kStartEdit, "", 210, 30, 90, 24},
                {K::Text, 0, "Stop Frequency (Hz)", 22, 62, 180, 18},
                {K::Edit, kStopEdit, "", 210, 60, 90, 24},
                {K::Text, 0, "Channels", 22, 94, 180, 18},
                {K::DropList, kChannelsList, "", 210, 90, 180, 26},
                {K::Text, 0, "THD Type", 22, 126, 180, 18},
                {K::DropList, kThdTypeList, "", 210, 122, 180, 26},
                {K::Text, 0, "Signal Output Levels (dB full scale)", 22, 158, 370, 18},
                {K::Text, 0, "Left", 22, 184, 40, 18},
                {K::Edit, kLeftLevelEdit, "", 66, 182, 80, 24},
                {K::Text, 0, "Right", 170, 184, 44, 18},
                {K::Edit, kRightLevelEdit, "", 218, 182, 80, 24},
                {K::RadioButton, kLinearRadio, "Linear (Hz)", 22, 218, 120, 22, true},
                {K::RadioButton, kOctaveRadio, "Octave", 22, 250, 120, 22},
                {K::Text, 0, "Frequency Step Size", 150, 220, 150, 18},
                {K::Edit, kStepSizeEdit, "", 300, 218, 90, 24},
                {K::DropList, kOctaveList, "", 150, 248, 150, 26},
                {K::Text, 0, "Spectral Weighting", 22, 280, 180, 18},
                {K::DropList, kWeightingList, "", 210, 276, 120, 26},
                {K::GroupBox, 0, "Limits", 10, 316, 400, 150},
                {K::CheckBox, kLimitACheck, "Channel A", 22, 338, 120, 22},
                {K::Button, kLimitASelect, "Select File...", 150, 336, 110, 26},
                {K::Button, kLimitAEditFile, "Edit File...", 270, 336, 110, 26},
                {K::Edit, kLimitAEdit, "", 22, 366, 376, 24},
                {K::CheckBox, kLimitBCheck, "Channel B", 22, 400, 120, 22},
                {K::Button, kLimitBSelect, "Select File...", 150, 398, 110, 26},
                {K::Button, kLimitBEditFile, "Edit File...", 270, 398, 110, 26},
                {K::Edit, kLimitBEdit, "", 22, 428, 376, 24},
                {K::CheckBox, kPromptCheck, "Prompt to save file before starting a new test", 10, 476, 400, 22},
                {K::GroupBox, 0, "Display Options", 420, 8, 230, 460}});
    platform::BuildColourButton(*this, kLineButton, kLineSwatch, "&Line...", 434, 32, 120);
    platform::BuildColourButton(*this, kBackgroundButton, kBackgroundSwatch, "&Background...", 434, 66, 120);
    platform::BuildColourButton(*this, kGridButton, kGridSwatch, "&Grid...", 434, 100, 120);
    platform::BuildColourButton(*this, kLimitButton, kLimitSwatch, "Limit Line...", 434, 134, 120);
    platform::BuildDialogControls(*this, {{K::Text, 0, "Plot Top (%)", 434, 184, 100, 18},
                                          {K::Edit, kPlotTopEdit, "", 540, 182, 96, 24},
                                          {K::Text, 0, "Plot Bottom (%)", 434, 216, 100, 18},
                                          {K::Edit, kPlotBottomEdit, "", 540, 214, 96, 24},
                                          {K::Text, 0, "Amplitude Scaling", 434, 252, 200, 18},
                                          {K::DropList, kAmpScaleList, "", 434, 272, 200, 26},
                                          {K::Text, 0, "Frequency Scaling", 434, 310, 200, 18},
                                          {K::DropList, kFreqScaleList, "", 434, 330, 200, 26},
                                          {K::DefaultButton, kOkButton, "OK", 10, 520, 90, 28},
                                          {K::Button, kCancelButton, "Cancel", 110, 520, 90, 28},
                                          {K::Button, kDefaultsButton, "Defaults", 210, 520, 90, 28},
                                          {K::Button, kHelpButton, "Help", 310, 520, 90, 28}});
    // The number beside each label is the value stored in the settings, and selections are made
    // and read by that number, so the order of the items can change but their numbers can't.
    platform::FillDropList(*this, kChannelsList, {{"Left Channel only", 1}, {"Both Left and Right", 2}});
    platform::FillDropList(*this, kThdTypeList, {{"THD+N vs Freq", 0}, {"THD vs Freq", 1}});
    std::vector<std::pair<std::string, int>> octaves;
    for (int n : kOctaves) octaves.emplace_back("1/" + std::to_string(n) + " Octave", n);
    platform::FillDropList(*this, kOctaveList, octaves);
    platform::FillDropList(*this, kWeightingList, {{"Flat", 0}, {"A", 1}, {"B", 2}, {"C", 3}});
    platform::FillDropList(*this, kAmpScaleList, {{"Linear", 0}, {"Logarithmic", 1}});
    platform::FillDropList(*this, kFreqScaleList, {{"Linear", 0}, {"Logarithmic", 1}});

    // The buttons are looked up by id, so the wiring has to follow the calls that build the
    // controls.
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpContext); });
    connect(button(kDefaultsButton), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
    for (const ColourControls& c : kColours)
        connect(button(c.button), &QAbstractButton::clicked, this, [this, id = c.button] { OnColourButton(id); });
    // Switching between linear and octave toggles both radio buttons, so the enabling may run
    // twice; it only reads the current checks, so repeating it does no harm.
    for (int id : {kLinearRadio, kOctaveRadio, kLimitACheck, kLimitBCheck})
        connect(button(id), &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
    connect(button(kLimitASelect), &QAbstractButton::clicked, this, [this] { OnSelectLimitFile(0); });
    connect(button(kLimitBSelect), &QAbstractButton::clicked, this, [this] { OnSelectLimitFile(1); });
    connect(button(kLimitAEditFile), &QAbstractButton::clicked, this, [this] { OnEditLimitFile(0); });
    connect(button(kLimitBEditFile), &QAbstractButton::clicked, this, [this] { OnEditLimitFile(1); });
}

// Gives 1 for OK and 2 for any other way of closing, the same numbers as kOkButton and
// kCancelButton.
int CTHDFreqOptionsDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this) == QDialog::Accepted ? 1 : 2;
}

void CTHDFreqOptionsDialog::OnInitDialog() { ShowSettings(); }

void CTHDFreqOptionsDialog::ShowSettings() {
    const ThdFreqSettings& s = m_Settings;
    platform::SetControlText(*this, kStartEdit, Formatted("%6.2f", s.StartFreq));
    platform::SetControlText(*this, kStopEdit, Formatted("%6.2f", s.StopFreq));
    // Any count other than 2 shows as the left channel alone, the same rule OnOK uses when it
    // reads the list.
    platform::SelectDropListData(*this, kChannelsList, s.NumChannels == 2 ? 2 : 1);
    platform::SelectDropListData(*this, kThdTypeList, s.THD_only ? 1 : 0);
    platform::SetControlText(*this, kLeftLevelEdit, Formatted("%6.1f", s.SignalLevelL));
    platform::SetControlText(*this, kRightLevelEdit, Formatted("%6.1f", s.SignalLevelR));
    platform::SetControlChecked(*this, kLinearRadio, s.StepType == 1);
    platform::SetControlChecked(*this, kOctaveRadio, s.StepType == 2);
    platform::SetControlText(*this, kStepSizeEdit, Formatted("%6.2f", s.StepSizeHz));
    platform::SelectDropListData(*this, kOctaveList, s.OctaveNumber);
    platform::SelectDropListData(*this, kWeightingList, s.StandardWeighting);
    // The decimals match the floors in OnOK: the smallest top, 0.0001, needs four and the smallest
    // bottom, 0.00001, needs five. With fewer, they would show as zero.
    platform::SetControlText(*this, kPlotTopEdit, Formatted("%6.4f", s.PlotTop));
    platform::SetControlText(*this, kPlotBottomEdit, Formatted("%6.5f", s.PlotBottom));
    platform::SelectDropListData(*this, kAmpScaleList, s.AmpScaleType);
    platform::SelectDropListData(*this, kFreqScaleList, s.FreqScaleType);
    platform::SetControlChecked(*this, kLimitACheck, s.LimitEnableA != 0);
    platform::SetControlChecked(*this, kLimitBCheck, s.LimitEnableB != 0);
    platform::SetControlText(*this, kLimitAEdit, s.LimitFilenameA);
    platform::SetControlText(*this, kLimitBEdit, s.LimitFilenameB);
    platform::SetControlChecked(*this, kPromptCheck, s.PromptToSave != 0);
    PaintSwatches();
    // Needed even though the checks are wired to this call: toggled fires only on a change, so
    // controls that already had the right state would otherwise leave the enabling stale.
    UpdateEnabling();
}

// Works from the controls and not from m_Settings, which does not follow the checks until OK.
void CTHDFreqOptionsDialog::UpdateEnabling() {
    const bool linear = platform::IsControlChecked(*this, kLinearRadio);
    SetEnabled(*this, kStepSizeEdit, linear);
    SetEnabled(*this, kOctaveList, platform::IsControlChecked(*this, kOctaveRadio));
    // The first id of each row is the check box that governs the other three, so the inner loop
    // starts at 1.
    const int rows[2][4] = {{kLimitACheck, kLimitASelect, kLimitAEdit, kLimitAEditFile},
                            {kLimitBCheck, kLimitBSelect, kLimitBEdit, kLimitBEditFile}};
    for (const auto& row : rows) {
        const bool on = platform::IsControlChecked(*this, row[0]);
        for (int k = 1; k < 4; ++k) SetEnabled(*this, row[k], on);
    }
}

void CTHDFreqOptionsDialog::PaintSwatches() {
    for (const ColourControls& c : kColours) platform::PaintColourSwatch(*this, c.swatch, m_Settings.*c.field);
}

// The choice goes straight into the working copy, which is why OnOK reads no colours. It reaches
// the caller's record only with the final copy there, so Cancel drops it.
void CTHDFreqOptionsDialog::OnColourButton(int button) {
    for (const ColourControls& c : kColours)
        if (c.button == button && platform::ChooseColour(*this, m_Settings.*c.field)) PaintSwatches();
}

// Channel 0 is A and any other value is B. The path is put only in the edit; OnOK moves it to the
// settings.
void CTHDFreqOptionsDialog::OnSelectLimitFile(int channel) {
    platform::FileDialogRequest request;
    request.title = channel == 0 ? "Select Limit File - Channel A" : "Select Limit File - Channel B";
    request.filter = "Overlay *.ovl";
    request.initialName = "*.ovl";
    request.defaultExtension = "ovl";
    request.initialFolder = m_LimitFolder;
    const std::string path = platform::AskOpenFileName(request);
    // An empty path means no file was chosen; the folder and the edit keep what they had.
    if (path.empty()) return;
    // This writes to the caller's string, so the new folder is kept even if the dialog is then
    // cancelled.
    m_LimitFolder = ExtractFolder(path);
    platform::SetControlText(*this, channel == 0 ? kLimitAEdit : kLimitBEdit, path);
}

// Takes the name from the edit as it stands, so a path just typed can be opened before OK. An
// empty edit does nothing.
void CTHDFreqOptionsDialog::OnEditLimitFile(int channel) {
    // The file is handed to the desktop's editor as one argument, never through a shell.
    const std::string name = platform::GetControlText(*this, channel == 0 ? kLimitAEdit : kLimitBEdit);
    if (!name.empty()) platform::OpenWithDesktop(name);
}

// Resets the working copy except for the THD type, and turns both limits off with empty names. The
// caller's record stays as it was until OK.
void CTHDFreqOptionsDialog::OnDefaults() {
    // Saved first because the next assignment overwrites the whole struct.
    const uint8_t thdOnly = m_Settings.THD_only;
    m_Settings = ThdFreqSettings::Defaults();
    m_Settings.THD_only = thdOnly;
    m_Settings.LimitEnableA = 0;
    m_Settings.LimitEnableB = 0;
    m_Settings.LimitFilenameA[0] = '\0';
    m_Settings.LimitFilenameB[0] = '\0';
    ShowSettings();
    update();
}

// Values are read into the working copy as the checks go on, so a refusal can leave it partly
// updated. That does not reach the caller, since m_Record is assigned only after every check has
// passed, and the next OK reads the controls again.
void CTHDFreqOptionsDialog::OnOK() {
    ThdFreqSettings& s = m_Settings;
    s.StartFreq = ReadNumber(*this, kStartEdit);
    s.StopFreq = ReadNumber(*this, kStopEdit);
    s.NumChannels = platform::GetDropListSelection(*this, kChannelsList) == 2 ? 2 : 1;
    s.THD_only = platform::GetDropListSelection(*this, kThdTypeList) == 1 ? 1 : 0;
    const float left = ReadNumber(*this, kLeftLevelEdit);
    // Written as a negated range so that NaN, which atof accepts as text and which fails every
    // comparison, is refused too. Both ends are allowed: -100 and 0 pass, 0.1 does not.
    if (!(left >= -100.0f && left <= 0.0f))
        return Refuse("The Left Signal output level must be between 0.0 and -100 dBfs");
    const float right = ReadNumber(*this, kRightLevelEdit);
    if (!(right >= -100.0f && right <= 0.0f))
        return Refuse("The Right Signal output level must be between 0.0 and -100 dBfs");
    // Stored only once both levels have passed, so a bad right level does not leave a new left one
    // in the copy.
    s.SignalLevelL = left;
    s.SignalLevelR = right;
    s.StepType = platform::IsControlChecked(*this, kOctaveRadio) ? 2 : 1;
    s.StepSizeHz = ReadNumber(*this, kStepSizeEdit);
    // A result that is not positive keeps the former octave number, as no 1/n step has n of 0. The
    // lists below test for 0 or more instead, because 0 is a real choice there, such as "Flat".
    if (const int octave = platform::GetDropListSelection(*this, kOctaveList); octave > 0) s.OctaveNumber = octave;
    if (const int w = platform::GetDropListSelection(*this, kWeightingList); w >= 0) s.StandardWeighting = int16_t(w);
    s.PlotTop = ReadNumber(*this, kPlotTopEdit);
    s.PlotBottom = ReadNumber(*this, kPlotBottomEdit);
    // Plot limits are raised to a floor and not refused: a typed 0, a negative number or NaN
    // becomes 0.0001 for the top and 0.00001 for the bottom. Both stay above zero, which a
    // logarithmic scale needs.
    if (!(s.PlotTop >= 0.0001f)) s.PlotTop = 0.0001f;
    if (!(s.PlotBottom >= 0.00001f)) s.PlotBottom = 0.00001f;
    if (const int a = platform::GetDropListSelection(*this, kAmpScaleList); a >= 0) s.AmpScaleType = int16_t(a);
    if (const int f = platform::GetDropListSelection(*this, kFreqScaleList); f >= 0) s.FreqScaleType = int16_t(f);
    // The step size counts only for linear steps; with octave steps a zero in the disabled edit
    // does not block OK.
    if (s.StepType == 1 && !(s.StepSizeHz > 0.0f)) return Refuse("The Step Size must be greater than zero.");
    // The bound sits slightly below the 10 Hz named in the message, so 9.995 passes and 9.98 is
    // refused.
    if (!(s.StartFreq >= 9.99f)) return Refuse("Start Frequency cannot be less than 10 Hz.");
    // Equal frequencies pass. A NaN stop frequency fails this comparison, so it is caught here and
    // never gets to the test against half the rate.
    if (!(s.StartFreq <= s.StopFreq)) return Refuse("Start Frequency must be less than the Stop Frequency.");
    // Dividing by 2.0 keeps the half of an odd rate: 11025 gives 5512.5, where integer division
    // would give 5512.
    const double half = m_SamplingRate / 2.0;
    if (s.StopFreq > half) {
        char text[160];
        std::snprintf(text, sizeof text, "Stop Frequency must be less than %6.2f Hz (one half of the sampling rate).",
                      half);
        return Refuse(text);
    }
    s.LimitEnableA = platform::IsControlChecked(*this, kLimitACheck) ? 1 : 0;
    s.LimitEnableB = platform::IsControlChecked(*this, kLimitBCheck) ? 1 : 0;
    // The names are kept even when their check is off, so a limit can be turned on again later
    // without choosing the file anew.
    CopyName(s.LimitFilenameA, platform::GetControlText(*this, kLimitAEdit));
    CopyName(s.LimitFilenameB, platform::GetControlText(*this, kLimitBEdit));
    s.PromptToSave = platform::IsControlChecked(*this, kPromptCheck) ? 1 : 0;
    // The one place where the caller's record changes. It must stay after the last refusal, or a
    // rejected entry would reach the caller.
    m_Record = s;
    accept();
}
