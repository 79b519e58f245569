/*
 * Edits the settings shared by both logging channels, along with each channel's log file name.
 * ShowRecord fills the controls from the record, UpdateEnabledControls applies the rules of the
 * chosen filename format, and Validate takes the controls back and checks the names. Between those
 * two the record isn't touched: picking a file or restoring defaults alters only what is shown.
 * The folder used by the file picker lives with the caller, so it is updated at once, whether or
 * not the page is accepted.
 */
#include "automation/CDataLogFileOptionsDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "automation/DataLogSheetRules.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "wavedata/SharedUtilities.h"

namespace {

using platform::DialogControlKind;

constexpr int kPathLength = 259;  // the record's 260 characters with the end mark

}  // namespace

// Neither pointer is owned; the record and the folder string must both outlive the page.
CDataLogFileOptionsDlg::CDataLogFileOptionsDlg(DataLogSettings* record, bool twoChannels, std::string* textFolder)
    : platform::PropertyPage("File Options"),
      m_pRecord(record),
      m_bTwoChannels(twoChannels),
      m_pTextFolder(textFolder) {}

void CDataLogFileOptionsDlg::OnInitDialog() {
    setMinimumSize(430, 362);
    platform::BuildDialogControls(
        *this, {{DialogControlKind::CheckBox, kEnableBox, "Enable Logging", 12, 10, 200, 22},
                {DialogControlKind::GroupBox, 0, "File Options", 8, 40, 414, 196},
                {DialogControlKind::Text, 0, "Filename Format", 20, 64, 110, 18},
                {DialogControlKind::DropList, kFormatList, "", 134, 60, 276, 24},
                {DialogControlKind::Text, 0, "Left", 20, 98, 40, 18},
                {DialogControlKind::Edit, kLeftNameEdit, "", 64, 94, 250, 24},
                {DialogControlKind::Button, kLeftPickButton, "Pick...", 322, 94, 88, 24},
                {DialogControlKind::Text, 0, "Right", 20, 130, 40, 18},
                {DialogControlKind::Edit, kRightNameEdit, "", 64, 126, 250, 24},
                {DialogControlKind::Button, kRightPickButton, "Pick...", 322, 126, 88, 24},
                {DialogControlKind::RadioButton, kOverwriteRadio, "Overwrite Existing File", 20, 164, 250, 22, true},
                {DialogControlKind::RadioButton, kAppendRadio, "Append to Existing File", 20, 192, 250, 22},
                {DialogControlKind::GroupBox, 0, "Format Options", 8, 244, 414, 74},
                {DialogControlKind::CheckBox, kTimeStampBox, "Include Time Stamp in first column", 20, 264, 260, 22},
                {DialogControlKind::CheckBox, kHeaderBox, "Include Header on first row", 20, 290, 260, 22},
                {DialogControlKind::Text, 0, "Viewer Program", 12, 332, 110, 18},
                {DialogControlKind::Edit, kViewerEdit, "", 126, 328, 296, 24}});
    // The numbers 0 to 2 are the values stored in FilenameFormat. The list is filled before its
    // change signal is connected below, so filling it doesn't run UpdateEnabledControls.
    platform::FillDropList(
        *this, kFormatList,
        {{"Channel_Name.txt", 0}, {"Channel_Name_Date_Time.txt", 1}, {"User Specified (enter below)", 2}});
    // Limiting the input keeps a typed path from growing longer than the record's fixed arrays can
    // hold.
    for (int id : {kLeftNameEdit, kRightNameEdit, kViewerEdit})
        if (auto* edit = platform::FindControl<QLineEdit>(this, id)) edit->setMaxLength(kPathLength);
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kEnableBox), &QAbstractButton::clicked, this, [this] { UpdateEnabledControls(); });
    // Unlike `clicked`, this signal also fires when code changes the selection, so ShowRecord and
    // ResetToDefaults can set off UpdateEnabledControls halfway through their work.
    connect(platform::FindControl<QComboBox>(this, kFormatList), &QComboBox::currentIndexChanged, this,
            [this] { UpdateEnabledControls(); });
    connect(button(kLeftPickButton), &QAbstractButton::clicked, this, [this] { Pick(kLeftNameEdit); });
    connect(button(kRightPickButton), &QAbstractButton::clicked, this, [this] { Pick(kRightNameEdit); });
    ShowRecord();
}

void CDataLogFileOptionsDlg::ShowRecord() {
    const DataLogSettings& r = *m_pRecord;
    platform::SetControlChecked(*this, kEnableBox, r.Enable != 0);
    platform::SelectDropListData(*this, kFormatList, r.FilenameFormat);
    platform::SetControlText(*this, kLeftNameEdit, std::string(FixedText(r.Channels[0].LogFileName)));
    platform::SetControlText(*this, kRightNameEdit, std::string(FixedText(r.Channels[1].LogFileName)));
    // The two radio buttons are set as opposites from one flag, so exactly one is on whatever
    // nonzero value the flag holds.
    platform::SetControlChecked(*this, kOverwriteRadio, r.OverwriteFlag != 0);
    platform::SetControlChecked(*this, kAppendRadio, r.OverwriteFlag == 0);
    platform::SetControlChecked(*this, kTimeStampBox, r.IncludeTimeStampFlag != 0);
    platform::SetControlChecked(*this, kHeaderBox, r.IncludeHeaderFlag != 0);
    platform::SetControlText(*this, kViewerEdit, std::string(FixedText(r.LogViewerProgram)));
    // A last pass after all values are shown: where the format allows no choice, it sets Overwrite
    // again even if the record's flag had just selected Append.
    UpdateEnabledControls();
}

void CDataLogFileOptionsDlg::ResetToDefaults() {
    // Before OnInitDialog there are no controls to set, so a page that was never opened ignores
    // the reset.
    if (!IsInitialised()) return;
    // Only controls change here; the record follows when Validate runs. The "Enable Logging" box
    // and both file names are left as the user has them.
    platform::SetControlChecked(*this, kOverwriteRadio, true);
    platform::SetControlChecked(*this, kAppendRadio, false);
    platform::SetControlChecked(*this, kTimeStampBox, true);
    platform::SetControlChecked(*this, kHeaderBox, true);
    platform::SelectDropListData(*this, kFormatList, 0);
    platform::SetControlText(*this, kViewerEdit, "Notepad.exe");
    UpdateEnabledControls();
}

void CDataLogFileOptionsDlg::UpdateEnabledControls() {
    const int format = platform::GetDropListSelection(*this, kFormatList);
    const DataLogFileEnabling enabling = DataLogFileEnablingFor(format);
    // The forced choice is one-way: going from Append to a format without a choice and back again
    // leaves Overwrite selected, because the former choice isn't remembered.
    if (!enabling.overwriteChoice) {
        platform::SetControlChecked(*this, kOverwriteRadio, true);
        platform::SetControlChecked(*this, kAppendRadio, false);
    }
    for (int id : {kOverwriteRadio, kAppendRadio})
        if (QWidget* control = platform::FindControl(this, id)) control->setEnabled(enabling.overwriteChoice);
    // Names that the format doesn't use are greyed but not cleared, so they are there again when
    // the user returns to a format that needs them.
    for (int id : {kLeftNameEdit, kLeftPickButton, kRightNameEdit, kRightPickButton})
        if (QWidget* control = platform::FindControl(this, id)) control->setEnabled(enabling.fileNames);
}

void CDataLogFileOptionsDlg::Pick(int editId) {
    platform::FileDialogRequest request;
    request.title = "Select Data Logging File";
    request.filter = "Data Logging Files (*.txt)";
    request.initialName = "*.txt";
    request.defaultExtension = "txt";
    // Both Pick buttons start in the same folder, the one the last chosen file came from.
    request.initialFolder = *m_pTextFolder;
    const std::string chosen = platform::AskOpenFileName(request);
    // An empty result means no file was chosen; the name field and the remembered folder then stay
    // unchanged.
    if (chosen.empty()) return;
    platform::SetControlText(*this, editId, chosen);
    *m_pTextFolder = ExtractFolder(chosen);
}

bool CDataLogFileOptionsDlg::Validate() {
    if (!IsInitialised()) return true;
    DataLogSettings& r = *m_pRecord;
    // The general options are stored before the names are checked, so a false return leaves them
    // in the record while both LogFileName fields keep their earlier text.
    r.Enable = platform::IsControlChecked(*this, kEnableBox) ? 1 : 0;
    r.OverwriteFlag = platform::IsControlChecked(*this, kOverwriteRadio) ? 1 : 0;
    r.IncludeTimeStampFlag = platform::IsControlChecked(*this, kTimeStampBox) ? 1 : 0;
    r.IncludeHeaderFlag = platform::IsControlChecked(*this, kHeaderBox) ? 1 : 0;
    SetFixedText(r.LogViewerProgram, platform::GetControlText(*this, kViewerEdit));
    const int format = platform::GetDropListSelection(*this, kFormatList);
    // A negative value means no selection, and the stored format is kept; the checks below use the
    // record's format for that reason.
    if (format >= 0) r.FilenameFormat = format;
    // Format 1, the name with date and time, is always stored with overwrite on, whatever the
    // radio buttons show.
    if (r.FilenameFormat == 1) r.OverwriteFlag = 1;
    const std::string left = platform::GetControlText(*this, kLeftNameEdit);
    const std::string right = platform::GetControlText(*this, kRightNameEdit);
    // The rules depend on the format and on whether two channels are in use; a returned message
    // means the names are refused, and its text is shown to the user.
    if (const auto message = CheckDataLogFileNames(r.FilenameFormat, left, right, m_bTwoChannels)) {
        platform::ShowMessageBox(*message, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return false;
    }
    // Reached only after the check has passed, so both names go into the record together or not at
    // all.
    SetFixedText(r.Channels[0].LogFileName, left);
    SetFixedText(r.Channels[1].LogFileName, right);
    return true;
}
