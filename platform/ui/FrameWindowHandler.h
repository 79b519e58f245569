#pragma once
// What the main window passes on to the program's frame. Every call comes on the GUI thread.
#include <string>
#include <vector>

namespace platform {

// The kind of a resize, as the frame's size handler takes it.
enum SizeType : int { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };

class FrameWindowHandler {
public:
    virtual ~FrameWindowHandler() = default;
    // A menu item or an accelerator.
    virtual void OnCommand(int id) = 0;
    // Asked when a menu opens (for each of its items) and again before a key runs a command.
    virtual bool IsCommandEnabled(int id) = 0;
    // The client area below the menu bar now has this size.
    virtual void OnSize(int type, int width, int height) = 0;
    // A key was released (no auto-repeats) over the window or one of its MDI children.
    // `key`: 13 Enter (Return or keypad Enter), 107 keypad +, 109 keypad −, 0 any other key.
    virtual void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) = 0;
    // Local files dropped on the window, in the order the drop lists them.
    virtual void OnDropFiles(const std::vector<std::string>& paths) = 0;
    // The user asked to close the window. It stays open unless the handler calls
    // FrameWindow::Destroy.
    virtual void OnClose() = 0;
};

}  // namespace platform
