// The frame's command map: every menu and accelerator command that has a handler. A command
// that is not listed belongs to a part of the program that is not built yet; the menus show it
// greyed and its keys do nothing.

#include "app/CMainFrame.h"
#include "app/MainMenu.h"

namespace {

struct FrameCommand {
    int id;
    void (CMainFrame::*handler)();
    bool (CMainFrame::*enabled)() const;  // nullptr: always available
};

const FrameCommand kCommandMap[] = {
    {kCmdAppExit, &CMainFrame::OnAppExit, nullptr},
    {kCmdWindowCascade, &CMainFrame::OnWindowCascade, nullptr},
    {kCmdWindowTileHorizontally, &CMainFrame::OnWindowTileHorizontally, nullptr},
    {kCmdWindowTileVertically, &CMainFrame::OnWindowTileVertically, nullptr},
    {kCmdRealTime, &CMainFrame::OnRealTime, nullptr},
    {kCmdRecorder, &CMainFrame::OnRecorder, nullptr},
    {kCmdPostProcess, &CMainFrame::OnPostProcess, nullptr},
    {kCmdSaveConfiguration, &CMainFrame::OnSaveConfiguration, nullptr},
    {kCmdLoadConfiguration, &CMainFrame::OnLoadConfiguration, nullptr},
    {kCmdClearAllPlots, &CMainFrame::ApplySettings, nullptr},
    {kCmdSignalGenerator, &CMainFrame::OnSignalGenerator, nullptr},
    {kCmdSaveSignalToWaveFile, &CMainFrame::OnSaveSignalToWaveFile, &CMainFrame::IsSignalGeneratorOpen},
    {kCmdLockGeneratorChannels, &CMainFrame::OnLockGeneratorChannels, nullptr},
};

const FrameCommand* FindCommand(int id) {
    for (const FrameCommand& command : kCommandMap)
        if (command.id == id) return &command;
    return nullptr;
}

}  // namespace

void CMainFrame::OnCommand(int id) {
    const FrameCommand* command = FindCommand(id);
    if (!command || (command->enabled && !(this->*command->enabled)())) return;
    (this->*command->handler)();
}

bool CMainFrame::IsCommandEnabled(int id) const {
    const FrameCommand* command = FindCommand(id);
    return command && (!command->enabled || (this->*command->enabled)());
}
