#pragma once
// How the frame opens and closes a plain utility window: closing stores the slot's placement and
// destroys the window; opening creates it at the slot's stored rectangle, restores the stored
// placement and keeps it hidden while the frame is minimised. GUI thread only.
#include "app/CMainFrame.h"
#include "platform/core/MainWindow.h"

inline bool FrameIsMinimized() {
    const platform::MainWindowService* window = platform::GetMainWindowService();
    return window && window->IsMinimized();
}

// Places the new window `view` into `pointer` and makes it with `create(view, rect, hidden)`.
template <class View, class Create>
void OpenToolWindow(CMainFrame& frame, View*& pointer, View* view, WindowSlot slot, Create create) {
    platform::ScreenRect rect;
    frame.GetStoredWindowRect(rect, slot, 0);
    pointer = view;
    const bool minimized = FrameIsMinimized();
    create(*pointer, rect, minimized);
    frame.RestoreWindowPlacement(slot);
    if (minimized) pointer->hide();
}

// The same for a window made from the frame itself.
template <class View, class Create>
void OpenToolWindow(CMainFrame& frame, View*& pointer, WindowSlot slot, Create create) {
    OpenToolWindow(frame, pointer, new View(frame), slot, create);
}

inline void CloseToolWindow(CMainFrame& frame, WindowSlot slot) {
    frame.StoreWindowPlacement(slot, 0);
    frame.DestroyUtilityWindow(slot);
}

// The toggle command of a window without a kind: close when open, else open; then the tool
// bar's buttons and the menu's check marks.
template <class View>
void ToggleToolWindow(CMainFrame& frame, View*& pointer, WindowSlot slot) {
    if (pointer)
        CloseToolWindow(frame, slot);
    else
        OpenToolWindow(frame, pointer, slot,
                       [](View& view, const platform::ScreenRect& rect, bool hidden) { view.Create(rect, hidden); });
    frame.RefreshSecondaryToolbar();
    frame.UpdateUtilityMenuChecks();
}
