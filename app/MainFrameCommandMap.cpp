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

    // File commands on the current wave and the four recent files.
    {57779, &CMainFrame::OnFileNew, nullptr},
    {57776, &CMainFrame::OnFileOpen, nullptr},
    {57778, &CMainFrame::OnFileClose, nullptr},
    {57777, &CMainFrame::OnFileSave, nullptr},
    {57780, &CMainFrame::OnFileSaveAs, nullptr},
    {57781, &CMainFrame::OnFileDelete, nullptr},
    {57868, &CMainFrame::OnRecentFile1, nullptr},
    {57869, &CMainFrame::OnRecentFile2, nullptr},
    {57870, &CMainFrame::OnRecentFile3, nullptr},
    {57871, &CMainFrame::OnRecentFile4, nullptr},

    // Edit commands on the current wave; the time-series view's "Save to Wave File...".
    {57802, &CMainFrame::OnEditUndo, &CMainFrame::OnUpdateEditUndo},
    {57793, &CMainFrame::OnEditCut, &CMainFrame::OnUpdateEditCut},
    {57794, &CMainFrame::OnEditCopy, &CMainFrame::OnUpdateEditCopy},
    {57795, &CMainFrame::OnEditPasteInsert, &CMainFrame::OnUpdateEditPaste},
    {57796, &CMainFrame::OnEditPasteOver, &CMainFrame::OnUpdateEditPaste},
    {57803, &CMainFrame::OnEditMute, &CMainFrame::OnUpdateEditCut},
    {57806, &CMainFrame::OnEditSelectAll, &CMainFrame::OnUpdateEditSelectAll},
    {57923, &CMainFrame::OnEditMetadata, &CMainFrame::OnUpdateEditMetadata},
    {910, &CMainFrame::SaveSelectionAsWave, nullptr},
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
