#pragma once
// CMacroOptionsDialog: dialog 184, "Macro Command Processor Options", over a copy of
// MacroOptions: the output file and its viewer program, whether a run overwrites or appends,
// and the quick-run bar with its six labels and macro files. The "Pick..." buttons browse for
// the files; "Defaults" resets everything but the six macro files. GUI thread only.
#include <QDialog>
#include <string>

#include "automation/MacroOptions.h"

class CMacroOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 184;
    static constexpr int kHelpTopic = 640;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kDefaultsButton = 1002,
        kOverwriteRadio = 2030,
        kAppendRadio = 2031,
        kOutputPick = 2229,
        kOutputEdit = 2230,
        kViewerPick = 2231,
        kViewerEdit = 2232,
        kShowBarCheck = 2235,
        kFirstLabelEdit = 1141,  // 1141 to 1146
        kFirstFileEdit = 2237,   // 2237, 2239, ... 2247; each row's "Pick..." is one above
    };

    // `browsedFolder`: the last-browsed macro folder, where the dialogs start.
    CMacroOptionsDialog(const MacroOptions& options, const std::string& browsedFolder, QWidget* parent);

    // Fills the controls from the copy, then runs the dialog modally (platform::RunModalDialog).
    int DoModal();
    const MacroOptions& Options() const { return m_Options; }
    const std::string& BrowsedFolder() const { return m_BrowsedFolder; }

    void FillControls();
    void ReadControls();
    void OnDefaults();
    // The twelve row edits and six row "Pick..." buttons follow the check box.
    void EnableQuickRunRows();

private:
    void PickOutputFile();
    void PickViewer();
    void PickMacroFile(int row);

    MacroOptions m_Options;
    std::string m_BrowsedFolder;
};
