/*
 * Binds one channel's user-defined group to a small form. Opening fills the controls from the
 * group, OK writes them back, and Pick updates group and edit together. All three go through the
 * settings pointer without a test, so it must be non-null and outlive their use.
 */
#include "audio/CUserWaveDialog.h"

#include <QAbstractButton>
#include <utility>

#include "audio/WaveformDialogForms.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FixedText.h"
#include "platform/ui/ModalDialog.h"

namespace {
using K = platform::DialogControlKind;
using I = UserWaveIds;
}  // namespace

CUserWaveDialog::CUserWaveDialog(UserDefinedSettings* settings, std::string waveFolder, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "User Defined Signal", I::kHelpContext, 480, 112,
                       {
                           {K::GroupBox, 0, "Wave File to use as waveform source", 10, 8, 460, 96},
                           {K::Button, I::kPick, "Pick...", 24, 34, 80, 26},
                           {K::Edit, I::kFileName, "", 112, 36, 344, 22},
                           {K::CheckBox, I::kRepeat, "Repeat waveform continuously", 24, 72, 300, 20},
                       },
                       parent),
      m_pSettings(settings),
      m_WaveFolder(std::move(waveFolder)) {
    // Connected only if the lookup by id finds the button; `this` as context ends the connection
    // with the dialog.
    if (auto* pick = platform::FindControl<QAbstractButton>(this, I::kPick))
        connect(pick, &QAbstractButton::clicked, this, [this] { OnPick(); });
}

void CUserWaveDialog::OnInitDialog() { ShowForm(WaveformDialogForms::FillUserWave(*m_pSettings)); }

void CUserWaveDialog::OnOK() { FinishOK(WaveformDialogForms::StoreUserWave(ReadForm(), *m_pSettings)); }

void CUserWaveDialog::OnPick() {
    platform::FileDialogRequest request;
    request.title = "Open Wave File";
    request.filter = "Wave Files (*.wav)";
    request.initialName = "*.wav";
    request.defaultExtension = "wav";
    request.initialFolder = m_WaveFolder;
    const std::string path = platform::AskOpenFileName(request);
    // An empty path leaves group and edit unchanged.
    if (path.empty()) return;
    SetFixedText(m_pSettings->WaveFileName, path);
    // Reads the name back from the fixed 260-byte field instead of showing `path`, so the edit
    // displays what the group holds.
    platform::SetControlText(*this, I::kFileName, std::string(FixedText(m_pSettings->WaveFileName)));
}
