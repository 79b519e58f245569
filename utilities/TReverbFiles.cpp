// The reverberation-time window's result files (load and save, with their dialogs) and its
// printout.
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

#include "platform/core/FileDialogService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "utilities/ReverbFile.h"
#include "utilities/ReverbSettings.h"
#include "utilities/TReverb.h"
#include "utilities/UtilityWindowActions.h"

namespace {

// Open and Save share this request, so both dialogs list the same files; the default extension
// covers a name typed without one.
platform::FileDialogRequest ReverbFileRequest(const char* title) {
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = "Reverb Files (*.rvb)";
    request.initialName = "*.rvb";
    request.defaultExtension = "rvb";
    return request;
}

// The last slice's time in whole seconds, rounded, and never below 1 s: the views divide by it.
float WholeDecaySeconds(float lastSliceTime) {
    // Floor after adding 0.5 rounds halves up: 2.5 becomes 3, 2.4 becomes 2.
    const double t = std::floor(double(lastSliceTime) + 0.5);
    // Written as a negated comparison so that a NaN time also ends at 1 s; a plain t < 1.0 would
    // let it through.
    if (!(t >= 1.0)) return 1.0f;
    return float(std::min(t, 3600.0));
}

}  // namespace

void TReverb::OnLoad() {
    // A false answer from QueryClose ends the load before the dialog opens, and the unsaved
    // measurement stays as it is.
    if (m_bDataChanged && !QueryClose()) return;
    m_Data.m_bCancel = 0;
    const std::string path = AskResultFile(ReverbFileRequest("Open Reverb File"), false);
    if (!path.empty()) LoadFile(path.c_str());
}

void TReverb::OnSave() {
    if (!m_Data.m_Slices.Exists() || m_Data.m_SliceCount <= 0) return;
    const std::string path = AskResultFile(ReverbFileRequest("Save Reverb File"), true);
    if (!path.empty()) SaveFile(path.c_str());
}

// The old measurement is dropped before the file is read, so a failed read leaves the window
// empty, not with the previous result.
bool TReverb::LoadFile(const char* name) {
    const std::string path = FullResultPath(name);
    ReverbSettings& s = Settings();
    m_Data.m_Slices.Free();
    m_Data.m_bSegmentSource = 0;
    m_Data.m_bDecayStartHint = 0;
    // ReadReverbFile fills m_Slices directly but hands the counts back in contents; until they are
    // copied, zero counts keep the painting code away from the slices.
    m_Data.m_SliceCount = 0;
    m_Data.m_BandCount = 0;
    s.DisplayedDecayBand = 0;

    ReverbFileContents contents;
    const ReverbFileResult result = ReadReverbFile(path, m_Data.m_Slices, contents);
    if (result != ReverbFileResult::Ok) {
        platform::ShowMessageBox(ReverbFileReadMessage(result, path), platform::kProductTitle,
                                 platform::MessageBoxIcon::Error);
        // Nothing of the file is kept: a part of it would be saved later as if whole.
        m_Data.m_bFromFile = 0;
        // With no name, no unsaved mark and view 0 the window is back to its empty state, and the
        // plot shows the message instead of a view.
        m_FileName.clear();
        m_bDataChanged = 0;
        m_ViewMode = 0;
        RefreshPlot();
        return false;
    }
    m_Data.m_bCancel = 0;
    m_Data.m_bFromFile = 1;
    m_Data.m_SliceCount = contents.SliceCount;
    m_Data.m_BandCount = contents.BandCount;
    m_FileName = path;
    // A view already on screen stays; the bars come up when nothing was shown before.
    if (m_ViewMode == 0) m_ViewMode = 1;
    // The time span follows the file, not the settings: a last slice at 2.6 s gives 3 s, one at
    // 0.3 s gives 1 s.
    const float seconds = WholeDecaySeconds(m_Data.SliceTime(m_Data.m_SliceCount - 1));
    m_Data.m_MaxDecayTime = seconds;
    s.DisplayedDecayTime = seconds;
    ComputeTiming();
    s.StartTimeOffsetMsec = contents.OffsetMsec;
    SetStartOffset(s.StartTimeOffsetMsec);
    // The decays come from the file, so just smoothing and the reverberation times are worked out
    // again, under the current settings and the file's offset.
    SmoothDecays();
    ComputeReverbTimes();
    // Cleared after the steps above, so a freshly loaded file does not count as unsaved.
    m_bDataChanged = 0;
    RefreshPlot();
    return true;
}

bool TReverb::SaveFile(const char* name) {
    if (!m_Data.m_Slices.Exists() || m_Data.m_SliceCount <= 0 || !name || !*name) return false;
    const std::string path = FullResultPath(name);
    // The reverberation times are not handed over; LoadFile computes them again from the slices
    // and the offset. Both failure cases return with m_bDataChanged untouched, so the result still
    // counts as unsaved.
    switch (WriteReverbFile(path, m_Data.m_Slices.Data(), m_Data.m_SliceCount, m_Data.m_BandCount,
                            Settings().StartTimeOffsetMsec)) {
    case ReverbWriteResult::CannotCreate:
        platform::ShowMessageBox("Failure creating reverb file", m_Actions.ProgramBaseName(),
                                 platform::MessageBoxIcon::Error);
        return false;
    case ReverbWriteResult::WriteFailed:
        platform::ShowMessageBox("Error writing reverb file.", platform::kProductTitle,
                                 platform::MessageBoxIcon::Error);
        return false;
    case ReverbWriteResult::Ok: break;
    }
    m_bDataChanged = 0;
    m_Data.m_bSegmentSource = 0;
    m_Data.m_bDecayStartHint = 0;
    m_FileName = path;
    RefreshPlot();
    return true;
}

// ---- printing

void TReverb::OnPrint() {
    // The callback captures this, so it may run just while the window exists.
    m_Actions.PrintUtilityWindow(
        *this, "Reverberation Plot",
        [this](platform::Canvas& dc, const PrintOptions& options) { PrintMethodBox(dc, options); }, true);
}

void TReverb::PrintMethodBox(platform::Canvas& dc, const PrintOptions& options) {
    const QPaintDevice* device = dc.Painter().device();
    const int dpiX = device ? device->logicalDpiX() : 96;
    const int dpiY = device ? device->logicalDpiY() : 96;
    const ReverbSettings& s = Settings();
    static const char* const kExtrapolation[] = {"Extrapolation Method: RT 10", "Extrapolation Method: RT 20",
                                                 "Extrapolation Method: RT 30"};
    static const char* const kSmoothing[] = {"Smoothing Method: None", "Smoothing Method: Averaging",
                                             "Smoothing Method: Schroeder"};
    // Points to pixels at 72 points per inch: 9 points are 12 pixels at 96 dpi and 75 at 600 dpi.
    const int fontHeight = 9 * dpiY / 72;
    const int left = int(options.MarginLeft * dpiX);
    const int top = int(options.MarginTop * dpiY);
    dc.Save();
    dc.SetFont(platform::FontSpec{"Arial", -fontHeight});
    dc.SetTextColour(0x000000);
    dc.SetBackTransparent(true);
    dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
    // A method outside 0 to 2 prints no line rather than reading past the table; the same holds
    // for smoothing below.
    if (s.ExtrapolationMethod >= 0 && s.ExtrapolationMethod <= 2)
        dc.TextOut(left, top, kExtrapolation[s.ExtrapolationMethod]);
    if (s.SmoothingMethod >= 0 && s.SmoothingMethod <= 2)
        dc.TextOut(left, top + int(1.1 * fontHeight), kSmoothing[s.SmoothingMethod]);
    const int right = dc.Width() - int(options.MarginRight * dpiX);
    // The frame runs from margin to margin and is three quarters of an inch high, 450 pixels at
    // 600 dpi.
    dc.FrameRect(platform::PixelRect{left, top, right, top + int(0.75 * dpiY)}, 0x000000);
    dc.Restore();
}
