/*
 * Runs the macro options dialog over its own copy of the options. DoModal fills the controls from
 * m_Options, the user's edits and "Defaults" then change the controls alone, and OK reads them
 * back into m_Options before accepting, so Cancel leaves the options as they were. The quick-run
 * rows are found by computed control ids, and their enabled state follows the check box.
 * m_BrowsedFolder is kept apart from the options: a picked output file moves it at once, whichever
 * way the dialog is closed.
 */
#include "automation/CMacroOptionsDialog.h"

#include <QAbstractButton>

#include "platform/core/FileDialogService.h"
#include "platform/core/FixedText.h"
#include "platform/core/HelpService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "wavedata/SharedUtilities.h"

using platform::DialogControlKind;

namespace {

// Row tops run from 282 to 282 + 28 * 5 = 422; the last row's edits, 24 high, end at 446, inside
// the "Quick Run Buttons" box, which ends at 196 + 264 = 460. A further row would not fit without
// a larger box.
constexpr int kRowTop = 282;
constexpr int kRowStep = 28;
const char* const kRowNames[kMacroButtons] = {"1.", "2.", "3.", "4.", "5.", "6."};

// File edits and their "Pick..." buttons alternate, so the step is 2: row 2 has its edit at 2237 +
// 4 = 2241 and its button at 2242. The label edits have ids of their own without gaps, so row 5 is
// 1141 + 5 = 1146.
int FileEdit(int row) { return CMacroOptionsDialog::kFirstFileEdit + 2 * row; }
int FilePick(int row) { return FileEdit(row) + 1; }
int LabelEdit(int row) { return CMacroOptionsDialog::kFirstLabelEdit + row; }

}  // namespace

CMacroOptionsDialog::CMacroOptionsDialog(const MacroOptions& options, const std::string& browsedFolder, QWidget* parent)
    : QDialog(parent), m_Options(options), m_BrowsedFolder(browsedFolder) {
    setObjectName(QStringLiteral("Macro Command Processor Options"));
    setWindowTitle(QStringLiteral("Macro Command Processor Options"));
    setFixedSize(520, 510);
    platform::BuildDialogControls(
        *this, {{DialogControlKind::GroupBox, 0, "Output Filename", 10, 8, 500, 56},
                {DialogControlKind::Edit, kOutputEdit, "", 22, 30, 388, 24},
                {DialogControlKind::Button, kOutputPick, "Pick...", 418, 30, 84, 24},
                {DialogControlKind::GroupBox, 0, "Output File Viewer Program", 10, 72, 500, 56},
                {DialogControlKind::Edit, kViewerEdit, "", 22, 94, 388, 24},
                {DialogControlKind::Button, kViewerPick, "Pick...", 418, 94, 84, 24},
                {DialogControlKind::GroupBox, 0, "Output File Mode", 10, 136, 500, 52},
                {DialogControlKind::RadioButton, kOverwriteRadio, "&Overwrite", 22, 158, 140, 22, true},
                {DialogControlKind::RadioButton, kAppendRadio, "&Append", 180, 158, 140, 22},
                {DialogControlKind::GroupBox, 0, "Quick Run Buttons", 10, 196, 500, 264},
                {DialogControlKind::CheckBox, kShowBarCheck, "Show quick run button toolbar", 22, 218, 300, 22},
                {DialogControlKind::Text, 0, "Button Label", 46, 254, 120, 20},
                {DialogControlKind::Text, 0, "Macro File to Run", 176, 254, 200, 20},
                {DialogControlKind::DefaultButton, kOkButton, "OK", 18, 470, 80, 28},
                {DialogControlKind::Button, kCancelButton, "Cancel", 108, 470, 80, 28},
                {DialogControlKind::Button, kDefaultsButton, "Defaults", 336, 470, 80, 28},
                {DialogControlKind::Button, kHelpButton, "Help", 426, 470, 80, 28}});
    for (int row = 0; row < kMacroButtons; ++row) {
        const int y = kRowTop + kRowStep * row;
        platform::BuildDialogControls(*this, {{DialogControlKind::Text, 0, kRowNames[row], 22, y + 3, 22, 20},
                                              {DialogControlKind::Edit, LabelEdit(row), "", 46, y, 120, 24},
                                              {DialogControlKind::Edit, FileEdit(row), "", 176, y, 234, 24},
                                              {DialogControlKind::Button, FilePick(row), "Pick...", 418, y, 84, 24}});
    }
    // Looks the buttons up by id, so the connections have to come after both BuildDialogControls
    // steps.
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    // The controls are read before accept(), so Options() already holds the new values when
    // DoModal returns.
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] {
        ReadControls();
        accept();
    });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kDefaultsButton), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpTopic); });
    connect(button(kOutputPick), &QAbstractButton::clicked, this, [this] { PickOutputFile(); });
    connect(button(kViewerPick), &QAbstractButton::clicked, this, [this] { PickViewer(); });
    // clicked comes from a user's click and not from setChecked(), which is why FillControls and
    // OnDefaults call EnableQuickRunRows themselves.
    connect(button(kShowBarCheck), &QAbstractButton::clicked, this, [this] { EnableQuickRunRows(); });
    // row is captured by value, so each button keeps its own row after the loop has ended.
    for (int row = 0; row < kMacroButtons; ++row)
        connect(button(FilePick(row)), &QAbstractButton::clicked, this, [this, row] { PickMacroFile(row); });
}

int CMacroOptionsDialog::DoModal() {
    FillControls();
    return platform::RunModalDialog(*this);
}

void CMacroOptionsDialog::FillControls() {
    platform::SetControlText(*this, kOutputEdit, m_Options.OutputFilename);
    platform::SetControlText(*this, kViewerEdit, m_Options.OutputViewerProgram);
    // Just the value 1 selects Overwrite; anything else shows as Append. A stored 2, for example,
    // shows Append and becomes 0 when OK reads the controls.
    platform::SetControlChecked(*this, kOverwriteRadio, m_Options.OverwriteFlag == 1);
    platform::SetControlChecked(*this, kAppendRadio, m_Options.OverwriteFlag != 1);
    platform::SetControlChecked(*this, kShowBarCheck, m_Options.ShowUserBtnToolbar != 0);
    for (int row = 0; row < kMacroButtons; ++row) {
        platform::SetControlText(*this, LabelEdit(row), m_Options.BtnLabel[row]);
        platform::SetControlText(*this, FileEdit(row), m_Options.BtnFilename[row]);
    }
    // Comes after the check box has been set, since the rows take their state from the control and
    // not from m_Options.
    EnableQuickRunRows();
}

void CMacroOptionsDialog::ReadControls() {
    SetFixedText(m_Options.OutputFilename, platform::GetControlText(*this, kOutputEdit));
    SetFixedText(m_Options.OutputViewerProgram, platform::GetControlText(*this, kViewerEdit));
    m_Options.OverwriteFlag = platform::IsControlChecked(*this, kOverwriteRadio) ? 1 : 0;
    // Any non-zero flag ticked the box, so a value such as 5 comes back as 1.
    m_Options.ShowUserBtnToolbar = platform::IsControlChecked(*this, kShowBarCheck) ? 1 : 0;
    // Rows are read even while they are disabled, so turning the toolbar off does not lose their
    // labels and files.
    for (int row = 0; row < kMacroButtons; ++row) {
        SetFixedText(m_Options.BtnLabel[row], platform::GetControlText(*this, LabelEdit(row)));
        SetFixedText(m_Options.BtnFilename[row], platform::GetControlText(*this, FileEdit(row)));
    }
}

// Changes the controls and not m_Options, so the defaults take effect with OK and Cancel still
// drops them.
void CMacroOptionsDialog::OnDefaults() {
    const MacroOptions defaults = MacroOptions::Defaults();
    platform::SetControlChecked(*this, kOverwriteRadio, true);
    platform::SetControlChecked(*this, kAppendRadio, false);
    // The folder is the current m_BrowsedFolder, so after an output file has been picked the
    // default name lies in that file's folder and not in the one the dialog was opened with.
    platform::SetControlText(*this, kOutputEdit, m_BrowsedFolder + "/macro_output.txt");
    platform::SetControlText(*this, kViewerEdit, defaults.OutputViewerProgram);
    platform::SetControlChecked(*this, kShowBarCheck, false);
    for (int row = 0; row < kMacroButtons; ++row)
        platform::SetControlText(*this, LabelEdit(row), defaults.BtnLabel[row]);
    // The box has just been cleared by code, so the rows must be disabled here.
    EnableQuickRunRows();
}

// Reads the check box itself, so call it after each change to the box. Disabling a control leaves
// its text in place, and ticking the box again brings the same rows back.
void CMacroOptionsDialog::EnableQuickRunRows() {
    const bool on = platform::IsControlChecked(*this, kShowBarCheck);
    for (int row = 0; row < kMacroButtons; ++row)
        for (int id : {LabelEdit(row), FileEdit(row), FilePick(row)})
            if (QWidget* control = platform::FindControl(this, id)) control->setEnabled(on);
}

void CMacroOptionsDialog::PickOutputFile() {
    platform::FileDialogRequest request;
    request.title = "Select Macro Output File";
    request.filter = "Text Files (*.txt)";
    request.initialName = "*.txt";
    request.defaultExtension = "txt";
    request.initialFolder = m_BrowsedFolder;
    const std::string path = platform::AskSaveFileName(request);
    // An empty path means no file was chosen; both the edit and the browsed folder stay as they
    // are.
    if (path.empty()) return;
    platform::SetControlText(*this, kOutputEdit, path);
    // The next output or macro file dialog starts here, and OnDefaults builds its file name from
    // it.
    m_BrowsedFolder = ExtractFolder(path);
}

// A program is not looked for among the macro files, so the request names no starting folder and
// the choice leaves m_BrowsedFolder alone.
void CMacroOptionsDialog::PickViewer() {
    platform::FileDialogRequest request;
    request.title = "Select Text Viewer Program";
    request.filter = "Programs (*)";
    request.initialName = "*";
    const std::string path = platform::AskOpenFileName(request);
    if (!path.empty()) platform::SetControlText(*this, kViewerEdit, path);
}

// Starts in m_BrowsedFolder but does not move it, so picking macro files from elsewhere changes
// neither the next dialog's start nor the default output name.
void CMacroOptionsDialog::PickMacroFile(int row) {
    platform::FileDialogRequest request;
    request.title = "Select Macro File";
    request.filter = "Macro Command Files (*.mac)";
    request.initialName = "*.mac";
    request.defaultExtension = "mac";
    request.initialFolder = m_BrowsedFolder;
    const std::string path = platform::AskOpenFileName(request);
    if (!path.empty()) platform::SetControlText(*this, FileEdit(row), path);
}
