#pragma once
// The file steps that only the automation object takes. GUI thread.
#include <cstdint>

class AnalyzerCommands;

// Closes the current wave without asking to save (Real Time mode keeps its name, the other modes
// forget it), then rebuilds the chain and refreshes the views.
void DiscardWaveFile(AnalyzerCommands& analyzer);

// Frames startSample … endSample − 1 of the wave (or of the left time-series block while the
// time series shows the blocks) to the clipboard as a wave: E_FAIL without a wave, E_INVALIDARG
// for an empty range (an end of 0 or below, or a start not below the end within the wave); S_OK.
int32_t CopySegmentToClipboard(AnalyzerCommands& analyzer, int32_t startSample, int32_t endSample);
