#pragma once
// The analyzer's trigger record, kept in CMainFrame. The acquisition reads it while it runs,
// the Triggering page edits a copy of it, the configuration file stores it in [Trigger].
// A plain value record: copy it whole; the ranges below are kept by the page, not here.
#include <cstdint>

enum TriggerChannelCode : int32_t {
    kTriggerChannelLeft = 0,
    kTriggerChannelRight = 1,
    kTriggerChannelDaqDigitalInput = 2,  // the module's digital input line 0
};

enum TriggerModeCode : int32_t {
    kTriggerModeRearm = 0,     // rearm and wait for the next trigger
    kTriggerModeRunOnce = 1,   // run once, then stop the analyzer
    kTriggerModeContinue = 2,  // keep running or recording
};

enum TriggerTypeCode : int16_t { kTriggerTypeLevel = 0, kTriggerTypeEdge = 1 };
enum TriggerSlopeCode : int16_t { kTriggerSlopePositive = 0, kTriggerSlopeNegative = 1 };
enum TriggerDelayTypeCode : int16_t { kTriggerDelayPre = 0, kTriggerDelayPost = 1 };
enum TriggerDelayUnitsCode : int16_t { kTriggerDelayInMsec = 0, kTriggerDelayInPctFft = 1 };

struct TriggerSettings {
    uint8_t Enable = 0;
    int32_t Channel = 0;
    int32_t Mode = 0;
    int16_t TriggerType = 0;
    int16_t TriggerSlope = 0;
    float Threshold = 0.0f;  // percent of full scale
    int16_t DelayType = 0;
    int16_t DelayUnits = 0;
    float DelayMsec = 0.0f;
    float DelayPctFFT = 0.0f;  // percent of the FFT size
    // Run-time only: set by the automation "[Trigger]" command, taken by the trigger check,
    // cleared when input starts. Never saved, never edited.
    uint8_t bForceTrigger = 0;
    uint8_t StartSigGenOnTrigger = 0;  // the generator must be open; wave-audio driver only
    uint8_t bPromptUserToAccept = 0;

    // The first-start values: off, 25 % threshold, a post-trigger delay of 5 ms.
    static TriggerSettings Defaults();
};

// The ranges the Triggering page keeps.
inline constexpr int32_t kTriggerChannelMax = 2;
inline constexpr int32_t kTriggerModeMax = 2;
inline constexpr float kTriggerThresholdMin = 0.01f;
inline constexpr float kTriggerThresholdMax = 99.99f;
inline constexpr float kTriggerDelayMsecMax = 1000.0f;
inline constexpr float kTriggerDelayPctFftMax = 100.0f;
