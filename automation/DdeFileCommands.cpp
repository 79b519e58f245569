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
#include "app/CMainFrame.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "automation/TMacro.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"
#include "utilities/TReverb.h"
#include "utilities/TTHDFreq.h"
#include "wavedata/TWaveFile.h"

namespace {

// The MDI commands of the Window menu.
constexpr int kCmdCascade = 0xE132;
constexpr int kCmdTileHorizontally = 0xE133;
constexpr int kCmdTileVertically = 0xE134;

std::string Folder(const CMainFrame& frame, DataFolder folder) { return GetFolder(frame.m_DataPaths, folder); }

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

void SetMicCompensation(ScalingSettings& scaling, const std::string& path) {
    scaling.MicCompEnable = 1;
    SetFixedText(scaling.MicCompFilename, path);
}

// The macro file loaded into the macro window (opened first when it is not) and started; a macro
// already running stops first. A file that does not load starts nothing.
void RunMacroFile(CMainFrame& frame, const std::string& path) {
    if (frame.m_pMacro) {
        if (frame.m_pMacro->m_bRunning) frame.m_pMacro->OnStop();
    } else {
        frame.OnMacroProcessor();
    }
    if (frame.m_pMacro && frame.m_pMacro->LoadFile(path)) frame.m_pMacro->OnRun();
}

void OpenFileOfKind(CMainFrame& frame, OpenKind kind, const std::string& path) {
    switch (kind) {
    case OpenKind::Wave:
        if (frame.m_OperatingMode == kModeRealTime) return;
        frame.OnStop();
        frame.OpenWaveFile(path);
        DdePause(kDdePauseWindow);
        return;
    case OpenKind::Configuration:
        frame.OnStop();
        frame.LoadConfiguration(path);
        DdePause(kDdePauseWindow);
        return;
    case OpenKind::Calibration:
        frame.OnStop();
        LoadCalibrationFile(path.c_str(), &frame.m_Calibration[0], &frame.m_Calibration[1], true);
        frame.ApplySettings();
        DdePause(kDdePauseWindow);
        return;
    case OpenKind::MicCompensation:
        frame.OnStop();
        for (ScalingSettings& scaling : frame.m_Scaling) SetMicCompensation(scaling, path);
        frame.ApplySettings();
        DdePause(kDdePauseWindow);
        return;
    case OpenKind::Overlay:
        // An overlay file holds a curve in the compensation files' format: it becomes the left
        // channel's compensation; the right channel keeps its own.
        frame.OnStop();
        SetMicCompensation(frame.m_Scaling[0], path);
        frame.ApplySettings();
        DdePause(kDdePauseWindow);
        return;
    case OpenKind::Macro: RunMacroFile(frame, path); return;
    case OpenKind::Reverb:
        if (!frame.m_pReverb) frame.OnReverberationTime();
        if (frame.m_pReverb) frame.m_pReverb->LoadFile(path.c_str());
        return;
    case OpenKind::ThdFreq:
        if (!frame.m_pThdFreq) frame.OnThdNVsFrequency();
        if (frame.m_pThdFreq) frame.m_pThdFreq->LoadFile(path.c_str());
        return;
    case OpenKind::Filter:
        SetFixedText(frame.m_FilterSettings.FilterFilename, path);
        frame.m_FilterSettings.Type = kFilterCustom;
        return;
    }
}

// Every kind whose extension the name holds, each under the name joined to its own folder; a
// name too long for one of those folders opens nothing.
DdeAnswer OpenFile(CMainFrame& frame, const DdeArgument& argument) {
    const std::string& name = argument.Text();
    const std::string upper = UpperCase(name);
    std::vector<std::pair<OpenKind, std::string>> opens;
    for (const OpenExtension& entry : kOpenExtensions) {
        if (upper.find(entry.extension) == std::string::npos) continue;
        const std::optional<std::string> path = DdeFileName(name, Folder(frame, entry.folder));
        if (!path) return DdeAnswer::Refused;
        opens.emplace_back(entry.kind, *path);
    }
    for (const auto& [kind, path] : opens) OpenFileOfKind(frame, kind, path);
    return DdeAnswer::Ack;
}

// Saves the current wave under the name (its own name when none is given), with both channels'
// calibration when either is calibrated and saved waves carry it.
DdeAnswer SaveFile(CMainFrame& frame, const DdeArgument& argument) {
    if (frame.m_OperatingMode == kModeRealTime || !frame.m_pWaveFile) return DdeAnswer::Ack;
    const std::optional<std::string> path = argument.Empty() ? std::optional<std::string>(frame.m_pWaveFile->m_FileName)
                                                             : DdeFileName(argument.Text(), Folder(frame, kWaveFolder));
    if (!path) return DdeAnswer::Refused;
    frame.OnStop();
    if (!frame.m_pWaveFile) return DdeAnswer::Ack;
    const CalibrationSettings(&calibration)[2] = frame.m_Calibration;
    if ((calibration[0].IsEnabled || calibration[1].IsEnabled) && frame.m_FileIo.IncludeCalibrationData)
        frame.m_pWaveFile->SetChannelCalibrations(calibration[0], calibration[1]);
    frame.SaveWaveUnder(*path);
    frame.UpdateTitle();
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

// The current wave closes without the question about its changes.
DdeAnswer CloseFile(CMainFrame& frame, const DdeArgument&) {
    if (frame.m_OperatingMode == kModeRealTime || !frame.m_pWaveFile) return DdeAnswer::Ack;
    frame.m_pWaveFile->m_bModified = 0;
    frame.CloseWaveFile(true);
    frame.UpdateTitle();
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer DeleteWaveFile(CMainFrame& frame, const DdeArgument& argument) {
    const std::optional<std::string> path = DdeFileName(argument.Text(), Folder(frame, kWaveFolder));
    if (!path) return DdeAnswer::Refused;
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
    return DdeAnswer::Ack;
}

// The close runs once the command has been answered, from the frame's queue, as the user's close
// does: the command may come from a macro line whose window the close deletes, or from a client
// that waits for its answer.
DdeAnswer ExitApplication(CMainFrame& frame, const DdeArgument&) {
    if (platform::FrameWindow* window = frame.MainWindow()) window->Post([&frame] { frame.OnClose(); });
    return DdeAnswer::Ack;
}

// Words "target ratio", either of them may be missing (empty, 0).
DdeAnswer DecimateWaveFile(CMainFrame& frame, const DdeArgument& argument) {
    if (!frame.m_pWaveFile) return DdeAnswer::Ack;
    std::vector<std::string> words = argument.Words(2);
    words.resize(2);
    const std::optional<std::string> target = DdeFileName(words[0], Folder(frame, kWaveFolder));
    if (!target) return DdeAnswer::Refused;
    frame.OnStop();
    frame.DecimateFile(*target, DdeArgument(words[1]).Integer(), frame.m_FftSettings.ApplyLowPassFilter != 0);
    return DdeAnswer::Ack;
}

DdeAnswer MergeWaveFiles(CMainFrame& frame, const DdeArgument& argument) {
    if (frame.m_pWaveFile || frame.m_OperatingMode == kModeRealTime) return DdeAnswer::Ack;
    std::vector<std::string> words = argument.Words(2);
    words.resize(2);
    const std::string waves = Folder(frame, kWaveFolder);
    const std::optional<std::string> left = DdeFileName(words[0], waves);
    const std::optional<std::string> right = DdeFileName(words[1], waves);
    if (!left || !right) return DdeAnswer::Refused;
    frame.OnStop();
    frame.MergeFiles(*left, *right);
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

void ShowToolWindow(CMainFrame& frame, WindowSlot slot, int showCommand) {
    platform::PlacedWindow* window = frame.SlotPlacedWindow(slot, 0);
    if (!window) return;
    platform::WindowPlacement placement = window->GetPlacement();
    placement.showCmd = showCommand;
    window->SetPlacement(placement);
}

void ShowToolWindows(CMainFrame& frame, int showCommand) {
    for (WindowSlot slot : kToolWindows) ShowToolWindow(frame, slot, showCommand);
}

DdeAnswer HideWindows(CMainFrame& frame, const DdeArgument&) {
    if (platform::FrameWindow* window = frame.MainWindow()) {
        window->showMinimized();
        window->hide();
    }
    ShowToolWindows(frame, platform::kShowHide);
    return DdeAnswer::Ack;
}

DdeAnswer ShowWindows(CMainFrame& frame, const DdeArgument&) {
    if (platform::FrameWindow* window = frame.MainWindow()) window->showNormal();
    ShowToolWindows(frame, platform::kShowNormal);
    return DdeAnswer::Ack;
}

DdeAnswer MinimizeWindows(CMainFrame& frame, const DdeArgument&) {
    if (platform::FrameWindow* window = frame.MainWindow()) window->showMinimized();
    ShowToolWindows(frame, platform::kShowMinimized);
    ShowToolWindow(frame, kSlotDelayFinder, platform::kShowMinimized);
    ShowToolWindow(frame, kSlotPhaseScope, platform::kShowMinimized);
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAction MainWindowAction(void (QWidget::*show)()) {
    return [show](CMainFrame& frame, const DdeArgument&) {
        if (platform::FrameWindow* window = frame.MainWindow()) (window->*show)();
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

// The Window menu's commands, run from the frame's queue once the command has been answered.
DdeAction PostedWindowCommand(int command) {
    return [command](CMainFrame& frame, const DdeArgument&) {
        if (platform::FrameWindow* window = frame.MainWindow())
            window->Post([&frame, command] { frame.OnCommand(command); });
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

DdeAnswer SetDataLoggingFile(CMainFrame& frame, const DdeArgument& argument) {
    DataLogSettings& logging = frame.m_DataLogSettings;
    if (logging.Enable) return DdeAnswer::Ack;
    const std::optional<std::string> path = DdeFileName(argument.Text(), Folder(frame, kLogFolder));
    if (!path) return DdeAnswer::Refused;
    for (DataLogChannelSettings& channel : logging.Channels) SetFixedText(channel.LogFileName, *path);
    logging.FilenameFormat = 2;
    return DdeAnswer::Ack;
}

DdeAnswer DataLoggingOn(CMainFrame& frame, const DdeArgument&) {
    if (!frame.m_DataLogSettings.Enable) frame.OnDataLoggingOn();
    return DdeAnswer::Ack;
}

DdeAnswer DataLoggingOff(CMainFrame& frame, const DdeArgument&) {
    if (frame.m_DataLogSettings.Enable) frame.OnDataLoggingOff();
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
    commands.Bind("[Cascade Windows]", PostedWindowCommand(kCmdCascade));
    commands.Bind("[Tile Windows Vertical]", PostedWindowCommand(kCmdTileVertically));
    commands.Bind("[Tile Windows Horizontal]", PostedWindowCommand(kCmdTileHorizontally));

    // ---- data logging
    commands.Bind("[Set DataLogging File ", SetDataLoggingFile);
    commands.Bind("[Enable DataLogging]", DataLoggingOn);
    commands.Bind("[Disable DataLogging]", DataLoggingOff);
    commands.Bind("[Logging On]", DataLoggingOn);
    commands.Bind("[Logging Off]", DataLoggingOff);
}
