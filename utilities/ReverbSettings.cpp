/*
 * Fills the settings a first start uses, among them averaging over 0.1 s and extrapolation from
 * RT-20. A field left unset here keeps the zero of its member initialiser.
 */
#include "utilities/ReverbSettings.h"

ReverbSettings ReverbSettings::Defaults() {
    ReverbSettings r{};
    r.SmoothingMethod = 1;
    r.SmoothingAverageTime = 0.1f;
    r.ExtrapolationMethod = 1;
    r.MaxDecayTime = 10.0f;
    r.DisplayedDecayTime = 10.0f;
    r.DisplayedRTTime = 5;
    r.DisplayedDecayBand = 10;
    r.BarColor = 16711680;
    r.BackgroundColor = 12910591;
    r.DecayColor = 128;
    r.SurfaceColor = 16711680;
    r.GridColor = 0x808080;
    r.PlotTop = 20.0f;
    r.PlotRange = 80.0f;
    r.PromptToSave = 1;
    r.StartTimeOffsetMsec = 0;
    r.AutoResetStartOffsetFlag = 1;
    r.OctaveNumber = 3;
    return r;
}
