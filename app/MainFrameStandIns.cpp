// Frame operations that other parts of the program call but whose own parts are not built yet.
// Each does nothing until its part replaces it here, except report itself to a test
// (app/StandInCalls.h).
#include <string>

#include "app/CMainFrame.h"
#include "app/StandInCalls.h"

namespace {

std::string Text(int value) { return std::to_string(value); }

// A window's open command reports the rectangle it would create the window in.
void NoteWindowOpen(const CMainFrame& frame, const std::string& call, WindowSlot slot, int channel) {
    platform::ScreenRect rect;
    frame.GetStoredWindowRect(rect, slot, channel);
    NoteStandInCall(call + " {" + Text(rect.left) + "," + Text(rect.top) + "," + Text(rect.right) + "," +
                    Text(rect.bottom) + "}");
}

}  // namespace

// Will destroy the slot's window (a utility window other than the generator, the Leq viewer,
// the single-value viewers, the cSEL viewer and the RT-60 window); none of them can be open
// yet, so their pointers are only cleared.
void CMainFrame::DestroyOtherUtilityWindow(WindowSlot slot) {
    switch (slot) {
    default: break;
    }
}






// Will give the slot's open window (a single-value viewer, the noise-figure viewer, the delay
// finder, the phase scope, the cSEL or the alerts viewer) the newest block's results.
void CMainFrame::FeedUtilityWindow(WindowSlot slot) { NoteStandInCall("FeedUtilityWindow " + Text(slot)); }

// Will re-lay out and recompute the slot's open window (the same windows) after a settings change.
void CMainFrame::RelayoutUtilityWindow(WindowSlot slot) { NoteStandInCall("RelayoutUtilityWindow " + Text(slot)); }
