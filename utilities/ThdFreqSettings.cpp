/*
 * Builds the first-start options from a zeroed record, so the two limit file names, which are not
 * set here, stay empty.
 */
#include "utilities/ThdFreqSettings.h"

ThdFreqSettings ThdFreqSettings::Defaults() {
    ThdFreqSettings t{};
    t.LineColor = 65535;
    t.BackgroundColor = 0;
    t.GridColor = 32768;
    t.LimitColor = 255;
    t.PlotTop = 10.0f;
    // Must be above 0 for the logarithmic value scale chosen below, which would take 0 as 1.
    t.PlotBottom = 0.001f;
    t.NumChannels = 1;
    t.SignalLevelL = 0.0f;
    t.SignalLevelR = 0.0f;
    t.StartFreq = 20.0f;
    t.StopFreq = 20000.0f;
    t.StepType = 1;
    t.StepSizeHz = 1000.0f;
    t.OctaveNumber = 3;
    t.DwellTimeMSec = 1000;
    t.FreqScaleType = 1;
    t.AmpScaleType = 1;
    t.StandardWeighting = 0;
    t.PromptToSave = 1;
    t.LimitEnableA = 1;
    t.LimitEnableB = 0;
    t.THD_only = 0;
    return t;
}
