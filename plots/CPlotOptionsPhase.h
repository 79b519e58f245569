#pragma once
// CPlotOptionsPhase: the "Phase" page of the Plot Options sheet, over the sheet's copy of one
// channel's phase record: phase axis, frequency span, grids, control strip, pull cursor,
// colours and update interval. GUI thread only.
#include "plots/CPlotOptionsPage.h"
#include "plots/PhasePlotSettings.h"

class CPlotOptionsPhase : public CPlotOptionsPage {
public:
    static constexpr int kHelpContext = 90;
    explicit CPlotOptionsPhase(PhasePlotSettings* settings);

    // Points the page at another channel's copy (the caller reloads the controls).
    void SetRecord(PhasePlotSettings* settings) { m_pSettings = settings; }
    void LoadControls() override;
    bool SaveControls() override;
    void OnDefaults() override;

protected:
    void BuildControls() override;
    std::vector<PlotOptionsColour> Colours() override;
    void OnControlClicked(int) override;

private:
    PhasePlotSettings* m_pSettings;
};
