#include "analysis/CalibrationFile.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/CalibrationContext.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/SharedUtilities.h"

namespace {

constexpr size_t kNumberChars = 255;  // numbers are read from the first 255 characters

std::string ResolveCalibrationFileName(const char* name) {
    const CalibrationContext* context = GetCalibrationContext();
    return ResolveDataFileName(name, context ? context->CalibrationFolder() : std::string());
}

std::string Quoted(const char* pattern, const std::string& name) {
    std::string text = pattern;
    return text.replace(text.find("%s"), 2, name);
}

// Reads each key of one section into the record, or its default when it is missing.
class CalReader {
public:
    CalReader(const platform::IniFile& ini, const char* section) : m_Ini(ini), m_Section(section) {}

    template <class T>
    void Int(const char* key, T& field, const char* defaultText) {
        field = static_cast<T>(ConfigToInt(Number(key, defaultText)));
    }
    template <class T>
    void Real(const char* key, T& field, const char* defaultText) {
        field = static_cast<T>(ConfigToReal(Number(key, defaultText)));
    }
    template <size_t N>
    void Text(const char* key, char (&field)[N], const char* defaultText) {
        SetFixedText(field, m_Ini.ReadString(m_Section, key, defaultText));
    }

private:
    std::string Number(const char* key, const char* defaultText) const {
        return m_Ini.ReadString(m_Section, key, defaultText).substr(0, kNumberChars);
    }

    const platform::IniFile& m_Ini;
    const char* m_Section;
};

// Collects each key of one section in its written form.
class CalWriter {
public:
    CalWriter(std::vector<platform::IniEntry>& entries, const char* section)
        : m_Entries(entries), m_Section(section) {}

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
// The record is packed, so its multi-byte fields are visited through aligned copies.
template <class Io>
void VisitCalibrationKeys(Io& io, CalibrationSettings& cal, bool right) {
    int32_t isEnabled = cal.IsEnabled, refType = cal.RefType, refUnits = cal.RefUnits;
    int32_t conversion = cal.ConversionType, integration = cal.IntegrationType, labelType = cal.LabelType;
    float refLevel = cal.RefLevel, pct = cal.PctFullScale, ratio = cal.CalRatio;
    float sensitivity = cal.TransducerSensitivityVolts, range = cal.DAQVoltageRange;
    uint16_t method = cal.CalCreateMode;
    int16_t version = cal.CalVersion;

    io.Int("IsEnabled", isEnabled, "1");
    io.Real("RefLevel", refLevel, "1.0");
    io.Int("RefUnits", refUnits, "0");
    io.Int("RefType", refType, "1");
    io.Int("ConversionType", conversion, "0");
    io.Int("IntegrationType", integration, "0");
    io.Text("LabelLinear", cal.LabelLinear, "Volts rms");
    io.Text("LabelLog", cal.LabelLog, "dBV rms");
    io.Int("LabelType", labelType, "1");
    io.Real(right ? "PctFullScaleRight" : "PctFullScaleLeft", pct, "1.0");
    io.Real(right ? "CalRatioRight" : "CalRatioLeft", ratio, "1.0");
    io.Text(right ? "RightChannelName" : "LeftChannelName", cal.ChannelName, "");
    io.Int("CalCreateMode", method, "0");
    io.Real("TransducerSensitivityVolts", sensitivity, "0.050");
    io.Real("DAQVoltageRange", range, "10.0");
    io.Int("CalVersion", version, "5100");

    cal.IsEnabled = isEnabled;
    cal.RefLevel = refLevel;
    cal.RefUnits = refUnits;
    cal.RefType = refType;
    cal.ConversionType = conversion;
    cal.IntegrationType = integration;
    cal.LabelType = labelType;
    cal.PctFullScale = pct;
    cal.CalRatio = ratio;
    cal.CalCreateMode = method;
    cal.TransducerSensitivityVolts = sensitivity;
    cal.DAQVoltageRange = range;
    cal.CalVersion = version;
}

constexpr const char* kLeftSection = "Calibration";
constexpr const char* kRightSection = "CalibrationR";

}  // namespace

bool SaveCalibrationFile(const char* name, CalibrationSettings* left, CalibrationSettings* right) {
    if (!name || !left || !right) return false;
    const std::string path = ResolveCalibrationFileName(name);
    std::vector<platform::IniEntry> entries;
    left->IsEnabled = 1;
    CalWriter leftWriter(entries, kLeftSection);
    VisitCalibrationKeys(leftWriter, *left, false);
    right->IsEnabled = 1;
    CalWriter rightWriter(entries, kRightSection);
    VisitCalibrationKeys(rightWriter, *right, true);
    if (platform::IniFile(path).WriteEntries(entries)) return true;
    platform::ShowErrorMessage(Quoted("Failure saving calibration file: \"%s\".", path));
    return false;
}

bool LoadCalibrationFile(const char* name, CalibrationSettings* left, CalibrationSettings* right,
                         bool reportErrors) {
    const std::string path = ResolveCalibrationFileName(name ? name : "");
    // A folder opens for reading too, but holds no keys: every record would take the defaults.
    std::error_code ec;
    if (!std::ifstream(path) || std::filesystem::is_directory(path, ec)) {
        if (reportErrors) platform::ShowErrorMessage(Quoted("Failure opening calibration file: \"%s\".", path));
        return false;
    }
    const platform::IniFile ini(path);
    if (left) {
        CalReader reader(ini, kLeftSection);
        VisitCalibrationKeys(reader, *left, false);
    }
    if (right) {
        CalReader reader(ini, kRightSection);
        VisitCalibrationKeys(reader, *right, true);
    }
    return true;
}
