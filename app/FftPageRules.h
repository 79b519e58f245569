#pragma once
// The FFT Settings page's lists, read-outs and checks, apart from its controls. Pure code.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The channel-processing list: text and ChannelProcessing code, in list order.
const std::vector<std::pair<std::string, int>>& ChannelProcessingChoices();
inline constexpr int kChannelProcessingLeftOnly = 0;
inline constexpr int kChannelProcessingBoth = 2;
// The averaging mode and type lists; an entry's position is its code.
const std::vector<std::string>& AveragingModeNames();
const std::vector<std::string>& AveragingTypeNames();

// The read-outs for rate r (0 counts as 48000), FFT size N, decimation D and overlap p percent
// (0 outside Post Process mode): the line resolution r / N / D, the frequency limit r / 2 / D and
// the time resolution of one block advance. False, the texts untouched, when N or D is 0.
struct ResolutionTexts {
    std::string lineResolution;  // "%5.3f Hz"
    std::string frequencyLimit;  // "%5.3f Hz"
    std::string timeResolution;  // "%5.2f (msecs)"
};
bool ComputeResolutionTexts(int rate, int fftSize, int decimation, int overlap, ResolutionTexts* texts);
// One sample period in milliseconds at the rate (0 counts as 48000): the delay spin's step.
float DelayStepMilliseconds(int rate);

// The bytes per sample the bit buttons give: 3 for "24 Bit", else 1 for "8 Bit" alone, else 2.
unsigned BytesPerSampleFromButtons(bool bits8, bool bits16, bool bits24);
// The bit button a format checks: 8, 16 or 24, 0 for none (a 32-bit format).
int BitButtonOfFormat(unsigned bitsPerSample);

// The checks of OK: "" when the value is allowed, else the message to show.
std::string CheckDecimationRatio(long ratio);
std::string CheckDelayTime(double milliseconds);
// The overlap kept in the record: 0 to 99.
uint16_t LimitOverlapPercent(long percent);

// The leading number of a control's text, as the page reads its edits (0 when there is none).
long LeadingInteger(const std::string& text);
double LeadingDecimal(const std::string& text);
