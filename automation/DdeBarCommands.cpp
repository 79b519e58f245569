// Rows 268-281 of the command language: the text one client passes to the others, the main menu,
// the three bars and the plot views' control strips, and the ambient-noise compensation that
// makes the current spectra the microphone-compensation curves.
#include <array>
#include <string>

#include "app/CMainFrame.h"
#include "app/DataPaths.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeItemNames.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"

namespace {

constexpr std::array<const char*, 2> kAmbientFiles = {"AmbientLeft.mic", "AmbientRight.mic"};

// The text, cut to the field, waits for the clients: those with an advise loop on the item get
// it now, another reads it once.
DdeAnswer PassString(CMainFrame& frame, const DdeArgument& argument) {
    SetFixedText(frame.m_DdeServer.PassStringText, argument.Text());
    frame.PostDdeAdvise(kDdeItemPassString);
    return DdeAnswer::Ack;
}

// The same menu bar comes back, so its recent files and checks are kept; the checks are brought
// up to date as after a fresh menu.
DdeAction ShowMenu(bool show) {
    return [show](CMainFrame& frame, const DdeArgument&) {
        if (platform::FrameWindow* window = frame.MainWindow()) window->ShowMenuBar(show);
        if (show) {
            frame.UpdateModeMenuChecks();
            frame.UpdateViewMenuChecks();
        }
        return DdeAnswer::Ack;
    };
}

// A bar's toggle, run only when the bar is not yet as asked.
DdeAction ShowBar(bool show, uint8_t CMainFrame::*shown, void (CMainFrame::*toggle)()) {
    return [show, shown, toggle](CMainFrame& frame, const DdeArgument&) {
        if ((frame.*shown == 1) != show) (frame.*toggle)();
        return DdeAnswer::Ack;
    };
}

// Each plot kind's strip toggle, in this order, for the kinds not yet as asked. The toggle of a
// left and right pair hides both while either is shown and shows both only when neither is, so a
// pair whose flags differ (as a configuration may hold them) is hidden by one toggle and shown
// by two: the show command never hides a strip and leaves none hidden.
DdeAction ShowPlotStrips(bool show) {
    return [show](CMainFrame& frame, const DdeArgument&) {
        const auto bring = [&](int shownCount, int strips, void (CMainFrame::*command)()) {
            if (show && shownCount == strips) return;
            if (!show && shownCount == 0) return;
            if (show && shownCount > 0) (frame.*command)();  // a mixed pair: first both hidden
            (frame.*command)();
        };
        const auto shown = [](const auto& pair) { return (pair[0].ShowToolbar == 1) + (pair[1].ShowToolbar == 1); };
        bring(frame.m_SeriesOpts.ShowToolbar == 1, 1, &CMainFrame::OnTimeSeriesToolbar);
        bring(shown(frame.m_SpectrumOpts), 2, &CMainFrame::OnSpectrumToolbar);
        bring(shown(frame.m_PhaseOpts), 2, &CMainFrame::OnPhaseToolbar);
        bring(shown(frame.m_SpectrogramOpts), 2, &CMainFrame::OnSpectrogramToolbar);
        bring(shown(frame.m_SurfaceOpts), 2, &CMainFrame::OnSurfaceToolbar);
        return DdeAnswer::Ack;
    };
}

// Both channels' compensation on the ambient files (which need not exist yet: applying the
// settings reports a missing one), or off.
DdeAction AmbientCompensation(bool enable) {
    return [enable](CMainFrame& frame, const DdeArgument&) {
        const std::string folder = GetFolder(frame.m_DataPaths, kMicCompFolder);
        for (int channel = 0; channel < 2; ++channel) {
            ScalingSettings& scaling = frame.m_Scaling[channel];
            scaling.MicCompEnable = enable ? 1 : 0;
            if (enable) SetFixedText(scaling.MicCompFilename, folder + "/" + kAmbientFiles[std::size_t(channel)]);
        }
        frame.ApplySettings();
        return DdeAnswer::Ack;
    };
}

}  // namespace

void BindDdeBarCommands(DdeCommandBindings& commands) {
    commands.Bind("[Pass String ", PassString);
    commands.Bind("[Hide Menu]", ShowMenu(false));
    commands.Bind("[Show Menu]", ShowMenu(true));
    commands.Bind("[Hide Toolbar]", ShowBar(false, &CMainFrame::m_bShowToolbar, &CMainFrame::OnMainToolbar));
    commands.Bind("[Show Toolbar]", ShowBar(true, &CMainFrame::m_bShowToolbar, &CMainFrame::OnMainToolbar));
    commands.Bind("[Hide Toolbar2]", ShowBar(false, &CMainFrame::m_bShowToolbar2, &CMainFrame::OnSecondaryToolbar));
    commands.Bind("[Show Toolbar2]", ShowBar(true, &CMainFrame::m_bShowToolbar2, &CMainFrame::OnSecondaryToolbar));
    commands.Bind("[Hide Statusbar]", ShowBar(false, &CMainFrame::m_bShowStatusbar, &CMainFrame::OnLowerStatusbar));
    commands.Bind("[Show Statusbar]", ShowBar(true, &CMainFrame::m_bShowStatusbar, &CMainFrame::OnLowerStatusbar));
    commands.Bind("[Hide Plot Toolbars]", ShowPlotStrips(false));
    commands.Bind("[Show Plot Toolbars]", ShowPlotStrips(true));
    commands.Bind("[Ambient Compensate]", [](CMainFrame& frame, const DdeArgument&) {
        frame.SaveAmbientMicFiles();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Ambient Compensate Enable]", AmbientCompensation(true));
    commands.Bind("[Ambient Compensate Disable]", AmbientCompensation(false));
}
