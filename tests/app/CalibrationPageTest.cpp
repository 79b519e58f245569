// The Calibration page through its controls, on a frame whose folders lie in a test folder:
// calibration files loaded and saved through its buttons, a reference measured live on the
// test .asoundrc's devices and from a wave file, a sensor's calibration read (or the lack of a
// sensor told), the independent page and the leave-page check.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CCalibrationDlg.h"
#include "analysis/CalibrationFile.h"
#include "analysis/CalibrationPageModel.h"
#include "app/FrameFixture.h"
#include "audio/AlsaDeviceNumbers.h"
#include "audio/SystemSoundDeviceList.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/RunProgram.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestAlsaDevices.h"

namespace {

using Id = CalibrationPageIds;
using platform::PcmDirection;

// Keeps the records the page works on in the fixture itself: `pair`, `fft` and `device` are
// copies, handed to the page by pointer, while the folders and the operating mode stay in the
// frame. Tests set up the records, call Open, work the controls and then read the records back.
class CalibrationPageTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        testing_support::UseTestAlsaDevices();
        // Installed before the frame is built, so whatever the frame asks about sound devices goes
        // to this list; the list it replaces is kept for TearDown.
        m_PreviousDevices = SetSoundDeviceList(&devices);
        frame = std::make_unique<CMainFrame>();
        // A plain byte copy, so the tests can compare whole records with memcmp. Both channels are
        // then switched on, whatever the frame's own records say.
        std::memcpy(pair, RecordsOf(*frame).m_Calibration, sizeof pair);
        pair[0].IsEnabled = 1;
        pair[1].IsEnabled = 1;
        fft = RecordsOf(*frame).m_FftSettings;
        // 48000 Hz, 16-bit stereo: the form in which WriteReference writes its samples.
        fft.Format = TWaveFormat(48000, 2, 2);
        device = RecordsOf(*frame).m_Device;
        device.InputDeviceIndex = alsa_test::DeviceNumber(PcmDirection::Capture, "virt_in");
        std::filesystem::create_directories(dir.File("cal"));
        SetFolder(RecordsOf(*frame).m_WorkingDataPaths, kCalibrationFolder, dir.File("cal"));
        SetFolder(RecordsOf(*frame).m_WorkingDataPaths, kWaveFolder, dir.File("wave"));
    }
    // Undone in reverse order: the page holds a pointer to the frame, so it goes first, and the
    // device list is put back only when no frame is left to use it.
    void TearDown() override {
        page.reset();
        frame.reset();
        SetSoundDeviceList(m_PreviousDevices);
        FrameFixture::TearDown();
    }

    // Each call replaces the page but not the records, so a second page starts from what the first
    // one stored. EnsureInitialised has to run before Click, Type or Text, because the controls do
    // not exist until then.
    CCalibrationDlg& Open(int channel = 0, bool independent = false) {
        page = std::make_unique<CCalibrationDlg>(RecordsOf(*frame).m_OperatingMode, pair, channel, independent, &fft,
                                                 &device);
        page->SetFrame(frame.get());
        page->EnsureInitialised();
        return *page;
    }
    // Qt's click() does nothing on a disabled button but does work on a hidden one, so a test can
    // reach the handler of a button the user does not see.
    void Click(int id) { platform::FindControl<QAbstractButton>(page.get(), id)->click(); }
    void Type(int id, const char* text) { platform::FindControl<QLineEdit>(page.get(), id)->setText(text); }
    std::string Text(int id) const { return platform::GetControlText(*page, id); }
    QWidget* Control(int id) const { return platform::FindControl(page.get(), id); }

    SystemSoundDeviceList devices;
    std::unique_ptr<CMainFrame> frame;
    alignas(4) CalibrationSettings pair[2];
    FftSettings fft;
    DeviceSettings device;
    // Declared after the records and the frame it points to, so it is destroyed before them.
    std::unique_ptr<CCalibrationDlg> page;
    testing_support::ScriptedMessageBoxPresenter boxes;
    // Answers are queued before the click that opens the dialog. With none queued, the dialog
    // counts as cancelled.
    testing_support::ScriptedFileDialogPresenter files;

private:
    SoundDeviceList* m_PreviousDevices = nullptr;
};

TEST_F(CalibrationPageTest, SavesBothChannelsWhereTheUserChoosesAndRemembersTheFolder) {
    Open();
    Type(Id::kNameLeft, "Mic A");
    // The control takes percent and the record holds a fraction: 25 is stored as 0.25.
    Type(Id::kMeasuredLeft, "25");
    std::filesystem::create_directories(dir.File("elsewhere"));
    const std::string path = dir.File("elsewhere/bench.cal");
    files.QueueAnswer(path);
    Click(Id::kSave);
    ASSERT_EQ(files.asked.size(), 1u);
    const platform::FileDialogRequest& asked = files.asked[0].request;
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(asked.title, "Save Calibration File");
    EXPECT_EQ(asked.filter, "Calibration Files (*.cal)");
    EXPECT_EQ(asked.initialName, "*.cal");
    EXPECT_EQ(asked.defaultExtension, "cal");
    EXPECT_EQ(asked.initialFolder, dir.File("cal"));
    EXPECT_TRUE(asked.promptOverwrite);
    // The folder of the chosen file replaces "cal", which the dialog had still opened in.
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_WorkingDataPaths, kCalibrationFolder), dir.File("elsewhere"));

    // Zeroed first, so that every value checked below must have come from the file.
    alignas(4) CalibrationSettings read[2] = {};
    ASSERT_TRUE(LoadCalibrationFile(path.c_str(), &read[0], &read[1], false));
    EXPECT_STREQ(read[0].ChannelName, "Mic A");
    EXPECT_STREQ(read[1].ChannelName, "Right");
    // The unary plus gives the macro a copy of the value and not a reference to the record's
    // field.
    EXPECT_FLOAT_EQ(+read[0].PctFullScale, 0.25f);
    // sqrt(2) / 0.25 is about 5.6569.
    EXPECT_NEAR(+read[0].CalRatio, std::sqrt(2.0) / 0.25, 1e-4);  // the ratio of what was saved
    EXPECT_EQ(boxes.Count(), 0u);

    // A refused value is told, and the file still gets the records as they were stored.
    Type(Id::kLevel, "-1");
    Type(Id::kNameLeft, "Mic B");
    files.QueueAnswer(path);
    Click(Id::kSave);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The Reference Signal Level cannot be less than zero"});
    ASSERT_TRUE(LoadCalibrationFile(path.c_str(), &read[0], &read[1], false));
    EXPECT_FLOAT_EQ(+read[0].RefLevel, -1.0f);
    EXPECT_STREQ(read[0].ChannelName, "Mic A");  // stored after the refusal: not reached

    // A cancelled dialog writes nothing.
    std::filesystem::remove(path);
    // No answer is queued for this click. The file was removed first, so finding it again would
    // mean that something was written.
    Click(Id::kSave);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CalibrationPageTest, TheRightPageOfIndependentCalibrationLoadsOnlyTheRightChannel) {
    alignas(4) CalibrationSettings file[2];
    // The file starts as a copy of the page's own records, switched on like them. The left record
    // is then changed too, so that loading it by mistake would show in the comparison with `left`.
    std::memcpy(file, pair, sizeof file);
    file[0].RefUnits = 8;
    std::strcpy(file[0].ChannelName, "File Left");
    file[1].RefUnits = 2;
    file[1].RefLevel = 94.0f;
    std::strcpy(file[1].LabelLinear, "Pascals rms");
    std::strcpy(file[1].LabelLog, "SPL (dB re 20uPa) rms");
    std::strcpy(file[1].ChannelName, "File Right");
    const std::string path = dir.File("cal/mic.cal");
    ASSERT_TRUE(SaveCalibrationFile(path.c_str(), &file[0], &file[1]));

    const CalibrationSettings left = pair[0];
    Open(1, true);
    files.QueueAnswer(path);
    Click(Id::kLoad);
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_FALSE(files.asked[0].save);
    EXPECT_EQ(files.asked[0].request.title, "Open Calibration File");
    EXPECT_EQ(files.asked[0].request.initialFolder, dir.File("cal"));
    EXPECT_EQ(std::memcmp(&pair[0], &left, sizeof left), 0);
    EXPECT_EQ(+pair[1].RefUnits, 2);
    EXPECT_STREQ(pair[1].ChannelName, "File Right");
    // The page shows the loaded record, switched on and editable.
    EXPECT_TRUE(platform::IsControlChecked(*page, Id::kEnable));
    EXPECT_TRUE(Control(Id::kUnits)->isEnabled());
    // Units code 2, as set in the file, is the entry with this text.
    EXPECT_EQ(Text(Id::kUnits), "SPL dB (in air)");
    EXPECT_EQ(Text(Id::kLevel), "94.0000");
    EXPECT_EQ(Text(Id::kLabelLinear), "Pascals rms");
    EXPECT_EQ(Text(Id::kNameRight), "File Right");
    EXPECT_EQ(boxes.Count(), 0u);

    // A file that has gone is told; the records stay.
    const CalibrationSettings right = pair[1];
    // Nothing ever made this file, so opening it fails after the user has chosen it.
    files.QueueAnswer(dir.File("cal/gone.cal"));
    Click(Id::kLoad);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"Failure opening calibration file: \"" + dir.File("cal/gone.cal") + "\"."});
    EXPECT_EQ(std::memcmp(&pair[1], &right, sizeof right), 0);
}

TEST_F(CalibrationPageTest, ReadingDeviceDataWithoutASensorTellsTheUserAndChangesNothing) {
    Open();
    // The records and the texts are both kept, since a page could change what it shows without
    // storing it, or the other way round.
    const CalibrationSettings before[2] = {pair[0], pair[1]};
    const std::string level = Text(Id::kLevel), units = Text(Id::kUnits), label = Text(Id::kLabelLinear);
    EXPECT_FALSE(Control(Id::kReadDevice)->isVisible());
    // The button is not visible for this device, yet the click still runs its handler and brings
    // up the message.
    Click(Id::kReadDevice);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"The selected input device is neither a digital accelerometer nor a digital ICP "
                                       "interface: it holds no calibration data to read."});
    EXPECT_EQ(std::memcmp(before, pair, sizeof before), 0);
    EXPECT_EQ(Text(Id::kLevel), level);
    EXPECT_EQ(Text(Id::kUnits), units);
    EXPECT_EQ(Text(Id::kLabelLinear), label);
}

TEST_F(CalibrationPageTest, ADigitalAccelerometersOwnDataCalibratesBothChannels) {
    device.InputDeviceIndex = alsa_test::DeviceNumber(PcmDirection::Capture, "sensor");
    Open();
    // isHidden asks about the button's own state, whether or not the page's window is on the
    // screen.
    ASSERT_FALSE(Control(Id::kReadDevice)->isHidden());
    Click(Id::kReadDevice);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Information);
    // rfind from position 0 finds the text only at the very start, so whatever follows this
    // sentence in the message is left open.
    EXPECT_EQ(boxes.Texts()[0].rfind("Velmaro accelerometer calibration data read successfully.", 0), 0u);
    // The page was opened for channel 0 without independent calibration, and the sensor's data
    // must reach both records.
    for (const CalibrationSettings& r : pair) {
        EXPECT_EQ(+r.RefUnits, 3);
        EXPECT_EQ(+r.IsEnabled, 1);
    }
    // About 0.0204 for the left channel; the right one below is twice that, about 0.0408, so
    // swapped channels would be noticed.
    EXPECT_NEAR(+pair[0].PctFullScale, 1.4142135 * 12345 * 9.80665 / 8388608, 1e-6);
    EXPECT_NEAR(+pair[1].PctFullScale, 1.4142135 * 24690 * 9.80665 / 8388608, 1e-6);
    EXPECT_EQ(Text(Id::kUnits), "Acceleration (G)");
    EXPECT_EQ(Text(Id::kLabelLog), "Acceleration (dB re 1G) rms");
}

// INPUT.raw of the test devices: 1 kHz in both channels at the peak fractions given, longer
// than a capture takes (the device is not paced).
void WriteReference(double left, double right) {
    // 572288 frames, nearly 12 seconds at 48000 Hz.
    const uint32_t frames = 48000 + 32768 + 60 * 8192;
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * 2);
    for (uint32_t k = 0; k < frames; ++k) {
        // 1 kHz at 48000 Hz is 48 frames a period, so frame 12 falls on the crest and the peak is
        // really among the samples.
        const double s = std::sin(2.0 * M_PI * 1000.0 * k / 48000.0) * 32767.0;
        // Rounded, not cut: 0.25 * 32767 = 8191.75 becomes 8192, which is exactly a quarter of
        // 32768.
        samples.push_back(int16_t(std::lround(left * s)));
        samples.push_back(int16_t(std::lround(right * s)));
    }
    // Truncated, so nothing of a tone written earlier stays behind the new one.
    std::ofstream out(testing_support::TestAlsaCaptureFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(int16_t)));
}

TEST_F(CalibrationPageTest, MeasuresALiveReferenceAndNotesTheModulesRange) {
    struct Case {
        const char* input;
        float range;  // what DAQVoltageRange becomes at gain code 4
        std::vector<std::string> messages;
    };
    // The test frame has no module to take the gain: the capture says so and goes on.
    const std::vector<std::string> noModule = {
        "Failure setting the Tormelin-200 input gain and IEPE.  Make sure that no other applications are using the "
        "device"};
    // Set for both inputs, so the differing range and message below come from the device alone.
    device.DaqInput.DAQ_InputGain = 4;
    for (const Case& c : {Case{"virt_in", 0.0f, {}}, Case{"module", 2.5f, noModule}}) {
        SCOPED_TRACE(c.input);
        WriteReference(0.25, 0.125);
        device.InputDeviceIndex = alsa_test::DeviceNumber(PcmDirection::Capture, c.input);
        // Off before the page opens, because the click on the check box toggles it and must end
        // with calibration switched on.
        pair[0].IsEnabled = 0;
        Open();
        Click(Id::kEnable);
        // Drops whatever was told before the measurement, the earlier case's messages included.
        boxes.Clear();
        Click(Id::kMeasure);
        EXPECT_EQ(boxes.Texts(), c.messages);
        EXPECT_NEAR(+pair[0].PctFullScale, 0.25, 0.001);
        EXPECT_NEAR(+pair[1].PctFullScale, 0.125, 0.001);
        // The page shows the measured fraction as percent: 0.25 reads as 25.
        EXPECT_NEAR(std::stod(Text(Id::kMeasuredLeft)), 25.0, 0.1);
        EXPECT_NEAR(std::stod(Text(Id::kMeasuredRight)), 12.5, 0.1);
        EXPECT_TRUE(platform::IsControlChecked(*page, Id::kEnable));
        EXPECT_FLOAT_EQ(+pair[0].DAQVoltageRange, c.range);
        EXPECT_NEAR(+pair[0].CalRatio, std::sqrt(2.0) / pair[0].PctFullScale, 1e-3);
        // Both measuring buttons must be usable again once the capture is over.
        EXPECT_TRUE(Control(Id::kMeasure)->isEnabled());
        EXPECT_TRUE(Control(Id::kMeasureWave)->isEnabled());
    }
}

TEST_F(CalibrationPageTest, MeasuresAReferenceRecordedInAWaveFile) {
    ASSERT_STRNE(QUORVEX_SOX, "") << "sox is needed (scripts/setup.sh installs it)";
    std::filesystem::create_directories(dir.File("recordings"));
    const std::string path = dir.File("recordings/calibrator.wav");
    // Three seconds of a 1 kHz sine in both channels, scaled to a peak of 0.1, so the page should
    // show 10 percent.
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_SOX, "-n", "-r", "48000", "-c", "2", "-b", "16", path, "synth", "3",
                                           "sine", "1000", "vol", "0.1"}),
              0);
    Open();
    files.QueueAnswer(path);
    Click(Id::kMeasureWave);
    ASSERT_EQ(files.asked.size(), 1u);
    const platform::FileDialogRequest& asked = files.asked[0].request;
    EXPECT_EQ(asked.title, "Open Wave File");
    EXPECT_EQ(asked.filter, "Wave Files (*.wav)");
    EXPECT_EQ(asked.initialName, "*.wav");
    EXPECT_EQ(asked.defaultExtension, "wav");
    EXPECT_EQ(asked.initialFolder, dir.File("wave"));
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_WorkingDataPaths, kWaveFolder), dir.File("recordings"));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_NEAR(+pair[0].PctFullScale, 0.1, 0.001);
    EXPECT_NEAR(std::stod(Text(Id::kMeasuredRight)), 10.0, 0.1);
    EXPECT_NEAR(+pair[1].CalRatio, std::sqrt(2.0) / pair[1].PctFullScale, 1e-3);
    // `pair` was copied from the frame's records in SetUp, so equality means the range was left
    // alone.
    EXPECT_FLOAT_EQ(+pair[0].DAQVoltageRange, +RecordsOf(*frame).m_Calibration[0].DAQVoltageRange);  // not a live input

    // Cancelled: the typed level still counts, as after a measurement.
    Type(Id::kMeasuredLeft, "40");
    // No answer is queued, so the dialog is cancelled; 40 percent is still stored as 0.4 and
    // written back with four decimals.
    Click(Id::kMeasureWave);
    EXPECT_FLOAT_EQ(+pair[0].PctFullScale, 0.4f);
    EXPECT_EQ(Text(Id::kMeasuredLeft), "40.0000");
    EXPECT_TRUE(Control(Id::kMeasureWave)->isEnabled());
}

TEST_F(CalibrationPageTest, TheControlsFollowMethodChannelAndDefaults) {
    Open();
    // Taken under the external method, as the place the units box must return to.
    const QRect units = Control(Id::kUnits)->geometry();
    Click(Id::kMethodInternal);
    EXPECT_TRUE(Control(Id::kLevel)->isHidden());
    EXPECT_EQ(platform::FindControl<QComboBox>(page.get(), Id::kUnits)->count(), 3);
    // With the level field hidden, the units box moves up by 18 pixels.
    EXPECT_EQ(Control(Id::kUnits)->geometry(), units.translated(0, -18));
    EXPECT_FALSE(Control(Id::kMeasure)->isEnabled());
    Click(Id::kMethodExternal);
    EXPECT_FALSE(Control(Id::kLevel)->isHidden());
    EXPECT_EQ(Control(Id::kUnits)->geometry(), units);

    // Independent calibration of the right channel locks the left channel's fields; shared
    // calibration below opens the right ones to the channel 0 page.
    page->SetChannel(1, true);
    EXPECT_FALSE(Control(Id::kNameLeft)->isEnabled());
    EXPECT_FALSE(Control(Id::kMeasuredLeft)->isEnabled());
    EXPECT_TRUE(Control(Id::kNameRight)->isEnabled());
    EXPECT_TRUE(Control(Id::kMeasuredRight)->isEnabled());
    page->SetChannel(0, false);
    EXPECT_TRUE(Control(Id::kNameRight)->isEnabled());
    EXPECT_TRUE(Control(Id::kMeasuredRight)->isEnabled());

    Type(Id::kLevel, "3.5");
    page->ResetToDefaults();
    EXPECT_EQ(Text(Id::kLevel), "1.0000");
    EXPECT_FALSE(platform::IsControlChecked(*page, Id::kEnable));
    // The defaults switch calibration off, which disables the units, while the channel name stays
    // editable.
    EXPECT_FALSE(Control(Id::kUnits)->isEnabled());
    EXPECT_TRUE(Control(Id::kNameLeft)->isEnabled());
}

TEST_F(CalibrationPageTest, LeavingThePageChecksItUnlessTheSheetIsSettingUp) {
    // A page the sheet never showed has no controls: it stores nothing over the records.
    const CalibrationSettings before[2] = {pair[0], pair[1]};
    // EnsureInitialised is deliberately not called on this page, and changing its channel must
    // work without controls too.
    CCalibrationDlg unseen(RecordsOf(*frame).m_OperatingMode, pair, 0, false, &fft, &device);
    unseen.SetChannel(1, true);
    EXPECT_TRUE(unseen.ValidateAndApply());
    EXPECT_EQ(std::memcmp(before, pair, sizeof before), 0);

    Open();
    Type(Id::kLevel, "-2");
    bool initialising = true;
    // The page gets the flag's address, so changing the local variable below changes what the page
    // sees.
    page->SetSheetInitialisingFlag(&initialising);
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_EQ(boxes.Count(), 0u);
    initialising = false;
    // False keeps the user on the page; the same level of -2 passed silently while the flag was
    // set.
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The Reference Signal Level cannot be less than zero"});
    Type(Id::kLevel, "2");
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_FLOAT_EQ(+pair[0].RefLevel, 2.0f);
}

}  // namespace
