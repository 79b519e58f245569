/*
 * Asks how to fill an FFT block longer than the selection and leaves the choice as a number in the
 * caller's int. The buttons are built from one table and lead to Answer, which accepts the dialog
 * or hands a cancel to reject.
 */
#include "analysis/CAskZeroPadDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/ModalDialog.h"

CAskZeroPadDlg::CAskZeroPadDlg(int* result, QWidget* parent) : QDialog(parent), m_pResult(result) {
    setWindowTitle(QStringLiteral("Zero Padding Option"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QStringLiteral("The FFT Size is longer than the selected time segment.  What do you want to do?"), this);
    text->setWordWrap(true);
    platform::SetControlId(text, kTextId);
    layout->addWidget(text);
    const struct {
        int id;
        const char* text;
    } buttons[] = {
        {kZeroPadId,
         "Zero Pad the data samples on either side of the selected time segment (this will not affect the wave file)"},
        {kNeighboursId, "Include the samples on either side of the selected time segment"},
        {kCancelId, "Cancel the operation"},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        // QDialog makes its push buttons auto-default; without this Enter could press one and
        // choose for the user.
        button->setAutoDefault(false);
        platform::SetControlId(button, b.id);
        // Copied because b refers to a table that is gone when the button is clicked.
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { Answer(id); });
        layout->addWidget(button);
    }
}

int CAskZeroPadDlg::DoModal() { return platform::RunModalDialog(*this); }

// Esc arrives here without passing Answer, so the result is written here too.
void CAskZeroPadDlg::reject() {
    *m_pResult = kCancelId;
    QDialog::reject();
}

void CAskZeroPadDlg::Answer(int value) {
    if (value == kCancelId) {
        reject();
        return;
    }
    *m_pResult = value;
    accept();
}
