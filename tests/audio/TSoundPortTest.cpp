/*
 * Checks how sound input and output ports pass their calls to an implementation object, which here
 * comes from a scripted factory that logs the calls and fails on request. A wave-audio port has an
 * object of its own, while callback-driver ports share one counted driver port that goes away with
 * the last of them. Calls follow the order open, prepare buffers or set a source, start, stop;
 * most tests clear the log midway and compare only what one step adds to it. The last tests let
 * the scripted threads deliver data and check the ring, the recording and the deletion of a
 * running port.
 */
#include <gtest/gtest.h>

#include <memory>

#include "audio/ScriptedSoundPorts.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestClock.h"
#include "support/TestTempDir.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/TriggerSettings.h"

namespace {

const TWaveFormat kStereo16(48000, 2, 2);

// The factory belongs to the fixture, while the ports are locals of each test, so the ports are
// destroyed first and can still log to the script as they go.
class SoundPortTest : public ::testing::Test {
protected:
    scripted::Script& script() { return factory.script; }
    const std::vector<std::string>& calls() { return factory.script.log.calls; }
    // Valid only for a wave-audio port whose object came from the scripted factory, because the
    // cast is not checked at run time. A callback-driver port has no wave-audio object.
    scripted::ScriptedWaveInput* WaveInput(TSoundInput& port) {
        return static_cast<scripted::ScriptedWaveInput*>(port.GetWaveAudioInput());
    }
    // An input of the port type, opened, prepared for 1024-frame blocks and started.
    std::unique_ptr<TSoundInput> StartedInput(int type) {
        auto in = std::make_unique<TSoundInput>(0, type);
        // These are EXPECTs because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(in->Open(kStereo16));
        EXPECT_TRUE(in->PrepareBuffers(nullptr, 1024));
        EXPECT_TRUE(in->Start());
        return in;
    }

    testing_support::ScriptedMessageBoxPresenter boxes;
    scripted::ScriptedSoundPortFactory factory;
};

// ---- both kinds without their implementation object

TEST_F(SoundPortTest, APortWithoutItsImplementationDoesNothingAndAnswersFalseOrZero) {
    // The factory now makes no implementation object, so each call below has to be answered by the
    // port itself.
    script().makeNothing = true;
    for (int type : {int(kWaveAudioPort), int(kAsioPort), 7}) {
        SCOPED_TRACE(type);
        TSoundInput in(0, type);
        TSoundOutput out(0, type);
        EXPECT_FALSE(in.SetFormat(kStereo16));
        EXPECT_FALSE(in.IsFormatSupported(48000, 2));
        EXPECT_FALSE(in.CheckFormat(kStereo16));
        EXPECT_FALSE(in.Open(kStereo16));
        EXPECT_FALSE(in.IsDaqDevice());
        EXPECT_FALSE(in.PrepareBuffers(nullptr, 4096));
        EXPECT_FALSE(in.Start());
        EXPECT_EQ(in.GetFilledCount(), 0);
        EXPECT_EQ(in.GetRingSize(), 0);
        EXPECT_EQ(in.GetWriteIndex(), 0);
        EXPECT_EQ(in.GetAvailable(0, 10), 0);
        float buffer[10];
        int32_t next = 0;
        EXPECT_FALSE(in.GetLatestSamples(10, buffer, buffer));
        EXPECT_FALSE(in.ReadFrom(0, 10, buffer, buffer, &next));
        EXPECT_FALSE(in.Read(0, 10, buffer, buffer));
        in.SetInputOffsets(1, 2);
        in.Stop();
        in.Close();
        EXPECT_FALSE(out.SetSource(nullptr, false, 0, 10));
        EXPECT_FALSE(out.Start());
    }
    // Read after the ports of all rounds are gone: no reference to the shared driver port is left
    // over from them.
    EXPECT_EQ(GetAsioPortRefCount(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

// ---- wave-audio

TEST_F(SoundPortTest, WaveAudioCallsReachTheDevicesOwnObject) {
    TSoundInput in(3, kWaveAudioPort);
    EXPECT_EQ(in.GetDirection(), kSoundInput);
    EXPECT_TRUE(in.Open(TWaveFormat(44100, 1, 3)));
    EXPECT_TRUE(in.CheckFormat(TWaveFormat(96000, 2, 2)));
    in.SetInputOffsets(-256, 512);
    // Changes the script after the port was opened, so the answer is asked of the device object at
    // the time of the call and not remembered from Open.
    script().daq = true;
    EXPECT_TRUE(in.IsDaqDevice());
    in.Stop();
    // Open sets the format before it opens the device. Stop appears as in3.Close, because a
    // wave-audio input is stopped by closing its device; there is no separate stop call in the
    // log.
    EXPECT_EQ(calls(), (std::vector<std::string>{"in3.SetFormat 1 44100 3", "in3.Open", "in3.IsFormatSupported 96000 2",
                                                 "in3.SetInputOffsets -256 512", "in3.Close"}));
    // An unsupported format makes SetFormat fail too, not only the check.
    script().formatSupported = false;
    EXPECT_FALSE(in.SetFormat(kStereo16));
    EXPECT_FALSE(in.CheckFormat(kStereo16));
}

TEST_F(SoundPortTest, WaveAudioPrepareBuffersStoresTheTargetAndNeedsAnOpenDevice) {
    testing_support::TestTempDir dir;
    TWaveFile target(1000, kStereo16, dir.Path().string());
    TriggerSettings triggerSettings;
    const TriggerSettings* trigger = &triggerSettings;
    TSoundInput in(0, kWaveAudioPort);
    in.SetFormat(kStereo16);

    // The port has a format but was never opened, which is the one case here that shows a message
    // box.
    EXPECT_FALSE(in.PrepareBuffers(&target, 4096, trigger));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"SoundIO - Failure opening device for input"}));
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_EQ(WaveInput(in)->Target().GetFile(), &target);  // stored before the device is tested

    ASSERT_TRUE(in.Open(kStereo16));
    // Passing no file replaces the stored target with null, so a file from an earlier attempt is
    // not recorded into by accident.
    EXPECT_TRUE(in.PrepareBuffers(nullptr, 4096, trigger));
    EXPECT_TRUE(script().log.Has("in0.SetupBuffers 4096"));
    EXPECT_EQ(WaveInput(in)->Target().GetFile(), nullptr);
    EXPECT_EQ(WaveInput(in)->Target().GetTrigger(), trigger);
    // A failure while setting up the buffers is reported by the return value alone; the box count
    // stays at the 1 from the unopened device.
    script().setupResult = false;
    EXPECT_FALSE(in.PrepareBuffers(nullptr, 4096));
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(SoundPortTest, WaveAudioStartQueuesEveryBufferThenStarts) {
    TSoundInput in(0, kWaveAudioPort);
    EXPECT_FALSE(in.Start());  // not open
    EXPECT_EQ(script().log.Count("in0.QueueBuffer"), 0u);
    in.Open(kStereo16);
    in.PrepareBuffers(nullptr, 1024);
    // Drops the calls made by opening and preparing, so the log holds exactly what Start does: one
    // queue call for each buffer in index order, then the capture start. Capture must come last so
    // that the device has buffers to fill from its first moment.
    script().log.calls.clear();
    ASSERT_TRUE(in.Start());
    ASSERT_EQ(calls().size(), size_t(kWaveAudioBufferCount + 1));
    for (int i = 0; i < kWaveAudioBufferCount; ++i) EXPECT_EQ(calls()[i], "in0.QueueBuffer " + std::to_string(i));
    EXPECT_EQ(calls().back(), "in0.StartCapture");

    // A started input refuses a second start and new buffers without touching its queued ones.
    script().log.calls.clear();
    EXPECT_FALSE(in.Start());
    EXPECT_FALSE(in.PrepareBuffers(nullptr, 1024));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SoundPortTest, WaveAudioStartFailures) {
    struct Case {
        const char* name;
        int queueFailsAt;
        bool startResult;
        size_t queued;
        std::vector<std::string> boxes;
        bool closed;
    };
    // With a failure at index 5 the buffers 0 to 5 are tried, the failing one included, which
    // makes 6 calls; capture is not started and no box appears. An index of -1 means that no
    // buffer fails, so all 40 are queued before the start itself fails, and that failure shows a
    // box and closes the device.
    const Case cases[] = {
        {"a buffer cannot be queued", 5, true, 6, {}, false},
        {"the device does not start", -1, false, 40, {"SoundIO - Failure starting input"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        script().queueFailsAt = c.queueFailsAt;
        script().startResult = c.startResult;
        TSoundInput in(0, kWaveAudioPort);
        in.Open(kStereo16);
        script().log.calls.clear();
        EXPECT_FALSE(in.Start());
        EXPECT_EQ(script().log.Count("in0.QueueBuffer"), c.queued);
        EXPECT_EQ(script().log.Has("in0.StartCapture"), c.queueFailsAt < 0);
        EXPECT_EQ(boxes.Texts(), c.boxes);
        // Checked while the port still exists, so a close made by its destructor cannot be
        // mistaken for one made by Start.
        EXPECT_EQ(script().log.Has("in0.Close"), c.closed);
    }
}

TEST_F(SoundPortTest, WaveAudioOutputPlaysItsSourceOnceStarted) {
    testing_support::TestTempDir dir;
    TWaveFile source(1000, kStereo16, dir.Path().string());
    TSoundOutput out(2, kWaveAudioPort);
    EXPECT_EQ(out.GetDirection(), kSoundOutput);
    EXPECT_FALSE(out.Start());  // not open
    ASSERT_TRUE(out.Open(kStereo16));
    // The wave-audio port hands both -1 values on unchanged. The callback-driver port differs: it
    // replaces them with real frame positions before passing them on.
    EXPECT_TRUE(out.SetSource(&source, true, -1, -1));  // the object resolves -1 itself
    EXPECT_TRUE(out.Start());
    EXPECT_TRUE(script().log.Has("out2.SetSource 1 -1 -1"));
    EXPECT_TRUE(script().log.Has("out2.StartPlayback"));

    script().startResult = false;
    EXPECT_FALSE(out.Start());
    // This is the only box of the test, so the earlier Start on the unopened output failed
    // silently.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"SoundIO - Failure Starting output"}));
    EXPECT_TRUE(script().log.Has("out2.Close"));
}

TEST_F(SoundPortTest, RecreateDeviceMakesANewObjectForTheSameDevice) {
    TSoundInput in(4, kWaveAudioPort);
    TSoundOutput out(5, kWaveAudioPort);
    in.RecreateDevice();
    out.RecreateDevice();
    EXPECT_NE(in.GetWaveAudioInput(), nullptr);
    EXPECT_EQ(in.GetWaveAudio(), in.GetWaveAudioInput());
    // One object comes from each constructor and one from each RecreateDevice, which makes 2
    // inputs and 2 outputs. Only 2 objects are alive, so the replaced ones were destroyed.
    EXPECT_EQ(script().madeInputs, 2);
    EXPECT_EQ(script().madeOutputs, 2);
    EXPECT_EQ(script().liveObjects, 2);
    EXPECT_TRUE(script().log.Has("in4.Destroyed"));
    EXPECT_TRUE(script().log.Has("out5.Destroyed"));

    script().entries = {scripted::Entry("jack", 2, 2)};
    TSoundInput asio(0, kAsioPort);
    CallbackDriverPort* shared = asio.GetAsioPort();
    // The driver port may be in use by other ports, so recreating one callback-driver port leaves
    // the shared object in place.
    asio.RecreateDevice();
    EXPECT_EQ(asio.GetAsioPort(), shared);
    EXPECT_EQ(asio.GetWaveAudio(), nullptr);
}

// ---- callback driver

TEST_F(SoundPortTest, CallbackDriverOpenSelectsChecksAndLoads) {
    struct Case {
        const char* name;
        int inputIndex;   // opened first as input (-1: none)
        int outputIndex;  // then as output
        bool loadResult;
        bool expected;                  // the output's Open
        std::vector<std::string> tail;  // the calls of the output's Open
    };
    // An output can join an open input only if both entries name the same driver: entry 2 shares
    // the name system with entry 0, while entry 1 does not and leaves the current entry alone. A
    // driver that is already loaded is not loaded again; only its stop request is cleared. The
    // format is set even after a failed selection or load, except for an index beyond the list,
    // which makes no call at all.
    const Case cases[] = {
        {"same driver, not loaded yet",
         -1,
         0,
         true,
         true,
         {"asio.SetCurrentEntry 0", "asio.LoadCurrentDriver", "asio.SetFormat 48000 2 2"}},
        {"the load fails",
         -1,
         0,
         false,
         false,
         {"asio.SetCurrentEntry 0", "asio.LoadCurrentDriver", "asio.SetFormat 48000 2 2"}},
        {"output of another driver than the input", 0, 1, true, false, {"asio.SetFormat 48000 2 2"}},
        {"output of the input's driver, loaded",
         0,
         2,
         true,
         true,
         {"asio.SetCurrentEntry 2", "asio.ClearStopRequest", "asio.SetFormat 48000 2 2"}},
        {"an entry that is not valid",
         -1,
         3,
         true,
         false,
         {"asio.SetCurrentEntry 3", "asio.DropDriver", "asio.SetFormat 48000 2 2"}},
        {"an entry without channels",
         -1,
         4,
         true,
         false,
         {"asio.SetCurrentEntry 4", "asio.SetCurrentEntry -1", "asio.SetFormat 48000 2 2"}},
        {"an index beyond the list", -1, 256, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before the first port is made, because the shared driver port lists the
        // drivers when it is created.
        script().entries = {scripted::Entry("system", 2, 2), scripted::Entry("other", 2, 2),
                            scripted::Entry("system", 0, 2), AsioDeviceEntry{}, scripted::Entry("empty", 0, 0)};
        script().loadResult = c.loadResult;
        std::unique_ptr<TSoundInput> in;
        if (c.inputIndex >= 0) {
            in = std::make_unique<TSoundInput>(c.inputIndex, kAsioPort);
            ASSERT_TRUE(in->Open(kStereo16));
        }
        TSoundOutput out(c.outputIndex, kAsioPort);
        script().log.calls.clear();
        EXPECT_EQ(out.Open(kStereo16), c.expected);
        EXPECT_EQ(calls(), c.tail);
        // Releases the input's reference; the output gives up the other one at the end of the
        // round. The next case then gets a new driver port with nothing loaded.
        in.reset();
    }
}

TEST_F(SoundPortTest, CallbackDriverCallsGoToTheSharedPort) {
    script().entries = {scripted::Entry("system", 2, 2), scripted::Entry("module", 2, 2, true)};
    TSoundInput in(1, kAsioPort);
    ASSERT_TRUE(in.Open(TWaveFormat(8000, 2, 3)));
    EXPECT_TRUE(in.IsDaqDevice());
    // These temporary ports attach to the shared driver port and leave it again at once. The input
    // above keeps it alive, and asking about another index does not disturb the entry it has open.
    EXPECT_FALSE(TSoundInput(0, kAsioPort).IsDaqDevice());
    EXPECT_FALSE(TSoundInput(256, kAsioPort).IsDaqDevice());
    script().log.calls.clear();
    EXPECT_TRUE(in.SetFormat(TWaveFormat(44100, 1, 2)));
    EXPECT_TRUE(in.CheckFormat(TWaveFormat(96000, 2, 3)));
    in.SetInputOffsets(7, -7);
    in.Stop();
    in.Close();
    // Stop and Close are separate calls for the callback driver, unlike the wave-audio port, where
    // Stop closes the device.
    EXPECT_EQ(calls(), (std::vector<std::string>{"asio.SetFormat 44100 1 2", "asio.IsFormatSupported 96000 3",
                                                 "asio.SetInputOffsets 7 -7", "asio.Stop 2", "asio.Close"}));
}

TEST_F(SoundPortTest, CallbackDriverPrepareBuffersNeedsALoadedDriverAndAStoppedInput) {
    testing_support::TestTempDir dir;
    TWaveFile target(1000, kStereo16, dir.Path().string());
    script().entries = {scripted::Entry("system", 2, 2)};
    TSoundInput in(0, kAsioPort);
    EXPECT_FALSE(in.PrepareBuffers(&target, 2048));  // no driver loaded
    ASSERT_TRUE(in.Open(kStereo16));
    script().log.calls.clear();
    EXPECT_TRUE(in.PrepareBuffers(&target, 2048));
    // The recording target is in place before the input is opened with its new ring, so the first
    // frames already have somewhere to go.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"asio.SetRecordingTarget", "asio.ActivateInput", "asio.OpenInput 2048"}));
    EXPECT_EQ(factory.Driver()->Target().GetFile(), &target);
    // For blocks of 2048 frames the ring holds 20 blocks, 20 * 2048 = 40960, and the buffer size
    // is a quarter of a block, 2048 / 4 = 512.
    EXPECT_EQ(in.GetRingSize(), 40960);
    EXPECT_EQ(in.GetFramesPerBuffer(), 512);

    // While the driver thread writes the ring, the ring is not replaced.
    ASSERT_TRUE(in.Start());
    script().log.calls.clear();
    EXPECT_FALSE(in.PrepareBuffers(&target, 2048));
    EXPECT_TRUE(calls().empty());
    in.Stop();
    // Stopping is enough to allow new buffers; the input need not be opened again.
    EXPECT_TRUE(in.PrepareBuffers(&target, 2048));
}

TEST_F(SoundPortTest, CallbackDriverSourceNeedsASourceAndResolvesItsRange) {
    testing_support::TestTempDir dir;
    TWaveFile source(1000, kStereo16, dir.Path().string());
    // Puts the file at a position that is neither its start nor its end, so that a start of -1 can
    // be seen to resolve to it.
    source.SetPosition(123);
    script().entries = {scripted::Entry("system", 2, 2)};
    TSoundOutput out(0, kAsioPort);
    EXPECT_FALSE(out.SetSource(nullptr, false, 0, 10));
    EXPECT_TRUE(out.SetSource(&source, true, -1, -1));
    EXPECT_TRUE(out.SetSource(&source, false, 5, 50));
    // The call without a source is missing from the count, so it was refused before it reached the
    // driver port.
    EXPECT_EQ(script().log.Count("asio.SetSource"), 2u);
    // The start of -1 became the file's position, 123, and the end of -1 became 1000, the size the
    // file was made with. The explicit range 5 to 50 goes through as it is.
    EXPECT_TRUE(script().log.Has("asio.SetSource 1 123 1000"));
    EXPECT_TRUE(script().log.Has("asio.SetSource 0 5 50"));
}

TEST_F(SoundPortTest, TheLastCallbackDriverPortTakesTheSharedPortWithIt) {
    script().entries = {scripted::Entry("system", 2, 2)};
    auto in = std::make_unique<TSoundInput>(0, kAsioPort);
    auto out = std::make_unique<TSoundOutput>(0, kAsioPort);
    EXPECT_EQ(in->GetAsioPort(), out->GetAsioPort());
    EXPECT_EQ(GetAsioPortRefCount(), 2);
    // A port holds at most one reference. A second count for the same port would never be
    // released, and the shared driver port would outlive its last user.
    in->AttachAsio();  // already attached: not counted twice
    EXPECT_EQ(GetAsioPortRefCount(), 2);
    EXPECT_EQ(script().drivers, 1);

    in.reset();
    EXPECT_EQ(GetAsioPortRefCount(), 1);
    EXPECT_EQ(script().liveDrivers, 1);
    out.reset();
    EXPECT_EQ(GetAsioPortRefCount(), 0);
    EXPECT_EQ(script().liveDrivers, 0);
    // The lookup must not return the destroyed driver port, or the next port would attach to freed
    // memory.
    EXPECT_EQ(FindSharedCallbackDriver(), nullptr);

    // The next port makes the driver port again, which lists the drivers again.
    TSoundInput again(0, kAsioPort);
    EXPECT_EQ(script().drivers, 2);
    EXPECT_EQ(GetAsioPortRefCount(), 1);
}

TEST_F(SoundPortTest, DeletingAStartedPortEndsItsRunButAPassingPortLeavesItAlone) {
    script().entries = {scripted::Entry("system", 2, 2)};
    auto in = StartedInput(kAsioPort);
    // Without this second reference, deleting the input would also destroy the driver port, and
    // the checks on it at the end would have nothing to look at.
    auto out = std::make_unique<TSoundOutput>(0, kAsioPort);  // keeps the shared port alive
    {
        // This port attaches to a driver whose input is running but did not start it, so its
        // destruction must not stop the run.
        TSoundInput lookup(0, kAsioPort);  // a settings page asking for the name
        EXPECT_FALSE(lookup.IsDaqDevice());
    }
    EXPECT_FALSE(script().log.Has("asio.Stop 2"));
    EXPECT_TRUE(factory.Driver()->IsInputStarted());
    // The port that started the run does stop it when deleted, even though the driver port lives
    // on for the output.
    in.reset();
    EXPECT_TRUE(script().log.Has("asio.Stop 2"));
    EXPECT_FALSE(factory.Driver()->IsInputStarted());
}

// ---- reading the ring through the port

TEST_F(SoundPortTest, ReadsGoToTheImplementationsRing) {
    testing_support::TestClock clock;
    for (int type : {int(kWaveAudioPort), int(kAsioPort)}) {
        SCOPED_TRACE(type);
        script().entries = {scripted::Entry("system", 2, 2)};
        TSoundInput in(0, type);
        ASSERT_TRUE(in.Open(kStereo16));
        ASSERT_TRUE(in.PrepareBuffers(nullptr, 256));
        // The two kinds keep their ring in different places: the callback driver in the shared
        // port, wave-audio in the port's own object. The reads below are the same for both.
        InputRingBuffer& ring = type == kAsioPort ? factory.Driver()->Ring() : WaveInput(in)->Ring();
        ASSERT_GE(ring.GetRingSize(), 4096u);
        // 1000 frames more than the ring holds: the oldest 1000 are overwritten, the fill count
        // stops at the ring size and the write index comes to rest at 1000.
        const uint64_t total = ring.GetRingSize() + 1000;
        ring_test::AppendNumbered(ring, total, ring.GetFramesPerBuffer());
        EXPECT_EQ(in.GetFilledCount(), int32_t(ring.GetRingSize()));
        EXPECT_EQ(in.GetWriteIndex(), 1000);
        // Position 1000 is also the write index. In a full ring the oldest frame lies there, so it
        // counts as having data and not as empty.
        EXPECT_EQ(in.GetAvailable(1000, 100), 100);
        std::vector<float> left(512), right(512);
        uint64_t first = 0;
        ASSERT_TRUE(in.Read(500, 400, left.data(), right.data(), &first));
        // Index 500 was overwritten in the second lap and holds frame ring size + 500. As total is
        // ring size + 1000, that is total - 500.
        EXPECT_EQ(first, total - 500);
        EXPECT_TRUE(ring_test::HoldsNumbers(right, first, 400, kStereo16));
        int32_t next = 0;
        ASSERT_TRUE(in.ReadFrom(500, 400, left.data(), nullptr, &next, &first));
        // The position to continue from is the start plus the count, 500 + 400 = 900. This read
        // also passes no right buffer, so one channel can be read by itself.
        EXPECT_EQ(next, 900);
        ASSERT_TRUE(in.GetLatestSamples(512, left.data(), right.data(), &first));
        // The latest samples do not reach up to the newest frame. The last one returned is frame
        // total - GetFramesPerBuffer(), while the newest written is total - 1.
        EXPECT_EQ(first + 512, total - in.GetFramesPerBuffer() + 1);
        EXPECT_TRUE(ring_test::HoldsNumbers(left, first, 512, kStereo16));
    }
}

// ---- ports whose threads deliver

TEST_F(SoundPortTest, CapturedBuffersReachTheRingAndTheRecordingInOrder) {
    testing_support::TestTempDir dir;
    // Room for eight rounds of all buffers while the test waits for five, because the thread may
    // deliver more between the last look at the counter and Stop.
    TWaveFile target(kWaveAudioBufferCount * scripted::kScriptedBufferFrames * 8, kStereo16, dir.Path().string());
    TSoundInput in(0, kWaveAudioPort);
    ASSERT_TRUE(in.Open(kStereo16));
    ASSERT_TRUE(in.PrepareBuffers(&target, 1024));
    ASSERT_TRUE(in.Start());
    const uint64_t wanted = kWaveAudioBufferCount * 5;  // every buffer goes round five times
    while (WaveInput(in)->Delivered() < wanted) platform::PumpHandOvers();
    in.Stop();
    platform::PumpHandOvers();  // nothing arrives from a closed device
    // Read only after the input is stopped and the hand-overs are pumped, so the number is final
    // and can be compared with the file and the ring.
    const uint64_t delivered = WaveInput(in)->Delivered();
    const uint64_t frames = delivered * scripted::kScriptedBufferFrames;
    EXPECT_EQ(target.GetLength(), std::min<uint64_t>(frames, target.m_FrameCapacity));
    // Samples every 997th frame to keep the loop short. The numbers wrap at the 16-bit limit, so
    // frame 33 * 997 = 32901 would have to read 32901 - 32768 = 133. A lost or swapped buffer
    // would shift the numbers.
    for (uint32_t f = 0; f < target.GetLength(); f += 997) ASSERT_EQ(target.ReadSample(f, 1, false), float(f % 32768));
    std::vector<float> left(4096);
    uint64_t first = 0;
    // Looks at the end of the capture: the index is the place of frame frames - 4096 after all
    // laps of the ring. It asks for 4095 frames, one short of the write index.
    ASSERT_TRUE(in.Read(int32_t((frames - 4096) % in.GetRingSize()), 4095, left.data(), nullptr, &first));
    EXPECT_EQ(first, frames - 4096);
    EXPECT_TRUE(ring_test::HoldsNumbers(left, first, 4095, kStereo16));
}

TEST_F(SoundPortTest, DeletingAPortWhoseThreadStillDeliversLeavesNothingBehind) {
    // Each round deletes the port at a later stage: round 0 right after the start, round 19 after
    // at least 57 deliveries, when some of the 40 buffers have been used again.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto in = StartedInput(kWaveAudioPort);
        while (WaveInput(*in)->Delivered() < uint64_t(round * 3)) platform::PumpHandOvers();
        in.reset();  // its thread is still handing buffers over, some of them not yet delivered
        EXPECT_EQ(script().liveObjects, 0);
        // Zero means that no hand-over is still waiting. One left in the queue would run later
        // against the deleted port.
        EXPECT_EQ(platform::PumpHandOvers(), 0);
    }
    script().entries = {scripted::Entry("system", 2, 2)};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto in = StartedInput(kAsioPort);
        // Waits on the ring's fill count without pumping, since the driver thread writes the ring
        // directly. The wait grows from nothing in round 0 to 19 * 64 = 1216 frames.
        while (in->GetFilledCount() < round * 64) {}
        in.reset();  // the last port: the driver port and its ring go while its thread writes
        EXPECT_EQ(script().liveDrivers, 0);
    }
}

}  // namespace
