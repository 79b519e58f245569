// The frame's calibration capture with the callback driver, on the test run's JACK server: a
// client of the test's own plays a calibrator tone into the analyzer's inputs, and the capture
// ends by itself once it holds its frames. The port's buffers reach the GUI thread by its own
// timer, which ticks while the capture waits.
#include <gtest/gtest.h>
#include <QTimer>

#include <cmath>
#include <string>

#include "analysis/CalibrationMeasurement.h"
#include "app/CMainFrame.h"
#include "app/FrameFixture.h"
#include "audio/SoundPortFactory.h"
#include "audio/TASIOSoundPort.h"
#include "audio/jack/JackTestSupport.h"
#include "platform/ui/QtUiServices.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveData.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class CalibrationCaptureJackTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        server = jack_test::FixtureServer();
        ASSERT_FALSE(server.empty()) << "no JACK server for this run";
        testing_support::QtTestApp();
        ui = std::make_unique<platform::QtUiServices>();
        boxes = std::make_unique<testing_support::ScriptedMessageBoxPresenter>();
    }
    void TearDown() override {
        boxes.reset();
        ui.reset();
        FrameFixture::TearDown();
    }

    std::string server;
    std::unique_ptr<platform::QtUiServices> ui;  // the ports' timers tick on Qt
    std::unique_ptr<testing_support::ScriptedMessageBoxPresenter> boxes;
};

TEST_F(CalibrationCaptureJackTest, ACalibratorPlayedIntoTheInputsIsRecordedAndTheCaptureEndsByItself) {
    // 1 kHz at a quarter of full scale on the left, an eighth on the right.
    jack_test::SignalClient calibrator(server, 2, [](int port, uint64_t frame) {
        return float((port == 0 ? 0.25 : 0.125) * std::sin(2.0 * kPi * 1000.0 * double(frame) / 48000.0));
    });
    ASSERT_TRUE(calibrator.IsReady());
    // Once the capture's client is there, the calibrator plays into its inputs.
    bool connected = false;
    QTimer connect;
    QObject::connect(&connect, &QTimer::timeout, [&] {
        auto* port = static_cast<TASIOSoundPort*>(FindSharedCallbackDriver());
        if (connected || !port || port->GetClientPortName(kSoundInput, 0).empty()) return;
        connected = calibrator.Connect(calibrator.OutputName(0), port->GetClientPortName(kSoundInput, 0)) &&
                    calibrator.Connect(calibrator.OutputName(1), port->GetClientPortName(kSoundInput, 1));
    });
    connect.start(1);

    CMainFrame frame;
    TWaveData target;
    ASSERT_TRUE(frame.CaptureCalibrationSignal(TWaveFormat(48000, 2, 3), &target, {}, false, 0, 0, kDriverCallback));
    connect.stop();
    EXPECT_TRUE(connected);
    EXPECT_EQ(target.GetLength(), 48000u + 32768u);
    CalibrationSettings left, right;
    MeasureCalibrationLevels(&target, &left, &right);
    EXPECT_NEAR(left.PctFullScale, 0.25, 0.25 * 0.002);
    EXPECT_NEAR(right.PctFullScale, 0.125, 0.125 * 0.002);
    EXPECT_EQ(boxes->Count(), 0u);
    // The capture's port is gone, and with it the driver's client.
    EXPECT_EQ(FindSharedCallbackDriver(), nullptr);
}

}  // namespace
