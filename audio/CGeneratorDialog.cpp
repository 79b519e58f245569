/*
 * Builds the common frame of the generator dialogs and runs them modally. A derived class passes
 * its control table to the constructor; DoModal then calls its OnInitDialog to load the controls,
 * and a click on OK calls its OnOK, which reports through FinishOK.
 */
#include "audio/CGeneratorDialog.h"

#include <QAbstractButton>

#include "audio/WaveformDialogForms.h"
#include "platform/core/HelpService.h"
#include "platform/ui/DialogFormControls.h"
#include "platform/ui/ModalDialog.h"

CGeneratorDialog::CGeneratorDialog(int dialogId, const char* title, int helpContext, int width, int height,
                                   std::initializer_list<platform::DialogControl> controls, QWidget* parent)
    : QDialog(parent), m_DialogId(dialogId), m_HelpContext(helpContext) {
    setWindowTitle(QString::fromUtf8(title));
    setFixedSize(width, height + kButtonRowHeight);
    platform::BuildDialogControls(*this, controls);
    using platform::DialogControlKind;
    constexpr int kButtonWidth = 80, kButtonHeight = 26, kGap = 10;
    // Help takes the rightmost place and shifts the other two by 90. For a width of 380, OK,
    // Cancel and Help start at 110, 200 and 290; without Help, OK and Cancel start at 200 and 290.
    const int help = helpContext != 0 ? kButtonWidth + kGap : 0;
    const int right = width - kGap;
    platform::BuildDialogControls(*this, {{DialogControlKind::DefaultButton, GeneratorDialogIds::kOk, "OK",
                                           right - help - 2 * kButtonWidth - kGap, height, kButtonWidth, kButtonHeight},
                                          {DialogControlKind::Button, GeneratorDialogIds::kCancel, "Cancel",
                                           right - help - kButtonWidth, height, kButtonWidth, kButtonHeight}});
    if (helpContext != 0)
        platform::BuildDialogControls(*this, {{DialogControlKind::Button, GeneratorDialogIds::kHelp, "Help",
                                               right - kButtonWidth, height, kButtonWidth, kButtonHeight}});
    // The lambda calls the virtual OnOK at click time, when the derived object is complete.
    if (auto* ok = platform::FindControl<QAbstractButton>(this, GeneratorDialogIds::kOk))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = platform::FindControl<QAbstractButton>(this, GeneratorDialogIds::kCancel))
        connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Finds nothing when the help context is 0, as no Help button was built.
    if (auto* help = platform::FindControl<QAbstractButton>(this, GeneratorDialogIds::kHelp))
        connect(help, &QAbstractButton::clicked, this, [this] { platform::ShowHelpTopic(m_HelpContext); });
}

int CGeneratorDialog::DoModal() {
    // Called here and not in the constructor, where the derived override could not yet be reached.
    // It also reloads the controls on each run.
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

DialogForm CGeneratorDialog::ReadForm() const { return ReadDialogForm(*this); }

void CGeneratorDialog::ShowForm(const DialogForm& form) { ShowDialogForm(*this, form); }

// The string is the only success signal, so a check that fails must return a non-empty message or
// the dialog closes as accepted.
void CGeneratorDialog::FinishOK(const std::string& failure, platform::MessageBoxIcon icon) {
    if (failure.empty()) {
        accept();
        return;
    }
    platform::ShowMessageBox(failure, platform::kProductTitle, icon);
}
