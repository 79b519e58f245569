/*
 * Reports how many peak events an export found and offers to open the resulting file. DoModal puts
 * the count in the label and runs the dialog, which OK then accepts.
 */
#include "analysis/CExportPeakResultsDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/ui/ModalDialog.h"
#include "platform/ui/ProgramLauncher.h"

CExportPeakResultsDlg::CExportPeakResultsDlg(QWidget* parent, int events, const std::string& file)
    : QDialog(parent), m_Events(events), m_File(file) {
    setWindowTitle(QStringLiteral("Export Peaks - Results"));
    auto* layout = new QVBoxLayout(this);
    m_pCount = new QLabel(this);
    platform::SetControlId(m_pCount, kCountLabelId);
    layout->addWidget(m_pCount);
    auto* view = new QPushButton(QStringLiteral("View File with Exported Values"), this);
    platform::SetControlId(view, kViewFileId);
    layout->addWidget(view);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    platform::SetControlId(ok, kOkId);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    connect(view, &QPushButton::clicked, this, [this] { OnViewFile(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // As wide as the texts were written for, and as tall as the wrapped texts need at that width.
    resize(380, heightForWidth(380) > 0 ? heightForWidth(380) : sizeHint().height());
}

void CExportPeakResultsDlg::OnInitDialog() {
    char text[80];
    // With the longest 32-bit count the text has 47 characters, so the 80 of the buffer hold it.
    std::snprintf(text, sizeof text, "Export Complete.  %d Peak events found", m_Events);
    m_pCount->setText(QString::fromLatin1(text));
}

// Does not close the dialog, so the file can be opened more than once before OK.
void CExportPeakResultsDlg::OnViewFile() { platform::OpenWithDesktop(m_File); }

// The label is empty until OnInitDialog runs, so that call comes before the modal loop.
int CExportPeakResultsDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}
