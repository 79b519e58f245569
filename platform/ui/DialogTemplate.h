#pragma once
// A dialog's controls from a table, the way a dialog template lays them out: each control at its
// position and size in pixels of the client area, with its dialog id (ModalDialog.h), in table
// order, which is also the tab order. Group boxes are frames behind the other controls; radio
// buttons form exclusive groups, each from a button marked `group` (or the first) up to the next so
// marked, whatever lies between them in the table. The accessors read and set a control by id and
// do nothing (or answer "", false, -1) for an id the dialog lacks. GUI thread only.
#include <QWidget>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class DialogControlKind { GroupBox, Text, Edit, Button, DefaultButton, CheckBox, RadioButton, DropList };

struct DialogControl {
    DialogControlKind kind;
    int id;            // 0 for texts and groups that nothing refers to
    const char* text;  // caption; "&" marks the mnemonic of buttons
    int x, y, width, height;
    bool group = false;  // a radio button that starts a new exclusive group
};

// Makes the controls as children of `parent`.
void BuildDialogControls(QWidget& parent, std::initializer_list<DialogControl> controls);

// The text of an edit, a text, a button or a drop-down list's selected item.
std::string GetControlText(const QWidget& parent, int id);
void SetControlText(QWidget& parent, int id, const std::string& text);
// Check boxes and radio buttons. Unchecking a radio button may leave its group with none checked.
bool IsControlChecked(const QWidget& parent, int id);
void SetControlChecked(QWidget& parent, int id, bool checked);
// Drop-down lists: replaces the items (text and item data) and selects none; the data of the
// selected item, -1 when none is; selects the first item with the data (none when no item has it).
void FillDropList(QWidget& parent, int id, const std::vector<std::pair<std::string, int>>& items);
int GetDropListSelection(const QWidget& parent, int id);
void SelectDropListData(QWidget& parent, int id, int data);

}  // namespace platform
