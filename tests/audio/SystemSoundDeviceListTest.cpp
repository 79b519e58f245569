// The lookup of sound devices by name over the system's devices: the test .asoundrc's devices
// (among them the module's USB audio and a USB sensor), and the callback-driver port on a
// scripted server.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "audio/AlsaDeviceNumbers.h"
#include "audio/CallbackPortSupport.h"
#include "audio/ScriptedCallbackHost.h"
#include "audio/ScriptedSoundPorts.h"
#include "audio/SensorInputDevice.h"
#include "audio/SystemSoundDeviceList.h"
#include "platform/audio/AudioDeviceList.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestAlsaDevices.h"

namespace {

using alsa_test::DeviceNumber;
using platform::PcmDirection;

class SystemSoundDeviceListTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::UseTestAlsaDevices();
        m_Previous = SetSoundDeviceList(&list);
    }
    void TearDown() override { SetSoundDeviceList(m_Previous); }

    SystemSoundDeviceList list;
    testing_support::ScriptedMessageBoxPresenter boxes;

private:
    SoundDeviceList* m_Previous = nullptr;
};

TEST_F(SystemSoundDeviceListTest, FindsWaveAudioDevicesByTheNamesTheirPortsRead) {
    const std::string sensor = std::string(testing_support::kTestSensorDescription) + " (sensor)";
    struct Case {
        std::string name;
        PcmDirection direction;
        int expected;
    };
    const int moduleIn = DeviceNumber(PcmDirection::Capture, "module");
    const int moduleOut = DeviceNumber(PcmDirection::Playback, "module");
    const Case cases[] = {
        {"Tormelin-200", PcmDirection::Capture, moduleIn},
        {"tormelin-200", PcmDirection::Capture, moduleIn},
        {"TORMELIN-200", PcmDirection::Playback, moduleOut},
        {sensor, PcmDirection::Capture, DeviceNumber(PcmDirection::Capture, "sensor")},
        {"default", PcmDirection::Capture, 0},
        {"virt_in", PcmDirection::Capture, DeviceNumber(PcmDirection::Capture, "virt_in")},
        {"VIRT_OUT", PcmDirection::Playback, DeviceNumber(PcmDirection::Playback, "virt_out")},
        // A device with a description is found by its own name too.
        {"sensor", PcmDirection::Capture, DeviceNumber(PcmDirection::Capture, "sensor")},
        {"module", PcmDirection::Capture, moduleIn},
        {"Module", PcmDirection::Playback, moduleOut},
        // A name must match whole.
        {"Tormelin-20", PcmDirection::Capture, -1},
        {"Tormelin-2000", PcmDirection::Capture, -1},
        {"USB Sensor", PcmDirection::Capture, -1},
        {"", PcmDirection::Capture, -1},
        {"Tormelin-200" + std::string(300, ' '), PcmDirection::Capture, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool capture = c.direction == PcmDirection::Capture;
        EXPECT_EQ(
            capture ? FindInputDeviceIndex(c.name, kWaveAudioPort) : FindOutputDeviceIndex(c.name, kWaveAudioPort),
            c.expected);
    }
    // Other driver kinds are not wave-audio devices.
    EXPECT_EQ(FindInputDeviceIndex("Tormelin-200", 2), -1);
    EXPECT_EQ(GetInputDeviceName(moduleIn, 2), "");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SystemSoundDeviceListTest, EveryWaveAudioDeviceNameLeadsBackToItsPosition) {
    for (PcmDirection direction : {PcmDirection::Capture, PcmDirection::Playback}) {
        const bool capture = direction == PcmDirection::Capture;
        const auto devices = platform::SystemAudioDevices(direction);
        ASSERT_GE(devices.size(), 5u);
        for (int i = 0; i < int(devices.size()); ++i) {
            const std::string name =
                capture ? GetInputDeviceName(i, kWaveAudioPort) : GetOutputDeviceName(i, kWaveAudioPort);
            SCOPED_TRACE(name);
            EXPECT_EQ(name, devices[size_t(i)].fullName);
            EXPECT_EQ(
                capture ? FindInputDeviceIndex(name, kWaveAudioPort) : FindOutputDeviceIndex(name, kWaveAudioPort), i);
        }
        // Beyond the list there is no device and no name; an input says nothing about it.
        if (capture) {
            EXPECT_EQ(GetInputDeviceName(int(devices.size()), kWaveAudioPort), "");
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// The sensors' calibration data lies in the names their devices present.
TEST_F(SystemSoundDeviceListTest, TheAccelerometersDeviceIsRecognisedByItsNameOnlyAsAWaveAudioInput) {
    struct Case {
        const char* pcm;
        short driverKind;
        bool accelerometer;
    };
    const Case cases[] = {
        {"sensor", kWaveAudioPort, true},
        {"sensor", kAsioPort, false},
        {"module", kWaveAudioPort, false},
        {"virt_in", kWaveAudioPort, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pcm << ", driver kind " << c.driverKind);
        const int device = DeviceNumber(PcmDirection::Capture, c.pcm);
        EXPECT_EQ(IsDigitalAccelerometerInput(c.driverKind, device), c.accelerometer);
        EXPECT_FALSE(IsDigitalIcpInput(c.driverKind, device));
    }
}

// Callback-driver devices: the entries of the driver port's list, on a scripted server with six
// capture channels (three entries, one per channel pair).
class CallbackDriverLookupTest : public ::testing::Test {
protected:
    CallbackDriverLookupTest() {
        host.server.captures = 6;
        m_Previous = SetSoundDeviceList(&list);
    }
    ~CallbackDriverLookupTest() override { SetSoundDeviceList(m_Previous); }

    scripted::ScriptedCallbackHost host;
    callback_test::HostPortFactory factory{host};
    SystemSoundDeviceList list;

private:
    SoundDeviceList* m_Previous = nullptr;
};

TEST_F(CallbackDriverLookupTest, InputAndOutputFindTheSameEntryByName) {
    const std::pair<const char*, int> cases[] = {
        {"JACK server default (1/2)", 0},
        {"jack SERVER default (3/4)", 1},
        {"JACK server default (5/6)", 2},
        {"JACK server default", -1},
        {"", -1},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindInputDeviceIndex(name, kAsioPort), expected);
        EXPECT_EQ(FindOutputDeviceIndex(name, kAsioPort), expected);
    }
    for (int index = 0; index < 3; ++index) {
        const std::string name = GetInputDeviceName(index, kAsioPort);
        EXPECT_EQ(GetOutputDeviceName(index, kAsioPort), name);
        EXPECT_EQ(FindInputDeviceIndex(name, kAsioPort), index) << name;
    }
    EXPECT_EQ(GetInputDeviceName(3, kAsioPort), "");
    EXPECT_EQ(GetInputDeviceName(-1, kAsioPort), "");

    // The module's sound card behind the server names the entry after the module.
    host.server.captures = 2;
    host.server.cardNames = {"XMOS USB Audio 2.0"};
    EXPECT_EQ(FindInputDeviceIndex("tormelin-200", kAsioPort), 0);
}

TEST_F(CallbackDriverLookupTest, TheListIsTakenAgainOnlyWhileNoClientIsOpen) {
    // The port made for the first search lists the servers once.
    EXPECT_EQ(FindInputDeviceIndex("JACK server default (3/4)", kAsioPort), 1);
    EXPECT_EQ(host.probes, 1);
    EXPECT_EQ(GetInputDeviceName(1, kAsioPort), "JACK server default (3/4)");
    EXPECT_EQ(host.probes, 1);  // a name is read from the list as it stands
    EXPECT_EQ(FindOutputDeviceIndex("JACK server default (3/4)", kAsioPort), 1);
    EXPECT_EQ(host.probes, 2);

    {
        TSoundInput input(2, kAsioPort);
        ASSERT_TRUE(input.Open(TWaveFormat(48000, 2, 3)));  // the client is open
        host.server.captures = 2;
        const int probes = host.probes;
        EXPECT_EQ(FindInputDeviceIndex("JACK server default (5/6)", kAsioPort), 2);
        EXPECT_EQ(host.probes, probes);
        input.Close();
        EXPECT_EQ(FindInputDeviceIndex("JACK server default (5/6)", kAsioPort), -1);
        EXPECT_EQ(host.probes, probes + 1);
    }
}

TEST(SameSoundDeviceName, ComparesWithoutCaseOverTheFirst256Characters) {
    const std::string long1 = std::string(256, 'a') + "one";
    const std::string long2 = std::string(256, 'A') + "two";
    EXPECT_TRUE(SameSoundDeviceName("Tormelin-200", "tORMELIN-200"));
    EXPECT_TRUE(SameSoundDeviceName(long1, long2));
    EXPECT_FALSE(SameSoundDeviceName(long1.substr(0, 255), long2));
    EXPECT_FALSE(SameSoundDeviceName("Tormelin-200", "Tormelin-200 "));
    EXPECT_TRUE(SameSoundDeviceName("", ""));
}

}  // namespace
