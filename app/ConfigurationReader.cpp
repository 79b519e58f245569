// The configuration file's sections: device, processing, scaling, calibration, triggering,
// run control, the plot views, data logging, the window placement table, printing, tool bars,
// filter, the measurement utilities, the macro processor and the signal generator.
// Each section is described once, by a visitor that a reader and a writer both walk, so the
// keys, their order, their forms and their reader defaults cannot drift apart.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "analysis/TSmoothing.h"
#include "app/AverageBlockCounts.h"
#include "app/ConfigFileCoverage.h"
#include "app/ConfigName.h"
#include "app/ConfigurationReader.h"
#include "app/FftPageRules.h"
#include "app/WindowPlacementText.h"
#include "audio/GeneratorCodes.h"
#include "audio/MultitoneKeys.h"
#include "audio/SoundDeviceList.h"
#include "audio/WaveformDialogForms.h"
#include "platform/core/FixedText.h"
#include "wavedata/CalibrationFields.h"

namespace {

// The rates a configuration's format may hold: the analyzer's own, and those of wave files it
// opened, from 1 kHz to 400 kHz.
constexpr ConfigRange kConfigSamplingRates{1000, 400000};
// Values that size what a window or the generator allocates, within what their dialogs accept:
// the reverberation window's maximum decay time (its slices and pink noise), the delay finder's
// largest delay (its transform), the THD-versus-frequency span (up to half the highest rate)
// and octave fraction (its steps), the generator's sweep and step times and DTMF keys (its
// signal buffer).
constexpr ConfigRange kConfigMaxDecaySeconds{1, 30};
constexpr ConfigRange kConfigMaxDelayMs{10, 10000};
// Follows the sampling range above: 400000 / 2 gives 0 to 200000 Hz.
constexpr ConfigRange kConfigThdFrequencies{0, kConfigSamplingRates.max / 2};
constexpr ConfigRange kConfigOctaveFractions{1, 96};
// One range serves the sweep times and the frequency step's dwell time, and takes its ends from
// the dialog's own limits, so the file and the dialog accept the same times.
constexpr ConfigRange kConfigSweepMs{WaveformDialogForms::kSweepTimeMinMs, WaveformDialogForms::kSweepTimeMaxMs};
constexpr ConfigRange kConfigDtmfMs{1, 10000};

// Looks each key up in the rows of the file and stores it converted by its form. A number that
// its field cannot hold (an integer beyond the field's width, a real that is not finite or
// beyond a float) or that lies outside the values the field accepts (`range`) is out of range:
// the field takes its first-start value instead, the value the frame's configuration at a first
// start holds for the key, and the key is noted for the warning.
class ConfigReadIo {
public:
    // The first-start lookup is held by reference, so it must outlive this object.
    ConfigReadIo(const std::vector<ConfigRowView>& rows, const ConfigLookup& firstStart)
        : m_Lookup(rows), m_FirstStart(firstStart) {}

    // The section's lookups are found once, for all its keys.
    void Section(std::string_view name) {
        // Both rows move together, because a refused value is looked up a second time in the
        // first-start configuration under the same section. Keys asked for before the next call
        // belong to this section in both lookups.
        m_SectionRow = m_Lookup.FindSection(name);
        m_FirstStartSectionRow = m_FirstStart.FindSection(name);
    }

    template <class T>
    void Int(std::string_view key, T& field, const char* defaultText, ConfigRange range = kAnyConfigValue) {
        // A refused value leaves the field untouched, and ResetInt then sets it. A key that the
        // file lacks yields defaultText, which is checked like a file value but is not the
        // first-start value. "5" for BytesPerSample, whose range is 1 to 4, is refused, replaced
        // and noted.
        if (!IntInRange(Value(key, defaultText), range, &field)) ResetInt(key, field, defaultText, range);
    }
    template <class T>
    void Flag(std::string_view key, T& field, const char* defaultText) {
        // Any non-zero integer is stored as 1, so "2" reads as set. A flag has no range and is not
        // noted for the warning.
        field = static_cast<T>(ConfigToInt(Value(key, defaultText)) != 0 ? 1 : 0);
    }
    // Reals are read from the whole value: six decimals of a large double take more than the
    // 255 characters a text value keeps, and cut short they would read back as another number.
    template <class T>
    void Real(std::string_view key, T& field, const char* defaultText, ConfigRange range = kAnyConfigValue) {
        // Three sources are tried in turn: the file, the first-start configuration, and the
        // built-in default. The last is stored without a range check, so a default text has to lie
        // within its own range. The key is noted whichever replacement was used.
        if (RealInRange(Value(key, defaultText, kWholeValue), range, &field)) return;
        if (!RealInRange(FirstStart(key, defaultText, kWholeValue), range, &field))
            field = static_cast<T>(ConfigToReal(defaultText));
        NoteReset(key);
    }
    // A flag read as a real number: any non-zero value, 0.5 too, sets it; NaN is no number.
    template <class T>
    void RealFlag(std::string_view key, T& field, const char* defaultText) {
        // The number is held as a double until the test against zero. Stored straight into an
        // integer field, 0.5 would be cut to 0 and the flag would be lost.
        double value = 0.0;
        if (!RealInRange(Value(key, defaultText, kWholeValue), kAnyConfigValue, &value)) {
            if (!RealInRange(FirstStart(key, defaultText, kWholeValue), kAnyConfigValue, &value))
                value = ConfigToReal(defaultText);
            NoteReset(key);
        }
        field = static_cast<T>(value != 0.0 ? 1 : 0);
    }
    // A colour 0x00BBGGRR, written as a signed 32-bit number (an unsigned one reads too).
    template <class T>
    void Colour(std::string_view key, T& field, const char* defaultText) {
        // Sixty-four bits hold both accepted spellings of a 32-bit colour: "-1" and "4294967295"
        // both end as 0xFFFFFFFF after the cast to uint32_t below. A number beyond either end is
        // replaced by the first-start colour, which is read without this check.
        int64_t value = 0;
        if (!IntInRange(Value(key, defaultText), ConfigRange{double(INT32_MIN), double(UINT32_MAX)}, &value)) {
            value = ConfigToInt(FirstStart(key, defaultText));
            NoteReset(key);
        }
        field = static_cast<T>(static_cast<uint32_t>(value));
    }
    template <class T>
    void Fixed(std::string_view key, T& field, const char* defaultText, int, int, ConfigRange range = kAnyConfigValue) {
        // Width and precision shape only the written text; reading takes the number in whatever
        // form it has.
        Real(key, field, defaultText, range);
    }
    template <std::size_t N>
    void Text(std::string_view key, char (&field)[N], const char* defaultText) {
        // The array's own size goes to the lookup in place of the usual 256, so a longer or
        // shorter field gets its own limit without a second constant.
        SetFixedText(field, Value(key, defaultText, N));
    }
    // A device kept by name: its position in the list of the driver kind, 0 when not found.
    void InputDevice(std::string_view key, int32_t& index, int driverKind) {
        // The name is searched in the list as it is now, so the stored position may differ from
        // the one that was saved. A name that is not found is not noted among the reset keys.
        index = FindInputDeviceIndex(Value(key, ""), driverKind);
        if (index < 0) index = 0;
    }
    void OutputDevice(std::string_view key, int32_t& index, int driverKind) {
        index = FindOutputDeviceIndex(Value(key, ""), driverKind);
        if (index < 0) index = 0;
    }
    // The sampling format goes through the format's own clamps. A file without the float key
    // (every file older than it) reads as integer samples.
    void SampleFormat(TWaveFormat& format) {
        // The rate is tested before its range is. Text that reads as a proper 0 leaves rate at 0
        // and skips the range from 1000 up, which would refuse it. Text that the checked
        // conversion refuses fails the second test and goes through Int, where it is reset and
        // noted.
        uint32_t rate = 0;
        unsigned bytes = 0, channels = 0;
        // 0 stands for 48000 Hz.
        if (ConfigToInt(Value("SamplingRate", "48000")) != 0 ||
            !IntInRange(Value("SamplingRate", "48000"), kAnyConfigValue, &rate))
            Int("SamplingRate", rate, "48000", kConfigSamplingRates);
        // The parts are read into locals because the format takes them in one call; until Set
        // runs, the caller's format is unchanged.
        Int("BytesPerSample", bytes, "2", ConfigRange{1, 4});
        Int("NumChannels", channels, "1", ConfigRange{1, 2});
        bool isFloat = ConfigToInt(Value("FloatSamples", "0")) != 0;
        // Set takes the channels before the bytes, the other way round from the two reads above.
        // Both are unsigned, so swapping them would compile without a word.
        format.Set(rate, channels, bytes, isFloat);
    }

    // The field's first-start value, for a value that a later rule refuses.
    template <class T>
    void ResetToFirstStart(std::string_view section, std::string_view key, T& field, const char* defaultText) {
        // The current section is put back afterwards, so a call between two keys of another
        // section does not send the following lookups to the wrong place. The value taken here has
        // to fit the field's type only; no narrower range is applied.
        const std::size_t sectionRow = m_SectionRow, firstStartSectionRow = m_FirstStartSectionRow;
        Section(section);
        ResetInt(key, field, defaultText, kAnyConfigValue);
        m_SectionRow = sectionRow;
        m_FirstStartSectionRow = firstStartSectionRow;
    }
    // The keys whose values were reset, each once, in the order met.
    const std::vector<std::string>& ResetKeys() const { return m_Reset; }

private:
    static constexpr std::size_t kWholeValue = std::string::npos;

    template <class T>
    static bool IntInRange(std::string_view text, ConfigRange range, T* field) {
        // The field is written only when each test has passed. Callers count on that: a refusal
        // means that the old content is still there and a replacement has to be stored.
        static_assert(std::is_integral_v<T>, "a number field of an integer type");
        int64_t value = 0;
        if (!ConfigToIntChecked(text, &value)) return false;
        // For an unsigned field the lowest value is 0, so this refuses negative numbers, which the
        // cast would otherwise turn into large positive ones.
        if (value < int64_t(std::numeric_limits<T>::min())) return false;
        // The upper limit is compared unsigned, because the maximum of a 64-bit unsigned field
        // does not fit int64_t. The test for a positive value comes first, since a negative one
        // would turn huge in the cast. For an int32_t field 2147483647 passes and 2147483648 does
        // not.
        if (value > 0 && uint64_t(value) > uint64_t(std::numeric_limits<T>::max())) return false;
        if (double(value) < range.min || double(value) > range.max) return false;
        *field = static_cast<T>(value);
        return true;
    }
    template <class T>
    static bool RealInRange(std::string_view text, ConfigRange range, T* field) {
        static_assert(std::is_arithmetic_v<T>, "a number field");
        const double value = ConfigToReal(text);
        // This has to come before the range test: NaN compares false with both ends and would pass
        // there. The second half keeps the cast defined, as 1e39 is a finite double but lies
        // beyond the largest float, about 3.4e38.
        if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<T>::max())) return false;
        if (value < range.min || value > range.max) return false;
        *field = static_cast<T>(value);
        return true;
    }
    template <class T>
    void ResetInt(std::string_view key, T& field, const char* defaultText, ConfigRange range) {
        // A first-start value gets the same range check as the file's. If it fails too, the
        // default text is converted and stored unchecked.
        if (!IntInRange(FirstStart(key, defaultText), range, &field)) field = static_cast<T>(ConfigToInt(defaultText));
        NoteReset(key);
    }
    void NoteReset(std::string_view key) {
        // Keys are compared without their section. When "StartFreq" is refused in both
        // [THDFreqOpts] and [SpectrumOpts], the list names it once.
        if (std::find(m_Reset.begin(), m_Reset.end(), key) == m_Reset.end()) m_Reset.emplace_back(key);
    }
    // Parts of the rows or of the default text, which outlive the visit of the key.
    std::string_view Value(std::string_view key, const char* defaultText, std::size_t size = 256) {
        // The cursor is handed over only for the file's rows, whose keys are asked for one after
        // another. First-start values are needed only for refused keys, so they are looked up
        // without one.
        return m_Lookup.ValueView(m_Cursor, m_SectionRow, key, defaultText, size);
    }
    std::string_view FirstStart(std::string_view key, const char* defaultText, std::size_t size = 256) {
        return m_FirstStart.ValueView(m_FirstStartSectionRow, key, defaultText, size);
    }

    ConfigLookup m_Lookup;
    ConfigLookup::Cursor m_Cursor;  // the keys are asked for in the order a written file has them
    // A reference, unlike m_Lookup, because the first-start configuration is shared by successive
    // reads.
    const ConfigLookup& m_FirstStart;
    // Until Section is first called there is no section to look in, so a visitor has to name one
    // before its first key.
    std::size_t m_SectionRow = ConfigLookup::kNoSection;
    std::size_t m_FirstStartSectionRow = ConfigLookup::kNoSection;
    std::vector<std::string> m_Reset;
};

// Writes each key in its form.
class ConfigWriteIo {
public:
    explicit ConfigWriteIo(ConfigWriter& writer) : m_Writer(writer) {}

    void Section(std::string_view name) {
        // The name is copied, because callers pass temporaries such as "LoggingOpts_" +
        // ConfigName(ch), which are gone by the time the first key is written.
        m_Section.assign(name);
        // Nothing is written here. The section reaches the writer together with its first key, so
        // one without keys would leave no trace in the file.
        m_bSectionWritten = false;
    }

    // Integers in the digits of FormatConfigInt, put together in place.
    template <class T>
    void Int(std::string_view key, T& field, const char*, ConfigRange = kAnyConfigValue) {
        // The default and the range play no part in writing: a value outside its range is written
        // as it stands, and it is the next read that refuses it. Widening to int64_t lets one
        // conversion serve the signed fields and the narrower unsigned ones.
        Put(key, ConfigName(static_cast<int64_t>(field)));
    }
    template <class T>
    void Flag(std::string_view key, T& field, const char*) {
        Put(key, field ? "1" : "0");
    }
    template <class T>
    void Real(std::string_view key, T& field, const char*, ConfigRange = kAnyConfigValue) {
        // The number passes through double, so float and double fields share one form.
        Put(key, FormatConfigReal(static_cast<double>(field)));
    }
    template <class T>
    void RealFlag(std::string_view key, T& field, const char* defaultText) {
        // Written as a plain 0 or 1, which the real-number reading of the key accepts.
        Flag(key, field, defaultText);
    }
    template <class T>
    void Colour(std::string_view key, T& field, const char*) {
        // The bits are kept and only the sign changes: 0xFFFFFFFF is written as -1, while
        // 0x00FF0000 stays 16711680. The reader's cast to uint32_t turns both back into the same
        // colour.
        Put(key, ConfigName(static_cast<int32_t>(static_cast<uint32_t>(field))));
    }
    template <class T>
    void Fixed(std::string_view key, T& field, const char*, int width, int precision, ConfigRange = kAnyConfigValue) {
        Put(key, FormatConfigFixed(static_cast<double>(field), width, precision));
    }
    template <std::size_t N>
    void Text(std::string_view key, char (&field)[N], const char*) {
        Put(key, FixedText(field));
    }
    void InputDevice(std::string_view key, int32_t& index, int driverKind) {
        // The device's name is stored, not its position, because the position means something only
        // within the present list of that driver kind. The reader searches for the name again.
        Put(key, GetInputDeviceName(index, driverKind));
    }
    void OutputDevice(std::string_view key, int32_t& index, int driverKind) {
        Put(key, GetOutputDeviceName(index, driverKind));
    }
    void SampleFormat(TWaveFormat& format) {
        // These four go into whatever section is current, as Section is not called here.
        Put("SamplingRate", ConfigName(format.SamplingRate));
        Put("BytesPerSample", ConfigName(format.BytesPerSample));
        Put("FloatSamples", format.IsFloat ? "1" : "0");
        Put("NumChannels", ConfigName(format.NumChannels));
    }

private:
    // The section's first key goes through the writer's comparison with the last section
    // written; its other keys are known to belong there.
    CONFIG_NO_FUZZ_COVERAGE void Put(std::string_view key, std::string_view value) {
        if (m_bSectionWritten) {
            m_Writer.WriteConfigValueInLastSection(key, value);
            return;
        }
        // The flag is set after this call and holds until Section clears it. The shorter call
        // above is right only while no one else writes to the same writer between two keys of a
        // section.
        m_Writer.WriteConfigValue(m_Section, key, value);
        m_bSectionWritten = true;
    }

    ConfigWriter& m_Writer;
    std::string m_Section;
    bool m_bSectionWritten = false;
};

// The placement table's rows in the order of [ViewStatus] and [Placement].
struct ViewRow {
    // Together with the channel this picks the record in the placement table, through
    // PlacementIndex.
    WindowSlot slot;
    int channel;
    const char* statusKey;  // in [ViewStatus], or [ViewStatusR] for channel 1
    const char* defaultOpen;
    const char* placementKey;  // in [Placement]
};

// The row order is the file's key order within each section. A status key may appear twice, as
// "PhasePlot" does, because the right channel's rows go into a section of their own. Placement
// keys share one section and therefore have to differ: "Phase" and "Phase2". A new window needs
// one row here to have both its open state and its place saved.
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
    // The slots are compared as numbers, so this relies on the phase and spectrogram slots lying
    // between the spectrum and the surface in WindowSlot. Reordering them there would move rows
    // between [ViewStatus] and [ViewStatusR].
    return row.channel == 1 && row.slot >= kSlotSpectrum && row.slot <= kSlotSurface;
}

// The visitors are templates over the walker: the same calls store values when Io reads and put
// them out when Io writes. Although f is const, its members give access to writable records, which
// the reader fills in place.
template <class Io>
void VisitAnalyzerSections(const SettingsRecords& f, Io& io) {
    io.Section("Device");
    io.Int("SoundCardDriverMode", f.m_Device.SoundCardDriverMode, "0", ConfigRange{0, 1});
    // Both device lookups take the driver mode, so it has to be read before them. Were it moved
    // down, the names would be searched in the list of the mode set before the load.
    io.InputDevice("InputDeviceName", f.m_Device.InputDeviceIndex, f.m_Device.SoundCardDriverMode);
    io.OutputDevice("OutputDeviceName", f.m_Device.OutputDeviceIndex, f.m_Device.SoundCardDriverMode);
    io.Int("DAQ_InputGain", f.m_Device.DaqInput.DAQ_InputGain, "1", ConfigRange{1, 64});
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
    // The keys count from 1 while the array counts from 0: Comment[0] is "Comment1".
    for (int i = 0; i < kPrintCommentLines; ++i) io.Text("Comment" + ConfigName(i + 1), print.Comment[i], "");

    io.Section("Mode");
    io.Int("OpMode", f.m_OperatingMode, "1", ConfigRange{kModeRealTime, kModeRecorder});

    FftSettings& s = f.m_FftSettings;
    io.Section("Settings");
    // The range only bounds the size. A number inside it that is not an offered size passes here
    // and is refused in Read, after the visit.
    io.Int("FFTsize", s.FFTsize, "8192", ConfigRange{kFftSizeMin, kFftSizeMax});
    // Puts the rate, sample width, float and channel keys into [Settings], between the FFT size
    // and the averaging keys.
    io.SampleFormat(s.Format);
    io.Int("AverageBlocks", s.AverageBlocks, "4", ConfigRange{1, kInfiniteAverageBlocks});
    // The upper end follows the list of names, so a new averaging type is accepted as soon as it
    // is listed. With n names the accepted numbers are 0 to n - 1.
    io.Int("AverageType", s.AverageType, "0", ConfigRange{0, double(AveragingTypeNames().size() - 1)});
    io.Int("AverageMode", s.AverageMode, "0", ConfigRange{0, double(AveragingModeNames().size() - 1)});
    io.Int("AverageSpeed", s.AverageSpeed, "0", ConfigRange{0, kAverageSpeedChoices - 1});
    io.Int("DecimationRatio", s.DecimationRatio, "1", ConfigRange{1, kDecimationRatioMax});
    io.Flag("ApplyLowPassFilter", s.ApplyLowPassFilter, "1");
    io.Int("SmoothingWindow", s.SmoothingWindow, "4", ConfigRange{kWindowBartlett, kWindowForce});
    // Without a range on purpose: 99, the value for a file that lacks the key, is no window of its
    // own. Read replaces numbers of 12 and above with the left channel's window, so a range here
    // would reset them and raise a warning instead.
    io.Int("SmoothingWindowR", s.SmoothingWindowR, "99");
    io.Int("OverlapPercent", s.OverlapPercent, "75", ConfigRange{0, 99});
    io.Int("ChannelProcessing", s.ChannelProcessing, "0", ConfigRange{0, 13});
    io.Int("DelayChannel", s.DelayChannel, "0", ConfigRange{0, 1});
    // Written with seven decimals, so a delay in milliseconds keeps steps down to 0.0000001 ms.
    io.Fixed("DelayTimeMsec", s.DelayTimeMsec, "0", 9, 7, ConfigRange{0, 1000});
    io.Flag("EnableOverloadDetection", s.EnableOverloadDetection, "1");
    io.Flag("ExcludeOverloadFlag", s.ExcludeOverloadFlag, "0");
    io.Flag("IndependentScalingAndCalibration", s.IndependentScalingAndCalibration, "0");
    io.Real("KaiserWindowAlpha", s.KaiserWindowAlpha, "5.0", ConfigRange{0, 100});
    io.Real("ForceWindowWidth", s.ForceWindowWidth, "50.0", ConfigRange{1, 99});
    io.Real("ExponentialWindowTimeConstant", s.ExponentialWindowTimeConstant, "10.0", ConfigRange{0, 100});
    // A generator setting that lives in [Settings], so it is read here and not with the other
    // generator keys.
    io.Flag("LockSignalGeneratorChannels", f.m_GeneratorSettings.LockSignalGeneratorChannels, "0");

    for (int ch = 0; ch < 2; ++ch) {
        ScalingSettings& sc = f.m_Scaling[ch];
        // The key names are the same for both channels, and the section tells them apart. Only the
        // microphone compensation file has the side in its key as well.
        io.Section(ch == 0 ? "Scaling" : "Scaling2");
        io.Int("AmpScaleType", sc.AmpScaleType, "1", ConfigRange{0, 2});
        io.Int("FreqScaleType", sc.FreqScaleType, "1", ConfigRange{0, 2});
        io.Int("OctaveNumber", sc.OctaveNumber, "3", ConfigRange{1, 96});
        io.Flag("SpectralDensityFlag", sc.SpectralDensityFlag, "0");
        io.Int("SpectralDensityType", sc.SpectralDensityType, "0", ConfigRange{0, 1});
        io.Int("StandardWeighting", sc.StandardWeighting, "0", ConfigRange{0, 3});
        io.Int("TotalPowerWeighting", sc.TotalPowerWeighting, "0", ConfigRange{0, 3});
        io.Flag("MicCompEnable", sc.MicCompEnable, "0");
        io.Text(ch == 0 ? "MicCompFilenameLeft" : "MicCompFilenameRight", sc.MicCompFilename, "");
    }

    for (int ch = 0; ch < 2; ++ch) {
        CalibrationSettings& cal = f.m_Calibration[ch];
        // The numbers are visited in a copy of the calibration's fields, while the three texts go
        // straight to the record. The copy starts from the present record and is put back at the
        // end of the loop body.
        CalibrationFields c = TakeCalibrationFields(cal);
        const ConfigName side(ch == 0 ? "Left" : "Right");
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
        // The side is joined differently from key to key: it follows here, as in
        // "PctFullScaleLeft", and stands in front in "LeftChannelName".
        io.Real("PctFullScale" + side, c.PctFullScale, "0.50");
        io.Real("CalRatio" + side, c.CalRatio, "1.0");
        io.Text(side + "ChannelName", cal.ChannelName, ch == 0 ? "Left" : "Right");
        io.Int("CalCreateMode", c.CalCreateMode, "0");
        io.Real("TransducerSensitivityVolts", c.TransducerSensitivityVolts, "0.050");
        io.Real("DAQVoltageRange", c.DAQVoltageRange, "10.0");
        io.Int("CalVersion", c.CalVersion, "5100");
        // Has to stay after the last use of c: a numeric key visited below this line would be read
        // into the copy and then lost.
        StoreCalibrationFields(cal, c);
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
    // A percentage, so it is held to 0 to 100; the delay in milliseconds above has only the limits
    // of its type.
    io.Real("DelayPctFFT", t.DelayPctFFT, "25.0", ConfigRange{0, 100});
    io.Flag("StartSigGenOnTrigger", t.StartSigGenOnTrigger, "0");
    io.Flag("bPromptUserToAccept", t.bPromptUserToAccept, "0");

    RunControlSettings& r = f.m_RunControl;
    io.Section("RunControl");
    io.Int("Mode", r.Mode, "0", ConfigRange{0, kRunControlModeMax});
    // Only the lower end is set: a limit of 0 blocks is refused, while the top is left to the
    // field's own type.
    io.Int("LimitFFT", r.LimitFFT, "100", ConfigRange{1, kAnyConfigValue.max});
    io.Real("LimitSeconds", r.LimitSeconds, "10.0", ConfigRange{0, kAnyConfigValue.max});
    io.Flag("bEnableRunDelay", r.bEnableRunDelay, "0");
    io.Real("RunDelaySeconds", r.RunDelaySeconds, "2.0");
    io.Flag("bUpdateIntervalFlag", r.bUpdateIntervalFlag, "0");
    // Zero is accepted, a negative interval is reset, and the upper end is the shared constant.
    io.Int("UpdateIntervalMilliseconds", r.UpdateIntervalMilliseconds, "100", ConfigRange{0, kUpdateIntervalMaxMs});
    io.Flag("bStartMultipleInstances", r.bStartMultipleInstances, "0");
    io.Flag("bEnableSpacebar", r.bEnableSpacebar, "0");
}

template <class Io>
void VisitWindowSections(const SettingsRecords& f, Io& io) {
    io.Section("ViewStatus");
    // The table is walked once for each section, since a section's keys have to stay together.
    // This pass leaves out the rows that the next one takes, so each row's open state is visited
    // once.
    for (const ViewRow& row : kViewRows) {
        if (IsRightChannelRow(row)) continue;
        io.Flag(row.statusKey, f.m_WindowPlacements[PlacementIndex(row.slot, row.channel)].Open, row.defaultOpen);
        // The polarity is no window state, but its key stands in [ViewStatus] right after "NF".
        // Tying it to that row keeps its place if other rows are added.
        if (row.slot == kSlotNoiseFigure) io.Int("NoiseFigurePolarity", f.m_NoiseFigurePolarity, "6");
    }
    io.Section("ViewStatusR");
    for (const ViewRow& row : kViewRows) {
        if (!IsRightChannelRow(row)) continue;
        io.Flag(row.statusKey, f.m_WindowPlacements[PlacementIndex(row.slot, row.channel)].Open, row.defaultOpen);
    }
    // Here both channels' rows share one section, so no row is skipped. The text comes from the
    // same table entry as the open flag above.
    io.Section("Placement");
    for (const ViewRow& row : kViewRows)
        io.Text(row.placementKey, f.m_WindowPlacements[PlacementIndex(row.slot, row.channel)].Text, "");
}

template <class Io>
void VisitFilterSection(const SettingsRecords& f, Io& io) {
    FilterSettings& fs = f.m_FilterSettings;
    io.Section("Filter");
    // The integers in this section carry no range, so only a number that its field cannot hold is
    // replaced and noted.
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

template <class Io>
void VisitPlotSections(const SettingsRecords& f, Io& io) {
    for (int ch = 0; ch < 2; ++ch) {
        MarkerSettings& m = f.m_Markers[ch];
        io.Section(ch == 0 ? "Markers" : "MarkersR");
        // Marker keys count from 0, "MarkerEnable0" being the first, unlike the overlay keys
        // below, which count from 1.
        for (int i = 0; i < kMarkerCount; ++i) {
            const ConfigName n(i);
            io.Int("MarkerEnable" + n, m.MarkerEnable[i], "0");
            io.Real("MarkerFreq" + n, m.MarkerFreq[i], "1000.0");
            io.Int("LabelType" + n, m.LabelType[i], "2");
            io.Text("CustomLabel" + n, m.CustomLabel[i], "");
        }
        io.Flag("PeakHoldFlag", m.PeakHoldFlag, "0");
    }

    TimeSeriesPlotSettings& ts = f.m_SeriesOpts;
    io.Section("SeriesOpts");
    io.Flag("ShowToolbar", ts.ShowToolbar, "1");
    io.Int("AmpScaleType", ts.AmpScaleType, "0");
    io.Flag("GridXEnabled", ts.GridXEnabled, "1");
    io.Flag("GridYEnabled", ts.GridYEnabled, "1");
    io.Real("PlotTop", ts.PlotTop, "100.0");
    io.Real("PlotRange", ts.PlotRange, "100.0");
    io.Real("PlotCenter", ts.PlotCenter, "0.0");
    io.Int("PlotChannel", ts.PlotChannel, "0");
    // Red is the low byte of a colour. 255 is 0x0000FF, pure red; 16777215 is 0xFFFFFF, white;
    // 8421504 is 0x808080, a middle grey.
    io.Colour("LineColor", ts.LineColor, "255");
    io.Colour("BackgroundColor", ts.BackgroundColor, "16777215");
    io.Colour("GridColor", ts.GridColor, "8421504");
    io.Real("StartTime", ts.StartTime, "0.0");
    io.Real("StopTime", ts.StopTime, "1.0");
    io.Flag("DisplayMaxMinRangeAsRMS", ts.DisplayMaxMinRangeAsRMS, "0");
    io.Flag("IntervalFlag", ts.IntervalFlag, "0");
    io.Real("IntervalSecs", ts.IntervalSecs, "0.1");
    io.Flag("GrabCursorFlag", ts.GrabCursorFlag, "0");
    io.Colour("ThresholdColor", ts.ThresholdColor, "16711808");
    io.Flag("ShowThresholdLine", ts.ShowThresholdLine, "0");
    io.Real("ThresholdLevel", ts.ThresholdLevel, "90.0");

    for (int ch = 0; ch < 2; ++ch) {
        SpectrumPlotSettings& s = f.m_SpectrumOpts[ch];
        io.Section(ch == 0 ? "SpectrumOpts" : "SpectrumOpts2");
        io.Int("PlotType", s.PlotType, "0");
        io.Flag("ShowToolbar", s.ShowToolbar, "1");
        io.Flag("GridXEnabled", s.GridXEnabled, "1");
        io.Flag("GridYEnabled", s.GridYEnabled, "1");
        io.Real("PlotTop", s.PlotTop, "0.0");
        io.Real("PlotRange", s.PlotRange, "120.0");
        io.Real("StartFreq", s.StartFreq, "5.0");
        io.Real("StopFreq", s.StopFreq, "22000.0");
        // 16711680 is 0xFF0000, which is blue here because the high byte holds blue.
        io.Colour("LineColor", s.LineColor, "16711680");
        io.Colour("PeakColor", s.PeakColor, "255");
        io.Colour("BackgroundColor", s.BackgroundColor, "14483455");
        io.Colour("GridColor", s.GridColor, "8421504");
        io.Colour("MarkerColor", s.MarkerColor, "0");
        io.Flag("ShowRMSLevel", s.ShowRMSLevel, "0");
        io.Flag("ShowPowerMeter", s.ShowPowerMeter, "1");
        io.Flag("ShowOverlayControls", s.ShowOverlayControls, "1");
        io.Flag("GrabCursorFlag", s.GrabCursorFlag, "1");
        io.Flag("GrabCursorToPeakHoldFlag", s.GrabCursorToPeakHoldFlag, "0");
        io.Flag("IntervalFlag", s.IntervalFlag, "1");
        io.Real("IntervalSecs", s.IntervalSecs, "0.02");
        io.Int("PeakHold", s.PeakHold, "2");
        io.Flag("DrawThickSpectrum", s.DrawThickSpectrum, "0");
        io.Flag("DrawThickPeakHold", s.DrawThickPeakHold, "0");
        io.Flag("DrawThickOverlays", s.DrawThickOverlays, "0");
        io.Flag("DrawThickMarkers", s.DrawThickMarkers, "0");
        // Ten keys a slot: both panes' shown flags, colours and offsets, then the slot's
        // include flags in the four composites (C1 and C2 of pane 1, C1 and C2 of pane 2).
        for (int slot = 0; slot < kOverlaySlots; ++slot) {
            const ConfigName n(slot + 1);
            // The default is a number, so it is turned into text once for the slot and used for
            // both panes. The local keeps that text alive while c_str() is in use.
            const ConfigName colour(kDefaultOverlayColors[slot]);
            io.Flag("Show1_" + n, s.Overlays1[slot].Shown, "0");
            io.Flag("Show2_" + n, s.Overlays2[slot].Shown, "0");
            // The first pane's key has no pane number and the second's ends in "_2": slot 0 gives
            // "OverlayColor1" and "OverlayColor1_2". The other keys of the slot carry the pane
            // before the underscore.
            io.Colour("OverlayColor" + n, s.Overlays1[slot].Color, colour.c_str());
            io.Colour("OverlayColor" + n + "_2", s.Overlays2[slot].Color, colour.c_str());
            io.Real("Offset1_" + n, s.Overlays1[slot].OffsetDb, "0.0");
            io.Real("Offset2_" + n, s.Overlays2[slot].OffsetDb, "0.0");
            io.Flag("IncludeInAverage1_" + n, s.Composite1.Include[slot], "0");
            io.Flag("IncludeInAverage2_" + n, s.Composite2.Include[slot], "0");
            io.Flag("IncludeInAverage21_" + n, s.Composite21.Include[slot], "0");
            io.Flag("IncludeInAverage22_" + n, s.Composite22.Include[slot], "0");
        }
        // The suffixes are those of the include keys above: "21" and "22" are the two composites
        // of pane 2. The pointers let one loop write into the four records.
        const std::pair<const char*, CompositeOverlaySettings*> composites[] = {
            {"1", &s.Composite1}, {"2", &s.Composite2}, {"21", &s.Composite21}, {"22", &s.Composite22}};
        for (const auto& [k, c] : composites) {
            // ConfigName starts the joining, because two plain C strings cannot be added. The
            // third round gives "CompositeType21", "DifferenceIndex21_1" and
            // "DifferenceIndex21_2".
            io.Int(ConfigName("CompositeType") + k, c->CompositeType, "0");
            io.Int(ConfigName("DifferenceIndex") + k + "_1", c->FirstIndex, "0");
            io.Int(ConfigName("DifferenceIndex") + k + "_2", c->SecondIndex, "1");
        }
        // A number below 10 is accepted here and raised to 10 after the visit, without a warning.
        io.Int("OverlayLegendSize", s.OverlayLegendSize, "10");
    }

    for (int ch = 0; ch < 2; ++ch) {
        PhasePlotSettings& p = f.m_PhaseOpts[ch];
        // The phase plots carry their own defaults: the top of 180 with a range of 360 spans -180
        // to 180 degrees.
        io.Section(ch == 0 ? "PhaseOpts" : "PhaseOpts2");
        io.Flag("ShowToolbar", p.ShowToolbar, "1");
        io.Flag("GridXEnabled", p.GridXEnabled, "1");
        io.Flag("GridYEnabled", p.GridYEnabled, "1");
        io.Real("PlotTop", p.PlotTop, "180.0");
        io.Real("PlotRange", p.PlotRange, "360.0");
        io.Real("StartFreq", p.StartFreq, "20.0");
        io.Real("StopFreq", p.StopFreq, "22000.0");
        io.Colour("LineColor", p.LineColor, "0");
        io.Colour("BackgroundColor", p.BackgroundColor, "16776960");
        io.Colour("GridColor", p.GridColor, "8421504");
        io.Colour("MarkerColor", p.MarkerColor, "255");
        io.Flag("GrabCursorFlag", p.GrabCursorFlag, "1");
        io.Flag("IntervalFlag", p.IntervalFlag, "0");
        io.Real("IntervalSecs", p.IntervalSecs, "0.1");
    }

    // The spectrogram and the 3-D surface share their first eight keys.
    auto spanKeys = [&io](auto& v) {
        io.Flag("ShowToolbar", v.ShowToolbar, "1");
        io.Flag("IntervalFlag", v.IntervalFlag, "0");
        io.Real("IntervalSecs", v.IntervalSecs, "2");
        io.Real("PlotTop", v.PlotTop, "0.0");
        io.Real("PlotRange", v.PlotRange, "60.0");
        io.Flag("UseFullSpan", v.UseFullSpan, "1");
        io.Real("StartFreq", v.StartFreq, "100.0");
        io.Real("StopFreq", v.StopFreq, "10000.0");
    };
    for (int ch = 0; ch < 2; ++ch) {
        SpectrogramPlotSettings& g = f.m_SpectrogramOpts[ch];
        io.Section(ch == 0 ? "SpectrogramOpts" : "SpectrogramOpts2");
        // Called first, so that the shared keys open the section; the keys below belong to the
        // spectrogram alone.
        spanKeys(g);
        io.Int("ColorMode", g.ColorMode, "0");
        io.Int("Direction", g.Direction, "0");
        io.Int("Intensity", g.Intensity, "0");
        io.Int("ScrollType", g.ScrollType, "0");
        io.Colour("MinCustomColor", g.MinCustomColor, "65535");
        io.Colour("MaxCustomColor", g.MaxCustomColor, "255");
    }
    for (int ch = 0; ch < 2; ++ch) {
        SurfacePlotSettings& u = f.m_SurfaceOpts[ch];
        io.Section(ch == 0 ? "SurfaceOpts" : "SurfaceOpts2");
        // The shared keys come first here too, followed by the surface's own colours and modes.
        spanKeys(u);
        io.Colour("BackgroundColor", u.BackgroundColor, "0");
        io.Colour("LineColor", u.LineColor, "16711680");
        io.Colour("MinCustomColor", u.MinCustomColor, "65535");
        io.Colour("MaxCustomColor", u.MaxCustomColor, "255");
        io.Int("ColorMode", u.ColorMode, "0");
        io.Int("Intensity", u.Intensity, "0");
    }
}

template <class Io>
void VisitLoggingSections(const SettingsRecords& f, Io& io) {
    DataLogSettings& d = f.m_DataLogSettings;
    io.Section("Logging");
    io.Flag("Enable", d.Enable, "0");
    io.Flag("OverwriteFlag", d.OverwriteFlag, "1");
    io.Int("FilenameFormat", d.FilenameFormat, "0");
    io.Flag("IncludeHeaderFlag", d.IncludeHeaderFlag, "1");
    io.Flag("IncludeTimeStampFlag", d.IncludeTimeStampFlag, "1");
    io.Text("LogViewerProgram", d.LogViewerProgram, "Notepad.exe");
    for (int ch = 0; ch < 2; ++ch) {
        DataLogChannelSettings& c = d.Channels[ch];
        // Numbered by channel, "LoggingOpts_0" and "LoggingOpts_1". The keys "Enable" here and in
        // [Logging] are different settings, kept apart by the section.
        io.Section("LoggingOpts_" + ConfigName(ch));
        io.Flag("Enable", c.Enable, "0");
        // The default differs by channel, so the two logs do not start out with the same file
        // name.
        io.Text("LogFileName", c.LogFileName, ch == 0 ? "Left" : "Right");
        io.Flag("IntervalFlag", c.IntervalFlag, "1");
        io.Real("IntervalSecs", c.IntervalSecs, "1.0");
        io.Flag("bResetAverage", c.bResetAverage, "0");
        io.Flag("bResetPeakHold", c.bResetPeakHold, "0");
        io.Flag("bApplyThreshold", c.bApplyThreshold, "0");
        io.Int("ThresholdType", c.ThresholdType, "1");
        io.Real("ThresholdLevel", c.ThresholdLevel, "0.0");
        // The keys count from 0, like the array, so the position of an item in Items is part of
        // the file's format. Moving items would give saved flags another meaning.
        for (int i = 0; i < kDataLogItems; ++i) io.Flag("DataItem_" + ConfigName(i), c.Items[i], "0");
    }
}

template <class Io>
void VisitUtilitySections(const SettingsRecords& f, Io& io) {
    LeqSettings& l = f.m_LeqSettings;
    io.Section("LEQ");
    io.Int("LeqT_Weight", l.LeqT_Weight, "1");
    io.Int("Leq_Weight", l.Leq_Weight, "1");
    io.Int("Lsel_Weight", l.Lsel_Weight, "1");
    io.Int("Lpk_Weight", l.Lpk_Weight, "1");
    io.Int("Lmaxmin_Weight", l.Lmaxmin_Weight, "1");
    io.Int("Lstats_Weight", l.Lstats_Weight, "1");
    io.Int("LeqT_Avg", l.LeqT_Avg, "3");
    io.Int("Leq_Avg", l.Leq_Avg, "3");
    io.Int("Lsel_Avg", l.Lsel_Avg, "3");
    // Read and written like its neighbours, but whatever is read is overwritten with 0 once the
    // visit is over.
    io.Int("Lpk_Avg", l.Lpk_Avg, "0");
    io.Int("Lmaxmin_Avg", l.Lmaxmin_Avg, "1");
    io.Int("Lstats_Avg", l.Lstats_Avg, "1");
    // A stored 0 is accepted here and becomes 3600 afterwards.
    io.Int("LeqT_RefTimeSec", l.LeqT_RefTimeSec, "3600");
    io.Real("UpdateIntervalSec", l.UpdateIntervalSec, "1.0");
    io.Int("RecalculationMode", l.RecalculationMode, "0");

    DelayFinderSettings& df = f.m_DelayFinderSettings;
    io.Section("DelayFinderOpts");
    io.Int("DisplayUnits", df.DisplayUnits, "0");
    io.Real("SpeedOfSound", df.SpeedOfSound, "1130");
    // "5" lies below the lower end of 10 and is replaced; "10000" is still accepted.
    io.Int("MaxDelayMsec", df.MaxDelayMsec, "500", kConfigMaxDelayMs);

    ReverbSettings& r = f.m_ReverbSettings;
    io.Section("ReverbOpts");
    io.Int("SmoothingMethod", r.SmoothingMethod, "1");
    io.Real("SmoothingAverageTime", r.SmoothingAverageTime, "0.100");
    io.Int("ExtrapolationMethod", r.ExtrapolationMethod, "1");
    // Only the maximum is bounded, to 1 to 30 seconds, because it sizes what is allocated. The
    // displayed time on the next line has no range of its own.
    io.Real("MaxDecayTime", r.MaxDecayTime, "10.0", kConfigMaxDecaySeconds);
    io.Real("DisplayedDecayTime", r.DisplayedDecayTime, "10.0");
    io.Int("DisplayedRTTime", r.DisplayedRTTime, "5");
    io.Int("DisplayedDecayBand", r.DisplayedDecayBand, "10");
    io.Colour("BarColor", r.BarColor, "16711680");
    io.Colour("BackgroundColor", r.BackgroundColor, "12910591");
    io.Colour("DecayColor", r.DecayColor, "128");
    io.Colour("SurfaceColor", r.SurfaceColor, "16711680");
    io.Colour("GridColor", r.GridColor, "8421504");
    io.Real("PlotTop", r.PlotTop, "20");
    io.Real("PlotRange", r.PlotRange, "80");
    io.Flag("PromptToSave", r.PromptToSave, "1");
    io.Int("StartTimeOffsetMsec", r.StartTimeOffsetMsec, "0");
    io.Flag("AutoResetStartOffsetFlag", r.AutoResetStartOffsetFlag, "1");
    io.Int("OctaveNumber", r.OctaveNumber, "3");

    ThdFreqSettings& t = f.m_ThdFreqSettings;
    io.Section("THDFreqOpts");
    io.Colour("LineColor", t.LineColor, "65535");
    io.Colour("BackgroundColor", t.BackgroundColor, "0");
    io.Colour("GridColor", t.GridColor, "32768");
    io.Colour("LimitColor", t.LimitColor, "255");
    io.Real("PlotTop", t.PlotTop, "10");
    io.Real("PlotBottom", t.PlotBottom, "0.001");
    io.Int("NumChannels", t.NumChannels, "1");
    // The two ends of the span are checked one by one against the same range. Nothing here
    // compares them with each other or with the sampling rate in use.
    io.Real("StartFreq", t.StartFreq, "20.0", kConfigThdFrequencies);
    io.Real("StopFreq", t.StopFreq, "20000.0", kConfigThdFrequencies);
    io.Int("StepType", t.StepType, "1");
    io.Real("StepSizeHz", t.StepSizeHz, "1000.0");
    io.Int("OctaveNumber", t.OctaveNumber, "3", kConfigOctaveFractions);
    io.Int("DwellTimeMSec", t.DwellTimeMSec, "1000");
    io.Int("StandardWeighting", t.StandardWeighting, "0");
    io.Flag("PromptToSave", t.PromptToSave, "1");
    io.Int("FreqScaleType", t.FreqScaleType, "1");
    io.Int("AmpScaleType", t.AmpScaleType, "1");
    io.Flag("LimitEnableA", t.LimitEnableA, "0");
    io.Text("LimitFilenameA", t.LimitFilenameA, "");
    io.Flag("LimitEnableB", t.LimitEnableB, "0");
    io.Text("LimitFilenameB", t.LimitFilenameB, "");
    io.Real("SignalLevelL", t.SignalLevelL, "0.0");
    io.Real("SignalLevelR", t.SignalLevelR, "0.0");
    io.Flag("THD_only", t.THD_only, "0");

    PhaseScopeSettings& ps = f.m_PhaseScopeSettings;
    io.Section("PhaseScope");
    io.Colour("LineColor", ps.LineColor, "65535");
    io.Colour("BackgroundColor", ps.BackgroundColor, "0");
    io.Colour("GridColor", ps.GridColor, "12632256");
    io.Int("DisplayFormat", ps.DisplayFormat, "0");

    CselSettings& cs = f.m_CselSettings;
    io.Section("CSEL");
    io.Flag("bResetOnStart", cs.bResetOnStart, "0");
    io.Flag("bEnableAlertBeep", cs.bEnableAlertBeep, "0");
    io.Real("ThresholdLimitDB_L", cs.ThresholdLimitDB_L, "150");  // doubles
    io.Real("ThresholdLimitDB_R", cs.ThresholdLimitDB_R, "150");

    for (int ch = 0; ch < 2; ++ch) {
        AlertChannelSettings& a = f.m_AlertSettings[ch];
        io.Section("AlertOpts_" + ConfigName(ch));
        io.Flag("Enable", a.Enable, "0");
        io.Int("AlertType", a.AlertType, "1");
        io.Real("AlertThresholdLevel", a.AlertThresholdLevel, "50.0");
        io.Real("AlertThresholdDurationSec", a.AlertThresholdDurationSec, "2.0");
        io.Real("AlarmDurationSec", a.AlarmDurationSec, "4.0");
        // The one flag read as a real number: "0.5" sets it, where Flag would go by the integer
        // conversion.
        io.RealFlag("EnableBeep", a.EnableBeep, "1");
        io.Int("DigitalOutput", a.DigitalOutput, "0");
        io.Text("MessageOff", a.MessageOff, "Signal is below threshold");
        io.Text("MessageOn", a.MessageOn, "ALERT - signal exceeds threshold!");
    }

    MacroOptions& m = f.m_MacroOptions;
    io.Section("MacroOpts");
    io.Text("MacroFilename", m.MacroFilename, "");
    // Kept as an integer, unlike the logging section's key of the same name, so a number other
    // than 0 or 1 survives loading and saving.
    io.Int("OverwriteFlag", m.OverwriteFlag, "1");
    io.Text("OutputFilename", m.OutputFilename, "");
    io.Text("OutputViewerProgram", m.OutputViewerProgram, "notepad.exe");
    io.Flag("ShowUserBtnToolbar", m.ShowUserBtnToolbar, "0");
    // The labels and the file names take two loops, so the file has the whole run of labels before
    // the first file name. Joining the loops would change the order of the written keys.
    for (int i = 0; i < kMacroButtons; ++i) {
        const ConfigName n(i + 1);
        // The default text is a temporary that lives to the end of this statement. That is long
        // enough, as Text copies it into the field before returning.
        io.Text("BtnLabel_" + n, m.BtnLabel[i], ("Test " + n).c_str());
    }
    for (int i = 0; i < kMacroButtons; ++i) io.Text("BtnFilename_" + ConfigName(i + 1), m.BtnFilename[i], "");
}

// One channel's waveform sections; the right channel's names end in "R", except [DTMF_R].
template <class Io>
void VisitWaveformSections(GeneratorChannelSettings& c, int channel, Io& io) {
    // An empty suffix for the left channel gives "NoiseBurst", and the right one gives
    // "NoiseBurstR". The keys inside are the same for both.
    const ConfigName r(channel == 0 ? "" : "R");
    io.Section("NoiseBurst" + r);
    io.Int("Type", c.NoiseBurst.Type, "1");
    io.Int("BurstTimeMsec", c.NoiseBurst.BurstTimeMsec, "1000");
    io.Int("CycleTimeMsec", c.NoiseBurst.CycleTimeMsec, "2000");

    io.Section("FreqSweep" + r);
    io.Real("FStartHz", c.FreqSweep.FStartHz, "1000.0");
    io.Real("FStopHz", c.FreqSweep.FStopHz, "2000.0");
    // A time outside the range goes back to its first-start value; the start and stop frequencies
    // above have no such limits.
    io.Int("TimeMSec", c.FreqSweep.TimeMSec, "10000", kConfigSweepMs);
    io.Int("SweepType", c.FreqSweep.SweepType, "1");
    io.Flag("SingleSweepFlag", c.FreqSweep.SingleSweepFlag, "0");
    io.Flag("ReturnSweepFlag", c.FreqSweep.ReturnSweepFlag, "0");

    io.Section("FreqStep" + r);
    io.Real("FStartHz", c.FreqStep.FStartHz, "20.0");
    io.Real("FStopHz", c.FreqStep.FStopHz, "22000.0");
    io.Int("DwellTimeMSec", c.FreqStep.DwellTimeMSec, "1000", kConfigSweepMs);
    io.Real("StepSize", c.FreqStep.StepSize, "1000");
    io.Int("OctaveNumber", c.FreqStep.OctaveNumber, "3");
    io.Int("StepType", c.FreqStep.StepType, "1");
    io.Flag("SingleStepFlag", c.FreqStep.SingleStepFlag, "0");
    io.Flag("ReturnStepFlag", c.FreqStep.ReturnStepFlag, "0");

    io.Section("LevelSweep" + r);
    io.Real("StartDB", c.LevelSweep.StartDB, "-20.0");
    io.Real("StopDB", c.LevelSweep.StopDB, "0.0");
    io.Int("TimeMSec", c.LevelSweep.TimeMSec, "10000", kConfigSweepMs);
    io.Real("FreqHz", c.LevelSweep.FreqHz, "1000.0");

    io.Section("Tones" + r);
    // The tone keys are visited elsewhere with the same walker, in the section just set. Their
    // levels are in dB; the linear gains are worked out after the reading, where -20 dB becomes
    // 0.1.
    VisitMultitoneKeys(c.Tones, io);

    io.Section("ToneBurst" + r);
    io.Int("FreqHz", c.ToneBurst.FreqHz, "1000");
    io.Int("BurstTimeMsec", c.ToneBurst.BurstTimeMsec, "1000");
    io.Int("CycleTimeMsec", c.ToneBurst.CycleTimeMsec, "2000");

    io.Section("IMD" + r);
    io.Int("IMDtype", c.IMD.IMDtype, "0");
    io.Real("LoFreqHz", c.IMD.LoFreqHz, "100.0");
    io.Real("HiFreqHz", c.IMD.HiFreqHz, "5000.0");
    io.Real("PwrRatio", c.IMD.PwrRatio, "4.0");

    io.Section("Pulse" + r);
    io.Int("WidthNSec", c.Pulse.WidthNSec, "200");
    io.Int("RepIntervalNSec", c.Pulse.RepIntervalNSec, "10000");
    io.Flag("OneShotFlag", c.Pulse.OneShotFlag, "0");

    io.Section("Sawtooth" + r);
    io.Int("Slope", c.Sawtooth.Slope, "1");
    io.Real("FreqHz", c.Sawtooth.FreqHz, "1000.0");

    io.Section("Triangular" + r);
    io.Real("FreqHz", c.Triangular.FreqHz, "1000.0");

    io.Section("Square" + r);
    io.Real("FreqHz", c.Square.FreqHz, "2000.0");
    io.Int("DutyCyclePct", c.Square.DutyCyclePct, "50");

    io.Section("User Defined" + r);
    io.Text("WaveFileName", c.UserDefined.WaveFileName, "");
    io.Flag("RepeatFlag", c.UserDefined.RepeatFlag, "1");

    io.Section(channel == 0 ? "DTMF" : "DTMF_R");
    io.Text("KeyString", c.DTMF.KeyString, "1234567890*#ABCD");
    // Width and spacing start at 1 ms, so a 0 is refused in either. Each is checked alone, up to
    // 10000 ms.
    io.Int("PulseWidthMsec", c.DTMF.PulseWidthMsec, "100", kConfigDtmfMs);
    io.Int("PulseSpacingMsec", c.DTMF.PulseSpacingMsec, "100", kConfigDtmfMs);
    io.Real("TwistDB", c.DTMF.TwistDB, "3.0");
    io.Flag("RepeatFlag", c.DTMF.RepeatFlag, "0");
}

template <class Io>
void VisitGeneratorSections(const SettingsRecords& f, Io& io) {
    GeneratorSettings& g = f.m_GeneratorSettings;
    io.Section("SigGen");
    io.Real("OutputLevel", g.OutputLevel, "-6.0");
    io.Real("OutputLevelR", g.OutputLevelR, "-6.0");
    io.Int("OutputUnits", g.OutputUnits, "0");
    io.Int("FSOption", g.FSOption, "1");
    io.Real("FSVoltage", g.FSVoltage, "1.0");

    // The waveform types stand apart from the levels, in a section of their own. It is not related
    // to the "Main" keys of the tool bar and window sections.
    io.Section("Main");
    io.Int("SigType", g.Left.SigType, "3", ConfigRange{0, kLastWaveformType});
    io.Int("SigTypeR", g.Right.SigType, "3", ConfigRange{0, kLastWaveformType});

    // The left channel's whole set of sections comes before the right's, so the written file does
    // not alternate between the channels.
    VisitWaveformSections(g.Left, 0, io);
    VisitWaveformSections(g.Right, 1, io);
}

// The sections in the order they are written.
template <class Io>
void VisitConfigSections(const SettingsRecords& f, Io& io) {
    // This order is the layout of the written file and the order in which the reader's cursor
    // meets the sections. Moving a call changes the text that a save produces, even when no
    // setting has changed.
    VisitAnalyzerSections(f, io);
    VisitPlotSections(f, io);
    VisitLoggingSections(f, io);
    VisitWindowSections(f, io);
    VisitFilterSection(f, io);
    VisitUtilitySections(f, io);
    VisitGeneratorSections(f, io);
}

// What the reader makes of the view, utility and generator values it has just stored.
void AdjustViewAndUtilitySettings(const SettingsRecords& f) {
    // Small legend sizes are raised to 10 for both channels. This is a correction and not a reset:
    // it adds nothing to the keys for the warning.
    for (SpectrumPlotSettings& s : f.m_SpectrumOpts)
        if (s.OverlayLegendSize < 10) s.OverlayLegendSize = 10;
    LeqSettings& leq = f.m_LeqSettings;
    leq.Lpk_Avg = 0;  // the peak level is never averaged, whatever the file says
    // These two replace a zero with the value that a missing key would have given: 3600 seconds
    // for the reference time and 1 second for the update interval.
    if (leq.LeqT_RefTimeSec == 0) leq.LeqT_RefTimeSec = 3600;
    if (leq.UpdateIntervalSec == 0.0f) leq.UpdateIntervalSec = 1.0f;
    ResetPhaseScopeUnsavedMembers(f.m_PhaseScopeSettings);
    // The tone levels are kept in dB and, for the generator, as linear gains.
    for (GeneratorChannelSettings* c : {&f.m_GeneratorSettings.Left, &f.m_GeneratorSettings.Right})
        for (MultitoneEntry& tone : c->Tones.Tones)
            tone.LinearLevel = static_cast<float>(std::pow(10.0, tone.PwrDB / 20.0));
}

// Notes the name of every section the configuration holds.
class ConfigSectionList {
public:
    // Names are kept in the order visited and are not tested for repeats.
    void Section(std::string_view name) { m_Names.emplace_back(name); }
    // The methods below do nothing, but they have to match the reader's and the writer's calls for
    // the visitor templates to compile. A new kind of key needs an empty method here too.
    template <class T>
    void Int(std::string_view, T&, const char*, ConfigRange = kAnyConfigValue) {}
    template <class T>
    void Flag(std::string_view, T&, const char*) {}
    template <class T>
    void Real(std::string_view, T&, const char*, ConfigRange = kAnyConfigValue) {}
    template <class T>
    void RealFlag(std::string_view, T&, const char*) {}
    template <class T>
    void Colour(std::string_view, T&, const char*) {}
    template <class T>
    void Fixed(std::string_view, T&, const char*, int, int, ConfigRange = kAnyConfigValue) {}
    template <std::size_t N>
    void Text(std::string_view, char (&)[N], const char*) {}
    void InputDevice(std::string_view, int32_t&, int) {}
    void OutputDevice(std::string_view, int32_t&, int) {}
    void SampleFormat(TWaveFormat&) {}

    const std::vector<std::string>& Names() const { return m_Names; }

private:
    std::vector<std::string> m_Names;
};

// The rows are views, so the text they were parsed from has to outlive them.
std::vector<ConfigRowView> ParsedRows(std::string_view text) {
    std::vector<ConfigRowView> rows;
    ParseConfigRows(text, rows);
    return rows;
}

// The section names of a configuration, folded as the lookup folds them, by their hashes.
using FoldedSection = std::pair<uint64_t, ConfigLookup::FoldedName>;
std::vector<FoldedSection> FoldedSectionNames() {
    // The visitors need real records to refer to, so a store is made for the walk and dropped on
    // return. Its values have no effect on the result, since only the section names are collected.
    const auto store = std::make_unique<SettingsRecordStore>();
    ConfigSectionList sections;
    VisitConfigSections(SettingsRecords::Of(*store), sections);
    const ConfigLookup::NameFold fold;
    std::vector<FoldedSection> names;
    for (const std::string& name : sections.Names()) {
        const ConfigLookup::FoldedName folded = fold(name);
        // The hash is taken with the argument 0 here and in IsConfiguration. The two have to stay
        // alike, or a known section would not be found.
        names.emplace_back(folded.Hash(0), folded);
    }
    // The search by equal_range needs this order. Names with equal hashes end up side by side in
    // no fixed order, which is enough, as the search compares each of them.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return names;
}

}  // namespace

// The rows are parsed from the member and not from the argument, so they refer to text that this
// object holds. Members are initialised in the order of their declaration, so the class has to
// declare the text, then the rows, then the lookup.
ConfigurationReader::ConfigurationReader(const std::string& firstStartText)
    : m_FirstStartText(firstStartText),
      m_FirstStartRows(ParsedRows(m_FirstStartText)),
      m_FirstStart(m_FirstStartRows) {}

bool ConfigurationReader::IsConfiguration(const std::vector<ConfigRow>& rows) {
    // Runs the check on views of the rows, which only have to last for this call.
    return IsConfiguration(ConfigRowViews(rows));
}

bool ConfigurationReader::IsConfiguration(const std::vector<ConfigRowView>& rows) {
    // The section names, listed once.
    static const std::vector<FoldedSection> names = FoldedSectionNames();
    const ConfigLookup::NameFold fold;
    // Compares hashes alone, the same order that the list was sorted by.
    const auto byHash = [](const FoldedSection& a, const FoldedSection& b) { return a.first < b.first; };
    for (const ConfigRowView& row : rows) {
        // A row whose flag is 0 does not count as evidence, even if its section name is a known
        // one.
        if (row.flag == 0) continue;
        const ConfigLookup::FoldedName name = fold(row.section);
        // The range holds the names with the row's hash, usually none or one. The folded names are
        // then compared in full, so two names that merely share a hash are not taken for each
        // other.
        const auto [first, last] =
            std::equal_range(names.begin(), names.end(), FoldedSection{name.Hash(0), name}, byHash);
        for (auto at = first; at != last; ++at)
            if (at->second == name) return true;
    }
    // One known section is enough for a yes, whatever its keys are; no rows at all give a no.
    return false;
}

std::vector<std::string> ConfigurationReader::Read(const std::vector<ConfigRow>& rows, const SettingsRecords& records,
                                                   const std::string& macroFolder, bool keepMacroOptions) const {
    // The views refer to the caller's rows, which stay alive until this call returns.
    return Read(ConfigRowViews(rows), records, macroFolder, keepMacroOptions);
}

std::vector<std::string> ConfigurationReader::Read(const std::vector<ConfigRowView>& rows,
                                                   const SettingsRecords& records, const std::string& macroFolder,
                                                   bool keepMacroOptions) const {
    const SettingsRecords& f = records;
    // Copied before the visit, which overwrites the macro options along with everything else it
    // reads. The copy is put back at the end when the caller wants to keep them.
    const MacroOptions macroOptions = f.m_MacroOptions;
    // A new reader for each load, so the list of reset keys starts empty and the shared
    // first-start lookup is only referred to.
    ConfigReadIo io(rows, m_FirstStart);
    VisitConfigSections(f, io);

    // Needs the left window already read, so it follows the visit. A file without the right
    // window's key arrives here with 99 and takes the left one; 11 would stay as it is.
    if (f.m_FftSettings.SmoothingWindowR >= 12) f.m_FftSettings.SmoothingWindowR = f.m_FftSettings.SmoothingWindow;
    // The FFT size and the decimation ratio size every sample block, ratio × size samples: a
    // size the analyzer does not offer is out of range too. (One beyond the range was reset
    // where it was read, and the warning names it in its place.)
    FftSettings& fft = f.m_FftSettings;
    // The section is named outright, because the visit has ended and the last section it set is
    // the right channel's DTMF one. "8192" is used only if the first-start configuration gives no
    // integer that fits.
    if (!IsFftSize(fft.FFTsize)) io.ResetToFirstStart("Settings", "FFTsize", fft.FFTsize, "8192");
    // The visitor's default covers a missing key only. A key that is present with an empty value
    // leaves the name empty, and this gives the channel its usual name.
    if (f.m_Calibration[0].ChannelName[0] == '\0') SetFixedText(f.m_Calibration[0].ChannelName, "Left");
    if (f.m_Calibration[1].ChannelName[0] == '\0') SetFixedText(f.m_Calibration[1].ChannelName, "Right");

    // Runs after the visit, because it corrects the values just stored and derives the tone gains
    // from the levels read.
    AdjustViewAndUtilitySettings(f);
    // When the options are kept, the copy replaces the whole record, and an empty output file name
    // stays empty. Otherwise an empty name becomes a file in macroFolder. A macro key refused
    // during the visit remains in the returned list in either case.
    if (keepMacroOptions)
        f.m_MacroOptions = macroOptions;
    else if (f.m_MacroOptions.OutputFilename[0] == '\0')
        SetFixedText(f.m_MacroOptions.OutputFilename, macroFolder + "/macro_output.txt");
    // An empty list means that no value had to be reset. The silent corrections above, such as the
    // legend size, are not in it.
    return io.ResetKeys();
}

void ConfigurationReader::Write(const SettingsRecords& records, ConfigWriter& writer) {
    // The writer takes the same walk as the reader but none of Read's corrections, so the file
    // shows the records as they stand.
    ConfigWriteIo io(writer);
    VisitConfigSections(records, io);
}

std::string ConfigurationReader::Text(const SettingsRecords& records) {
    std::string text;
    // Starts from an empty string; a caller that saves repeatedly can use the other form and pass
    // its own string again.
    Text(records, text);
    return text;
}

void ConfigurationReader::Text(const SettingsRecords& records, std::string& text) {
    ConfigWriter writer;
    // The string is moved into the writer and comes back with TakeText. Between the two its
    // content is unspecified, so nothing may read it, and an exception thrown in Write would leave
    // the caller without the old text.
    writer.OpenText(std::move(text));
    Write(records, writer);
    text = writer.TakeText();
}
