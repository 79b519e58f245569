// The interval step of a logging channel: the first row one interval after the first update,
// the schedule advanced from itself (catching up after a gap), and a new day.
#include <gtest/gtest.h>

#include <vector>

#include "automation/DataLogSchedule.h"

namespace {

std::vector<float> DueTimes(DataLogSchedule& schedule, const std::vector<float>& updates, float interval) {
    std::vector<float> due;
    for (float t : updates)
        if (schedule.Due(t, interval)) due.push_back(t);
    return due;
}

TEST(DataLogScheduleTest, RowsFollowTheScheduleNotTheUpdateTimes) {
    DataLogSchedule schedule;
    EXPECT_EQ(DueTimes(schedule, {100.25f, 100.75f, 101.25f, 101.5f, 102.3f}, 1.0f),
              (std::vector<float>{101.25f, 102.3f}));
    EXPECT_FLOAT_EQ(schedule.NextLogTime(), 103.25f);
    // After a gap, every update writes until the schedule has caught up.
    EXPECT_EQ(DueTimes(schedule, {106.0f, 106.1f, 106.2f, 106.3f, 106.4f}, 1.0f),
              (std::vector<float>{106.0f, 106.1f, 106.2f, 106.3f}));
    EXPECT_FLOAT_EQ(schedule.NextLogTime(), 107.25f);
}

TEST(DataLogScheduleTest, AnEarlyTimeOfANewDayMovesTheScheduleToOneSecond) {
    DataLogSchedule schedule;
    schedule.SetNextLogTime(86400.5f);
    EXPECT_FALSE(schedule.Due(0.4f, 1.0f));
    EXPECT_FLOAT_EQ(schedule.NextLogTime(), 1.0f);
    EXPECT_TRUE(schedule.Due(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(schedule.NextLogTime(), 2.0f);
}

TEST(DataLogScheduleTest, AResetStartsANewSchedule) {
    DataLogSchedule schedule;
    EXPECT_FALSE(schedule.Due(5.0f, 2.0f));
    schedule.Reset();
    EXPECT_FLOAT_EQ(schedule.NextLogTime(), -1.0f);
    EXPECT_FALSE(schedule.Due(50.0f, 2.0f));
    EXPECT_TRUE(schedule.Due(52.0f, 2.0f));
}

}  // namespace
