/*
 * Copies values between a dialog's widgets and the id-keyed maps of a form. Reading walks the
 * child widgets and lets the type of each choose the map; writing walks the maps and lets the id
 * find the widget.
 */
#include "platform/ui/DialogFormControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

DialogForm ReadDialogForm(const QWidget& dialog) {
    DialogForm form;
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        const int id = platform::ControlId(control);
        // A control with id 0 gets no entry. Where two controls share an id and a map, the one
        // found later wins.
        if (id == 0) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            form.texts[id] = edit->text().toStdString();
        } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
            form.checks[id] = static_cast<QAbstractButton*>(control)->isChecked();
        } else if (qobject_cast<QComboBox*>(control)) {
            // An empty selection is stored as -1, which ShowDialogForm turns back into no
            // selection unless an item carries -1 as its data.
            form.selections[id] = platform::GetDropListSelection(dialog, id);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            form.texts[id] = label->text().toStdString();
        }
    }
    return form;
}

void ShowDialogForm(QWidget& dialog, const DialogForm& form) {
    for (const auto& [id, text] : form.texts) platform::SetControlText(dialog, id, text);
    for (const auto& [id, checked] : form.checks) platform::SetControlChecked(dialog, id, checked);
    for (const auto& [id, data] : form.selections) platform::SelectDropListData(dialog, id, data);
}

void EnableDialogControls(QWidget& dialog, const std::map<int, bool>& enables) {
    for (const auto& [id, enabled] : enables)
        if (QWidget* control = platform::FindControl(&dialog, id)) control->setEnabled(enabled);
}
