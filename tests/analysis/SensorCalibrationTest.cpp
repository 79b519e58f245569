/*
 * Checks how a model, a serial, two counts and a date are read out of a device name and turned
 * into a left and a right calibration record. Identity builds such names with the fields at a
 * fixed distance behind the model, and Records supplies output whose starting state is known, so
 * what a reader leaves alone can be told from what it writes. The tests go from finding the model,
 * through the levels and fields the accelerometer and ICP readers produce, to bad dates, cut
 * fields and null pointers.
 */
#include "analysis/SensorCalibration.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "CalibrationTestSupport.h"

namespace {

using caltest::NewRecord;

// An identity: a device name, the model string, filler up to the serial, and the fields.
std::string Identity(const std::string& model, const std::string& fields, const std::string& before = "USB ") {
    // The fields start eight characters after the start of the model, whichever model it is:
    // "333D01 1" fills that width by itself, while "MB63" becomes "MB63----". Without the filler a
    // short model would shift every field behind it.
    std::string tail = model;
    while (tail.size() < 8) tail += '-';
    return before + tail + fields;
}

// The expected PctFullScale for a five-digit accelerometer count. It grows in proportion to the
// count: 12345 gives about 0.02041 and 24690 twice that. The ICP test uses the same formula
// without the 9.80665.
double AccelerometerLevel(double count) { return 1.4142135 / (8388608.0 / count / 9.80665); }

struct Records {
    alignas(4) CalibrationSettings left = NewRecord();
    alignas(4) CalibrationSettings right = NewRecord("Right");
    // Both texts start empty, so an empty string after a call means the reader wrote nothing
    // there. The six-character serials used here fit with their terminator.
    char serial[8] = {};
    char date[48] = {};
};

// The expected position is that of the model that ranks highest, not of the one that comes first:
// in "MB63 333D02 633A01" the answer is 12, the start of 633A01. npos stands for no model of the
// requested kind.
TEST(SensorCalibration, FindsTheModelOfHighestPriority) {
    struct Case {
        std::string name;
        SensorKind kind;
        size_t at;
    } cases[] = {
        {"Digital Accelerometer 333D01 1 x", SensorKind::DigitalAccelerometer, 22},
        {"333D02", SensorKind::DigitalAccelerometer, 0},
        {"x MB63", SensorKind::DigitalAccelerometer, 2},
        {"x 633A01", SensorKind::DigitalAccelerometer, 2},
        {"x 333D04", SensorKind::DigitalAccelerometer, 2},
        {"MB63 333D02 633A01", SensorKind::DigitalAccelerometer, 12},
        {"333D01 1 333D04", SensorKind::DigitalAccelerometer, 9},
        {"333D01 2", SensorKind::DigitalAccelerometer, std::string::npos},  // "333D01 1" only
        {"mb63", SensorKind::DigitalAccelerometer, std::string::npos},      // case-sensitive
        {"ICP 485B39 ...", SensorKind::DigitalIcp, 4},
        {"ICP 485B39 ...", SensorKind::DigitalAccelerometer, std::string::npos},
        {"333D04", SensorKind::DigitalIcp, std::string::npos},
        {"", SensorKind::DigitalIcp, std::string::npos},
    };
    for (const Case& c : cases) EXPECT_EQ(FindSensorModel(c.name, c.kind), c.at) << c.name;
}

// The second count is used only when it lies within 10 % of twice the first; otherwise twice the
// first takes its place. For 12345 the target is 24690, so 25000 and 27159 (24690 x 1.1) are kept,
// but 20000 gives the level of 24690.
TEST(SensorCalibration, AccelerometerCountsBecomeLevels) {
    struct Case {
        const char* counts;  // first and second count, five characters each
        double left, right;
    } cases[] = {
        {"1234520000", AccelerometerLevel(12345), AccelerometerLevel(24690)},  // 20000 is too far from 24690
        {"1234525000", AccelerometerLevel(12345), AccelerometerLevel(25000)},
        {"1234527159", AccelerometerLevel(12345), AccelerometerLevel(27159)},  // just inside +10 %
        {"0100002000", 0.001653, AccelerometerLevel(2000)},                    // the published figure, to four digits
    };
    for (const char* model : {"333D01 1", "333D02", "MB63", "633A01", "333D04"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(model) + " " + c.counts);
            Records r;
            const std::string id = Identity(model, std::string("A1B2C3") + c.counts + "210305");
            ASSERT_TRUE(ReadDigitalAccelerometerCalibration(id.c_str(), &r.left, &r.right, r.serial, r.date));
            // The tolerance is absolute because one expected value is a rounded figure: a count of
            // 1000 computes to about 0.0016533, which is within 5e-7 of 0.001653 but would fail
            // the relative limit used for the right channel.
            EXPECT_NEAR(r.left.PctFullScale, c.left, 5e-7);
            EXPECT_NEAR(r.right.PctFullScale, c.right, c.right * 1e-6);
            EXPECT_STREQ(r.serial, "A1B2C3");
            EXPECT_STREQ(r.date, "March 05, 2021");
            // The fixed fields must come out the same in both records, whichever model and counts
            // were read.
            for (const CalibrationSettings* cal : {&r.left, &r.right}) {
                EXPECT_EQ(cal->IsEnabled, 1);
                EXPECT_STREQ(cal->LabelLinear, "Acceleration (G) rms");
                EXPECT_STREQ(cal->LabelLog, "Acceleration (dB re 1G) rms");
                EXPECT_EQ(cal->RefUnits, 3);
                EXPECT_EQ(cal->RefType, 1);
                EXPECT_EQ(cal->RefLevel, 1.0f);
                EXPECT_EQ(cal->CalCreateMode, 0);
                EXPECT_EQ(cal->CalVersion, 5100);
                EXPECT_EQ(float(cal->DAQVoltageRange), 10.0f);  // not one of the reader's fields
            }
            EXPECT_STREQ(r.right.ChannelName, "Right");
        }
    }
}

// The name holds two complete sets of fields, and the later one belongs to the higher-ranking
// 333D04. Both serials read SERIAL, so the level and the date tell which set was used: 22220 and
// 2022 rather than 11000 and 2021.
TEST(SensorCalibration, OnlyTheHighestPriorityModelPlacesTheFields) {
    Records r;
    const std::string id =
        Identity("MB63", "SERIAL1100022000210305") + " " + Identity("333D04", "SERIAL2222044440220101", "");
    ASSERT_TRUE(ReadDigitalAccelerometerCalibration(id.c_str(), &r.left, &r.right, r.serial, r.date));
    EXPECT_STREQ(r.serial, "SERIAL");
    EXPECT_NEAR(r.left.PctFullScale, AccelerometerLevel(22220), 1e-6);
    EXPECT_STREQ(r.date, "January 01, 2022");
}

// ICP fields are a six-character serial, two counts of seven digits and a six-digit date. The
// levels, serial and date are read alike for every method; the method decides which other fields
// of the record are overwritten.
TEST(SensorCalibration, IcpMethodDecidesWhatTheRecordsTake) {
    const std::string id = Identity("485B39",
                                    "XY1234"
                                    "0012345"
                                    "0054321"
                                    "240229");
    const double left = 1.4142135 / (8388608.0 / 12345), right = 1.4142135 / (8388608.0 / 54321);
    for (short method : {0, 1, 2, 3}) {
        SCOPED_TRACE(method);
        Records r;
        // Values that methods 1 and 2 would not write themselves, so a field that was kept differs
        // visibly from one that was set. Method 1 replaces all three, method 2 only RefType, and
        // method 0 none.
        r.left.RefType = 0;
        r.left.RefLevel = 5.0f;
        r.left.ConversionType = 2;
        alignas(4) const CalibrationSettings before = r.left;
        ASSERT_TRUE(ReadDigitalIcpCalibration(method, id.c_str(), &r.left, &r.right, r.serial, r.date));
        EXPECT_NEAR(r.left.PctFullScale, left, left * 1e-6);
        EXPECT_NEAR(r.right.PctFullScale, right, right * 1e-6);
        EXPECT_STREQ(r.serial, "XY1234");
        EXPECT_STREQ(r.date, "February 29, 2024");
        // Method 3 may change the level and nothing else, so the whole record is compared byte for
        // byte with a copy in which only PctFullScale was updated.
        if (method == 3) {
            alignas(4) CalibrationSettings expected = before;
            expected.PctFullScale = r.left.PctFullScale;
            EXPECT_EQ(std::memcmp(&r.left, &expected, sizeof expected), 0);
            continue;
        }
        EXPECT_EQ(r.left.IsEnabled, 1);
        EXPECT_EQ(r.left.CalCreateMode, method);
        EXPECT_EQ(r.left.CalVersion, 5100);
        EXPECT_EQ(r.left.RefType, method == 0 ? 0 : 1);
        EXPECT_EQ(r.left.RefLevel, method == 1 ? 1.0f : 5.0f);
        EXPECT_EQ(r.left.ConversionType, method == 1 ? 0 : 2);
        // Method 0 keeps the 10.0 the record came with, while methods 1 and 2 derive the range
        // from the level just stored.
        const double range = method == 0 ? 10.0 : 1.41419 / double(r.left.PctFullScale);
        EXPECT_NEAR(r.left.DAQVoltageRange, range, range * 1e-6);
        // The same range worked out from the count: 1.41419 / 1.4142135 is about 0.999983, so
        // 12345 gives roughly 679.50.
        if (method != 0) {
            EXPECT_NEAR(r.left.DAQVoltageRange, 0.999983 * 8388608.0 / 12345, 0.01);
        }
    }
}

// The field is read as two digits each of year, month and day, with the year counted from 2000.
TEST(SensorCalibration, DateIsWrittenOnlyWhenItIsOne) {
    struct Case {
        const char* field;
        const char* text;
    } cases[] = {
        {"210305", "March 05, 2021"},
        {"991231", "December 31, 2099"},
        {"010101", "January 01, 2001"},
        {"000305", ""},  // year 2000 is not after 2000
        {"211305", ""},
        {"210005", ""},
        {"210300", ""},
        {"210332", ""},
        {"210231", ""},  // 31 February would come out in March
        {"230229", ""},  // no leap year
        {"2103", ""},    // cut
    };
    for (const Case& c : cases) {
        Records r;
        const std::string id = Identity("333D04", std::string("SERIAL1234524690") + c.field);
        // A bad date does not refuse the calibration: the call still succeeds and only the date
        // text stays empty.
        ASSERT_TRUE(ReadDigitalAccelerometerCalibration(id.c_str(), &r.left, &r.right, r.serial, r.date)) << c.field;
        EXPECT_STREQ(r.date, c.text) << c.field;
    }
}

// Names shorter than their fields: what is missing reads as blanks, never past the end.
TEST(SensorCalibration, CutOrMissingFieldsAreRefused) {
    // The two readers treat a cut second count differently. The accelerometer reader sees 24, far
    // from 24690, and falls back to twice the first count; the ICP reader has no such fallback and
    // refuses a count below 1000.
    struct Case {
        const char* name;
        bool accelerometer;
        std::string identity;
        bool accepted;
    } cases[] = {
        {"no model", true, "USB Audio Device", false},
        {"first count 999", true, Identity("333D04", "SERIAL0099901998210305"), false},
        {"first count cut", true, Identity("333D04", "SERIAL1234"), false},
        {"serial cut", true, Identity("333D04", "SER"), false},
        {"second count cut: twice the first", true, Identity("333D04", "SERIAL1234524"), true},
        {"ICP first count 999", false,
         Identity("485B39",
                  "SERIAL"
                  "0000999"
                  "0012345"
                  "210305"),
         false},
        {"ICP second count 999", false,
         Identity("485B39",
                  "SERIAL"
                  "0012345"
                  "0000999"
                  "210305"),
         false},
        {"ICP second count cut", false,
         Identity("485B39",
                  "SERIAL"
                  "0012345"
                  "00123"),
         false},
        {"ICP date cut", false,
         Identity("485B39",
                  "SERIAL"
                  "0012345"
                  "0012345"
                  "21"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records r;
        // Taken before the call, because a refusal must leave both records exactly as they were.
        const CalibrationSettings before[2] = {r.left, r.right};
        const bool ok =
            c.accelerometer
                ? ReadDigitalAccelerometerCalibration(c.identity.c_str(), &r.left, &r.right, r.serial, r.date)
                : ReadDigitalIcpCalibration(1, c.identity.c_str(), &r.left, &r.right, r.serial, r.date);
        EXPECT_EQ(ok, c.accepted);
        // Holds for every row: the accepted ones have no complete date, and the refused ones must
        // not write theirs.
        EXPECT_STREQ(r.date, "");
        if (!ok) {
            EXPECT_EQ(std::memcmp(&r.left, &before[0], sizeof r.left), 0);
            EXPECT_EQ(std::memcmp(&r.right, &before[1], sizeof r.right), 0);
        }
    }
    // The serial and date outputs are optional: with null for both, the levels are still computed.
    Records r;
    ASSERT_TRUE(ReadDigitalAccelerometerCalibration(Identity("333D04", "SERIAL1234524").c_str(), &r.left, &r.right,
                                                    nullptr, nullptr));
    EXPECT_NEAR(r.right.PctFullScale, AccelerometerLevel(24690), 1e-6);
}

TEST(SensorCalibration, NullArgumentsChangeNothing) {
    const std::string accel = Identity("333D04", "SERIAL1234524690210305");
    const std::string icp = Identity("485B39",
                                     "SERIAL"
                                     "0012345"
                                     "0012345"
                                     "210305");
    Records r;
    alignas(4) const CalibrationSettings before = r.left;
    EXPECT_FALSE(ReadDigitalAccelerometerCalibration(nullptr, &r.left, &r.right, r.serial, r.date));
    EXPECT_FALSE(ReadDigitalAccelerometerCalibration(accel.c_str(), nullptr, &r.right, r.serial, r.date));
    EXPECT_FALSE(ReadDigitalAccelerometerCalibration(accel.c_str(), &r.left, nullptr, r.serial, r.date));
    EXPECT_FALSE(ReadDigitalIcpCalibration(0, nullptr, &r.left, &r.right, r.serial, r.date));
    EXPECT_FALSE(ReadDigitalIcpCalibration(0, icp.c_str(), nullptr, &r.right, r.serial, r.date));
    EXPECT_FALSE(ReadDigitalIcpCalibration(0, icp.c_str(), &r.left, nullptr, r.serial, r.date));
    // Must come before the successful call below, which does write to the left record.
    EXPECT_EQ(std::memcmp(&r.left, &before, sizeof before), 0);
    EXPECT_STREQ(r.serial, "");
    // The same identity is accepted once both records are given, so the refusals above came from
    // the null arguments and not from the text.
    EXPECT_TRUE(ReadDigitalIcpCalibration(0, icp.c_str(), &r.left, &r.right, nullptr, nullptr));
}

}  // namespace
