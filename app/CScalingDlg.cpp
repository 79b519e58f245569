/*
 * Edits the scaling of one channel, together with the microphone compensation file names of both.
 * OnInitDialog builds the controls and calls SetChannel, which sets the enabling and fills the
 * page from the records; SaveControls goes the other way through ScalingPageForm. Because another
 * page can change the same file names, FillControls remembers the names it showed and SaveControls
 * compares the boxes with them to tell a user's edit from an outdated display. Click handlers
 * touch only the controls, never the records.
 */
#include "app/CScalingDlg.h"

#include <QAbstractButton>

#include "app/ScalingPageForm.h"
#include "platform/core/FixedText.h"
#include "platform/ui/DialogFormControls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {
using K = platform::DialogControlKind;
using I = ScalingPageIds;
}  // namespace

// `scaling` must point to two records, since SaveControls reads the file names of both [0] and [1]
// whatever `channel` is. It is not owned and has to outlive the page.
CScalingDlg::CScalingDlg(int16_t operatingMode, ScalingSettings* scaling, int channel, bool independent,
                         QWidget* parent)
    : platform::PropertyPage("Scaling", parent),
      m_OperatingMode(operatingMode),
      m_pScaling(scaling),
      m_Channel(channel),
      m_bIndependent(independent) {}

// Keeps the pointer, not a copy, and hands it to the file browser at each Select click, so the
// paths must stay valid as long as the page can be used.
void CScalingDlg::SetBrowsedFolders(DataPaths* browsed) { m_pBrowsed = browsed; }

void CScalingDlg::OnInitDialog() {
    BuildControls();
    // The channel does not change here; the call runs the same enabling and filling as a later
    // switch of channel.
    SetChannel(m_Channel, m_bIndependent);
}

void CScalingDlg::BuildControls() {
    // Stops a second OnInitDialog from doubling the controls and connections; the refill through
    // SetChannel still takes place.
    if (platform::FindControl(this, I::kEnablePsd) != nullptr) return;  // built already
    // The weighting buttons take their ids by offset: Flat is +0, A +1, B +2 and C +3, for the
    // spectrum and again for the total power. Each of the two therefore needs four ids in a row
    // that no other control uses. The closing true stands on the first radio button of a set; the
    // octave buttons have none and follow on from the narrowband ones.
    platform::BuildDialogControls(
        *this, {
                   {K::GroupBox, 0, "Amplitude Axis", 8, 4, 128, 100},
                   {K::RadioButton, I::kAmpLinear, "Linear", 16, 42, 116, 20, true},
                   {K::RadioButton, I::kAmpLogarithmic, "Logarithmic", 16, 62, 116, 20},
                   {K::RadioButton, I::kAmpLogMagnitude, "Log Magnitude", 16, 82, 116, 20},
                   {K::GroupBox, 0, "Frequency Axis", 142, 4, 290, 100},
                   {K::Text, 0, "Narrowband:", 150, 24, 96, 16},
                   {K::RadioButton, I::kFreqLinear, "Linear", 150, 42, 100, 20, true},
                   {K::RadioButton, I::kFreqLogarithmic, "Logarithmic", 150, 62, 100, 20},
                   {K::Text, 0, "Octave:", 256, 24, 80, 16},
                   {K::RadioButton, 2194, "1/1", 256, 42, 54, 20},
                   {K::RadioButton, 2195, "1/3", 312, 42, 54, 20},
                   {K::RadioButton, 2196, "1/6", 368, 42, 54, 20},
                   {K::RadioButton, 2197, "1/9", 256, 62, 54, 20},
                   {K::RadioButton, 2198, "1/12", 312, 62, 54, 20},
                   {K::RadioButton, 2199, "1/24", 368, 62, 54, 20},
                   {K::RadioButton, I::kOctave48, "1/48", 256, 82, 54, 20},
                   {K::RadioButton, I::kOctave96, "1/96", 312, 82, 54, 20},
                   // The group's long caption does not fit a title: its explanation runs inside the frame.
                   {K::GroupBox, 0, "Power Spectral Density", 8, 108, 424, 64},
                   {K::Text, 0, "(normalize to 1 Hz bandwidth - for noise signals only)", 16, 128, 408, 16},
                   {K::CheckBox, I::kEnablePsd, "Enable PSD", 16, 148, 112, 20},
                   {K::RadioButton, I::kPsdPerRootHz, "Units/sqrt(Hz)", 136, 148, 130, 20, true},
                   {K::RadioButton, I::kPsdSquaredPerHz, "Units^2/Hz", 276, 148, 130, 20},
                   {K::GroupBox, 0, "Standard Frequency Weighting", 8, 176, 424, 68},
                   {K::Text, 0, "Spectrum:", 16, 198, 88, 18},
                   {K::RadioButton, I::kSpectrumFlat, "Flat (none)", 106, 197, 100, 20, true},
                   {K::RadioButton, I::kSpectrumFlat + 1, "A", 212, 197, 44, 20},
                   {K::RadioButton, I::kSpectrumFlat + 2, "B", 262, 197, 44, 20},
                   {K::RadioButton, I::kSpectrumFlat + 3, "C", 312, 197, 44, 20},
                   {K::Text, 0, "Total Power:", 16, 221, 88, 18},
                   {K::RadioButton, I::kTotalPowerFlat, "Flat (none)", 106, 220, 100, 20, true},
                   {K::RadioButton, I::kTotalPowerFlat + 1, "A", 212, 220, 44, 20},
                   {K::RadioButton, I::kTotalPowerFlat + 2, "B", 262, 220, 44, 20},
                   {K::RadioButton, I::kTotalPowerFlat + 3, "C", 312, 220, 44, 20},
                   {K::GroupBox, 0, "Microphone Compensation", 8, 248, 424, 108},
                   {K::CheckBox, I::kEnableMicComp, "Enable Compensation", 16, 268, 200, 20},
                   {K::Text, 0, "Left", 16, 296, 40, 18},
                   {K::Button, I::kSelectLeft, "Select...", 60, 292, 80, 26},
                   {K::Edit, I::kFileLeft, "", 148, 294, 276, 22},
                   {K::Text, 0, "Right", 16, 326, 40, 18},
                   {K::Button, I::kSelectRight, "Select...", 60, 322, 80, 26},
                   {K::Edit, I::kFileRight, "", 148, 324, 276, 22},
               });
    // Connects a button to a member function, and does nothing for an id that is not found. The
    // inner lambda takes `handler` by value because a click comes long after this helper's
    // arguments are gone.
    auto onClick = [this](int id, void (CScalingDlg::*handler)()) {
        if (auto* button = platform::FindControl<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(I::kEnablePsd, &CScalingDlg::OnEnablePsd);
    onClick(I::kEnableMicComp, &CScalingDlg::OnEnableCompensation);
    onClick(I::kSelectLeft, &CScalingDlg::OnSelectMicFileLeft);
    onClick(I::kSelectRight, &CScalingDlg::OnSelectMicFileRight);
}

// During the sheet's setup nothing is stored and the result is true; later a refused value makes
// SaveControls, and so this, return false.
bool CScalingDlg::OnKillActive() { return SheetIsInitialising() || SaveControls(); }

// Does not save first: edits made for the previous channel are overwritten by the refill unless
// SaveControls ran before. The members must be set before the two calls below, which read them.
void CScalingDlg::SetChannel(int channel, bool independent) {
    m_Channel = channel;
    m_bIndependent = independent;
    EnableDialogControls(*this, ScalingPageForm::FileEnables(m_Channel, m_bIndependent));
    FillControls();
}

void CScalingDlg::FillControls() {
    // The form gets both records and the channel's index, because the file names shown are those
    // of both channels.
    const DialogForm form = ScalingPageForm::Fill(m_pScaling, m_Channel);
    ShowDialogForm(*this, form);
    // Remembers the names exactly as the form gave them; SaveControls takes a box that still
    // equals its entry as not edited.
    m_ShownFileNames[0] = form.Text(I::kFileLeft);
    m_ShownFileNames[1] = form.Text(I::kFileRight);
    // Sets the PSD controls to suit the value just loaded, with the same rule that OnEnablePsd
    // applies after a click.
    EnableDialogControls(*this, ScalingPageForm::PsdEnables(form.Checked(I::kEnablePsd)));
}

bool CScalingDlg::SaveControls() {
    // A page whose controls were never made holds nothing to store.
    if (platform::FindControl(this, I::kEnablePsd) == nullptr) return true;
    DialogForm form = ReadDialogForm(*this);
    // Both Scaling pages show both file names. A box left as this page showed it carries the
    // record's name as it is now, so that this page does not undo a file chosen on the other.
    const int boxes[2] = {I::kFileLeft, I::kFileRight};
    // Say this page showed "a.mic" and the other page has since stored "b.mic". A box still at
    // "a.mic" equals the remembered name, so form and box both take "b.mic" and storing changes
    // nothing. Had the user typed "c.mic" here, the texts would differ and "c.mic" would go to
    // Store.
    for (int i = 0; i < 2; ++i) {
        if (form.Text(boxes[i]) != m_ShownFileNames[i]) continue;
        form.texts[boxes[i]] = std::string(FixedText(m_pScaling[i].MicCompFilename));
        platform::SetControlText(*this, boxes[i], form.texts[boxes[i]]);
    }
    // On a refusal the remembered names stay as they were, as they are renewed only after a
    // successful store.
    if (!ScalingPageForm::Store(form, m_pScaling, m_Channel)) return false;
    // Read back from the records, so that the next save compares the boxes with what is really
    // stored.
    m_ShownFileNames[0] = FixedText(m_pScaling[0].MicCompFilename);
    m_ShownFileNames[1] = FixedText(m_pScaling[1].MicCompFilename);
    return true;
}

void CScalingDlg::ResetToDefaults() {
    ScalingPageForm::ResetToDefaults(m_pScaling, m_Channel);
    // The refill also renews the remembered file names; without it the next save would compare the
    // boxes with names from before the reset.
    FillControls();
}

// Follows the check box as it stands, since the record learns of the click only in SaveControls.
void CScalingDlg::OnEnablePsd() {
    EnableDialogControls(*this, ScalingPageForm::PsdEnables(platform::IsControlChecked(*this, I::kEnablePsd)));
}

// Like the PSD box, this changes only which controls can be used; file names in the boxes stay
// when compensation is switched off.
void CScalingDlg::OnEnableCompensation() {
    EnableDialogControls(*this, ScalingPageForm::MicCompEnables(platform::IsControlChecked(*this, I::kEnableMicComp)));
}

void CScalingDlg::OnSelectMicFileLeft() { SelectMicFile(I::kFileLeft); }
void CScalingDlg::OnSelectMicFileRight() { SelectMicFile(I::kFileRight); }

// An empty path leaves the box alone. A chosen one is put only into the box: it then differs from
// the remembered name, and SaveControls passes it on as an edit.
void CScalingDlg::SelectMicFile(int fileBoxId) {
    const std::string path = ScalingPageForm::BrowseMicCompFile(m_pBrowsed);
    if (!path.empty()) platform::SetControlText(*this, fileBoxId, path);
}
