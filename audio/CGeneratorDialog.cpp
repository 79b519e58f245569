#include "audio/CGeneratorDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "audio/WaveformDialogForms.h"
#include "platform/core/HelpService.h"
#include "platform/ui/ModalDialog.h"

CGeneratorDialog::CGeneratorDialog(int dialogId, const char* title, int helpContext, int width, int height,
                                   std::initializer_list<platform::DialogControl> controls, QWidget* parent)
    : QDialog(parent), m_DialogId(dialogId), m_HelpContext(helpContext) {
    setWindowTitle(QString::fromUtf8(title));
    setFixedSize(width, height + kButtonRowHeight);
    platform::BuildDialogControls(*this, controls);
    using platform::DialogControlKind;
    constexpr int kButtonWidth = 80, kButtonHeight = 26, kGap = 10;
    const int help = helpContext != 0 ? kButtonWidth + kGap : 0;
    const int right = width - kGap;
    platform::BuildDialogControls(*this, {{DialogControlKind::DefaultButton, GeneratorDialogIds::kOk, "OK",
                                           right - help - 2 * kButtonWidth - kGap, height, kButtonWidth, kButtonHeight},
                                          {DialogControlKind::Button, GeneratorDialogIds::kCancel, "Cancel",
                                           right - help - kButtonWidth, height, kButtonWidth, kButtonHeight}});
    if (helpContext != 0)
        platform::BuildDialogControls(*this, {{DialogControlKind::Button, GeneratorDialogIds::kHelp, "Help",
                                               right - kButtonWidth, height, kButtonWidth, kButtonHeight}});
    if (auto* ok = platform::FindControl<QAbstractButton>(this, GeneratorDialogIds::kOk))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = platform::FindControl<QAbstractButton>(this, GeneratorDialogIds::kCancel))
        connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    if (auto* help = platform::FindControl<QAbstractButton>(this, GeneratorDialogIds::kHelp))
        connect(help, &QAbstractButton::clicked, this, [this] { platform::ShowHelpTopic(m_HelpContext); });
}

int CGeneratorDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

DialogForm CGeneratorDialog::ReadForm() const {
    DialogForm form;
    for (QWidget* control : findChildren<QWidget*>()) {
        const int id = platform::ControlId(control);
        if (id == 0) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            form.texts[id] = edit->text().toStdString();
        } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
            form.checks[id] = static_cast<QAbstractButton*>(control)->isChecked();
        } else if (qobject_cast<QComboBox*>(control)) {
            form.selections[id] = platform::GetDropListSelection(*this, id);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            form.texts[id] = label->text().toStdString();
        }
    }
    return form;
}

void CGeneratorDialog::ShowForm(const DialogForm& form) {
    for (const auto& [id, text] : form.texts) platform::SetControlText(*this, id, text);
    for (const auto& [id, checked] : form.checks) platform::SetControlChecked(*this, id, checked);
    for (const auto& [id, data] : form.selections) platform::SelectDropListData(*this, id, data);
}

void CGeneratorDialog::FinishOK(const std::string& failure, platform::MessageBoxIcon icon) {
    if (failure.empty()) {
        accept();
        return;
    }
    platform::ShowMessageBox(failure, platform::kProductTitle, icon);
}
