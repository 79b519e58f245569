/*
 * Edits one channel's alert record through a page of controls. OnInitDialog builds the controls,
 * fills the two lists, connects the buttons and then has ShowRecord load the record; Validate is
 * the way back, checking both durations before it writes a field. Leaving the page, the sheet's OK
 * and the copy button all go through Validate, so the record trails the controls until one of them
 * runs. The lists are matched to the record by code, not by position.
 */
#include "utilities/CAlertsChannelOptionsDlg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "utilities/TAlertEngine.h"

namespace {

using platform::DialogControlKind;

constexpr int kMessageLength = 79;  // the record's 80 characters with the end mark

std::string Formatted(const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, double(value));
    return text;
}

// Stops at the first zero or at the array's end, so a record text that fills all 80 characters
// without an end mark is not read past.
std::string FixedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Needs a size of at least 1, as size - 1 would wrap at 0. An 80-character array takes at most 79
// characters and the rest is zeroed, which both ends the string and clears the tail of a longer
// old message: the record's defaulted == compares whole arrays, so leftovers would make equal
// messages differ.
void StoreText(char* target, size_t size, const std::string& text) {
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), n);
    std::memset(target + n, 0, size - n);
}

// Takes the number at the start of the text and ignores what follows: "2.5 s" gives 2.5, while an
// empty field or plain words give 0.
double ReadNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

CAlertsChannelOptionsDlg::CAlertsChannelOptionsDlg(int channel, AlertChannelSettings* record)
    : platform::PropertyPage("Alert Options"), m_Channel(channel), m_pRecord(record) {}

void CAlertsChannelOptionsDlg::OnInitDialog() {
    setMinimumSize(470, 430);
    platform::BuildDialogControls(
        *this, {{DialogControlKind::CheckBox, kEnableBox, "Enable Alerts for this channel", 12, 10, 300, 22},
                {DialogControlKind::GroupBox, 0, "Alert Criteria", 8, 38, 454, 136},
                {DialogControlKind::Text, 0, "Condition", 20, 62, 70, 18},
                {DialogControlKind::DropList, kConditionList, "", 92, 58, 360, 24},
                {DialogControlKind::Button, kSetMarkersButton, "Set Markers", 20, 90, 100, 24},
                {DialogControlKind::Text, 0, "* Peak Hold must be enabled", 140, 88, 300, 16},
                {DialogControlKind::Text, 0, "# Threshold not used for this condition", 140, 104, 300, 16},
                {DialogControlKind::Text, 0, "Threshold Level", 20, 139, 100, 18},
                {DialogControlKind::Edit, kThresholdEdit, "", 124, 136, 90, 24},
                {DialogControlKind::Text, 0, "Duration (Seconds)", 240, 139, 120, 18},
                {DialogControlKind::Edit, kDurationEdit, "", 362, 136, 90, 24},
                {DialogControlKind::GroupBox, 0, "Alert Actions", 8, 182, 454, 206},
                {DialogControlKind::CheckBox, kBeepBox, "Alert beep via PC speaker", 20, 204, 300, 22},
                {DialogControlKind::Text, 0, "Set Digital Output Line (Tormelin-200 required)", 20, 235, 280, 18},
                {DialogControlKind::DropList, kOutputLineList, "", 302, 232, 150, 24},
                {DialogControlKind::Text, 0, "Message to display in alert utility window (customize as needed)", 20,
                 266, 430, 18},
                {DialogControlKind::Text, 0, "When alert criteria is not exceeded", 20, 291, 210, 18},
                {DialogControlKind::Edit, kMessageOffEdit, "", 232, 288, 220, 24},
                {DialogControlKind::Text, 0, "When alert criteria is exceeded", 20, 321, 210, 18},
                {DialogControlKind::Edit, kMessageOnEdit, "", 232, 318, 220, 24},
                {DialogControlKind::Text, 0, "Alarm Duration (Seconds)", 20, 355, 200, 18},
                {DialogControlKind::Edit, kAlarmDurationEdit, "", 232, 352, 90, 24},
                {DialogControlKind::Button, kCopyToAllButton, "Copy these settings to all channels", 8, 398, 260, 26}});
    // The lists must be filled before ShowRecord at the end, which selects entries by the record's
    // codes.
    platform::FillDropList(*this, kConditionList, TAlertEngine::SourceList());
    platform::FillDropList(
        *this, kOutputLineList,
        {{"Not Used", 0}, {"Digital Output Line 0", 1}, {"Digital Output Line 1", 2}, {"Digital Output Line 2", 3}});
    for (int id : {kMessageOffEdit, kMessageOnEdit})
        if (auto* edit = platform::FindControl<QLineEdit>(this, id)) edit->setMaxLength(kMessageLength);
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kEnableBox), &QAbstractButton::toggled, this, [this] { UpdateEnabledControls(); });
    connect(button(kSetMarkersButton), &QAbstractButton::clicked, this, [this] {
        if (m_OnSetMarkers) m_OnSetMarkers(m_Channel);
    });
    // The sheet copies from the record and not from the controls, so Validate must bring the
    // record up to date first; a refused duration stops the copy.
    connect(button(kCopyToAllButton), &QAbstractButton::clicked, this, [this] {
        if (Validate() && m_OnCopyToAll) m_OnCopyToAll(*this);
    });
    ShowRecord();
}

void CAlertsChannelOptionsDlg::ShowRecord() {
    const AlertChannelSettings& r = *m_pRecord;
    platform::SetControlChecked(*this, kEnableBox, r.Enable != 0);
    platform::SelectDropListData(*this, kConditionList, r.AlertType);
    platform::SetControlText(*this, kThresholdEdit, Formatted("%6.4f", r.AlertThresholdLevel));
    platform::SetControlText(*this, kDurationEdit, Formatted("%0.1f", r.AlertThresholdDurationSec));
    platform::SetControlChecked(*this, kBeepBox, r.EnableBeep != 0);
    platform::SelectDropListData(*this, kOutputLineList, r.DigitalOutput);
    platform::SetControlText(*this, kMessageOffEdit, FixedText(r.MessageOff, sizeof r.MessageOff));
    platform::SetControlText(*this, kMessageOnEdit, FixedText(r.MessageOn, sizeof r.MessageOn));
    platform::SetControlText(*this, kAlarmDurationEdit, Formatted("%0.1f", r.AlarmDurationSec));
    // Called outright, since toggled is emitted only when the box changes state: a box that was
    // unchecked and stays so would otherwise leave the new controls enabled.
    UpdateEnabledControls();
}

void CAlertsChannelOptionsDlg::UpdateEnabledControls() {
    // "Set Markers" and the copy button are not in the list, so they stay usable with alerts off.
    const bool enabled = platform::IsControlChecked(*this, kEnableBox);
    for (int id : {kConditionList, kThresholdEdit, kDurationEdit, kBeepBox, kOutputLineList, kMessageOffEdit,
                   kMessageOnEdit, kAlarmDurationEdit})
        if (QWidget* control = platform::FindControl(this, id)) control->setEnabled(enabled);
}

// While the sheet steps through its pages by itself, a page may lose the active state unchecked,
// so no message appears before the user has done anything.
bool CAlertsChannelOptionsDlg::OnKillActive() { return SheetIsInitialising() || Validate(); }

bool CAlertsChannelOptionsDlg::Validate() {
    // A page never created has no controls to read; its record stands as it is and counts as
    // valid.
    if (!IsInitialised()) return true;
    const double duration = ReadNumber(platform::GetControlText(*this, kDurationEdit));
    // "nan" passes no comparison and is refused with the same message.
    if (!(duration >= 0.0)) {
        platform::ShowMessageBox("The Threshold Duration cannot be a negative value.", platform::kProductTitle,
                                 platform::MessageBoxIcon::Error);
        return false;
    }
    // 0.5 is refused, and so is an empty field, which reads as 0; the threshold duration above
    // accepts that 0.
    const double alarmDuration = ReadNumber(platform::GetControlText(*this, kAlarmDurationEdit));
    if (!(alarmDuration >= 1.0)) {
        platform::ShowMessageBox("The Alarm Duration must be at least 1 second", platform::kProductTitle,
                                 platform::MessageBoxIcon::Error);
        return false;
    }
    // Nothing is written until both durations have passed, so a refused page leaves the record as
    // it was.
    AlertChannelSettings& r = *m_pRecord;
    r.Enable = platform::IsControlChecked(*this, kEnableBox) ? 1 : 0;
    r.AlertThresholdLevel = float(ReadNumber(platform::GetControlText(*this, kThresholdEdit)));
    r.AlertThresholdDurationSec = float(duration);
    r.AlarmDurationSec = float(alarmDuration);
    // A list that shows no choice (the record held a code it does not list) keeps the record's.
    if (const int source = platform::GetDropListSelection(*this, kConditionList); source >= 0) r.AlertType = source;
    r.EnableBeep = platform::IsControlChecked(*this, kBeepBox) ? 1 : 0;
    if (const int line = platform::GetDropListSelection(*this, kOutputLineList); line >= 0) r.DigitalOutput = line;
    StoreText(r.MessageOff, sizeof r.MessageOff, platform::GetControlText(*this, kMessageOffEdit));
    StoreText(r.MessageOn, sizeof r.MessageOn, platform::GetControlText(*this, kMessageOnEdit));
    return true;
}
