/*
 * Edits one channel's spectrogram record, with the axis label, fill, spins and defaults chosen by
 * the channel's amplitude scale. The record pointer and the scale are kept as a pair and replaced
 * together when the page turns to another channel. Load and Defaults both end by refreshing the
 * enabled controls and then the swatches, while SaveControls converts the form back into the
 * record.
 */
#include "plots/CPlotOptionsSpectrogram.h"

#include "platform/ui/DialogTemplate.h"

namespace {
using I = PlotOptionsIds;
using K = platform::DialogControlKind;
}  // namespace

CPlotOptionsSpectrogram::CPlotOptionsSpectrogram(SpectrogramPlotSettings* settings, int ampScale)
    : CPlotOptionsPage("Spectrogram", PlotOptionsForm::kSpectrogramTitle, kHelpContext),
      m_pSettings(settings),
      m_AmpScale(ampScale) {}

void CPlotOptionsSpectrogram::SetRecord(SpectrogramPlotSettings* settings, int ampScale) {
    // From here on SaveControls and Colours() work on the new record while the controls still show
    // the old channel. Edits to be kept must be saved before this call, or they would be stored
    // under the new channel.
    m_pSettings = settings;
    m_AmpScale = ampScale;
}

void CPlotOptionsSpectrogram::BuildControls() {
    BuildFrequencyGroup(8, 4, 216, true);
    BuildAmplitudeGroup(8, 102, 216, PlotOptionsForm::RangeLabel(m_AmpScale).c_str());
    BuildIntervalGroup(8, 178, 216);
    // The trailing true stands on the first radio button of each set: Up, Full Color and Smooth
    // Continuous Scrolling.
    platform::BuildDialogControls(
        *this, {{K::CheckBox, I::kShowToolbar, "Show Toolbar", 16, 282, 200, 20},
                {K::GroupBox, 0, "Scroll Direction", 232, 4, 234, 64},
                {K::RadioButton, I::kUp, "Up", 240, 22, 100, 20, true},
                {K::RadioButton, I::kDown, "Down", 240, 42, 100, 20},
                {K::RadioButton, I::kLeft, "Left", 350, 22, 100, 20},
                {K::RadioButton, I::kRight, "Right", 350, 42, 100, 20},
                {K::GroupBox, 0, "Color", 232, 72, 234, 134},
                {K::RadioButton, I::kFullColor, "Full Color", 240, 90, 200, 20, true},
                {K::RadioButton, I::kGrayScale, "Gray Scale", 240, 110, 200, 20},
                {K::RadioButton, I::kCustomColor, "Custom Color", 240, 130, 200, 20},
                {K::GroupBox, 0, "Scrolling", 232, 210, 234, 64},
                {K::RadioButton, I::kSmoothScrolling, "Smooth Continuous Scrolling", 240, 228, 220, 20, true},
                {K::RadioButton, I::kOverlappedScrolling, "Overlapped Scrolling", 240, 248, 220, 20}});
    BuildColourButton(I::kMaxCustomColor, 1076, "Max Custom Color", 240, 152, 150);
    BuildColourButton(I::kMinCustomColor, 1077, "Min Custom Color", 240, 178, 150);
    BuildPageButtons(296, 284);
}

std::vector<PlotOptionsColour> CPlotOptionsSpectrogram::Colours() {
    return {{I::kMaxCustomColor, 1076, &m_pSettings->MaxCustomColor},
            {I::kMinCustomColor, 1077, &m_pSettings->MinCustomColor}};
}

void CPlotOptionsSpectrogram::LoadControls() {
    ShowForm(PlotOptionsForm::SpectrogramFill(*m_pSettings, m_AmpScale));
    ApplySpins(PlotOptionsForm::SpectrogramSpins(m_AmpScale));
    // The id is ignored by the handler, so 0 serves to run the enable rules on the buttons just
    // filled.
    OnControlClicked(0);
    PaintSwatches();
    m_bLoaded = true;
}

void CPlotOptionsSpectrogram::OnControlClicked(int) {
    // One call covers both the frequency span and the interval, whichever button was clicked.
    EnableControls(PlotOptionsForm::SpanEnables(IsChecked(I::kFullSpan), IsChecked(I::kSpecificInterval)));
}

bool CPlotOptionsSpectrogram::SaveControls() {
    return !m_bLoaded || PlotOptionsForm::SpectrogramStore(ReadForm(), *m_pSettings);
}

void CPlotOptionsSpectrogram::OnDefaults() {
    ShowForm(PlotOptionsForm::SpectrogramDefaults(*m_pSettings, m_AmpScale));
    OnControlClicked(0);
    PaintSwatches();
}
