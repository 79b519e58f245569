// The frame's calibration capture and the calibration functions' context: on the test
// .asoundrc's file devices (a synthesised calibrator tone in INPUT.raw), on scripted ports
// that stop delivering while the test moves the clock, and with the module as input over the
// simulated module. Also the sound device lookup as the frame's start-up configuration meets it.
#include <gtest/gtest.h>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CalibrationMeasurement.h"
#include "analysis/CalibrationRatio.h"
#include "app/CalibratorTone.h"
#include "app/FrameFixture.h"
#include "audio/AlsaDeviceNumbers.h"
#include "audio/CSigGen.h"
#include "audio/ScriptedSoundPorts.h"
#include "audio/SystemSoundDeviceList.h"
#include "audio/TDaqDevice.h"
#include "devicelink/LinkTestFixture.h"
#include "devicelink/ModuleCommandCodes.h"
#include "devicelink/client/LinkedTrevlink.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestAlsaDevices.h"
#include "support/TestClock.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveFile.h"

namespace {

using alsa_test::DeviceNumber;
using platform::PcmDirection;

constexpr uint32_t kRate = 48000;
// 48000 + 32768 = 80768 frames. The sum is tied to kRate, so a capture at another rate needs its
// own count.
constexpr uint32_t kCaptured = kRate + 32768;
constexpr const char* kNoData = "The input device delivered no data for 5 seconds; the calibration was not measured.";
constexpr const char* kModuleWriteFailed =
    "Failure setting the Tormelin-200 input gain and IEPE.  Make sure that no other applications are using the "
    "device";

// Fixture for captures from the file devices. Tests create their CMainFrame as a local, so it is
// gone before TearDown puts the previous device list back.
class CalibrationCaptureTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::UseTestAlsaDevices();
        m_Previous = SetSoundDeviceList(&devices);
    }
    void TearDown() override {
        // SetSoundDeviceList holds a pointer to the member devices, so the earlier list has to be
        // back in place before this fixture is destroyed.
        SetSoundDeviceList(m_Previous);
        FrameFixture::TearDown();
    }
    // The input device comes earlier here than in CaptureCalibrationSignal, so that tests can
    // leave out the rest. Device numbers are plain ints, so a swapped input and output would still
    // compile.
    bool Capture(CMainFrame& frame, const TWaveFormat& format, TWaveData* target, int inputDevice,
                 DaqInputSettings daq = {}, bool powerDown = false, int outputDevice = 0, short driverKind = 0) {
        return frame.CaptureCalibrationSignal(format, target, daq, powerDown, inputDevice, outputDevice, driverKind);
    }

    SystemSoundDeviceList devices;
    testing_support::ScriptedMessageBoxPresenter boxes;

private:
    SoundDeviceList* m_Previous = nullptr;
};

TEST_F(CalibrationCaptureTest, RecordsOneSecondAnd32768FramesOfTheCalibratorAtItsLevel) {
    CMainFrame frame;
    for (unsigned bytes : {2u, 3u}) {
        SCOPED_TRACE(bytes);
        const TWaveFormat format(kRate, 2, bytes);
        // The tone is written again on each pass because the device file must match the sample
        // width being captured. The unequal levels, 0.25 left and 0.125 right, would expose
        // swapped channels.
        WriteCalibratorTone(format, 0.25, 0.125);
        TWaveData target;  // 48000 Hz mono 16-bit, no storage: it takes the capture's format
        ASSERT_TRUE(Capture(frame, format, &target, DeviceNumber(PcmDirection::Capture, "virt_in")));
        EXPECT_EQ(target.GetLength(), kCaptured);
        EXPECT_EQ(target.m_FrameCapacity, kCaptured);
        EXPECT_EQ(target.GetChannels(), 2u);
        EXPECT_EQ(target.GetFormat().BytesPerSample, bytes);
        CalibrationSettings left, right;
        MeasureCalibrationLevels(&target, &left, &right);
        // The tolerance is 0.2 percent of the level itself: 0.25 may be off by 0.0005, 0.125 by
        // 0.00025.
        EXPECT_NEAR(left.PctFullScale, 0.25, 0.25 * 0.002);
        EXPECT_NEAR(right.PctFullScale, 0.125, 0.125 * 0.002);
    }
    // A float analyzer format is recorded as the integer samples the device delivers.
    WriteCalibratorTone(TWaveFormat(kRate, 2, 4), 0.5, 0.5);
    TWaveFormat floats;
    // The last argument marks the 4-byte samples as float. The tone file above was written without
    // it, so the request and the device's data differ only in that flag.
    floats.Set(kRate, 2, 4, true);
    TWaveData target;
    ASSERT_TRUE(Capture(frame, floats, &target, 0));
    EXPECT_EQ(target.GetFormat().IsFloat, 0);
    CalibrationSettings left;
    MeasureCalibrationLevels(&target, &left, nullptr);
    EXPECT_NEAR(left.PctFullScale, 0.5, 0.5 * 0.002);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(CalibrationCaptureTest, AnInputThatCannotBeOpenedGivesFalseAndAnEmptyTarget) {
    CMainFrame frame;
    const TWaveFormat format(kRate, 2, 2);
    // The target starts with 1000 frames in it, so the later length of 0 shows that the failed
    // capture emptied it and not that it was empty from the start.
    TWaveData target(1000, format);
    target.m_Length = target.m_Position = 1000;
    // A null target gives false without a message box: the count of 1 checked further down belongs
    // to the failed open alone.
    EXPECT_FALSE(Capture(frame, format, nullptr, 0));

    // The file device cannot open without the file it captures from.
    std::filesystem::remove(testing_support::TestAlsaCaptureFile());
    EXPECT_FALSE(Capture(frame, format, &target, DeviceNumber(PcmDirection::Capture, "virt_in")));
    EXPECT_EQ(target.GetLength(), 0u);
    ASSERT_EQ(boxes.Count(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The rest of the text is left open and printed on failure.
    EXPECT_EQ(boxes.Texts()[0].rfind("Failure opening Sound Card", 0), 0u) << boxes.Texts()[0];

    // The module's input refuses 44100 Hz before anything is opened.
    WriteCalibratorTone(format, 0.25, 0.25);
    // The capture file has just been written again, so its absence cannot be what makes this call
    // fail.
    EXPECT_FALSE(Capture(frame, TWaveFormat(44100, 2, 2), &target, DeviceNumber(PcmDirection::Capture, "module")));
    EXPECT_EQ(target.GetLength(), 0u);
    EXPECT_EQ(boxes.Texts().back(), "Sound Card not present or sampling rate not supported.");
}

TEST_F(CalibrationCaptureTest, TheFramesContextRescalesAMeasuredLevelToTheModulesRangeOnlyForLiveInputFromIt) {
    CMainFrame frame;
    RecordsOf(frame).m_Device.DaqInput.DAQ_InputGain = 4;  // 2.5 V
    struct Case {
        const char* name;
        const char* input;
        int16_t mode;
        bool waveOpen;
        // -1 means no code is given and the frame's stored gain of 4 applies. Any other value here
        // replaces the stored gain for the calculation.
        int gainCode;
        float expected;
    };
    // Expected values are the level times 10 V over the module's range. Gain 4 gives 0.5 * 10 /
    // 2.5 = 2.0, gain 64 gives 0.5 * 10 / 0.15625 = 32. Where the rescaling does not apply, the
    // level stays 0.5.
    const Case cases[] = {
        {"Real Time on the module", "module", kModeRealTime, false, -1, 2.0f},
        {"the gain about to be used", "module", kModeRealTime, false, 64, 0.5f * 10.0f / 0.15625f},
        {"Recorder without a wave", "module", kModeRecorder, false, -1, 2.0f},
        {"Recorder with a wave open", "module", kModeRecorder, true, -1, 0.5f},
        {"Post Process", "module", kModePostProcess, false, -1, 0.5f},
        {"another input", "virt_in", kModeRealTime, false, -1, 0.5f},
    };
    TWaveFile wave(16, TWaveFormat(kRate, 2, 2), dir.Path().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsOf(frame).m_OperatingMode = c.mode;
        RecordsOf(frame).m_pWaveFile = c.waveOpen ? &wave : nullptr;
        RecordsOf(frame).m_Device.InputDeviceIndex = DeviceNumber(PcmDirection::Capture, c.input);
        // A fresh record on each pass, since ComputeCalibrationRatio changes PctFullScale in place
        // and a reused one would carry the previous case's scaling along.
        CalibrationSettings cal;
        cal.CalCreateMode = 0;
        cal.RefType = 0;
        cal.RefUnits = 0;
        cal.RefLevel = 1.0f;
        cal.PctFullScale = 0.5f;
        cal.DAQVoltageRange = 10.0f;
        // No frame is passed in: the mode, open wave, input device and gain set above reach the
        // calculation through the context the frame provides.
        ComputeCalibrationRatio(cal, c.gainCode);
        EXPECT_FLOAT_EQ(cal.PctFullScale, c.expected);
        EXPECT_FLOAT_EQ(cal.DAQVoltageRange, 10.0f);
    }
    // wave is declared after frame and so destroyed before it; the frame must not be left pointing
    // to it.
    RecordsOf(frame).m_pWaveFile = nullptr;
    EXPECT_EQ(GetCalibrationContext()->CalibrationFolder(),
              GetFolder(RecordsOf(frame).m_DataPaths, kCalibrationFolder));
}

TEST_F(CalibrationCaptureTest, StartupConfigurationFindsTheModuleByNameAndKeepsDeviceZeroForAnUnknownOne) {
    std::string startup;
    {
        // This frame serves only to learn the path. Its scope closes before the file is written,
        // because a frame writes its configuration when it ends and would overwrite the test's
        // text.
        CMainFrame first;
        startup = FixedText(RecordsOf(first).m_StartupConfigPath);
    }
    WriteFile(startup,
              "[Device]\r\nSoundCardDriverMode=0\r\nInputDeviceName=tormelin-200\r\n"
              "OutputDeviceName=No Such Card\r\n");
    {
        CMainFrame frame;
        // The file says "tormelin-200" in lower case, so the name is matched without regard to
        // case.
        EXPECT_EQ(RecordsOf(frame).m_Device.InputDeviceIndex, DeviceNumber(PcmDirection::Capture, "module"));
        EXPECT_EQ(RecordsOf(frame).m_Device.OutputDeviceIndex, 0);
    }
    // Written back at the end under the names the devices have.
    const std::string text = ReadAll(startup);
    // The capital T shows that the device's own name was saved and not the spelling read from the
    // file.
    EXPECT_NE(text.find("InputDeviceName=Tormelin-200\r\n"), std::string::npos);
    EXPECT_NE(
        text.find("OutputDeviceName=" + platform::SystemAudioDevices(PcmDirection::Playback)[0].fullName + "\r\n"),
        std::string::npos);
}

// Scripted ports: numbered frames in 256-frame buffers, as many as the script allows.
class ScriptedCaptureTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        // Built here and not as a plain member, so that the base fixture and the Qt application
        // are set up before the frame's constructor runs.
        frame = std::make_unique<CMainFrame>();
    }
    void TearDown() override {
        frame.reset();
        FrameFixture::TearDown();
    }
    // The input is fixed at device 1, which is why the log entries read "in1"; an output of 5
    // appears there as "out5".
    bool Capture(TWaveData& target, int outputDevice = 0, short driverKind = 0) {
        return frame->CaptureCalibrationSignal(TWaveFormat(kRate, 2, 2), &target, {}, false, 1, outputDevice,
                                               driverKind);
    }

    scripted::ScriptedSoundPortFactory factory;
    testing_support::ScriptedMessageBoxPresenter boxes;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ScriptedCaptureTest, AnInputThatStopsDeliveringEndsFiveSecondsAfterItsLastFrame) {
    testing_support::TestClock clock;
    factory.script.pacedCapture = true;
    // The test's clock moves on while the capture waits. The input delivers 40 buffers, 4.9 s
    // later one more (the clock waits for it to arrive), and then no more.
    TWaveData target;
    uint64_t startedAt = 0;
    uint64_t resumedAt = 0;
    uint32_t lengthAtResume = 0;
    // With an interval of 0 the timer fires whenever the event loop gets a turn, so the handler
    // runs inside the blocking Capture call below.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        scripted::ScriptedWaveInput* device = factory.script.lastInput;
        if (!device) return;
        if (startedAt == 0) {
            startedAt = clock.MonotonicMs();
            // 40 buffers of 256 frames are 10240 frames, far short of the 80768 needed, so the
            // capture is left waiting.
            device->Allow(40);
            return;
        }
        // Time stands still until the extra buffer has reached the target. Otherwise the clock
        // could run on before the capture had seen those frames, and the five seconds would not be
        // measured from them.
        if (resumedAt != 0 && target.GetLength() == lengthAtResume) return;
        clock.Advance(100);
        // 4900 ms is just under the limit, so the capture must still be alive here. The one buffer
        // then allowed has to restart the wait.
        if (resumedAt == 0 && clock.MonotonicMs() >= startedAt + 4900) {
            resumedAt = clock.MonotonicMs();
            lengthAtResume = target.GetLength();
            device->Allow(1);
        }
    });
    tick.start(0);
    EXPECT_FALSE(Capture(target));
    tick.stop();
    ASSERT_NE(resumedAt, 0u);
    // Had the wait been counted from the first 40 buffers, the capture would have ended about 100
    // ms after the resume.
    EXPECT_GE(clock.MonotonicMs() - resumedAt, 5000u);
    // The 41 buffers that did arrive are discarded: a partial recording is not kept.
    EXPECT_EQ(target.GetLength(), 0u);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kNoData});
    EXPECT_TRUE(factory.script.log.Has("in1.Close"));
    EXPECT_EQ(factory.script.liveObjects, 0);
}

TEST_F(ScriptedCaptureTest, AnInputThatWillNotStartEndsAtOnceWithTheTargetEmpty) {
    factory.script.startResult = false;
    TWaveData target;
    EXPECT_FALSE(Capture(target));
    EXPECT_EQ(target.GetLength(), 0u);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"SoundIO - Failure starting input"});
    EXPECT_EQ(factory.script.liveObjects, 0);
}

TEST_F(ScriptedCaptureTest, TheGeneratorPlaysOnTheCapturesOutputWhileTheFrameKeepsItsOwnChoice) {
    // The frame's own output is 2 and the capture's is 5, so the log shows which of them the
    // generator used.
    RecordsOf(*frame).m_Device.OutputDeviceIndex = 2;
    frame->OnSignalGenerator();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
    ASSERT_FALSE(RecordsOf(*frame).m_Utilities.m_pSigGen->WaitForBuild());
    // Calls logged while the generator was opened would otherwise be found first by the searches
    // below.
    factory.script.log.calls.clear();
    TWaveData target;
    ASSERT_TRUE(Capture(target, 5, 0));
    EXPECT_EQ(target.GetLength(), kCaptured);
    // The generator played on the capture's output, started before the input, and stopped with
    // the capture; the frame's own choice is the same afterwards.
    const std::vector<std::string>& calls = factory.script.log.calls;
    // Gives the index of the first matching call, or calls.size() when there is none. calls is a
    // reference to the log, so the lambda still works after the log is cleared for the second
    // capture.
    const auto at = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    ASSERT_LT(at("out5.StartPlayback"), std::ptrdiff_t(calls.size()));
    EXPECT_LT(at("out5.StartPlayback"), at("in1.StartCapture"));
    EXPECT_LT(at("in1.StartCapture"), at("out5.Close"));
    EXPECT_FALSE(RecordsOf(*frame).m_Utilities.m_pSigGen->IsRunning());
    EXPECT_EQ(RecordsOf(*frame).m_Device.OutputDeviceIndex, 2);
    EXPECT_EQ(RecordsOf(*frame).m_Device.SoundCardDriverMode, 0);
    // The second call closes the generator window that the first one opened.
    frame->OnSignalGenerator();

    // Without the generator window the device choice is not touched and nothing plays.
    factory.script.log.calls.clear();
    ASSERT_TRUE(Capture(target, 5, 0));
    EXPECT_EQ(at("out5.StartPlayback"), std::ptrdiff_t(calls.size()));
    EXPECT_EQ(boxes.Count(), 0u);
}

// The module as input: its test device, and the simulated module as the frame's module link.
class ModuleLink : public linktest::LinkTest {
public:
    void Start() {
        SetUp();
        // The comma operator resets the replies to their defaults first and then returns 0 from
        // the lambda.
        Link().WithReplies([](devicelink::LinkReplies& r) { return r = devicelink::LinkReplies{}, 0; });
        uint16_t missing = 0;
        ASSERT_TRUE(devicelink::BindLinkedTrevlink(m_Table, devicelink::kAnalyzerOrdinals, missing)) << missing;
        m_Module->SetDigitalInput(linktest::kModuleStartedBit);
        m_Module->SetConfigWord(0x0000);
        // Both the table and the sleep function belong to this object, so Stop has to take them
        // out before it goes.
        devicelink::SetTrevlinkFunctions(&m_Table, [this](uint32_t ms) { m_Clock.SleepMs(ms); });
    }
    void Stop() {
        devicelink::SetTrevlinkFunctions(nullptr);
        TearDown();
    }
    devicelink::sim::SimulatedModule& Module() { return *m_Module; }
    // The boxes shown while the link runs (its presenter is the last one installed).
    testing_support::ScriptedMessageBoxPresenter& Boxes() { return m_Boxes; }
    size_t PinWrites() { return linktest::CommandsOf(*m_Module, linktest::kCommandSetPin).size(); }

private:
    // Test declares TestBody as pure virtual; without this empty body a ModuleLink could not be
    // created as an ordinary object inside another test.
    void TestBody() override {}
    devicelink::TrevlinkFunctions m_Table;
};

TEST_F(CalibrationCaptureTest, WithTheModuleAsInputItsSettingsAreWrittenFirstAndAFailedWriteIsReported) {
    ModuleLink link;
    link.Start();
    {
        // The frame lives in an inner scope: it is created once the link is running, and destroyed
        // before link.Stop() removes the module functions.
        CMainFrame frame;
        ASSERT_TRUE(RecordsOf(frame).m_pDaqDevice->IsOpen());
        const TWaveFormat format(kRate, 2, 3);
        WriteCalibratorTone(format, 0.5, 0.5);
        const int module = DeviceNumber(PcmDirection::Capture, "module");
        const DaqInputSettings daq{16, 1, 0};
        // The module holds these settings already: the capture writes them all the same.
        ASSERT_TRUE(RecordsOf(frame).m_pDaqDevice->WriteInputConfig({devicelink::PackDaqInputSettings({16, 1, 0}), 1},
                                                                    module, 0, 1));
        // Counted after the direct write above, so the increase of one comes from the capture
        // alone.
        const size_t before = link.PinWrites();
        TWaveData target;
        ASSERT_TRUE(Capture(frame, format, &target, module, daq, true));
        EXPECT_EQ(link.PinWrites(), before + 1);
        EXPECT_EQ(link.Module().ConfigWord(), 0x1502);
        EXPECT_EQ(target.GetLength(), kCaptured);
        EXPECT_EQ(link.Boxes().Count(), 0u);

        // A module that keeps its word: the write does not verify, the box says so, and the
        // reference is recorded all the same.
        link.Module().SetCommandHandler(linktest::kCommandSetPin,
                                        [](const std::vector<uint8_t>&) { return devicelink::sim::ModuleResponse{}; });
        // Gain 64 is requested while the module still holds the word written for 16, so reading it
        // back cannot match.
        ASSERT_TRUE(Capture(frame, format, &target, module, {64, 0, 0}, false));
        EXPECT_EQ(link.Boxes().Texts(), std::vector<std::string>{kModuleWriteFailed});
        // The target still held the first recording. The same length again shows that it was
        // replaced and not added to.
        EXPECT_EQ(target.GetLength(), kCaptured);
        CalibrationSettings left;
        MeasureCalibrationLevels(&target, &left, nullptr);
        EXPECT_NEAR(left.PctFullScale, 0.5, 0.5 * 0.002);
    }
    link.Stop();
}

}  // namespace
