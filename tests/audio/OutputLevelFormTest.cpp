// The output level dialog's pure half: the module's adjustment, the units each full-scale choice
// offers, the starting levels and the ranges of OK in every unit, with the exact messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/GeneratorCodes.h"
#include "audio/OutputLevelForm.h"

namespace {

using I = OutputLevelIds;

// The levels come first in the struct but after the units here. An fsOption of 0 means the full
// scale is known, 1 that it is unknown.
OutputLevelValues Values(int units, float left, float right, int16_t fsOption, float fs) {
    return {left, right, units, fsOption, fs};
}

// OK on the form the values show, with the levels typed as given.
std::string Ok(OutputLevelValues& values, const std::string& left, const std::string& right, bool module = false) {
    // Fill supplies the units and the full scale, so a test types just the levels. Store returns
    // the message, empty when it accepts, and writes to the caller's values.
    DialogForm form = OutputLevelForm::Fill(values, module);
    form.texts[I::kLevelLeft] = left;
    form.texts[I::kLevelRight] = right;
    return OutputLevelForm::Store(form, values);
}

// In the dBV, dBmV and dBu rows the top is the full-scale voltage in that unit and the bottom lies
// 144 dB lower: 2 V gives 6.0206 and -137.9794 dBV. Percent, volts and millivolts scale the same
// way, so 0.5 V allows 500 mV. Zero percent and zero volts are refused although the messages name
// 0.0 as the limit, while -144 dB is accepted. The bad level stands on the left in some rows and
// on the right in others, so both have to be checked.
TEST(OutputLevelFormTest, EveryUnitChecksBothLevelsAgainstItsRange) {
    struct Row {
        int units;
        float fs;
        std::string left, right, message;
    };
    const std::string db = "Output Level must be between 0.0 and -144.0 dB";
    const std::string percent = "Output Level must be between 0.0 and 100 percent";
    const std::string dbv = "Output Level must be between 6.020600 and -137.979401 dBV";
    // The limits are part of the text, so this message fits a full scale of 2 V and no other.
    const std::vector<Row> rows = {
        {kUnitsDbFullScale, 1, "0", "-144", ""},
        {kUnitsDbFullScale, 1, "0.01", "0", db},
        {kUnitsDbFullScale, 1, "0", "-144.01", db},
        {kUnitsPercentFullScale, 1, "100", "0.01", ""},
        {kUnitsPercentFullScale, 1, "0", "50", percent},
        {kUnitsPercentFullScale, 1, "50", "100.01", percent},
        {kUnitsVoltsRms, 2, "2", "0.001", ""},
        {kUnitsVoltsRms, 1, "0", "0.5", "Output Level must be between 0.0 and 1.000000 volts"},
        {kUnitsVoltsRms, 2, "1", "2.01", "Output Level must be between 0.0 and 2.000000 volts"},
        {kUnitsMillivoltsRms, 0.5, "500", "0.1", ""},
        {kUnitsMillivoltsRms, 0.5, "500.1", "1", "Output Level must be between 0.0 and 500.000000 millivolts"},
        // 20 log10(2) = 6.0206: above -137.98 and at most 6.02.
        {kUnitsDbvRms, 2, "6.02", "-137.97", ""},
        {kUnitsDbvRms, 2, "6.03", "0", dbv},
        {kUnitsDbvRms, 2, "0", "-137.98", dbv},
        {kUnitsDbmvRms, 1, "60", "-83.99", ""},
        {kUnitsDbmvRms, 1, "60.01", "0", "Output Level must be between 60.000000 and -84.000000 dBmV"},
        {kUnitsDbuRms, 1, "2.21", "0", ""},
        {kUnitsDbuRms, 1, "2.22", "0", "Output Level must be between 2.213950 and -141.786057 dBu"},
        {kUnitsDbFullScale, 1, "nan", "0", db},
    };
    // The last row types "nan", which compares false with every limit: a test for "too low or too
    // high" would let it through, so the check has to ask whether the level is inside the range.
    for (const Row& row : rows) {
        OutputLevelValues values = Values(row.units, -6, -6, 0, row.fs);
        const OutputLevelValues before = values;
        EXPECT_EQ(Ok(values, row.left, row.right), row.message) << row.units << " " << row.left << " " << row.right;
        if (!row.message.empty()) {
            // A refusal changes nothing, not even the level that was in range.
            EXPECT_TRUE(values == before);
        }
    }
}

TEST(OutputLevelFormTest, FullScaleMustBePositiveOnlyWhenItIsKnown) {
    const std::string message = "Full Scale Level must be greater than 0.0 volts";
    OutputLevelValues values = Values(kUnitsDbFullScale, -6, -6, 0, 0);
    EXPECT_EQ(Ok(values, "0", "0"), message);
    // A full scale of 0 refuses before any level is looked at.
    values = Values(kUnitsVoltsRms, 5, 5, 0, -1);
    EXPECT_EQ(Ok(values, "5", "5"), message);
    // The same full scale of 0 passes once FSOption says it is unknown, as dB FS needs no voltage.
    values = Values(kUnitsDbFullScale, -6, -6, 1, 0);
    ASSERT_EQ(Ok(values, "0", "-3.5"), "");
    EXPECT_EQ(values.OutputLevel, 0.0f);
    EXPECT_EQ(values.OutputLevelR, -3.5f);
    EXPECT_EQ(values.FSOption, 1);
}

// Units relative to full scale become absolute ones: dB FS turns into dBV and percent into volts,
// with the full scale set to 1 V. The level numbers are kept, not converted, and cut to the new
// top: 150 percent becomes 1 V and 0.5 percent becomes 0.5 V. Values already in absolute units,
// such as millivolts, stay whole, their 2.5 V full scale included.
TEST(OutputLevelFormTest, ModuleOutputOpensInAbsoluteUnitsAtOneVolt) {
    struct Row {
        OutputLevelValues in, out;
    };
    const std::vector<Row> rows = {
        {Values(kUnitsDbFullScale, 3, -6, 1, 2.5f), Values(kUnitsDbvRms, 0, -6, 1, 1)},
        {Values(kUnitsPercentFullScale, 150, 0.5f, 1, 2.5f), Values(kUnitsVoltsRms, 1, 0.5f, 1, 1)},
        {Values(kUnitsMillivoltsRms, 900, 900, 0, 2.5f), Values(kUnitsMillivoltsRms, 900, 900, 0, 2.5f)},
    };
    for (const Row& row : rows) {
        OutputLevelValues values = row.in;
        OutputLevelForm::AdjustForModule(values);
        EXPECT_TRUE(values == row.out) << row.in.OutputUnits;
    }

    // The module's form: the known full scale checked whatever FSOption says, five units.
    OutputLevelValues values = Values(kUnitsDbFullScale, 3, -6, 1, 1);
    OutputLevelForm::AdjustForModule(values);
    const DialogForm form = OutputLevelForm::Fill(values, true);
    EXPECT_TRUE(form.Checked(I::kFullScaleKnown));
    EXPECT_FALSE(form.Checked(I::kFullScaleUnknown));
    EXPECT_EQ(form.Selection(I::kUnits), kUnitsDbvRms);
    EXPECT_EQ(form.Text(I::kLevelLeft), "0.000000");
    EXPECT_EQ(form.Text(I::kFullScale), "1.000000");
    ASSERT_EQ(OutputLevelForm::Store(form, values), "");
    // AdjustForModule leaves FSOption at 1; it becomes 0 here because Store takes the choice the
    // form shows.
    EXPECT_EQ(values.FSOption, 0);
    EXPECT_EQ(values.FSVoltage, 1.0f);
    EXPECT_EQ(values.OutputUnits, kUnitsDbvRms);
}

// The first argument of UnitsItems says whether the full scale is known, the second whether the
// output is the module's. SelectUnits keeps a unit that the list offers; unit 4 is not in {0, 1},
// so it gives way to 0.
TEST(OutputLevelFormTest, UnitsListFollowsTheFullScaleChoice) {
    EXPECT_EQ(OutputLevelForm::UnitsItems(false, false), (std::vector<int>{0, 1}));
    EXPECT_EQ(OutputLevelForm::UnitsItems(true, false), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(OutputLevelForm::UnitsItems(true, true), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(OutputLevelForm::SelectUnits({0, 1}, 4), 0);
    EXPECT_EQ(OutputLevelForm::SelectUnits({2, 3, 4, 5, 6}, 5), 5);
    const std::vector<std::pair<int, std::string>> starts = {{0, "0.0"}, {1, "100.0"}, {2, "1.0"}, {3, "100.0"},
                                                             {4, "0.0"}, {5, "0.0"},   {6, "0.0"}};
    for (const auto& [units, text] : starts) EXPECT_EQ(OutputLevelForm::StartingLevel(units), text) << units;

    // Unknown full scale: dB FS shown and checked; the unit stored is the list's.
    OutputLevelValues values = Values(kUnitsDbvRms, -10, -10, 1, 1);
    DialogForm form = OutputLevelForm::Fill(values, false);
    EXPECT_TRUE(form.Checked(I::kFullScaleUnknown));
    EXPECT_EQ(form.Selection(I::kUnits), kUnitsDbFullScale);
    ASSERT_EQ(OutputLevelForm::Store(form, values), "");
    EXPECT_EQ(values.OutputUnits, kUnitsDbFullScale);
}

}  // namespace
