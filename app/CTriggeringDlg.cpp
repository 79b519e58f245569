/*
 * Moves the trigger settings between the sheet's record and a page of controls, leaving conversion
 * and checking to TriggeringPageForm. BuildControls makes the controls once, FillControls shows
 * the records in them, and SaveControls stores them back when the page is left. In between, the
 * handlers only refresh what is shown, so an edit reaches the record no earlier than SaveControls.
 */
#include "app/CTriggeringDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include "app/TriggeringPageForm.h"
#include "platform/ui/DialogFormControls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {
using K = platform::DialogControlKind;
using I = TriggeringPageIds;
using F = TriggeringPageForm;
}  // namespace

// `trigger` must not be null and must outlive the page, since the methods go back to it each time
// they fill, save or refresh.
CTriggeringDlg::CTriggeringDlg(int16_t operatingMode, TriggerSettings* trigger, CalibrationSettings* calibration,
                               QWidget* parent)
    : platform::PropertyPage("Triggering", parent),
      m_OperatingMode(operatingMode),
      m_pTrigger(trigger),
      m_pCalibration(calibration) {}

void CTriggeringDlg::OnInitDialog() {
    BuildControls();
    FillControls();
}

// The enable box stands for the whole set: once it exists, nothing is built again and no signal is
// connected twice, which would run the handlers twice a click.
void CTriggeringDlg::BuildControls() {
    if (platform::FindControl(this, I::kEnable) != nullptr) return;  // built already
    platform::BuildDialogControls(
        *this, {
                   {K::CheckBox, I::kEnable, "Enable Triggering", 12, 6, 200, 20},
                   {K::Text, 0, "Trigger Mode", 12, 36, 112, 18},
                   {K::DropList, I::kMode, "", 128, 32, 302, 24},
                   {K::Text, 0, "Trigger Channel", 12, 64, 112, 18},
                   {K::DropList, I::kChannel, "", 128, 60, 302, 24},
                   {K::Text, 0, "Trigger Type", 12, 92, 112, 18},
                   {K::DropList, I::kType, "", 128, 88, 170, 24},
                   {K::Text, 0, "Trigger Polarity", 12, 120, 112, 18},
                   {K::DropList, I::kPolarity, "", 128, 116, 170, 24},
                   {K::Text, 0, "Threshold *", 12, 148, 112, 18},
                   {K::Edit, I::kThreshold, "", 128, 145, 80, 22},
                   {K::Text, I::kThresholdUnits, "", 216, 148, 214, 18},
                   {K::Text, 0, "Trigger Delay", 12, 176, 112, 18},
                   {K::Text, 0, "(Enter as positive value)", 12, 194, 112, 34},
                   {K::RadioButton, I::kDelayInMsec, "Milliseconds", 128, 175, 160, 20, true},
                   {K::Edit, I::kDelayMsec, "", 296, 174, 80, 22},
                   {K::RadioButton, I::kDelayInPctFft, "Percent of FFT size", 128, 201, 160, 20},
                   {K::Edit, I::kDelayPctFft, "", 296, 200, 80, 22},
                   {K::Text, 0, "Delay Type", 12, 236, 112, 18},
                   {K::DropList, I::kDelayType, "", 128, 232, 200, 24},
                   {K::CheckBox, I::kPrompt, "Prompt User to Accept/Reject Trigger Waveform", 12, 262, 418, 20},
                   {K::CheckBox, I::kStartGenerator,
                    "Start signal generator on initial trigger event\n(generator must be open - ALSA mode only)", 12,
                    284, 418, 36},
                   {K::Text, 0, "* Tip: You can quickly set the threshold by right clicking on the Time Series plot",
                    12, 324, 418, 32},
               });
    for (QLabel* label : findChildren<QLabel*>()) label->setWordWrap(true);
    if (auto* enable = platform::FindControl<QAbstractButton>(this, I::kEnable))
        connect(enable, &QAbstractButton::clicked, this, [this] { UpdateEnables(); });
    // Qt sends `activated`, like `clicked` above, for the user's actions and not for a selection
    // set in code, so FillControls can set the lists without starting these handlers.
    if (auto* mode = platform::FindControl<QComboBox>(this, I::kMode))
        connect(mode, &QComboBox::activated, this, [this] { UpdateEnables(); });
    if (auto* channel = platform::FindControl<QComboBox>(this, I::kChannel))
        connect(channel, &QComboBox::activated, this, [this] { OnTriggerChannelChange(); });
    for (int id : {I::kDelayInMsec, I::kDelayInPctFft})
        if (auto* units = platform::FindControl<QAbstractButton>(this, id))
            connect(units, &QAbstractButton::clicked, this, [this] { OnDelayUnitsClick(); });
}

void CTriggeringDlg::OnSetActive() { FillControls(); }
// While the sheet is initialising, the `||` stops before SaveControls, so the page can be left
// without storing anything. Otherwise the result of SaveControls is passed on.
bool CTriggeringDlg::OnKillActive() { return SheetIsInitialising() || SaveControls(); }

// The lists get their items first, since a selection needs an item to select. The enables come
// last because they read the enable box and the channel list.
void CTriggeringDlg::FillControls() {
    platform::FillDropList(*this, I::kMode, F::ModeItems());
    platform::FillDropList(*this, I::kChannel, F::ChannelItems());
    platform::FillDropList(*this, I::kType, F::TypeItems());
    platform::FillDropList(*this, I::kPolarity, F::PolarityItems());
    platform::FillDropList(*this, I::kDelayType, F::DelayTypeItems());
    ShowDialogForm(*this, F::Fill(*m_pTrigger, m_pCalibration));
    UpdateEnables();
}

bool CTriggeringDlg::SaveControls() {
    // A page whose controls were never made holds nothing to store.
    if (platform::FindControl(this, I::kEnable) == nullptr) return true;
    return F::Store(ReadDialogForm(*this), *m_pTrigger, m_pCalibration);
}

// The record is reset before the refill, so edits not yet stored give way to the defaults.
void CTriggeringDlg::ResetToDefaults() {
    F::ResetToDefaults(*m_pTrigger);
    FillControls();
}

std::string CTriggeringDlg::GetThresholdUnitsText(int channel) const {
    return F::ThresholdUnitsText(m_pCalibration, channel);
}

// Takes the delay unit from the record, both for the radio checks and for the enables. With
// triggering off, the radio checks are left as they stand.
void CTriggeringDlg::UpdateEnables() {
    const bool enabled = platform::IsControlChecked(*this, I::kEnable);
    if (enabled) ShowDialogForm(*this, F::DelayUnitChecks(m_pTrigger->DelayUnits));
    EnableDialogControls(
        *this, F::Enables(enabled, platform::GetDropListSelection(*this, I::kChannel), m_pTrigger->DelayUnits));
}

// Goes by the button on screen, since the record gets the new unit only from SaveControls. Both
// radio buttons lead here, and testing Milliseconds alone settles either case.
void CTriggeringDlg::OnDelayUnitsClick() {
    EnableDialogControls(*this, F::DelayBoxEnables(platform::IsControlChecked(*this, I::kDelayInMsec)));
}

// Works from the stored threshold and not from the text in the box, so switching between channels
// repeatedly adds no rounding.
void CTriggeringDlg::OnTriggerChannelChange() {
    const int channel = platform::GetDropListSelection(*this, I::kChannel);
    platform::SetControlText(*this, I::kThreshold, F::ThresholdText(m_pTrigger->Threshold, m_pCalibration, channel));
    platform::SetControlText(*this, I::kThresholdUnits, F::ThresholdUnitsText(m_pCalibration, channel));
}
