// The pass-string, menu, bar and ambient-compensation commands through the frame's command
// language: the text a client reads once, the menu bar hidden and shown again with its checks,
// the bars and plot strips toggled only when not yet as asked, and the ambient curves made,
// enabled and disabled as both channels' microphone compensation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <filesystem>
#include <string>

#include "analysis/TSpectralData.h"
#include "app/DdeCommandFixture.h"
#include "app/FrameLayout.h"
#include "app/MainMenu.h"
#include "automation/DdeItemNames.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"

namespace {

class DdeBarCommandsTest : public DdeCommandFixture {
protected:
    void ShowMainWindow() {
        MakeWindow();
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
    }
    std::optional<std::string> PassString() { return frame->OnDdeRequest(kDdeItemPassString); }
};

TEST_F(DdeBarCommandsTest, PassedTextIsReadOnceAndCutToItsField) {
    const struct {
        std::string text;
        std::string passed;
    } cases[] = {{"[Pass String Batch 4711 done]", "Batch 4711 done"},
                 {"[Pass String ]", ""},
                 {"[Pass String  two  blanks ]", " two  blanks "},
                 // The received text ends after 279 bytes, bracket and all; its last is dropped as
                 // the bracket would be, and the field keeps 259.
                 {"[Pass String " + std::string(300, 'a') + "]", std::string(259, 'a')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Answer answer = Command(c.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 0u);
        EXPECT_EQ(PassString().value_or("<none>"), c.passed);
        EXPECT_EQ(PassString().value_or("<none>"), "");
    }
}

TEST_F(DdeBarCommandsTest, MenuBarComesBackWithItsItemsAndUpToDateChecks) {
    ShowMainWindow();
    platform::FrameWindow& window = *frame->MainWindow();
    QMenuBar* bar = window.menuBar();
    const int items = int(bar->actions().size());
    const int heightWithMenu = window.ClientAreaSize().height;
    ASSERT_TRUE(window.IsMenuBarShown());

    EXPECT_EQ(Command("[Hide Menu]").code, kAck);
    EXPECT_FALSE(window.IsMenuBarShown());
    EXPECT_GT(window.ClientAreaSize().height, heightWithMenu);  // the client area took its room
    EXPECT_EQ(Command("[Hide Menu]").code, kAck);
    EXPECT_FALSE(window.IsMenuBarShown());
    // The accelerators are the window's and stay in use without the menu.
    EXPECT_NE(window.AcceleratorCommand("Ctrl+O"), 0);

    // A change while the menu is away shows in its checks when it comes back.
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    EXPECT_EQ(Command("[Show Menu]").code, kAck);
    EXPECT_TRUE(window.IsMenuBarShown());
    EXPECT_EQ(window.menuBar(), bar);
    EXPECT_EQ(int(bar->actions().size()), items);
    EXPECT_EQ(window.ClientAreaSize().height, heightWithMenu);
    EXPECT_TRUE(window.IsMenuItemChecked(kCmdPostProcess));
    EXPECT_FALSE(window.IsMenuItemChecked(kCmdRealTime));
}

TEST_F(DdeBarCommandsTest, BarsAndPlotStripsToggleOnlyWhenNotYetAsAsked) {
    ShowMainWindow();
    platform::FrameWindow& window = *frame->MainWindow();
    RecordsOf(*frame).m_bShowToolbar = RecordsOf(*frame).m_bShowToolbar2 = RecordsOf(*frame).m_bShowStatusbar = 1;
    for (int id : {kMainToolbarId, kSecondaryToolbarId, kStatusbarId}) window.ShowBar(id, true);
    const struct {
        const char* text;
        bool toolbar, toolbar2, statusbar;
    } bars[] = {{"[Show Toolbar]", true, true, true},    {"[Hide Toolbar]", false, true, true},
                {"[Hide Toolbar]", false, true, true},   {"[Hide Toolbar2]", false, false, true},
                {"[Show Toolbar2]", false, true, true},  {"[Hide Statusbar]", false, true, false},
                {"[Show Statusbar]", false, true, true}, {"[Show Statusbar]", false, true, true},
                {"[Show Toolbar]", true, true, true}};
    for (const auto& b : bars) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(Command(b.text).code, kAck);
        EXPECT_EQ(RecordsOf(*frame).m_bShowToolbar, b.toolbar);
        EXPECT_EQ(RecordsOf(*frame).m_bShowToolbar2, b.toolbar2);
        EXPECT_EQ(RecordsOf(*frame).m_bShowStatusbar, b.statusbar);
        EXPECT_EQ(window.IsBarShown(kMainToolbarId), b.toolbar);
        EXPECT_EQ(window.IsBarShown(kSecondaryToolbarId), b.toolbar2);
        EXPECT_EQ(window.IsBarShown(kStatusbarId), b.statusbar);
    }

    // The strips: series, spectrum, phase, spectrogram and surface, each pair's left and right.
    const auto strips = [&] {
        return std::vector<int>{
            RecordsOf(*frame).m_SeriesOpts.ShowToolbar,         RecordsOf(*frame).m_SpectrumOpts[0].ShowToolbar,
            RecordsOf(*frame).m_SpectrumOpts[1].ShowToolbar,    RecordsOf(*frame).m_PhaseOpts[0].ShowToolbar,
            RecordsOf(*frame).m_PhaseOpts[1].ShowToolbar,       RecordsOf(*frame).m_SpectrogramOpts[0].ShowToolbar,
            RecordsOf(*frame).m_SpectrogramOpts[1].ShowToolbar, RecordsOf(*frame).m_SurfaceOpts[0].ShowToolbar,
            RecordsOf(*frame).m_SurfaceOpts[1].ShowToolbar};
    };
    const auto setStrips = [&](const std::vector<int>& f) {
        RecordsOf(*frame).m_SeriesOpts.ShowToolbar = uint8_t(f[0]);
        RecordsOf(*frame).m_SpectrumOpts[0].ShowToolbar = uint8_t(f[1]),
        RecordsOf(*frame).m_SpectrumOpts[1].ShowToolbar = uint8_t(f[2]);
        RecordsOf(*frame).m_PhaseOpts[0].ShowToolbar = uint8_t(f[3]),
        RecordsOf(*frame).m_PhaseOpts[1].ShowToolbar = uint8_t(f[4]);
        RecordsOf(*frame).m_SpectrogramOpts[0].ShowToolbar = uint8_t(f[5]),
        RecordsOf(*frame).m_SpectrogramOpts[1].ShowToolbar = uint8_t(f[6]);
        RecordsOf(*frame).m_SurfaceOpts[0].ShowToolbar = uint8_t(f[7]),
        RecordsOf(*frame).m_SurfaceOpts[1].ShowToolbar = uint8_t(f[8]);
    };
    const std::vector<int> hidden(9, 0), shown(9, 1);
    // Some shown, some hidden, and pairs whose left and right differ (as a configuration may
    // hold them): the hide command hides every strip, the show command shows every one.
    const std::vector<int> mixed = {1, 0, 0, 1, 1, 0, 1, 1, 0};
    const struct {
        const char* text;
        std::vector<int> before, after;
    } cases[] = {{"[Hide Plot Toolbars]", mixed, hidden},  {"[Show Plot Toolbars]", mixed, shown},
                 {"[Hide Plot Toolbars]", hidden, hidden}, {"[Show Plot Toolbars]", shown, shown},
                 {"[Show Plot Toolbars]", hidden, shown},  {"[Hide Plot Toolbars]", shown, hidden}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setStrips(c.before);
        EXPECT_EQ(Command(c.text).code, kAck);
        EXPECT_EQ(strips(), c.after);
    }
}

TEST_F(DdeBarCommandsTest, AmbientCurvesAreNamedBeforeTheyExistAndMadeFromTheSpectra) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    frame->SetupProcessingChain();
    ASSERT_NE(RecordsOf(*frame).m_Chain.Spectrum(0), nullptr);
    ASSERT_NE(RecordsOf(*frame).m_Chain.Spectrum(1), nullptr);
    const std::string mic = Folder(kMicCompFolder);
    const std::string left = mic + "/AmbientLeft.mic";
    const std::string right = mic + "/AmbientRight.mic";

    // Before the curves exist: both channels name them, and applying reports the missing files.
    EXPECT_EQ(Command("[Ambient Compensate Enable]").code, kAck);
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_EQ(RecordsOf(*frame).m_Scaling[channel].MicCompEnable, 1) << channel;
        EXPECT_EQ(FixedText(RecordsOf(*frame).m_Scaling[channel].MicCompFilename), channel == 0 ? left : right);
    }
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts()[0], "Failure opening mic compensation file: " + left);
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Spectrum(0)->m_pMicComp, nullptr);

    EXPECT_EQ(Command("[Ambient Compensate Disable]").code, kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Scaling[0].MicCompEnable, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Scaling[1].MicCompEnable, 0);

    // The current spectra become the curves; enabled again, both load.
    EXPECT_EQ(Command("[Ambient Compensate]").code, kAck);
    EXPECT_TRUE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(right));
    boxes.Clear();
    EXPECT_EQ(Command("[Ambient Compensate Enable]").code, kAck);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_NE(RecordsOf(*frame).m_Chain.Spectrum(0)->m_pMicComp, nullptr);
    EXPECT_NE(RecordsOf(*frame).m_Chain.Spectrum(1)->m_pMicComp, nullptr);
    EXPECT_EQ(Command("[Ambient Compensate Disable]").code, kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Spectrum(0)->m_pMicComp, nullptr);

    // The last entry is compared whole: anything else is no command at all.
    EXPECT_EQ(Execute("[Ambient Compensate Enabled]"), 0u);
    EXPECT_EQ(Execute("[Ambient Compensate"), 0u);
}

}  // namespace
