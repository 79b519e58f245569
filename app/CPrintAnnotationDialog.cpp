/*
 * Moves a print options record into a fixed-size dialog and back. DoModal fills the controls from
 * the record and then runs the modal loop; the metadata button changes the comment box alone, and
 * OnOK is the one place that writes the record, so Cancel leaves it as it was. The caller's
 * pointer is kept, not a copy, so the record has to outlive the dialog. Text fields are read with
 * a length bound and written with a terminator.
 */
#include "app/CPrintAnnotationDialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using platform::DialogControlKind;

// N comes from the array itself, so the bound always fits the field. At most N - 1 bytes are
// stored, then a terminator: "abcdef" in a char[4] becomes "abc".
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

// Two decimals: 0.5 shows as "0.50", 0.333 as "0.33". OnOK reads this text back, so pressing Ok
// stores the rounded value even when the box was not touched.
std::string Margin(float inches) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.2f", inches);
    return text;
}

}  // namespace

CPrintAnnotationDialog::CPrintAnnotationDialog(QWidget* parent, PrintOptions* options, std::string metadata)
    : QDialog(parent), m_pOptions(options), m_Metadata(std::move(metadata)) {
    setWindowTitle(QStringLiteral("Print Annotations and Margins"));
    setFixedSize(560, 470);
    // Rows are kind, id, text, x, y, width, height. Captions and group boxes have id 0 because
    // nothing looks them up; the controls that are read, filled or connected need their own id.
    platform::BuildDialogControls(
        *this, {{DialogControlKind::GroupBox, 0, "Annotation (centered above plot)", 12, 8, 536, 92},
                {DialogControlKind::Text, 0, "Title line 1:", 24, 34, 90, 22},
                {DialogControlKind::Edit, kTitle1Edit, "", 118, 30, 418, 26},
                {DialogControlKind::Text, 0, "Title line 2:", 24, 66, 90, 22},
                {DialogControlKind::Edit, kTitle2Edit, "", 118, 62, 418, 26},
                {DialogControlKind::GroupBox, 0, "Margins (inches)", 12, 108, 536, 62},
                {DialogControlKind::Text, 0, "Left:", 24, 134, 40, 22},
                {DialogControlKind::Edit, kLeftEdit, "", 66, 130, 60, 26},
                {DialogControlKind::Text, 0, "Right:", 150, 134, 46, 22},
                {DialogControlKind::Edit, kRightEdit, "", 198, 130, 60, 26},
                {DialogControlKind::Text, 0, "Top:", 282, 134, 36, 22},
                {DialogControlKind::Edit, kTopEdit, "", 320, 130, 60, 26},
                {DialogControlKind::Text, 0, "Bottom:", 404, 134, 56, 22},
                {DialogControlKind::Edit, kBottomEdit, "", 462, 130, 60, 26},
                {DialogControlKind::CheckBox, kCommentCheck, "Print comment section", 16, 180, 250, 24},
                {DialogControlKind::GroupBox, 0, "Comments (10 lines maximum, shown below plot)", 12, 208, 536, 212},
                {DialogControlKind::Button, kMetadataButton, "Use  Metadata as comments", 340, 384, 196, 28},
                {DialogControlKind::DefaultButton, kOkButton, "&Ok", 340, 430, 96, 30},
                {DialogControlKind::Button, kCancelButton, "&Cancel", 452, 430, 96, 30}});
    // The comment box is made by hand and gets its id through SetControlId, so that FindControl
    // finds it like the controls of the table. It spans y 232 to 378, inside the comment group and
    // above the metadata button at 384.
    auto* comments = new QPlainTextEdit(this);
    comments->setGeometry(24, 232, 512, 146);
    // Without wrapping, a row on the screen is exactly one line of the text, and so one comment
    // line of the record.
    comments->setLineWrapMode(QPlainTextEdit::NoWrap);
    platform::SetControlId(comments, kCommentEdit);
    // The lookup works only after the table has been built, and its result goes to connect
    // unchecked: the three button ids must stay in the table.
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    // Ok does not go to accept directly, since OnOK has to write the record before the dialog
    // closes.
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kMetadataButton), &QAbstractButton::clicked, this, [this] { OnUseMetadata(); });
}

// Filling on each call lets a dialog that is opened again show the record as it is now, not what
// was typed before.
int CPrintAnnotationDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CPrintAnnotationDialog::OnInitDialog() {
    const PrintOptions& o = *m_pOptions;
    // strnlen stops at the end of the array, so a field filled to its last byte without a
    // terminator is still read within bounds.
    platform::SetControlText(*this, kTitle1Edit,
                             std::string(o.Annotation1, strnlen(o.Annotation1, sizeof o.Annotation1)));
    platform::SetControlText(*this, kTitle2Edit,
                             std::string(o.Annotation2, strnlen(o.Annotation2, sizeof o.Annotation2)));
    platform::SetControlText(*this, kLeftEdit, Margin(o.MarginLeft));
    platform::SetControlText(*this, kRightEdit, Margin(o.MarginRight));
    platform::SetControlText(*this, kTopEdit, Margin(o.MarginTop));
    platform::SetControlText(*this, kBottomEdit, Margin(o.MarginBottom));
    platform::SetControlChecked(*this, kCommentCheck, o.EnableCommentBlock != 0);
    QString text;
    // Empty lines are put out too, which keeps each comment at its own position: a record with
    // text only in its third line gives two empty rows first.
    for (int i = 0; i < kPrintCommentLines; ++i) {
        if (i) text += QChar('\n');
        text += QString::fromStdString(std::string(o.Comment[i], strnlen(o.Comment[i], sizeof o.Comment[i])));
    }
    platform::FindControl<QPlainTextEdit>(this, kCommentEdit)->setPlainText(text);
}

void CPrintAnnotationDialog::OnUseMetadata() {
    // At most 2000 bytes are taken. They may hold more lines than the record; the surplus shows in
    // the box and goes when OnOK stores the text.
    const std::string metadata = m_Metadata.substr(0, 2000);
    if (metadata.empty()) {
        platform::ShowMessageBox("No Metadata found in wave file.", platform::kProductTitle,
                                 platform::MessageBoxIcon::Error);
        // The box keeps its text when there is no metadata; otherwise the metadata replaces all of
        // it.
        return;
    }
    platform::FindControl<QPlainTextEdit>(this, kCommentEdit)->setPlainText(QString::fromStdString(metadata));
}

void CPrintAnnotationDialog::OnOK() {
    PrintOptions& o = *m_pOptions;
    CopyField(o.Annotation1, platform::GetControlText(*this, kTitle1Edit));
    CopyField(o.Annotation2, platform::GetControlText(*this, kTitle2Edit));
    // Text that is no number reads as 0, as the C library's conversion gives it.
    auto margin = [this](int id) { return std::strtof(platform::GetControlText(*this, id).c_str(), nullptr); };
    // strtof takes the leading number and ignores the rest: "1.5in" gives 1.5. The decimal mark is
    // the point, as CQuorviaApp::InitInstance sets LC_NUMERIC to "C".
    o.MarginLeft = margin(kLeftEdit);
    o.MarginRight = margin(kRightEdit);
    o.MarginTop = margin(kTopEdit);
    o.MarginBottom = margin(kBottomEdit);
    // Clears every line first, because the loop below writes only as many as the box holds. After
    // a cut from ten lines to three, the last seven would otherwise keep their old text.
    for (auto& line : o.Comment) std::memset(line, 0, sizeof line);
    QString text = platform::FindControl<QPlainTextEdit>(this, kCommentEdit)->toPlainText();
    // The pair must go before the single CR. In the other order "a\r\nb" would become "a\n\nb" and
    // gain an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    const QStringList lines = text.split(QChar('\n'));
    for (int i = 0; i < kPrintCommentLines && i < lines.size(); ++i) CopyField(o.Comment[i], lines[i].toStdString());
    o.EnableCommentBlock = platform::IsControlChecked(*this, kCommentCheck) ? 1 : 0;
    accept();
}
