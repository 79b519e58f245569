#pragma once
// The first-start values of the eight options the spectrogram and the 3-D surface share.

template <class Settings>
void SetPlotSpanDefaults(Settings& s) {
    s.ShowToolbar = 1;
    s.IntervalFlag = 0;
    s.IntervalSecs = 0.1f;
    s.PlotTop = 0.0f;
    s.PlotRange = 60.0f;
    s.UseFullSpan = 1;
    s.StartFreq = 20.0f;
    s.StopFreq = 20000.0f;
}
