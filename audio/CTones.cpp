/*
 * Edits a set of ten tones and a dithering flag, and exchanges them with multitone files. The
 * values live in two places, the controls and the caller's copy behind m_pTones. OnInitDialog
 * carries them from the copy to the controls, and Validate carries them back if they pass. Load
 * and Defaults change the copy and then show it again, while Save and OK validate first, so that
 * they work on what the user sees.
 */
#include "audio/CTones.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <string>

#include "audio/MultitoneKeys.h"
#include "audio/TonesDialogForm.h"
#include "audio/TonesFile.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/ModalDialog.h"
#include "wavedata/SharedUtilities.h"

namespace {
using K = platform::DialogControlKind;
using I = TonesIds;

// Load and Save share this request, so both filter on *.tones and start in the same folder. The
// paths are only read here; each caller stores the chosen folder itself once the user has picked a
// file.
platform::FileDialogRequest TonesFileDialog(const char* title, const DataPaths& paths) {
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = "Multitone configuration files (*.tones)";
    request.initialName = "*.tones";
    request.defaultExtension = "tones";
    request.initialFolder = GetFolder(paths, kConfigFolder);
    return request;
}

}  // namespace

// Row i (0 to 9) uses the ids kEnableFirst + i, kFrequencyFirst + i, kLevelFirst + i and
// kPhaseFirst + i, and its edits stand at 34 + 28 * i. Tone 10 is i = 9, so its edits are at 34 +
// 252 = 286, with the check box one pixel lower at 287. Keep ids and rows in step when changing
// the table.
CTones::CTones(MultitoneSettings* tones, int nyquist, DataPaths* workingPaths, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "Tone Settings", I::kHelpContext, 500, 396,
                       {
                           {K::Text, 0, "Frequency (Hz)", 110, 10, 116, 20},
                           {K::Text, 0, "Relative Power (dB)", 236, 10, 126, 20},
                           {K::Text, 0, "Phase (degrees)", 372, 10, 116, 20},
                           {K::CheckBox, I::kEnableFirst + 0, "Tone 1", 14, 35, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 0, "", 110, 34, 116, 22},
                           {K::Edit, I::kLevelFirst + 0, "", 236, 34, 116, 22},
                           {K::Edit, I::kPhaseFirst + 0, "", 372, 34, 116, 22},
                           {K::CheckBox, I::kEnableFirst + 1, "Tone 2", 14, 63, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 1, "", 110, 62, 116, 22},
                           {K::Edit, I::kLevelFirst + 1, "", 236, 62, 116, 22},
                           {K::Edit, I::kPhaseFirst + 1, "", 372, 62, 116, 22},
                           {K::CheckBox, I::kEnableFirst + 2, "Tone 3", 14, 91, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 2, "", 110, 90, 116, 22},
                           {K::Edit, I::kLevelFirst + 2, "", 236, 90, 116, 22},
                           {K::Edit, I::kPhaseFirst + 2, "", 372, 90, 116, 22},
                           {K::CheckBox, I::kEnableFirst + 3, "Tone 4", 14, 119, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 3, "", 110, 118, 116, 22},
                           {K::Edit, I::kLevelFirst + 3, "", 236, 118, 116, 22},
                           {K::Edit, I::kPhaseFirst + 3, "", 372, 118, 116, 22},
                           {K::CheckBox, I::kEnableFirst + 4, "Tone 5", 14, 147, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 4, "", 110, 146, 116, 22},
                           {K::Edit, I::kLevelFirst + 4, "", 236, 146, 116, 22},
                           {K::Edit, I::kPhaseFirst + 4, "", 372, 146, 116, 22},
                           {K::CheckBox, I::kEnableFirst + 5, "Tone 6", 14, 175, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 5, "", 110, 174, 116, 22},
                           {K::Edit, I::kLevelFirst + 5, "", 236, 174, 116, 22},
                           {K::Edit, I::kPhaseFirst + 5, "", 372, 174, 116, 22},
                           {K::CheckBox, I::kEnableFirst + 6, "Tone 7", 14, 203, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 6, "", 110, 202, 116, 22},
                           {K::Edit, I::kLevelFirst + 6, "", 236, 202, 116, 22},
                           {K::Edit, I::kPhaseFirst + 6, "", 372, 202, 116, 22},
                           {K::CheckBox, I::kEnableFirst + 7, "Tone 8", 14, 231, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 7, "", 110, 230, 116, 22},
                           {K::Edit, I::kLevelFirst + 7, "", 236, 230, 116, 22},
                           {K::Edit, I::kPhaseFirst + 7, "", 372, 230, 116, 22},
                           {K::CheckBox, I::kEnableFirst + 8, "Tone 9", 14, 259, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 8, "", 110, 258, 116, 22},
                           {K::Edit, I::kLevelFirst + 8, "", 236, 258, 116, 22},
                           {K::Edit, I::kPhaseFirst + 8, "", 372, 258, 116, 22},
                           {K::CheckBox, I::kEnableFirst + 9, "Tone 10", 14, 287, 90, 20},
                           {K::Edit, I::kFrequencyFirst + 9, "", 110, 286, 116, 22},
                           {K::Edit, I::kLevelFirst + 9, "", 236, 286, 116, 22},
                           {K::Edit, I::kPhaseFirst + 9, "", 372, 286, 116, 22},
                           {K::CheckBox, I::kDithering, "Apply Dithering", 14, 320, 200, 20},
                           {K::Button, I::kLoad, "&Load...", 14, 356, 90, 26},
                           {K::Button, I::kSave, "&Save...", 112, 356, 90, 26},
                           {K::Button, I::kDefaults, "Defaults", 210, 356, 90, 26},
                       },
                       parent),
      m_pTones(tones),
      m_Nyquist(nyquist),
      m_pWorkingPaths(workingPaths) {
    // Takes a member function pointer so that one lambda can wire the three buttons. A button that
    // is not found is skipped.
    auto connectButton = [this](int id, void (CTones::*handler)()) {
        if (auto* button = platform::FindControl<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    connectButton(I::kLoad, &CTones::OnLoad);
    connectButton(I::kSave, &CTones::OnSave);
    connectButton(I::kDefaults, &CTones::OnDefaults);
}

// Also called by OnDefaults and OnLoad to show the changed copy, which replaces whatever was typed
// in the controls.
void CTones::OnInitDialog() { ShowForm(TonesDialogForm::Fill(*m_pTones)); }

bool CTones::Validate() {
    // The form code receives the copy to write to as well as the controls, so a successful check
    // also updates *m_pTones. Callers can use the copy straight afterwards.
    const ToneValidation result = TonesDialogForm::Validate(ReadForm(), m_Nyquist, *m_pTones);
    if (result.Ok()) return true;
    // The validation result picks the title of its own message: the application's name or the
    // product title.
    const std::string title =
        result.applicationTitle ? QCoreApplication::applicationName().toStdString() : platform::kProductTitle;
    platform::ShowMessageBox(result.message, title, platform::MessageBoxIcon::Error);
    return false;
}

// Calls accept() directly, without the FinishOK step of the simpler waveform dialogs, because
// Validate has already stored the values or shown the message. On failure the dialog stays open
// for correction.
void CTones::OnOK() {
    if (Validate()) accept();
}

void CTones::OnDefaults() {
    *m_pTones = DefaultMultitoneSettings();
    // The controls still show the old tones until this call. Without it the next Validate would
    // read them and overwrite the defaults in the copy.
    OnInitDialog();
}

void CTones::OnLoad() {
    platform::FileDialogRequest request = TonesFileDialog("Open Multitone signal configuration file", *m_pWorkingPaths);
    const std::string path = platform::AskOpenFileName(request);
    // An empty path means that no file was chosen; the copy, the controls and the remembered
    // folder stay as they are.
    if (path.empty()) return;
    // The folder is remembered before the file is read, so the next Load or Save starts there
    // whatever the file holds.
    SetFolder(*m_pWorkingPaths, kConfigFolder, ExtractFolder(path));
    LoadTonesFile(path, m_pTones);
    OnInitDialog();
}

void CTones::OnSave() {
    // Checked before a file name is asked for, so bad values never reach the file dialog. The copy
    // keeps the checked values even if the user then cancels the file dialog.
    if (!Validate()) return;
    platform::FileDialogRequest request = TonesFileDialog("Save Multitone signal configuration file", *m_pWorkingPaths);
    // Set for saving only: choosing an existing file should ask before it is replaced.
    request.promptOverwrite = true;
    const std::string path = platform::AskSaveFileName(request);
    if (path.empty()) return;
    SetFolder(*m_pWorkingPaths, kConfigFolder, ExtractFolder(path));
    // The file is replaced only when it is written whole; a failure is reported, not lost.
    if (!SaveTonesFile(path, *m_pTones))
        platform::ShowErrorMessage("The multitone file \"" + path + "\" could not be written.");
}
