/*
 * Shows the wave file and buffering options in a fixed-size dialog and writes them back only when
 * OK accepts them. DoModal loads the controls from the caller's settings and then runs the dialog;
 * OnModeChanged keeps the enabled fields in step with the RAM or Hard Disk choice. OnOK gathers
 * everything in a local copy, has the three numbers checked and stores the copy in one assignment,
 * so Cancel or a refused value leaves the caller's settings as they were.
 */
#include "app/CFileIOoptionsDlg.h"

#include <QAbstractButton>
#include <cstdlib>
#include <string>

#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using platform::DialogControlKind;

// A field as a whole number; text that is no number reads as 0, as the C library's reads it.
long long ReadNumber(const QWidget& dialog, int id) {
    // Reading stops at the first character that is not part of the number, so "12abc" gives 12. A
    // number too large for the type gives the type's limit.
    return std::strtoll(platform::GetControlText(dialog, id).c_str(), nullptr, 10);
}

// Keeps an oversized entry large for the limit check. 3000000000 becomes 2147483647; a plain
// conversion to 32 bits would make it negative.
int32_t Clamp32(long long value) {
    return value > 0x7FFFFFFF ? 0x7FFFFFFF : value < -0x7FFFFFFF ? -0x7FFFFFFF : int32_t(value);
}

}  // namespace

CFileIOoptionsDlg::CFileIOoptionsDlg(QWidget* parent, FileIoSettings* settings)
    : QDialog(parent), m_pSettings(settings) {
    setWindowTitle(QStringLiteral("File I/O Options"));
    setFixedSize(560, 420);
    platform::BuildDialogControls(
        *this,
        {{DialogControlKind::GroupBox, 0, "Wave Files", 12, 8, 536, 130},
         {DialogControlKind::RadioButton, kRamRadio, "RAM", 24, 32, 120, 24, true},
         {DialogControlKind::Text, 0, "Max Recording Time (Seconds)", 150, 34, 230, 22},
         {DialogControlKind::Edit, kMaxRecordingTimeEdit, "", 390, 30, 100, 26},
         {DialogControlKind::RadioButton, kHardDiskRadio, "Hard Disk", 24, 68, 120, 24},
         {DialogControlKind::Text, 0, "Max Recording Size (MB)", 150, 70, 230, 22},
         {DialogControlKind::Edit, kMaxRecordingSizeEdit, "", 390, 66, 100, 26},
         {DialogControlKind::CheckBox, kMakeBackupCheck, "Make Backup", 150, 102, 230, 24},
         {DialogControlKind::CheckBox, kIncludeCalibrationCheck, "Include Calibration Data in Wave file", 24, 148, 330,
          24},
         {DialogControlKind::CheckBox, kIncludeTimeStampCheck, "Include Time Stamp in Wave file", 24, 174, 330, 24},
         {DialogControlKind::CheckBox, kApplyTimeStampCheck, "Apply Time Stamp to Plots", 24, 200, 330, 24},
         {DialogControlKind::CheckBox, kIncludeMetadataCheck, "Include Metadata in Wave file", 24, 226, 330, 24},
         {DialogControlKind::CheckBox, kPromptMetadataCheck, "Prompt for Metadata when saving file", 24, 252, 330, 24},
         {DialogControlKind::CheckBox, kAutoReopenCheck, "Automatically reopen Wave file when program lauches", 24, 278,
          420, 24},
         {DialogControlKind::GroupBox, 0, "Real Time Mode", 12, 310, 536, 56},
         {DialogControlKind::CheckBox, kDataBufferingCheck, "Enable Data Buffering", 24, 332, 200, 24},
         {DialogControlKind::Text, 0, "Data Buffer Size (Seconds)", 234, 334, 200, 22},
         {DialogControlKind::Edit, kDataBufferSizeEdit, "", 438, 330, 96, 26},
         {DialogControlKind::Button, kHelpButton, "Help", 12, 380, 96, 30},
         {DialogControlKind::DefaultButton, kOkButton, "OK", 340, 380, 96, 30},
         {DialogControlKind::Button, kCancelButton, "Cancel", 452, 380, 96, 30}});
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    // OK is not tied to accept directly, because OnOK may have to keep the dialog open.
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpContext); });
    // toggled also reports changes made by code. One switch can send it from both buttons;
    // OnModeChanged reads the state afresh, so running twice does no harm.
    for (int id : {kRamRadio, kHardDiskRadio})
        connect(button(id), &QAbstractButton::toggled, this, [this] { OnModeChanged(); });
}

int CFileIOoptionsDlg::DoModal() {
    // Loading on each call drops edits left from an earlier, cancelled run of the same dialog
    // object.
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CFileIOoptionsDlg::OnInitDialog() {
    const FileIoSettings& s = *m_pSettings;
    // Any stored mode other than disk selects RAM.
    platform::SetControlChecked(*this, s.WaveFileMode == kWaveFileOnDisk ? kHardDiskRadio : kRamRadio, true);
    const std::pair<int, uint8_t> checks[] = {
        {kMakeBackupCheck, s.MakeBackup},
        {kIncludeCalibrationCheck, s.IncludeCalibrationData},
        {kIncludeTimeStampCheck, s.IncludeTimeStampData},
        {kApplyTimeStampCheck, s.ApplyTimeStampToPlots},
        {kIncludeMetadataCheck, s.IncludeMetadata},
        {kPromptMetadataCheck, s.PromptMetadataOnSave},
        {kAutoReopenCheck, s.AutoReopenOnLaunch},
        {kDataBufferingCheck, s.RealTimeWaveBufferEnableFlag},
    };
    for (const auto& [id, flag] : checks) platform::SetControlChecked(*this, id, flag != 0);
    platform::SetControlText(*this, kMaxRecordingTimeEdit, std::to_string(s.MaxRamRecordingTimeSecs));
    // The bytes are read as unsigned because a size of 2 GB or more is negative in the signed
    // field: -2147483648 stands for 2147483648 bytes. The division drops any part of a megabyte.
    platform::SetControlText(*this, kMaxRecordingSizeEdit,
                             std::to_string(uint32_t(s.MaxDiskRecordingSizeBytes) / kBytesPerRecordingMb));
    platform::SetControlText(*this, kDataBufferSizeEdit, std::to_string(s.RealTimeWaveBufferLengthSecs));
    // Called directly, since a radio button that was already in the right state sends no signal.
    OnModeChanged();
}

// Disabled fields keep their text, and OnOK still reads, checks and stores them.
void CFileIOoptionsDlg::OnModeChanged() {
    const bool ram = platform::IsControlChecked(*this, kRamRadio);
    if (QWidget* w = platform::FindControl(this, kMaxRecordingTimeEdit)) w->setEnabled(ram);
    if (QWidget* w = platform::FindControl(this, kMakeBackupCheck)) w->setEnabled(!ram);
    if (QWidget* w = platform::FindControl(this, kMaxRecordingSizeEdit)) w->setEnabled(!ram);
}

void CFileIOoptionsDlg::OnOK() {
    // Starting from the current settings keeps any value that has no control here.
    FileIoSettings s = *m_pSettings;
    s.WaveFileMode = platform::IsControlChecked(*this, kRamRadio) ? kWaveFileInRam : kWaveFileOnDisk;
    s.MakeBackup = platform::IsControlChecked(*this, kMakeBackupCheck);
    s.IncludeCalibrationData = platform::IsControlChecked(*this, kIncludeCalibrationCheck);
    s.RealTimeWaveBufferEnableFlag = platform::IsControlChecked(*this, kDataBufferingCheck);
    s.AutoReopenOnLaunch = platform::IsControlChecked(*this, kAutoReopenCheck);
    const int32_t ramSecs = Clamp32(ReadNumber(*this, kMaxRecordingTimeEdit));
    const int32_t diskMb = Clamp32(ReadNumber(*this, kMaxRecordingSizeEdit));
    const int32_t bufferSecs = Clamp32(ReadNumber(*this, kDataBufferSizeEdit));
    // Both limits are checked whichever mode is chosen.
    const std::string refusal = CheckFileIoLimits(bufferSecs, ramSecs, diskMb);
    // An empty text means all three numbers are allowed. Otherwise the dialog stays open with the
    // entries as typed.
    if (!refusal.empty()) {
        platform::ShowMessageBox(refusal, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return;
    }
    s.MaxRamRecordingTimeSecs = ramSecs;
    s.RealTimeWaveBufferLengthSecs = bufferSecs;
    // The reverse of the conversion in OnInitDialog: multiplied as unsigned, then kept in the
    // signed field, where a large size may look negative.
    s.MaxDiskRecordingSizeBytes = int32_t(uint32_t(diskMb) * kBytesPerRecordingMb);
    s.IncludeTimeStampData = platform::IsControlChecked(*this, kIncludeTimeStampCheck);
    s.ApplyTimeStampToPlots = platform::IsControlChecked(*this, kApplyTimeStampCheck);
    s.IncludeMetadata = platform::IsControlChecked(*this, kIncludeMetadataCheck);
    s.PromptMetadataOnSave = platform::IsControlChecked(*this, kPromptMetadataCheck);
    *m_pSettings = s;
    // Last, so the new settings are in place when the modal run ends.
    accept();
}
