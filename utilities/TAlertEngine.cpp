/*
 * Runs a per-channel alarm as a small state machine whose whole memory is the caller's
 * AlertChannelSettings record. Check reads and rewrites four of its fields, ConditionStartSec,
 * AlarmStartSec, AlarmActive and BeepPlaying, so the same record must come back block after block
 * with times that move forward. The start times drive the transitions, and Stop clears all four
 * fields. Apart from that, the code supplies the list of source texts and codes, built once and
 * then shared.
 */
#include "utilities/TAlertEngine.h"

#include <limits>

#include "platform/core/DebugOutput.h"

uint16_t TAlertEngine::OutputBit(int32_t line) {
    switch (line) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
    }
}

AlertCheckResult TAlertEngine::Check(AlertChannelSettings& alert, bool hasValue, float value, float now, bool running) {
    AlertCheckResult result;
    // 0 marks "none" in both start times, so an event at time 0 (a wave's first block) is
    // stamped just after it; otherwise an alarm confirmed only then would never end.
    const float stamp = now > 0.0f ? now : std::numeric_limits<float>::min();
    // The comparison is strict, so a value equal to the threshold does not exceed it, and neither
    // does NaN. For a source giving 1 or 0 the zero threshold makes 1 exceed and 0 not.
    const float threshold = SourceIgnoresThreshold(alert.AlertType) ? 0.0f : alert.AlertThresholdLevel;
    const bool exceeded = hasValue && value > threshold;
    if (exceeded) {
        if (alert.ConditionStartSec == 0.0f) {
            // A new exceedance, also while an alarm holds: pending again unless no wait is asked.
            alert.AlarmActive = 0;
            // With a wait of 2 s and an alarm of 4 s, exceeding blocks at 1, 2 and 3 s start the
            // condition at 1, stay pending at 2 and confirm at 3. If the value then drops, the
            // alarm lasts until the first block at 7 s or later.
            alert.ConditionStartSec = stamp;
            platform::DebugOutput("Alarm event start!\n");
            if (alert.AlertThresholdDurationSec == 0.0f) {
                alert.AlarmActive = 1;
                alert.AlarmStartSec = stamp;
            }
        } else if (now - alert.ConditionStartSec >= alert.AlertThresholdDurationSec) {
            alert.AlarmActive = 1;
            alert.AlarmStartSec = stamp;
        } else {
            // Returning here skips the end test, so the start time of an older alarm stays in the
            // record until this exceedance is confirmed or lapses.
            alert.AlarmActive = 0;
            return result;
        }
    } else {
        // Only the condition is cleared. An alarm already on keeps sounding until its own duration
        // runs out below.
        alert.ConditionStartSec = 0.0f;
    }
    result.finished = true;

    // A confirmation in this block has just set the start to now, so a held condition cannot end
    // an alarm of positive duration.
    if (alert.AlarmStartSec > 0.0f && now - alert.AlarmStartSec >= alert.AlarmDurationSec) {
        alert.AlarmActive = 0;
        // This also drops an exceedance that began in this very block, so its wait starts again
        // with the next exceeding block.
        alert.ConditionStartSec = 0.0f;
        alert.AlarmStartSec = 0.0f;
        alert.BeepPlaying = 0;
        result.alarmEnded = true;
        platform::DebugOutput("Alarm Ended\n");
    }
    if (alert.AlarmActive && running) {
        // BeepPlaying is a latch: startBeep is reported once per alarm, not per block. While the
        // analyzer is stopped the latch stays clear, so the sound can still start when it runs
        // again.
        if (alert.EnableBeep && !alert.BeepPlaying) {
            alert.BeepPlaying = 1;
            result.startBeep = true;
            platform::DebugOutput("playing alarm beep\n");
        }
        result.outputBits = OutputBit(alert.DigitalOutput);
    }
    return result;
}

void TAlertEngine::SetDefaults(AlertChannelSettings& a) { a = AlertChannelSettings::Defaults(); }

// Only the running state is reset; threshold, durations and output choices stay. Nothing is
// returned, so the caller gets no alarmEnded from here.
void TAlertEngine::Stop(AlertChannelSettings& alert) {
    alert.AlarmActive = 0;
    alert.ConditionStartSec = 0.0f;
    alert.AlarmStartSec = 0.0f;
    alert.BeepPlaying = 0;
}

namespace {

// Codes do not follow list order and have gaps: the first entry is 76, and the markers 15 to 22
// come after 30 to 34. Store and look up the code of the pair, not its position.
std::vector<std::pair<std::string, int>> BuildSourceList() {
    std::vector<std::pair<std::string, int>> list;
    const char* const weightings[4] = {"Flat", "A", "B", "C"};
    list.emplace_back("Time Series Level", 76);
    list.emplace_back("Peak Level in Spectrum", 1);
    for (int w = 0; w < 4; ++w) list.emplace_back(std::string("Total Power ") + weightings[w], 2 + w);
    const char* const distortion[5] = {"THD", "THD + N", "IMD", "SNR", "SINAD"};
    for (int i = 0; i < 5; ++i) list.emplace_back(distortion[i], 6 + i);
    const char* const leq[5] = {"Leq", "LeqT", "Lsel", "Lpk", "Lmax"};
    for (int i = 0; i < 5; ++i) list.emplace_back(std::string("Equivalent Noise - ") + leq[i], 30 + i);
    for (int m = 1; m <= 8; ++m) list.emplace_back("Marker " + std::to_string(m) + " Level", 14 + m);
    list.emplace_back("Peak Level between marker 1 and 2", 24);
    for (int w = 0; w < 4; ++w)
        list.emplace_back(std::string("Total Power ") + weightings[w] + " between marker 1 and 2", 25 + w);
    list.emplace_back("Peak Hold Level in Spectrum*", 36);
    for (int w = 0; w < 4; ++w) list.emplace_back(std::string("Peak Hold Total Power ") + weightings[w] + " *", 37 + w);
    for (int m = 1; m <= 8; ++m) list.emplace_back("Peak Hold Marker " + std::to_string(m) + " Level *", 40 + m);
    list.emplace_back("Peak Hold Level between marker 1 and 2 *", 50);
    for (int w = 0; w < 4; ++w)
        list.emplace_back(std::string("Peak Hold Total Power ") + weightings[w] + " between marker 1 and 2 *", 51 + w);
    const char* const overlays[10] = {
        "Exceeds Overlay 1 at ALL frequencies",       "Exceeds Overlay 1 at ALL frequencies between marker 1 and 2",
        "Exceeds Overlay 1 at ANY frequency",         "Exceeds Overlay 1 at ANY frequency between marker 1 and 2",
        "Below Overlay 2 at ALL frequencies",         "Below Overlay 2 at ALL frequencies between marker 1 and 2",
        "Below Overlay 2 at ANY frequency",           "Below Overlay 2 at ANY frequency between marker 1 and 2",
        "Between Overlay 1 and 2 at ALL frequencies", "Between Overlay 1 and 2 at ALL freqs between marker 1 and 2",
    };
    // These two loops fill 56 to 65 and 66 to 75, exactly the range SourceIgnoresThreshold tests,
    // so the two must change together.
    for (int i = 0; i < 10; ++i) list.emplace_back(std::string("Spectrum ") + overlays[i] + " #", 56 + i);
    for (int i = 0; i < 10; ++i) list.emplace_back(std::string("Peak Hold ") + overlays[i] + " *#", 66 + i);
    return list;
}

}  // namespace

const std::vector<std::pair<std::string, int>>& TAlertEngine::SourceList() {
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // reference.
    static const std::vector<std::pair<std::string, int>> list = BuildSourceList();
    return list;
}
