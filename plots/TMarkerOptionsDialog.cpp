/*
 * Lays out one row of controls per marker and carries the marker settings between record and
 * screen. Each control's id is a base plus the marker index, which lets the handlers find a row
 * from its index alone. DoModal fills the controls and sets each row's enables before the dialog
 * runs; later clicks and list choices update just their own row. OK passes the whole form to
 * MarkerOptionsForm.
 */
#include "plots/TMarkerOptionsDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <string>

#include "platform/ui/DialogFormControls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "plots/MarkerOptionsForm.h"

namespace {
using K = platform::DialogControlKind;
using I = MarkerOptionsIds;
// Row m has its top at 36 + 30 * m, so the eighth row starts at 246 and its 24-high fields end at
// 270.
constexpr int kRowTop = 36;
constexpr int kRowStep = 30;
}  // namespace

TMarkerOptionsDialog::TMarkerOptionsDialog(QWidget* parent, MarkerSettings* markers)
    : QDialog(parent), m_pMarkers(markers) {
    setWindowTitle(QStringLiteral("Marker Options"));
    setFixedSize(600, 330);
    platform::BuildDialogControls(*this, {{K::Text, 0, "Frequency (Hz)", 62, 12, 110, 18},
                                          {K::Text, 0, "Label Type", 182, 12, 180, 18},
                                          {K::Text, 0, "Custom Label", 372, 12, 200, 18}});
    static const char* const kRowNames[kMarkerCount] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    // The id bases must lie at least kMarkerCount apart, or the controls of two columns would
    // share an id.
    for (int m = 0; m < kMarkerCount; ++m) {
        const int y = kRowTop + m * kRowStep;
        // The small offsets centre each item on the 24-high fields: 3 + 18 + 3 for the number, 1 +
        // 22 + 1 for the check box.
        platform::BuildDialogControls(*this, {{K::Text, 0, kRowNames[m], 14, y + 3, 14, 18},
                                              {K::CheckBox, I::kEnable + m, "", 32, y + 1, 22, 22},
                                              {K::Edit, I::kFrequency + m, "", 60, y, 110, 24},
                                              {K::DropList, I::kLabelType + m, "", 180, y, 180, 24},
                                              {K::Edit, I::kCustom + m, "", 370, y, 216, 24}});
        // The items go in before OnInitDialog shows the form, since a list without items has no
        // entry to select.
        platform::FillDropList(*this, I::kLabelType + m, MarkerOptionsForm::LabelTypeItems());
        // The index is captured by value because the loop variable is gone by the time a click
        // arrives.
        if (auto* check = platform::FindControl<QAbstractButton>(this, I::kEnable + m))
            connect(check, &QAbstractButton::clicked, this, [this, m] { UpdateRow(m); });
        // Unlike a change signal, activated is sent only for a user's choice, so filling the list
        // does not run the handler.
        if (auto* list = platform::FindControl<QComboBox>(this, I::kLabelType + m))
            connect(list, &QComboBox::activated, this, [this, m] { OnLabelTypeChanged(m); });
    }
    // With eight rows this is 36 + 240 + 10 = 286, which leaves a gap below the last row.
    const int y = kRowTop + kMarkerCount * kRowStep + 10;
    platform::BuildDialogControls(*this,
                                  {{K::CheckBox, I::kPeakHold, "Mark Peak Hold Trace if Available", 14, y, 300, 22},
                                   {K::DefaultButton, 1, "OK", 416, y - 2, 80, 26},
                                   {K::Button, 2, "Cancel", 506, y - 2, 80, 26}});
    connect(platform::FindControl<QAbstractButton>(this, 1), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(platform::FindControl<QAbstractButton>(this, 2), &QAbstractButton::clicked, this, &QDialog::reject);
}

int TMarkerOptionsDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void TMarkerOptionsDialog::OnInitDialog() {
    ShowDialogForm(*this, MarkerOptionsForm::Fill(*m_pMarkers));
    // Filling the controls sends no clicks, so every row's enables are set here, after the form
    // holds the record's values.
    for (int m = 0; m < kMarkerCount; ++m) UpdateRow(m);
}

void TMarkerOptionsDialog::UpdateRow(int marker) {
    EnableDialogControls(*this,
                         MarkerOptionsForm::RowEnables(marker, platform::IsControlChecked(*this, I::kEnable + marker),
                                                       platform::GetDropListSelection(*this, I::kLabelType + marker)));
}

// This passes the list's selection without the check box, whereas UpdateRow passes both.
void TMarkerOptionsDialog::OnLabelTypeChanged(int marker) {
    EnableDialogControls(*this, MarkerOptionsForm::LabelTypeEnables(
                                    marker, platform::GetDropListSelection(*this, I::kLabelType + marker)));
}

void TMarkerOptionsDialog::OnOK() {
    // A refused Store skips accept, so the user's entries stay on screen for correction.
    if (MarkerOptionsForm::Store(ReadDialogForm(*this), *m_pMarkers)) accept();
}
