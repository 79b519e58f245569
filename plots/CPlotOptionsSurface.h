#pragma once
// CPlotOptionsSurface: the "3-D Surface" page of the Plot Options sheet, over the sheet's copy
// of one channel's 3-D surface record: frequency span, amplitude axis, colour mode and colours,
// control strip and update interval. GUI thread only.
#include "plots/CPlotOptionsPage.h"
#include "plots/SurfacePlotSettings.h"

class CPlotOptionsSurface : public CPlotOptionsPage {
public:
    static constexpr int kHelpContext = 170;
    explicit CPlotOptionsSurface(SurfacePlotSettings* settings);

    // Points the page at another channel's copy (the caller reloads the controls).
    void SetRecord(SurfacePlotSettings* settings) { m_pSettings = settings; }
    void LoadControls() override;
    bool SaveControls() override;
    void OnDefaults() override;

protected:
    void BuildControls() override;
    std::vector<PlotOptionsColour> Colours() override;
    void OnControlClicked(int) override;

private:
    SurfacePlotSettings* m_pSettings;
};
