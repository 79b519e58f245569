#pragma once
// CPlotOptionsSeries: the "Time Series" page of the Plot Options sheet, over the sheet's copy of
// the time-series record: amplitude scale and axis, time span, grids, control strip, pull
// cursor, threshold line, channel display, colours and update interval. Switching the scale
// rewrites the axis fields and the Plot Top limits. GUI thread only.
#include "plots/CPlotOptionsPage.h"
#include "plots/TimeSeriesPlotSettings.h"

class CPlotOptionsSeries : public CPlotOptionsPage {
public:
    static constexpr int kHelpContext = 70;
    // `monoInput`: the input has one channel, so the channel display is fixed on the left.
    CPlotOptionsSeries(TimeSeriesPlotSettings* settings, bool monoInput);

    void LoadControls() override;
    bool SaveControls() override;
    void OnDefaults() override;

protected:
    void BuildControls() override;
    std::vector<PlotOptionsColour> Colours() override;
    void OnControlClicked(int id) override;

private:
    void UpdateEnables();

    TimeSeriesPlotSettings* m_pSettings;
    bool m_bMonoInput;
};
