// A first start: no program ini file and no start-up configuration. The frame runs with its
// construction values, its exit writes them, and the next start reads them back. The written
// file is parsed by Python's configparser and compared, section by section and key by key, with
// a schema this test spells out on its own: the sections and keys in the order the file format
// gives them, each with its first-start value.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/FixedSoundDeviceList.h"
#include "app/FrameFixture.h"
#include "app/RecordCopies.h"
#include "app/TestFiles.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"

namespace {

// One key of the configuration file with the section it belongs to. FirstStartFile builds a list
// of these from literals, ReadListing builds another from the parsed file, and the first test
// walks both in step. The value stays text, so the written form of a number counts: "5" and
// "5.000000" do not match.
struct SchemaEntry {
    std::string section;
    std::string key;
    std::string value;  // as the writer writes it
};

// Builds the expected file: sections and keys in order, values in the writer's forms.
class Schema {
public:
    // Only sets the name that later entries carry, so it must come before the first key of a
    // section. A section without keys leaves no entry in the list.
    void Section(const std::string& name) { m_Section = name; }
    void Int(const std::string& key, long value) { Add(key, std::to_string(value)); }
    // Takes a double, so whole numbers passed as ints still get six decimals: 5 becomes "5.000000"
    // and 0.02 becomes "0.020000". Choosing Int or Real for a key therefore states how the file
    // spells it.
    void Real(const std::string& key, double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", value);
        Add(key, text);
    }
    // Same effect as Add. The schema uses Text for free strings and for numbers whose form neither
    // Int nor Real gives, and Add mostly for the kOn and kOff flags.
    void Text(const std::string& key, const std::string& value) { Add(key, value); }
    // Copies the current section name into the entry, so a later call of Section does not alter
    // entries already added. The order of calls is the order the test demands of the file.
    void Add(const std::string& key, const std::string& value) { entries.push_back({m_Section, key, value}); }

    std::vector<SchemaEntry> entries;

private:
    std::string m_Section;
};

// Flags are written as digits, not as words. The text equals what Int gives for 1 and 0.
const char* const kOn = "1";
const char* const kOff = "0";

// The sections and keys of the configuration file in their written order, with the values the
// frame holds at a first start.
std::vector<SchemaEntry> FirstStartFile(const std::string& mainPlacement) {
    Schema s;
    s.Section("Device");
    s.Int("SoundCardDriverMode", 0);
    s.Text("InputDeviceName", "Built-in Audio");  // device 0 of the test's list
    s.Text("OutputDeviceName", "Built-in Audio");
    s.Int("DAQ_InputGain", 1);
    s.Add("DAQ_IEPE_Left", kOff);
    s.Add("DAQ_IEPE_Right", kOff);
    s.Add("DAQ_PowerDownFlag", kOn);
    s.Add("EnableInputMonitor", kOff);
    s.Section("FileHistory");
    s.Text("OpenFileName", "");
    s.Section("Toolbars");
    // The order inside such a list is part of the expectation, because the test compares keys by
    // position.
    for (const char* k : {"Main", "Buttons", "Statusbar"}) s.Add(k, kOn);
    s.Section("PrintOpts");
    s.Text("Annotation1", "");
    s.Text("Annotation2", "");
    for (const char* k : {"MarginLeft", "MarginRight", "MarginTop", "MarginBottom"}) s.Real(k, 1.0);
    s.Add("EnableCommentBlock", kOff);
    // Numbering starts at 1 here and ends with Comment10, unlike the markers and tones further
    // down, which count from 0.
    for (int i = 1; i <= 10; ++i) s.Text("Comment" + std::to_string(i), "");
    s.Section("Mode");
    s.Int("OpMode", 1);
    s.Section("Settings");
    s.Int("FFTsize", 8192);
    s.Int("SamplingRate", 48000);
    s.Int("BytesPerSample", 2);
    s.Int("FloatSamples", 0);  // the program's own addition: the float flag of the format
    s.Int("NumChannels", 1);
    s.Int("AverageBlocks", 1);
    s.Int("AverageType", 0);
    s.Int("AverageMode", 0);
    s.Int("AverageSpeed", 1);
    s.Int("DecimationRatio", 1);
    s.Add("ApplyLowPassFilter", kOff);
    s.Int("SmoothingWindow", 4);
    s.Int("SmoothingWindowR", 4);
    s.Int("OverlapPercent", 50);
    s.Int("ChannelProcessing", 0);
    s.Int("DelayChannel", 0);
    // Given as text because this value has seven decimals. Real would give "0.000000", with six,
    // and the comparison would fail.
    s.Text("DelayTimeMsec", "0.0000000");
    s.Add("EnableOverloadDetection", kOn);
    s.Add("ExcludeOverloadFlag", kOff);
    s.Add("IndependentScalingAndCalibration", kOff);
    s.Real("KaiserWindowAlpha", 5);
    s.Real("ForceWindowWidth", 50);
    s.Real("ExponentialWindowTimeConstant", 10);
    s.Add("LockSignalGeneratorChannels", kOff);
    // The two channels have separate sections with the same keys, and the first channel's section
    // is complete before the second begins. The second name is formed differently from group to
    // group (Scaling2, CalibrationR, LoggingOpts_1), so each loop spells out its own pair.
    for (int ch = 0; ch < 2; ++ch) {
        s.Section(ch == 0 ? "Scaling" : "Scaling2");
        s.Int("AmpScaleType", 1);
        s.Int("FreqScaleType", 1);
        s.Int("OctaveNumber", 3);
        s.Add("SpectralDensityFlag", kOff);
        s.Int("SpectralDensityType", 0);
        s.Int("StandardWeighting", 0);
        s.Int("TotalPowerWeighting", 0);
        s.Add("MicCompEnable", kOff);
        s.Text(ch == 0 ? "MicCompFilenameLeft" : "MicCompFilenameRight", "");
    }
    for (int ch = 0; ch < 2; ++ch) {
        // The side is a suffix in some keys and a prefix in another: PctFullScaleLeft and
        // CalRatioLeft, but LeftChannelName. It is also the first-start value of that last key, so
        // LeftChannelName holds "Left".
        const std::string side = ch == 0 ? "Left" : "Right";
        s.Section(ch == 0 ? "Calibration" : "CalibrationR");
        s.Int("IsEnabled", 0);
        s.Real("RefLevel", 1);
        s.Int("RefType", 1);
        s.Int("RefUnits", 0);
        s.Int("ConversionType", 0);
        s.Int("IntegrationType", 0);
        // Nine characters long. The second test relies on that length when it checks that the
        // label's field is zero from byte 9 on.
        s.Text("LabelLinear", "Volts rms");
        s.Text("LabelLog", "dBV rms");
        s.Int("LabelType", 1);
        s.Real("PctFullScale" + side, 0.5);
        s.Real("CalRatio" + side, 1);
        s.Text(side + "ChannelName", side);
        s.Int("CalCreateMode", 0);
        s.Real("TransducerSensitivityVolts", 0.05);
        s.Real("DAQVoltageRange", 10);
        s.Int("CalVersion", 5100);
    }
    s.Section("Trigger");
    s.Add("Enable", kOff);
    s.Int("Channel", 0);
    s.Int("Mode", 0);
    s.Int("TriggerType", 0);
    s.Int("TriggerSlope", 0);
    s.Real("Threshold", 25);
    s.Int("DelayType", 1);
    s.Int("DelayUnits", 0);
    s.Real("DelayMsec", 5);
    s.Real("DelayPctFFT", 25);
    s.Add("StartSigGenOnTrigger", kOff);
    s.Add("bPromptUserToAccept", kOff);
    s.Section("RunControl");
    s.Int("Mode", 0);
    s.Int("LimitFFT", 500);
    s.Real("LimitSeconds", 10);
    s.Add("bEnableRunDelay", kOff);
    s.Real("RunDelaySeconds", 2);
    s.Add("bUpdateIntervalFlag", kOff);
    s.Int("UpdateIntervalMilliseconds", 100);
    s.Add("bStartMultipleInstances", kOff);
    s.Add("bEnableSpacebar", kOff);

    for (int ch = 0; ch < 2; ++ch) {
        s.Section(ch == 0 ? "Markers" : "MarkersR");
        // Keys are grouped by marker: the four keys of marker 0 come first, then the four of
        // marker 1, up to marker 7. The tones of the generator are grouped the other way round, by
        // key.
        for (int i = 0; i < 8; ++i) {
            const std::string n = std::to_string(i);
            s.Int("MarkerEnable" + n, 0);
            s.Real("MarkerFreq" + n, 1000);
            s.Int("LabelType" + n, 2);
            s.Text("CustomLabel" + n, "");
        }
        s.Add("PeakHoldFlag", kOff);
    }
    // The time series has one section for both channels, with PlotChannel as a key in it, so there
    // is no loop here.
    s.Section("SeriesOpts");
    s.Add("ShowToolbar", kOn);
    s.Int("AmpScaleType", 0);
    s.Add("GridXEnabled", kOn);
    s.Add("GridYEnabled", kOn);
    s.Real("PlotTop", 10);
    s.Real("PlotRange", 200);
    s.Real("PlotCenter", 0);
    s.Int("PlotChannel", 0);
    s.Int("LineColor", 255);
    s.Int("BackgroundColor", 16777215);
    s.Int("GridColor", 8421504);
    s.Real("StartTime", 0);
    s.Real("StopTime", 1);
    s.Add("DisplayMaxMinRangeAsRMS", kOff);
    s.Add("IntervalFlag", kOff);
    s.Real("IntervalSecs", 0.02);
    s.Add("GrabCursorFlag", kOff);
    s.Int("ThresholdColor", 16711808);
    s.Add("ShowThresholdLine", kOff);
    s.Real("ThresholdLevel", 50);
    // One colour for each of the 14 overlays, used for both key sets and both channels. Overlay n
    // takes element n - 1, so OverlayColor13 is 0 and OverlayColor14 is 7237230. The 0 is a real
    // entry, not an end mark.
    const long overlayColours[14] = {32768,    11447808, 8388736,  16711935, 16512,   4227327, 3342130,
                                     14474350, 706760,   16750335, 32896,    4239103, 0,       7237230};
    for (int ch = 0; ch < 2; ++ch) {
        s.Section(ch == 0 ? "SpectrumOpts" : "SpectrumOpts2");
        s.Int("PlotType", 0);
        s.Add("ShowToolbar", kOn);
        s.Add("GridXEnabled", kOn);
        s.Add("GridYEnabled", kOn);
        s.Real("PlotTop", 0);
        s.Real("PlotRange", 120);
        s.Real("StartFreq", 20);
        s.Real("StopFreq", 20000);
        s.Int("LineColor", 16711680);
        s.Int("PeakColor", 255);
        s.Int("BackgroundColor", 14483455);
        s.Int("GridColor", 8421504);
        s.Int("MarkerColor", 0);
        s.Add("ShowRMSLevel", kOff);
        s.Add("ShowPowerMeter", kOn);
        s.Add("ShowOverlayControls", kOn);
        s.Add("GrabCursorFlag", kOn);
        s.Add("GrabCursorToPeakHoldFlag", kOn);
        s.Add("IntervalFlag", kOn);
        s.Real("IntervalSecs", 0.02);
        s.Int("PeakHold", 2);
        for (const char* k : {"DrawThickSpectrum", "DrawThickPeakHold", "DrawThickOverlays", "DrawThickMarkers"})
            s.Add(k, kOff);
        // Ten keys for each overlay, all of one overlay before the next. For n = 3 they run
        // Show1_3, Show2_3, OverlayColor3, OverlayColor3_2, Offset1_3, Offset2_3, then
        // IncludeInAverage1_3, 2_3, 21_3 and 22_3. That makes 140 entries for each channel.
        for (int n = 1; n <= 14; ++n) {
            const std::string m = std::to_string(n);
            s.Add("Show1_" + m, kOff);
            s.Add("Show2_" + m, kOff);
            s.Int("OverlayColor" + m, overlayColours[n - 1]);
            s.Int("OverlayColor" + m + "_2", overlayColours[n - 1]);
            s.Real("Offset1_" + m, 0);
            s.Real("Offset2_" + m, 0);
            // The explicit std::string is needed because a literal and a const char* cannot be
            // added to each other.
            for (const char* k : {"1_", "2_", "21_", "22_"}) s.Add("IncludeInAverage" + std::string(k) + m, kOff);
        }
        // These come after the whole overlay block, not inside it. For "21" the keys are
        // CompositeType21, DifferenceIndex21_1 and DifferenceIndex21_2, and the two indexes start
        // as 0 and 1.
        for (const char* k : {"1", "2", "21", "22"}) {
            s.Int("CompositeType" + std::string(k), 0);
            s.Int("DifferenceIndex" + std::string(k) + "_1", 0);
            s.Int("DifferenceIndex" + std::string(k) + "_2", 1);
        }
        s.Int("OverlayLegendSize", 10);
    }
    for (int ch = 0; ch < 2; ++ch) {
        s.Section(ch == 0 ? "PhaseOpts" : "PhaseOpts2");
        s.Add("ShowToolbar", kOn);
        s.Add("GridXEnabled", kOn);
        s.Add("GridYEnabled", kOn);
        s.Real("PlotTop", 180);
        s.Real("PlotRange", 360);
        s.Real("StartFreq", 20);
        s.Real("StopFreq", 20000);
        s.Int("LineColor", 0);
        s.Int("BackgroundColor", 16776960);
        s.Int("GridColor", 8421504);
        s.Int("MarkerColor", 255);
        s.Add("GrabCursorFlag", kOff);
        s.Add("IntervalFlag", kOff);
        s.Real("IntervalSecs", 0.02);
    }
    // The eight keys with which both the spectrogram and the surface sections begin. The lambda
    // holds s by reference and adds to whichever section was opened last, so Section must be
    // called just before it.
    auto spanKeys = [&s] {
        s.Add("ShowToolbar", kOn);
        s.Add("IntervalFlag", kOff);
        s.Real("IntervalSecs", 0.1);
        s.Real("PlotTop", 0);
        s.Real("PlotRange", 60);
        s.Add("UseFullSpan", kOn);
        s.Real("StartFreq", 20);
        s.Real("StopFreq", 20000);
    };
    for (int ch = 0; ch < 2; ++ch) {
        s.Section(ch == 0 ? "SpectrogramOpts" : "SpectrogramOpts2");
        spanKeys();
        s.Int("ColorMode", 0);
        s.Int("Direction", 0);
        s.Int("Intensity", 0);
        s.Int("ScrollType", 0);
        s.Int("MinCustomColor", 65535);
        s.Int("MaxCustomColor", 255);
    }
    for (int ch = 0; ch < 2; ++ch) {
        s.Section(ch == 0 ? "SurfaceOpts" : "SurfaceOpts2");
        spanKeys();
        // The surface sections share several keys with the spectrogram ones but not their order:
        // here the custom colours come before ColorMode, there they come last.
        s.Int("BackgroundColor", 0);
        s.Int("LineColor", 13107200);
        s.Int("MinCustomColor", 65535);
        s.Int("MaxCustomColor", 255);
        s.Int("ColorMode", 0);
        s.Int("Intensity", 0);
    }

    s.Section("Logging");
    s.Add("Enable", kOff);
    s.Add("OverwriteFlag", kOn);
    s.Int("FilenameFormat", 0);
    s.Add("IncludeHeaderFlag", kOn);
    s.Add("IncludeTimeStampFlag", kOn);
    s.Text("LogViewerProgram", "Notepad.exe");
    for (int ch = 0; ch < 2; ++ch) {
        s.Section("LoggingOpts_" + std::to_string(ch));
        s.Add("Enable", kOff);
        s.Text("LogFileName", "");
        s.Add("IntervalFlag", kOff);
        s.Real("IntervalSecs", 0);
        s.Add("bResetAverage", kOff);
        s.Add("bResetPeakHold", kOff);
        s.Add("bApplyThreshold", kOff);
        s.Int("ThresholdType", 1);
        s.Real("ThresholdLevel", 80);
        // 56 items for each channel, and a single one of the 112 is on: DataItem_1 of channel 0.
        for (int i = 0; i < 56; ++i) s.Add("DataItem_" + std::to_string(i), ch == 0 && i == 1 ? kOn : kOff);
    }

    // The placement table: [ViewStatus] without the right-channel views (and the Leq key in
    // lower case, the noise-figure direction after NF), then [ViewStatusR], then [Placement].
    const char* const windows[][2] = {{"Main", "Main"},
                                      {"TimeSeries", "Time Series"},
                                      {"SpectraPlot", "Spectrum"},
                                      {"PhasePlot", "Phase"},
                                      {"Spectrogram", "Spectrogram"},
                                      {"SurfacePlot", "3-D Surface"},
                                      {nullptr, "Spectrum2"},
                                      {nullptr, "Phase2"},
                                      {nullptr, "Spectrogram2"},
                                      {nullptr, "3-D Surface2"},
                                      {"SignalGenerator", "Signal Generator"},
                                      {"Peak Freq", "Peak Freq"},
                                      {"Peak Amp", "Peak Amp"},
                                      {"Total Pwr", "Total Pwr"},
                                      {"THD", "THD"},
                                      {"THD_N", "THD_N"},
                                      {"IMD", "IMD"},
                                      {"SNR", "SNR"},
                                      {"SINAD", "SINAD"},
                                      {"leq Analysis", "Leq Analysis"},
                                      {"THD_vs_Freq", "THD_Freq"},
                                      {"Reverb", "Reverb"},
                                      {"Macro", "Macro"},
                                      {"NF", "NF"},
                                      {"Delay Finder", "Delay Finder"},
                                      {"Phase Scope", "Phase Scope"},
                                      {"CSEL View", "CSEL View"},
                                      {"Alerts View", "Alerts View"}};
    s.Section("ViewStatus");
    // Column 0 is the key in [ViewStatus] and column 1 the key in [Placement]. The two can differ,
    // as with SpectraPlot and Spectrum, so a new window needs both names in its row.
    for (const auto& w : windows) {
        // The four right-channel views have no key in this section. Their rows stay in the table
        // because [Placement] lists them, between "3-D Surface" and "Signal Generator".
        if (w[0] == nullptr) continue;
        // A std::string makes the comparisons below compare text. With the bare pointers, == would
        // compare addresses.
        const std::string key = w[0];
        s.Add(key, key == "Main" || key == "SpectraPlot" ? kOn : kOff);
        // Not a window, so it has no row in the table. It has to be added inside the loop to land
        // between NF and Delay Finder.
        if (key == "NF") s.Int("NoiseFigurePolarity", 6);
    }
    s.Section("ViewStatusR");
    // The right-channel views reuse the key names of the left ones, and the section name alone
    // tells them apart. None is open at a first start.
    for (const char* k : {"SpectraPlot", "PhasePlot", "Spectrogram", "SurfacePlot"}) s.Add(k, kOff);
    s.Section("Placement");
    // Goes through all 28 rows, including those skipped above. Only the main window has a
    // placement to write; the other keys are present with an empty value.
    for (const auto& w : windows) s.Text(w[1], std::string(w[1]) == "Main" ? mainPlacement : "");

    s.Section("Filter");
    s.Int("Type", 0);
    s.Int("NumTaps", 499);
    // The filter frequencies are whole numbers in the file, while the gain below has decimals, so
    // Int and Real are not interchangeable here.
    s.Int("HPCutoffHz", 1000);
    s.Int("LPCutoffHz", 1000);
    s.Int("BPCenterHz", 1000);
    s.Int("BPWidthHz", 500);
    s.Int("NCenterHz", 1000);
    s.Int("NWidthHz", 500);
    s.Real("FilterGainDB", 0);
    s.Text("FilterFilename", "");
    s.Add("DoLeft", kOn);
    s.Add("DoRight", kOn);

    s.Section("LEQ");
    for (const char* k : {"LeqT_Weight", "Leq_Weight", "Lsel_Weight", "Lpk_Weight", "Lmaxmin_Weight", "Lstats_Weight"})
        s.Int(k, 1);
    s.Int("LeqT_Avg", 3);
    s.Int("Leq_Avg", 3);
    s.Int("Lsel_Avg", 3);
    s.Int("Lpk_Avg", 0);
    s.Int("Lmaxmin_Avg", 1);
    s.Int("Lstats_Avg", 1);
    s.Int("LeqT_RefTimeSec", 3600);
    s.Real("UpdateIntervalSec", 1);
    s.Int("RecalculationMode", 0);
    s.Section("DelayFinderOpts");
    s.Int("DisplayUnits", 0);
    s.Real("SpeedOfSound", 1130);
    s.Int("MaxDelayMsec", 500);
    s.Section("ReverbOpts");
    s.Int("SmoothingMethod", 1);
    s.Real("SmoothingAverageTime", 0.1);
    s.Int("ExtrapolationMethod", 1);
    s.Real("MaxDecayTime", 10);
    s.Real("DisplayedDecayTime", 10);
    s.Int("DisplayedRTTime", 5);
    s.Int("DisplayedDecayBand", 10);
    s.Int("BarColor", 16711680);
    s.Int("BackgroundColor", 12910591);
    s.Int("DecayColor", 128);
    s.Int("SurfaceColor", 16711680);
    s.Int("GridColor", 8421504);
    s.Real("PlotTop", 20);
    s.Real("PlotRange", 80);
    s.Add("PromptToSave", kOn);
    s.Int("StartTimeOffsetMsec", 0);
    s.Add("AutoResetStartOffsetFlag", kOn);
    s.Int("OctaveNumber", 3);
    s.Section("THDFreqOpts");
    s.Int("LineColor", 65535);
    s.Int("BackgroundColor", 0);
    s.Int("GridColor", 32768);
    s.Int("LimitColor", 255);
    s.Real("PlotTop", 10);
    // Six decimals are enough for this small value: it is written as "0.001000".
    s.Real("PlotBottom", 0.001);
    s.Int("NumChannels", 1);
    s.Real("StartFreq", 20);
    s.Real("StopFreq", 20000);
    s.Int("StepType", 1);
    s.Real("StepSizeHz", 1000);
    s.Int("OctaveNumber", 3);
    s.Int("DwellTimeMSec", 1000);
    s.Int("StandardWeighting", 0);
    s.Add("PromptToSave", kOn);
    s.Int("FreqScaleType", 1);
    s.Int("AmpScaleType", 1);
    s.Add("LimitEnableA", kOn);
    s.Text("LimitFilenameA", "");
    s.Add("LimitEnableB", kOff);
    s.Text("LimitFilenameB", "");
    s.Real("SignalLevelL", 0);
    s.Real("SignalLevelR", 0);
    s.Add("THD_only", kOff);
    s.Section("PhaseScope");
    s.Int("LineColor", 65535);
    s.Int("BackgroundColor", 0);
    s.Int("GridColor", 12632256);
    s.Int("DisplayFormat", 0);
    s.Section("CSEL");
    s.Add("bResetOnStart", kOff);
    s.Add("bEnableAlertBeep", kOff);
    s.Real("ThresholdLimitDB_L", 150);
    s.Real("ThresholdLimitDB_R", 150);
    for (int ch = 0; ch < 2; ++ch) {
        s.Section("AlertOpts_" + std::to_string(ch));
        s.Add("Enable", kOff);
        s.Int("AlertType", 1);
        s.Real("AlertThresholdLevel", 50);
        s.Real("AlertThresholdDurationSec", 2);
        s.Real("AlarmDurationSec", 4);
        s.Add("EnableBeep", kOn);
        s.Int("DigitalOutput", 0);
        s.Text("MessageOff", "Signal is below threshold");
        // 33 characters long, a length the second test uses to find where the zero bytes of this
        // field must begin.
        s.Text("MessageOn", "ALERT - signal exceeds threshold!");
    }
    s.Section("MacroOpts");
    s.Text("MacroFilename", "");
    s.Int("OverwriteFlag", 1);
    s.Text("OutputFilename", "");
    s.Text("OutputViewerProgram", "Notepad.exe");
    s.Add("ShowUserBtnToolbar", kOff);
    // All six labels come first, then all six file names. The last label, "Test 6", has six
    // characters, which the second test uses for its check of the field's tail.
    for (int i = 1; i <= 6; ++i) s.Text("BtnLabel_" + std::to_string(i), "Test " + std::to_string(i));
    for (int i = 1; i <= 6; ++i) s.Text("BtnFilename_" + std::to_string(i), "");

    s.Section("SigGen");
    s.Real("OutputLevel", -6);
    s.Real("OutputLevelR", -6);
    s.Int("OutputUnits", 0);
    s.Int("FSOption", 1);
    s.Real("FSVoltage", 1);
    // This is a section called Main, unrelated to the Main keys in [Toolbars], [ViewStatus] and
    // [Placement].
    s.Section("Main");
    s.Int("SigType", 3);
    s.Int("SigTypeR", 3);
    for (int ch = 0; ch < 2; ++ch) {
        // The second channel repeats the 13 signal sections with an R added, for example
        // NoiseBurstR and "User DefinedR". DTMF is the exception and is named separately below.
        const std::string r = ch == 0 ? "" : "R";
        s.Section("NoiseBurst" + r);
        s.Int("Type", 1);
        s.Int("BurstTimeMsec", 1000);
        s.Int("CycleTimeMsec", 2000);
        s.Section("FreqSweep" + r);
        s.Real("FStartHz", 1000);
        s.Real("FStopHz", 2000);
        s.Int("TimeMSec", 10000);
        s.Int("SweepType", 1);
        s.Add("SingleSweepFlag", kOff);
        s.Add("ReturnSweepFlag", kOff);
        s.Section("FreqStep" + r);
        s.Real("FStartHz", 20);
        s.Real("FStopHz", 22000);
        s.Int("DwellTimeMSec", 1000);
        s.Real("StepSize", 1000);
        s.Int("OctaveNumber", 3);
        s.Int("StepType", 1);
        s.Add("SingleStepFlag", kOff);
        s.Add("ReturnStepFlag", kOff);
        s.Section("LevelSweep" + r);
        s.Real("StartDB", -20);
        s.Real("StopDB", 0);
        s.Int("TimeMSec", 10000);
        s.Real("FreqHz", 1000);
        s.Section("Tones" + r);
        s.Add("ApplyDithering", kOn);
        // Keys are grouped by kind: ten ToneEnable, then ten FreqHz, ten PwrDB and ten PhaseDeg.
        // Only tone 0 is on, and the frequencies rise from 1000 for tone 0 to 10000 for tone 9.
        for (int k = 0; k < 10; ++k) s.Add("ToneEnable" + std::to_string(k), k == 0 ? kOn : kOff);
        for (int k = 0; k < 10; ++k) s.Real("FreqHz" + std::to_string(k), 1000.0 * (k + 1));
        for (int k = 0; k < 10; ++k) s.Real("PwrDB" + std::to_string(k), 0);
        for (int k = 0; k < 10; ++k) s.Real("PhaseDeg" + std::to_string(k), 0);
        s.Section("ToneBurst" + r);
        // A whole number here, "1000", while the FreqHz of the level sweep, sawtooth, triangular
        // and square sections is written with decimals.
        s.Int("FreqHz", 1000);
        s.Int("BurstTimeMsec", 1000);
        s.Int("CycleTimeMsec", 2000);
        s.Section("IMD" + r);
        s.Int("IMDtype", 0);
        s.Real("LoFreqHz", 100);
        s.Real("HiFreqHz", 5000);
        s.Real("PwrRatio", 4);
        s.Section("Pulse" + r);
        s.Int("WidthNSec", 200);
        s.Int("RepIntervalNSec", 10000);
        s.Add("OneShotFlag", kOff);
        s.Section("Sawtooth" + r);
        s.Int("Slope", 1);
        s.Real("FreqHz", 1000);
        s.Section("Triangular" + r);
        s.Real("FreqHz", 1000);
        s.Section("Square" + r);
        s.Real("FreqHz", 2000);
        s.Int("DutyCyclePct", 50);
        s.Section("User Defined" + r);
        s.Text("WaveFileName", "");
        s.Add("RepeatFlag", kOn);
        // The second channel's name has an underscore, DTMF_R, so the common suffix r cannot be
        // used.
        s.Section(ch == 0 ? "DTMF" : "DTMF_R");
        s.Text("KeyString", "1234567890*#ABCD");
        s.Int("PulseWidthMsec", 100);
        s.Int("PulseSpacingMsec", 100);
        s.Real("TwistDB", 3);
        s.Add("RepeatFlag", kOff);
    }
    return s.entries;
}

// Parses a configuration file with Python's configparser (strict: a repeated section or key is
// an error; no interpolation; key case kept) and lists "section TAB key TAB value" in file
// order. Repeats that differ only in case are refused as well.
const char* const kPythonList = R"(
import configparser, sys
parser = configparser.ConfigParser(strict=True, interpolation=None, delimiters=('=',))
parser.optionxform = str
with open(sys.argv[1], encoding='latin-1') as f:
    parser.read_file(f)
sections = parser.sections()
if len({s.lower() for s in sections}) != len(sections):
    sys.exit('a section repeats when case is ignored')
with open(sys.argv[2], 'w', encoding='latin-1', newline='\n') as out:
    for section in sections:
        keys = list(parser[section].keys())
        if len({k.lower() for k in keys}) != len(keys):
            sys.exit('a key of [' + section + '] repeats when case is ignored')
        for key in keys:
            out.write(section + '\t' + key + '\t' + parser[section][key] + '\n')
)";

// Reads back the tab-separated listing of the Python script. A file that cannot be opened gives an
// empty list, which the size check at the end of the first test reports.
std::vector<SchemaEntry> ReadListing(const std::string& path) {
    std::vector<SchemaEntry> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Each line must hold two tabs, as the script writes them. For "Device", tab,
        // "SoundCardDriverMode", tab, "0", a is 6 and b is 26, so the key is the 19 characters
        // from 7 and the value starts at 27. An empty value leaves b at the last character, and
        // substr(b + 1) then gives an empty string.
        std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
        entries.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return entries;
}

using ConstructionDefaultsTest = FrameFixture;

TEST_F(ConstructionDefaultsTest, FirstStartExitWritesTheConstructionValuesInTheFileOrder) {
    // Without an interpreter path the test fails here instead of being skipped.
    ASSERT_STRNE(QUORVEX_PYTHON3, "");
    // Declared before the frame so that it is still there when the frame is destroyed and writes
    // its file.
    FixedSoundDeviceList devices;
    std::string startup;
    {
        // The inner block ends the frame's life, and it is the destructor that writes the file.
        // The path is copied into startup first, because the frame's records are gone after the
        // block. The check for a missing file shows that this is a first start and that nothing is
        // written before the exit.
        CMainFrame first;
        startup = std::string(FixedText(RecordsOf(first).m_StartupConfigPath));
        ASSERT_FALSE(std::filesystem::exists(startup));
    }
    const std::string listing = dir.File("listing.txt");
    // With -c, sys.argv[0] is "-c" itself, so the script finds the configuration file in argv[1]
    // and the listing in argv[2]. A parse error or one of the script's own sys.exit messages gives
    // a nonzero status and stops the test here.
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", kPythonList, startup, listing}), 0);
    const std::vector<SchemaEntry> got = ReadListing(listing);
    const std::vector<SchemaEntry> want = FirstStartFile("0, 1, {-1,-1}, {-1,-1}, {0,0,1920,1052}");

    std::set<std::string> sections;
    for (const SchemaEntry& e : want) sections.insert(e.section);
    // Guards the schema, not the program. Up to the generator's [Main] there are 41 sections, and
    // each of the two channels adds 13, which gives 67. The set ignores repeats, so a name used
    // twice by mistake also lowers the count. Change the number whenever a section is added or
    // removed.
    ASSERT_EQ(sections.size(), 67u) << "the schema of this test lost a section";
    // Runs to the shorter length so that neither list is read past its end. Entries left over in
    // either one are caught by the size check after the loop.
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        // A wrong name stops the test, since one missing or extra key shifts all later entries and
        // would flood the output. A wrong value only gets reported, so one run shows every
        // differing value.
        ASSERT_EQ(got[i].section + "/" + got[i].key, want[i].section + "/" + want[i].key) << "entry " << i;
        EXPECT_EQ(got[i].value, want[i].value) << want[i].section << "/" << want[i].key;
    }
    EXPECT_EQ(got.size(), want.size());
}

TEST_F(ConstructionDefaultsTest, FirstStartHoldsTheValuesNoFileHoldsAndTheNextStartReadsTheRest) {
    FixedSoundDeviceList devices;
    // Held by a unique_ptr so that the test can destroy the frame midway with reset(). The
    // reference f is valid only until then.
    auto first = std::make_unique<CMainFrame>();
    const CMainFrame& f = *first;

    EXPECT_EQ(RecordsOf(f).m_OperatingMode, kModeRealTime);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.FFTsize, 8192);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.SmoothingWindow, 4);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.SmoothingWindowR, 4);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.AverageBlocks, 1);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.OverlapPercent, 50);
    // This factor has no key in the schema above, so the check here is the only one for its
    // first-start value.
    EXPECT_FLOAT_EQ(RecordsOf(f).m_FftSettings.SamplingRateCorrectionFactor, 1.0f);
    for (int slot = 0; slot < kWindowSlotCount; ++slot)
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(f.IsWindowStoredOpen(WindowSlot(slot), ch),
                      slot == kSlotMainFrame || (slot == kSlotSpectrum && ch == 0))
                << slot << "/" << ch;
    // Elements 12 and 13 match the last two colours of the schema's table, 0 and 7237230. Checking
    // them on the second channel shows that the colours were filled to the end.
    EXPECT_EQ(RecordsOf(f).m_SpectrumOpts[1].Overlays2[12].Color, 0u);
    EXPECT_EQ(RecordsOf(f).m_SpectrumOpts[1].Overlays2[13].Color, 7237230u);

    // Values that no configuration file holds.
    EXPECT_EQ(RecordsOf(f).m_SeriesOpts.SourceKind, 1);
    const PhaseScopeSettings& scope = RecordsOf(f).m_PhaseScopeSettings;
    EXPECT_EQ(scope.Reserved0, 0);
    EXPECT_EQ(scope.Reserved1, 6);
    EXPECT_EQ(scope.ReservedFlag, 1);
    EXPECT_FLOAT_EQ(scope.ReservedScale0, 100.0f);
    EXPECT_FLOAT_EQ(scope.ReservedScale1, 100.0f);
    for (const GeneratorChannelSettings* c :
         {&RecordsOf(f).m_GeneratorSettings.Left, &RecordsOf(f).m_GeneratorSettings.Right})
        for (const MultitoneEntry& tone : c->Tones.Tones) EXPECT_FLOAT_EQ(tone.LinearLevel, 1.0f);
    EXPECT_EQ(RecordsOf(f).m_FileIo.WaveFileMode, kWaveFileOnDisk);
    EXPECT_EQ(RecordsOf(f).m_FileIo.MaxDiskRecordingSizeBytes, 2000000000);
    // Texts and reserved bytes are zero after their text, to the end of the field.
    auto zeroFrom = [](const void* p, std::size_t from, std::size_t size) {
        // Checks the bytes in the half-open range from "from" to "size". A text comparison would
        // stop at the first zero and miss leftovers behind it. The record comparison further down
        // covers values, while this covers the rest of the field.
        const auto* bytes = static_cast<const unsigned char*>(p);
        for (std::size_t i = from; i < size; ++i)
            if (bytes[i] != 0) return false;
        return true;
    };
    for (const CalibrationSettings& cal : RecordsOf(f).m_Calibration) {
        EXPECT_TRUE(zeroFrom(cal.Reserved1, 0, sizeof cal.Reserved1));
        EXPECT_TRUE(zeroFrom(cal.Reserved2, 0, sizeof cal.Reserved2));
        // Starts right after the nine characters of "Volts rms", so the terminating zero is part
        // of the check.
        EXPECT_TRUE(zeroFrom(cal.LabelLinear, 9, sizeof cal.LabelLinear));
    }
    // "Test 6" fills bytes 0 to 5, so bytes 6 to 11 must be zero.
    EXPECT_TRUE(zeroFrom(RecordsOf(f).m_MacroOptions.BtnLabel[5], 6, 12));
    EXPECT_TRUE(zeroFrom(RecordsOf(f).m_MacroOptions.OutputFilename, 0, kPathChars));
    // The 16 keys of "1234567890*#ABCD" fill bytes 0 to 15. The right channel is used, so the
    // second set of generator settings is covered as well.
    EXPECT_TRUE(zeroFrom(RecordsOf(f).m_GeneratorSettings.Right.DTMF.KeyString, 16, 100));
    EXPECT_TRUE(zeroFrom(RecordsOf(f).m_AlertSettings[1].MessageOn, 33, 80));

    // The exit writes the start-up file, and the next start reads it into the same records.
    // The one value that changes is the macro output file: an empty one reads as the default
    // file in the macro folder.
    const Records firstRecords = Records::Of(f);
    const std::string startup(FixedText(RecordsOf(f).m_StartupConfigPath));
    first.reset();
    const std::string firstText = ReadAll(startup);
    // Confirms that the file was written and that its lines end in CR LF, which the search for the
    // OutputFilename line below depends on.
    ASSERT_NE(firstText.find("FFTsize=8192\r\n"), std::string::npos);
    std::string secondText;
    {
        CMainFrame second;
        Records expected = firstRecords;
        // The expected path comes from the second frame's own macro folder, so the test does not
        // depend on where that folder lies.
        const std::string output = GetFolder(RecordsOf(second).m_DataPaths, kMacroFolder) + "/macro_output.txt";
        SetFixedText(expected.macro.OutputFilename, output);
        Records::ExpectEqual(expected, Records::Of(second));
        secondText = firstText;
        // The line end is part of the pattern, so it matches only a key with an empty value. The
        // assertion comes before the replace, which would throw if the line were not found.
        const std::string line = "OutputFilename=\r\n";
        ASSERT_NE(secondText.find(line), std::string::npos);
        secondText.replace(secondText.find(line), line.size(), "OutputFilename=" + output + "\r\n");
    }
    // Must stay outside the block, because the second frame writes the file when it is destroyed.
    // The whole text is compared, so apart from that one line a read and write cycle has to
    // reproduce the file byte for byte, including order and number forms.
    EXPECT_EQ(ReadAll(startup), secondText);
}

}  // namespace
