// The links the frame makes for its bars when it is given none: the toolbars' buttons run the
// frame's commands, and the status bar's quick settings and run text reach the frame's
// configuration name and input port.
#include <gtest/gtest.h>
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/COptionsMain.h"
#include "app/CStatusbar.h"
#include "app/CToolBtn.h"
#include "app/CToolbar.h"
#include "app/CToolbar2.h"
#include "app/CallTraceLog.h"
#include "app/FrameFixture.h"
#include "app/ScriptedDialogs.h"
#include "audio/ScriptedSoundPorts.h"
#include "audio/TSoundInput.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"

namespace {

using Calls = std::vector<std::string>;

using FrameBarLinksTest = FrameFixture;

// A frame made once the fixture has pointed its folders into the test's own; it outlives
// everything a test makes after it.
std::unique_ptr<CMainFrame> MakeFrame() {
    testing_support::QtTestApp();
    return std::make_unique<CMainFrame>();
}

TEST_F(FrameBarLinksTest, ButtonsOfBothToolbarsRunTheFramesCommands) {
    const auto frame = MakeFrame();
    CallTraceLog log;
    // The settings buttons open the Processing Settings sheet at their pages.
    testing_support::ScriptedDialogs dialogs;
    std::vector<int> pages;
    for (int i = 0; i < 3; ++i)
        dialogs.Queue([&pages](QDialog& dialog) {
            pages.push_back(static_cast<COptionsMain&>(dialog).ActivePageCode());
            return int(QDialog::Rejected);
        });
    CToolbar2 own(*frame);
    own.CreateControls();
    CToolbar main(*frame);
    main.CreateControls();
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    for (int id : {402, 403, 404, 204, 302}) own.Button(id)->click();
    main.Button(CToolbar::kStopButton)->click();
    EXPECT_EQ(pages, (std::vector<int>{1, 3, 2}));
    // The print button (204) prints nothing without an active view; the printing tests press
    // it with a view active.
    Calls expected(kStopCommandCalls.begin(), kStopCommandCalls.end());
    EXPECT_EQ(log.Calls(), expected);
    // The spectrum button's command opened the spectrum view (without a main window, a view
    // without a window of its own).
    EXPECT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    frame->OnCloseAllPlots();
    log.Clear();
    // The generator's button opens its window, and closes it again.
    own.Button(501)->click();
    EXPECT_NE(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
    own.Button(501)->click();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
}

TEST_F(FrameBarLinksTest, AStatusbarSettingThatChangedClearsTheFramesConfigurationName) {
    const auto frame = MakeFrame();
    CStatusbar own(*frame);  // the frame's own links
    SetFixedText(RecordsOf(*frame).m_CurrentConfigName, "Loudspeaker");
    own.OnQuickSetting(109);  // the size it has: nothing changed
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "Loudspeaker");
    own.OnQuickSetting(110);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 16384);
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "");
}

TEST_F(FrameBarLinksTest, TheStatusbarAsksTheFramesInputPort) {
    const auto frame = MakeFrame();
    scripted::ScriptedSoundPortFactory factory;
    frame->CreateSoundPorts();
    // The ports' scripted devices must go before the factory that holds their script.
    struct PortsGoFirst {
        CMainFrame& frame;
        ~PortsGoFirst() { frame.DeleteSoundPorts(); }
    } portsGoFirst{*frame};
    ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
    CStatusbar own(*frame);
    const QPoint rate(230, 10);

    factory.script.formatSupported = false;
    EXPECT_TRUE(own.QuickSettingItems(rate).empty());
    EXPECT_TRUE(factory.script.log.Has("in0.IsFormatSupported 48000 2"));
    factory.script.formatSupported = true;
    const auto items = own.QuickSettingItems(rate);
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items[11].command, 211);
    EXPECT_TRUE(items[11].checked);

    // The capture ring's filled count gives the first block's percentage.
    ASSERT_TRUE(RecordsOf(*frame).m_SoundPorts.Input()->Open(RecordsOf(*frame).m_FftSettings.Format));
    ASSERT_TRUE(RecordsOf(*frame).m_SoundPorts.Input()->PrepareBuffers(nullptr, 8192));
    auto* input =
        static_cast<scripted::ScriptedWaveInput*>(RecordsOf(*frame).m_SoundPorts.Input()->GetWaveAudioInput());
    const std::vector<int16_t> frames(2048, 0);
    input->Ring().Append(frames.data(), uint32_t(frames.size()));
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    own.UpdateStateText();
    EXPECT_STREQ(own.GetStateText(), "Acquiring FFT (25%)");
}

}  // namespace
