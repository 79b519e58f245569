// Rows 268-281 of the command language: the text one client passes to the others, the main menu,
// the three bars and the plot views' control strips, and the ambient-noise compensation that
// makes the current spectra the microphone-compensation curves.
#include <array>
#include <string>

#include "analysis/ScalingSettings.h"
#include "app/DataPaths.h"
#include "app/MainMenu.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandBindings.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"
#include "plots/PhasePlotSettings.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TimeSeriesPlotSettings.h"

namespace {

constexpr std::array<const char*, 2> kAmbientFiles = {"AmbientLeft.mic", "AmbientRight.mic"};

// The text, cut to the field, waits for the clients: those with an advise loop on the item get
// it now, another reads it once.
DdeAnswer PassString(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    analyzer.PassDdeString(argument.Text());
    return DdeAnswer::Ack;
}

// The same menu bar comes back, so its recent files and checks are kept; the checks are brought
// up to date as after a fresh menu.
DdeAction ShowMenu(bool show) {
    return [show](AnalyzerCommands& analyzer, const DdeArgument&) {
        if (platform::FrameWindow* window = analyzer.MainWindow()) window->ShowMenuBar(show);
        if (show) {
            analyzer.UpdateModeMenuChecks();
            analyzer.UpdateViewMenuChecks();
        }
        return DdeAnswer::Ack;
    };
}

// A bar's toggle, run only when the bar is not yet as asked.
DdeAction ShowBar(bool show, FrameBar bar, int toggleCommand) {
    return [show, bar, toggleCommand](AnalyzerCommands& analyzer, const DdeArgument&) {
        if (analyzer.IsBarShown(bar) != show) analyzer.OnCommand(toggleCommand);
        return DdeAnswer::Ack;
    };
}

// Each plot kind's strip toggle, in this order, for the kinds not yet as asked. The toggle of a
// left and right pair hides both while either is shown and shows both only when neither is, so a
// pair whose flags differ (as a configuration may hold them) is hidden by one toggle and shown
// by two: the show command never hides a strip and leaves none hidden.
DdeAction ShowPlotStrips(bool show) {
    return [show](AnalyzerCommands& analyzer, const DdeArgument&) {
        const auto bring = [&](int shownCount, int strips, int command) {
            if (show && shownCount == strips) return;
            if (!show && shownCount == 0) return;
            if (show && shownCount > 0) analyzer.OnCommand(command);  // a mixed pair: first both hidden
            analyzer.OnCommand(command);
        };
        const auto shown = [&](const auto& (AnalyzerCommands::*record)(int) const) {
            return ((analyzer.*record)(0).ShowToolbar == 1) + ((analyzer.*record)(1).ShowToolbar == 1);
        };
        bring(analyzer.GetTimeSeriesPlotSettings().ShowToolbar == 1, 1, kCmdPlotToolbarTimeSeries);
        bring(shown(&AnalyzerCommands::GetSpectrumPlotSettings), 2, kCmdPlotToolbarSpectrum);
        bring(shown(&AnalyzerCommands::GetPhasePlotSettings), 2, kCmdPlotToolbarPhase);
        bring(shown(&AnalyzerCommands::GetSpectrogramPlotSettings), 2, kCmdPlotToolbarSpectrogram);
        bring(shown(&AnalyzerCommands::GetSurfacePlotSettings), 2, kCmdPlotToolbarSurface);
        return DdeAnswer::Ack;
    };
}

// Both channels' compensation on the ambient files (which need not exist yet: applying the
// settings reports a missing one), or off.
DdeAction AmbientCompensation(bool enable) {
    return [enable](AnalyzerCommands& analyzer, const DdeArgument&) {
        const std::string folder = GetFolder(analyzer.GetDataPaths(), kMicCompFolder);
        for (int channel = 0; channel < 2; ++channel) {
            ScalingSettings scaling = analyzer.GetScaling(channel);
            scaling.MicCompEnable = enable ? 1 : 0;
            if (enable) SetFixedText(scaling.MicCompFilename, folder + "/" + kAmbientFiles[std::size_t(channel)]);
            analyzer.SetScaling(channel, scaling);
        }
        analyzer.ApplySettings();
        return DdeAnswer::Ack;
    };
}

}  // namespace

void BindDdeBarCommands(DdeCommandBindings& commands) {
    commands.Bind("[Pass String ", PassString);
    commands.Bind("[Hide Menu]", ShowMenu(false));
    commands.Bind("[Show Menu]", ShowMenu(true));
    commands.Bind("[Hide Toolbar]", ShowBar(false, FrameBar::MainToolbar, kCmdViewMainToolbar));
    commands.Bind("[Show Toolbar]", ShowBar(true, FrameBar::MainToolbar, kCmdViewMainToolbar));
    commands.Bind("[Hide Toolbar2]", ShowBar(false, FrameBar::SecondaryToolbar, kCmdViewSecondaryToolbar));
    commands.Bind("[Show Toolbar2]", ShowBar(true, FrameBar::SecondaryToolbar, kCmdViewSecondaryToolbar));
    commands.Bind("[Hide Statusbar]", ShowBar(false, FrameBar::Statusbar, kCmdViewStatusbar));
    commands.Bind("[Show Statusbar]", ShowBar(true, FrameBar::Statusbar, kCmdViewStatusbar));
    commands.Bind("[Hide Plot Toolbars]", ShowPlotStrips(false));
    commands.Bind("[Show Plot Toolbars]", ShowPlotStrips(true));
    commands.Bind("[Ambient Compensate]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.SaveAmbientMicFiles();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Ambient Compensate Enable]", AmbientCompensation(true));
    commands.Bind("[Ambient Compensate Disable]", AmbientCompensation(false));
}
