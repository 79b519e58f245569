#pragma once
// Any window of the program whose placement the frame records and restores: the main window,
// the plot views and the utility windows. A window registers itself under the object the
// frame's pointer names (the view or utility object), so the frame finds its placement from
// that pointer alone. GUI thread only.
#include "platform/core/WindowGeometry.h"

namespace platform {

class PlacedWindow {
public:
    virtual ~PlacedWindow() = default;
    // Where the window is now; its normal rectangle also while it is maximised or minimised.
    virtual WindowPlacement GetPlacement() const = 0;
    // Moves the window there and shows it as the placement's show command says.
    virtual void SetPlacement(const WindowPlacement& placement) = 0;
};

// Registers `window` (not owned) as the placement of `owner`; a later registration of the same
// owner replaces it. nullptr owners are ignored.
void RegisterPlacedWindow(const void* owner, PlacedWindow* window);
// Removes the owner's registration, if it is still `window`.
void UnregisterPlacedWindow(const void* owner, const PlacedWindow* window);
// The registered window of `owner`, or nullptr.
PlacedWindow* FindPlacedWindow(const void* owner);

}  // namespace platform
