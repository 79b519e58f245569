// Rows 70-97 of the command language: overlays, composite overlays, overlay files and markers.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/CMainFrame.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "plots/TSpectraPlot.h"

namespace {

constexpr int kOverlayCount = 14;   // overlay numbers 1 to 14; 13 and 14 are the composites
constexpr int kFileOverlayMost = 7;  // the overlay files the file commands copy
constexpr float kOffsetMostDb = 200.0f;
constexpr int kMarkerCount = 8;

// Which panes a command with a plain, a Left and a Right form acts on.
enum class Route { Plain, Left, Right };

bool Independent(const CMainFrame& frame) { return frame.m_FftSettings.IndependentScalingAndCalibration != 0; }
bool RightOnly(const CMainFrame& frame) { return frame.m_FftSettings.ChannelProcessing == 1; }

// The overlay slot of `pane` (1 or 2) of a channel's record.
OverlaySlotSettings& Slot(CMainFrame& frame, int channel, int pane, int overlay) {
    SpectrumPlotSettings& options = frame.m_SpectrumOpts[channel];
    return (pane == 1 ? options.Overlays1 : options.Overlays2)[overlay - 1];
}

// "number value": the overlay (a number outside 1 to 14 selects 14) and the second word; none
// with fewer than two words.
struct NumberedWord {
    int overlay;
    std::string word;
};
std::optional<NumberedWord> OverlayAndWord(const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    if (words.size() < 2) return std::nullopt;
    int overlay = DdeArgument(words[0]).Integer();
    if (overlay < 1 || overlay > kOverlayCount) overlay = kOverlayCount;
    return NumberedWord{overlay, words[1]};
}

// Every open spectrum view takes its overlays anew and is repainted.
void ReloadOpenViews(CMainFrame& frame) {
    for (TSpectraPlot* view : frame.m_pSpectraPlot) {
        if (!view) continue;
        view->ReloadOverlays();
        view->Invalidate(true);
    }
}

// The offset commands: the slots the form names take the offset (0 for one beyond ±200 dB).
// The right channel's curve is drawn in pane 1 of the right view when the channels are scaled
// independently, in pane 1 of the left view when it is the only channel processed, and in pane 2
// of the left view otherwise, so those are the slots the Right form writes.
DdeAction OverlayOffsetAction(Route route) {
    return [route](CMainFrame& frame, const DdeArgument& argument) {
        const std::optional<NumberedWord> given = OverlayAndWord(argument);
        if (!given) return DdeAnswer::Ack;
        float offset = DdeArgument(given->word).Real();
        if (!(offset >= -kOffsetMostDb && offset <= kOffsetMostDb)) offset = 0.0f;
        const int n = given->overlay;
        switch (route) {
        case Route::Plain:
            for (int channel = 0; channel < 2; ++channel)
                for (int pane = 1; pane <= 2; ++pane) Slot(frame, channel, pane, n).OffsetDb = offset;
            break;
        case Route::Left: Slot(frame, 0, 1, n).OffsetDb = offset; break;
        case Route::Right:
            if (Independent(frame))
                Slot(frame, 1, 1, n).OffsetDb = offset;
            else if (RightOnly(frame))
                Slot(frame, 0, 1, n).OffsetDb = offset;
            else
                Slot(frame, 0, 2, n).OffsetDb = offset;
            break;
        }
        ReloadOpenViews(frame);
        return DdeAnswer::Ack;
    };
}

// The overlay file of a number (held to 1 to 7) among the left (L) or right (R) files.
std::string OverlayFile(const std::string& folder, bool left, int overlay) {
    return folder + "/" + (left ? "L" : "R") + std::to_string(std::clamp(overlay, 1, kFileOverlayMost)) + ".ovl";
}

void CopyOver(const std::string& from, const std::string& to) {
    std::error_code ignored;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ignored);
}

// Saving copies the overlay's file to the named one; loading copies the named file over the
// overlay's, and the views that draw it take it anew: the left view alone for an L file, both
// for an R file. The copies' results are not checked.
DdeAction OverlayFileAction(bool left, bool load) {
    return [left, load](CMainFrame& frame, const DdeArgument& argument) {
        const std::vector<std::string> words = argument.Words(2);
        if (words.size() < 2) return DdeAnswer::Ack;
        const std::string folder = GetFolder(frame.m_DataPaths, kOverlayFolder);
        const std::optional<std::string> named = DdeFileName(words[1], folder);
        if (!named) return DdeAnswer::Refused;
        const std::string overlayFile = OverlayFile(folder, left, DdeArgument(words[0]).Integer());
        if (!load) {
            CopyOver(overlayFile, *named);
        } else {
            CopyOver(*named, overlayFile);
            for (int channel = 0; channel < (left ? 1 : 2); ++channel) {
                if (TSpectraPlot* view = frame.m_pSpectraPlot[channel]) {
                    view->ReloadOverlays();
                    view->Invalidate(true);
                }
            }
        }
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

// A marker number outside 1 to 8 lets the later entries try the text (none takes it).
bool IsMarker(int marker) { return marker >= 1 && marker <= kMarkerCount; }

DdeAnswer SetMarker(CMainFrame& frame, const DdeArgument& argument) {
    std::vector<std::string> words = argument.Words(2);
    words.resize(2);  // a missing word reads as 0
    const int marker = DdeArgument(words[0]).Integer();
    if (!IsMarker(marker)) return DdeAnswer::RefusedGoOn;
    const float frequency = DdeArgument(words[1]).Real();
    for (MarkerSettings& markers : frame.m_Markers) markers.MarkerFreq[marker - 1] = frequency;
    for (TSpectraPlot* view : frame.m_pSpectraPlot)
        if (view) view->RedrawPlot(0.0f);
    return DdeAnswer::Ack;
}

// Showing a marker redraws the open spectrum views; hiding one refreshes them.
DdeAction MarkerShownAction(bool shown) {
    return [shown](CMainFrame& frame, const DdeArgument& argument) {
        const int marker = argument.Integer();
        if (!IsMarker(marker)) return DdeAnswer::RefusedGoOn;
        for (MarkerSettings& markers : frame.m_Markers) markers.MarkerEnable[marker - 1] = shown ? 1 : 0;
        for (TSpectraPlot* view : frame.m_pSpectraPlot) {
            if (!view) continue;
            if (shown)
                view->RedrawPlot(0.0f);
            else
                view->RefreshPlot();
        }
        return DdeAnswer::Ack;
    };
}

}  // namespace

void BindDdeOverlayCommands(DdeCommandBindings& commands) {
    // ---- overlay offsets
    commands.Bind(70, "[Set Overlay Offset ", OverlayOffsetAction(Route::Plain));
    commands.Bind(71, "[Set Left Overlay Offset ", OverlayOffsetAction(Route::Left));
    commands.Bind(72, "[Set Right Overlay Offset ", OverlayOffsetAction(Route::Right));

    // ---- overlay files
    commands.Bind(91, "[Save Left Overlay File ", OverlayFileAction(true, false));
    commands.Bind(92, "[Save Right Overlay File ", OverlayFileAction(false, false));
    commands.Bind(93, "[Load Left Overlay File ", OverlayFileAction(true, true));
    commands.Bind(94, "[Load Right Overlay File ", OverlayFileAction(false, true));

    // ---- markers of both channels
    commands.Bind(95, "[Set Marker ", SetMarker);
    commands.Bind(96, "[Show Marker ", MarkerShownAction(true));
    commands.Bind(97, "[Hide Marker ", MarkerShownAction(false));
}
