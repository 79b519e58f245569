#pragma once
// Moving a DialogForm to and from a dialog's controls by their ids (platform/ui/DialogTemplate.h):
// the widget half of the dialogs whose pure half fills and checks forms. Edits and texts give
// their texts, check boxes and radio buttons their states, drop-down lists the data of their
// selected items. GUI thread only.
#include <QWidget>
#include <map>

#include "platform/core/DialogForm.h"

// Every control of `dialog` (or below it) that has an id.
DialogForm ReadDialogForm(const QWidget& dialog);
// The form's values into the controls with those ids; ids the dialog lacks are left out.
void ShowDialogForm(QWidget& dialog, const DialogForm& form);
// Enables (true) or disables (false) the controls with those ids.
void EnableDialogControls(QWidget& dialog, const std::map<int, bool>& enables);
