#pragma once
// What the frame knows of the run going on or last ended: the trigger's counts, the counted-run
// request of the remote commands, the running and playback flags, the block and overload counts.
// A frame starts with every field as written here, and nothing of it is saved. GUI thread only.
#include <cstdint>

struct FrameRunState {
    // ---- the trigger's run-time state
    int32_t m_TriggerCount = 0;  // triggers so far in this run
    uint8_t m_bTriggerDetected = 0;
    uint8_t m_bPostTriggerFilling = 0;
    float m_PostTriggerFillPct = 0.0f;
    // ---- the counted-run request of the automation commands
    int32_t m_RemoteRunCount = 0;
    uint8_t m_bRemoteRunRequest = 0;
    // ---- acquisition state
    uint8_t m_bRunning = 0;  // an acquisition or a Post Process run is going on
    int32_t m_BlocksAnalysed = 0;
    double m_RunStartTimeOfDay = 0.0;  // seconds
    int32_t m_OverloadCount[2] = {};
    uint8_t m_bLiveBlocksShown = 0;  // the time-series view shows the live blocks, not the wave
    // ---- key-up skip flag: the next key release is to be ignored
    uint8_t m_bSkipNextKeyUp = 0;
    // ---- playback-running flag
    uint8_t m_bPlaybackRunning = 0;
};
