// Rows 98-117 of the command language: opening files of every kind the analyzer reads, saving,
// closing, deleting, decimating and merging waves, exiting, the main window and the tool windows,
// and data logging.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/CalibrationFile.h"
#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "analysis/ScalingSettings.h"
#include "app/DataPaths.h"
#include "app/FileIoSettings.h"
#include "app/MainMenu.h"
#include "app/WindowSlot.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DataLogSettings.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "automation/TMacro.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"
#include "utilities/TReverb.h"
#include "utilities/TTHDFreq.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/FilterSettings.h"
#include "wavedata/TWaveFile.h"

namespace {

std::string Folder(const AnalyzerCommands& analyzer, DataFolder folder) {
    return GetFolder(analyzer.GetDataPaths(), folder);
}

// The kinds of file [File Open] knows, by the extension looked for (anywhere in the name, letters
// compared as capitals), each in its own data folder, in the order they are tried.
enum class OpenKind { Wave, Configuration, Calibration, MicCompensation, Overlay, Macro, Reverb, ThdFreq, Filter };
struct OpenExtension {
    std::string_view extension;
    OpenKind kind;
    DataFolder folder;
};
constexpr std::array<OpenExtension, 9> kOpenExtensions = {{{".WAV", OpenKind::Wave, kWaveFolder},
                                                           {".CFG", OpenKind::Configuration, kConfigFolder},
                                                           {".CAL", OpenKind::Calibration, kCalibrationFolder},
                                                           {".MIC", OpenKind::MicCompensation, kMicCompFolder},
                                                           {".OVL", OpenKind::Overlay, kOverlayFolder},
                                                           {".MAC", OpenKind::Macro, kMacroFolder},
                                                           {".RVB", OpenKind::Reverb, kReverbFolder},
                                                           {".THD", OpenKind::ThdFreq, kThdFolder},
                                                           {".FLT", OpenKind::Filter, kFilterFolder}}};

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

// The channel's microphone compensation on the file.
void SetMicCompensation(AnalyzerCommands& analyzer, int channel, const std::string& path) {
    ScalingSettings scaling = analyzer.GetScaling(channel);
    scaling.MicCompEnable = 1;
    SetFixedText(scaling.MicCompFilename, path);
    analyzer.SetScaling(channel, scaling);
}

// The macro file loaded into the macro window (opened first when it is not) and started; a macro
// already running stops first. A file that does not load starts nothing.
void RunMacroFile(AnalyzerCommands& analyzer, const std::string& path) {
    if (TMacro* macro = analyzer.MacroWindow()) {
        if (macro->m_bRunning) macro->OnStop();
    } else {
        analyzer.OnCommand(kCmdMacroProcessor);
    }
    TMacro* macro = analyzer.MacroWindow();
    if (macro && macro->LoadFile(path)) macro->OnRun();
}

void OpenFileOfKind(AnalyzerCommands& analyzer, OpenKind kind, const std::string& path) {
    switch (kind) {
    case OpenKind::Wave:
        if (analyzer.GetOperatingMode() == kModeRealTime) return;
        analyzer.OnStop();
        analyzer.OpenWaveFile(path);
        DdePause(kDdePauseWindow);
        return;
    case OpenKind::Configuration:
        analyzer.OnStop();
        analyzer.LoadConfiguration(path);
        DdePause(kDdePauseWindow);
        return;
    case OpenKind::Calibration: {
        analyzer.OnStop();
        CalibrationSettings left = analyzer.GetCalibration(0), right = analyzer.GetCalibration(1);
        LoadCalibrationFile(path.c_str(), &left, &right, true);
        analyzer.SetCalibration(0, left);
        analyzer.SetCalibration(1, right);
        analyzer.ApplySettings();
        DdePause(kDdePauseWindow);
        return;
    }
    case OpenKind::MicCompensation:
        analyzer.OnStop();
        for (int channel = 0; channel < 2; ++channel) SetMicCompensation(analyzer, channel, path);
        analyzer.ApplySettings();
        DdePause(kDdePauseWindow);
        return;
    case OpenKind::Overlay:
        // An overlay file holds a curve in the compensation files' format: it becomes the left
        // channel's compensation; the right channel keeps its own.
        analyzer.OnStop();
        SetMicCompensation(analyzer, 0, path);
        analyzer.ApplySettings();
        DdePause(kDdePauseWindow);
        return;
    case OpenKind::Macro: RunMacroFile(analyzer, path); return;
    case OpenKind::Reverb:
        if (!analyzer.ReverbWindow()) analyzer.OnCommand(kCmdReverb);
        if (TReverb* reverb = analyzer.ReverbWindow()) reverb->LoadFile(path.c_str());
        return;
    case OpenKind::ThdFreq:
        if (!analyzer.ThdFreqWindow()) analyzer.OnCommand(kCmdThdNVsFrequency);
        if (TTHDFreq* thd = analyzer.ThdFreqWindow()) thd->LoadFile(path.c_str());
        return;
    case OpenKind::Filter: {
        FilterSettings filter = analyzer.GetFilterSettings();
        SetFixedText(filter.FilterFilename, path);
        filter.Type = kFilterCustom;
        analyzer.SetFilterSettings(filter);
        return;
    }
    }
}

// Every kind whose extension the name holds, each under the name joined to its own folder; a
// name too long for one of those folders opens nothing.
DdeAnswer OpenFile(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::string& name = argument.Text();
    const std::string upper = UpperCase(name);
    std::vector<std::pair<OpenKind, std::string>> opens;
    for (const OpenExtension& entry : kOpenExtensions) {
        if (upper.find(entry.extension) == std::string::npos) continue;
        const std::optional<std::string> path = DdeFileName(name, Folder(analyzer, entry.folder));
        if (!path) return DdeAnswer::Refused;
        opens.emplace_back(entry.kind, *path);
    }
    for (const auto& [kind, path] : opens) OpenFileOfKind(analyzer, kind, path);
    return DdeAnswer::Ack;
}

// Saves the current wave under the name (its own name when none is given), with both channels'
// calibration when either is calibrated and saved waves carry it.
DdeAnswer SaveFile(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    if (analyzer.GetOperatingMode() == kModeRealTime || !analyzer.CurrentWave()) return DdeAnswer::Ack;
    const std::optional<std::string> path = argument.Empty()
                                                ? std::optional<std::string>(analyzer.CurrentWave()->m_FileName)
                                                : DdeFileName(argument.Text(), Folder(analyzer, kWaveFolder));
    if (!path) return DdeAnswer::Refused;
    analyzer.OnStop();
    TWaveFile* wave = analyzer.CurrentWave();
    if (!wave) return DdeAnswer::Ack;
    const CalibrationSettings& left = analyzer.GetCalibration(0);
    const CalibrationSettings& right = analyzer.GetCalibration(1);
    if ((left.IsEnabled || right.IsEnabled) && analyzer.GetFileIoSettings().IncludeCalibrationData)
        wave->SetChannelCalibrations(left, right);
    analyzer.SaveWaveUnder(*path);
    analyzer.UpdateTitle();
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

// The current wave closes without the question about its changes.
DdeAnswer CloseFile(AnalyzerCommands& analyzer, const DdeArgument&) {
    if (analyzer.GetOperatingMode() == kModeRealTime || !analyzer.CurrentWave()) return DdeAnswer::Ack;
    analyzer.CurrentWave()->m_bModified = 0;
    analyzer.CloseWaveFile(true);
    analyzer.UpdateTitle();
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer DeleteWaveFile(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::optional<std::string> path = DdeFileName(argument.Text(), Folder(analyzer, kWaveFolder));
    if (!path) return DdeAnswer::Refused;
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
    return DdeAnswer::Ack;
}

// The close runs once the command has been answered, from the frame's queue, as the user's close
// does: the command may come from a macro line whose window the close deletes, or from a client
// that waits for its answer.
DdeAnswer ExitApplication(AnalyzerCommands& analyzer, const DdeArgument&) {
    if (platform::FrameWindow* window = analyzer.MainWindow()) window->Post([&analyzer] { analyzer.OnClose(); });
    return DdeAnswer::Ack;
}

// Words "target ratio", either of them may be missing (empty, 0).
DdeAnswer DecimateWaveFile(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    std::vector<std::string> words = argument.Words(2);
    words.resize(2);
    const int32_t ratio = DdeArgument(words[1]).Integer();
    if (!analyzer.CurrentWave()) return DdeAnswer::Ack;
    const std::optional<std::string> target = DdeFileName(words[0], Folder(analyzer, kWaveFolder));
    if (!target) return DdeAnswer::Refused;
    analyzer.OnStop();
    analyzer.DecimateFile(*target, ratio, analyzer.GetFftSettings().ApplyLowPassFilter != 0);
    return DdeAnswer::Ack;
}

DdeAnswer MergeWaveFiles(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    if (analyzer.CurrentWave() || analyzer.GetOperatingMode() == kModeRealTime) return DdeAnswer::Ack;
    std::vector<std::string> words = argument.Words(2);
    words.resize(2);
    const std::string waves = Folder(analyzer, kWaveFolder);
    const std::optional<std::string> left = DdeFileName(words[0], waves);
    const std::optional<std::string> right = DdeFileName(words[1], waves);
    if (!left || !right) return DdeAnswer::Refused;
    analyzer.OnStop();
    analyzer.MergeFiles(*left, *right);
    return DdeAnswer::Ack;
}

// The tool windows the main window's commands show and hide with it: the generator, the eight
// single-value viewers, the Leq viewer, the THD-versus-frequency and the reverberation window.
constexpr std::array<WindowSlot, 12> kToolWindows = {kSlotSignalGenerator,
                                                     kSlotPeakFrequency,
                                                     kSlotPeakAmplitude,
                                                     kSlotTotalPower,
                                                     kSlotThd,
                                                     kSlotThdN,
                                                     kSlotImd,
                                                     kSlotSnr,
                                                     kSlotSinad,
                                                     kSlotLeq,
                                                     kSlotThdVsFrequency,
                                                     kSlotReverb};

void ShowToolWindow(AnalyzerCommands& analyzer, WindowSlot slot, int showCommand) {
    platform::PlacedWindow* window = analyzer.SlotPlacedWindow(slot, 0);
    if (!window) return;
    platform::WindowPlacement placement = window->GetPlacement();
    placement.showCmd = showCommand;
    window->SetPlacement(placement);
}

void ShowToolWindows(AnalyzerCommands& analyzer, int showCommand) {
    for (WindowSlot slot : kToolWindows) ShowToolWindow(analyzer, slot, showCommand);
}

DdeAnswer HideWindows(AnalyzerCommands& analyzer, const DdeArgument&) {
    if (platform::FrameWindow* window = analyzer.MainWindow()) {
        window->showMinimized();
        window->hide();
    }
    ShowToolWindows(analyzer, platform::kShowHide);
    return DdeAnswer::Ack;
}

DdeAnswer ShowWindows(AnalyzerCommands& analyzer, const DdeArgument&) {
    if (platform::FrameWindow* window = analyzer.MainWindow()) window->showNormal();
    ShowToolWindows(analyzer, platform::kShowNormal);
    return DdeAnswer::Ack;
}

DdeAnswer MinimizeWindows(AnalyzerCommands& analyzer, const DdeArgument&) {
    if (platform::FrameWindow* window = analyzer.MainWindow()) window->showMinimized();
    ShowToolWindows(analyzer, platform::kShowMinimized);
    ShowToolWindow(analyzer, kSlotDelayFinder, platform::kShowMinimized);
    ShowToolWindow(analyzer, kSlotPhaseScope, platform::kShowMinimized);
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAction MainWindowAction(void (QWidget::*show)()) {
    return [show](AnalyzerCommands& analyzer, const DdeArgument&) {
        if (platform::FrameWindow* window = analyzer.MainWindow()) (window->*show)();
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

// The Window menu's commands, run from the frame's queue once the command has been answered.
DdeAction PostedWindowCommand(int command) {
    return [command](AnalyzerCommands& analyzer, const DdeArgument&) {
        if (platform::FrameWindow* window = analyzer.MainWindow())
            window->Post([&analyzer, command] { analyzer.OnCommand(command); });
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

DdeAnswer SetDataLoggingFile(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    DataLogSettings logging = analyzer.GetDataLogSettings();
    if (logging.Enable) return DdeAnswer::Ack;
    const std::optional<std::string> path = DdeFileName(argument.Text(), Folder(analyzer, kLogFolder));
    if (!path) return DdeAnswer::Refused;
    for (DataLogChannelSettings& channel : logging.Channels) SetFixedText(channel.LogFileName, *path);
    logging.FilenameFormat = 2;
    analyzer.SetDataLogSettings(logging);
    return DdeAnswer::Ack;
}

DdeAnswer DataLoggingOn(AnalyzerCommands& analyzer, const DdeArgument&) {
    if (!analyzer.GetDataLogSettings().Enable) analyzer.OnDataLoggingOn();
    return DdeAnswer::Ack;
}

DdeAnswer DataLoggingOff(AnalyzerCommands& analyzer, const DdeArgument&) {
    if (analyzer.GetDataLogSettings().Enable) analyzer.OnDataLoggingOff();
    return DdeAnswer::Ack;
}

}  // namespace

void BindDdeFileCommands(DdeCommandBindings& commands) {
    // ---- files
    commands.Bind("[File Open", OpenFile);
    commands.Bind("[File Save", SaveFile);
    commands.Bind("[File Close]", CloseFile);
    commands.Bind("[File Delete ", DeleteWaveFile);
    commands.Bind("[Exit Application]", ExitApplication);
    commands.Bind("[File Decimate ", DecimateWaveFile);
    commands.Bind("[File Merge ", MergeWaveFiles);

    // ---- the main window and the tool windows
    commands.Bind("[Hide Window]", HideWindows);
    commands.Bind("[Show Window]", ShowWindows);
    commands.Bind("[Minimize Window]", MinimizeWindows);
    commands.Bind("[Restore Window]", MainWindowAction(&QWidget::showNormal));
    commands.Bind("[Maximize Window]", MainWindowAction(&QWidget::showMaximized));
    commands.Bind("[Cascade Windows]", PostedWindowCommand(kCmdWindowCascade));
    commands.Bind("[Tile Windows Vertical]", PostedWindowCommand(kCmdWindowTileVertically));
    commands.Bind("[Tile Windows Horizontal]", PostedWindowCommand(kCmdWindowTileHorizontally));

    // ---- data logging
    commands.Bind("[Set DataLogging File ", SetDataLoggingFile);
    commands.Bind("[Enable DataLogging]", DataLoggingOn);
    commands.Bind("[Disable DataLogging]", DataLoggingOff);
    commands.Bind("[Logging On]", DataLoggingOn);
    commands.Bind("[Logging Off]", DataLoggingOff);
}
