/*
 * Shows one RunControlSettings record as a property page and stores it back. OnInitDialog builds
 * the controls once and fills them; from then on RunControlPageForm turns the record into a form
 * and a form into the record, while this class only moves forms to and from the controls. Edits
 * stay in the controls until SaveControls runs, which OnKillActive calls.
 */
#include "app/CRunControlDlg.h"

#include <QAbstractButton>
#include <QLabel>

#include "app/RunControlPageForm.h"
#include "platform/ui/DialogFormControls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {
using K = platform::DialogControlKind;
using I = RunControlPageIds;
using F = RunControlPageForm;
}  // namespace

// Only stores its arguments; the controls come with OnInitDialog. The mode is a copy, so a later
// change of the frame's mode does not reach this page.
CRunControlDlg::CRunControlDlg(int16_t operatingMode, RunControlSettings* runControl, QWidget* parent)
    : platform::PropertyPage("Run Control", parent), m_OperatingMode(operatingMode), m_pRunControl(runControl) {}

void CRunControlDlg::OnInitDialog() {
    BuildControls();
    FillControls();
}

void CRunControlDlg::BuildControls() {
    // One control of the table stands for all of them. A second build would double the controls
    // and their click connections.
    if (platform::FindControl(this, I::kRunContinuously) != nullptr) return;  // built already
    platform::BuildDialogControls(
        *this,
        {
            {K::RadioButton, I::kRunContinuously, "Run continuously until Stop button is pressed", 10, 10, 418, 20,
             true},
            {K::RadioButton, I::kStopAfterFfts, "Stop after", 10, 40, 96, 20},
            {K::Edit, I::kFftLimit, "", 110, 39, 80, 22},
            {K::Text, 0, "FFT's have been processed", 198, 42, 232, 18},
            {K::RadioButton, I::kStopAfterSeconds, "Stop after", 10, 70, 96, 20},
            {K::Edit, I::kSecondsLimit, "", 110, 69, 80, 22},
            {K::Text, 0, "seconds of data have been processed", 198, 72, 232, 18},
            {K::CheckBox, I::kEnableRunDelay, "Delay processing until", 10, 106, 172, 20},
            {K::Edit, I::kRunDelay, "", 186, 105, 70, 22},
            {K::Text, 0, "seconds have elapsed (avoid startup transients)", 264, 100, 166, 34},
            {K::CheckBox, I::kStartOtherCopies, "Start all other copies of Quorvia-KV that are open on this computer",
             10, 144, 428, 20},
            {K::CheckBox, I::kSpacebar, "Enable the Spacebar key to toggle between Run and Stop", 10, 172, 418, 20},
            {K::GroupBox, 0, "Analyzer Update Interval (Post Processing Mode only)", 8, 206, 424, 84},
            {K::RadioButton, I::kAsOftenAsPossible, "As often as possible", 20, 228, 300, 20, true},
            {K::RadioButton, I::kSpecificInterval, "Specific Interval (milliseconds)", 20, 256, 230, 20},
            {K::Edit, I::kInterval, "", 256, 255, 80, 22},
        });
    // Lets long captions break within their box: the startup transients text has 166 by 34 to fit
    // in.
    for (QLabel* label : findChildren<QLabel*>()) label->setWordWrap(true);
    // A click on either button can change which one is checked, so both lead to the same handler.
    for (int id : {I::kAsOftenAsPossible, I::kSpecificInterval})
        if (auto* button = platform::FindControl<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, [this] { OnUpdateIntervalClick(); });
}

// While the sheet sets up its pages this returns true and stores nothing, so half-prepared
// controls cannot overwrite the record.
bool CRunControlDlg::OnKillActive() { return SheetIsInitialising() || SaveControls(); }

// Values and enabling both come from the record, so edits not yet saved are lost here.
void CRunControlDlg::FillControls() {
    ShowDialogForm(*this, F::Fill(*m_pRunControl, m_OperatingMode));
    EnableDialogControls(*this, F::Enables(*m_pRunControl, m_OperatingMode));
}

bool CRunControlDlg::SaveControls() {
    // A page whose controls were never made holds nothing to store.
    if (platform::FindControl(this, I::kRunContinuously) == nullptr) return true;
    return F::Store(ReadDialogForm(*this), *m_pRunControl, m_OperatingMode);
}

// The record goes first, since FillControls reads it; the other order would show the old values.
void CRunControlDlg::ResetToDefaults() {
    F::ResetToDefaults(*m_pRunControl);
    FillControls();
}

void CRunControlDlg::OnUpdateIntervalClick() {
    // Asks the button, not the record, which still holds the earlier choice until SaveControls.
    // After a click on "Specific Interval" the first argument is false.
    EnableDialogControls(*this,
                         F::IntervalEnables(platform::IsControlChecked(*this, I::kAsOftenAsPossible), m_OperatingMode));
}
