#pragma once
// CPlotOptionsSpectrum: the "Spectrum" page of the Plot Options sheet, over the sheet's copies of
// one channel's spectrum and marker records: plot type, amplitude axis by the channel's
// amplitude scale, frequency span, display choices, thick traces, peak hold, colours, update
// interval, and "Marker Options..." (the marker dialog on the marker copy). GUI thread only.
#include "plots/CPlotOptionsPage.h"
#include "plots/MarkerSettings.h"
#include "plots/SpectrumPlotSettings.h"

class CPlotOptionsSpectrum : public CPlotOptionsPage {
public:
    static constexpr int kHelpContext = 110;
    // `ampScale`: the channel's amplitude scale (0 linear, 1 dB, 2 log magnitude).
    CPlotOptionsSpectrum(SpectrumPlotSettings* settings, MarkerSettings* markers, int ampScale);

    // Points the page at another channel's copies (the caller reloads the controls).
    void SetRecords(SpectrumPlotSettings* settings, MarkerSettings* markers, int ampScale);
    void LoadControls() override;
    bool SaveControls() override;
    void OnDefaults() override;

protected:
    void BuildControls() override;
    std::vector<PlotOptionsColour> Colours() override;
    void OnControlClicked(int id) override;

private:
    void UpdateEnables();

    SpectrumPlotSettings* m_pSettings;
    MarkerSettings* m_pMarkers;
    int m_AmpScale;
};
