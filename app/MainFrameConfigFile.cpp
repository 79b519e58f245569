// The configuration file's analyzer sections: device, processing, scaling, calibration,
// triggering, run control, printing, tool bars, filter and the window placement table.
// Each section is described once, by a visitor that a reader and a writer both walk, so the
// keys, their order, their forms and their reader defaults cannot drift apart.
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/ConfigFile.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "app/WindowPlacementText.h"
#include "audio/SoundDeviceList.h"
#include "platform/core/UserHooks.h"

namespace {

// Looks each key up in the rows of the file and stores it converted by its form.
class ConfigReadIo {
public:
    explicit ConfigReadIo(const std::vector<ConfigRow>& rows) : m_Rows(rows) {}

    void Section(const std::string& name) { m_Section = name; }

    template <class T>
    void Int(const std::string& key, T& field, const char* defaultText) {
        field = static_cast<T>(ConfigToInt(Value(key, defaultText)));
    }
    template <class T>
    void Flag(const std::string& key, T& field, const char* defaultText) {
        field = static_cast<T>(ConfigToInt(Value(key, defaultText)) != 0 ? 1 : 0);
    }
    template <class T>
    void Real(const std::string& key, T& field, const char* defaultText) {
        field = static_cast<T>(ConfigToReal(Value(key, defaultText)));
    }
    template <class T>
    void Fixed(const std::string& key, T& field, const char* defaultText, int, int) {
        Real(key, field, defaultText);
    }
    template <std::size_t N>
    void Text(const std::string& key, char (&field)[N], const char* defaultText) {
        SetFixedText(field, Value(key, defaultText, N));
    }
    // A device kept by name: its position in the list of the driver kind, 0 when not found.
    void InputDevice(const std::string& key, int32_t& index, int driverKind) {
        index = FindInputDeviceIndex(Value(key, ""), driverKind);
        if (index < 0) index = 0;
    }
    void OutputDevice(const std::string& key, int32_t& index, int driverKind) {
        index = FindOutputDeviceIndex(Value(key, ""), driverKind);
        if (index < 0) index = 0;
    }
    // The sampling format goes through the format's own clamps. A file without the float key
    // (every file older than it) reads as integer samples.
    void SampleFormat(TWaveFormat& format) {
        uint32_t rate = static_cast<uint32_t>(ConfigToInt(Value("SamplingRate", "48000")));
        unsigned bytes = static_cast<unsigned>(ConfigToInt(Value("BytesPerSample", "2")));
        bool isFloat = ConfigToInt(Value("FloatSamples", "0")) != 0;
        unsigned channels = static_cast<unsigned>(ConfigToInt(Value("NumChannels", "1")));
        format.Set(rate, channels, bytes, isFloat);
    }

private:
    std::string Value(const std::string& key, const char* defaultText, std::size_t size = 256) {
        return LookupConfigValue(m_Section, key, defaultText, m_Rows, size);
    }

    const std::vector<ConfigRow>& m_Rows;
    std::string m_Section;
};

// Writes each key in its form.
class ConfigWriteIo {
public:
    explicit ConfigWriteIo(ConfigWriter& writer) : m_Writer(writer) {}

    void Section(const std::string& name) { m_Section = name; }

    template <class T>
    void Int(const std::string& key, T& field, const char*) {
        Put(key, FormatConfigInt(static_cast<int64_t>(field)));
    }
    template <class T>
    void Flag(const std::string& key, T& field, const char*) {
        Put(key, FormatConfigInt(field ? 1 : 0));
    }
    template <class T>
    void Real(const std::string& key, T& field, const char*) {
        Put(key, FormatConfigReal(static_cast<double>(field)));
    }
    template <class T>
    void Fixed(const std::string& key, T& field, const char*, int width, int precision) {
        Put(key, FormatConfigFixed(static_cast<double>(field), width, precision));
    }
    template <std::size_t N>
    void Text(const std::string& key, char (&field)[N], const char*) {
        Put(key, FixedText(field));
    }
    void InputDevice(const std::string& key, int32_t& index, int driverKind) {
        Put(key, GetInputDeviceName(index, driverKind));
    }
    void OutputDevice(const std::string& key, int32_t& index, int driverKind) {
        Put(key, GetOutputDeviceName(index, driverKind));
    }
    void SampleFormat(TWaveFormat& format) {
        Put("SamplingRate", FormatConfigInt(format.SamplingRate));
        Put("BytesPerSample", FormatConfigInt(format.BytesPerSample));
        Put("FloatSamples", FormatConfigInt(format.IsFloat ? 1 : 0));
        Put("NumChannels", FormatConfigInt(format.NumChannels));
    }

private:
    void Put(const std::string& key, std::string_view value) {
        m_Writer.WriteConfigValue(m_Section, key, value);
    }

    ConfigWriter& m_Writer;
    std::string m_Section;
};

// CalibrationSettings is a packed byte image; its multi-byte fields are visited through this
// aligned copy and stored back.
struct CalibrationFields {
    int32_t IsEnabled;
    float RefLevel;
    int32_t RefType;
    int32_t RefUnits;
    int32_t ConversionType;
    int32_t IntegrationType;
    int32_t LabelType;
    float PctFullScale;
    float CalRatio;
    uint16_t CalCreateMode;
    float TransducerSensitivityVolts;
    float DAQVoltageRange;
    int16_t CalVersion;
};

CalibrationFields TakeFields(const CalibrationSettings& c) {
    return {c.IsEnabled, c.RefLevel, c.RefType, c.RefUnits, c.ConversionType,
            c.IntegrationType, c.LabelType, c.PctFullScale, c.CalRatio, c.CalCreateMode,
            c.TransducerSensitivityVolts, c.DAQVoltageRange, c.CalVersion};
}

void StoreFields(CalibrationSettings& c, const CalibrationFields& f) {
    c.IsEnabled = f.IsEnabled;
    c.RefLevel = f.RefLevel;
    c.RefType = f.RefType;
    c.RefUnits = f.RefUnits;
    c.ConversionType = f.ConversionType;
    c.IntegrationType = f.IntegrationType;
    c.LabelType = f.LabelType;
    c.PctFullScale = f.PctFullScale;
    c.CalRatio = f.CalRatio;
    c.CalCreateMode = f.CalCreateMode;
    c.TransducerSensitivityVolts = f.TransducerSensitivityVolts;
    c.DAQVoltageRange = f.DAQVoltageRange;
    c.CalVersion = f.CalVersion;
}

// The placement table's rows in the order of [ViewStatus] and [Placement].
struct ViewRow {
    WindowSlot slot;
    int channel;
    const char* statusKey;     // in [ViewStatus], or [ViewStatusR] for channel 1
    const char* defaultOpen;
    const char* placementKey;  // in [Placement]
};

const ViewRow kViewRows[] = {
    {kSlotMainFrame, 0, "Main", "1", "Main"},
    {kSlotTimeSeries, 0, "TimeSeries", "0", "Time Series"},
    {kSlotSpectrum, 0, "SpectraPlot", "1", "Spectrum"},
    {kSlotPhase, 0, "PhasePlot", "0", "Phase"},
    {kSlotSpectrogram, 0, "Spectrogram", "0", "Spectrogram"},
    {kSlotSurface, 0, "SurfacePlot", "0", "3-D Surface"},
    {kSlotSpectrum, 1, "SpectraPlot", "0", "Spectrum2"},
    {kSlotPhase, 1, "PhasePlot", "0", "Phase2"},
    {kSlotSpectrogram, 1, "Spectrogram", "0", "Spectrogram2"},
    {kSlotSurface, 1, "SurfacePlot", "0", "3-D Surface2"},
    {kSlotSignalGenerator, 0, "SignalGenerator", "0", "Signal Generator"},
    {kSlotPeakFrequency, 0, "Peak Freq", "0", "Peak Freq"},
    {kSlotPeakAmplitude, 0, "Peak Amp", "0", "Peak Amp"},
    {kSlotTotalPower, 0, "Total Pwr", "0", "Total Pwr"},
    {kSlotThd, 0, "THD", "0", "THD"},
    {kSlotThdN, 0, "THD_N", "0", "THD_N"},
    {kSlotImd, 0, "IMD", "0", "IMD"},
    {kSlotSnr, 0, "SNR", "0", "SNR"},
    {kSlotSinad, 0, "SINAD", "0", "SINAD"},
    // Written with a lower-case l, as files of earlier versions have it; the lookup ignores
    // case, so "Leq Analysis" reads the same.
    {kSlotLeq, 0, "leq Analysis", "0", "Leq Analysis"},
    {kSlotThdVsFrequency, 0, "THD_vs_Freq", "0", "THD_Freq"},
    {kSlotReverb, 0, "Reverb", "0", "Reverb"},
    {kSlotMacro, 0, "Macro", "0", "Macro"},
    {kSlotNoiseFigure, 0, "NF", "0", "NF"},
    {kSlotDelayFinder, 0, "Delay Finder", "0", "Delay Finder"},
    {kSlotPhaseScope, 0, "Phase Scope", "0", "Phase Scope"},
    {kSlotCsel, 0, "CSEL View", "0", "CSEL View"},
    {kSlotAlerts, 0, "Alerts View", "0", "Alerts View"},
};

bool IsRightChannelRow(const ViewRow& row) {
    return row.channel == 1 && row.slot >= kSlotSpectrum && row.slot <= kSlotSurface;
}

}  // namespace

template <class Io>
static void VisitAnalyzerSections(CMainFrame& f, Io& io) {
    io.Section("Device");
    io.Int("SoundCardDriverMode", f.m_Device.SoundCardDriverMode, "0");
    io.InputDevice("InputDeviceName", f.m_Device.InputDeviceIndex, f.m_Device.SoundCardDriverMode);
    io.OutputDevice("OutputDeviceName", f.m_Device.OutputDeviceIndex, f.m_Device.SoundCardDriverMode);
    io.Int("DAQ_InputGain", f.m_Device.DaqInput.DAQ_InputGain, "1");
    io.Flag("DAQ_IEPE_Left", f.m_Device.DaqInput.DAQ_IEPE_Left, "0");
    io.Flag("DAQ_IEPE_Right", f.m_Device.DaqInput.DAQ_IEPE_Right, "0");
    io.Flag("DAQ_PowerDownFlag", f.m_Device.DAQ_PowerDownFlag, "1");
    io.Flag("EnableInputMonitor", f.m_Device.EnableInputMonitor, "0");

    io.Section("FileHistory");
    io.Text("OpenFileName", f.m_OpenFileName, "");

    io.Section("Toolbars");
    io.Flag("Main", f.m_bShowToolbar, "1");
    io.Flag("Buttons", f.m_bShowToolbar2, "1");
    io.Flag("Statusbar", f.m_bShowStatusbar, "1");

    PrintOptions& print = f.m_PrintOptions;
    io.Section("PrintOpts");
    io.Text("Annotation1", print.Annotation1, "");
    io.Text("Annotation2", print.Annotation2, "");
    io.Real("MarginLeft", print.MarginLeft, "0.50");
    io.Real("MarginRight", print.MarginRight, "0.50");
    io.Real("MarginTop", print.MarginTop, "0.50");
    io.Real("MarginBottom", print.MarginBottom, "0.50");
    io.Flag("EnableCommentBlock", print.EnableCommentBlock, "0");
    for (int i = 0; i < kPrintCommentLines; ++i)
        io.Text("Comment" + std::to_string(i + 1), print.Comment[i], "");

    io.Section("Mode");
    io.Int("OpMode", f.m_OperatingMode, "1");

    FftSettings& s = f.m_FftSettings;
    io.Section("Settings");
    io.Int("FFTsize", s.FFTsize, "8192");
    io.SampleFormat(s.Format);
    io.Int("AverageBlocks", s.AverageBlocks, "4");
    io.Int("AverageType", s.AverageType, "0");
    io.Int("AverageMode", s.AverageMode, "0");
    io.Int("AverageSpeed", s.AverageSpeed, "0");
    io.Int("DecimationRatio", s.DecimationRatio, "1");
    io.Flag("ApplyLowPassFilter", s.ApplyLowPassFilter, "1");
    io.Int("SmoothingWindow", s.SmoothingWindow, "4");
    io.Int("SmoothingWindowR", s.SmoothingWindowR, "99");
    io.Int("OverlapPercent", s.OverlapPercent, "75");
    io.Int("ChannelProcessing", s.ChannelProcessing, "0");
    io.Int("DelayChannel", s.DelayChannel, "0");
    io.Fixed("DelayTimeMsec", s.DelayTimeMsec, "0", 9, 7);
    io.Flag("EnableOverloadDetection", s.EnableOverloadDetection, "1");
    io.Flag("ExcludeOverloadFlag", s.ExcludeOverloadFlag, "0");
    io.Flag("IndependentScalingAndCalibration", s.IndependentScalingAndCalibration, "0");
    io.Real("KaiserWindowAlpha", s.KaiserWindowAlpha, "5.0");
    io.Real("ForceWindowWidth", s.ForceWindowWidth, "50.0");
    io.Real("ExponentialWindowTimeConstant", s.ExponentialWindowTimeConstant, "10.0");
    io.Flag("LockSignalGeneratorChannels", f.m_GeneratorSettings.LockSignalGeneratorChannels, "0");

    for (int ch = 0; ch < 2; ++ch) {
        ScalingSettings& sc = f.m_Scaling[ch];
        io.Section(ch == 0 ? "Scaling" : "Scaling2");
        io.Int("AmpScaleType", sc.AmpScaleType, "1");
        io.Int("FreqScaleType", sc.FreqScaleType, "1");
        io.Int("OctaveNumber", sc.OctaveNumber, "3");
        io.Flag("SpectralDensityFlag", sc.SpectralDensityFlag, "0");
        io.Int("SpectralDensityType", sc.SpectralDensityType, "0");
        io.Int("StandardWeighting", sc.StandardWeighting, "0");
        io.Int("TotalPowerWeighting", sc.TotalPowerWeighting, "0");
        io.Flag("MicCompEnable", sc.MicCompEnable, "0");
        io.Text(ch == 0 ? "MicCompFilenameLeft" : "MicCompFilenameRight", sc.MicCompFilename, "");
    }

    for (int ch = 0; ch < 2; ++ch) {
        CalibrationSettings& cal = f.m_Calibration[ch];
        CalibrationFields c = TakeFields(cal);
        const std::string side = ch == 0 ? "Left" : "Right";
        io.Section(ch == 0 ? "Calibration" : "CalibrationR");
        io.Int("IsEnabled", c.IsEnabled, "0");
        io.Real("RefLevel", c.RefLevel, "1.0");
        io.Int("RefType", c.RefType, "1");
        io.Int("RefUnits", c.RefUnits, "0");
        io.Int("ConversionType", c.ConversionType, "0");
        io.Int("IntegrationType", c.IntegrationType, "0");
        io.Text("LabelLinear", cal.LabelLinear, "Volts rms");
        io.Text("LabelLog", cal.LabelLog, "dBV rms");
        io.Int("LabelType", c.LabelType, "1");
        io.Real("PctFullScale" + side, c.PctFullScale, "0.50");
        io.Real("CalRatio" + side, c.CalRatio, "1.0");
        io.Text(side + "ChannelName", cal.ChannelName, ch == 0 ? "Left" : "Right");
        io.Int("CalCreateMode", c.CalCreateMode, "0");
        io.Real("TransducerSensitivityVolts", c.TransducerSensitivityVolts, "0.050");
        io.Real("DAQVoltageRange", c.DAQVoltageRange, "10.0");
        io.Int("CalVersion", c.CalVersion, "5100");
        StoreFields(cal, c);
    }

    TriggerSettings& t = f.m_Trigger;
    io.Section("Trigger");
    io.Flag("Enable", t.Enable, "0");
    io.Int("Channel", t.Channel, "0");
    io.Int("Mode", t.Mode, "0");
    io.Int("TriggerType", t.TriggerType, "0");
    io.Int("TriggerSlope", t.TriggerSlope, "0");
    io.Real("Threshold", t.Threshold, "25.0");
    io.Int("DelayType", t.DelayType, "0");
    io.Int("DelayUnits", t.DelayUnits, "0");
    io.Real("DelayMsec", t.DelayMsec, "5.0");
    io.Real("DelayPctFFT", t.DelayPctFFT, "25.0");
    io.Flag("StartSigGenOnTrigger", t.StartSigGenOnTrigger, "0");
    io.Flag("bPromptUserToAccept", t.bPromptUserToAccept, "0");

    RunControlSettings& r = f.m_RunControl;
    io.Section("RunControl");
    io.Int("Mode", r.Mode, "0");
    io.Int("LimitFFT", r.LimitFFT, "100");
    io.Real("LimitSeconds", r.LimitSeconds, "10.0");
    io.Flag("bEnableRunDelay", r.bEnableRunDelay, "0");
    io.Real("RunDelaySeconds", r.RunDelaySeconds, "2.0");
    io.Flag("bUpdateIntervalFlag", r.bUpdateIntervalFlag, "0");
    io.Int("UpdateIntervalMilliseconds", r.UpdateIntervalMilliseconds, "100");
    io.Flag("bStartMultipleInstances", r.bStartMultipleInstances, "0");
    io.Flag("bEnableSpacebar", r.bEnableSpacebar, "0");
}

template <class Io>
static void VisitWindowSections(CMainFrame& f, Io& io) {
    io.Section("ViewStatus");
    for (const ViewRow& row : kViewRows) {
        if (IsRightChannelRow(row)) continue;
        io.Flag(row.statusKey, f.m_WindowPlacements[PlacementIndex(row.slot, row.channel)].Open,
                row.defaultOpen);
        if (row.slot == kSlotNoiseFigure) io.Int("NoiseFigurePolarity", f.m_NoiseFigurePolarity, "6");
    }
    io.Section("ViewStatusR");
    for (const ViewRow& row : kViewRows) {
        if (!IsRightChannelRow(row)) continue;
        io.Flag(row.statusKey, f.m_WindowPlacements[PlacementIndex(row.slot, row.channel)].Open,
                row.defaultOpen);
    }
    io.Section("Placement");
    for (const ViewRow& row : kViewRows)
        io.Text(row.placementKey, f.m_WindowPlacements[PlacementIndex(row.slot, row.channel)].Text, "");
}

template <class Io>
static void VisitFilterSection(CMainFrame& f, Io& io) {
    FilterSettings& fs = f.m_FilterSettings;
    io.Section("Filter");
    io.Int("Type", fs.Type, "0");
    io.Int("NumTaps", fs.NumTaps, "499");
    io.Int("HPCutoffHz", fs.HPCutoffHz, "1000");
    io.Int("LPCutoffHz", fs.LPCutoffHz, "1000");
    io.Int("BPCenterHz", fs.BPCenterHz, "1000");
    io.Int("BPWidthHz", fs.BPWidthHz, "500");
    io.Int("NCenterHz", fs.NCenterHz, "1000");
    io.Int("NWidthHz", fs.NWidthHz, "500");
    io.Real("FilterGainDB", fs.FilterGainDB, "0.0");
    io.Text("FilterFilename", fs.FilterFilename, "");
    io.Flag("DoLeft", fs.DoLeft, "1");
    io.Flag("DoRight", fs.DoRight, "0");
}

// The sections in the order they are written. The plot view, logging, utility, macro and
// generator sections take their places between these as their records get their keys.
template <class Io>
static void VisitConfigSections(CMainFrame& f, Io& io) {
    VisitAnalyzerSections(f, io);
    VisitWindowSections(f, io);
    VisitFilterSection(f, io);
}

void CMainFrame::ReadConfigFile(const std::string& path) {
    platform::WaitCursor wait;
    std::vector<ConfigRow> rows;
    if (!ReadConfigRows(path, rows)) return;
    ConfigReadIo io(rows);
    VisitConfigSections(*this, io);

    if (m_FftSettings.SmoothingWindowR >= 12) m_FftSettings.SmoothingWindowR = m_FftSettings.SmoothingWindow;
    // The FFT size and the decimation ratio size every sample block, ratio × size samples: out
    // of their ranges a hand-edited value would ask for gigabytes or wrap the block length past
    // 32 bits. A size the analyzer does not offer takes the reader's default; the ratio is held
    // to 1 ... 50.
    FftSettings& fft = m_FftSettings;
    if (fft.FFTsize < kFftSizeMin || fft.FFTsize > kFftSizeMax || (fft.FFTsize & (fft.FFTsize - 1)) != 0)
        fft.FFTsize = 8192;
    if (fft.DecimationRatio < 1) fft.DecimationRatio = 1;
    if (fft.DecimationRatio > kDecimationRatioMax) fft.DecimationRatio = kDecimationRatioMax;
    if (m_Calibration[0].ChannelName[0] == '\0') SetFixedText(m_Calibration[0].ChannelName, "Left");
    if (m_Calibration[1].ChannelName[0] == '\0') SetFixedText(m_Calibration[1].ChannelName, "Right");
}

void CMainFrame::WriteConfigFile(const std::string& path) {
    platform::WaitCursor wait;
    ConfigWriter writer;
    // A target that cannot be written is reported once: at once when it can never be written
    // (before any work), else when putting the file in place failed. The old file stays.
    const auto report = [&path] {
        platform::ShowErrorMessage("The configuration file could not be written:\n\n" + path);
    };
    if (!writer.Open(path)) {
        report();
        return;
    }
    ConfigWriteIo io(writer);
    VisitConfigSections(*this, io);
    if (!writer.Close()) report();
}
