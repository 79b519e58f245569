// The frame's placement table: which windows are open and where, recorded when they close and
// used when they are created again, checked against the desktop so that a window stored on a
// larger or vanished display still opens where the user can reach it.
#include <string>

#include "app/CMainFrame.h"
#include "app/WindowPlacementText.h"
#include "platform/core/FixedText.h"

namespace {

// The main window's client size, or the desktop's while there is no main window.
platform::ScreenSize MainClientSize() {
    // Both the plot defaults and the fallback area are built from this size, so they follow the
    // main window as it is at the moment of the call.
    platform::MainWindowService* window = platform::GetMainWindowService();
    return window ? window->ClientSize() : platform::DesktopSize();
}

}  // namespace

// Resets the whole table first, so placements recorded earlier are gone. Afterwards two entries
// are marked open: the main frame and the left spectrum. Both slots must have an entry in the
// table, since their index is used directly.
void CMainFrame::FillDefaultPlacements() {
    for (WindowPlacementEntry& entry : m_WindowPlacements) entry = WindowPlacementEntry{};
    platform::ScreenSize desktop = platform::DesktopSize();
    platform::WindowPlacement main;
    main.flags = 0;
    main.showCmd = platform::kShowNormal;
    main.minPosition = {-1, -1};
    main.maxPosition = {-1, -1};
    // On a 1920 by 1080 desktop this gives {0, 0, 1920, 1052}. GetDefaultWindowRect uses the same
    // rectangle for the main frame, so the two must change together.
    main.normalPosition = {0, 0, desktop.width, desktop.height - 28};
    WindowPlacementEntry& mainEntry = m_WindowPlacements[PlacementIndex(kSlotMainFrame, 0)];
    mainEntry.Open = 1;
    SetFixedText(mainEntry.Text, FormatWindowPlacement(main));
    m_WindowPlacements[PlacementIndex(kSlotSpectrum, 0)].Open = 1;
}

// The result serves as a test for existence and as the key for FindPlacedWindow. The objects
// behind it have different classes, so it must not be cast to one common type. A slot without a
// window gives null.
const void* CMainFrame::SlotWindowObject(WindowSlot slot, int channel) const {
    // Channels out of range are brought to the nearest valid one: -1 becomes 0 and 5 becomes 1.
    // GetDefaultWindowRect treats such channels differently.
    int ch = channel < 0 ? 0 : (channel > 1 ? 1 : channel);
    switch (slot) {
    case kSlotMainFrame: return platform::GetMainWindowService();
    case kSlotTimeSeries: return m_Views.m_pSeriesPlot;
    case kSlotSpectrum: return m_Views.m_pSpectraPlot[ch];
    case kSlotPhase: return m_Views.m_pPhasePlot[ch];
    case kSlotSpectrogram: return m_Views.m_pSpectrogram[ch];
    case kSlotSurface: return m_Views.m_pSurfacePlot[ch];
    case kSlotSignalGenerator: return m_Utilities.m_pSigGen;
    case kSlotLeq: return m_Utilities.m_pLeqView;
    case kSlotThdVsFrequency: return m_Utilities.m_pThdFreq;
    case kSlotReverb: return m_Utilities.m_pReverb;
    case kSlotMacro: return m_Utilities.m_pMacro;
    case kSlotNoiseFigure: return m_Utilities.m_pNoiseFigureView;
    case kSlotDelayFinder: return m_Utilities.m_pDelayFinder;
    case kSlotPhaseScope: return m_Utilities.m_pPhaseScope;
    case kSlotCsel: return m_Utilities.m_pCselView;
    case kSlotAlerts: return m_Utilities.m_pAlertsView;
    default:
        // The first slot of this range maps to element 0 and the others follow by distance. The
        // slots from kSlotPeakFrequency to kSlotSinad must therefore stay contiguous and in the
        // order of m_pAnalysisView.
        if (slot >= kSlotPeakFrequency && slot <= kSlotSinad) return m_Utilities.m_pAnalysisView[slot - kSlotPeakFrequency];
        return nullptr;
    }
}

bool CMainFrame::SlotWindowExists(WindowSlot slot, int channel) const {
    return SlotWindowObject(slot, channel) != nullptr;
}

// The placed window of the slot's open window; for the main frame, the main window itself.
platform::PlacedWindow* CMainFrame::SlotPlacedWindow(WindowSlot slot, int channel) const {
    // The main window service is itself a PlacedWindow, so it is returned through its own type
    // instead of being looked up by an untyped address.
    if (slot == kSlotMainFrame) return platform::GetMainWindowService();
    const void* window = SlotWindowObject(slot, channel);
    return window ? platform::FindPlacedWindow(window) : nullptr;
}

// Must run while the window still exists, as CloseWindows does before it destroys each utility.
// Called afterwards, it would record the slot as closed and miss the final position.
void CMainFrame::StoreWindowPlacement(WindowSlot slot, int channel) {
    int index = PlacementIndex(slot, channel);
    if (index < 0) return;
    WindowPlacementEntry& entry = m_WindowPlacements[index];
    if (slot == kSlotMainFrame) {
        // The frame's own entry is always open, also before its window exists.
        entry.Open = 1;
        if (platform::MainWindowService* window = platform::GetMainWindowService())
            SetFixedText(entry.Text, FormatWindowPlacement(window->GetPlacement()));
        return;
    }
    entry.Open = 0;
    if (!SlotWindowExists(slot, channel)) return;  // the text keeps its last placement
    entry.Open = 1;
    // A window that exists but has no placed window keeps its open mark and its earlier text.
    if (platform::PlacedWindow* window = SlotPlacedWindow(slot, channel))
        SetFixedText(entry.Text, FormatWindowPlacement(window->GetPlacement()));
}

bool CMainFrame::IsWindowStoredOpen(WindowSlot slot, int channel) const {
    int index = PlacementIndex(slot, channel);
    return index >= 0 && m_WindowPlacements[index].Open != 0;
}

// The correction is made on the parsed copy at each reading, and the stored text stays unchanged.
// Both callers use the placement only after true is returned.
bool CMainFrame::ParseWindowPlacement(std::string_view text, platform::WindowPlacement& placement) const {
    if (!ScanWindowPlacement(text, placement)) return false;
    CorrectWindowPlacement(placement, platform::DesktopSize(), platform::IsMainWindowMinimized());
    return true;
}

// The plot views scale with the client size, while the utility windows have fixed numbers. A
// per-channel view asked for with a channel other than 0 or 1 leaves the switch and gets the whole
// client area.
void CMainFrame::GetDefaultWindowRect(platform::ScreenRect& rect, WindowSlot slot, int channel) const {
    platform::ScreenSize client = MainClientSize();
    const int w = client.width;
    const int h = client.height;
    const bool right = channel == 1;
    const bool perChannelOk = channel == 0 || channel == 1;
    switch (slot) {
    case kSlotMainFrame: {
        platform::ScreenSize desktop = platform::DesktopSize();
        rect = {0, 0, desktop.width, desktop.height - 28};
        return;
    }
    case kSlotTimeSeries: rect = {40, 40, w - 190, h - 390}; return;
    case kSlotSpectrum:
        if (!perChannelOk) break;
        // The right channel's four numbers are the left's plus 20, so the two views overlap
        // without hiding each other. With a client area of 1200 by 900 the left gets {0, 0, 1000,
        // 500} and the right {20, 20, 1020, 520}. The other per-channel views use the same step.
        rect = right ? platform::ScreenRect{20, 20, w - 180, h - 380} : platform::ScreenRect{0, 0, w - 200, h - 400};
        return;
    case kSlotPhase:
        if (!perChannelOk) break;
        rect =
            right ? platform::ScreenRect{180, 180, w - 60, h - 260} : platform::ScreenRect{160, 160, w - 80, h - 280};
        return;
    case kSlotSpectrogram:
        if (!perChannelOk) break;
        rect =
            right ? platform::ScreenRect{100, 100, w - 140, h - 340} : platform::ScreenRect{80, 80, w - 160, h - 360};
        return;
    case kSlotSurface:
        if (!perChannelOk) break;
        rect =
            right ? platform::ScreenRect{140, 140, w - 100, h - 300} : platform::ScreenRect{120, 120, w - 120, h - 320};
        return;
    case kSlotSignalGenerator: rect = {696, 444, 100, 100}; return;
    case kSlotPeakFrequency: rect = {690, 200, 870, 272}; return;
    case kSlotPeakAmplitude: rect = {690, 280, 870, 352}; return;
    case kSlotTotalPower: rect = {690, 360, 910, 432}; return;
    case kSlotThd: rect = {500, 200, 680, 272}; return;
    case kSlotThdN: rect = {500, 280, 680, 352}; return;
    case kSlotImd: rect = {500, 360, 680, 432}; return;
    case kSlotSnr: rect = {500, 440, 680, 512}; return;
    case kSlotSinad: rect = {500, 520, 680, 592}; return;
    case kSlotLeq: rect = {20, 440, 160, 160}; return;
    case kSlotThdVsFrequency: rect = {20, 20, 800, 600}; return;
    case kSlotReverb: rect = {100, 100, 900, 600}; return;
    case kSlotMacro: rect = {600, 600, 1000, 750}; return;
    case kSlotNoiseFigure: rect = {600, 435, 120, 84}; return;
    case kSlotDelayFinder: rect = {120, 240, 600, 360}; return;
    case kSlotPhaseScope: rect = {70, 80, 400, 400}; return;
    case kSlotCsel: rect = {70, 180, 400, 300}; return;
    case kSlotAlerts: rect = {100, 300, 600, 400}; return;
    default: break;
    }
    rect = {0, 0, w, h};
}

void CMainFrame::GetStoredWindowRect(platform::ScreenRect& rect, WindowSlot slot, int channel, bool* maximized) const {
    // The default goes in first, so each early return below leaves a usable rectangle and a
    // cleared flag. The entry's Open mark is not consulted: a window closed earlier comes back
    // where it last was.
    GetDefaultWindowRect(rect, slot, channel);
    if (maximized) *maximized = false;
    int index = PlacementIndex(slot, channel);
    if (index < 0) return;
    platform::WindowPlacement placement;
    if (!ParseWindowPlacement(FixedText(m_WindowPlacements[index].Text), placement)) return;
    // The parse has already moved a left or top edge beyond the desktop to its middle and
    // raised negative coordinates to 0.
    rect = placement.normalPosition;
    // The rectangle stays the normal position even for a maximised window; the caller learns of
    // the maximised state only through this flag, and may pass null if it does not need it.
    if (maximized) *maximized = placement.showCmd == platform::kShowMaximized;
}

// Applies a stored placement to a window that has already been created; it creates none itself.
// Without an open entry, a readable text or a placed window it does nothing.
void CMainFrame::RestoreWindowPlacement(WindowSlot slot) {
    int index = PlacementIndex(slot, 0);
    if (index < 0) return;
    const WindowPlacementEntry& entry = m_WindowPlacements[index];
    if (!entry.Open || entry.Text[0] == '\0') return;
    platform::WindowPlacement placement;
    if (!ParseWindowPlacement(FixedText(entry.Text), placement)) return;
    // Slots 2 to 5 apply the left channel's entry to the left view. A view stored maximised
    // is placed and then maximised again inside the MDI area.
    if (platform::PlacedWindow* window = SlotPlacedWindow(slot, 0)) window->SetPlacement(placement);
}
