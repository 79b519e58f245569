// The configuration sections of the plot views, the measurement utilities, data logging, the
// macro processor and the signal generator: the reader's own defaults where they differ from
// the first-start values, the adjustments the reader makes, and a whole round trip.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/FixedSoundDeviceList.h"
#include "app/FrameFixture.h"
#include "app/RecordCopies.h"
#include "app/TestFiles.h"
#include "automation/TMacro.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"

namespace {

// One value of a frame, a number or a text, with the value expected of it.
struct FrameValue {
    // The macros below fill this with the source text of the expression, so a failure prints, for
    // example, m_LeqSettings.Lpk_Avg. For rows made in a loop it shows the index as the letters
    // ch, not as 0 or 1.
    std::string name;
    // Exactly one of the two getters is set, and ExpectValue picks the kind of comparison by
    // testing this one. A value with neither set would end in a call of an empty std::function,
    // which throws.
    std::function<double(const CMainFrame&)> number;     // set for numbers
    std::function<std::string(const CMainFrame&)> text;  // set for texts
};

FrameValue Number(std::string name, std::function<double(const CMainFrame&)> get) {
    return {std::move(name), std::move(get), nullptr};
}
FrameValue Text(std::string name, std::function<std::string(const CMainFrame&)> get) {
    return {std::move(name), nullptr, std::move(get)};
}

// The expression is kept as a lambda and evaluated anew at each check, so one row can be checked
// against the same frame before and after a read. The [=] matters for expressions that use a loop
// variable such as ch: it copies the index into the lambda, which runs long after the loop has
// ended.
#define NUMBER(expr) Number(#expr, [=](const CMainFrame& f) { return static_cast<double>(RecordsOf(f).expr); })
// The field is turned into a std::string at each call, so the result no longer depends on the
// frame and compares by content.
#define TEXT(expr) Text(#expr, [=](const CMainFrame& f) { return std::string(FixedText(RecordsOf(f).expr)); })

// Numbers are the frame's floats and 32-bit integers, so they are compared as floats.
void ExpectValue(const CMainFrame& f, const FrameValue& v, const std::string& expected, const std::string& what) {
    // The expected number is parsed from its text and both sides are narrowed to float, so "0.1"
    // matches a float field that holds 0.1f. Unsigned colours go the same way: 4294967295 rounds
    // to 4294967296 on both sides. EXPECT_FLOAT_EQ then allows a difference of up to four units in
    // the last place.
    if (v.number) {
        EXPECT_FLOAT_EQ(static_cast<float>(v.number(f)), std::strtof(expected.c_str(), nullptr))
            << v.name << " " << what;
    } else {
        // Texts must match exactly, case included; the first test relies on this to tell
        // "Notepad.exe" from "notepad.exe".
        EXPECT_EQ(v.text(f), expected) << v.name << " " << what;
    }
}

// GoogleTest builds a new object of this class for every test, so the path and the device list are
// not carried from one test to the next.
class ViewUtilityConfigTest : public FrameFixture {
protected:
    // Only a path: the file comes into being when a test calls WriteAll or WriteConfigFile. The
    // initialiser may use dir because the base class is constructed before the members of this
    // one.
    std::string cfg = dir.File("saved.cfg");
    // No test names this member. It is constructed before a test body runs and so is already in
    // place when the body creates its first CMainFrame.
    FixedSoundDeviceList devices;
};

// One frame is checked twice against the same rows: as constructed, then after reading a file that
// has none of the keys. The second pass shows that the reader assigns its own default to a missing
// key and does not leave the old value standing.
TEST_F(ViewUtilityConfigTest, MissingKeysTakeTheReaderDefaultsNotTheFirstStartValues) {
    // The two expected texts of a row have to differ. With equal values the second pass would also
    // succeed if the reader had not touched the field.
    struct Row {
        FrameValue value;
        std::string constructed;
        std::string read;
    };
    // Not const, since the rows that exist once per channel are appended by the loop below.
    std::vector<Row> rows = {
        {NUMBER(m_PrintOptions.MarginLeft), "1", "0.5"},
        {NUMBER(m_PrintOptions.MarginRight), "1", "0.5"},
        {NUMBER(m_PrintOptions.MarginTop), "1", "0.5"},
        {NUMBER(m_PrintOptions.MarginBottom), "1", "0.5"},
        {NUMBER(m_FftSettings.AverageBlocks), "1", "4"},
        {NUMBER(m_FftSettings.AverageSpeed), "1", "0"},
        {NUMBER(m_FftSettings.ApplyLowPassFilter), "0", "1"},
        {NUMBER(m_FftSettings.OverlapPercent), "50", "75"},
        {NUMBER(m_Trigger.DelayType), "1", "0"},
        {NUMBER(m_RunControl.LimitFFT), "500", "100"},
        {NUMBER(m_FilterSettings.DoRight), "1", "0"},
        {TEXT(m_WindowPlacements[0].Text), "0, 1, {-1,-1}, {-1,-1}, {0,0,1920,1052}", ""},
        {NUMBER(m_SeriesOpts.PlotTop), "10", "100"},
        {NUMBER(m_SeriesOpts.PlotRange), "200", "100"},
        {NUMBER(m_SeriesOpts.IntervalSecs), "0.02", "0.1"},
        {NUMBER(m_SeriesOpts.ThresholdLevel), "50", "90"},
        {NUMBER(m_ThdFreqSettings.LimitEnableA), "1", "0"},
        {TEXT(m_MacroOptions.OutputViewerProgram), "Notepad.exe", "notepad.exe"},
        {NUMBER(m_DataLogSettings.Channels[0].Items[1]), "1", "0"},
        {TEXT(m_DataLogSettings.Channels[0].LogFileName), "", "Left"},
        {TEXT(m_DataLogSettings.Channels[1].LogFileName), "", "Right"},
    };
    // Both channels' records, so that a missing right-channel section reads as the left one.
    for (int ch = 0; ch < 2; ++ch) {
        // Each getter takes its own copy of ch here, so the rows of channel 0 keep reading channel
        // 0 after the loop has moved on. Both channels expect the same pair of values, such as
        // StopFreq 20000 and then 22000.
        const std::vector<Row> channel = {
            {NUMBER(m_SpectrumOpts[ch].StartFreq), "20", "5"},
            {NUMBER(m_SpectrumOpts[ch].StopFreq), "20000", "22000"},
            {NUMBER(m_SpectrumOpts[ch].GrabCursorToPeakHoldFlag), "1", "0"},
            {NUMBER(m_PhaseOpts[ch].StopFreq), "20000", "22000"},
            {NUMBER(m_PhaseOpts[ch].GrabCursorFlag), "0", "1"},
            {NUMBER(m_PhaseOpts[ch].IntervalSecs), "0.02", "0.1"},
            {NUMBER(m_SpectrogramOpts[ch].IntervalSecs), "0.1", "2"},
            {NUMBER(m_SpectrogramOpts[ch].StartFreq), "20", "100"},
            {NUMBER(m_SpectrogramOpts[ch].StopFreq), "20000", "10000"},
            {NUMBER(m_SurfaceOpts[ch].IntervalSecs), "0.1", "2"},
            {NUMBER(m_SurfaceOpts[ch].StartFreq), "20", "100"},
            {NUMBER(m_SurfaceOpts[ch].StopFreq), "20000", "10000"},
            {NUMBER(m_SurfaceOpts[ch].LineColor), "13107200", "16711680"},
            {NUMBER(m_DataLogSettings.Channels[ch].IntervalFlag), "0", "1"},
            {NUMBER(m_DataLogSettings.Channels[ch].IntervalSecs), "0", "1"},
            {NUMBER(m_DataLogSettings.Channels[ch].ThresholdLevel), "80", "0"},
        };
        rows.insert(rows.end(), channel.begin(), channel.end());
    }

    CMainFrame f;
    // This pass has to come before ReadConfigFile, which overwrites the values it looks at.
    for (const Row& row : rows) ExpectValue(f, row.value, row.constructed, "at the first start");
    // The file is not empty but holds only a [Mode] section, so each section the rows depend on is
    // missing as a whole.
    WriteAll(cfg, "[Mode]\nOpMode=1\n");
    f.ReadConfigFile(cfg);
    for (const Row& row : rows) ExpectValue(f, row.value, row.read, "read from a file without it");
    // And the output file of an empty name, in the macro folder.
    EXPECT_EQ(std::string(FixedText(RecordsOf(f).m_MacroOptions.OutputFilename)),
              GetFolder(RecordsOf(f).m_DataPaths, kMacroFolder) + "/macro_output.txt");
}

// Each row is a complete small configuration file with one value to look at after it is read. The
// file is written again for each row, while the frame stays the same throughout.
TEST_F(ViewUtilityConfigTest, ReaderAdjustsWhatItRead) {
    // Longer than the 29 characters that a marker label keeps, so the rows expect it cut to "Forty
    // characters of marker la".
    const std::string label40 = "Forty characters of marker label text ok";
    // The test stops here if the literal is edited to another length, before the rows that cut it
    // are built.
    ASSERT_EQ(label40.size(), 40u);
    struct Row {
        // The whole content of the configuration file for this row, section header included. It is
        // also printed when the row fails.
        std::string file;
        FrameValue value;
        // May start with <macro>, which the loop replaces with the frame's macro folder; that path
        // is known only at run time.
        std::string expected;
    };
    // Several rows come in pairs that show where an adjustment ends. Legend sizes 3 and 9 become
    // 10, but 12 stays. Lpk_Avg=2 becomes 0, while Lmaxmin_Avg keeps its 2. Any non-zero
    // EnableBeep tried, even -0.01, becomes 1. A tone's LinearLevel is 10^(PwrDB/20): -6 gives
    // 0.5012, -20 gives 0.1, and tone 2, absent from the file, gets 1, the level of 0 dB.
    // LineColor=-1 is the unsigned value 4294967295.
    const std::vector<Row> rows = {
        {"[SpectrumOpts]\nOverlayLegendSize=3\n", NUMBER(m_SpectrumOpts[0].OverlayLegendSize), "10"},
        {"[SpectrumOpts]\nOverlayLegendSize=9\n", NUMBER(m_SpectrumOpts[0].OverlayLegendSize), "10"},
        {"[SpectrumOpts2]\nOverlayLegendSize=12\n", NUMBER(m_SpectrumOpts[1].OverlayLegendSize), "12"},
        {"[SpectrumOpts2]\nOverlayLegendSize=3\n", NUMBER(m_SpectrumOpts[1].OverlayLegendSize), "10"},
        {"[LEQ]\nLpk_Avg=2\n", NUMBER(m_LeqSettings.Lpk_Avg), "0"},
        {"[LEQ]\nLpk_Avg=2\nLmaxmin_Avg=2\n", NUMBER(m_LeqSettings.Lmaxmin_Avg), "2"},
        {"[LEQ]\nLeqT_RefTimeSec=0\n", NUMBER(m_LeqSettings.LeqT_RefTimeSec), "3600"},
        {"[LEQ]\nLeqT_RefTimeSec=1\n", NUMBER(m_LeqSettings.LeqT_RefTimeSec), "1"},
        {"[LEQ]\nUpdateIntervalSec=0\n", NUMBER(m_LeqSettings.UpdateIntervalSec), "1"},
        {"[LEQ]\nUpdateIntervalSec=0.25\n", NUMBER(m_LeqSettings.UpdateIntervalSec), "0.25"},
        {"[AlertOpts_0]\nEnableBeep=0.5\n", NUMBER(m_AlertSettings[0].EnableBeep), "1"},
        {"[AlertOpts_0]\nEnableBeep=0\n", NUMBER(m_AlertSettings[0].EnableBeep), "0"},
        {"[AlertOpts_1]\nEnableBeep=-0.01\n", NUMBER(m_AlertSettings[1].EnableBeep), "1"},
        {"[AlertOpts_1]\nEnableBeep=0.0\n", NUMBER(m_AlertSettings[1].EnableBeep), "0"},
        {"[Markers]\nCustomLabel0=" + label40 + "\nCustomLabel1=Hum\n", TEXT(m_Markers[0].CustomLabel[0]),
         label40.substr(0, 29)},
        {"[Markers]\nCustomLabel0=" + label40 + "\nCustomLabel1=Hum\n", TEXT(m_Markers[0].CustomLabel[1]), "Hum"},
        {"[MarkersR]\nCustomLabel7=" + label40 + "\n", TEXT(m_Markers[1].CustomLabel[7]), label40.substr(0, 29)},
        {"[Tones]\nPwrDB3=-6\n", NUMBER(m_GeneratorSettings.Left.Tones.Tones[3].LinearLevel), "0.5011872336"},
        {"[Tones]\nPwrDB3=-6\n", NUMBER(m_GeneratorSettings.Left.Tones.Tones[2].LinearLevel), "1"},
        {"[TonesR]\nPwrDB9=-20\n", NUMBER(m_GeneratorSettings.Right.Tones.Tones[9].LinearLevel), "0.1"},
        {"[TonesR]\nPwrDB0=6\n", NUMBER(m_GeneratorSettings.Right.Tones.Tones[0].LinearLevel), "1.9952623150"},
        {"[MacroOpts]\nOutputFilename=\n", TEXT(m_MacroOptions.OutputFilename), "<macro>/macro_output.txt"},
        {"[MacroOpts]\nOutputFilename=/data/run 1.txt\n", TEXT(m_MacroOptions.OutputFilename), "/data/run 1.txt"},
        {"[PhaseScope]\nDisplayFormat=2\n", NUMBER(m_PhaseScopeSettings.DisplayFormat), "2"},
        {"[PhaseScope]\nDisplayFormat=2\n", NUMBER(m_PhaseScopeSettings.Reserved0), "0"},
        {"[PhaseScope]\nDisplayFormat=2\n", NUMBER(m_PhaseScopeSettings.Reserved1), "6"},
        {"[PhaseScope]\nDisplayFormat=2\n", NUMBER(m_PhaseScopeSettings.ReservedFlag), "1"},
        {"[PhaseScope]\nDisplayFormat=2\n", NUMBER(m_PhaseScopeSettings.ReservedScale0), "100"},
        {"[PhaseScope]\nDisplayFormat=2\n", NUMBER(m_PhaseScopeSettings.ReservedScale1), "100"},
        // Colours are signed 32-bit numbers in the file.
        {"[SeriesOpts]\nLineColor=-1\n", NUMBER(m_SeriesOpts.LineColor), "4294967295"},
        {"[CSEL]\nThresholdLimitDB_L=120.5\n", NUMBER(m_CselSettings.ThresholdLimitDB_L), "120.5"},
    };

    CMainFrame f;
    // Taken from the frame itself, so the expected path follows whatever folder this frame uses
    // for macros.
    const std::string macroFolder = GetFolder(RecordsOf(f).m_DataPaths, kMacroFolder);
    for (const Row& row : rows) {
        // The phase scope's unsaved members start out of place, to see the reader put them back.
        RecordsOf(f).m_PhaseScopeSettings.Reserved0 = 9;
        RecordsOf(f).m_PhaseScopeSettings.Reserved1 = 9;
        // The flag starts at 0 because the reader is expected to set it to 1. The other members
        // start at 9, which differs from their expected 0, 6 and 100, so a reader that skipped one
        // of them would be noticed.
        RecordsOf(f).m_PhaseScopeSettings.ReservedFlag = 0;
        RecordsOf(f).m_PhaseScopeSettings.ReservedScale0 = RecordsOf(f).m_PhaseScopeSettings.ReservedScale1 = 9.0f;
        WriteAll(cfg, row.file);
        f.ReadConfigFile(cfg);
        // A copy, because the rows are const and the placeholder is replaced in place.
        std::string expected = row.expected;
        // rfind with position 0 looks only at the start of the text, so it is a prefix test, and 7
        // is the length of "<macro>". Thus <macro>/macro_output.txt becomes the macro folder
        // followed by /macro_output.txt, while texts without the prefix stay as they are.
        if (expected.rfind("<macro>", 0) == 0) expected.replace(0, 7, macroFolder);
        ExpectValue(f, row.value, expected, "from " + row.file);
    }
}

// The same file is read twice and only m_bRunning changes in between, so the difference in the
// macro options comes from that flag and not from the processor window being open.
TEST_F(ViewUtilityConfigTest, ConfigurationLoadedWhileAMacroRunsKeepsTheMacroOptions) {
    CMainFrame f;
    TMacro macro;
    // The frame now points at a local object. As macro is declared after f, it is destroyed first,
    // which is why the pointer is cleared at the end of the test.
    RecordsOf(f).m_Utilities.m_pMacro = &macro;  // the processor window is open
    SetFixedText(RecordsOf(f).m_MacroOptions.MacroFilename, "/work/running.mac");
    SetFixedText(RecordsOf(f).m_MacroOptions.OutputFilename, "/work/running.txt");
    SetFixedText(RecordsOf(f).m_MacroOptions.BtnLabel[0], "Sweep");
    SetFixedText(RecordsOf(f).m_MacroOptions.BtnFilename[0], "/work/sweep.mac");
    RecordsOf(f).m_MacroOptions.ShowUserBtnToolbar = 1;
    // A copy by value taken before the read, so that it keeps the old options for the comparison
    // whatever the read does to the frame.
    const MacroOptions running = RecordsOf(f).m_MacroOptions;
    // The [MacroOpts] keys all differ from the options set above, so a single one getting through
    // would break the equality check. The [Logging] section is the control: it shows that the file
    // was read and only the macro options were held back.
    WriteAll(cfg,
             "[Logging]\nEnable=1\n"
             "[MacroOpts]\nMacroFilename=/other/loaded.mac\nOutputFilename=\nBtnLabel_1=Other\n"
             "BtnFilename_1=/other/x.mac\nShowUserBtnToolbar=0\n");

    macro.m_bRunning = 1;
    f.ReadConfigFile(cfg);
    // Compares the record as a whole, so options that the file does not mention must also stay as
    // they were, not fall back to the reader's defaults.
    EXPECT_TRUE(RecordsOf(f).m_MacroOptions == running);
    EXPECT_EQ(RecordsOf(f).m_DataLogSettings.Enable, 1);  // the rest of the file is read

    macro.m_bRunning = 0;  // the window open, no macro running: the options are read
    f.ReadConfigFile(cfg);
    EXPECT_EQ(FixedText(RecordsOf(f).m_MacroOptions.MacroFilename), "/other/loaded.mac");
    // The file gives an empty OutputFilename, which the reader replaces with the default path in
    // the macro folder. The earlier /work/running.txt does not survive.
    EXPECT_EQ(std::string(FixedText(RecordsOf(f).m_MacroOptions.OutputFilename)),
              GetFolder(RecordsOf(f).m_DataPaths, kMacroFolder) + "/macro_output.txt");
    // Button keys count from 1 in the file and from 0 in the record, so BtnLabel_1 lands in
    // BtnLabel[0].
    EXPECT_EQ(FixedText(RecordsOf(f).m_MacroOptions.BtnLabel[0]), "Other");
    EXPECT_EQ(FixedText(RecordsOf(f).m_MacroOptions.BtnFilename[0]), "/other/x.mac");
    EXPECT_EQ(RecordsOf(f).m_MacroOptions.ShowUserBtnToolbar, 0);
    // Done before macro goes out of scope, so that the frame's destructor does not find a pointer
    // to a destroyed object.
    RecordsOf(f).m_Utilities.m_pMacro = nullptr;
}

// Written by one frame and read by a fresh one, so the values can only have come through the file.
// Both are far beyond the range of a float, whose largest value is about 3.4e38, so a detour
// through float on either side would lose them.
TEST_F(ViewUtilityConfigTest, LargeDoublesComeBackWhole) {
    // Six decimals of 1e300 take 308 characters, more than a text value keeps.
    CMainFrame a;
    RecordsOf(a).m_CselSettings.ThresholdLimitDB_L = 1e300;
    // The negative case is long as well: a sign, 251 digits, the point and six decimals make 259
    // characters.
    RecordsOf(a).m_CselSettings.ThresholdLimitDB_R = -1e250;
    a.WriteConfigFile(cfg);
    CMainFrame b;
    b.ReadConfigFile(cfg);
    // Compared as doubles and not through ExpectValue, which narrows to float and would turn 1e300
    // into infinity.
    EXPECT_DOUBLE_EQ(RecordsOf(b).m_CselSettings.ThresholdLimitDB_L, 1e300);
    EXPECT_DOUBLE_EQ(RecordsOf(b).m_CselSettings.ThresholdLimitDB_R, -1e250);
}

// Every field of the view, utility, logging, macro and generator records set away from both
// the first-start values and the reader's defaults, with reals that six decimals hold exactly
// and texts as long as their fields hold. Left and right records differ from each other, so
// that a key written for the wrong channel shows.
void SetEverything(CMainFrame& f) {
    for (int ch = 0; ch < 2; ++ch) {
        MarkerSettings& m = RecordsOf(f).m_Markers[ch];
        for (int i = 0; i < kMarkerCount; ++i) {
            // Left enables the odd markers and right the even ones, so no marker has the same
            // state on both channels.
            m.MarkerEnable[i] = (i + ch) % 2;
            m.MarkerFreq[i] = 125.5f * static_cast<float>(i + 1) + static_cast<float>(ch);
            // The remainder 2 is stored as 4, so the types run 0, 1, 4, 3, 4 and the value 2 never
            // occurs. The right channel is one step ahead of the left.
            m.LabelType[i] = (i + ch) % 5 == 2 ? 4 : (i + ch) % 5;
            // 29 characters is the full length a label keeps. The letter moves on with the marker
            // and the channel: marker 0 is all a on the left and all b on the right.
            SetFixedText(m.CustomLabel[i], std::string(29, static_cast<char>('a' + i + ch)));
        }
        m.PeakHoldFlag = static_cast<uint8_t>(1 - ch);
    }
    TimeSeriesPlotSettings& ts = RecordsOf(f).m_SeriesOpts;
    ts.AmpScaleType = 1;
    ts.PlotChannel = 6;
    ts.ShowToolbar = 0;
    ts.GridYEnabled = 0;
    ts.GridXEnabled = 0;
    ts.PlotTop = 1.25f;
    ts.PlotRange = 60.5f;
    ts.PlotCenter = -0.5f;
    ts.BackgroundColor = 0x00102030;
    ts.LineColor = 0x00405060;
    ts.GridColor = 0x00708090;
    ts.StartTime = 0.125f;
    ts.StopTime = 2.75f;
    ts.DisplayMaxMinRangeAsRMS = 1;
    ts.IntervalFlag = 1;
    ts.IntervalSecs = 0.5f;
    ts.GrabCursorFlag = 1;
    ts.ShowThresholdLine = 1;
    ts.ThresholdLevel = 42.5f;
    // As a signed number this is -2147483648, the text the round-trip test looks for in the
    // written file.
    ts.ThresholdColor = 0x80000000;  // a colour with the top bit set is written as a negative number

    for (int ch = 0; ch < 2; ++ch) {
        SpectrumPlotSettings& s = RecordsOf(f).m_SpectrumOpts[ch];
        // Added to or subtracted from the reals below, so the right channel lies exactly 1 away
        // from the left: StartFreq is 31.5 and 32.5, PlotTop -10.5 and -11.5. The halves and
        // quarters are exact in binary and in six decimals.
        const float c = static_cast<float>(ch);
        s.PlotType = static_cast<int16_t>(1 + ch);
        s.ShowToolbar = 0;
        s.GridYEnabled = 0;
        s.GridXEnabled = 0;
        s.PlotTop = -10.5f - c;
        s.PlotRange = 90.25f + c;
        s.StartFreq = 31.5f + c;
        s.StopFreq = 16000.5f + c;
        s.BackgroundColor = 0x00010203u + ch;
        s.PeakColor = 0x00040506u + ch;
        s.LineColor = 0x00070809u + ch;
        s.GridColor = 0x000A0B0Cu + ch;
        s.MarkerColor = 0x000D0E0Fu + ch;
        s.ShowRMSLevel = 1;
        s.ShowPowerMeter = 0;
        s.PeakHold = static_cast<int16_t>(3 + ch);
        s.ShowOverlayControls = 0;
        // 14 and 15 are both above 10, so the reader's lower limit leaves them alone and they can
        // be compared unchanged.
        s.OverlayLegendSize = static_cast<uint16_t>(14 + ch);
        for (int n = 0; n < kOverlaySlots; ++n) {
            // The flag, colour and real depend on both slot and channel, and the second set has
            // the opposite flag of the first. Slot 1 on the right gets 0, 0x00200001 and 1.25
            // here, and 1, 0x00000401 and -1.5 in Overlays2, so swapped slots, sets or channels
            // would show.
            s.Overlays1[n] = {static_cast<uint8_t>((n + ch) % 2), 0x00100000u * (n + 1) + ch, 0.25f * n + c};
            s.Overlays2[n] = {static_cast<uint8_t>((n + ch + 1) % 2), 0x00000100u * (n + 3) + ch, -0.5f * n - c};
        }
        // The order of this list decides which k each composite gets: Composite21 is 1 and
        // Composite2 is 2. The values follow k + ch. Composite2 on the right has the sum 3, which
        // gives type 2, slots 0, 3 and so on included, and the indexes 6 and 10.
        CompositeOverlaySettings* composites[] = {&s.Composite1, &s.Composite21, &s.Composite2, &s.Composite22};
        for (int k = 0; k < 4; ++k) {
            CompositeOverlaySettings& comp = *composites[k];
            comp.CompositeType = static_cast<int16_t>((k + ch) % 2 == 0 ? 1 : 2);
            for (int n = 0; n < kOverlaySlots; ++n) comp.Include[n] = static_cast<uint8_t>((n + k + ch) % 3 == 0);
            comp.FirstIndex = static_cast<int16_t>(3 + k + ch);
            comp.SecondIndex = static_cast<int16_t>(7 + k + ch);
        }
        s.GrabCursorFlag = 0;
        // A flag cannot differ from both starting values, so the channels take one each: left 0,
        // the reader's default, and right 1, the first-start value.
        s.GrabCursorToPeakHoldFlag = static_cast<uint8_t>(ch);
        s.IntervalFlag = 0;
        s.IntervalSecs = 0.75f + c;
        s.DrawThickSpectrum = s.DrawThickPeakHold = s.DrawThickOverlays = s.DrawThickMarkers = 1;

        PhasePlotSettings& p = RecordsOf(f).m_PhaseOpts[ch];
        // The assignment replaces the whole record, and a member not named in the list falls back
        // to its default initialiser or zero. A member added to the struct therefore has to be
        // added here too, in declaration order, or the round trip would not exercise it.
        p = {.ShowToolbar = 0,
             .GridYEnabled = 0,
             .GridXEnabled = 0,
             .PlotTop = 90.5f + c,
             .PlotRange = 180.25f + c,
             .StartFreq = 40.5f + c,
             .StopFreq = 12000.5f + c,
             .BackgroundColor = 0x00AA0000u + ch,
             .LineColor = 0x0000AA00u + ch,
             .GridColor = 0x000000AAu + ch,
             .MarkerColor = 0x00555555u + ch,
             .GrabCursorFlag = static_cast<uint8_t>(ch),
             .IntervalFlag = 1,
             .IntervalSecs = 0.375f + c};

        SpectrogramPlotSettings& g = RecordsOf(f).m_SpectrogramOpts[ch];
        g = {.ShowToolbar = 0,
             .IntervalFlag = 1,
             .IntervalSecs = 0.5f + c,
             .PlotTop = 10.5f + c,
             .PlotRange = 70.5f + c,
             .UseFullSpan = 0,
             .StartFreq = 250.5f + c,
             .StopFreq = 8000.5f + c,
             .ColorMode = static_cast<int16_t>(1 + ch),
             .MinCustomColor = 0x00123456u + ch,
             .MaxCustomColor = 0x00654321u + ch,
             .Intensity = 7 + ch,
             .Direction = static_cast<int16_t>(2 + ch),
             .ScrollType = 1};

        SurfacePlotSettings& u = RecordsOf(f).m_SurfaceOpts[ch];
        u = {.ShowToolbar = 0,
             .IntervalFlag = 1,
             .IntervalSecs = 1.5f + c,
             .PlotTop = 5.5f + c,
             .PlotRange = 50.5f + c,
             .UseFullSpan = 0,
             .StartFreq = 300.5f + c,
             .StopFreq = 9000.5f + c,
             .BackgroundColor = 0x00111111u + ch,
             .LineColor = 0x00222222u + ch,
             .MinCustomColor = 0x00333333u + ch,
             .MaxCustomColor = 0x00444444u + ch,
             .Intensity = 3 + ch,
             .ColorMode = static_cast<int16_t>(2 + ch)};
    }

    DataLogSettings& d = RecordsOf(f).m_DataLogSettings;
    d.Enable = 1;
    d.FilenameFormat = 2;
    d.OverwriteFlag = 0;
    d.IncludeHeaderFlag = 0;
    d.IncludeTimeStampFlag = 0;
    // Nine characters of path and 250 letters make 259. The other long paths in this function are
    // built to the same total.
    SetFixedText(d.LogViewerProgram, "/usr/bin/" + std::string(250, 'v'));
    for (int ch = 0; ch < 2; ++ch) {
        DataLogChannelSettings& c = d.Channels[ch];
        c.Enable = 1;
        for (int i = 0; i < kDataLogItems; ++i) c.Items[i] = static_cast<uint8_t>((i + ch) % 3 == 0);
        c.IntervalFlag = static_cast<uint8_t>(ch);
        c.IntervalSecs = 2.5f + static_cast<float>(ch);
        c.bResetAverage = c.bResetPeakHold = c.bApplyThreshold = 1;
        c.ThresholdType = 4 + ch;
        c.ThresholdLevel = -12.5f - static_cast<float>(ch);
        SetFixedText(c.LogFileName, std::string(259, ch == 0 ? 'l' : 'r'));
    }

    LeqSettings& l = RecordsOf(f).m_LeqSettings;
    // Lpk_Avg = 2 does not survive a read: the reader sets it to 0, and the round-trip test
    // changes its expected record to match. UpdateIntervalSec and LeqT_RefTimeSec are above zero,
    // so they avoid the replacement that a zero gets.
    l = {.LeqT_RefTimeSec = 60,
         .LeqT_Weight = 0,
         .Leq_Weight = 2,
         .Lsel_Weight = 3,
         .Lpk_Weight = 0,
         .Lmaxmin_Weight = 2,
         .Lstats_Weight = 3,
         .LeqT_Avg = 1,
         .Leq_Avg = 2,
         .Lsel_Avg = 4,
         .Lpk_Avg = 2,
         .Lmaxmin_Avg = 3,
         .Lstats_Avg = 4,
         .UpdateIntervalSec = 0.5f,
         .RecalculationMode = 1};
    RecordsOf(f).m_DelayFinderSettings = {.DisplayUnits = 2, .MaxDelayMsec = 250, .SpeedOfSound = 1125.5f};
    ReverbSettings& r = RecordsOf(f).m_ReverbSettings;
    r = {.SmoothingMethod = 2,
         .SmoothingAverageTime = 0.25f,
         .ExtrapolationMethod = 2,
         .MaxDecayTime = 5.5f,
         .DisplayedDecayTime = 4.5f,
         .DisplayedRTTime = 3,
         .DisplayedDecayBand = 7,
         .BarColor = 1,
         .BackgroundColor = 2,
         .DecayColor = 3,
         .SurfaceColor = 4,
         .GridColor = 5,
         .PlotTop = 10.5f,
         .PlotRange = 70.5f,
         .PromptToSave = 0,
         .StartTimeOffsetMsec = 15,
         .AutoResetStartOffsetFlag = 0,
         .OctaveNumber = 1};
    ThdFreqSettings& t = RecordsOf(f).m_ThdFreqSettings;
    t.LineColor = 6;
    t.BackgroundColor = 7;
    t.GridColor = 8;
    t.LimitColor = 9;
    t.PlotTop = 5.5f;
    // Uses all six decimals of the file form, so writing with fewer would change it.
    t.PlotBottom = 0.000125f;
    t.NumChannels = 2;
    t.SignalLevelL = -3.5f;
    t.SignalLevelR = -4.5f;
    t.StartFreq = 50.5f;
    t.StopFreq = 15000.5f;
    t.StepType = 2;
    t.StepSizeHz = 250.5f;
    t.OctaveNumber = 12;
    t.DwellTimeMSec = 500;
    t.FreqScaleType = 0;
    t.AmpScaleType = 2;
    t.StandardWeighting = 1;
    t.PromptToSave = 0;
    t.LimitEnableA = 0;
    SetFixedText(t.LimitFilenameA, std::string(259, 'A'));
    t.LimitEnableB = 1;
    // An equals sign inside the value: the reader must split the line at the first one only, or
    // the name would come back cut.
    SetFixedText(t.LimitFilenameB, "limit=B.lim");
    t.THD_only = 1;
    // Only the four members that the file holds are set. The reserved ones are not saved, and the
    // round-trip test resets them in its expected record.
    PhaseScopeSettings& ps = RecordsOf(f).m_PhaseScopeSettings;
    ps.DisplayFormat = 1;
    ps.BackgroundColor = 10;
    ps.LineColor = 11;
    ps.GridColor = 12;
    CselSettings& cs = RecordsOf(f).m_CselSettings;
    cs.bResetOnStart = 1;
    cs.bEnableAlertBeep = 1;
    cs.ThresholdLimitDB_L = 137.123457;  // six decimals that a float would not keep
    cs.ThresholdLimitDB_R = 140.654321;
    for (int ch = 0; ch < 2; ++ch) {
        AlertChannelSettings& a = RecordsOf(f).m_AlertSettings[ch];
        a.Enable = 1;
        a.AlertType = 5 + ch;
        a.AlertThresholdLevel = 60.5f + static_cast<float>(ch);
        a.AlertThresholdDurationSec = 0.5f;
        a.AlarmDurationSec = 8.25f;
        SetFixedText(a.MessageOff, std::string(79, ch == 0 ? 'o' : 'p'));
        SetFixedText(a.MessageOn, ch == 0 ? "Left is loud" : "Right is loud");
        a.EnableBeep = 0;
        a.DigitalOutput = 1 + ch;
    }
    MacroOptions& m = RecordsOf(f).m_MacroOptions;
    SetFixedText(m.MacroFilename, "/work/macros/" + std::string(246, 'm'));
    SetFixedText(m.OutputFilename, "/work/out.txt");
    SetFixedText(m.OutputViewerProgram, "/usr/bin/less");
    m.OverwriteFlag = 0;
    m.ShowUserBtnToolbar = 1;
    for (int i = 0; i < kMacroButtons; ++i) {
        SetFixedText(m.BtnLabel[i], std::string(11, static_cast<char>('A' + i)));
        SetFixedText(m.BtnFilename[i], "/work/button" + std::to_string(i) + ".mac");
    }

    GeneratorSettings& gen = RecordsOf(f).m_GeneratorSettings;
    gen.OutputLevel = -12.5f;
    gen.OutputLevelR = -3.25f;
    gen.OutputUnits = 4;
    gen.FSOption = 0;
    gen.FSVoltage = 2.5f;
    for (int ch = 0; ch < 2; ++ch) {
        // The generator has two named members instead of an array, so the channel number is mapped
        // to one of them here.
        GeneratorChannelSettings& c = ch == 0 ? gen.Left : gen.Right;
        const float k = static_cast<float>(ch);
        c.SigType = 7 + ch;
        c.NoiseBurst = {0, 250 + ch, 750 + ch};
        c.FreqSweep = {100.5f + k, 8000.5f + k, 5000 + ch, 2, 1, 1};
        c.FreqStep.FStartHz = 40.5f + k;
        c.FreqStep.FStopHz = 16000.5f + k;
        c.FreqStep.StepSize = 500.5f + k;
        c.FreqStep.OctaveNumber = 6 + ch;
        c.FreqStep.DwellTimeMSec = 250 + ch;
        c.FreqStep.StepType = 2;
        c.FreqStep.SingleStepFlag = c.FreqStep.ReturnStepFlag = 1;
        c.LevelSweep.StartDB = -40.5f - k;
        c.LevelSweep.StopDB = -1.5f - k;
        c.LevelSweep.FreqHz = 440.5f + k;
        c.LevelSweep.TimeMSec = 2000 + ch;
        for (int n = 0; n < kMultitoneCount; ++n) {
            MultitoneEntry& tone = c.Tones.Tones[n];
            tone.Enabled = static_cast<uint8_t>((n + ch + 1) % 2);
            tone.FreqHz = 110.5f * static_cast<float>(n + 1) + k;
            // Falls by 1.5 dB per tone and is 1 dB lower on the right: tone 2 is -3 dB on the left
            // and -4 dB on the right. The expected LinearLevel is worked out from this value
            // later.
            tone.PwrDB = -1.5f * static_cast<float>(n) - k;
            tone.LinearLevel = 0.0f;  // stale: the reader computes it from the level
            tone.PhaseDeg = 15.5f * static_cast<float>(n) + k;
        }
        c.Tones.ApplyDithering = static_cast<uint8_t>(ch == 0 ? 1 : 0);  // the two channels differ
        c.ToneBurst = {2000 + ch, 100 + ch, 300 + ch};
        c.IMD = {2, 60.5f + k, 7000.5f + k, 2.5f + k};
        c.Pulse = {50 + ch, 2000 + ch, 1};
        c.Sawtooth = {-1, 500.5f + k};
        c.Triangular.FreqHz = 250.5f + k;
        c.Square = {125.5f + k, 25 + ch};
        SetFixedText(c.UserDefined.WaveFileName, "/work/" + std::string(253, ch == 0 ? 'u' : 'w'));
        c.UserDefined.RepeatFlag = 0;
        // The left text is a run of 99 characters. The right one is short but contains an equals
        // sign, which is written to the file as it stands.
        SetFixedText(c.DTMF.KeyString, ch == 0 ? std::string(99, '#') : "555=1212");
        c.DTMF.PulseWidthMsec = 40 + ch;
        c.DTMF.PulseSpacingMsec = 60 + ch;
        c.DTMF.TwistDB = 1.5f + k;
        c.DTMF.RepeatFlag = 1;
    }
}

// Frame a is filled and written, frame b starts fresh and reads the file, and the records of both
// are compared. A field that is not written, not read or stored under the wrong key comes back
// with another value in b.
TEST_F(ViewUtilityConfigTest, EveryFieldComesBackFromAWrittenFile) {
    CMainFrame a;
    SetEverything(a);
    a.WriteConfigFile(cfg);
    CMainFrame b;
    b.ReadConfigFile(cfg);

    // What the file form changes on the way.
    Records expected = Records::Of(a);
    // SetEverything stored 2, but the reader turns any Lpk_Avg tried here into 0.
    expected.leq.Lpk_Avg = 0;
    for (GeneratorChannelSettings* c : {&expected.generator.Left, &expected.generator.Right})
        for (MultitoneEntry& tone : c->Tones.Tones)
            tone.LinearLevel = static_cast<float>(std::pow(10.0, tone.PwrDB / 20.0));
    // These members are not in the file, so b holds the reader's fixed values for them whatever a
    // had.
    ResetPhaseScopeUnsavedMembers(expected.phaseScope);
    Records::ExpectEqual(expected, Records::Of(b));
    // Checked by name in addition to the comparison of the records, with the two channels set to
    // opposite values so that a mix-up of their keys is visible.
    EXPECT_EQ(RecordsOf(b).m_GeneratorSettings.Left.Tones.ApplyDithering, 1);
    EXPECT_EQ(RecordsOf(b).m_GeneratorSettings.Right.Tones.ApplyDithering, 0);
    EXPECT_DOUBLE_EQ(RecordsOf(b).m_CselSettings.ThresholdLimitDB_L, 137.123457);

    // The round trip alone would also succeed if writer and reader shared the same mistake, so the
    // text of the file is checked as well.
    const std::string text = ReadAll(cfg);
    // The first entry spans three lines and so fixes the order: ApplyDithering comes straight
    // after the [TonesR] header and before the first tone. Lines end in CR LF. The right-channel
    // sections do not share one suffix, as [User DefinedR] and [DTMF_R] show, and legend size 15
    // is the right channel's 14 + 1.
    for (const char* line : {"[TonesR]\r\nApplyDithering=0\r\nToneEnable0=", "ThresholdColor=-2147483648\r\n",
                             "ThresholdLimitDB_L=137.123457\r\n", "EnableBeep=0\r\n", "KeyString=555=1212\r\n",
                             "[User DefinedR]\r\n", "[DTMF_R]\r\n", "OverlayLegendSize=15\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
