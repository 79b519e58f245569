// The program ini file: the data folders, the file I/O options, the current configuration
// name and the sampling-rate correction, read and written through the platform's ini service
// so that the other parts' keys in the same file (and comments) survive every write.
#include <string>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/ConfigFile.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "platform/core/UserHooks.h"
#include "plots/TOverlayData.h"

namespace {

// [Paths] keys in the order they are written.
constexpr DataFolder kPathsWriteOrder[] = {kWaveFolder,   kTempFolder,   kConfigFolder,
                                           kCalibrationFolder, kMicCompFolder, kOverlayFolder,
                                           kLogFolder,    kReverbFolder, kThdFolder,
                                           kFilterFolder, kMacroFolder};

int64_t ReadNumber(const platform::IniFile& ini, const char* section, const char* key,
                   const char* defaultText) {
    std::string value = ini.ReadString(section, key, defaultText);
    if (value.size() > 255) value.resize(255);
    return ConfigToInt(value);
}

template <class T>
void ReadInt(const platform::IniFile& ini, const char* key, T& field, const char* defaultText) {
    field = static_cast<T>(ReadNumber(ini, "FileIO", key, defaultText));
}

void ReadFlag(const platform::IniFile& ini, const char* key, uint8_t& field, const char* defaultText) {
    field = ReadNumber(ini, "FileIO", key, defaultText) != 0 ? 1 : 0;
}

// The disk recording size taken as the unsigned 32-bit number the file's text stands for:
// negative values count as huge ones, so both ends clamp the way users expect.
uint32_t ReadDiskSize(const platform::IniFile& ini) {
    int64_t value = ReadNumber(ini, "FileIO", "MaxDiskRecordingSizeBytes", "2000000000");
    if (value < 0 || value > static_cast<int64_t>(UINT32_MAX)) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

}  // namespace

void CMainFrame::ReadProgramIni(const std::string& path) {
    platform::WaitCursor wait;
    platform::IniFile ini(path);

    int64_t useDefault = ReadNumber(ini, "Install", "Default", "0");
    // A non-zero Default in an installation's ini does not impose its folders on a
    // documents-folder installation.
    if (useDefault == 0 || !m_bWindowsInstall) {
        SetDefaultDataPaths(m_DataPaths);
        for (int i = 0; i < kDataFolderCount; ++i) {
            DataFolder folder = static_cast<DataFolder>(i);
            SetFolder(m_DataPaths, folder,
                      ini.ReadString("Paths", kDataFolders[i].iniKey, GetFolder(m_DataPaths, folder)));
        }
        m_WorkingDataPaths = m_DataPaths;
    }
    // Microphone-compensation and filter response files named without a folder lie here.
    TSpectralData::SetMicCompensationFolder(GetFolder(m_DataPaths, kMicCompFolder));
    // Overlay files named without a folder lie here.
    TOverlayData::SetOverlayFolder(GetFolder(m_DataPaths, kOverlayFolder));

    FileIoSettings& io = m_FileIo;
    ReadInt(ini, "WaveFileMode", io.WaveFileMode, "1");
    ReadInt(ini, "MaxRamRecordingTimeSecs", io.MaxRamRecordingTimeSecs, "3600");
    ReadFlag(ini, "MakeBackup", io.MakeBackup, "1");
    ReadFlag(ini, "IncludeCalibrationData", io.IncludeCalibrationData, "1");
    ReadInt(ini, "RecordIOBufferSizeSecs", io.RecordIOBufferSizeSecs, "1");
    ReadInt(ini, "RealTimeIOBufferSizeSecs", io.RealTimeIOBufferSizeSecs, "1");
    io.MaxDiskRecordingSizeBytes = ClampDiskRecordingSize(ReadDiskSize(ini));
    ReadFlag(ini, "RealTimeWaveBufferEnableFlag", io.RealTimeWaveBufferEnableFlag, "1");
    ReadInt(ini, "RealTimeWaveBufferLengthSecs", io.RealTimeWaveBufferLengthSecs, "60");
    ReadFlag(ini, "AutoReopenOnLaunch", io.AutoReopenOnLaunch, "1");
    ReadFlag(ini, "IncludeTimeStampData", io.IncludeTimeStampData, "1");
    ReadFlag(ini, "ApplyTimeStampToPlots", io.ApplyTimeStampToPlots, "0");
    ReadFlag(ini, "IncludeMetadata", io.IncludeMetadata, "1");
    ReadFlag(ini, "PromptMetadataOnSave", io.PromptMetadataOnSave, "0");

    SetFixedText(m_CurrentConfigName, ini.ReadString("Config", "CurrentConfigFile", ""));

    std::string factor = ini.ReadString("Settings", "SamplingRateCorrectionFactor", "1.0");
    m_FftSettings.SamplingRateCorrectionFactor = static_cast<float>(ConfigToReal(factor));
}

void CMainFrame::WriteProgramIni(const std::string& path) {
    platform::WaitCursor wait;
    platform::IniFile ini(path);
    // Default is always 0, so the folders saved here are the ones read at the next start.
    ini.WriteString("Install", "Default", "0");
    for (DataFolder folder : kPathsWriteOrder)
        ini.WriteString("Paths", kDataFolders[folder].iniKey, GetFolder(m_DataPaths, folder));

    const FileIoSettings& io = m_FileIo;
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
    for (const auto& [key, value] : fileIo) ini.WriteString("FileIO", key, FormatConfigInt(value));

    ini.WriteString("Config", "CurrentConfigFile", std::string(FixedText(m_CurrentConfigName)));
}
