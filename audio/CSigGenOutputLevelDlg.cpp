/*
 * Lets the user edit both output levels, their unit and the full-scale voltage. The constructor
 * lays out the controls and ties the radio buttons and the units list to handlers; OnInitDialog
 * then trims the dialog for the DAQ module and shows the values. The units on offer depend on
 * whether the full scale is known, so the list is refilled on opening and after a click on either
 * radio button. The controls hold the edits until OnOK passes them to OutputLevelForm::Store.
 */
#include "audio/CSigGenOutputLevelDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <string>
#include <utility>
#include <vector>

#include "audio/GeneratorCodes.h"
#include "audio/WaveformDialogForms.h"
#include "platform/ui/ModalDialog.h"

namespace {
using K = platform::DialogControlKind;
using I = OutputLevelIds;

// The plain labels share id 0; these two need their own so that the constructor can find them and
// turn on word wrap.
constexpr int kNotesText = 3001;  // our ids of the two note texts, which wrap
constexpr int kHelpNoteText = 3002;
}  // namespace

// The full-scale group comes last, from 222 to 420, below the Notes box that ends at 214. Taking
// kModuleShrink (208) off 428 leaves 220, which falls in that gap, so the module variant drops the
// group without moving the controls above it.
CSigGenOutputLevelDlg::CSigGenOutputLevelDlg(OutputLevelValues* values, bool module, QWidget* parent)
    : CGeneratorDialog(
          I::kDialog, "Generator Output Level", I::kHelpContext, 440, 428,
          {
              {K::GroupBox, 0, "Output Level", 10, 8, 420, 102},
              {K::Text, 0, "Level (Left)", 24, 36, 120, 20},
              {K::Edit, I::kLevelLeft, "", 150, 34, 110, 22},
              {K::Text, 0, "Level (Right)", 24, 70, 120, 20},
              {K::Edit, I::kLevelRight, "", 150, 68, 110, 22},
              {K::Text, 0, "Units", 280, 36, 140, 20},
              {K::DropList, I::kUnits, "", 280, 66, 140, 24},
              {K::GroupBox, 0, "Notes", 10, 118, 420, 96},
              {K::Text, kNotesText,
               "For most sound cards, the Full Scale output level is dependent on the sound card playback volume "
               "setting in the mixer utility.",
               24, 138, 396, 40},
              {K::Text, kHelpNoteText, "Click the Help button below for more details.", 24, 184, 396, 20},
              {K::GroupBox, I::kFullScaleGroup, "The Full Scale output level of my sound card is:", 10, 222, 420, 198},
              {K::RadioButton, I::kFullScaleUnknown, "I don't know (units will be in relative dB Full Scale)", 24, 270,
               396, 20, true},
              {K::RadioButton, I::kFullScaleKnown, "Level (Volts RMS)", 24, 340, 170, 20},
              {K::Edit, I::kFullScale, "", 200, 338, 110, 22},
          },
          parent),
      m_pValues(values),
      m_bModule(module) {
    for (int id : {kNotesText, kHelpNoteText})
        if (auto* note = platform::FindControl<QLabel>(this, id)) note->setWordWrap(true);
    // Qt emits clicked and activated for the user's action, not for setChecked or setCurrentIndex,
    // so filling the form from code does not run these handlers.
    for (int id : {I::kFullScaleUnknown, I::kFullScaleKnown})
        if (auto* radio = platform::FindControl<QAbstractButton>(this, id))
            connect(radio, &QAbstractButton::clicked, this, [this] { OnFullScaleChoice(); });
    if (auto* units = platform::FindControl<QComboBox>(this, I::kUnits))
        connect(units, &QComboBox::activated, this, [this] { OnUnitsChosen(); });
}

void CSigGenOutputLevelDlg::OnInitDialog() {
    if (m_bModule) {
        // The dialog keeps its centre: half the height goes off the top, half off the bottom.
        const QRect frame = geometry();
        setFixedSize(width(), height() - kModuleShrink);
        move(frame.left(), frame.top() + kModuleShrink / 2);
        for (int id : {GeneratorDialogIds::kOk, GeneratorDialogIds::kCancel, GeneratorDialogIds::kHelp})
            if (QWidget* button = platform::FindControl(this, id))
                button->move(button->x(), button->y() - kModuleButtonLift);
        for (int id : {I::kFullScaleUnknown, I::kFullScaleKnown, I::kFullScale, I::kFullScaleGroup})
            if (QWidget* control = platform::FindControl(this, id)) control->hide();
    }
    const DialogForm form = OutputLevelForm::Fill(*m_pValues, m_bModule);
    // Texts and checks go first and the list selection is left out: FillUnitsList reads the
    // kFullScaleKnown button to decide which units to offer, so that button must already show the
    // stored choice.
    ShowForm(DialogForm{form.texts, form.checks, {}});
    FillUnitsList(m_pValues->OutputUnits);
}

void CSigGenOutputLevelDlg::FillUnitsList(int units) {
    const bool known = platform::IsControlChecked(*this, I::kFullScaleKnown);
    const std::vector<int> items = OutputLevelForm::UnitsItems(known, m_bModule);
    std::vector<std::pair<std::string, int>> list;
    for (int code : items) list.push_back({OutputUnitsName(code), code});
    platform::FillDropList(*this, I::kUnits, list);
    platform::SelectDropListData(*this, I::kUnits, OutputLevelForm::SelectUnits(items, units));
    if (QWidget* fullScale = platform::FindControl(this, I::kFullScale)) fullScale->setEnabled(known);
}

void CSigGenOutputLevelDlg::OnFullScaleChoice() {
    // Read before the refill replaces the items, so that the unit on show is kept if the new list
    // allows it. A negative result means no selection, and the stored unit is used instead.
    const int shown = platform::GetDropListSelection(*this, I::kUnits);
    FillUnitsList(shown >= 0 ? shown : m_pValues->OutputUnits);
}

void CSigGenOutputLevelDlg::OnUnitsChosen() {
    const std::string level = OutputLevelForm::StartingLevel(platform::GetDropListSelection(*this, I::kUnits));
    platform::SetControlText(*this, I::kLevelLeft, level);
    platform::SetControlText(*this, I::kLevelRight, level);
}

void CSigGenOutputLevelDlg::OnOK() {
    FinishOK(OutputLevelForm::Store(ReadForm(), *m_pValues), platform::MessageBoxIcon::None);
}
