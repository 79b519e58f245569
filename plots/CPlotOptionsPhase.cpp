/*
 * Lays out the phase plot's options and moves them between the controls and a PhasePlotSettings
 * record, with PlotOptionsForm doing the conversion both ways. The page holds a pointer to the
 * record: LoadControls fills the controls from it, a click refreshes which interval controls are
 * enabled, and SaveControls writes back. BuildControls has to come before LoadControls, because
 * the controls are addressed by id.
 */
#include "plots/CPlotOptionsPhase.h"

#include "platform/ui/DialogTemplate.h"

namespace {
using I = PlotOptionsIds;
using K = platform::DialogControlKind;
}  // namespace

CPlotOptionsPhase::CPlotOptionsPhase(PhasePlotSettings* settings)
    : CPlotOptionsPage("Phase", PlotOptionsForm::kPhaseTitle, kHelpContext), m_pSettings(settings) {}

void CPlotOptionsPhase::BuildControls() {
    BuildAmplitudeGroup(8, 4, 216, "Plot Range");
    BuildFrequencyGroup(8, 80, 216, false);
    BuildIntervalGroup(8, 156, 216);
    platform::BuildDialogControls(*this, {{K::GroupBox, 0, "Display", 232, 4, 234, 112},
                                          {K::CheckBox, I::kGridX, "Vertical Grid Lines", 240, 22, 220, 20},
                                          {K::CheckBox, I::kGridY, "Horizontal Grid Lines", 240, 44, 220, 20},
                                          {K::CheckBox, I::kShowToolbar, "Show Toolbar", 240, 66, 220, 20},
                                          {K::CheckBox, I::kPullCursor, "Pull Cursor to Trace", 240, 88, 220, 20},
                                          {K::GroupBox, 0, "Colors", 232, 120, 234, 132}});
    // Each button and swatch pair must match a row of Colours(), which ties the pair to a record
    // field: 1010 with 1071 is the line colour in both places.
    BuildColourButton(1010, 1071, "&Line...", 240, 138, 130);
    BuildColourButton(1011, 1073, "&Background...", 240, 166, 130);
    BuildColourButton(1012, 1074, "&Grid...", 240, 194, 130);
    BuildColourButton(1035, 1075, "Markers...", 240, 222, 130);
    BuildPageButtons(296, 262);
}

std::vector<PlotOptionsColour> CPlotOptionsPhase::Colours() {
    return {{1010, 1071, &m_pSettings->LineColor},
            {1011, 1073, &m_pSettings->BackgroundColor},
            {1012, 1074, &m_pSettings->GridColor},
            {1035, 1075, &m_pSettings->MarkerColor}};
}

void CPlotOptionsPhase::LoadControls() {
    ShowForm(PlotOptionsForm::PhaseFill(*m_pSettings));
    ApplySpins(PlotOptionsForm::PhaseSpins());
    // Has to follow ShowForm, since IsChecked reads the button state that the fill has just set.
    EnableControls(PlotOptionsForm::IntervalEnables(IsChecked(I::kSpecificInterval)));
    PaintSwatches();
    m_bLoaded = true;
}

void CPlotOptionsPhase::OnControlClicked(int) {
    EnableControls(PlotOptionsForm::IntervalEnables(IsChecked(I::kSpecificInterval)));
}

// The short circuit returns true before ReadForm, so controls that were never filled cannot
// overwrite the record.
bool CPlotOptionsPhase::SaveControls() { return !m_bLoaded || PlotOptionsForm::PhaseStore(ReadForm(), *m_pSettings); }

void CPlotOptionsPhase::OnDefaults() {
    ShowForm(PlotOptionsForm::PhaseDefaults(*m_pSettings));
    EnableControls(PlotOptionsForm::IntervalEnables(IsChecked(I::kSpecificInterval)));
    PaintSwatches();
}
