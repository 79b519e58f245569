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
    case kSlotDelayFinder: m_pDelayFinder = nullptr; break;
    case kSlotPhaseScope: m_pPhaseScope = nullptr; break;
    default: break;
    }
}

// Will toggle the macro processor window (slot 18), asking it first before it closes.
void CMainFrame::OnMacroProcessor() { NoteWindowOpen(*this, "OnMacroProcessor", kSlotMacro, 0); }

// Will toggle the delay finder (slot 20); it refuses in mono.
void CMainFrame::OnDelayFinder() { NoteWindowOpen(*this, "OnDelayFinder", kSlotDelayFinder, 0); }

// Will toggle the phase scope (slot 21); it refuses in mono.
void CMainFrame::OnPhaseScope() { NoteWindowOpen(*this, "OnPhaseScope", kSlotPhaseScope, 0); }

// Will rebuild the channel's spectrogram from the wave over the range the view shows.
void CMainFrame::RebuildSpectrogram(int view) { NoteStandInCall("RebuildSpectrogram " + Text(view)); }

// Will rebuild the channel's 3-D surface from the wave over the range the view shows.
void CMainFrame::RebuildSurfacePlot(int view) { NoteStandInCall("RebuildSurfacePlot " + Text(view)); }

// Will give the slot's open window (a single-value viewer, the noise-figure viewer, the delay
// finder, the phase scope, the cSEL or the alerts viewer) the newest block's results.
void CMainFrame::FeedUtilityWindow(WindowSlot slot) { NoteStandInCall("FeedUtilityWindow " + Text(slot)); }

// Will re-lay out and recompute the slot's open window (the same windows) after a settings change.
void CMainFrame::RelayoutUtilityWindow(WindowSlot slot) { NoteStandInCall("RelayoutUtilityWindow " + Text(slot)); }

// Will play "AlertBeep.wav" once, asynchronously, unless a sound is already playing.
void CMainFrame::PlayAlertBeepOnce() { NoteStandInCall("PlayAlertBeepOnce"); }

// The time-series view's segment analyses report their segment until their parts are built.
static void NoteSegment(const std::string& call, float start, float end) {
    NoteStandInCall(call + " " + std::to_string(start) + " " + std::to_string(end));
}

// Will compute the channel's spectrogram of the segment into the view.
void CMainFrame::RebuildSpectrogramFromWave(float start, float end, int view, bool activate) {
    NoteSegment("RebuildSpectrogramFromWave " + Text(view) + " " + Text(activate), start, end);
}

// Will compute the channel's 3-D surface of the segment into the view.
void CMainFrame::RebuildSurfacePlotFromWave(float start, float end, int view, bool activate) {
    NoteSegment("RebuildSurfacePlotFromWave " + Text(view) + " " + Text(activate), start, end);
}

// Will decode the DTMF tones of the segment.
void CMainFrame::AnalyzeDtmf(float start, float end) { NoteSegment("AnalyzeDtmf", start, end); }

