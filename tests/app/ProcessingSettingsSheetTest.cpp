// The Processing Settings sheet run from the frame: which page it opens on, what OK writes back
// and applies, that Cancel changes nothing, the order of the pages' checks, Defaults and Help.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis/OperatingMode.h"
#include "app/COptionsMain.h"
#include "app/MainMenu.h"
#include "app/RecordingFrame.h"
#include "app/ScriptedDialogs.h"
#include "platform/core/HelpService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveFile.h"

namespace {

using Sheet = COptionsMain;

// The tests here queue a callback that receives the open sheet, works its controls, ends it with
// OK or Cancel and returns its result. The callback must be queued before the call that opens the
// sheet, and once that call returns the test reads the frame's records. The configuration name
// serves as a change marker: it is set to "Bench" beforehand, and an OK that changed something
// leaves it empty. The page of the last OK is static state shared by all runs, so the fixture
// resets it before each test.
class RecordingHelp : public platform::HelpPresenter {
public:
    // Registers itself and keeps the presenter it displaced, which the destructor puts back; the
    // object must therefore live for as long as Help may be pressed.
    RecordingHelp() { m_Previous = platform::SetHelpPresenter(this); }
    ~RecordingHelp() override { platform::SetHelpPresenter(m_Previous); }
    void ShowTopic(int contextId) override { topics.push_back(contextId); }
    std::vector<int> topics;

private:
    platform::HelpPresenter* m_Previous;
};

// A missing control is a fatal failure, but ASSERT_NE returns only from this function, so the
// calling test goes on after it.
void Press(QWidget& parent, int id) {
    auto* button = platform::FindControl<QAbstractButton>(&parent, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class ProcessingSettingsSheetTest : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        // Being static, this value outlives a frame. Without the reset, a page left by an earlier
        // test's OK would decide where Run(-1) opens.
        COptionsMain::LastSettingsPage = 0;
        std::strcpy(RecordsOf(*frame).m_CurrentConfigName, "Bench");
    }
    // Runs the sheet from `command` (or ShowProcessingSettings(page)) with `answer` on it.
    void Run(int page, std::function<int(Sheet&)> answer) {
        // The cast is unchecked, so the next dialog the frame opens must be the settings sheet.
        dialogs.Queue([answer](QDialog& dialog) { return answer(static_cast<Sheet&>(dialog)); });
        frame->ShowProcessingSettings(page);
    }
    // When a page's check fails, the click leaves the sheet open and result() still gives
    // Rejected, so the returned value tells whether the OK went through.
    static int Ok(Sheet& sheet) {
        sheet.OkButton()->click();
        return sheet.result();
    }
    static int Cancel(Sheet& sheet) {
        sheet.CancelButton()->click();
        return sheet.result();
    }
    // ApplySettings ends by bringing the bar menu checks up to date.
    bool Applied() const { return ports.script.log.Has("UpdateBarMenuChecks"); }

    testing_support::ScriptedDialogs dialogs;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

}  // namespace

TEST_F(ProcessingSettingsSheetTest, CancelLeavesEveryRecordAndTheConfigurationName) {
    // These are copies, not references: a reference would compare the record with itself after the
    // run.
    const FftSettings fft = RecordsOf(*frame).m_FftSettings;
    const DeviceSettings device = RecordsOf(*frame).m_Device;
    Run(-1, [](Sheet& sheet) {
        platform::SelectDropListData(sheet.m_SettingsPage, CSettingsDlg::kFftSize, 1024);
        sheet.SetActivePage(&sheet.m_DevicePage);
        platform::SelectDropListData(sheet.m_DevicePage, CDeviceDlg::kInputList, 2);
        platform::SelectDropListData(sheet.m_DevicePage, CDeviceDlg::kRangeList, 64);
        return Cancel(sheet);
    });
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings, fft);
    EXPECT_EQ(RecordsOf(*frame).m_Device.InputDeviceIndex, device.InputDeviceIndex);
    EXPECT_EQ(RecordsOf(*frame).m_Device.DaqInput.DAQ_InputGain, device.DaqInput.DAQ_InputGain);
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "Bench");
    EXPECT_FALSE(Applied());
    // The sheet was closed while on the device page, yet the stored page is still 0, because only
    // an OK stores it.
    EXPECT_EQ(COptionsMain::LastSettingsPage, 0);
}

TEST_F(ProcessingSettingsSheetTest, OkAppliesAlwaysButClearsTheConfigurationNameOnlyOnAChange) {
    // A first OK settles what OK recomputes (the calibration ratios); a second one changes nothing.
    Run(-1, Ok);
    EXPECT_TRUE(Applied());
    // The first OK may itself count as a change and clear the name, so the marker is put back
    // before the OK that must leave it alone.
    std::strcpy(RecordsOf(*frame).m_CurrentConfigName, "Bench");
    Run(-1, Ok);
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "Bench");

    // Changing only the input device is a change.
    Run(kPageDevice, [](Sheet& sheet) {
        platform::SelectDropListData(sheet.m_DevicePage, CDeviceDlg::kInputList, 1);
        return Ok(sheet);
    });
    EXPECT_EQ(RecordsOf(*frame).m_Device.InputDeviceIndex, 1);
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "");
    EXPECT_EQ(COptionsMain::LastSettingsPage, kPageDevice);

    // The device change has just emptied the name; it has to be filled again for the FFT size
    // change to show its own effect.
    std::strcpy(RecordsOf(*frame).m_CurrentConfigName, "Bench");
    Run(kPageFft, [](Sheet& sheet) {
        platform::SelectDropListData(sheet.m_SettingsPage, CSettingsDlg::kFftSize, 2048);
        return Ok(sheet);
    });
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 2048);
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "");
}

TEST_F(ProcessingSettingsSheetTest, WithoutIndependentChannelsTheRightFollowsTheLeftOnOk) {
    // Two channels with independence off is the case under test. The right channel's window (8)
    // and scale type (0) start out different from the left's, so equality after OK can only come
    // from the copy.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 2;
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 0;
    RecordsOf(*frame).m_FftSettings.SmoothingWindowR = 8;
    RecordsOf(*frame).m_Scaling[0].AmpScaleType = 2;
    RecordsOf(*frame).m_Scaling[1].AmpScaleType = 0;
    std::strcpy(RecordsOf(*frame).m_Scaling[1].MicCompFilename, "right.mic");
    std::strcpy(RecordsOf(*frame).m_Calibration[1].ChannelName, "Right mic");
    Run(kPageFft, [](Sheet& sheet) {
        // Only the left window is edited. OK stores 3 for the left and carries it to the right,
        // replacing the 8 set above.
        platform::SelectDropListData(sheet.m_SettingsPage, CSettingsDlg::kWindowLeft, 3);
        return Ok(sheet);
    });
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.SmoothingWindow, 3);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.SmoothingWindowR, 3);
    EXPECT_EQ(RecordsOf(*frame).m_Scaling[1].AmpScaleType, 2);
    // The microphone compensation file and the channel name are exceptions to the copying: they
    // belong to the right channel and must survive it.
    EXPECT_STREQ(RecordsOf(*frame).m_Scaling[1].MicCompFilename, "right.mic");
    EXPECT_STREQ(RecordsOf(*frame).m_Calibration[1].ChannelName, "Right mic");
}

TEST_F(ProcessingSettingsSheetTest, StartPagesAndTabs) {
    // Start values are page codes, not tab positions: with eight tabs, 4 opens Run Control, which
    // is the seventh tab. Codes 6 and 7 name the right channel's pages; when those are absent the
    // sheet opens on the device page. -1 takes the page of the last OK, here 0, the FFT page.
    const struct {
        int start;
        bool independent;
        int active;
    } rows[] = {{-1, false, kPageFft},
                {2, false, kPageTriggering},
                {3, false, kPageCalibration},
                {6, false, kPageDevice},
                {7, false, kPageDevice},
                {6, true, kPageScalingRight},
                {7, true, kPageCalibrationRight},
                {4, true, kPageRunControl},
                {5, false, kPageDevice}};
    for (const auto& row : rows) {
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, row.independent ? 2 : 1, 2, false);
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = row.independent ? 1 : 0;
        int active = -2;
        // If the callback never ran, this 0 would match neither 6 nor 8 and the row would fail.
        int tabs = 0;
        Run(row.start, [&](Sheet& sheet) {
            active = sheet.ActivePageCode();
            tabs = sheet.GetPageCount();
            return Cancel(sheet);
        });
        EXPECT_EQ(active, row.active) << row.start << " " << row.independent;
        // The two extra tabs are the right channel's scaling and calibration pages.
        EXPECT_EQ(tabs, row.independent ? 8 : 6);
    }
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    std::vector<std::string> captions;
    Run(0, [&](Sheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) captions.push_back(sheet.GetPageCaption(i));
        return Cancel(sheet);
    });
    EXPECT_EQ(captions,
              (std::vector<std::string>{"FFT Settings", "Scaling - Left", "Scaling - Right", "Calibration - Left",
                                        "Calibration - Right", "Triggering", "Run Control", "I/O Device"}));
}

TEST_F(ProcessingSettingsSheetTest, KeysOpenTheirPagesAndF4ThePageOfTheLastOk) {
    std::vector<int> opened;
    // Builds a callback that notes the page the sheet opened on and then ends it. The flag is
    // captured by value because the inner lambda outlives this call, while the list is shared by
    // reference.
    auto note = [&](bool ok) {
        return [&opened, ok](Sheet& sheet) {
            opened.push_back(sheet.ActivePageCode());
            return ok ? Ok(sheet) : Cancel(sheet);
        };
    };
    // Queued directly instead of through Run, since here a menu command has to open the sheet.
    dialogs.Queue([f = note(false)](QDialog& d) { return f(static_cast<Sheet&>(d)); });
    frame->OnCommand(kCmdProcessingSettings);
    dialogs.Queue([f = note(true)](QDialog& d) { return f(static_cast<Sheet&>(d)); });
    frame->OnCommand(kCmdTriggeringSettings);
    dialogs.Queue([f = note(false)](QDialog& d) { return f(static_cast<Sheet&>(d)); });
    // The OK on the triggering page stored that page, so the general command now opens there; the
    // cancelled first sheet had stored nothing.
    frame->OnCommand(kCmdProcessingSettings);
    dialogs.Queue([f = note(false)](QDialog& d) { return f(static_cast<Sheet&>(d)); });
    frame->OnCommand(kCmdCalibrationSettings);
    EXPECT_EQ(opened, (std::vector<int>{kPageFft, kPageTriggering, kPageTriggering, kPageCalibration}));
    // Four titles for four commands show that each command opened exactly one sheet.
    EXPECT_EQ(dialogs.titles, std::vector<std::string>(4, "Processing Settings"));
}

TEST_F(ProcessingSettingsSheetTest, OkStopsAtTheFirstFailingPageAndShowsIt) {
    int afterFirst = -1, afterSecond = -1;
    // Starting on the device page makes the jump visible: the faulty field is on the FFT page, and
    // OK has to bring that page forward.
    Run(kPageDevice, [&](Sheet& sheet) {
        platform::SetControlText(sheet.m_SettingsPage, CSettingsDlg::kDecimation, "0");
        sheet.OkButton()->click();
        afterFirst = sheet.ActivePageCode();
        // The sheet is still open after the refused OK, which is why the same callback can correct
        // the field and try again.
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        platform::SetControlText(sheet.m_SettingsPage, CSettingsDlg::kDecimation, "4");
        // With the decimation valid again, 2000 lies above the limit of 1000, so the second OK is
        // refused by the delay check and adds the second box.
        platform::SetControlText(sheet.m_SettingsPage, CSettingsDlg::kDelayTime, "2000");
        sheet.OkButton()->click();
        afterSecond = sheet.ActivePageCode();
        platform::SetControlText(sheet.m_SettingsPage, CSettingsDlg::kDelayTime, "1");
        return Ok(sheet);
    });
    EXPECT_EQ(afterFirst, kPageFft);
    EXPECT_EQ(afterSecond, kPageFft);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"The Decimation Ratio must be between 1 and 50",
                                                       "The Delay Time must be between 0 and 1000 milliseconds"}));
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DecimationRatio, 4);
    // The stored page is the one the failed check brought up, not the device page the sheet was
    // opened on.
    EXPECT_EQ(COptionsMain::LastSettingsPage, kPageFft);
}

TEST_F(ProcessingSettingsSheetTest, LeavingAPageByItsTabRunsItsCheck) {
    int active = -1;
    Run(kPageFft, [&](Sheet& sheet) {
        platform::SetControlText(sheet.m_SettingsPage, CSettingsDlg::kDecimation, "99");
        // Changing the tab bar's index takes the same path as a user's click on the tab. The
        // position is looked up because it depends on whether the right channel's pages are
        // present.
        sheet.TabBar()->setCurrentIndex(sheet.GetPageIndex(&sheet.m_DevicePage));
        active = sheet.ActivePageCode();
        return Cancel(sheet);
    });
    EXPECT_EQ(active, kPageFft);
    // Exactly one box: neither the return to the FFT page nor the Cancel afterwards repeats the
    // check.
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(ProcessingSettingsSheetTest, DefaultsResetOnlyTheActivePagesRecord) {
    // The threshold, FFT limit and FFT size differ from their defaults (25, 100 and 8192), so a
    // reset of the wrong record would show.
    RecordsOf(*frame).m_Trigger.Threshold = 60.0f;
    RecordsOf(*frame).m_Trigger.bPromptUserToAccept = 1;
    RecordsOf(*frame).m_RunControl.LimitFFT = 7;
    RecordsOf(*frame).m_FftSettings.FFTsize = 1024;
    Run(kPageTriggering, [](Sheet& sheet) {
        Press(sheet, COptionsMain::kDefaultsId);
        return Ok(sheet);
    });
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.Threshold, 25.0f);
    // The prompt flag is in the trigger record too, but Defaults on that page must leave it as
    // set.
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.bPromptUserToAccept, 1);
    EXPECT_EQ(RecordsOf(*frame).m_RunControl.LimitFFT, 7);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 1024);

    Run(kPageRunControl, [](Sheet& sheet) {
        Press(sheet, COptionsMain::kDefaultsId);
        return Ok(sheet);
    });
    EXPECT_EQ(RecordsOf(*frame).m_RunControl.LimitFFT, 100);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 1024);

    std::string shownSize;
    Run(kPageFft, [&](Sheet& sheet) {
        Press(sheet, COptionsMain::kDefaultsId);
        // Read after Defaults but before OK, to show that the page's controls are refilled at
        // once.
        shownSize = platform::GetControlText(sheet.m_SettingsPage, CSettingsDlg::kFftSize);
        return Ok(sheet);
    });
    EXPECT_EQ(shownSize, "8192");
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 8192);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.OverlapPercent, 75);
}

TEST_F(ProcessingSettingsSheetTest, HelpOpensTheActivePagesTopicAndTheButtonsSitLeftOfCancel) {
    RecordingHelp help;
    QRect helpRect, defaultsRect, ok;
    Run(kPageDevice, [&](Sheet& sheet) {
        Press(sheet, COptionsMain::kHelpId);
        sheet.SetActivePage(&sheet.m_SettingsPage);
        Press(sheet, COptionsMain::kHelpId);
        // Geometry is taken inside the callback, while the sheet is still open and laid out.
        helpRect = platform::FindControl(&sheet, COptionsMain::kHelpId)->geometry();
        defaultsRect = platform::FindControl(&sheet, COptionsMain::kDefaultsId)->geometry();
        ok = sheet.OkButton()->geometry();
        return Cancel(sheet);
    });
    EXPECT_EQ(help.topics, (std::vector<int>{410, 240}));
    EXPECT_EQ(helpRect, QRect(10, ok.top(), 80, ok.height()));
    // Help spans x 10 to 90, and a gap of 10 puts Defaults at 100. Both take their top and height
    // from the OK button, so they stay in its row.
    EXPECT_EQ(defaultsRect, QRect(100, ok.top(), 80, ok.height()));
}

TEST_F(ProcessingSettingsSheetTest, IndependenceAddsAndRemovesTheRightChannelPagesAtOnce) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 0;
    std::vector<int> counts;
    std::vector<std::string> captions;
    Run(kPageFft, [&](Sheet& sheet) {
        counts.push_back(sheet.GetPageCount());
        Press(sheet.m_SettingsPage, CSettingsDlg::kIndependent);
        counts.push_back(sheet.GetPageCount());
        for (int i = 0; i < sheet.GetPageCount(); ++i) captions.push_back(sheet.GetPageCaption(i));
        // Inserting the two pages must not move the user off the page where the box was ticked.
        EXPECT_EQ(sheet.ActivePageCode(), kPageFft);
        // Mono leaves no right channel, so its pages go and independence is switched off with
        // them, as the stored record confirms after OK.
        Press(sheet.m_SettingsPage, CSettingsDlg::kMono);
        counts.push_back(sheet.GetPageCount());
        // Only these two captions are read again, because they lose their "- Left" suffix; the
        // expected list therefore holds eight captions plus two.
        captions.push_back(sheet.GetPageCaption(1));
        captions.push_back(sheet.GetPageCaption(2));
        return Ok(sheet);
    });
    EXPECT_EQ(counts, (std::vector<int>{6, 8, 6}));
    EXPECT_EQ(captions, (std::vector<std::string>{"FFT Settings", "Scaling - Left", "Scaling - Right",
                                                  "Calibration - Left", "Calibration - Right", "Triggering",
                                                  "Run Control", "I/O Device", "Scaling", "Calibration"}));
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.NumChannels, 1);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration, 0);
}

TEST_F(ProcessingSettingsSheetTest, ModuleGainSetsBothCalibrationRangesOnOk) {
    // The script must offer the module before the ports are created, or there would be no such
    // input for the sheet to work with.
    ports.script.daq = true;
    frame->CreateSoundPorts();
    ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
    Run(kPageDevice, [](Sheet& sheet) {
        platform::SelectDropListData(sheet.m_DevicePage, CDeviceDlg::kRangeList, 16);
        return Ok(sheet);
    });
    EXPECT_EQ(RecordsOf(*frame).m_Device.DaqInput.DAQ_InputGain, 16);
    // The range is the 10 of gain 1 divided by the gain: 10 / 16 = 0.625, and both channels get
    // it.
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_Calibration[0].DAQVoltageRange, 0.625f);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_Calibration[1].DAQVoltageRange, 0.625f);
}

TEST_F(ProcessingSettingsSheetTest, ARunStoppedForTheSheetStaysStoppedAfterCancel) {
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    bool runningInSheet = true;
    Run(-1, [&](Sheet& sheet) {
        // Sampled while the sheet is open, which shows that the run is stopped before the user can
        // edit anything, not when the sheet closes.
        runningInSheet = RecordsOf(*frame).m_Run.m_bRunning != 0;
        return Cancel(sheet);
    });
    EXPECT_FALSE(runningInSheet);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
}

TEST_F(ProcessingSettingsSheetTest, AnOpenRecordingKeepsTheRangeItsCalibrationWasMeasuredAt) {
    ports.script.daq = true;
    frame->CreateSoundPorts();
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    // In the first two modes the open recording decides: its stored 0.625 means gain 16, since 10
    // / 0.625 = 16, and the frame's range stays at 0.5. In real-time mode the recording is
    // ignored, so gain 1 stays and the range is recomputed as 10 / 1.
    const struct {
        int16_t mode;
        uint16_t gain;
        float range;
    } rows[] = {{kModePostProcess, 16, 0.5f}, {kModeRecorder, 16, 0.5f}, {kModeRealTime, 1, 10.0f}};
    for (const auto& row : rows) {
        TWaveFile wave(1000, format, dir.Path().string());
        CalibrationSettings stored{};
        stored.DAQVoltageRange = 0.625f;  // measured at gain 16
        wave.SetChannelCalibrations(stored, stored);
        RecordsOf(*frame).m_pWaveFile = &wave;
        RecordsOf(*frame).m_OperatingMode = row.mode;
        // Set anew for each row, because the row before may have left 16 here.
        RecordsOf(*frame).m_Device.DaqInput.DAQ_InputGain = 1;
        // 0.5 matches neither the recording's 0.625 nor the 10 of gain 1, so any recomputed or
        // copied range would be noticed.
        for (CalibrationSettings& c : RecordsOf(*frame).m_Calibration) c.DAQVoltageRange = 0.5f;
        Run(-1, Ok);
        // The recording is local to this pass of the loop; the frame must let go of it before it
        // is destroyed.
        RecordsOf(*frame).m_pWaveFile = nullptr;
        EXPECT_EQ(RecordsOf(*frame).m_Device.DaqInput.DAQ_InputGain, row.gain) << row.mode;
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_Calibration[0].DAQVoltageRange, row.range) << row.mode;
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_Calibration[1].DAQVoltageRange, row.range) << row.mode;
    }
}
