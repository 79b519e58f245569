/*
 * Checks that the model search returns the position of the highest-ranking model of the requested
 * kind, or npos, by running each identity through both kinds.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/SensorModels.h"

namespace {

TEST(SensorModels, FindsTheModelOfHighestPriorityCaseSensitively) {
    constexpr size_t none = std::string_view::npos;
    struct Case {
        const char* identity;
        size_t accelerometer;
        size_t icp;
    };
    const Case cases[] = {
        {"USB 333D01 1 12345", 4, none},
        {"333D01 2", none, none},  // "333D01" alone is no model
        {"x333D02", 1, none},
        {"MB63", 0, none},
        {"mb63 633a01", none, none},
        {"633A01 then 333D04", 12, none},  // 333D04 ranks above 633A01
        {"333D02 MB63", 7, none},          // MB63 ranks above 333D02
        {"333D01 1 333D02", 9, none},
        {"ICP 485B39 sensor", none, 4},
        {"485B39 and 333D04", 11, 0},
        {"", none, none},
    };
    // Each kind sees only its own models: "485B39 and 333D04" gives 11 for the accelerometer and 0
    // for ICP, though both stand in one string.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        EXPECT_EQ(FindSensorModel(c.identity, SensorKind::DigitalAccelerometer), c.accelerometer);
        EXPECT_EQ(FindSensorModel(c.identity, SensorKind::DigitalIcp), c.icp);
    }
}

}  // namespace
