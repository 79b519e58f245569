/*
 * Builds the overlay composite dialog in code and moves a settings record through it. The
 * constructor only creates and wires controls; DoModal then loads the record through
 * CompositeOverlayForm and runs the dialog. A click on an operation button recomputes which
 * controls are enabled. OK hands the controls' state back to CompositeOverlayForm, while Cancel
 * leaves without storing anything.
 */
#include "plots/TCompositeOverlayDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <string>

#include "platform/core/HelpService.h"
#include "platform/ui/DialogFormControls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "plots/CompositeOverlayForm.h"

namespace {
using K = platform::DialogControlKind;
using I = CompositeOverlayIds;
// Column n starts at 116 + 46 * n, so the twelfth starts at 622 and ends at 666, inside the group
// box's right edge at 690.
constexpr int kColumnLeft = 116;
constexpr int kColumnStep = 46;
constexpr int kColumnWidth = 44;
const char* const kNumbers[I::kSources] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

// A row of twelve numbered controls at height y; a row of radio buttons is one exclusive group.
void BuildRow(QDialog& dialog, K kind, const std::array<int, I::kSources>& ids, int y) {
    // Qt treats ungrouped radio buttons of one parent as a single exclusive set, so without its
    // own group a choice in one row could clear the other row. Check boxes get no group because
    // several may be ticked. The dialog owns the group.
    QButtonGroup* group = kind == K::RadioButton ? new QButtonGroup(&dialog) : nullptr;
    for (int n = 0; n < I::kSources; ++n) {
        platform::BuildDialogControls(
            dialog, {{kind, ids[std::size_t(n)], kNumbers[n], kColumnLeft + kColumnStep * n, y, kColumnWidth, 22}});
        if (group) group->addButton(platform::FindControl<QAbstractButton>(&dialog, ids[std::size_t(n)]));
    }
}
}  // namespace

// The record is not read here, only its pointer is kept, so it must outlive the dialog's use.
TCompositeOverlayDialog::TCompositeOverlayDialog(QWidget* parent, CompositeOverlaySettings* composite)
    : QDialog(parent), m_pComposite(composite) {
    setWindowTitle(QStringLiteral("Composite Overlay Setup"));
    setFixedSize(700, 250);
    platform::BuildDialogControls(*this, {{K::GroupBox, 0, "Operation", 10, 10, 680, 182},
                                          {K::RadioButton, I::kAverage, "Average:", 22, 36, 90, 22, true},
                                          {K::RadioButton, I::kSubtract, "Subtract:", 22, 84, 90, 22}});
    BuildRow(*this, K::CheckBox, I::kInclude, 36);
    BuildRow(*this, K::RadioButton, I::kFirst, 84);
    platform::BuildDialogControls(*this, {{K::Text, 0, "from", kColumnLeft, 114, 60, 20}});
    BuildRow(*this, K::RadioButton, I::kSecond, 140);
    platform::BuildDialogControls(*this, {{K::DefaultButton, 1, "OK", 414, 208, 86, 28},
                                          {K::Button, 2, "Cancel", 508, 208, 86, 28},
                                          {K::Button, I::kHelp, "Help", 602, 208, 86, 28}});
    // The clicked signal comes from the user and not from setting a button in code, which is why
    // OnInitDialog applies the operation itself.
    for (int id : {int(I::kAverage), int(I::kSubtract)})
        connect(platform::FindControl<QAbstractButton>(this, id), &QAbstractButton::clicked, this,
                [this] { ApplyOperation(); });
    connect(platform::FindControl<QAbstractButton>(this, 1), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(platform::FindControl<QAbstractButton>(this, 2), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(platform::FindControl<QAbstractButton>(this, I::kHelp), &QAbstractButton::clicked, this,
            [] { platform::ShowHelpTopic(I::kHelpTopic); });
}

// Filling on each call makes a reopened dialog start from the record again, dropping edits that
// were cancelled.
int TCompositeOverlayDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void TCompositeOverlayDialog::OnInitDialog() {
    ShowDialogForm(*this, CompositeOverlayForm::Fill(*m_pComposite));
    ApplyOperation();
}

void TCompositeOverlayDialog::ApplyOperation() {
    // Only the average button is asked, so any state in which it is not checked gets the
    // subtraction's enables.
    EnableDialogControls(*this, CompositeOverlayForm::OperationEnables(platform::IsControlChecked(*this, I::kAverage)));
}

void TCompositeOverlayDialog::OnOK() {
    if (CompositeOverlayForm::Store(ReadDialogForm(*this), *m_pComposite)) accept();
}
