#pragma once
// CPlotOptionsSpectrogram: the "Spectrogram" page of the Plot Options sheet, over the sheet's
// copy of one channel's spectrogram record: frequency span, amplitude axis by the channel's
// amplitude scale, scroll direction and kind, colour mode and custom colours, control strip and
// update interval. GUI thread only.
#include "plots/CPlotOptionsPage.h"
#include "plots/SpectrogramPlotSettings.h"

class CPlotOptionsSpectrogram : public CPlotOptionsPage {
public:
    static constexpr int kHelpContext = 150;
    CPlotOptionsSpectrogram(SpectrogramPlotSettings* settings, int ampScale);

    // Points the page at another channel's copy (the caller reloads the controls).
    void SetRecord(SpectrogramPlotSettings* settings, int ampScale);
    void LoadControls() override;
    bool SaveControls() override;
    void OnDefaults() override;

protected:
    void BuildControls() override;
    std::vector<PlotOptionsColour> Colours() override;
    void OnControlClicked(int) override;

private:
    SpectrogramPlotSettings* m_pSettings;
    int m_AmpScale;
};
