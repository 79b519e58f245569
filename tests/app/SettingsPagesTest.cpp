// The FFT Settings and I/O Device pages on their own, over scripted sound devices: what they
// show for a record, what OK stores and what it refuses.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <string>

#include "analysis/CSmoothingParametersDlg.h"
#include "analysis/OperatingMode.h"
#include "app/CDeviceDlg.h"
#include "app/CSettingsDlg.h"
#include "app/ScriptedDialogs.h"
#include "app/ScriptedModuleLink.h"
#include "audio/ScriptedSoundPorts.h"
#include "audio/TDaqDevice.h"
#include "devicelink/client/DaqInputSettings.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

// A missing control counts as hidden, so EXPECT_FALSE(Hidden(...)) also proves that the control
// exists, while EXPECT_TRUE does not. isHidden() is asked instead of isVisible() because these
// tests never show the page, and a child of an unshown page is not visible even when nothing has
// hidden it.
bool Hidden(const QWidget& page, int id) {
    const QWidget* control = platform::FindControl(&page, id);
    return control == nullptr || control->isHidden();
}
// A missing control counts as disabled, so only a true result proves that the control is there.
bool Enabled(const QWidget& page, int id) {
    const QWidget* control = platform::FindControl(&page, id);
    return control != nullptr && control->isEnabled();
}
// Gives -1 when there is no such list, which keeps a missing control apart from a list that is
// there but empty (0).
int Count(const QWidget& page, int id) {
    auto* list = platform::FindControl<QComboBox>(&page, id);
    return list ? list->count() : -1;
}
// The ASSERT leaves only this helper when the button is missing; the calling test goes on. click()
// does nothing on a disabled button, so a click meant to have an effect needs the button enabled.
void Click(QWidget& page, int id) {
    auto* button = platform::FindControl<QAbstractButton>(&page, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// The pages get pointers to fft and device, so a test changes these records before it makes a page
// and reads them again after SaveControls(). gtest makes a new fixture for each test, so script
// changes and collected boxes do not carry over.
class SettingsPagesTest : public ::testing::Test {
protected:
    SettingsPagesTest() {
        testing_support::QtTestApp();
        // The arguments are sampling rate, channels, bytes per sample and the float flag: here 48
        // kHz, mono, 16-bit integers.
        fft.Format.Set(48000, 1, 2, false);
        fft.FFTsize = 8192;
        fft.DecimationRatio = 1;
        fft.AverageBlocks = 4;
    }
    // Its script sets what the pages find: the device counts, the named driver entries, whether a
    // format is supported and whether the device is the module. A test changes the script before
    // the page reads it, and the untouched script offers three wave-audio inputs.
    scripted::ScriptedSoundPortFactory ports;
    testing_support::ScriptedMessageBoxPresenter boxes;
    FftSettings fft;
    DeviceSettings device;
};

using K = CSettingsDlg;
using D = CDeviceDlg;

}  // namespace

TEST_F(SettingsPagesTest, FftPageShowsTheRecordAndItsReadOuts) {
    // Higher than the 100 that the speed control is expected to show below, so the page must limit
    // the displayed value.
    fft.AverageBlocks = 120;
    CSettingsDlg page(kModeRealTime, false, &fft, &device);
    page.EnsureInitialised();
    page.OnSetActive();
    EXPECT_EQ(Count(page, K::kRate), 20);  // the scripted device takes every rate
    EXPECT_EQ(platform::GetControlText(page, K::kRate), "48000");
    // The rate divided by the FFT size: 48000 / 8192 = 5.859 Hz.
    EXPECT_EQ(platform::GetControlText(page, K::kLineResolution), "5.859 Hz");
    // Half the decimated rate, here 48000 / 1 / 2.
    EXPECT_EQ(platform::GetControlText(page, K::kFrequencyLimit), "24000.000 Hz");
    // The time one FFT block spans: 8192 / 48000 s = 170.67 ms.
    EXPECT_EQ(platform::GetControlText(page, K::kTimeResolution), "170.67 (msecs)");
    EXPECT_EQ(platform::GetControlText(page, K::kSpeedBlocks), "100");
    EXPECT_FALSE(Enabled(page, K::kOverlap));  // Post Process mode only
    EXPECT_FALSE(Enabled(page, K::kLowPass));  // decimation 1
    // Changing the text is enough for the page to refresh its dependent controls and read-outs; no
    // button is pressed and nothing is saved.
    platform::SetControlText(page, K::kDecimation, "2");
    EXPECT_TRUE(Enabled(page, K::kLowPass));
    // The limit follows the decimated rate: 48000 / 2 / 2 = 12000 Hz.
    EXPECT_EQ(platform::GetControlText(page, K::kFrequencyLimit), "12000.000 Hz");
    // Mono: the channel-processing list, the right window and the delay are off.
    EXPECT_FALSE(Enabled(page, K::kChannelProcessing));
    EXPECT_FALSE(Enabled(page, K::kDelayTime));
    EXPECT_TRUE(Hidden(page, K::kWindowRight));
}

// Loading a page must show the record as it is, while a click on Mono or Stereo applies that
// button's own defaults. The test loads a stereo record with unusual values, then clicks through
// both buttons and watches the independence handler.
TEST_F(SettingsPagesTest, StereoSelectsBothChannelsAndMonoClearsIndependence) {
    fft.Format.Set(48000, 2, 2, false);
    fft.ChannelProcessing = 6;
    fft.IndependentScalingAndCalibration = 1;
    // Collects each call of the handler in order, so a repeated or needless call shows as an extra
    // element.
    std::vector<bool> told;
    CSettingsDlg page(kModeRealTime, false, &fft, &device);
    page.SetIndependenceHandler([&](bool independent) { told.push_back(independent); });
    page.EnsureInitialised();
    EXPECT_EQ(platform::GetDropListSelection(page, K::kChannelProcessing), 6);  // the record's, on load
    EXPECT_FALSE(Hidden(page, K::kWindowRight));
    // The width with both window lists on show, kept as the base for the wider mono layout.
    const int narrow = platform::FindControl(&page, K::kWindowLeft)->width();
    EXPECT_LT(narrow, 160);
    // Loading the checked box from the record is not a user's change, so the handler has not been
    // called yet.
    EXPECT_TRUE(told.empty());

    // Mono leaves nothing to process between channels or scale separately: the processing choice
    // goes to 0, the independence check is cleared and the handler hears of it once.
    Click(page, K::kMono);
    EXPECT_EQ(platform::GetDropListSelection(page, K::kChannelProcessing), 0);
    EXPECT_FALSE(Enabled(page, K::kChannelProcessing));
    EXPECT_FALSE(platform::IsControlChecked(page, K::kIndependent));
    EXPECT_EQ(told, std::vector<bool>{false});
    EXPECT_TRUE(Hidden(page, K::kWindowRight));
    // With the right list hidden, the left one grows by 96 pixels into the freed room.
    EXPECT_EQ(platform::FindControl(&page, K::kWindowLeft)->width(), narrow + 96);
    // The advanced button spans the shown list.
    EXPECT_EQ(platform::FindControl(&page, K::kAdvanced)->width(), narrow + 96);

    // Puts in a value that is neither Mono's 0 nor Stereo's 2, so the 2 expected next can come
    // only from the click on Stereo.
    platform::SelectDropListData(page, K::kChannelProcessing, 10);
    Click(page, K::kStereo);
    EXPECT_EQ(platform::GetDropListSelection(page, K::kChannelProcessing), 2);
    EXPECT_TRUE(Enabled(page, K::kChannelProcessing));
    Click(page, K::kIndependent);
    // The click on Stereo added no entry; only the click on the independence box reported true.
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_EQ(fft.IndependentScalingAndCalibration, 1);
}

// Two kinds of bad input are treated differently. Decimation and delay out of range make
// SaveControls() return false with an error box, while an overlap that is too large is cut to the
// limit and saved.
TEST_F(SettingsPagesTest, FftPageSavesTheFormatAndRefusesOutOfRangeValues) {
    fft.Format.Set(48000, 1, 4, false);  // 32 bits: no bit button
    CSettingsDlg page(kModeRealTime, false, &fft, &device);
    page.EnsureInitialised();
    // The page has buttons for 8, 16 and 24 bits only, so a 4-byte format leaves all three
    // unchecked.
    for (int id : {K::kBits8, K::kBits16, K::kBits24}) EXPECT_FALSE(platform::IsControlChecked(page, id));
    platform::SelectDropListData(page, K::kRate, 96000);
    platform::SelectDropListData(page, K::kFftSize, 1024);
    // This value stays in place through the refused saves and ends up as 99 in the record.
    platform::SetControlText(page, K::kOverlap, "150");
    const struct {
        const char *decimation, *delay, *message;
    } rows[] = {
        {"0", "1", "The Decimation Ratio must be between 1 and 50"},
        {"51", "1", "The Decimation Ratio must be between 1 and 50"},
        {"50", "1000.5", "The Delay Time must be between 0 and 1000 milliseconds"},
        {"50", "-1", "The Delay Time must be between 0 and 1000 milliseconds"},
    };
    // Each row has one bad value, so the message names the control at fault. The rows also mark
    // the edges: a decimation of 50 gets through to the delay check while 51 does not, and a delay
    // of 1000.5 is just past the limit of 1000.
    for (const auto& row : rows) {
        // Without this the boxes of earlier rows would add up and the count of one would fail from
        // the second row on.
        boxes.Clear();
        platform::SetControlText(page, K::kDecimation, row.decimation);
        platform::SetControlText(page, K::kDelayTime, row.delay);
        EXPECT_FALSE(page.SaveControls()) << row.decimation << " " << row.delay;
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, row.message);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    }
    // Both values are now in range on the same page, which shows that a refused save leaves the
    // page usable for another try.
    platform::SetControlText(page, K::kDecimation, "3");
    platform::SetControlText(page, K::kDelayTime, "2.5");
    EXPECT_TRUE(page.SaveControls());
    EXPECT_EQ(fft.Format.SamplingRate, 96000u);
    EXPECT_EQ(fft.Format.BytesPerSample, 2);  // a 32-bit format saves as 16 bits
    EXPECT_EQ(fft.FFTsize, 1024);
    EXPECT_EQ(fft.DecimationRatio, 3);
    EXPECT_EQ(fft.OverlapPercent, 99);
    EXPECT_FLOAT_EQ(fft.DelayTimeMsec, 2.5f);
    // A typed rate is taken as typed.
    platform::FindControl<QComboBox>(&page, K::kRate)->setEditText("7000");
    EXPECT_TRUE(page.SaveControls());
    EXPECT_EQ(fft.Format.SamplingRate, 7000u);
}

// The format belongs to the open file here, so the page must show it without letting it be
// changed. The lock needs both the file flag and a mode other than Real Time, and the second page
// checks the other side of that condition.
TEST_F(SettingsPagesTest, AnOpenFileLocksTheFormatOutsideRealTime) {
    fft.Format.Set(44100, 2, 3, false);
    CSettingsDlg page(kModePostProcess, true, &fft, &device);
    page.EnsureInitialised();
    EXPECT_TRUE(page.IsFormatLocked());
    // A locked page lists only the file's own rate, not the rates the device would take.
    EXPECT_EQ(Count(page, K::kRate), 1);
    EXPECT_EQ(platform::GetControlText(page, K::kRate), "44100");
    for (int id : {K::kRate, K::kBits8, K::kBits16, K::kBits24, K::kMono, K::kStereo})
        EXPECT_FALSE(Enabled(page, id)) << id;
    // A program can check a button even when it is disabled. This shows that SaveControls() itself
    // leaves a locked format alone and does not rely on the controls being disabled: the 3 bytes
    // per sample stay.
    platform::SetControlChecked(page, K::kBits8, true);
    EXPECT_TRUE(page.SaveControls());
    EXPECT_EQ(fft.Format.BytesPerSample, 3);
    EXPECT_EQ(fft.Format.SamplingRate, 44100u);
    // In Real Time mode the same file does not lock it.
    CSettingsDlg live(kModeRealTime, true, &fft, &device);
    live.EnsureInitialised();
    EXPECT_FALSE(live.IsFormatLocked());
}

// With no rate supported the list is empty, so there is no selection to save. SaveControls() must
// then succeed and leave the rate in the record as it was, not store a zero.
TEST_F(SettingsPagesTest, RateListKeepsTheRecordsRateWhenTheDeviceTakesNone) {
    ports.script.formatSupported = false;
    fft.Format.Set(22050, 1, 2, false);
    CSettingsDlg page(kModeRealTime, false, &fft, &device);
    page.EnsureInitialised();
    EXPECT_EQ(Count(page, K::kRate), 0);
    EXPECT_TRUE(page.SaveControls());
    EXPECT_EQ(fft.Format.SamplingRate, 22050u);
}

// The rows are traced as follows. With three devices, a stored 2 is selected. A stored 7 is not
// there, so the first device is shown but the record keeps 7. With a single device, the first is
// shown and the record is changed to 0 as well, although nothing has been saved.
TEST_F(SettingsPagesTest, DeviceListsSelectTheStoredDeviceOrTheFirst) {
    const struct { int devices, stored, selected, storedAfter; } rows[] = {{3, 2, 2, 2}, {3, 7, 0, 7}, {1, 2, 0, 0}};
    for (const auto& row : rows) {
        ports.script.waveInputDevices = row.devices;
        device.InputDeviceIndex = row.stored;
        CDeviceDlg page(kModeRealTime, false, &device, nullptr, "/tmp");
        page.EnsureInitialised();
        EXPECT_EQ(Count(page, D::kInputList), row.devices);
        EXPECT_EQ(platform::GetDropListSelection(page, D::kInputList), row.selected) << row.stored;
        EXPECT_EQ(device.InputDeviceIndex, row.storedAfter) << row.stored;
    }
}

// Follows one page through a change of driver and back. The driver button works on the record at
// once, the lists are filled again from the new driver's entries, and the device selected before
// is found again by its name.
TEST_F(SettingsPagesTest, SwitchingDriverKeepsTheDeviceOfTheSameName) {
    // Entry takes a name, the number of inputs and the number of outputs; the third entry can
    // therefore be an output only.
    ports.script.entries = {scripted::Entry("jack", 2, 2), scripted::Entry("in1", 2, 2), scripted::Entry("out", 0, 2)};
    device.InputDeviceIndex = 1;
    CDeviceDlg page(kModeRealTime, false, &device, nullptr, "/tmp");
    page.EnsureInitialised();
    EXPECT_EQ(platform::GetControlText(page, D::kInputList), "in1");
    EXPECT_FALSE(Hidden(page, D::kInputMixer));
    Click(page, D::kDriverCallbackButton);
    // The mode is in the record right after the click, before any SaveControls().
    EXPECT_EQ(device.SoundCardDriverMode, kDriverCallback);
    EXPECT_EQ(Count(page, D::kInputList), 2);  // "out" has no inputs
    EXPECT_EQ(Count(page, D::kOutputList), 3);
    EXPECT_EQ(platform::GetControlText(page, D::kInputList), "in1");
    EXPECT_TRUE(Hidden(page, D::kInputMixer));
    EXPECT_TRUE(Hidden(page, D::kOutputMixer));
    // Input and output of different drivers are refused and the page stays.
    platform::SelectDropListData(page, D::kOutputList, 2);
    // The input is still entry 1 and the output is now entry 2, so the pair is refused.
    EXPECT_FALSE(page.SaveControls());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              "You must select the same physical sound card for both Input and Output. This is a JACK requirement.");
    // Entry 1 on both sides is one card, so the same page can now be saved.
    platform::SelectDropListData(page, D::kOutputList, 1);
    EXPECT_TRUE(page.SaveControls());
    EXPECT_EQ(device.InputDeviceIndex, 1);
    EXPECT_EQ(device.OutputDeviceIndex, 1);
    // Defaults: back to wave-audio with its devices.
    page.ResetDriverKind();
    EXPECT_EQ(device.SoundCardDriverMode, kDriverWaveAudio);
    EXPECT_TRUE(platform::IsControlChecked(page, D::kDriverWaveButton));
    // Three again, the wave-audio inputs, in place of the two entries that had inputs under the
    // callback driver.
    EXPECT_EQ(Count(page, D::kInputList), 3);
}

// Hidden module controls still carry the record's values in and out. If loading or saving skipped
// them while another device is selected, the module's settings would be lost or go stale.
TEST_F(SettingsPagesTest, ModuleControlsShowOnlyForTheModuleButAreAlwaysSaved) {
    // The values are the input gain, then the left and right IEPE flags.
    device.DaqInput = {4, 0, 1};
    device.DAQ_PowerDownFlag = 1;
    {
        CDeviceDlg page(kModeRealTime, false, &device, nullptr, "/tmp");
        page.EnsureInitialised();
        for (int id : {D::kRangeList, D::kRangeLabel, D::kIepeLeft, D::kIepeRight, D::kSerialText, D::kLowPower,
                       D::kMaxOutputText, D::kInputMonitor})
            EXPECT_TRUE(Hidden(page, id)) << id;
        // The list is hidden, yet it was loaded with the gain from the record.
        EXPECT_EQ(platform::GetDropListSelection(page, D::kRangeList), 4);
        platform::SetControlChecked(page, D::kIepeLeft, true);
        platform::SetControlChecked(page, D::kLowPower, false);
        platform::SelectDropListData(page, D::kRangeList, 64);
        EXPECT_TRUE(page.SaveControls());
        EXPECT_EQ(device.DaqInput.DAQ_InputGain, 64);
        EXPECT_EQ(device.DaqInput.DAQ_IEPE_Left, 1);
        // This box was not touched, so the 1 loaded from the record comes back unchanged.
        EXPECT_EQ(device.DaqInput.DAQ_IEPE_Right, 1);
        EXPECT_EQ(device.DAQ_PowerDownFlag, 0);
    }
    // Makes the scripted device count as the module. The first page has gone by now, and a new
    // page is needed to find the change.
    ports.script.daq = true;
    CDeviceDlg page(kModeRealTime, false, &device, nullptr, "/tmp");
    page.EnsureInitialised();
    for (int id :
         {D::kRangeList, D::kRangeLabel, D::kIepeLeft, D::kIepeRight, D::kSerialText, D::kLowPower, D::kMaxOutputText})
        EXPECT_FALSE(Hidden(page, id)) << id;
    EXPECT_TRUE(Hidden(page, D::kInputMixer));
    EXPECT_TRUE(Hidden(page, D::kInputMonitor));  // wave-audio: no live monitoring
    EXPECT_EQ(platform::GetControlText(page, D::kNoteText),
              "JACK driver mode is recommended for best performance with the Tormelin-200 hardware");
}

TEST_F(SettingsPagesTest, LiveMonitoringShowsOnlyForACallbackOutputThatIsTheModule) {
    // The fourth argument marks an entry as the module, so entry 0 is an ordinary card and entry 1
    // the module.
    ports.script.entries = {scripted::Entry("card", 2, 2), scripted::Entry("module", 2, 2, true)};
    device.SoundCardDriverMode = kDriverCallback;
    const struct {
        int output;
        bool shown;
    } rows[] = {{0, false}, {1, true}};
    for (const auto& row : rows) {
        // Input and output move together, so each row describes one physical card.
        device.InputDeviceIndex = row.output;
        device.OutputDeviceIndex = row.output;
        CDeviceDlg page(kModeRealTime, false, &device, nullptr, "/tmp");
        page.EnsureInitialised();
        EXPECT_EQ(!Hidden(page, D::kInputMonitor), row.shown) << row.output;
        EXPECT_EQ(!Hidden(page, D::kMaxOutputText), row.shown) << row.output;
        // The context menu: the module check only for the module, the debug file for the driver.
        EXPECT_EQ(page.ContextMenuItems().size(), row.shown ? 2u : 1u);
    }
}

// The gain is refused only when a file is open and the mode is not Real Time. The rows cover both
// file modes, then lift one condition at a time.
TEST_F(SettingsPagesTest, AFileOpenOutsideRealTimeKeepsTheModulesGain) {
    device.DaqInput.DAQ_InputGain = 1;
    const struct {
        int16_t mode;
        bool file, accepted;
    } rows[] = {{kModePostProcess, true, false},
                {kModeRecorder, true, false},
                {kModeRealTime, true, true},
                {kModePostProcess, false, true}};
    for (const auto& row : rows) {
        boxes.Clear();
        // A new copy for each row keeps an accepted gain of 16 from becoming the starting value of
        // the next row.
        DeviceSettings copy = device;
        CDeviceDlg page(row.mode, row.file, &copy, nullptr, "/tmp");
        page.EnsureInitialised();
        platform::SelectDropListData(page, D::kRangeList, 16);
        EXPECT_EQ(page.SaveControls(), row.accepted) << row.mode;
        EXPECT_EQ(copy.DaqInput.DAQ_InputGain, row.accepted ? 16 : 1) << row.mode;
        // A refused save also puts the list back to the stored gain, so the page does not go on
        // showing 16 for a setting that stayed at 1.
        EXPECT_EQ(platform::GetDropListSelection(page, D::kRangeList), row.accepted ? 16 : 1) << row.mode;
        ASSERT_EQ(boxes.Count(), row.accepted ? 0u : 1u);
        if (!row.accepted) {
            EXPECT_EQ(boxes.Texts()[0],
                      "A wave file is currently open - you cannot change the Tormelin-200 input gain within the "
                      "file.  Please close the file and then change the gain.");
        }
    }
}

// A device change is handled in two steps: OnDeviceChange() only marks it as pending, and
// OnDeviceChangeTimer() reads the devices again. The test calls the timer's handler itself, so it
// does not wait for real time to pass.
TEST_F(SettingsPagesTest, ADeviceChangeRefreshesBothListsOnceItSettles) {
    CDeviceDlg page(kModeRealTime, false, &device, nullptr, "/tmp");
    page.EnsureInitialised();
    EXPECT_EQ(Count(page, D::kInputList), 3);
    ports.script.waveInputDevices = 5;
    ports.script.waveOutputDevices = 4;
    page.OnDeviceChange();
    EXPECT_TRUE(page.IsDeviceChangePending());
    // The script already offers five inputs, but the list keeps its old content until the timer
    // step.
    EXPECT_EQ(Count(page, D::kInputList), 3);
    page.OnDeviceChangeTimer();
    EXPECT_FALSE(page.IsDeviceChangePending());
    EXPECT_EQ(Count(page, D::kInputList), 5);
    EXPECT_EQ(Count(page, D::kOutputList), 4);
}

// The control test needs the module as the selected input, even when an open TDaqDevice is passed
// in. The first page shows the refusal, the second the successful run and the settings it leaves
// in the module.
TEST_F(SettingsPagesTest, ControlTestChangesTheModuleAndLeavesItInThePagesSettings) {
    // Declared before daq, so it is destroyed after it and the link outlives the device that uses
    // it.
    ScriptedModuleLink module;
    // The number that the page and the result box are expected to show as the serial number.
    module.registers[4] = 20417;
    TDaqDevice daq;
    daq.Open();
    ASSERT_TRUE(daq.IsOpen());
    device.DaqInput = {16, 0, 1};
    {
        CDeviceDlg page(kModeRealTime, false, &device, &daq, "/tmp");
        page.EnsureInitialised();
        page.RunDaqControlTest();  // not the module
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "The Tormelin-200 must be the selected input device");
    }
    boxes.Clear();
    ports.script.daq = true;
    CDeviceDlg page(kModeRealTime, false, &device, &daq, "/tmp");
    page.EnsureInitialised();
    EXPECT_EQ(platform::GetControlText(page, D::kSerialText), "Tormelin-200 Serial Number: 20417");
    page.RunDaqControlTest();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "The Tormelin-200 control test was successful.\n\nSerial Number: 20417");
    // After the test the module must hold the configuration for the page's own settings, gain 16
    // with only the right IEPE on, and not some state the test passed through.
    EXPECT_EQ(module.configWord, devicelink::ConfigWordForSettings(0, {16, 0, 1}));
}

TEST_F(SettingsPagesTest, AdvancedSettingsEditsTheCopysWindowParameters) {
    testing_support::ScriptedDialogs dialogs;
    // The answer has to be queued before the click, because the dialog runs and ends inside
    // Click(). The lambda plays the user on the open dialog and returns the dialog's result.
    dialogs.Queue([](QDialog& dialog) {
        platform::SetControlText(dialog, CSmoothingParametersDlg::kKaiserAlphaId, "7.5");
        auto* ok = platform::FindControl<QAbstractButton>(&dialog, CSmoothingParametersDlg::kOkId);
        ok->click();
        return dialog.result();
    });
    CSettingsDlg page(kModeRealTime, false, &fft, &device);
    page.EnsureInitialised();
    Click(page, K::kAdvanced);
    EXPECT_EQ(dialogs.titles.size(), 1u);
    // The value is in the record passed to the page as soon as the dialog ends with OK;
    // SaveControls() is not called here.
    EXPECT_FLOAT_EQ(fft.KaiserWindowAlpha, 7.5f);
}
