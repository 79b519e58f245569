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
#include "plots/OverlaySlots.h"
#include "plots/TOverlayData.h"
#include "plots/TSpectraPlot.h"

namespace {

constexpr int kOverlayCount = 14;    // overlay numbers 1 to 14; 13 and 14 are the composites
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

// The panes a route reaches, as (view channel, pane 1 or 2), in order; only those whose view is
// open act.
struct Pane {
    int view;
    int pane;
};
std::vector<Pane> RoutePanes(const CMainFrame& frame, Route route) {
    std::vector<Pane> panes;
    switch (route) {
    case Route::Plain:
        panes = Independent(frame) ? std::vector<Pane>{{0, 1}, {1, 1}} : std::vector<Pane>{{0, 1}, {0, 2}};
        break;
    case Route::Left: panes = {{0, 1}}; break;
    case Route::Right: panes = {Independent(frame) ? Pane{1, 1} : RightOnly(frame) ? Pane{0, 1} : Pane{0, 2}}; break;
    }
    std::erase_if(panes, [&](const Pane& p) { return frame.m_pSpectraPlot[p.view] == nullptr; });
    return panes;
}

// The overlay number of tests 76 to 87: none outside 1 to 14.
std::optional<int> OverlayNumber(const DdeArgument& argument) {
    const int n = argument.Integer();
    if (n < 1 || n > kOverlayCount) return std::nullopt;
    return n;
}

// Each pane of the route stores its trace as the overlay: the peak-hold trace when `peakHold`,
// else the source the view takes without asking.
DdeAction StoreOverlayAction(Route route, bool peakHold) {
    return [route, peakHold](CMainFrame& frame, const DdeArgument& argument) {
        const std::optional<int> n = OverlayNumber(argument);
        if (!n) return DdeAnswer::Ack;
        for (const Pane& p : RoutePanes(frame, route))
            frame.m_pSpectraPlot[p.view]->StoreOverlay(p.pane, *n - 1, false, peakHold);
        return DdeAnswer::Ack;
    };
}

DdeAction OverlayShownAction(Route route, bool shown) {
    return [route, shown](CMainFrame& frame, const DdeArgument& argument) {
        const std::optional<int> n = OverlayNumber(argument);
        if (!n) return DdeAnswer::Ack;
        for (const Pane& p : RoutePanes(frame, route)) {
            TSpectraPlot* view = frame.m_pSpectraPlot[p.view];
            if (shown)
                view->ShowOverlay(p.pane, *n - 1);
            else
                view->HideOverlay(p.pane, *n - 1);
        }
        return DdeAnswer::Ack;
    };
}

// The legend of one overlay file: the file read whole on the channel's frequency scale and
// written back under the legend as its name; a file that cannot be read is left alone.
void WriteLegend(const CMainFrame& frame, bool leftFile, int scaleChannel, int overlay, const std::string& legend) {
    const std::string path = OverlaySlotFile(GetFolder(frame.m_DataPaths, kOverlayFolder), leftFile, overlay);
    TOverlayData data(0.0f, path, frame.m_Scaling[scaleChannel].FreqScaleType, false, false);
    if (data.m_bError) return;
    data.WriteFile(path, legend);
}

void ReloadView(CMainFrame& frame, int channel) {
    if (TSpectraPlot* view = frame.m_pSpectraPlot[channel]) {
        view->ReloadOverlays();
        view->Invalidate(true);
    }
}

// Plain: the L and the R file, both views; Left: the L file, the left view; Right: the file the
// right channel's curve comes from (the L file when the right channel is processed alone on
// shared scaling), both views.
DdeAction OverlayLegendAction(Route route) {
    return [route](CMainFrame& frame, const DdeArgument& argument) {
        const std::optional<NumberedWord> given = OverlayAndWord(argument);
        if (!given) return DdeAnswer::Ack;
        switch (route) {
        case Route::Plain:
            WriteLegend(frame, true, 0, given->overlay, given->word);
            WriteLegend(frame, false, 1, given->overlay, given->word);
            break;
        case Route::Left: WriteLegend(frame, true, 0, given->overlay, given->word); break;
        case Route::Right:
            if (!Independent(frame) && RightOnly(frame))
                WriteLegend(frame, true, 0, given->overlay, given->word);
            else
                WriteLegend(frame, false, 1, given->overlay, given->word);
            break;
        }
        ReloadView(frame, 0);
        if (route != Route::Left) ReloadView(frame, 1);
        return DdeAnswer::Ack;
    };
}

// The composite C1 of an argument: "SUB a b" the difference of overlays a and b (each held to
// 1 to 6; overlays 1 and 2 without both numbers); any other first word an average, of the
// overlays 1 to 6 flagged by six numbers, or of overlays 1 and 2 without all six.
CompositeOverlaySettings CompositeOf(const DdeArgument& argument) {
    CompositeOverlaySettings composite;
    composite.FirstIndex = 0;
    composite.SecondIndex = 1;
    const std::vector<std::string> words = argument.Words(1);
    const bool difference = !words.empty() && DdeArgument(words[0]).Is("SUB");
    char word[kDdeReceivedChars + 1];
    int flags[6] = {};
    if (!difference) {
        composite.CompositeType = 0;
        if (std::sscanf(argument.Text().c_str(), "%s %d %d %d %d %d %d", word, &flags[0], &flags[1], &flags[2],
                        &flags[3], &flags[4], &flags[5]) == 7) {
            for (int n = 0; n < 6; ++n) composite.Include[n] = flags[n] != 0 ? 1 : 0;
        } else {
            composite.Include[0] = composite.Include[1] = 1;
        }
        return composite;
    }
    composite.CompositeType = 1;
    composite.Include[0] = composite.Include[1] = 1;
    const std::vector<std::string> three = argument.Words(3);
    if (three.size() == 3) {
        composite.FirstIndex = int16_t(std::clamp(DdeArgument(three[1]).Integer(), 1, 6) - 1);
        composite.SecondIndex = int16_t(std::clamp(DdeArgument(three[2]).Integer(), 1, 6) - 1);
    }
    return composite;
}

// The C1 record of a pane takes the composite's type, the include flags of overlays 1 to 13 and
// the two indices; the flag of C2 stays.
void WriteComposite(CompositeOverlaySettings& record, const CompositeOverlaySettings& composite) {
    record.CompositeType = composite.CompositeType;
    for (int n = 0; n < kCompositeSlotC2; ++n) record.Include[n] = composite.Include[n];
    record.FirstIndex = composite.FirstIndex;
    record.SecondIndex = composite.SecondIndex;
}

// The composite C1 shown and made anew in each of `panes` whose view is open.
void RebuildComposite(CMainFrame& frame, const std::vector<Pane>& panes) {
    for (const Pane& p : panes) {
        TSpectraPlot* view = frame.m_pSpectraPlot[p.view];
        if (!view) continue;
        PaneOverlaySlots(frame.m_SpectrumOpts[p.view], p.pane - 1)[kCompositeSlotC1].Shown = 1;
        view->BuildCompositeOverlay(p.pane, kCompositeSlotC1);
        view->ApplyOverlayCheck(p.pane, kCompositeSlotC1);
    }
}

// Plain: the left record's panes 1 and 2 and the right record's pane 1, rebuilt along the plain
// route; Left: the left record's pane 1, rebuilt in the left view's pane 1 (and the right view's
// with independent scaling); Right: the left record's pane 2 and the right record's pane 1,
// rebuilt in the right view with independent scaling, else in the left view's pane 2.
DdeAction CompositeAction(Route route) {
    return [route](CMainFrame& frame, const DdeArgument& argument) {
        const CompositeOverlaySettings composite = CompositeOf(argument);
        SpectrumPlotSettings& left = frame.m_SpectrumOpts[0];
        SpectrumPlotSettings& right = frame.m_SpectrumOpts[1];
        const bool independent = Independent(frame);
        switch (route) {
        case Route::Plain:
            WriteComposite(left.Composite1, composite);
            WriteComposite(left.Composite2, composite);
            WriteComposite(right.Composite1, composite);
            RebuildComposite(frame, RoutePanes(frame, Route::Plain));
            break;
        case Route::Left:
            WriteComposite(left.Composite1, composite);
            RebuildComposite(frame, independent ? std::vector<Pane>{{0, 1}, {1, 1}} : std::vector<Pane>{{0, 1}});
            break;
        case Route::Right:
            WriteComposite(left.Composite2, composite);
            WriteComposite(right.Composite1, composite);
            RebuildComposite(frame, {independent ? Pane{1, 1} : Pane{0, 2}});
            break;
        }
        return DdeAnswer::Ack;
    };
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
    commands.Bind("[Set Overlay Offset ", OverlayOffsetAction(Route::Plain));
    commands.Bind("[Set Left Overlay Offset ", OverlayOffsetAction(Route::Left));
    commands.Bind("[Set Right Overlay Offset ", OverlayOffsetAction(Route::Right));

    // ---- overlay legends
    commands.Bind("[Set Overlay Legend ", OverlayLegendAction(Route::Plain));
    commands.Bind("[Set Left Overlay Legend ", OverlayLegendAction(Route::Left));
    commands.Bind("[Set Right Overlay Legend ", OverlayLegendAction(Route::Right));

    // ---- traces stored as overlays, overlays shown and hidden
    commands.Bind("[Set Overlay From Peak Hold ", StoreOverlayAction(Route::Plain, true));
    commands.Bind("[Set Left Overlay From Peak Hold ", StoreOverlayAction(Route::Left, true));
    commands.Bind("[Set Right Overlay From Peak Hold ", StoreOverlayAction(Route::Right, true));
    commands.Bind("[Set Overlay ", StoreOverlayAction(Route::Plain, false));
    commands.Bind("[Set Left Overlay ", StoreOverlayAction(Route::Left, false));
    commands.Bind("[Set Right Overlay ", StoreOverlayAction(Route::Right, false));
    commands.Bind("[Show Overlay ", OverlayShownAction(Route::Plain, true));
    commands.Bind("[Show Left Overlay ", OverlayShownAction(Route::Left, true));
    commands.Bind("[Show Right Overlay ", OverlayShownAction(Route::Right, true));
    commands.Bind("[Hide Overlay ", OverlayShownAction(Route::Plain, false));
    commands.Bind("[Hide Left Overlay ", OverlayShownAction(Route::Left, false));
    commands.Bind("[Hide Right Overlay ", OverlayShownAction(Route::Right, false));

    // ---- the composite overlay C1
    commands.Bind("[Setup Composite Overlay ", CompositeAction(Route::Plain));
    commands.Bind("[Setup Left Composite Overlay ", CompositeAction(Route::Left));
    commands.Bind("[Setup Right Composite Overlay ", CompositeAction(Route::Right));

    // ---- overlay files
    commands.Bind("[Save Left Overlay File ", OverlayFileAction(true, false));
    commands.Bind("[Save Right Overlay File ", OverlayFileAction(false, false));
    commands.Bind("[Load Left Overlay File ", OverlayFileAction(true, true));
    commands.Bind("[Load Right Overlay File ", OverlayFileAction(false, true));

    // ---- markers of both channels
    commands.Bind("[Set Marker ", SetMarker);
    commands.Bind("[Show Marker ", MarkerShownAction(true));
    commands.Bind("[Hide Marker ", MarkerShownAction(false));
}
