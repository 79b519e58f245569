#pragma once
// The reverberation-time window's options, kept in CMainFrame; saved in [ReverbOpts].
#include <cstdint>

struct ReverbSettings {
    int32_t SmoothingMethod = 0;  // 0 none, 1 averaging, 2 Schroeder
    float SmoothingAverageTime = 0.0f;
    int32_t ExtrapolationMethod = 0;  // 0 from RT-10, 1 from RT-20, 2 from RT-30
    float MaxDecayTime = 0.0f;
    float DisplayedDecayTime = 0.0f;
    int32_t DisplayedRTTime = 0;
    int32_t DisplayedDecayBand = 0;
    uint32_t BarColor = 0;
    uint32_t BackgroundColor = 0;
    uint32_t DecayColor = 0;
    uint32_t SurfaceColor = 0;
    uint32_t GridColor = 0;
    float PlotTop = 0.0f;
    float PlotRange = 0.0f;
    uint8_t PromptToSave = 0;
    int32_t StartTimeOffsetMsec = 0;
    uint8_t AutoResetStartOffsetFlag = 0;
    int32_t OctaveNumber = 0;  // 1 or 3

    // The first-start values.
    static ReverbSettings Defaults();

    bool operator==(const ReverbSettings&) const = default;
};
