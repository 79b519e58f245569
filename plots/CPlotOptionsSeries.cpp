/*
 * Edits the time-series record through controls whose axis limits depend on the chosen amplitude
 * scale. LoadControls fills the fields and sets the spins for the stored scale; a click on either
 * scale button rewrites the fields and resets the Plot Top spin. The spins therefore carry state
 * that the record does not, and SaveControls hands their present limits to
 * PlotOptionsForm::SeriesStore together with the form. UpdateEnables is run after each of these
 * changes to the controls except saving.
 */
#include "plots/CPlotOptionsSeries.h"

#include "app/TLimitScroll.h"
#include "platform/ui/DialogTemplate.h"

namespace {
using I = PlotOptionsIds;
using K = platform::DialogControlKind;
}  // namespace

CPlotOptionsSeries::CPlotOptionsSeries(TimeSeriesPlotSettings* settings, bool monoInput)
    : CPlotOptionsPage("Time Series", PlotOptionsForm::kSeriesTitle, kHelpContext),
      m_pSettings(settings),
      m_bMonoInput(monoInput) {}

void CPlotOptionsSeries::BuildControls() {
    // The axis box is built here and not by BuildAmplitudeGroup because it has a third field, Plot
    // Center. Boxes are stacked 4 units apart: this one starts at 4 and is 70 high, so it ends at
    // 74 and the next begins at 78.
    platform::BuildDialogControls(*this, {{K::GroupBox, 0, "Amplitude Scale", 8, 4, 216, 70},
                                          {K::RadioButton, I::kLinear, "Amplitude (Linear)", 16, 24, 200, 20, true},
                                          {K::RadioButton, I::kLogarithmic, "Energy (Logarithmic)", 16, 46, 200, 20},
                                          {K::GroupBox, 0, "Amplitude Axis", 8, 78, 216, 100},
                                          {K::Text, 0, "Plot Top", 16, 100, 90, 18},
                                          {K::Edit, I::kPlotTop, "", 114, 98, 90, 22},
                                          {K::Text, 0, "Plot Range", 16, 126, 90, 18},
                                          {K::Edit, I::kPlotRange, "", 114, 124, 90, 22},
                                          {K::Text, 0, "Plot Center", 16, 152, 90, 18},
                                          {K::Edit, I::kCenter, "", 114, 150, 90, 22},
                                          {K::GroupBox, 0, "Time Span", 232, 4, 234, 72},
                                          {K::Text, 0, "Start (Sec)", 240, 26, 100, 18},
                                          {K::Edit, I::kStartTime, "", 346, 24, 110, 22},
                                          {K::Text, 0, "Stop (Sec)", 240, 52, 100, 18},
                                          {K::Edit, I::kStopTime, "", 346, 50, 110, 22}});
    BuildIntervalGroup(232, 82, 234);
    platform::BuildDialogControls(*this, {{K::GroupBox, 0, "Display", 8, 182, 216, 112},
                                          {K::CheckBox, I::kGridX, "Vertical Grid Lines", 16, 200, 200, 20},
                                          {K::CheckBox, I::kGridY, "Horizontal Grid Lines", 16, 222, 200, 20},
                                          {K::CheckBox, I::kShowToolbar, "Show Toolbar", 16, 244, 200, 20},
                                          {K::CheckBox, I::kPullCursor, "Pull Cursor to Trace", 16, 266, 200, 20},
                                          {K::GroupBox, 0, "Threshold", 232, 182, 234, 74},
                                          {K::CheckBox, I::kShowThreshold, "Show Threshold Line", 240, 200, 210, 20},
                                          {K::Text, 0, "Level", 240, 228, 100, 18},
                                          {K::Edit, I::kThresholdLevel, "", 346, 226, 110, 22},
                                          {K::GroupBox, 0, "Channel", 232, 260, 234, 52},
                                          {K::DropList, I::kSeriesChannel, "", 240, 280, 216, 24},
                                          {K::GroupBox, 0, "Colors", 8, 298, 216, 132}});
    BuildColourButton(1010, 1029, "&Line...", 16, 316, 130);
    BuildColourButton(1011, 1028, "&Background...", 16, 344, 130);
    BuildColourButton(1012, 1030, "&Grid Lines", 16, 372, 130);
    BuildColourButton(1024, 1031, "&Threshold Line...", 16, 400, 130);
    BuildPageButtons(296, 404);
    // The list is found by its id, so it can be filled only after the block above has made it.
    platform::FillDropList(*this, I::kSeriesChannel, PlotOptionsForm::SeriesChannelItems());
}

std::vector<PlotOptionsColour> CPlotOptionsSeries::Colours() {
    // The swatch ids do not run in step with the button ids: line is 1010 with 1029, but
    // background is 1011 with 1028. BuildControls uses the same pairs, and both places must change
    // together.
    return {{1010, 1029, &m_pSettings->LineColor},
            {1011, 1028, &m_pSettings->BackgroundColor},
            {1012, 1030, &m_pSettings->GridColor},
            {1024, 1031, &m_pSettings->ThresholdColor}};
}

void CPlotOptionsSeries::LoadControls() {
    ShowForm(PlotOptionsForm::SeriesFill(*m_pSettings, m_bMonoInput));
    // Scale type 0 is linear, so the spins start with the limits of the scale that is stored.
    ApplySpins(PlotOptionsForm::SeriesSpins(m_pSettings->AmpScaleType == 0));
    UpdateEnables();
    PaintSwatches();
    m_bLoaded = true;
}

void CPlotOptionsSeries::UpdateEnables() {
    // Reads the buttons, not the record, so the result follows a choice that has not been saved
    // yet.
    EnableControls(
        PlotOptionsForm::SeriesEnables(IsChecked(I::kLinear), IsChecked(I::kSpecificInterval), m_bMonoInput));
}

void CPlotOptionsSeries::OnControlClicked(int id) {
    if (id == I::kLinear || id == I::kLogarithmic) {
        const bool linear = id == I::kLinear;
        // The new axis values are worked out from the stored PlotRange, not from what is typed in
        // the range field. The scale choice itself reaches the record only through SaveControls.
        ShowForm(PlotOptionsForm::SeriesScaleSwitch(linear, m_pSettings->PlotRange));
        // Only the Plot Top spin gets new limits; the other spins keep those they had.
        ApplySpins({PlotOptionsForm::SeriesTopSpinAfterSwitch(linear)});
    }
    UpdateEnables();
}

bool CPlotOptionsSeries::SaveControls() {
    // Must come before the spins are used: LoadControls applies them, and Spin() returns null for
    // one that the page does not have.
    if (!m_bLoaded) return true;
    const TLimitScroll* top = Spin(I::kTopSpin);
    const TLimitScroll* range = Spin(I::kRangeSpin);
    // The limits are read from the spin because they depend on what came last: the load, a scale
    // click or Defaults. The maximum goes before the minimum in this initializer; swapping the two
    // would turn the accepted range round.
    const PlotOptionsSpin topLimits{I::kTopSpin, I::kPlotTop, top->m_Maximum, top->m_Minimum, top->m_Step, 0, ""};
    const PlotOptionsSpin rangeLimits{
        I::kRangeSpin, I::kPlotRange, range->m_Maximum, range->m_Minimum, range->m_Step, 0, ""};
    return PlotOptionsForm::SeriesStore(ReadForm(), *m_pSettings, topLimits, rangeLimits, m_bMonoInput);
}

void CPlotOptionsSeries::OnDefaults() {
    ShowForm(PlotOptionsForm::SeriesDefaults(*m_pSettings));
    // The defaults use the linear scale, so the Plot Top spin must take the linear limits even if
    // the logarithmic ones were in force.
    ApplySpins({PlotOptionsForm::SeriesTopSpinAfterSwitch(true)});
    UpdateEnables();
    PaintSwatches();
}
