// The alarm rule of one channel: pending, alarm, holding and idle over block timelines worked
// out by hand; the threshold's strictness and the overlay sources' fixed threshold; output
// bits and the beep only while running; Stop; the defaults and the source list.
#include "utilities/TAlertEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Feeds TAlertEngine::Check one measured block after another and reads the outcome from the
// returned result and from the settings struct. That struct also carries the run state between
// calls (start of the exceedance, last confirmation, alarm and beep flags), so a timeline needs
// one object and times that go forward. An exceedance has to last for the threshold duration
// before the alarm starts, and the alarm ends one alarm duration after its last confirmation
// unless a new exceedance interrupts the hold. Stop clears the run state only, while SetDefaults
// resets the settings too.
AlertChannelSettings Alert(float thresholdDuration, float alarmDuration) {
    AlertChannelSettings a;
    TAlertEngine::SetDefaults(a);
    a.Enable = 1;
    a.AlertThresholdLevel = 50.0f;
    a.AlertThresholdDurationSec = thresholdDuration;
    a.AlarmDurationSec = alarmDuration;
    a.DigitalOutput = 3;
    return a;
}

// Blocks every 0.5 s from t = 0.5 to `end`, the value 60 (above) while t ≤ `above`, else 40;
// the times at which the alarm turned on and off.
struct Timeline {
    // A negative time means that the change never happened; the blocks start at 0.5 s, so it
    // cannot be mistaken for a real one.
    float on = -1.0f;
    float off = -1.0f;
};

Timeline RunBlocks(AlertChannelSettings& a, float above, float end) {
    Timeline t;
    bool was = false;
    // The small slack keeps the block that falls on the bound even if the bound is a rounded
    // decimal.
    for (float now = 0.5f; now <= end + 1e-4f; now += 0.5f) {
        const float value = now <= above + 1e-4f ? 60.0f : 40.0f;
        TAlertEngine::Check(a, true, value, now, true);
        // Only the first start is kept, whereas a later end would replace an earlier one.
        if (a.AlarmActive && !was && t.on < 0.0f) t.on = now;
        if (!a.AlarmActive && was) t.off = now;
        was = a.AlarmActive != 0;
    }
    return t;
}

TEST(TAlertEngineTest, AlarmStartsAfterTheThresholdDurationAndHoldsTheAlarmDurationAfterTheLastConfirmation) {
    struct Case {
        float thresholdDuration, alarmDuration, above, on, off;
    };
    const Case cases[] = {
        // Above from 0.5 to 10: pending from 0.5, on at 2.5, last confirmed at 10, off at 14.
        {2.0f, 4.0f, 10.0f, 2.5f, 14.0f},
        // No wait: the first block above starts it.
        {0.0f, 4.0f, 10.0f, 0.5f, 14.0f},
        // Above only 1 s: never long enough for a 2 s wait.
        {2.0f, 4.0f, 1.5f, -1.0f, -1.0f},
        // A short hold: off one alarm duration after the last confirmation at 3.
        {1.0f, 1.0f, 3.0f, 1.5f, 4.0f},
    };
    for (const Case& c : cases) {
        AlertChannelSettings a = Alert(c.thresholdDuration, c.alarmDuration);
        const Timeline t = RunBlocks(a, c.above, 20.0f);
        EXPECT_FLOAT_EQ(t.on, c.on) << c.thresholdDuration << " " << c.above;
        EXPECT_FLOAT_EQ(t.off, c.off) << c.thresholdDuration << " " << c.above;
        // By 20 s both start times must be back at 0, also in the case where the wait was broken
        // off before any alarm.
        EXPECT_EQ(a.ConditionStartSec, 0.0f);
        EXPECT_EQ(a.AlarmStartSec, 0.0f);
    }
}

TEST(TAlertEngineTest, PendingBlocksStopTheCheckAndTheAlarmEndIsReportedOnce) {
    AlertChannelSettings a = Alert(2.0f, 4.0f);
    AlertCheckResult r = TAlertEngine::Check(a, true, 60.0f, 1.0f, true);  // a new exceedance
    EXPECT_TRUE(r.finished);
    // The first exceeding block only notes its time. The wait ends at 1.0 + 2 = 3.0, so the block
    // at 2.5 comes back unfinished and without output bits.
    EXPECT_EQ(a.ConditionStartSec, 1.0f);
    r = TAlertEngine::Check(a, true, 60.0f, 2.5f, true);  // still pending
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.outputBits, 0);
    r = TAlertEngine::Check(a, true, 60.0f, 3.0f, true);
    EXPECT_TRUE(r.finished && a.AlarmActive);
    EXPECT_TRUE(r.startBeep);
    EXPECT_EQ(r.outputBits, 4);
    r = TAlertEngine::Check(a, true, 60.0f, 3.5f, true);  // the beep plays already
    EXPECT_FALSE(r.startBeep);
    // Each confirming block moves this time forward, so the hold counts from the last one: 3.5 + 4
    // = 7.5. At 7.0 only 3.5 s have passed and the alarm still stands.
    EXPECT_EQ(a.AlarmStartSec, 3.5f);
    r = TAlertEngine::Check(a, true, 40.0f, 7.0f, true);  // holding
    EXPECT_TRUE(a.AlarmActive && !r.alarmEnded);
    r = TAlertEngine::Check(a, true, 40.0f, 7.5f, true);
    EXPECT_TRUE(r.alarmEnded);
    EXPECT_FALSE(a.AlarmActive || a.BeepPlaying);
    r = TAlertEngine::Check(a, true, 40.0f, 8.0f, true);
    EXPECT_FALSE(r.alarmEnded);
}

TEST(TAlertEngineTest, ANewExceedanceWhileHoldingIsPendingAgain) {
    AlertChannelSettings a = Alert(2.0f, 4.0f);
    for (float now : {1.0f, 3.0f}) TAlertEngine::Check(a, true, 60.0f, now, true);
    ASSERT_TRUE(a.AlarmActive);
    // A block below the threshold ends the exceedance although the alarm is held. The next one
    // above therefore opens a new 2 s wait at 4.0, and the alarm goes off during that wait.
    TAlertEngine::Check(a, true, 40.0f, 3.5f, true);
    EXPECT_TRUE(a.AlarmActive);  // holding
    TAlertEngine::Check(a, true, 60.0f, 4.0f, true);
    EXPECT_FALSE(a.AlarmActive);
    EXPECT_EQ(a.ConditionStartSec, 4.0f);
}

TEST(TAlertEngineTest, OnlyAValueStrictlyAboveTheThresholdCountsAndOverlaySourcesCompareWithZero) {
    struct Case {
        int source;
        bool hasValue;
        float value;
        bool exceeded;
    };
    // With no threshold duration a single call decides. Codes 56 to 75 are compared with 0 instead
    // of the 50 set by Alert, so 1.0 raises the alarm for 56 but not for 55. Without a value
    // nothing is exceeded, even at 99.
    const Case cases[] = {
        {1, true, 50.0f, false}, {1, true, 50.001f, true}, {1, false, 99.0f, false}, {56, true, 1.0f, true},
        {75, true, 0.0f, false}, {55, true, 1.0f, false},  {30, true, 0.0f, false},
    };
    for (const Case& c : cases) {
        AlertChannelSettings a = Alert(0.0f, 4.0f);
        a.AlertType = c.source;
        TAlertEngine::Check(a, c.hasValue, c.value, 1.0f, true);
        EXPECT_EQ(a.AlarmActive != 0, c.exceeded) << c.source << " " << c.value;
    }
    // A threshold below 0 passes for a value of 0 (the Leq reading while its viewer is closed).
    AlertChannelSettings a = Alert(0.0f, 4.0f);
    a.AlertType = 30;
    a.AlertThresholdLevel = -10.0f;
    TAlertEngine::Check(a, true, 0.0f, 1.0f, true);
    EXPECT_TRUE(a.AlarmActive);
}

TEST(TAlertEngineTest, TheAlarmSoundsAndSetsItsLineOnlyWhileTheAnalyzerRuns) {
    for (int line = 0; line <= 4; ++line) {
        AlertChannelSettings a = Alert(0.0f, 4.0f);
        a.DigitalOutput = line;
        // The last argument tells whether the analyzer runs. The alarm state advances without it,
        // but the beep is not marked as playing, so the running block at 1.5 s still asks for it.
        const AlertCheckResult stopped = TAlertEngine::Check(a, true, 60.0f, 1.0f, false);
        EXPECT_TRUE(a.AlarmActive);
        EXPECT_FALSE(stopped.startBeep);
        EXPECT_EQ(stopped.outputBits, 0);
        const AlertCheckResult running = TAlertEngine::Check(a, true, 60.0f, 1.5f, true);
        const uint16_t bits[5] = {0, 1, 2, 4, 0};
        EXPECT_EQ(running.outputBits, bits[line]) << line;
        EXPECT_TRUE(running.startBeep);
    }
    AlertChannelSettings quiet = Alert(0.0f, 4.0f);
    quiet.EnableBeep = 0;
    EXPECT_FALSE(TAlertEngine::Check(quiet, true, 60.0f, 1.0f, true).startBeep);
}

TEST(TAlertEngineTest, AnEventAtTimeZeroStillEnds) {
    // A wave's first block is at 0 s: an alarm confirmed only then must end like any other.
    AlertChannelSettings a = Alert(0.0f, 4.0f);
    // The confirmation time stored here is 0, the same number the idle state holds, so a start
    // time of 0 must not be read as "no alarm". The hold runs from 0 to 4 s.
    TAlertEngine::Check(a, true, 60.0f, 0.0f, true);
    ASSERT_TRUE(a.AlarmActive);
    TAlertEngine::Check(a, true, 40.0f, 3.9f, true);
    EXPECT_TRUE(a.AlarmActive);
    TAlertEngine::Check(a, true, 40.0f, 4.0f, true);
    EXPECT_FALSE(a.AlarmActive);
}

TEST(TAlertEngineTest, StopReturnsToIdleAndKeepsTheSettings) {
    AlertChannelSettings a = Alert(0.0f, 4.0f);
    TAlertEngine::Check(a, true, 60.0f, 1.0f, true);
    // Built afresh and not copied from the used channel, so the comparison shows both that the
    // settings stayed and that the run state is back at its initial values.
    AlertChannelSettings expected = Alert(0.0f, 4.0f);
    TAlertEngine::Stop(a);
    EXPECT_EQ(a, expected);
}

TEST(TAlertEngineTest, DefaultsAndTheSourceListInItsOrder) {
    AlertChannelSettings a;
    // Set to the opposite of the expected result, so the zeros below prove that SetDefaults writes
    // these fields.
    a.AlarmActive = 1;
    a.Enable = 1;
    TAlertEngine::SetDefaults(a);
    EXPECT_EQ(a.Enable, 0);
    EXPECT_EQ(a.AlarmActive, 0);
    EXPECT_EQ(a.AlertType, 1);
    EXPECT_EQ(a.AlertThresholdLevel, 50.0f);
    EXPECT_EQ(a.AlertThresholdDurationSec, 2.0f);
    EXPECT_EQ(a.AlarmDurationSec, 4.0f);
    EXPECT_EQ(a.EnableBeep, 1);
    EXPECT_EQ(a.DigitalOutput, 0);
    EXPECT_STREQ(a.MessageOff, "Signal is below threshold");
    EXPECT_STREQ(a.MessageOn, "ALERT - signal exceeds threshold!");

    const auto& list = TAlertEngine::SourceList();
    std::vector<int> codes;
    for (const auto& item : list) codes.push_back(item.second);
    // Follows the list's order, not the codes': 76 comes first, and 30 to 34 stand between 10 and
    // 15. Comparing whole vectors also catches a missing, repeated or extra code, such as 23 or
    // 55, so a new source has to be entered here at its place.
    std::vector<int> expected = {76};
    for (int c = 1; c <= 10; ++c) expected.push_back(c);
    for (int c = 30; c <= 34; ++c) expected.push_back(c);
    for (int c = 15; c <= 22; ++c) expected.push_back(c);
    for (int c = 24; c <= 28; ++c) expected.push_back(c);
    for (int c = 36; c <= 48; ++c) expected.push_back(c);
    for (int c = 50; c <= 54; ++c) expected.push_back(c);
    for (int c = 56; c <= 75; ++c) expected.push_back(c);
    EXPECT_EQ(codes, expected);
    const std::vector<std::pair<int, std::string>> texts = {
        {76, "Time Series Level"},
        {7, "THD + N"},
        {31, "Equivalent Noise - LeqT"},
        {22, "Marker 8 Level"},
        {28, "Total Power C between marker 1 and 2"},
        {36, "Peak Hold Level in Spectrum*"},
        {37, "Peak Hold Total Power Flat *"},
        {48, "Peak Hold Marker 8 Level *"},
        {54, "Peak Hold Total Power C between marker 1 and 2 *"},
        {57, "Spectrum Exceeds Overlay 1 at ALL frequencies between marker 1 and 2 #"},
        {65, "Spectrum Between Overlay 1 and 2 at ALL freqs between marker 1 and 2 #"},
        {72, "Peak Hold Below Overlay 2 at ANY frequency *#"},
    };
    for (const auto& [code, text] : texts) {
        // The code gets a capture of its own because a C++17 lambda cannot capture a structured
        // binding by name.
        const auto it =
            std::find_if(list.begin(), list.end(), [code = code](const auto& i) { return i.second == code; });
        // A fatal check, since the next line dereferences the iterator and the end of the list
        // must not be read.
        ASSERT_NE(it, list.end()) << code;
        EXPECT_EQ(it->first, text);
    }
}

}  // namespace
