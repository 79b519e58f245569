#pragma once
// CEditMetadataDialog: the modal "Edit Metadata" dialog (193). It edits the comment text of a
// wave file in the caller's 2000-byte buffer and the "show before saving" option; both change
// only when the user presses OK. Controls carry their dialog ids: check box 2319, edit 2320,
// buttons 1 (OK) and 2 (Cancel). GUI thread only.
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QPlainTextEdit;

class CEditMetadataDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPromptCheckId = 2319;
    static constexpr int kTextEditId = 2320;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr unsigned kBufferSize = 2000;

    // `text`: a buffer of kBufferSize bytes; `promptOnSave`: the PromptMetadataOnSave flag.
    // Neither is owned; both must outlive the dialog.
    CEditMetadataDialog(char* text, uint8_t* promptOnSave, QWidget* parent = nullptr);

    // Shows the buffer and the flag in the controls.
    void OnInitDialog();
    // OnInitDialog, then the dialog modally: QDialog::Accepted after OK.
    int DoModal();
    // Stores the check box and the text (at most 1999 bytes and the terminator), and closes.
    void OnOK();

private:
    char* m_pText;
    uint8_t* m_pPromptOnSave;
    QCheckBox* m_pPrompt = nullptr;
    QPlainTextEdit* m_pEdit = nullptr;
};
