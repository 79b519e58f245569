// The Scaling page offscreen, driven by its control ids: what it shows for a channel, which file
// controls each page enables, the PSD checks with their exact messages and answers, its
// defaults, and the browse for a microphone-compensation file.
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>

#include "analysis/OperatingMode.h"
#include "app/CScalingDlg.h"
#include "app/ScalingPageForm.h"
#include "app/SettingsPageFixture.h"
#include "platform/core/FixedText.h"

namespace {

using I = ScalingPageIds;
using platform::MessageBoxAnswer;

// The four controls whose enabling depends on the page's channel and on its compensation box;
// EnabledOf filters this list down to the enabled ones.
constexpr std::initializer_list<int> kFileControls = {I::kSelectLeft, I::kSelectRight, I::kFileLeft, I::kFileRight};
// One radio group over two record fields. The bare ids are octave buttons: 2194 to 2199 stand for
// octave numbers 1, 3, 6, 9, 12 and 24, and all of them share the scale type kFreqScaleOctave.
constexpr std::initializer_list<int> kFrequencyButtons = {
    I::kFreqLinear, I::kFreqLogarithmic, 2194, 2195, 2196, 2197, 2198, 2199, I::kOctave48, I::kOctave96};

// The tests share one pattern: fill the two channel records, open a page on one of them, press
// controls by id, then save or leave the page and read the records back. Messages and file dialogs
// go to the scripted boxes and files of the base fixture.
class ScalingPageTest : public SettingsPageFixture {
protected:
    void SetUp() override {
        SettingsPageFixture::SetUp();
        // Both channels start on codes that have a button, so a freshly opened page has an
        // amplitude and a frequency button checked. The file names differ, so a page that mixes up
        // the channels shows it.
        for (ScalingSettings& s : scaling) {
            s.AmpScaleType = kAmpScaleLinear;
            s.FreqScaleType = kFreqScaleLinear;
            s.OctaveNumber = 3;
        }
        SetFixedText(scaling[0].MicCompFilename, "left.mic");
        SetFixedText(scaling[1].MicCompFilename, "right.mic");
    }
    // The page gets the whole array plus a channel number and writes back into it, so these
    // records are both the input and the result of each test. They must outlive the page.
    ScalingSettings scaling[2];
};

TEST_F(ScalingPageTest, ShowsItsChannelAndBothChannelsFiles) {
    // The braces fill the record in order: amplitude, frequency and octave codes, PSD flag and
    // unit, standard weighting, total power weighting, compensation flag, file name. The two
    // weightings differ (3 and 2), so swapping them would be noticed.
    scaling[1] = {kAmpScaleLogMagnitude, kFreqScaleOctave, 24, 1, 1, 3, 2, 1, {}};
    // The braces above emptied the name that SetUp gave this record, so it is set again.
    SetFixedText(scaling[1].MicCompFilename, "right.mic");
    CScalingDlg page(kModeRealTime, scaling, 1, true);
    Open(page);
    EXPECT_EQ(CheckedOf(page, {I::kAmpLinear, I::kAmpLogarithmic, I::kAmpLogMagnitude}),
              std::set<int>{I::kAmpLogMagnitude});
    EXPECT_EQ(CheckedOf(page, kFrequencyButtons), std::set<int>{2199});
    EXPECT_TRUE(Checked(page, I::kEnablePsd));
    EXPECT_EQ(CheckedOf(page, {I::kPsdPerRootHz, I::kPsdSquaredPerHz}), std::set<int>{I::kPsdPerRootHz});
    // The standard weighting buttons run in code order from 2204: code 3 is 2204 + 3 = 2207.
    EXPECT_EQ(CheckedOf(page, {2204, 2205, 2206, 2207}), std::set<int>{2207});
    // The total power weighting has its own row from 2208: code 2 is 2208 + 2 = 2210.
    EXPECT_EQ(CheckedOf(page, {2208, 2209, 2210, 2211}), std::set<int>{2210});
    EXPECT_TRUE(Checked(page, I::kEnableMicComp));
    EXPECT_EQ(Text(page, I::kFileLeft), "left.mic");
    EXPECT_EQ(Text(page, I::kFileRight), "right.mic");
}

// Each scale row: the record's codes against the one button checked (none for a code the row
// lacks), and the same button saved back to the same codes.
TEST_F(ScalingPageTest, ScaleButtonsFollowTheCodesBothWays) {
    struct Case {
        uint16_t amp, freq, octave;
        std::set<int> checked;  // among the amplitude and frequency buttons
    } cases[] = {
        {kAmpScaleLinear, kFreqScaleLinear, 3, {I::kAmpLinear, I::kFreqLinear}},
        {kAmpScaleDb, kFreqScaleLogarithmic, 3, {I::kAmpLogarithmic, I::kFreqLogarithmic}},
        {kAmpScaleLogMagnitude, kFreqScaleOctave, 1, {I::kAmpLogMagnitude, 2194}},
        {kAmpScaleDb, kFreqScaleOctave, 3, {I::kAmpLogarithmic, 2195}},
        {kAmpScaleDb, kFreqScaleOctave, 6, {I::kAmpLogarithmic, 2196}},
        {kAmpScaleDb, kFreqScaleOctave, 9, {I::kAmpLogarithmic, 2197}},
        {kAmpScaleDb, kFreqScaleOctave, 12, {I::kAmpLogarithmic, 2198}},
        {kAmpScaleDb, kFreqScaleOctave, 48, {I::kAmpLogarithmic, I::kOctave48}},
        {kAmpScaleDb, kFreqScaleOctave, 96, {I::kAmpLogarithmic, I::kOctave96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amp << "/" << c.freq << "/" << c.octave);
        scaling[0].AmpScaleType = c.amp;
        scaling[0].FreqScaleType = c.freq;
        scaling[0].OctaveNumber = c.octave;
        CScalingDlg page(kModeRealTime, scaling, 0, false);
        Open(page);
        std::set<int> checked = CheckedOf(page, kFrequencyButtons);
        checked.merge(CheckedOf(page, {I::kAmpLinear, I::kAmpLogarithmic, I::kAmpLogMagnitude}));
        EXPECT_EQ(checked, c.checked);
        // The record is spoilt after the page has read it. No case uses 7, so a right value after
        // the save can only have come from the buttons, not from what was there before.
        scaling[0].AmpScaleType = 7;
        scaling[0].FreqScaleType = 7;
        scaling[0].OctaveNumber = 7;
        ASSERT_TRUE(page.SaveControls());
        EXPECT_EQ(scaling[0].AmpScaleType, c.amp);
        EXPECT_EQ(scaling[0].FreqScaleType, c.freq);
        // A narrowband scale saves no octave: the record's number stays.
        EXPECT_EQ(scaling[0].OctaveNumber, c.freq == kFreqScaleOctave ? c.octave : 7);
    }
}

TEST_F(ScalingPageTest, CodesWithoutAButtonCheckNoneAndSaveUnchanged) {
    // None of these codes has a button: amplitude 9, octave number 5 and both weightings 8.
    scaling[0] = {9, kFreqScaleOctave, 5, 0, 0, 8, 8, 0, {}};
    CScalingDlg page(kModeRealTime, scaling, 0, false);
    Open(page);
    EXPECT_TRUE(CheckedOf(page, {I::kAmpLinear, I::kAmpLogarithmic, I::kAmpLogMagnitude}).empty());
    EXPECT_TRUE(CheckedOf(page, kFrequencyButtons).empty());
    EXPECT_TRUE(CheckedOf(page, {2204, 2205, 2206, 2207, 2208, 2209, 2210, 2211}).empty());
    // A group with no button checked must leave its field as it was. Saving a default instead
    // would silently change a record that was only looked at.
    ASSERT_TRUE(page.SaveControls());
    EXPECT_EQ(scaling[0].AmpScaleType, 9);
    EXPECT_EQ(scaling[0].FreqScaleType, kFreqScaleOctave);  // neither narrowband button: octave
    EXPECT_EQ(scaling[0].OctaveNumber, 5);
    EXPECT_EQ(scaling[0].StandardWeighting, 8);
    EXPECT_EQ(scaling[0].TotalPowerWeighting, 8);
}

TEST_F(ScalingPageTest, SavesWeightingsPsdAndCompensationIntoItsChannelOnly) {
    // Copied before the page exists, so the comparison at the end covers every compared field of
    // the other channel, its file name included.
    const ScalingSettings left = scaling[0];
    CScalingDlg page(kModeRealTime, scaling, 1, true);
    Open(page);
    // The unit buttons are disabled until this box is checked, so it is clicked before them.
    Click(page, I::kEnablePsd);
    Click(page, I::kPsdSquaredPerHz);
    Click(page, 2206);
    Click(page, 2211);
    Click(page, I::kEnableMicComp);
    ASSERT_TRUE(page.SaveControls());
    EXPECT_EQ(scaling[1].SpectralDensityFlag, 1);
    // Unit code 0 is squared per Hz and 1 is per root Hz.
    EXPECT_EQ(scaling[1].SpectralDensityType, 0);
    EXPECT_EQ(scaling[1].StandardWeighting, 2);
    EXPECT_EQ(scaling[1].TotalPowerWeighting, 3);
    EXPECT_EQ(scaling[1].MicCompEnable, 1);
    EXPECT_EQ(scaling[0], left);
    EXPECT_EQ(boxes.Count(), 0u);
}

// PSD with an octave scale is refused; units/sqrt(Hz) on a dB axis asks first. What was read
// before the check stays stored either way; what comes after it only on success.
TEST_F(ScalingPageTest, PsdChecksRefuseOrAskWithTheirTexts) {
    const std::string octave = "PSD cannot be used with Octave frequency scaling!";
    // The comparison is exact, including the two spaces after "scaling.".
    const std::string question = "PSD units/sqrt(Hz) requires Linear Amplitude axis scaling.  Continue anyway?";
    struct Case {
        int ampButton, freqButton, unitButton;
        // Queued for every row, even where no box is due. The octave rows queue Yes and are still
        // refused; the silent rows queue No, which would keep the page from being left if the
        // question were asked after all.
        MessageBoxAnswer answer;
        std::string box;  // "" none
        bool leaves;
    } cases[] = {
        {I::kAmpLogarithmic, 2195, I::kPsdPerRootHz, MessageBoxAnswer::Yes, octave, false},
        {I::kAmpLinear, I::kOctave96, I::kPsdSquaredPerHz, MessageBoxAnswer::Yes, octave, false},
        {I::kAmpLogarithmic, I::kFreqLinear, I::kPsdPerRootHz, MessageBoxAnswer::Yes, question, true},
        {I::kAmpLogarithmic, I::kFreqLinear, I::kPsdPerRootHz, MessageBoxAnswer::No, question, false},
        {I::kAmpLogarithmic, I::kFreqLogarithmic, I::kPsdPerRootHz, MessageBoxAnswer::Cancel, question, false},
        {I::kAmpLogMagnitude, I::kFreqLinear, I::kPsdPerRootHz, MessageBoxAnswer::No, "", true},
        {I::kAmpLinear, I::kFreqLinear, I::kPsdPerRootHz, MessageBoxAnswer::No, "", true},
        {I::kAmpLogarithmic, I::kFreqLinear, I::kPsdSquaredPerHz, MessageBoxAnswer::No, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ampButton << "/" << c.freqButton << "/" << c.unitButton);
        // Drops the boxes of the previous case, so the counts below belong to this page alone.
        boxes.Clear();
        scaling[0] = {};
        CScalingDlg page(kModeRealTime, scaling, 0, false);
        Open(page);
        Click(page, I::kEnablePsd);
        Click(page, c.ampButton);
        Click(page, c.freqButton);
        Click(page, c.unitButton);
        // Weighting code 3, which is read after the PSD check. Whether it reaches the record tells
        // how far the save got.
        Click(page, 2207);
        boxes.QueueAnswer(c.answer);
        // Leaving the page runs the save with its checks, and the result says whether the page may
        // be left. Only Yes lets the question pass; No and Cancel both hold the page.
        EXPECT_EQ(page.OnKillActive(), c.leaves);
        if (c.box.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            // Exactly one box, even in the first row, which breaks both rules (octave scale, and
            // units per root Hz on a dB axis): the octave refusal comes first and ends the check.
            ASSERT_EQ(boxes.Count(), 1u);
            const platform::MessageBoxRequest box = boxes.Boxes()[0];
            EXPECT_EQ(box.text, c.box);
            EXPECT_EQ(box.caption, "Scaling Options");
            EXPECT_EQ(box.icon, c.box == octave ? platform::MessageBoxIcon::Error : platform::MessageBoxIcon::Warning);
            EXPECT_EQ(box.buttons,
                      c.box == octave ? platform::MessageBoxButtons::Ok : platform::MessageBoxButtons::YesNoCancel);
        }
        EXPECT_EQ(scaling[0].SpectralDensityFlag, 1);
        EXPECT_EQ(scaling[0].SpectralDensityType, c.unitButton == I::kPsdPerRootHz ? 1 : 0);
        // Stored as 3 when the page may be left; after a refusal the 0 of the fresh record
        // remains.
        EXPECT_EQ(scaling[0].StandardWeighting, c.leaves ? 3 : 0);
    }
}

TEST_F(ScalingPageTest, LeavesUncheckedWhileTheSheetSetsUp) {
    // PSD together with an octave scale, which is refused on a normal leave, so a pass below can
    // only come from the flag.
    scaling[0].SpectralDensityFlag = 1;
    scaling[0].FreqScaleType = kFreqScaleOctave;
    bool initialising = true;
    CScalingDlg page(kModeRealTime, scaling, 0, false);
    // The page keeps the address and reads the flag at each leave, which is why changing the local
    // variable later takes effect. The flag is declared before the page, so it outlives it.
    page.SetSheetInitialisingFlag(&initialising);
    Open(page);
    EXPECT_TRUE(page.OnKillActive());
    initialising = false;
    EXPECT_FALSE(page.OnKillActive());
    // One box over both calls: the first leave passed without showing any.
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(ScalingPageTest, PsdBoxEnablesTheUnitButtons) {
    CScalingDlg page(kModeRealTime, scaling, 0, false);
    Open(page);
    EXPECT_TRUE(EnabledOf(page, {I::kPsdPerRootHz, I::kPsdSquaredPerHz}).empty());
    Click(page, I::kEnablePsd);
    EXPECT_EQ(EnabledOf(page, {I::kPsdPerRootHz, I::kPsdSquaredPerHz}).size(), 2u);
    Click(page, I::kEnablePsd);
    EXPECT_TRUE(EnabledOf(page, {I::kPsdPerRootHz, I::kPsdSquaredPerHz}).empty());
}

// An independent page offers its own channel's file only, until "Enable Compensation" is
// clicked, which switches all four on or off on any page.
TEST_F(ScalingPageTest, FileControlsFollowThePageAndTheCompensationBox) {
    struct Case {
        int channel;
        bool independent;
        std::set<int> enabled;
    } cases[] = {
        {0, true, {I::kSelectLeft, I::kFileLeft}},
        {1, true, {I::kSelectRight, I::kFileRight}},
        {0, false, kFileControls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << (c.independent ? " independent" : " shared"));
        // The box must start checked, so that the first click below switches compensation off and
        // the second switches it on again.
        scaling[c.channel].MicCompEnable = 1;
        CScalingDlg page(kModeRealTime, scaling, c.channel, c.independent);
        Open(page);
        EXPECT_EQ(EnabledOf(page, kFileControls), c.enabled);
        Click(page, I::kEnableMicComp);
        EXPECT_TRUE(EnabledOf(page, kFileControls).empty());
        Click(page, I::kEnableMicComp);
        // After the click an independent page offers the other channel's file too: for channel 0
        // the set grows from two controls to all four.
        EXPECT_EQ(EnabledOf(page, kFileControls), std::set<int>(kFileControls));
        // The sheet switching the page back to its channel restores the rule.
        page.SetChannel(c.channel, c.independent);
        EXPECT_EQ(EnabledOf(page, kFileControls), c.enabled);
    }
}

TEST_F(ScalingPageTest, EitherPageSavesBothFileNames) {
    // Channel 0 is opened as a shared page and channel 1 as an independent one, so both kinds are
    // covered. The channel number in the typed name keeps the second pass from succeeding on the
    // first pass's result.
    for (int channel : {0, 1}) {
        CScalingDlg page(kModeRealTime, scaling, channel, channel == 1);
        Open(page);
        Type(page, I::kFileLeft, "new left " + std::to_string(channel) + ".mic");
        // Longer than the record holds: of the 300 characters the first 259 are stored and the
        // rest is cut off without failing the save.
        Type(page, I::kFileRight, std::string(300, 'r'));
        ASSERT_TRUE(page.SaveControls());
        EXPECT_EQ(FixedText(scaling[0].MicCompFilename), "new left " + std::to_string(channel) + ".mic");
        EXPECT_EQ(FixedText(scaling[1].MicCompFilename), std::string(259, 'r'));
    }
}

// With independent channels both pages show both files; the sheet's OK saves the left page, then
// the right one, which must not put back the name it showed before the left page changed it.
TEST_F(ScalingPageTest, IndependentPagesKeepAFileChosenOnTheOther) {
    CScalingDlg left(kModeRealTime, scaling, 0, true);
    CScalingDlg right(kModeRealTime, scaling, 1, true);
    // Both pages are opened before anything is typed, so each shows the other channel's old name
    // when the saves begin.
    Open(left);
    Open(right);
    Type(left, I::kFileLeft, "chosen left.mic");
    Type(right, I::kFileRight, "chosen right.mic");
    ASSERT_TRUE(left.SaveControls());
    // The right page still shows "left.mic" while the record already holds "chosen left.mic".
    // Writing back every field shown would undo the left page's save.
    ASSERT_TRUE(right.SaveControls());
    EXPECT_EQ(FixedText(scaling[0].MicCompFilename), "chosen left.mic");
    EXPECT_EQ(FixedText(scaling[1].MicCompFilename), "chosen right.mic");
    // The save also brings the untouched field up to date with the record, so a later save cannot
    // bring the old name back.
    EXPECT_EQ(Text(right, I::kFileLeft), "chosen left.mic");
    // And the other way round, a second time.
    ASSERT_TRUE(left.SaveControls());
    EXPECT_EQ(FixedText(scaling[1].MicCompFilename), "chosen right.mic");
    EXPECT_EQ(Text(left, I::kFileRight), "chosen right.mic");
}

TEST_F(ScalingPageTest, DefaultsResetItsChannelAndEmptyBothFileNames) {
    scaling[1] = {kAmpScaleLinear, kFreqScaleOctave, 12, 1, 1, 2, 3, 1, {}};
    const ScalingSettings left = scaling[0];
    CScalingDlg page(kModeRealTime, scaling, 1, true);
    Open(page);
    // The reset writes straight into the records and refreshes the controls; no save is needed
    // before either is checked.
    page.ResetToDefaults();
    // dB amplitude and a logarithmic frequency scale, with everything else zero or empty except
    // octave number 3, which is set although no octave scale is chosen.
    ScalingSettings expected{kAmpScaleDb, kFreqScaleLogarithmic, 3, 0, 0, 0, 0, 0, {}};
    EXPECT_EQ(scaling[1], expected);
    // The other channel loses its file name and nothing else.
    ScalingSettings leftExpected = left;
    SetFixedText(leftExpected.MicCompFilename, "");
    EXPECT_EQ(scaling[0], leftExpected);
    EXPECT_TRUE(Checked(page, I::kAmpLogarithmic));
    EXPECT_TRUE(Checked(page, I::kFreqLogarithmic));
    EXPECT_FALSE(Checked(page, I::kEnablePsd));
    // Unit code 0 keeps its button checked although PSD itself is off.
    EXPECT_TRUE(Checked(page, I::kPsdSquaredPerHz));
    EXPECT_TRUE(Checked(page, I::kSpectrumFlat));
    EXPECT_TRUE(Checked(page, I::kTotalPowerFlat));
    EXPECT_EQ(Text(page, I::kFileLeft), "");
    EXPECT_EQ(Text(page, I::kFileRight), "");
}

TEST_F(ScalingPageTest, SelectBrowsesForAMicFileFromTheLastFolder) {
    DataPaths browsed;
    SetFolder(browsed, kMicCompFolder, "/data/miccomp");
    CScalingDlg page(kModeRealTime, scaling, 0, false);
    // The page works on this object by address: it takes the starting folder from it and writes
    // the folder of the chosen file back.
    page.SetBrowsedFolders(&browsed);
    Open(page);
    // Queued before the click, because the dialog runs and is answered within it.
    files.QueueAnswer("/data/cal/room 2/mic one.mic");
    Click(page, I::kSelectRight);
    ASSERT_EQ(files.asked.size(), 1u);
    // Read only before the next click, since a further dialog adds an entry to the list this
    // refers into.
    const platform::FileDialogRequest& request = files.asked[0].request;
    EXPECT_FALSE(files.asked[0].save);
    EXPECT_EQ(request.title, "Open Mic Compensation File");
    EXPECT_EQ(request.filter, "Mic Compensation Files (*.mic)");
    EXPECT_EQ(request.initialName, "*.mic");
    EXPECT_EQ(request.defaultExtension, "mic");
    EXPECT_EQ(request.initialFolder, "/data/miccomp");
    EXPECT_EQ(Text(page, I::kFileRight), "/data/cal/room 2/mic one.mic");
    EXPECT_EQ(Text(page, I::kFileLeft), "left.mic");
    // The path without its last part, spaces kept; the next browse starts there.
    EXPECT_EQ(GetFolder(browsed, kMicCompFolder), "/data/cal/room 2");
    // Nothing is stored before the page is left.
    EXPECT_EQ(FixedText(scaling[1].MicCompFilename), "right.mic");

    // Cancel, and a name too long for the record, change nothing.
    files.QueueAnswer("");
    Click(page, I::kSelectLeft);
    // 1 + 300 + 4 = 305 characters, over the 259 a record keeps. A chosen name is turned down
    // whole, whereas a typed one is cut.
    files.QueueAnswer("/" + std::string(300, 'x') + ".mic");
    Click(page, I::kSelectLeft);
    // Both later clicks did open a dialog, so the unchanged field comes from the answers and not
    // from a dead button.
    EXPECT_EQ(files.asked.size(), 3u);
    // The folder is shared by the two Select buttons: the file was picked for the right channel,
    // and the left one starts from its folder.
    EXPECT_EQ(files.asked[1].request.initialFolder, "/data/cal/room 2");
    EXPECT_EQ(Text(page, I::kFileLeft), "left.mic");
    // A rejected name must not move the folder either; otherwise it would now be the root.
    EXPECT_EQ(GetFolder(browsed, kMicCompFolder), "/data/cal/room 2");
}

}  // namespace
