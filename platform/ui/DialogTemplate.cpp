/*
 * Builds a dialog's widgets from a table, then reads and changes them by id. Building gives each
 * widget its geometry and id and lowers the group boxes once all exist. The accessors look the
 * widget up afresh on each call and pick the property by its actual type, so they keep no state.
 * Drop-down lists are filled and selected with their signals blocked, while text and check changes
 * do emit theirs.
 */
#include "platform/ui/DialogTemplate.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "platform/ui/ModalDialog.h"

namespace platform {
namespace {

QString Qs(const char* text) { return QString::fromUtf8(text ? text : ""); }

// `radios` carries the current button group from one call to the next and is replaced when a new
// one starts. Widgets and button groups are children of `parent`, which deletes them.
QWidget* MakeControl(QWidget& parent, const DialogControl& c, QButtonGroup*& radios) {
    switch (c.kind) {
    case DialogControlKind::GroupBox: return new QGroupBox(Qs(c.text), &parent);
    case DialogControlKind::Text: return new QLabel(Qs(c.text), &parent);
    case DialogControlKind::Edit: return new QLineEdit(Qs(c.text), &parent);
    case DialogControlKind::Button:
    case DialogControlKind::DefaultButton: {
        auto* button = new QPushButton(Qs(c.text), &parent);
        // Push buttons in a QDialog are auto-default; left so, the one with the focus would take
        // Enter away from the default button.
        button->setAutoDefault(false);
        button->setDefault(c.kind == DialogControlKind::DefaultButton);
        return button;
    }
    case DialogControlKind::CheckBox: return new QCheckBox(Qs(c.text), &parent);
    case DialogControlKind::RadioButton: {
        auto* radio = new QRadioButton(Qs(c.text), &parent);
        // Radio buttons marked group, plain, group, plain give two groups of two.
        if (radios == nullptr || c.group) radios = new QButtonGroup(&parent);
        radios->addButton(radio);
        return radio;
    }
    case DialogControlKind::DropList: {
        auto* list = new QComboBox(&parent);
        list->setEditable(false);
        return list;
    }
    }
    return nullptr;
}

}  // namespace

void BuildDialogControls(QWidget& parent, std::initializer_list<DialogControl> controls) {
    QButtonGroup* radios = nullptr;
    std::vector<QWidget*> groups;
    for (const DialogControl& c : controls) {
        QWidget* control = MakeControl(parent, c, radios);
        if (control == nullptr) continue;
        if (c.kind == DialogControlKind::GroupBox) groups.push_back(control);
        control->setGeometry(c.x, c.y, c.width, c.height);
        if (c.id != 0) SetControlId(control, c.id);
    }
    // Done last, so that the frames lie under controls made before as well as after them. A box
    // stacked above its siblings would take their mouse clicks.
    for (QWidget* group : groups) group->lower();
}

std::string GetControlText(const QWidget& parent, int id) {
    QWidget* control = FindControl(&parent, id);
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        text = edit->text();
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        text = button->text();
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        text = list->currentText();
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        text = group->title();
    }
    return text.toStdString();
}

// Drop-down lists are left alone here: FillDropList sets their items and SelectDropListData
// chooses one.
void SetControlText(QWidget& parent, int id, const std::string& text) {
    QWidget* control = FindControl(&parent, id);
    const QString q = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(q);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(q);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(q);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(q);
    }
}

// A plain push button answers false, as it is not checkable.
bool IsControlChecked(const QWidget& parent, int id) {
    auto* button = FindControl<QAbstractButton>(&parent, id);
    return button != nullptr && button->isCheckable() && button->isChecked();
}

void SetControlChecked(QWidget& parent, int id, bool checked) {
    auto* button = FindControl<QAbstractButton>(&parent, id);
    if (button == nullptr || !button->isCheckable()) return;
    QButtonGroup* group = button->group();
    if (!checked && group != nullptr && group->exclusive()) {
        // An exclusive group keeps one button checked; a record may check none of them.
        group->setExclusive(false);
        button->setChecked(false);
        // Exclusivity is restored at once, so the next button checked unchecks the others again.
        group->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

void FillDropList(QWidget& parent, int id, const std::vector<std::pair<std::string, int>>& items) {
    auto* list = FindControl<QComboBox>(&parent, id);
    if (list == nullptr) return;
    // Clearing and adding move the current item, so handlers are kept from seeing these passing
    // selections.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const auto& [text, data] : items) list->addItem(QString::fromStdString(text), data);
    // A combo box selects the first item added to it while empty, so that selection is taken off
    // again.
    list->setCurrentIndex(-1);
}

int GetDropListSelection(const QWidget& parent, int id) {
    auto* list = FindControl<QComboBox>(&parent, id);
    // Tested first because the data of no item converts to 0, which may be a real item's value.
    if (list == nullptr || list->currentIndex() < 0) return -1;
    return list->currentData().toInt();
}

void SelectDropListData(QWidget& parent, int id, int data) {
    auto* list = FindControl<QComboBox>(&parent, id);
    if (list == nullptr) return;
    const QSignalBlocker quiet(list);
    // findData answers -1 when nothing matches, and index -1 clears the selection.
    list->setCurrentIndex(list->findData(data));
}

}  // namespace platform
