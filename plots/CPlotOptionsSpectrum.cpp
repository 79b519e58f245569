/*
 * Edits two records of one channel: the spectrum settings, through the page's own controls, and
 * the marker settings, through a separate modal dialog. LoadControls, SaveControls and OnDefaults
 * pass the spectrum record and the amplitude scale to PlotOptionsForm, which converts between
 * record and form. The marker record takes no part in that path; its pointer is only handed to the
 * dialog. Both pointers and the scale belong to the same channel and are switched in one call.
 */
#include "plots/CPlotOptionsSpectrum.h"

#include "platform/ui/DialogTemplate.h"
#include "plots/TMarkerOptionsDialog.h"

namespace {
using I = PlotOptionsIds;
using K = platform::DialogControlKind;
}  // namespace

CPlotOptionsSpectrum::CPlotOptionsSpectrum(SpectrumPlotSettings* settings, MarkerSettings* markers, int ampScale)
    : CPlotOptionsPage("Spectrum", PlotOptionsForm::kSpectrumTitle, kHelpContext),
      m_pSettings(settings),
      m_pMarkers(markers),
      m_AmpScale(ampScale) {}

void CPlotOptionsSpectrum::SetRecords(SpectrumPlotSettings* settings, MarkerSettings* markers, int ampScale) {
    // All three must change together, since the scale decides how the range is labelled, filled
    // and stored. Save the old channel's edits first: after this, SaveControls would write the
    // controls still on show into the new record.
    m_pSettings = settings;
    m_pMarkers = markers;
    m_AmpScale = ampScale;
}

void CPlotOptionsSpectrum::BuildControls() {
    platform::BuildDialogControls(*this,
                                  {{K::GroupBox, 0, "Plot Type", 8, 4, 216, 84},
                                   {K::RadioButton, I::kLineGraph, "&Line Graph", 16, 22, 200, 20, true},
                                   {K::RadioButton, I::kBarGraph, "&Bar Graph", 16, 42, 200, 20},
                                   {K::RadioButton, I::kSteppedBarGraph, "S&tepped Bar Graph", 16, 62, 200, 20}});
    BuildAmplitudeGroup(8, 92, 216, PlotOptionsForm::RangeLabel(m_AmpScale).c_str());
    BuildFrequencyGroup(8, 168, 216, false);
    BuildIntervalGroup(8, 244, 216);
    // The four Thick Lines boxes use consecutive ids from kThickSpectrum, so Markers is
    // kThickSpectrum + 3 and the order must be kept. Pull to Peak Hold is indented 16 units under
    // Pull Cursor to Trace and is 16 narrower, so both end at 460.
    platform::BuildDialogControls(*this,
                                  {{K::Text, 0, "Peak Hold", 16, 352, 80, 18},
                                   {K::DropList, I::kPeakHold, "", 104, 348, 120, 24},
                                   {K::GroupBox, 0, "Display", 232, 4, 234, 196},
                                   {K::CheckBox, I::kGridX, "Vertical Grid Lines", 240, 22, 220, 20},
                                   {K::CheckBox, I::kGridY, "Horizontal Grid Lines", 240, 44, 220, 20},
                                   {K::CheckBox, I::kShowToolbar, "Show Toolbar", 240, 66, 220, 20},
                                   {K::CheckBox, I::kOverlayControls, "Show Overlay Controls", 240, 88, 220, 20},
                                   {K::CheckBox, I::kPullCursor, "Pull Cursor to Trace", 240, 110, 220, 20},
                                   {K::CheckBox, I::kPullToPeakHold, "Pull to Peak Hold if enabled", 256, 132, 204, 20},
                                   {K::CheckBox, I::kPowerMeter, "Show Power Meter", 240, 154, 220, 20},
                                   {K::CheckBox, I::kRmsLevel, "Show Zoomed Power Level", 240, 176, 220, 20},
                                   {K::GroupBox, 0, "Thick Lines", 232, 204, 234, 64},
                                   {K::CheckBox, I::kThickSpectrum, "Spectrum", 240, 222, 106, 20},
                                   {K::CheckBox, I::kThickSpectrum + 1, "Peak Hold", 350, 222, 110, 20},
                                   {K::CheckBox, I::kThickSpectrum + 2, "Overlays", 240, 244, 106, 20},
                                   {K::CheckBox, I::kThickSpectrum + 3, "Markers", 350, 244, 110, 20},
                                   {K::GroupBox, 0, "Colors", 232, 272, 234, 166}});
    BuildColourButton(1010, 1071, "&Line/Bar...", 240, 290, 130);
    BuildColourButton(1034, 1072, "Peak Hold...", 240, 318, 130);
    BuildColourButton(1011, 1073, "&Background...", 240, 346, 130);
    BuildColourButton(1012, 1074, "&Grid...", 240, 374, 130);
    BuildColourButton(1035, 1075, "Markers...", 240, 402, 130);
    // This button is not listed in Colours(), so its click arrives in OnControlClicked.
    platform::BuildDialogControls(*this, {{K::Button, I::kMarkerOptions, "Marker Options...", 8, 384, 130, 26}});
    BuildPageButtons(296, 446);
    // Each text is paired with a number, from 0 for Off to 4 for Forever; the numbers, not the
    // wording, are what must stay fixed.
    platform::FillDropList(*this, I::kPeakHold, {{"Off", 0}, {"Fast", 1}, {"Medium", 2}, {"Slow", 3}, {"Forever", 4}});
}

std::vector<PlotOptionsColour> CPlotOptionsSpectrum::Colours() {
    // The marker colour is a field of the spectrum record, not of the marker record that the
    // dialog edits.
    return {{1010, 1071, &m_pSettings->LineColor},
            {1034, 1072, &m_pSettings->PeakColor},
            {1011, 1073, &m_pSettings->BackgroundColor},
            {1012, 1074, &m_pSettings->GridColor},
            {1035, 1075, &m_pSettings->MarkerColor}};
}

void CPlotOptionsSpectrum::LoadControls() {
    ShowForm(PlotOptionsForm::SpectrumFill(*m_pSettings, m_AmpScale));
    ApplySpins(PlotOptionsForm::SpectrumSpins(m_AmpScale));
    UpdateEnables();
    PaintSwatches();
    m_bLoaded = true;
}

void CPlotOptionsSpectrum::UpdateEnables() {
    // The pull cursor box and the interval button are read live, so this must run after every fill
    // and click that may change them.
    EnableControls(
        PlotOptionsForm::SpectrumEnables(m_AmpScale, IsChecked(I::kPullCursor), IsChecked(I::kSpecificInterval)));
}

void CPlotOptionsSpectrum::OnControlClicked(int id) {
    if (id == I::kMarkerOptions) {
        // The dialog works on the marker record directly, so its result is not examined here and
        // SaveControls has nothing to add. The return skips UpdateEnables because none of this
        // page's own buttons has changed.
        TMarkerOptionsDialog dialog(this, m_pMarkers);
        dialog.DoModal();
        return;
    }
    UpdateEnables();
}

bool CPlotOptionsSpectrum::SaveControls() {
    if (!m_bLoaded) return true;
    // The scale is needed here too, so the fields are read back under the same scale that filled
    // them.
    return PlotOptionsForm::SpectrumStore(ReadForm(), *m_pSettings, m_AmpScale);
}

void CPlotOptionsSpectrum::OnDefaults() {
    // The defaults depend on the amplitude scale but do not change it, so the spins set at load
    // are left alone.
    ShowForm(PlotOptionsForm::SpectrumDefaults(*m_pSettings, m_AmpScale));
    UpdateEnables();
    PaintSwatches();
}
