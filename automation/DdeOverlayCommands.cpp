// Rows 70-97 of the command language: overlays, composite overlays, overlay files and markers.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "app/DataPaths.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "plots/MarkerSettings.h"
#include "plots/OverlaySlots.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TOverlayData.h"
#include "plots/TSpectraPlot.h"

namespace {

constexpr int kOverlayCount = 14;    // overlay numbers 1 to 14; 13 and 14 are the composites
constexpr int kFileOverlayMost = 7;  // the overlay files the file commands copy
constexpr float kOffsetMostDb = 200.0f;
constexpr int kMarkerCount = 8;

// Which panes a command with a plain, a Left and a Right form acts on.
enum class Route { Plain, Left, Right };

bool Independent(const AnalyzerCommands& analyzer) {
    return analyzer.GetFftSettings().IndependentScalingAndCalibration != 0;
}
bool RightOnly(const AnalyzerCommands& analyzer) { return analyzer.GetFftSettings().ChannelProcessing == 1; }

// The offset of overlay slot `overlay` of `pane` (1 or 2) of a channel's record.
void SetSlotOffset(AnalyzerCommands& analyzer, int channel, int pane, int overlay, float offset) {
    SpectrumPlotSettings options = analyzer.GetSpectrumPlotSettings(channel);
    (pane == 1 ? options.Overlays1 : options.Overlays2)[overlay - 1].OffsetDb = offset;
    analyzer.SetSpectrumPlotSettings(channel, options);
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

// The channel's spectrum view, when open, takes its overlays anew and is repainted.
void ReloadView(AnalyzerCommands& analyzer, int channel) {
    if (TSpectraPlot* view = analyzer.SpectrumView(channel)) {
        view->ReloadOverlays();
        view->Invalidate(true);
    }
}

void ReloadOpenViews(AnalyzerCommands& analyzer) {
    for (int channel = 0; channel < 2; ++channel) ReloadView(analyzer, channel);
}

// The panes a route reaches, as (view channel, pane 1 or 2), in order; only those whose view is
// open act.
struct Pane {
    int view;
    int pane;
};
std::vector<Pane> RoutePanes(const AnalyzerCommands& analyzer, Route route) {
    std::vector<Pane> panes;
    switch (route) {
    case Route::Plain:
        panes = Independent(analyzer) ? std::vector<Pane>{{0, 1}, {1, 1}} : std::vector<Pane>{{0, 1}, {0, 2}};
        break;
    case Route::Left: panes = {{0, 1}}; break;
    case Route::Right:
        panes = {Independent(analyzer) ? Pane{1, 1} : RightOnly(analyzer) ? Pane{0, 1} : Pane{0, 2}};
        break;
    }
    std::erase_if(panes, [&](const Pane& p) { return analyzer.SpectrumView(p.view) == nullptr; });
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
    return [route, peakHold](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const std::optional<int> n = OverlayNumber(argument);
        if (!n) return DdeAnswer::Ack;
        for (const Pane& p : RoutePanes(analyzer, route))
            analyzer.SpectrumView(p.view)->StoreOverlay(p.pane, *n - 1, false, peakHold);
        return DdeAnswer::Ack;
    };
}

DdeAction OverlayShownAction(Route route, bool shown) {
    return [route, shown](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const std::optional<int> n = OverlayNumber(argument);
        if (!n) return DdeAnswer::Ack;
        for (const Pane& p : RoutePanes(analyzer, route)) {
            TSpectraPlot* view = analyzer.SpectrumView(p.view);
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
void WriteLegend(const AnalyzerCommands& analyzer, bool leftFile, int scaleChannel, int overlay,
                 const std::string& legend) {
    const std::string path = OverlaySlotFile(GetFolder(analyzer.GetDataPaths(), kOverlayFolder), leftFile, overlay);
    TOverlayData data(0.0f, path, analyzer.GetScaling(scaleChannel).FreqScaleType, false, false);
    if (data.m_bError) return;
    data.WriteFile(path, legend);
}

// Plain: the L and the R file, both views; Left: the L file, the left view; Right: the file the
// right channel's curve comes from (the L file when the right channel is processed alone on
// shared scaling), both views.
DdeAction OverlayLegendAction(Route route) {
    return [route](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const std::optional<NumberedWord> given = OverlayAndWord(argument);
        if (!given) return DdeAnswer::Ack;
        switch (route) {
        case Route::Plain:
            WriteLegend(analyzer, true, 0, given->overlay, given->word);
            WriteLegend(analyzer, false, 1, given->overlay, given->word);
            break;
        case Route::Left: WriteLegend(analyzer, true, 0, given->overlay, given->word); break;
        case Route::Right:
            if (!Independent(analyzer) && RightOnly(analyzer))
                WriteLegend(analyzer, true, 0, given->overlay, given->word);
            else
                WriteLegend(analyzer, false, 1, given->overlay, given->word);
            break;
        }
        ReloadView(analyzer, 0);
        if (route != Route::Left) ReloadView(analyzer, 1);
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
    if (!difference) {
        composite.CompositeType = 0;
        // The scan only finds where the six numbers of "%s %d %d %d %d %d %d" start; each is then
        // read as every command's number is, so one that passes 32 bits refuses the command.
        const char* text = argument.Text().c_str();
        char word[kDdeReceivedChars + 1];
        int at[6] = {}, end = -1;
        std::sscanf(text, "%s %n%*d %n%*d %n%*d %n%*d %n%*d %n%*d%n", word, &at[0], &at[1], &at[2], &at[3], &at[4],
                    &at[5], &end);
        if (end >= 0) {
            for (int n = 0; n < 6; ++n) composite.Include[n] = DdeArgument(text + at[n]).Integer() != 0 ? 1 : 0;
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
void RebuildComposite(AnalyzerCommands& analyzer, const std::vector<Pane>& panes) {
    for (const Pane& p : panes) {
        TSpectraPlot* view = analyzer.SpectrumView(p.view);
        if (!view) continue;
        SpectrumPlotSettings options = analyzer.GetSpectrumPlotSettings(p.view);
        PaneOverlaySlots(options, p.pane - 1)[kCompositeSlotC1].Shown = 1;
        analyzer.SetSpectrumPlotSettings(p.view, options);
        view->BuildCompositeOverlay(p.pane, kCompositeSlotC1);
        view->ApplyOverlayCheck(p.pane, kCompositeSlotC1);
    }
}

// Plain: the left record's panes 1 and 2 and the right record's pane 1, rebuilt along the plain
// route; Left: the left record's pane 1, rebuilt in the left view's pane 1 (and the right view's
// with independent scaling); Right: the left record's pane 2 and the right record's pane 1,
// rebuilt in the right view with independent scaling, else in the left view's pane 2.
DdeAction CompositeAction(Route route) {
    return [route](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const CompositeOverlaySettings composite = CompositeOf(argument);
        SpectrumPlotSettings left = analyzer.GetSpectrumPlotSettings(0);
        SpectrumPlotSettings right = analyzer.GetSpectrumPlotSettings(1);
        const bool independent = Independent(analyzer);
        std::vector<Pane> panes;
        switch (route) {
        case Route::Plain:
            WriteComposite(left.Composite1, composite);
            WriteComposite(left.Composite2, composite);
            WriteComposite(right.Composite1, composite);
            panes = RoutePanes(analyzer, Route::Plain);
            break;
        case Route::Left:
            WriteComposite(left.Composite1, composite);
            panes = independent ? std::vector<Pane>{{0, 1}, {1, 1}} : std::vector<Pane>{{0, 1}};
            break;
        case Route::Right:
            WriteComposite(left.Composite2, composite);
            WriteComposite(right.Composite1, composite);
            panes = {independent ? Pane{1, 1} : Pane{0, 2}};
            break;
        }
        analyzer.SetSpectrumPlotSettings(0, left);
        analyzer.SetSpectrumPlotSettings(1, right);
        RebuildComposite(analyzer, panes);
        return DdeAnswer::Ack;
    };
}

// The offset commands: the slots the form names take the offset (0 for one beyond ±200 dB).
// The right channel's curve is drawn in pane 1 of the right view when the channels are scaled
// independently, in pane 1 of the left view when it is the only channel processed, and in pane 2
// of the left view otherwise, so those are the slots the Right form writes.
DdeAction OverlayOffsetAction(Route route) {
    return [route](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const std::optional<NumberedWord> given = OverlayAndWord(argument);
        if (!given) return DdeAnswer::Ack;
        float offset = DdeArgument(given->word).Real();
        if (!(offset >= -kOffsetMostDb && offset <= kOffsetMostDb)) offset = 0.0f;
        const int n = given->overlay;
        switch (route) {
        case Route::Plain:
            for (int channel = 0; channel < 2; ++channel)
                for (int pane = 1; pane <= 2; ++pane) SetSlotOffset(analyzer, channel, pane, n, offset);
            break;
        case Route::Left: SetSlotOffset(analyzer, 0, 1, n, offset); break;
        case Route::Right:
            if (Independent(analyzer))
                SetSlotOffset(analyzer, 1, 1, n, offset);
            else if (RightOnly(analyzer))
                SetSlotOffset(analyzer, 0, 1, n, offset);
            else
                SetSlotOffset(analyzer, 0, 2, n, offset);
            break;
        }
        ReloadOpenViews(analyzer);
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
    return [left, load](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const std::vector<std::string> words = argument.Words(2);
        if (words.size() < 2) return DdeAnswer::Ack;
        const std::string folder = GetFolder(analyzer.GetDataPaths(), kOverlayFolder);
        const std::optional<std::string> named = DdeFileName(words[1], folder);
        if (!named) return DdeAnswer::Refused;
        const std::string overlayFile = OverlayFile(folder, left, DdeArgument(words[0]).Integer());
        if (!load) {
            CopyOver(overlayFile, *named);
        } else {
            CopyOver(*named, overlayFile);
            for (int channel = 0; channel < (left ? 1 : 2); ++channel) ReloadView(analyzer, channel);
        }
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

// A marker number outside 1 to 8 lets the later entries try the text (none takes it).
bool IsMarker(int marker) { return marker >= 1 && marker <= kMarkerCount; }

// Both channels' markers changed by `change`.
template <class Change>
void ChangeMarkers(AnalyzerCommands& analyzer, Change change) {
    for (int channel = 0; channel < 2; ++channel) {
        MarkerSettings markers = analyzer.GetMarkerSettings(channel);
        change(markers);
        analyzer.SetMarkerSettings(channel, markers);
    }
}

DdeAnswer SetMarker(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    std::vector<std::string> words = argument.Words(2);
    words.resize(2);  // a missing word reads as 0
    const int marker = DdeArgument(words[0]).Integer();
    if (!IsMarker(marker)) return DdeAnswer::RefusedGoOn;
    const float frequency = DdeArgument(words[1]).Real();
    ChangeMarkers(analyzer, [&](MarkerSettings& markers) { markers.MarkerFreq[marker - 1] = frequency; });
    for (int channel = 0; channel < 2; ++channel)
        if (TSpectraPlot* view = analyzer.SpectrumView(channel)) view->RedrawPlot(0.0f);
    return DdeAnswer::Ack;
}

// Showing a marker redraws the open spectrum views; hiding one refreshes them.
DdeAction MarkerShownAction(bool shown) {
    return [shown](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const int marker = argument.Integer();
        if (!IsMarker(marker)) return DdeAnswer::RefusedGoOn;
        ChangeMarkers(analyzer, [&](MarkerSettings& markers) { markers.MarkerEnable[marker - 1] = shown ? 1 : 0; });
        for (int channel = 0; channel < 2; ++channel) {
            TSpectraPlot* view = analyzer.SpectrumView(channel);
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
