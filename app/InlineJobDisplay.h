#pragma once
// What the user sees while a long job runs inline on the GUI thread (filtering, decimation,
// merging, gain and offset): the status bar's progress control, shown at 0 and painted at once
// since no events are handled until the job ends, and the main window's caption replaced by the
// job's text. End (or the destructor) hides the control and puts the caption back. Either part
// may be missing (no status bar, no window). GUI thread only.
#include <QString>

class CStatusbar;
namespace platform {
class FrameWindow;
}

class InlineJobDisplay {
public:
    InlineJobDisplay(CStatusbar* statusbar, platform::FrameWindow* window);
    ~InlineJobDisplay();
    InlineJobDisplay(const InlineJobDisplay&) = delete;
    InlineJobDisplay& operator=(const InlineJobDisplay&) = delete;

    void Begin(const char* caption);
    void Step(int percent);
    // With restoreCaption false the caller sets the caption itself afterwards.
    void End(bool restoreCaption = true);

private:
    CStatusbar* m_pStatusbar;
    platform::FrameWindow* m_pWindow;
    QString m_Caption;
    bool m_bShown = false;
};
