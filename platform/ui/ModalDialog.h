#pragma once
// Running the program's own dialogs modally, and finding their controls by the dialog ids they
// carry. The program runs a dialog with QDialog::exec; a test installs a script that gets the
// initialised dialog instead, fills and presses its controls by id and gives the result, so no
// test waits on a window. GUI thread only.
#include <QDialog>
#include <QWidget>
#include <functional>

namespace platform {

// The result of a dialog run by a script: usually dialog.result() after pressing a button.
using ModalDialogScript = std::function<int(QDialog& dialog)>;

// Runs `dialog` (already initialised) modally and gives its result (QDialog::Accepted or
// Rejected). Without a QApplication the dialog is rejected at once.
int RunModalDialog(QDialog& dialog);

// Installs the script that answers every dialog from now on (empty: dialogs run on screen
// again); returns the previous one.
ModalDialogScript SetModalDialogScript(ModalDialogScript script);

// The dialog id of a control, as the "controlId" property; 0 when it has none.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);

// The control of `dialog` (or any descendant) with the id; nullptr when there is none or it is
// not a T.
QWidget* FindControl(const QWidget* dialog, int id);
template <class T>
T* FindControl(const QWidget* dialog, int id) {
    return qobject_cast<T*>(FindControl(dialog, id));
}

}  // namespace platform
