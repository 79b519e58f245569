// The analyzer's active ports: each made for the device choice of the moment, the one held
// always deleted before its replacement is made, and a measurement's ports stopped and closed
// but kept.
#include "audio/SoundPorts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/DeviceSettings.h"
#include "audio/ScriptedSoundPorts.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveData.h"

namespace {

// Drives a real SoundPorts against the scripted factory and checks the outcome through the
// factory's call log, the ports' own getters and the scripted objects' open state. The fixture's
// DeviceSettings is shared with the ports, so a test changes the device choice simply by writing
// to it before the next call. Tests clear the log before a step, so that what they compare
// afterwards comes from that step alone.
const TWaveFormat kMono24(48000, 1, 3);

// The scripted factory, noting in the call log when it makes an object.
class NotingFactory : public scripted::ScriptedSoundPortFactory {
public:
    std::unique_ptr<WaveAudioInput> MakeWaveAudioInput(int32_t device) override {
        // Noted before the base class makes the object, so a destruction logged earlier in the
        // list really happened before the replacement was begun.
        script.log.Add("make in" + std::to_string(device));
        return ScriptedSoundPortFactory::MakeWaveAudioInput(device);
    }
    std::unique_ptr<WaveAudioOutput> MakeWaveAudioOutput(int32_t device) override {
        script.log.Add("make out" + std::to_string(device));
        return ScriptedSoundPortFactory::MakeWaveAudioOutput(device);
    }
};

class SoundPortsTest : public ::testing::Test {
protected:
    // The ports are already constructed when this runs, so they must read the device choice when
    // they make a port. Input 1 and output 0 give the names "in1" and "out0" in the log.
    void SetUp() override {
        device.InputDeviceIndex = 1;
        device.OutputDeviceIndex = 0;
    }
    std::vector<std::string>& calls() { return factory.script.log.calls; }
    // The calls that made or destroyed an object, in order.
    std::vector<std::string> Lifetimes() const {
        // Of "in2.Close", "in2.Destroyed" and "make in2" only the last two are kept: the first
        // condition matches a prefix, the second a piece anywhere in the call.
        std::vector<std::string> made;
        for (const std::string& c : factory.script.log.calls)
            if (c.rfind("make ", 0) == 0 || c.find(".Destroyed") != std::string::npos) made.push_back(c);
        return made;
    }

    testing_support::ScriptedMessageBoxPresenter boxes;
    // Must stay declared before the ports: members are destroyed in reverse order, and the
    // scripted objects write to this factory's script in their destructors.
    NotingFactory factory;
    DeviceSettings device;
    SoundPorts ports{device};
};

TEST_F(SoundPortsTest, APortHeldGoesBeforeItsReplacementIsMadeForTheDeviceChoiceOfTheMoment) {
    ports.Create(kMono24);
    ASSERT_NE(ports.Input(), nullptr);
    ASSERT_NE(ports.Output(), nullptr);
    device.InputDeviceIndex = 2;
    device.OutputDeviceIndex = 1;
    struct Row {
        const char* step;
        std::function<void()> run;
        std::vector<std::string> lifetimes;
    };
    // The rows run in order on the same ports, each starting from what the one before left. The
    // first still destroys out0 and in1, made before the choice changed, and then makes out1 and
    // in2. An empty list means the port already held was kept.
    const Row rows[] = {
        {"both anew", [&] { ports.Create(kMono24); },
         {"out0.Destroyed", "in1.Destroyed", "make out1", "make in2"}},
        {"the input anew", [&] { ports.RecreateInput(kMono24); }, {"in2.Destroyed", "make in2"}},
        {"the output anew", [&] { ports.RecreateOutput(kMono24); }, {"out1.Destroyed", "make out1"}},
        {"the playback's output", [&] { ports.ReplaceOutput(); }, {"out1.Destroyed", "make out1"}},
        {"the input deleted", [&] { ports.DeleteInput(); }, {"in2.Destroyed"}},
        {"an input acquired", [&] { ports.AcquireInput(); }, {"make in2"}},
        {"an input acquired again", [&] { ports.AcquireInput(); }, {}},
        {"both deleted", [&] { ports.Delete(); }, {"out1.Destroyed", "in2.Destroyed"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        calls().clear();
        row.run();
        EXPECT_EQ(Lifetimes(), row.lifetimes);
    }
    EXPECT_EQ(ports.Input(), nullptr);
    EXPECT_EQ(ports.Output(), nullptr);
    EXPECT_EQ(factory.script.liveObjects, 0);
}

TEST_F(SoundPortsTest, TheInputMadeWithTheOthersTakesTheFormatAndOnTheCallbackDriverOpensAtOnce) {
    ports.Create(kMono24);
    // Compares the whole log, so it also shows that the output got no format and that neither port
    // was opened.
    EXPECT_EQ(calls(), (std::vector<std::string>{"make out0", "make in1", "in1.SetFormat 1 48000 3"}));
    EXPECT_FALSE(ports.UsesCallbackDriver());

    // On the callback driver the input is opened as it is made, so that its client exists while
    // the device stays chosen; the wave-audio input above was not.
    EXPECT_FALSE(factory.script.log.Has("in1.Open"));
    // The scripted driver copies the entries when it is constructed, so they have to be listed
    // before the input is recreated.
    factory.script.entries = {scripted::Entry("system", 2, 2)};
    device.SoundCardDriverMode = kDriverCallback;
    device.InputDeviceIndex = 0;
    calls().clear();
    ports.RecreateInput(kMono24);
    EXPECT_TRUE(ports.UsesCallbackDriver());
    EXPECT_EQ(ports.Input()->GetPortType(), kAsioPort);
    EXPECT_TRUE(factory.script.log.Has("asio.SetCurrentEntry 0"));
    // The driver port logs the rate before the channels, the wave-audio objects the channels
    // before the rate.
    EXPECT_TRUE(factory.script.log.Has("asio.SetFormat 48000 1 3"));
}

TEST_F(SoundPortsTest, AMeasurementsOutputIsStoppedAndReopenedInItsFormatAndKeptWhenItDoesNotOpen) {
    TSoundOutput* made = ports.AcquireOutput(kMono24);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, ports.Output());
    EXPECT_EQ(made->GetDeviceIndex(), 0);
    EXPECT_TRUE(made->GetWaveAudioOutput()->IsOpen());

    calls().clear();
    const TWaveFormat stereo(44100, 2, 2);
    EXPECT_EQ(ports.AcquireOutput(stereo), made);
    EXPECT_TRUE(factory.script.log.Has("out0.SetFormat 2 44100 2"));
    EXPECT_TRUE(factory.script.log.Has("out0.Open"));
    // The same object was reopened: nothing was made or destroyed for the new format.
    EXPECT_EQ(Lifetimes(), std::vector<std::string>{});

    factory.script.openResult = false;
    // Null here means that the output did not open, not that there is none; the ports still hold
    // it.
    EXPECT_EQ(ports.AcquireOutput(kMono24), nullptr);
    EXPECT_EQ(ports.Output(), made);
    EXPECT_FALSE(made->GetWaveAudioOutput()->IsOpen());
}

TEST_F(SoundPortsTest, ReleasedPortsAreStoppedClosedAndWithoutTheRecordingButStay) {
    // A local of the test body, destroyed before the fixture's ports, so a port that is kept must
    // not go on pointing to it.
    TWaveData recording(48000, kMono24, false);
    TSoundInput& input = ports.AcquireInput();
    ASSERT_TRUE(input.Open(kMono24));
    ASSERT_TRUE(input.PrepareBuffers(&recording, 8192));
    ASSERT_TRUE(input.Start());
    TSoundOutput* output = ports.AcquireOutput(kMono24);
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(input.GetRecordingTarget().GetFile(), &recording);

    ports.ReleaseInput();
    ports.ReleaseOutput();
    EXPECT_EQ(ports.Input(), &input);
    EXPECT_EQ(ports.Output(), output);
    EXPECT_FALSE(input.GetWaveAudioInput()->IsOpen());
    EXPECT_FALSE(output->GetWaveAudioOutput()->IsOpen());
    EXPECT_EQ(input.GetRecordingTarget().GetFile(), nullptr);

    // Without ports there is nothing to let go of.
    ports.Delete();
    // The `input` reference and `output` pointer dangle after the deletion above; only the ports
    // themselves may be asked from here on.
    ports.ReleaseInput();
    ports.ReleaseOutput();
    EXPECT_EQ(ports.Input(), nullptr);
}

}  // namespace
