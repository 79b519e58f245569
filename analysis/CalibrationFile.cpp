/*
 * Saves and loads the calibration of two channels as an INI file with one section per channel.
 * VisitCalibrationKeys names each key with its default, and the same walk either fills a record
 * through CalReader or collects text through CalWriter, so both directions agree on the keys. A
 * load gathers the keys it had to reset for one warning; a save collects the entries of both
 * sections before it writes them together.
 */
#include "analysis/CalibrationFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis/CalibrationContext.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniDocument.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/CalibrationFields.h"
#include "wavedata/SharedUtilities.h"

namespace {

constexpr size_t kNumberChars = 255;  // numbers are read from the first 255 characters

std::string ResolveCalibrationFileName(const char* name) {
    const CalibrationContext* context = GetCalibrationContext();
    return ResolveDataFileName(name, context ? context->CalibrationFolder() : std::string());
}

// The pattern must contain %s: with none, find gives npos and replace throws. The name is inserted
// as plain text, so a percent sign in it stays as it is.
std::string Quoted(const char* pattern, const std::string& name) {
    std::string text = pattern;
    return text.replace(text.find("%s"), 2, name);
}

// Reads each key of one section into the record, or its default when it is missing. A number
// that its field cannot hold (beyond the field's width, not finite) takes the default too, and
// its key is noted for the warning.
class CalReader {
public:
    CalReader(const platform::IniDocument& ini, const char* section, std::vector<std::string>& reset)
        : m_Ini(ini), m_Section(section), m_Reset(reset) {}

    template <class T>
    void Int(const char* key, T& field, const char* defaultText) {
        int64_t value = 0;
        // The lower bound is compared as signed and the upper one as unsigned, the latter only for
        // positive values, so that -1 is not taken for a huge number. For a 16-bit signed field
        // 32767 is kept, while 40000 fails and gives the default.
        if (!ConfigToIntChecked(Number(key, defaultText), &value) || value < int64_t(std::numeric_limits<T>::min()) ||
            (value > 0 && uint64_t(value) > uint64_t(std::numeric_limits<T>::max()))) {
            value = ConfigToInt(defaultText);
            Note(key);
        }
        field = static_cast<T>(value);
    }
    template <class T>
    void Real(const char* key, T& field, const char* defaultText) {
        double value = ConfigToReal(Number(key, defaultText));
        // isfinite catches NaN, which the size comparison would let through. For a float field
        // 1e39 is finite as a double but above the largest float, about 3.4e38, so the default is
        // used.
        if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<T>::max())) {
            value = ConfigToReal(defaultText);
            Note(key);
        }
        field = static_cast<T>(value);
    }
    template <size_t N>
    void Text(const char* key, char (&field)[N], const char* defaultText) {
        SetFixedText(field, m_Ini.ReadString(m_Section, key, defaultText));
    }

private:
    std::string Number(const char* key, const char* defaultText) const {
        return m_Ini.ReadString(m_Section, key, defaultText).substr(0, kNumberChars);
    }
    // Both sections share one list, so a key such as RefLevel that is bad in each of them is named
    // once.
    void Note(const char* key) {
        if (std::find(m_Reset.begin(), m_Reset.end(), key) == m_Reset.end()) m_Reset.push_back(key);
    }

    const platform::IniDocument& m_Ini;
    const char* m_Section;
    std::vector<std::string>& m_Reset;
};

// Collects each key of one section in its written form.
class CalWriter {
public:
    CalWriter(std::vector<platform::IniEntry>& entries, const char* section) : m_Entries(entries), m_Section(section) {}

    // Takes the same arguments as CalReader's method so that VisitCalibrationKeys can work with
    // either class; the default has no use in writing.
    template <class T>
    void Int(const char* key, T& field, const char*) {
        Put(key, FormatConfigInt(static_cast<int64_t>(field)));
    }
    template <class T>
    void Real(const char* key, T& field, const char*) {
        Put(key, FormatConfigReal(static_cast<double>(field)));
    }
    template <size_t N>
    void Text(const char* key, char (&field)[N], const char*) {
        Put(key, std::string(FixedText(field)));
    }

private:
    void Put(const char* key, std::string value) { m_Entries.push_back({m_Section, key, std::move(value)}); }

    std::vector<platform::IniEntry>& m_Entries;
    const char* m_Section;
};

// The keys of one channel's section, in the order they are written, with the reader's defaults.
template <class Io>
void VisitCalibrationKeys(Io& io, CalibrationSettings& cal, bool right) {
    CalibrationFields c = TakeCalibrationFields(cal);
    io.Int("IsEnabled", c.IsEnabled, "1");
    io.Real("RefLevel", c.RefLevel, "1.0");
    io.Int("RefUnits", c.RefUnits, "0");
    io.Int("RefType", c.RefType, "1");
    io.Int("ConversionType", c.ConversionType, "0");
    io.Int("IntegrationType", c.IntegrationType, "0");
    io.Text("LabelLinear", cal.LabelLinear, "Volts rms");
    io.Text("LabelLog", cal.LabelLog, "dBV rms");
    io.Int("LabelType", c.LabelType, "1");
    // These names differ by channel just as the sections do, so the right flag must match the
    // section the reader or writer was made with.
    io.Real(right ? "PctFullScaleRight" : "PctFullScaleLeft", c.PctFullScale, "1.0");
    io.Real(right ? "CalRatioRight" : "CalRatioLeft", c.CalRatio, "1.0");
    io.Text(right ? "RightChannelName" : "LeftChannelName", cal.ChannelName, "");
    io.Int("CalCreateMode", c.CalCreateMode, "0");
    io.Real("TransducerSensitivityVolts", c.TransducerSensitivityVolts, "0.050");
    io.Real("DAQVoltageRange", c.DAQVoltageRange, "10.0");
    io.Int("CalVersion", c.CalVersion, "5100");
    // A load needs this step to put the numbers read into c back into the record; the three texts
    // were read straight into cal.
    StoreCalibrationFields(cal, c);
}

constexpr const char* kLeftSection = "Calibration";
constexpr const char* kRightSection = "CalibrationR";

}  // namespace

bool SaveCalibrationFile(const char* name, CalibrationSettings* left, CalibrationSettings* right) {
    if (!name || !left || !right) return false;
    const std::string path = ResolveCalibrationFileName(name);
    std::vector<platform::IniEntry> entries;
    // Switches the caller's own record on, not just the file's entry, and does so before the keys
    // are collected, so that IsEnabled is written as 1.
    left->IsEnabled = 1;
    CalWriter leftWriter(entries, kLeftSection);
    VisitCalibrationKeys(leftWriter, *left, false);
    right->IsEnabled = 1;
    CalWriter rightWriter(entries, kRightSection);
    VisitCalibrationKeys(rightWriter, *right, true);
    platform::IniFile file(path);
    // One call carries all 32 entries, 16 for each channel.
    if (file.WriteEntries(entries)) return true;
    std::string text = Quoted("Failure saving calibration file: \"%s\".", path);
    if (!file.WriteFailure().empty()) text += "\n\n" + file.WriteFailure();
    platform::ShowErrorMessage(text);
    return false;
}

// Either record may be null and its section is then skipped. When the file cannot be read both
// records stay as they were; when it can, missing keys take their defaults instead of keeping the
// record's old values.
bool LoadCalibrationFile(const char* name, CalibrationSettings* left, CalibrationSettings* right, bool reportErrors) {
    const std::string path = ResolveCalibrationFileName(name ? name : "");
    // Read once, without waiting on a FIFO; a folder or a device is no calibration file either.
    std::string text;
    bool notAFile = false;
    if (!platform::ReadRegularFile(path, text, &notAFile)) {
        if (reportErrors)
            platform::ShowErrorMessage(notAFile ? platform::NotAFileMessage(path)
                                                : Quoted("Failure opening calibration file: \"%s\".", path));
        return false;
    }
    const platform::IniDocument ini(text);
    std::vector<std::string> reset;
    if (left) {
        CalReader reader(ini, kLeftSection, reset);
        VisitCalibrationKeys(reader, *left, false);
    }
    if (right) {
        CalReader reader(ini, kRightSection, reset);
        VisitCalibrationKeys(reader, *right, true);
    }
    // Reset values do not make the load fail: the result is true with or without the warning.
    if (reportErrors) ReportOutOfRangeSettings(path, reset);
    return true;
}
