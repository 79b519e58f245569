/*
 * Lets the user edit a text and a flag that belong to the caller, reached through two pointers.
 * DoModal fills the controls from them and runs the dialog; OnOK writes the controls back, while
 * Cancel goes straight to reject and leaves both as they were.
 */
#include "wavedata/CEditMetadataDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/ModalDialog.h"
#include "wavedata/MetadataText.h"

// Only builds the controls; the caller's buffer and flag are first read in OnInitDialog.
CEditMetadataDialog::CEditMetadataDialog(char* text, uint8_t* promptOnSave, QWidget* parent)
    : QDialog(parent), m_pText(text), m_pPromptOnSave(promptOnSave) {
    setWindowTitle(QStringLiteral("Edit Metadata"));
    auto* layout = new QVBoxLayout(this);
    m_pPrompt = new QCheckBox(QStringLiteral("Show this dialog box before saving wave file"), this);
    platform::SetControlId(m_pPrompt, kPromptCheckId);
    layout->addWidget(m_pPrompt);

    auto* group =
        new QGroupBox(QStringLiteral("Metadata (comments and details about wave file)  2000 characters max."), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_pEdit = new QPlainTextEdit(group);
    m_pEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    platform::SetControlId(m_pEdit, kTextEditId);
    groupLayout->addWidget(m_pEdit);
    layout->addWidget(group, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(false);
    ok->setAutoDefault(false);  // Enter starts a new line in the text
    // Qt makes push buttons in a dialog auto-default, so Cancel must be switched off too, or Enter
    // on the check box could press it.
    cancel->setAutoDefault(false);
    platform::SetControlId(ok, kOkId);
    platform::SetControlId(cancel, kCancelId);
    connect(ok, &QPushButton::clicked, this, &CEditMetadataDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 360);
}

void CEditMetadataDialog::OnInitDialog() {
    // Any nonzero flag shows as checked and goes back as 1 on OK.
    m_pPrompt->setChecked(*m_pPromptOnSave != 0);
    m_pEdit->setPlainText(QString::fromStdString(MetadataForEditing(m_pText, kBufferSize)));
    m_pEdit->setFocus();
}

int CEditMetadataDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CEditMetadataDialog::OnOK() {
    *m_pPromptOnSave = m_pPrompt->isChecked() ? 1 : 0;
    // toStdString yields UTF-8, so the buffer size limits bytes, not characters: an "é" takes two.
    // Storing comes before accept so that the caller finds the new text when DoModal returns.
    StoreEditedMetadata(m_pEdit->toPlainText().toStdString(), m_pText, kBufferSize);
    accept();
}
