#pragma once
// The base of the signal generator's modal dialogs: a fixed-size QDialog titled as the dialog it
// is, with its controls built from a template table (platform/ui/DialogTemplate.h) and a row of
// buttons under them: OK (1, the default button) that runs the dialog's OnOK, Cancel (2) and,
// for a dialog with a help topic, Help (1001), which asks for the topic.
// The pure halves of the dialogs (WaveformDialogForms, TonesDialogForm, OutputLevelForm) fill
// and check DialogForms; this base moves them to and from the controls. GUI thread only.
#include <QDialog>
#include <initializer_list>
#include <string>

#include "platform/core/DialogForm.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"

class CGeneratorDialog : public QDialog {
    Q_OBJECT
public:
    // OnInitDialog, then the dialog modally (platform::RunModalDialog): QDialog::Accepted
    // after OK.
    int DoModal();
    virtual void OnInitDialog() = 0;
    // Checks and stores; ends the dialog with OK only when every check passed.
    virtual void OnOK() = 0;

    int DialogId() const { return m_DialogId; }
    int HelpContext() const { return m_HelpContext; }

    // Every control with an id into a form, and a form into its controls.
    DialogForm ReadForm() const;
    void ShowForm(const DialogForm& form);

protected:
    // The controls lie in a client area of width x height pixels; the button row follows at
    // y = height, right-aligned, and makes the dialog kButtonRowHeight taller. A help context of
    // 0 leaves Help out.
    CGeneratorDialog(int dialogId, const char* title, int helpContext, int width, int height,
                     std::initializer_list<platform::DialogControl> controls, QWidget* parent);

    static constexpr int kButtonRowHeight = 36;

    // A check's result: "" ends the dialog with OK; a message is shown (program title, the icon
    // given) and the dialog stays open with what the user typed.
    void FinishOK(const std::string& failure, platform::MessageBoxIcon icon = platform::MessageBoxIcon::Error);

private:
    int m_DialogId;
    int m_HelpContext;
};
