#pragma once
// What pure code may learn about the screen and the program's main window: the desktop size,
// and, once the UI has made the main window, its placement, whether it is minimised and the
// size of its client area. The program binds these to its real window; tests set them. Until
// a main window service is installed there is no main window. GUI thread only.
#include <functional>

namespace platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Show commands of a placement, as placement texts in configuration files store them.
enum ShowCommand : int {
    kShowHide = 0,
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
    kShowMinimize = 6,
};

// Where a window is: its flags and show command, its minimised and maximised positions and its
// normal rectangle, in screen (or MDI client) coordinates.
struct WindowPlacement {
    int flags = 0;
    int showCmd = 0;
    ScreenPoint minPosition;
    ScreenPoint maxPosition;
    ScreenRect normalPosition;
};

// The primary desktop's size. Without a provider: 1920 x 1080, the size a headless run assumes.
ScreenSize DesktopSize();
void SetDesktopSizeProvider(std::function<ScreenSize()> provider);  // empty restores the default

class MainWindowService {
public:
    virtual ~MainWindowService() = default;
    virtual bool IsMinimized() const = 0;
    virtual WindowPlacement GetPlacement() const = 0;
    virtual void SetPlacement(const WindowPlacement& placement) = 0;
    virtual ScreenSize ClientSize() const = 0;
};

// Installs the main window (not owned; nullptr: there is none). Returns the previous one.
MainWindowService* SetMainWindowService(MainWindowService* service);
MainWindowService* GetMainWindowService();

}  // namespace platform
