/*
 * Edits one channel's 3-D surface record: the controls are filled from it, read back into it, or
 * set to defaults by PlotOptionsForm. The range label and spin limits are fixed, with no amplitude
 * scale involved. Colours bypass the form's fields: Colours() points straight into the record, and
 * the swatches are painted from there.
 */
#include "plots/CPlotOptionsSurface.h"

#include "platform/ui/DialogTemplate.h"

namespace {
using I = PlotOptionsIds;
using K = platform::DialogControlKind;
}  // namespace

CPlotOptionsSurface::CPlotOptionsSurface(SurfacePlotSettings* settings)
    : CPlotOptionsPage("3-D Surface", PlotOptionsForm::kSurfaceTitle, kHelpContext), m_pSettings(settings) {}

void CPlotOptionsSurface::BuildControls() {
    // The span buttons are needed because OnControlClicked tests kFullSpan. They make the group
    // taller, so the next one starts 98 units below, at 102, against 76 on a page without them.
    BuildFrequencyGroup(8, 4, 216, true);
    BuildAmplitudeGroup(8, 102, 216, "Plot Range");
    BuildIntervalGroup(8, 178, 216);
    platform::BuildDialogControls(*this, {{K::CheckBox, I::kShowToolbar, "Show Toolbar", 16, 282, 200, 20},
                                          {K::GroupBox, 0, "Color", 232, 4, 234, 220},
                                          {K::RadioButton, I::kFullColor, "Full Color", 240, 22, 200, 20, true},
                                          {K::RadioButton, I::kSolidColor, "Solid Color", 240, 42, 200, 20},
                                          {K::RadioButton, I::kCustomColor, "Custom Color", 240, 62, 200, 20},
                                          {K::RadioButton, I::kGrayScale, "Gray Scale", 240, 82, 200, 20}});
    BuildColourButton(I::kSurfaceBackground, 1078, "Background Color", 240, 108, 150);
    BuildColourButton(1010, 1079, "Solid Line Color", 240, 136, 150);
    BuildColourButton(I::kMaxCustomColor, 1076, "Max Custom Color", 240, 164, 150);
    BuildColourButton(I::kMinCustomColor, 1077, "Min Custom Color", 240, 192, 150);
    BuildPageButtons(296, 284);
}

std::vector<PlotOptionsColour> CPlotOptionsSurface::Colours() {
    // The rows follow the buttons in BuildControls; 1010 is the solid line colour here, with
    // swatch 1079.
    return {{I::kSurfaceBackground, 1078, &m_pSettings->BackgroundColor},
            {1010, 1079, &m_pSettings->LineColor},
            {I::kMaxCustomColor, 1076, &m_pSettings->MaxCustomColor},
            {I::kMinCustomColor, 1077, &m_pSettings->MinCustomColor}};
}

void CPlotOptionsSurface::LoadControls() {
    ShowForm(PlotOptionsForm::SurfaceFill(*m_pSettings));
    ApplySpins(PlotOptionsForm::SurfaceSpins());
    // Run after ShowForm, so that the enabled state matches the span and interval just filled in.
    OnControlClicked(0);
    PaintSwatches();
    m_bLoaded = true;
}

void CPlotOptionsSurface::OnControlClicked(int) {
    EnableControls(PlotOptionsForm::SpanEnables(IsChecked(I::kFullSpan), IsChecked(I::kSpecificInterval)));
}

bool CPlotOptionsSurface::SaveControls() {
    return !m_bLoaded || PlotOptionsForm::SurfaceStore(ReadForm(), *m_pSettings);
}

void CPlotOptionsSurface::OnDefaults() {
    // The swatches are painted last, so they show the record's colours as this call leaves them.
    ShowForm(PlotOptionsForm::SurfaceDefaults(*m_pSettings));
    OnControlClicked(0);
    PaintSwatches();
}
