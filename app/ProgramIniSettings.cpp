#include "app/ProgramIniSettings.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/ConfigFile.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniDocument.h"

namespace {

// The seconds of audio the file buffers hold.
constexpr ConfigRange kIoBufferSecs{1, 60};

// [Paths] keys in the order they are written.
constexpr DataFolder kPathsWriteOrder[] = {kWaveFolder,    kTempFolder,    kConfigFolder, kCalibrationFolder,
                                           kMicCompFolder, kOverlayFolder, kLogFolder,    kReverbFolder,
                                           kThdFolder,     kFilterFolder,  kMacroFolder};

int64_t ReadNumber(const platform::IniDocument& ini, const char* section, const char* key, const char* defaultText) {
    std::string value = ini.ReadString(section, key, defaultText);
    if (value.size() > 255) value.resize(255);
    return ConfigToInt(value);
}

// Reads the [FileIO] keys: a number its field cannot hold or does not accept (`range`) takes the
// field's first-start value, and its key is noted for the warning.
class FileIoReader {
public:
    FileIoReader(const platform::IniDocument& ini, const FileIoSettings& firstStart)
        : m_Ini(ini), m_FirstStart(firstStart) {}

    template <class T>
    void Int(const char* key, T& field, const char* defaultText, ConfigRange range, T FileIoSettings::*member) {
        std::string text = m_Ini.ReadString("FileIO", key, defaultText);
        if (text.size() > 255) text.resize(255);
        int64_t value = 0;
        if (ConfigToIntChecked(text, &value) && value >= int64_t(std::numeric_limits<T>::min()) &&
            value <= int64_t(std::numeric_limits<T>::max()) && double(value) >= range.min &&
            double(value) <= range.max) {
            field = static_cast<T>(value);
            return;
        }
        field = m_FirstStart.*member;
        m_Reset.push_back(key);
    }
    void Flag(const char* key, uint8_t& field, const char* defaultText) {
        field = ReadNumber(m_Ini, "FileIO", key, defaultText) != 0 ? 1 : 0;
    }
    const std::vector<std::string>& ResetKeys() const { return m_Reset; }

private:
    const platform::IniDocument& m_Ini;
    const FileIoSettings& m_FirstStart;
    std::vector<std::string> m_Reset;
};

// The disk recording size taken as the unsigned 32-bit number the file's text stands for:
// negative values count as huge ones, so both ends clamp the way users expect.
uint32_t ReadDiskSize(const platform::IniDocument& ini) {
    int64_t value = ReadNumber(ini, "FileIO", "MaxDiskRecordingSizeBytes", "2000000000");
    if (value < 0 || value > static_cast<int64_t>(UINT32_MAX)) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// A value as a path field keeps it: cut to the field's 259 characters, and then as the next
// read of its own write gives it (the reader drops blanks at a value's ends and a pair of
// enclosing quotes, which a cut or a damaged file may leave), so that what is kept is what
// the next start reads.
std::string KeptText(std::string value) {
    for (;;) {
        if (value.size() > kPathChars - 1) value.resize(kPathChars - 1);
        // Most values have nothing the reader drops: no blank at an end, no enclosing quotes.
        const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
        if (value.empty() || (!blank(value.front()) && !blank(value.back()) &&
                              !(value.size() >= 2 && value.front() == '"' && value.back() == '"')))
            return value;
        std::string again = platform::IniDocument("[s]\r\nk=" + value + "\r\n").ReadString("s", "k");
        if (again == value) return value;
        value = std::move(again);
    }
}

}  // namespace

ProgramIniRead ProgramIniSettings::Read(const platform::IniDocument& ini, const DataPaths& defaultPaths,
                                        bool windowsInstall, const SettingsRecords& records) {
    ProgramIniRead result;
    int64_t useDefault = ReadNumber(ini, "Install", "Default", "0");
    // A non-zero Default in an installation's ini does not impose its folders on a
    // documents-folder installation.
    if (useDefault == 0 || !windowsInstall) {
        records.m_DataPaths = defaultPaths;
        for (int i = 0; i < kDataFolderCount; ++i) {
            DataFolder folder = static_cast<DataFolder>(i);
            SetFolder(
                records.m_DataPaths, folder,
                KeptText(ini.ReadString("Paths", kDataFolders[i].iniKey, GetFolder(records.m_DataPaths, folder))));
        }
        result.foldersRead = true;
    }

    FileIoSettings& io = records.m_FileIo;
    const FileIoSettings firstStart = FileIoSettings::Defaults();
    FileIoReader read(ini, firstStart);
    using F = FileIoSettings;
    read.Int("WaveFileMode", io.WaveFileMode, "1", ConfigRange{kWaveFileInRam, kWaveFileOnDisk}, &F::WaveFileMode);
    read.Int("MaxRamRecordingTimeSecs", io.MaxRamRecordingTimeSecs, "3600",
             ConfigRange{kMinRamRecordingSecs, kMaxRamRecordingSecs}, &F::MaxRamRecordingTimeSecs);
    read.Flag("MakeBackup", io.MakeBackup, "1");
    read.Flag("IncludeCalibrationData", io.IncludeCalibrationData, "1");
    read.Int("RecordIOBufferSizeSecs", io.RecordIOBufferSizeSecs, "1", kIoBufferSecs, &F::RecordIOBufferSizeSecs);
    read.Int("RealTimeIOBufferSizeSecs", io.RealTimeIOBufferSizeSecs, "1", kIoBufferSecs, &F::RealTimeIOBufferSizeSecs);
    io.MaxDiskRecordingSizeBytes = ClampDiskRecordingSize(ReadDiskSize(ini));
    read.Flag("RealTimeWaveBufferEnableFlag", io.RealTimeWaveBufferEnableFlag, "1");
    read.Int("RealTimeWaveBufferLengthSecs", io.RealTimeWaveBufferLengthSecs, "60",
             ConfigRange{kMinRealTimeBufferSecs, kMaxRamRecordingSecs}, &F::RealTimeWaveBufferLengthSecs);
    read.Flag("AutoReopenOnLaunch", io.AutoReopenOnLaunch, "1");
    read.Flag("IncludeTimeStampData", io.IncludeTimeStampData, "1");
    read.Flag("ApplyTimeStampToPlots", io.ApplyTimeStampToPlots, "0");
    read.Flag("IncludeMetadata", io.IncludeMetadata, "1");
    read.Flag("PromptMetadataOnSave", io.PromptMetadataOnSave, "0");
    result.resetKeys = read.ResetKeys();

    SetFixedText(records.m_CurrentConfigName, KeptText(ini.ReadString("Config", "CurrentConfigFile", "")));

    // A factor the analysis can use: finite and positive; else no correction (its first start).
    std::string factor = ini.ReadString("Settings", "SamplingRateCorrectionFactor", "1.0");
    const double correction = ConfigToReal(factor);
    if (std::isfinite(correction) && correction > 0.0 && correction <= 10.0) {
        records.m_FftSettings.SamplingRateCorrectionFactor = static_cast<float>(correction);
    } else {
        records.m_FftSettings.SamplingRateCorrectionFactor = 1.0f;
        result.resetKeys.push_back("SamplingRateCorrectionFactor");
    }
    return result;
}

std::vector<platform::IniEntry> ProgramIniSettings::Entries(const SettingsRecords& records) {
    // Default is always 0, so the folders saved here are the ones read at the next start.
    std::vector<platform::IniEntry> entries{{"Install", "Default", "0"}};
    for (DataFolder folder : kPathsWriteOrder)
        entries.push_back({"Paths", kDataFolders[folder].iniKey, GetFolder(records.m_DataPaths, folder)});

    const FileIoSettings& io = records.m_FileIo;
    const std::pair<const char*, int64_t> fileIo[] = {
        {"WaveFileMode", io.WaveFileMode},
        {"MaxRamRecordingTimeSecs", io.MaxRamRecordingTimeSecs},
        {"MakeBackup", io.MakeBackup},
        {"IncludeCalibrationData", io.IncludeCalibrationData},
        {"RecordIOBufferSizeSecs", io.RecordIOBufferSizeSecs},
        {"RealTimeIOBufferSizeSecs", io.RealTimeIOBufferSizeSecs},
        {"RealTimeWaveBufferEnableFlag", io.RealTimeWaveBufferEnableFlag},
        {"RealTimeWaveBufferLengthSecs", io.RealTimeWaveBufferLengthSecs},
        {"MaxDiskRecordingSizeBytes", io.MaxDiskRecordingSizeBytes},
        {"AutoReopenOnLaunch", io.AutoReopenOnLaunch},
        {"IncludeTimeStampData", io.IncludeTimeStampData},
        {"ApplyTimeStampToPlots", io.ApplyTimeStampToPlots},
        {"IncludeMetadata", io.IncludeMetadata},
        {"PromptMetadataOnSave", io.PromptMetadataOnSave},
    };
    for (const auto& [key, value] : fileIo) entries.push_back({"FileIO", key, FormatConfigInt(value)});

    entries.push_back({"Config", "CurrentConfigFile", std::string(FixedText(records.m_CurrentConfigName))});
    return entries;
}
