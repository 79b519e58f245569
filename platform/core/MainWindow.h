#pragma once
// What pure code may learn about the screen and the program's main window: the desktop size,
// and, once the UI has made the main window, its placement, whether it is minimised and the
// size of its client area. The program binds these to its real window; tests set them. Until
// a main window service is installed there is no main window. GUI thread only.
#include <functional>

#include "platform/core/PlacedWindow.h"

namespace platform {

// The primary desktop's size. Without a provider: 1920 x 1080, the size a headless run assumes.
ScreenSize DesktopSize();
void SetDesktopSizeProvider(std::function<ScreenSize()> provider);  // empty restores the default

class MainWindowService : public PlacedWindow {
public:
    virtual bool IsMinimized() const = 0;
    virtual ScreenSize ClientSize() const = 0;
};

// Installs the main window (not owned; nullptr: there is none). Returns the previous one.
MainWindowService* SetMainWindowService(MainWindowService* service);
MainWindowService* GetMainWindowService();

// Whether there is a main window and it is minimised.
inline bool IsMainWindowMinimized() {
    const MainWindowService* window = GetMainWindowService();
    return window && window->IsMinimized();
}

}  // namespace platform
