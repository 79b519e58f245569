// The checks of the generator's waveform dialogs: boundary values on both sides of every range,
// with the exact messages, and what OK stores.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WaveformReference.h"
#include "audio/WaveformDialogForms.h"

namespace {

using F = WaveformDialogForms;
// Upper limit handed to the Store calls as half the sample rate. The frequency messages quote it,
// and the pulse limits are worked out from it.
constexpr int kNyquist = 24000;  // a 48000 Hz generator

// One OK on the form of the defaults with some controls changed.
struct FieldCase {
    // Each pair is a control id and the text typed there. Controls not listed keep the text the
    // Fill call gave them.
    std::vector<std::pair<int, std::string>> texts;
    std::string message;  // "" when OK accepts
    // Sets single check states and clears no neighbour: a case that checks one radio button leaves
    // the default button of that group checked too, unless it lists that one as false.
    std::vector<std::pair<int, bool>> checks = {};
};

// Prints the texts only, so two cases that differ just in their check states read the same in a
// failure report.
std::string Describe(const FieldCase& c) {
    std::string text;
    for (const auto& [id, value] : c.texts) text += std::to_string(id) + "=\"" + value + "\" ";
    return text;
}

// Runs every case on a fresh copy of `defaults`: the message must match, and a refused OK must
// leave the group as it was.
template <class Settings, class Fill, class Store>
void CheckCases(const Settings& defaults, Fill fill, Store store, const std::vector<FieldCase>& cases) {
    for (const FieldCase& c : cases) {
        // A new copy for each case, because an accepted OK writes into it and would otherwise
        // shift the starting point of the next case.
        Settings settings = defaults;
        // Filling comes before the edits, so that a case changes one or two controls of a
        // complete, acceptable form. The controls it leaves alone then can't cause a refusal of
        // their own.
        DialogForm form = fill(settings);
        for (const auto& [id, text] : c.texts) form.texts[id] = text;
        for (const auto& [id, checked] : c.checks) form.checks[id] = checked;
        // The message is compared as a whole string, blanks and spelling included. A mismatch
        // doesn't stop the loop, so one run reports all the cases that fail.
        EXPECT_EQ(store(form, settings), c.message) << Describe(c);
        // What an accepted OK stores isn't looked at here; the tests check that by hand on a form
        // of their own.
        if (!c.message.empty()) {
            EXPECT_TRUE(settings == defaults) << "a refused OK stored something: " << Describe(c);
        }
    }
}

// Returns the left channel by value, so a test may change what it gets without touching another
// test's defaults.
GeneratorChannelSettings Defaults() { return waveform_reference::DefaultSettings().Left; }

TEST(WaveformDialogFormsTest, NoiseBurstNeedsPositiveTimesAndABurstShorterThanItsCycle) {
    using I = NoiseBurstIds;
    // The defaults are a burst of 1000 and a cycle of 2000, so 1999 is the longest burst accepted.
    // A cycle of 0 gets its own message, though the burst is then longer too: the range is checked
    // before the comparison. 4294968296 is 2^32 + 1000 and would pass as 1000 if it wrapped.
    // 4294967297 is 2^32 + 1 and would wrap to a cycle of 1, which a burst of 2 doesn't fit.
    CheckCases(Defaults().NoiseBurst, F::FillNoiseBurst, F::StoreNoiseBurst,
               {
                   {{{I::kBurstTime, "1"}}, ""},
                   {{{I::kBurstTime, "0"}}, "Burst time must be greater than 0"},
                   {{{I::kBurstTime, "-5"}}, "Burst time must be greater than 0"},
                   {{{I::kCycleTime, "0"}}, "Cycle time must be greater than 0"},
                   {{{I::kBurstTime, "1999"}}, ""},
                   {{{I::kBurstTime, "2000"}}, "Burst time must be less than the cycle time."},
                   // Beyond 32 bits the number saturates; it never wraps into the accepted range.
                   {{{I::kBurstTime, "4294968296"}}, "Burst time must be less than the cycle time."},
                   {{{I::kCycleTime, "4294967297"}, {I::kBurstTime, "2"}}, ""},
               });
    NoiseBurstSettings s = Defaults().NoiseBurst;
    DialogForm form = F::FillNoiseBurst(s);
    // Comparing the whole map also proves that the form has no other text control, and that times
    // are written without decimals.
    EXPECT_EQ(form.texts, (std::map<int, std::string>{{I::kBurstTime, "1000"}, {I::kCycleTime, "2000"}}));
    EXPECT_TRUE(form.Checked(I::kPinkNoise));
    // Assigning the map replaces all check states at once, so both buttons of the pair are given.
    form.checks = {{I::kWhiteNoise, true}, {I::kPinkNoise, false}};
    form.texts[I::kCycleTime] = "4294967297";
    ASSERT_EQ(F::StoreNoiseBurst(form, s), "");
    EXPECT_EQ(s.Type, 0);
    // The typed 2^32 + 1 ends at the largest signed 32-bit number, 2^31 - 1, and not at 1.
    EXPECT_EQ(s.CycleTimeMsec, 2147483647);
}

TEST(WaveformDialogFormsTest, ToneBurstAcceptsAnEmptyBurstButNotAFrequencyBeyondTheLimit) {
    using I = ToneBurstIds;
    const std::string frequency = "Frequency must be between 0 and 24000 Hz.";
    // CheckCases calls its store with a form and the settings only, so the lambda supplies the
    // frequency limit.
    auto store = [](const DialogForm& f, ToneBurstSettings& s) { return F::StoreToneBurst(f, kNyquist, s); };
    // The upper end of the frequency range is accepted and 0 is not. The burst has no lower limit
    // here, unlike in the noise burst dialog: 0 and -100 pass because they are less than the
    // cycle. The checks run in the order frequency, cycle, burst against cycle, and the first that
    // fails gives the message.
    CheckCases(Defaults().ToneBurst, F::FillToneBurst, store,
               {
                   {{{I::kFrequency, "24000"}}, ""},
                   {{{I::kFrequency, "24001"}}, frequency},
                   {{{I::kFrequency, "0"}}, frequency},
                   {{{I::kBurstTime, "0"}}, ""},
                   {{{I::kBurstTime, "-100"}}, ""},
                   {{{I::kCycleTime, "0"}}, "Cycle time must be greater than 0"},
                   {{{I::kBurstTime, "2000"}}, "Burst time must be less than the cycle time."},
                   // The frequency is checked first.
                   {{{I::kFrequency, "0"}, {I::kCycleTime, "0"}}, frequency},
               });
}

TEST(WaveformDialogFormsTest, SingleFrequencyDialogsAcceptTheNyquistLimitAndNothingAbove) {
    const std::string message = "Frequency must be between 0 and 24000 Hz.";
    // One table for three dialogs. 24000.01 shows that the fraction counts, and text without a
    // number is refused with the same message. NaN needs its own row because it compares false
    // with both limits, so a check that only asks "too low or too high" would let it through.
    // Leading blanks and trailing letters don't matter: "  1000.5Hz" is read as 1000.5.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"24000", ""},   {"24000.00", ""}, {"24000.01", message}, {"0.01", ""},     {"0", message},
        {"-1", message}, {"abc", message}, {"nan", message},      {"inf", message}, {"  1000.5Hz", ""},
    };
    // Turns the shared values into cases for one control. It holds a reference to the table, so it
    // must not outlive this test.
    auto cases = [&values](int id) {
        std::vector<FieldCase> out;
        for (const auto& [text, expected] : values) out.push_back({{{id, text}}, expected});
        return out;
    };
    // The same rows run against each dialog with its own frequency control, so a dialog whose rule
    // drifts from the other two fails here.
    CheckCases(
        Defaults().Sawtooth, F::FillSawtooth,
        [](const DialogForm& f, SawtoothSettings& s) { return F::StoreSawtooth(f, kNyquist, s); },
        cases(SawtoothIds::kFrequency));
    CheckCases(
        Defaults().Triangular, F::FillTriangular,
        [](const DialogForm& f, TriangularSettings& s) { return F::StoreTriangular(f, kNyquist, s); },
        cases(TriangularIds::kFrequency));
    CheckCases(
        Defaults().Square, F::FillSquare,
        [](const DialogForm& f, SquareSettings& s) { return F::StoreSquare(f, kNyquist, s); },
        cases(SquareIds::kFrequency));

    SawtoothSettings saw = Defaults().Sawtooth;
    DialogForm form = F::FillSawtooth(saw);
    // The frequency is shown with two decimals.
    EXPECT_EQ(form.Text(SawtoothIds::kFrequency), "1000.00");
    form.texts[SawtoothIds::kFrequency] = "  1000.5Hz";
    form.checks = {{SawtoothIds::kPositive, false}, {SawtoothIds::kNegative, true}};
    ASSERT_EQ(F::StoreSawtooth(form, kNyquist, saw), "");
    // 1000.5 has an exact float value, so plain equality is enough.
    EXPECT_EQ(saw.FreqHz, 1000.5f);
    // The button for the negative slope is stored as -1, not as 0 or an index.
    EXPECT_EQ(saw.Slope, -1);
}

TEST(WaveformDialogFormsTest, SquareDutyCycleRunsFromOneToNinetyNinePercent) {
    using I = SquareIds;
    const std::string message = "Duty cycle must be between 1 and 99 Percent.";
    // The frequency keeps its valid default in these rows, so the duty cycle alone decides. Both
    // ends, 1 and 99, belong to the range.
    CheckCases(Defaults().Square, F::FillSquare,
               [](const DialogForm& f, SquareSettings& s) { return F::StoreSquare(f, kNyquist, s); },
               {{{{I::kDutyCycle, "1"}}, ""},
                {{{I::kDutyCycle, "99"}}, ""},
                {{{I::kDutyCycle, "0"}}, message},
                {{{I::kDutyCycle, "100"}}, message}});
}

TEST(WaveformDialogFormsTest, ImdChecksOnlyTheCustomSetAndStandardSetsStoreTheEditsUnchecked) {
    using I = ImdIds;
    auto store = [](const DialogForm& f, ImdSettings& s) { return F::StoreImd(f, kNyquist, s); };
    // Switches the custom set on while the default standard set 1 stays checked as well. The rows
    // expect the custom limits to apply, so the custom button has to win when both are set.
    const std::pair<int, bool> custom = {I::kCustomSet, true};
    // Starting from 100 Hz, 5000 Hz and a ratio of 4, the frequencies must lie strictly inside
    // their limits: a high frequency of 1000 or 24000 is refused and 23999.9 passes. The ratio
    // accepts both its ends, 1 and 10. A low frequency of 24000 above a high one of 23999 gets the
    // low message, so the ranges come before the comparison. The last row leaves the custom set
    // off, and the same kind of bad input is accepted.
    CheckCases(Defaults().IMD, F::FillImd, store,
               {
                   {{{I::kLowFrequency, "0"}}, "Low Frequency must be between 0.0 and 24000", {custom}},
                   {{{I::kLowFrequency, "24000"}, {I::kHighFrequency, "23999"}},
                    "Low Frequency must be between 0.0 and 24000",
                    {custom}},
                   {{{I::kHighFrequency, "1000"}}, "High Frequency must be between 1000.0 and 24000", {custom}},
                   {{{I::kHighFrequency, "24000"}}, "High Frequency must be between 1000.0 and 24000", {custom}},
                   {{{I::kHighFrequency, "1000.5"}, {I::kLowFrequency, "1000.5"}},
                    "High Frequency must be greater than the Low Frequency",
                    {custom}},
                   {{{I::kRatio, "0.99"}}, "Power Ratio must be between 1 and 10", {custom}},
                   {{{I::kRatio, "10.01"}}, "Power Ratio must be between 1 and 10", {custom}},
                   {{{I::kRatio, "1"}, {I::kHighFrequency, "23999.9"}}, "", {custom}},
                   {{{I::kRatio, "10"}}, "", {custom}},
                   {{{I::kLowFrequency, "abc"}, {I::kRatio, "99"}}, "", {{I::kStandardSet2, true}}},
               });

    ImdSettings imd = Defaults().IMD;
    DialogForm form = F::FillImd(imd);
    // Frequencies are padded to six characters with one decimal, hence the leading blank of 100.0,
    // while the ratio has neither.
    EXPECT_EQ(form.Text(I::kLowFrequency), " 100.0");
    EXPECT_EQ(form.Text(I::kHighFrequency), "5000.0");
    EXPECT_EQ(form.Text(I::kRatio), "4");
    EXPECT_TRUE(form.Checked(I::kStandardSet1));
    // Here the button of set 1 is cleared explicitly, so that set 2 is the only choice on the
    // form.
    form.checks = {{I::kStandardSet1, false}, {I::kStandardSet2, true}, {I::kCustomSet, false}};
    form.texts = {{I::kLowFrequency, "abc"}, {I::kHighFrequency, "-5"}, {I::kRatio, "99"}};
    ASSERT_EQ(F::StoreImd(form, kNyquist, imd), "");
    EXPECT_EQ(imd.IMDtype, 1);
    // Text without a number is stored as 0, and the two edits below go in as typed, outside the
    // custom limits.
    EXPECT_EQ(imd.LoFreqHz, 0.0f);
    EXPECT_EQ(imd.HiFreqHz, -5.0f);
    EXPECT_EQ(imd.PwrRatio, 99.0f);
}

TEST(WaveformDialogFormsTest, PulseLimitsFollowOneSamplePeriod) {
    using I = PulseIds;
    // The lower limit is one sample period in whole microseconds: 1000000 / 48000 = 20.83, cut to
    // 20. The upper limits are multiples of it, 20 x 100000 for the width and 20 x 10000000 for
    // the interval.
    const std::string width = "Pulse Width must be between 20 and 2000000 Micro Seconds.";
    const std::string interval = "Repitition interval must be between 20 and 200000000 Micro Seconds.";
    auto store = [](const DialogForm& f, PulseSettings& s) { return F::StorePulse(f, kNyquist, s); };
    // The width range is checked first, then the interval range, then width against interval. So a
    // width of 10 with an interval of 19 reports the width, and 20 with 20, both in range, reports
    // the comparison. The widest pulses are typed with a long interval, so that the comparison
    // doesn't refuse them.
    CheckCases(Defaults().Pulse, F::FillPulse, store,
               {
                   {{{I::kWidth, "20"}}, ""},
                   {{{I::kWidth, "19"}}, width},
                   {{{I::kWidth, "2000000"}, {I::kInterval, "200000000"}}, ""},
                   {{{I::kWidth, "2000001"}, {I::kInterval, "200000000"}}, width},
                   {{{I::kWidth, "20"}, {I::kInterval, "20"}}, "Pulse Width must be less than the repitition interval"},
                   {{{I::kInterval, "200000001"}}, interval},
                   {{{I::kWidth, "19"}, {I::kInterval, "21"}}, width},
                   {{{I::kWidth, "10"}, {I::kInterval, "19"}}, width},
                   {{{I::kWidth, "20"}, {I::kInterval, "19"}}, interval},
               });
    // Without a limit the range is 200 to 20000000 microseconds.
    auto unlimited = [](const DialogForm& f, PulseSettings& s) { return F::StorePulse(f, 0, s); };
    // A limit of 0 means that no rate is known. The period is then taken as 200, and the same
    // factors give 20000000 and 2000000000, which still fits a signed 32-bit number.
    CheckCases(
        Defaults().Pulse, F::FillPulse, unlimited,
        {{{{I::kWidth, "200"}}, ""},
         {{{I::kWidth, "199"}}, "Pulse Width must be between 200 and 20000000 Micro Seconds."},
         {{{I::kInterval, "2000000001"}}, "Repitition interval must be between 200 and 2000000000 Micro Seconds."}});
    // 44100 Hz: one period is 22 microseconds (integer division).
    PulseSettings pulse = Defaults().Pulse;
    DialogForm form = F::FillPulse(pulse);
    form.texts[I::kWidth] = "21";
    // 1000000 / 44100 is 22.67 and is cut to 22, so 21 is just too short and the upper limit
    // becomes 22 x 100000.
    EXPECT_EQ(F::StorePulse(form, 22050, pulse), "Pulse Width must be between 22 and 2200000 Micro Seconds.");
    form.texts[I::kWidth] = "22";
    form.checks[I::kSingleShot] = true;
    ASSERT_EQ(F::StorePulse(form, 22050, pulse), "");
    // The number goes into the field as typed, in microseconds, without scaling.
    EXPECT_EQ(pulse.WidthNSec, 22);
    EXPECT_EQ(pulse.OneShotFlag, 1);
}

TEST(WaveformDialogFormsTest, LevelSweepLevelsRunFromMinus144To0AndTimesFrom1To600000) {
    using I = LevelSweepIds;
    // The three blanks before 0.00 belong to the message: one separates the words, two come from
    // padding the number to six characters.
    const std::string start = "Start Level must be between   0.00 and -144.00 dB.";
    const std::string stop = "Stop Level must be between   0.00 and -144.00 dB.";
    const std::string time = "Sweep time must be between 1 and 600000 Milliseconds.";
    auto store = [](const DialogForm& f, LevelSweepSettings& s) { return F::StoreLevelSweep(f, kNyquist, s); };
    // Levels and times accept both ends of their ranges. The frequency follows the rule of the
    // single frequency dialogs, so 0 is refused and 24000 accepted.
    CheckCases(Defaults().LevelSweep, F::FillLevelSweep, store,
               {
                   {{{I::kStartLevel, "-144"}, {I::kStopLevel, "0"}}, ""},
                   {{{I::kStartLevel, "-144.01"}}, start},
                   {{{I::kStartLevel, "0.01"}}, start},
                   {{{I::kStopLevel, "-144.01"}}, stop},
                   {{{I::kFrequency, "0"}}, "Frequency must be between 0 and 24000 Hz."},
                   {{{I::kFrequency, "24000"}}, ""},
                   {{{I::kTime, "1"}}, ""},
                   {{{I::kTime, "600000"}}, ""},
                   {{{I::kTime, "0"}}, time},
                   {{{I::kTime, "600001"}}, time},
               });
    // The whole map is compared, which fixes the padding too: "  0.00" is filled up to the six
    // characters that "-20.00" has by itself.
    EXPECT_EQ(
        F::FillLevelSweep(Defaults().LevelSweep).texts,
        (std::map<int, std::string>{
            {I::kStartLevel, "-20.00"}, {I::kStopLevel, "  0.00"}, {I::kFrequency, "1000.00"}, {I::kTime, "10000"}}));
}

TEST(WaveformDialogFormsTest, FrequencySweepAcceptsZeroHertzAndStoresItsChoices) {
    using I = FreqSweepIds;
    const std::string start = "Start Frequency must be between   0.00 and 24000.00 Hz.";
    const std::string stop = "Stop Frequency must be between   0.00 and 24000.00 Hz.";
    auto store = [](const DialogForm& f, FreqSweepSettings& s) { return F::StoreFreqSweep(f, kNyquist, s); };
    // Unlike the single frequency dialogs, 0 Hz is accepted here. Start and stop may also be
    // equal, as the row with 24000 in both shows.
    CheckCases(Defaults().FreqSweep, F::FillFreqSweep, store,
               {
                   {{{I::kStartFrequency, "0"}}, ""},
                   {{{I::kStartFrequency, "-0.01"}}, start},
                   {{{I::kStartFrequency, "24000"}, {I::kStopFrequency, "24000"}}, ""},
                   {{{I::kStartFrequency, "24000.01"}}, start},
                   {{{I::kStopFrequency, "24000.5"}}, stop},
                   {{{I::kTime, "0"}}, "Sweep time must be between 1 and 600000 Milliseconds."},
               });

    FreqSweepSettings sweep = Defaults().FreqSweep;
    DialogForm form = F::FillFreqSweep(sweep);
    EXPECT_EQ(form.Text(I::kStartFrequency), "1000.00");
    EXPECT_EQ(form.Text(I::kTime), "10000");
    EXPECT_TRUE(form.Checked(I::kLinear) && form.Checked(I::kJumpBack) && !form.Checked(I::kSingleSweep));
    // Every button of both groups is set, together with the single sweep box, so none of the three
    // stored choices can come from a default.
    form.checks = {{I::kLinear, false},
                   {I::kLogarithmic, true},
                   {I::kJumpBack, false},
                   {I::kSweepBack, true},
                   {I::kSingleSweep, true}};
    form.texts[I::kStartFrequency] = "0";
    ASSERT_EQ(F::StoreFreqSweep(form, kNyquist, sweep), "");
    // Logarithmic is stored as 2, and sweeping back as a flag of 1.
    EXPECT_EQ(sweep.SweepType, 2);
    EXPECT_EQ(sweep.ReturnSweepFlag, 1);
    EXPECT_EQ(sweep.SingleSweepFlag, 1);
    EXPECT_EQ(sweep.FStartHz, 0.0f);
}

TEST(WaveformDialogFormsTest, FrequencyStepChecksItsStepSizeInBothModesAndTakesTheOctaveItem) {
    using I = FreqStepIds;
    const std::string step = "The Step Size must be greater than zero.";
    auto store = [](const DialogForm& f, FreqStepSettings& s) { return F::StoreFreqStep(f, kNyquist, s); };
    // Both buttons are needed to change the mode, since a case doesn't clear the default linear
    // button by itself.
    const std::pair<int, bool> octave[] = {{I::kLinear, false}, {I::kOctave, true}};
    // A step size of 0 is refused in octave mode as well, even though the octave number chosen in
    // the list sets the spacing there.
    CheckCases(Defaults().FreqStep, F::FillFreqStep, store,
               {
                   {{{I::kStepSize, "0"}}, step},
                   {{{I::kStepSize, "0"}}, step, {octave[0], octave[1]}},
                   {{{I::kStepSize, "0.01"}}, ""},
                   {{{I::kStopFrequency, "24000.01"}}, "Stop Frequency must be between   0.00 and 24000.00 Hz."},
                   {{{I::kDwellTime, "0"}}, "Step time must be between 1 and 600000 Milliseconds."},
                   {{{I::kDwellTime, "600000"}}, ""},
               });

    FreqStepSettings s = Defaults().FreqStep;
    DialogForm form = F::FillFreqStep(s);
    // The selection is the octave number itself, not the position in the list: 3 stands for third
    // octaves, and choosing 24 below stores 24.
    EXPECT_EQ(form.Selection(I::kOctaveList), 3);
    EXPECT_TRUE(form.Checked(I::kLinear) && form.Checked(I::kJumpBack));
    form.checks = {
        {I::kLinear, false}, {I::kOctave, true}, {I::kJumpBack, false}, {I::kStepBack, true}, {I::kSinglePass, true}};
    form.selections[I::kOctaveList] = 24;
    ASSERT_EQ(F::StoreFreqStep(form, kNyquist, s), "");
    EXPECT_EQ(s.StepType, 2);
    EXPECT_EQ(s.OctaveNumber, 24);
    EXPECT_EQ(s.ReturnStepFlag, 1);
    EXPECT_EQ(s.SingleStepFlag, 1);
    // An octave count no item shows selects none.
    s.OctaveNumber = 5;
    EXPECT_EQ(F::FillFreqStep(s).Selection(I::kOctaveList), -1);
}

TEST(WaveformDialogFormsTest, DtmfLimitsPulsesAndTwistButNotTheKeyString) {
    using I = DtmfIds;
    // These calls take no frequency limit, so they can be passed without a lambda. Both ends of
    // each range are accepted, and a key string with letters no key has is stored without a
    // message.
    CheckCases(Defaults().DTMF, F::FillDtmf, F::StoreDtmf,
               {
                   {{{I::kPulseWidth, "1"}, {I::kSpacing, "10000"}}, ""},
                   {{{I::kPulseWidth, "0"}}, "Pulse Width must be between 1 and 10000 Milliseconds."},
                   {{{I::kPulseWidth, "10001"}}, "Pulse Width must be between 1 and 10000 Milliseconds."},
                   {{{I::kSpacing, "0"}}, "Interpulse Spacing Width must be between 1 and 10000 Milliseconds."},
                   {{{I::kTwist, "-30"}}, ""},
                   {{{I::kTwist, "30"}}, ""},
                   {{{I::kTwist, "30.01"}}, "Twist must be between -30 and +30 dB"},
                   {{{I::kTwist, "-30.5"}}, "Twist must be between -30 and +30 dB"},
                   {{{I::kKeyString, "xyz?"}}, ""},
               });
    DtmfSettings dtmf = Defaults().DTMF;
    DialogForm form = F::FillDtmf(dtmf);
    EXPECT_EQ(form.Text(I::kKeyString), "1234567890*#ABCD");
    EXPECT_EQ(form.Text(I::kTwist), "  3.00");
    form.texts[I::kKeyString] = std::string(150, '5');
    form.checks[I::kRepeat] = true;
    ASSERT_EQ(F::StoreDtmf(form, dtmf), "");
    // 150 characters are cut to 99, which leaves room for the terminating zero in the fixed-size
    // field. The cut is silent: OK still accepts.
    EXPECT_EQ(std::string(dtmf.KeyString), std::string(99, '5'));
    EXPECT_EQ(dtmf.RepeatFlag, 1);
}

TEST(WaveformDialogFormsTest, UserWaveStoresTheNameAndRepeatFlagAsTheyAre) {
    UserDefinedSettings user = Defaults().UserDefined;
    DialogForm form = F::FillUserWave(user);
    EXPECT_EQ(form.Text(UserWaveIds::kFileName), "");
    EXPECT_TRUE(form.Checked(UserWaveIds::kRepeat));
    form.texts[UserWaveIds::kFileName] = "/no/such/file.wav";
    form.checks[UserWaveIds::kRepeat] = false;
    // OK doesn't look for the file, so a path that leads nowhere is accepted and stored unchanged.
    ASSERT_EQ(F::StoreUserWave(form, user), "");
    EXPECT_STREQ(user.WaveFileName, "/no/such/file.wav");
    EXPECT_EQ(user.RepeatFlag, 0);
}

}  // namespace
