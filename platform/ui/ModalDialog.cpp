/*
 * Sends a modal dialog to the installed script or else to Qt's own event loop, and finds controls
 * by an id kept as a dynamic property.
 */
#include "platform/ui/ModalDialog.h"

#include <QApplication>
#include <QVariant>

#include "platform/core/RemoteCallScope.h"
#include "platform/core/TerminationSignals.h"

namespace platform {
namespace {

constexpr const char* kControlIdProperty = "controlId";
ModalDialogScript g_script;

}  // namespace

int RunModalDialog(QDialog& dialog) {
    // Tested first, so a script answers even without a QApplication or once an end is requested.
    if (g_script) return g_script(dialog);
    // A program that ends asks nothing more.
    if (!QApplication::instance() || EndRequested()) return QDialog::Rejected;
    // The dialog is the user's, even when a remote call opened it.
    RemoteCallPause pause;
    return dialog.exec();
}

ModalDialogScript SetModalDialogScript(ModalDialogScript script) {
    ModalDialogScript previous = std::move(g_script);
    g_script = std::move(script);
    return previous;
}

void SetControlId(QWidget* control, int id) {
    if (control) control->setProperty(kControlIdProperty, id);
}

int ControlId(const QWidget* control) { return control ? control->property(kControlIdProperty).toInt() : 0; }

QWidget* FindControl(const QWidget* dialog, int id) {
    if (!dialog) return nullptr;
    // Searches every depth but not the dialog itself. An untagged child reads as 0, so id 0
    // matches it.
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (ControlId(child) == id) return child;
    return nullptr;
}

}  // namespace platform
