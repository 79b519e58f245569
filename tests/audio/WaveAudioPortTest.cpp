// The wave-audio ports over a scripted PCM device: their tables, the module's formats, the
// open failures, the capture handler's rules and the playback buffers' fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "audio/TMMESoundInput.h"
#include "audio/TMMESoundOutput.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "platform/core/DebugOutput.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/ScriptedPcmStream.h"
#include "support/TestAlsaDevices.h"
#include "support/TestTempDir.h"
#include "wavedata/TWaveFile.h"

namespace {

using platform::PcmDirection;
using platform::PcmOpenStep;

// The number of device `pcm` in the list of `direction` (the test .asoundrc's devices).
int32_t DeviceNumber(PcmDirection direction, const char* pcm) {
    // The test devices are selected before the listing, so the index returned counts within their
    // list.
    testing_support::UseTestAlsaDevices();
    const auto devices = platform::SystemAudioDevices(direction);
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].pcmName == pcm) return int32_t(i);
    // The failure is recorded without ending the test, because gtest's fatal checks cannot be used
    // in a function that returns a value. The -1 that follows is a number an input port refuses to
    // open.
    ADD_FAILURE() << "no device " << pcm;
    return -1;
}

// A stereo 16-bit source whose frame k holds k on the left and -k on the right.
std::unique_ptr<TWaveData> NumberedSource(uint32_t frames, uint32_t rate) {
    auto source = std::make_unique<TWaveData>(frames, TWaveFormat(rate, 2, 2));
    for (uint32_t k = 0; k < frames; ++k) {
        // The samples are 16 bits wide, so frame numbers stay unique up to 32767; the largest
        // source in these tests has 10000 frames. Negating as int32_t keeps the unsigned k from
        // wrapping.
        const int16_t frame[2] = {int16_t(k), int16_t(-int32_t(k))};
        std::memcpy(source->m_pData + 4 * size_t(k), frame, 4);
    }
    return source;
}

// The source frame numbers a 16-bit stereo buffer holds (-1 for a silent frame).
std::vector<int32_t> FrameNumbers(const uint8_t* data, uint32_t frames) {
    std::vector<int32_t> numbers;
    for (uint32_t k = 0; k < frames; ++k) {
        int16_t frame[2];
        std::memcpy(frame, data + 4 * size_t(k), 4);
        // A frame whose channels do not mirror each other gives -2, which no expected list
        // contains: {5, -5} reads as 5, {5, 5} as -2. This shows up a buffer that is shifted by
        // one sample, such as {-5, 6}, as well as one that is merely out of order.
        numbers.push_back(frame[0] == 0 && frame[1] == 0 ? -1 : (frame[0] == -frame[1] ? frame[0] : -2));
    }
    return numbers;
}

// Expected numbers in the form FrameNumbers gives them. Frame 0 of a NumberedSource is {0, 0} and
// cannot be told from silence, so it has to be -1 here too: Frames(0, 3) is -1, 1, 2.
std::vector<int32_t> Frames(int32_t from, int32_t to) {  // from .. to - 1
    std::vector<int32_t> v;
    for (int32_t k = from; k < to; ++k) v.push_back(k == 0 ? -1 : k);  // frame 0 is silent
    return v;
}

// Puts the scripted PCM and the message box recorder in place for one test. Both are fixture
// members, so they outlive the ports that a test body holds as locals, and a port destroyed at the
// end of the body still finds them.
class WaveAudioPortTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::UseTestAlsaDevices(); }
    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::ScopedScriptedPcm pcm;
};

// ---- tables

TEST(WaveAudioTables, FramesPerBufferByRate) {
    struct Row {
        uint32_t rate, input, output;
    };
    // The rows sit on both sides of the steps, whose upper bounds are inclusive: 1000 Hz still
    // gives 128 frames and 1001 Hz gives 256. Above 200000 Hz the directions part: input takes the
    // block size passed in, output stays at 8192.
    const Row rows[] = {
        {1, 64, 64},
        {500, 64, 64},
        {501, 128, 128},
        {1000, 128, 128},
        {1001, 256, 256},
        {4000, 256, 256},
        {4001, 512, 512},
        {8000, 512, 512},
        {8001, 1024, 1024},
        {12000, 1024, 1024},
        {12001, 2048, 2048},
        {20000, 2048, 2048},
        {20001, 4096, 4096},
        {40000, 4096, 4096},
        {44100, 8192, 8192},
        {48000, 8192, 8192},
        {80000, 8192, 8192},
        {80001, 16384, 16384},
        {160000, 16384, 16384},
        {160001, 32768, 32768},
        {200000, 32768, 32768},
        {200001, 12345, 8192},
        {384000, 12345, 8192},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rate);
        // 12345 is no power of two and appears nowhere in the fixed steps, so a result of 12345
        // can only be the block argument handed back.
        EXPECT_EQ(WaveAudioFramesPerBuffer(r.rate, kSoundInput, 12345), r.input);
        EXPECT_EQ(WaveAudioFramesPerBuffer(r.rate, kSoundOutput, 12345), r.output);
    }
}

TEST(WaveAudioTables, RingHoldsAboutTenSecondsOfWholeBuffersAndTwentyBlocks) {
    struct Row {
        uint32_t rate, block, frames;
    };
    // The expected ring is the larger of two sizes. Ten seconds at 48000 Hz are 480000 frames, or
    // 58.6 buffers of 8192, cut to 58 whole ones: 475136. Twenty blocks of 4096 are just 81920 and
    // lose; twenty of 32768 are 655360 and win.
    const Row rows[] = {
        {48000, 4096, 475136},   // 58 buffers of 8192
        {48000, 32768, 655360},  // 20 blocks
        {44100, 1024, 434176},   // 53 buffers
        {8000, 512, 79872},      // 156 buffers of 512
        {500, 100, 4992},        // 78 buffers of 64
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rate);
        // The ring is computed from the input buffer size for the same rate, so a change to the
        // buffer steps also moves these expected values.
        EXPECT_EQ(WaveAudioRingFrames(r.rate, WaveAudioFramesPerBuffer(r.rate, kSoundInput, r.block), r.block),
                  r.frames);
    }
}

// ---- devices, names and formats

TEST_F(WaveAudioPortTest, TheModuleIsNamedAndTakesOnlyItsInputFormats) {
    // Three ports are compared: the module's capture side, its playback side and an ordinary
    // capture device. The format limits below apply to the first one, while the other two accept
    // each row.
    TMMESoundInput module(DeviceNumber(PcmDirection::Capture, "module"));
    TMMESoundOutput moduleOut(DeviceNumber(PcmDirection::Playback, "module"));
    TMMESoundInput other(DeviceNumber(PcmDirection::Capture, "virt_in"));
    EXPECT_TRUE(module.IsDaqDevice());
    EXPECT_TRUE(moduleOut.IsDaqDevice());
    EXPECT_FALSE(other.IsDaqDevice());
    EXPECT_EQ(module.GetDeviceName(), "Tormelin-200");
    EXPECT_EQ(other.GetDeviceName(), "virt_in");
    EXPECT_FALSE(module.HasSensorA() || module.HasSensorB());
    struct Row {
        uint32_t rate;
        unsigned bytes;
        bool moduleInput;
    };
    // The module's input needs both a listed rate and 2 or 3 bytes per sample. 16000 Hz divides
    // 192000 evenly, as 4000 and 6000 do, and is refused all the same, so the set cannot be
    // replaced by a divisor rule.
    const Row rows[] = {
        {48000, 2, true},  {48000, 3, true},  {4000, 2, true},   {6000, 3, true},   {12000, 2, true},
        {24000, 2, true},  {96000, 3, true},  {192000, 2, true}, {44100, 2, false}, {22050, 3, false},
        {48000, 1, false}, {48000, 4, false}, {16000, 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.rate << " Hz, " << r.bytes << " bytes");
        EXPECT_EQ(module.IsFormatSupported(r.rate, r.bytes), r.moduleInput);
        // SetFormat gives the same answer as IsFormatSupported, so a caller can learn of a refusal
        // from either one.
        EXPECT_EQ(module.SetFormat(2, r.rate, r.bytes), r.moduleInput);
        EXPECT_TRUE(moduleOut.IsFormatSupported(r.rate, r.bytes));
        EXPECT_TRUE(other.IsFormatSupported(r.rate, r.bytes));
    }
    // After a refused format Open fails too; it does not fall back to the 192000 Hz format
    // accepted earlier in the loop.
    module.SetFormat(2, 44100, 2);
    EXPECT_FALSE(module.Open());
    // The count stays at zero because the port turns the format down before it reaches the PCM
    // device. The user still gets one box, here with the error icon, unlike the failures reported
    // by the device itself.
    EXPECT_EQ(pcm.script.opened.load(), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Sound Card not present or sampling rate not supported.");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
}

TEST_F(WaveAudioPortTest, ASensorDeviceSetsItsSensorFlag) {
    TMMESoundInput sensor(DeviceNumber(PcmDirection::Capture, "sensor"));
    // The displayed name joins the card's description and the PCM name in parentheses, and the
    // description is what tells this device from the plain "virt_in".
    EXPECT_EQ(sensor.GetDeviceName(), std::string(testing_support::kTestSensorDescription) + " (sensor)");
    EXPECT_TRUE(sensor.HasSensorA());
    EXPECT_FALSE(sensor.HasSensorB());
    EXPECT_FALSE(sensor.IsDaqDevice());
}

TEST_F(WaveAudioPortTest, DeviceNumbersOutsideTheList) {
    // Valid numbers run from 0 to count - 1, so count itself is the first one past the end.
    const int32_t count = int32_t(platform::SystemAudioDevices(PcmDirection::Playback).size());
    {
        TMMESoundOutput beyond(count);  // no such device: its name cannot be read
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"waveOutGetDevCaps - failure reading device info"}));
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::None);
        EXPECT_EQ(beyond.GetDeviceName(), "");
        // Opening takes the last device instead.
        ASSERT_TRUE(beyond.Open());
        // Open replaces the number held by the port, so GetDeviceId afterwards names the device
        // really in use and not the one asked for.
        EXPECT_EQ(beyond.GetDeviceId(), count - 1);
    }
    boxes.Clear();
    TMMESoundInput input(int32_t(platform::SystemAudioDevices(PcmDirection::Capture).size()) + 5);
    EXPECT_EQ(boxes.Count(), 0u);  // an input's name is read silently
    // A negative number is treated differently from one that is too high: Open fails without
    // moving to another device, and no box is shown.
    TMMESoundInput none(-1);
    EXPECT_FALSE(none.Open());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(WaveAudioPortTest, OpenFailuresAreShownInTheTermsOfTheFailureTable) {
    const std::string advice =
        "Failure opening Sound Card.  Please check to make sure that the microphone is enabled for desktop "
        "applications in the Privacy section of Window Settings.";
    struct Row {
        PcmOpenStep step;
        int error;
        std::string text;
    };
    // The text depends on the step as well as on the error. -ENOMEM while opening is
    // MMSYSERR_NOMEM, but during setup it gives the general advice; -EINVAL is a bad format for
    // the format, rate and channel steps and again the advice for setup. Errors without an entry,
    // such as -EIO, also end in the advice.
    const Row rows[] = {
        {PcmOpenStep::Open, -ENOENT, "Failure opening Sound Card (Error MMSYSERR_BADDEVICEID)"},
        {PcmOpenStep::Open, -ENODEV, "Failure opening Sound Card (Error MMSYSERR_BADDEVICEID)"},
        {PcmOpenStep::Open, -EBUSY, "Failure opening Sound Card (Error MMSYSERR_ALLOCATED)"},
        {PcmOpenStep::Open, -ENOMEM, "Failure opening Sound Card (Error MMSYSERR_NOMEM)"},
        {PcmOpenStep::Format, -EINVAL, "Failure opening Sound Card (Error WAVERR_BADFORMAT)"},
        {PcmOpenStep::Rate, -EINVAL, "Failure opening Sound Card (Error WAVERR_BADFORMAT)"},
        {PcmOpenStep::Channels, -EINVAL, "Failure opening Sound Card (Error WAVERR_BADFORMAT)"},
        {PcmOpenStep::Open, -EIO, advice},
        {PcmOpenStep::Open, -EACCES, advice},
        {PcmOpenStep::Setup, -EINVAL, advice},
        {PcmOpenStep::Setup, -ENOMEM, advice},
    };
    for (const Row& r : rows) {
        // Both directions share one table, so a playback port shows the advice about the
        // microphone as well.
        for (SoundDirection direction : {kSoundInput, kSoundOutput}) {
            SCOPED_TRACE(testing::Message() << r.text << ", direction " << int(direction) << ", error " << r.error);
            // The recorder keeps boxes from earlier rounds, so it is emptied before each one;
            // otherwise the count of one and the look at box 0 would refer to an older failure.
            boxes.Clear();
            pcm.script.failStep = r.step;
            pcm.script.failError = r.error;
            std::unique_ptr<WaveAudioPort> port;
            if (direction == kSoundInput)
                port = std::make_unique<TMMESoundInput>(DeviceNumber(PcmDirection::Capture, "virt_in"));
            else
                port = std::make_unique<TMMESoundOutput>(DeviceNumber(PcmDirection::Playback, "virt_out"));
            EXPECT_FALSE(port->Open());
            EXPECT_FALSE(port->IsOpen());
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, r.text);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::None);
        }
    }
}

TEST_F(WaveAudioPortTest, OpensTheListedDeviceInThePortsFormatWithRoomForTwoBuffers) {
    TMMESoundInput in(DeviceNumber(PcmDirection::Capture, "virt_in"));
    in.SetFormat(2, 96000, 3);
    ASSERT_TRUE(in.Open());
    EXPECT_TRUE(in.IsOpen());
    EXPECT_EQ(pcm.script.name, "virt_in");
    EXPECT_EQ(pcm.script.direction, PcmDirection::Capture);
    EXPECT_EQ(pcm.script.format.rate, 96000);
    EXPECT_EQ(pcm.script.format.channels, 2);
    EXPECT_EQ(pcm.script.format.bytesPerSample, 3);
    // 96000 Hz falls in the step with 16384 frames per buffer, so at least 32768 frames are asked
    // for. It is a lower bound, as the port may ask for more.
    EXPECT_GE(pcm.script.bufferAsked, 2u * 16384);
    // Reopening closes the device first.
    ASSERT_TRUE(in.Open());
    // The script's opened counter adds up the opens of the whole test, while live counts the
    // devices open now. Two opens with one live device prove that the first was closed.
    EXPECT_EQ(pcm.script.opened.load(), 2);
    EXPECT_EQ(pcm.script.live.load(), 1);
    in.Close();
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(pcm.script.live.load(), 0);

    // Above 200000 Hz the buffer is the analysis block, known only once the buffers are set up:
    // a device opened for less is opened again.
    in.SetFormat(2, 384000, 2);
    ASSERT_TRUE(in.Open());
    // The device is made to hold 32768 frames, too few for two buffers of 65536. SetupBuffers
    // therefore has to open it again, which is the fourth open after the two at 96000 Hz and the
    // one just above.
    pcm.script.bufferFrames = 4 * 8192;
    ASSERT_TRUE(in.SetupBuffers(65536));
    EXPECT_EQ(in.GetFramesPerBuffer(), 65536u);
    EXPECT_EQ(pcm.script.opened.load(), 4);
    EXPECT_GE(pcm.script.bufferAsked, 2u * 65536);
    EXPECT_TRUE(in.IsOpen());
}

// ---- capture

TEST_F(WaveAudioPortTest, SetupBuffersSizesTheBuffersAndTheRingSilent) {
    struct Row {
        unsigned bytes;
        uint32_t block, ring;
        uint8_t silence;
    };
    // The ring sizes are in frames, so sample width does not change them: 2, 1 and 3 bytes all
    // give 475136 with a small block. Silence does depend on the width, because 8-bit wave samples
    // are unsigned and rest near the middle of their range, here at 127.
    const Row rows[] = {{2, 4096, 475136, 0}, {2, 32768, 655360, 0}, {1, 4096, 475136, 127}, {3, 1024, 475136, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bytes << " bytes, block " << r.block);
        TMMESoundInput in(DeviceNumber(PcmDirection::Capture, "virt_in"));
        in.SetFormat(2, 48000, r.bytes);
        ASSERT_TRUE(in.Open());
        ASSERT_TRUE(in.SetupBuffers(r.block));
        // At 48000 Hz the buffer size follows from the rate alone, so it is the same for the four
        // rows in spite of their different blocks.
        EXPECT_EQ(in.GetFramesPerBuffer(), 8192u);
        EXPECT_EQ(in.GetRing().GetRingSize(), r.ring);
        EXPECT_EQ(in.GetRing().GetFilledCount(), 0u);
        for (int i = 0; i < kWaveAudioBufferCount; ++i) {
            const TWaveData* buffer = in.GetBuffer(i);
            ASSERT_NE(buffer, nullptr);
            ASSERT_EQ(buffer->m_FrameCapacity, 8192u);
            // The check runs over the byte capacity and not over a count of frames, so no stale
            // bytes can remain at the end of a buffer.
            EXPECT_TRUE(std::all_of(buffer->m_pData, buffer->m_pData + buffer->m_ByteCapacity,
                                    [&](uint8_t b) { return b == r.silence; }));
        }
    }
}

TEST_F(WaveAudioPortTest, ABufferWithNoFramesOrTooManyStaysInTheRotationUnused) {
    testing_support::TestTempDir dir;
    TWaveFile target(100000, TWaveFormat(48000, 2, 2), dir.Path().string());
    pcm.script.hold = true;  // the device delivers nothing by itself
    TMMESoundInput in(DeviceNumber(PcmDirection::Capture, "virt_in"));
    in.SetFormat(2, 48000, 2);
    ASSERT_TRUE(in.Open());
    in.SetRecordingTarget(RecordingTarget(&target, nullptr));
    ASSERT_TRUE(in.SetupBuffers(4096));
    // Buffers 0 to 2 are left out of the queue so that the test can hand them to the capture
    // handler itself. Their done flags then tell whether the handler passed them on to the device.
    for (int i = 3; i < kWaveAudioBufferCount; ++i) ASSERT_TRUE(in.QueueBuffer(i));
    // Builds the header the device would return for buffer i. The data pointer must be the port's
    // own and user carries the index; bytesRecorded is the part the cases below vary.
    const auto header = [&](int i, uint32_t bytes) {
        WaveBufferHeader h;
        h.data = in.GetBuffer(i)->m_pData;
        h.bufferLength = in.GetBuffer(i)->m_ByteCapacity;
        h.bytesRecorded = bytes;
        h.user = uint32_t(i);
        return h;
    };
    WaveBufferHeader full = header(2, 8192 * 4);
    in.OnWimData(&full);  // not started: ignored
    // A header handled before StartCapture is not queued again, so its done flag stays set and its
    // frames reach neither the ring nor the file.
    EXPECT_TRUE(in.GetHeader(2).done);
    ASSERT_TRUE(in.StartCapture());

    // With 4 bytes per frame, 8193 * 4 is one frame more than the buffer holds. It is dropped
    // whole and not cut to 8192, as the unchanged frame count shows.
    WaveBufferHeader empty = header(0, 0), overfull = header(1, 8193 * 4);
    in.OnWimData(&empty);
    in.OnWimData(&overfull);
    EXPECT_FALSE(in.GetHeader(0).done);  // with the device again
    EXPECT_FALSE(in.GetHeader(1).done);
    EXPECT_EQ(in.GetRing().GetFramesWritten(), 0u);
    EXPECT_EQ(target.GetLength(), 0u);

    // The same header that was ignored before the start is now accepted: it goes to the ring and
    // to the recording target with the same 8192 frames, and the buffer returns to the device.
    in.OnWimData(&full);
    EXPECT_FALSE(in.GetHeader(2).done);
    EXPECT_EQ(in.GetRing().GetFramesWritten(), 8192u);
    EXPECT_EQ(target.GetLength(), 8192u);
    // The index and the length are valid here, so the data pointer is the one thing that gives the
    // header away.
    WaveBufferHeader foreign = header(2, 8192 * 4);
    std::vector<uint8_t> elsewhere(8192 * 4);
    foreign.data = elsewhere.data();  // not this port's buffer: ignored
    in.OnWimData(&foreign);
    EXPECT_EQ(in.GetRing().GetFramesWritten(), 8192u);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(WaveAudioPortTest, QueueFailuresCloseTheDevice) {
    TMMESoundInput in(DeviceNumber(PcmDirection::Capture, "virt_in"));
    ASSERT_TRUE(in.Open());
    // Without buffers the failure comes at the prepare step, while the second case gets past it
    // and fails when the buffer is added. Either failure closes the port, and it can be opened
    // again afterwards.
    EXPECT_FALSE(in.QueueBuffer(0));  // no buffers set up yet
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"SoundIO - Failure on waveInPrepareHeader"}));
    EXPECT_FALSE(in.IsOpen());
    boxes.Clear();
    ASSERT_TRUE(in.Open());
    ASSERT_TRUE(in.SetupBuffers(1024));
    ASSERT_TRUE(in.QueueBuffer(7));
    EXPECT_FALSE(in.QueueBuffer(7));  // the device holds it already
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"SoundIO - Failure on waveInAddBuffer"}));
    EXPECT_FALSE(in.IsOpen());
}

// A capture of the scripted device through the facade, run by `pump` with the debug output on;
// what the debug output said.
template <typename Pump>
std::string CaptureWithDebugOutput(Pump pump) {
    // Debug output is switched on and stderr captured before the facade is made, so that messages
    // from its opening are caught as well.
    setenv("QUORVEX_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    {
        // The inner scope destroys the facade before the captured text is read, so what it writes
        // while shutting down is part of the result.
        TSoundInput in(DeviceNumber(PcmDirection::Capture, "virt_in"), kWaveAudioPort);
        EXPECT_TRUE(in.Open(TWaveFormat(48000, 2, 2)));
        EXPECT_TRUE(in.PrepareBuffers(nullptr, 4096));
        EXPECT_TRUE(in.Start());
        // The pump runs on this thread while the capture is going and decides when it ends, by
        // returning.
        pump(in);
    }
    unsetenv("QUORVEX_DEBUG");
    return testing::internal::GetCapturedStderr();
}

TEST_F(WaveAudioPortTest, FramesTheDeviceDroppedAreCountedAndReported) {
    // Frame 20000 lies inside the third buffer, which spans frames 16384 to 24575. Waiting for
    // five buffers makes sure that the gap is behind the capture before the count is read.
    pcm.script.overrunAt = 20000;
    pcm.script.overrunLost = 4321;
    const std::string err = CaptureWithDebugOutput([](TSoundInput& in) {
        while (in.GetRing()->GetFramesWritten() < 5 * 8192) platform::PumpHandOvers();
        EXPECT_EQ(static_cast<TMMESoundInput*>(in.GetWaveAudioInput())->GetDroppedFrames(), 4321u);
    });
    EXPECT_NE(err.find("SoundIO - the input device dropped 4321 frames"), std::string::npos) << err;
    EXPECT_NE(err.find("m_NumInputDataBufferSamples = 8192"), std::string::npos) << err;
}

TEST_F(WaveAudioPortTest, ADeviceThatFailsWhileCapturingIsReportedOnceItsBuffersAreHandled) {
    // The failure falls on a buffer boundary, so three full buffers exist and no partly filled
    // one. They must reach the ring before the box appears.
    pcm.script.failAt = 3 * 8192;
    const std::string err = CaptureWithDebugOutput([this](TSoundInput& in) {
        while (boxes.Count() == 0) platform::PumpHandOvers();
        EXPECT_EQ(in.GetRing()->GetFramesWritten(), 3u * 8192);  // every buffer filled before
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"SoundIO - Failure on waveInAddBuffer"}));
        EXPECT_FALSE(in.GetWaveAudioInput()->IsOpen());
    });
    EXPECT_NE(err.find("SoundIO - the input device failed; capture has ended"), std::string::npos) << err;
}

// ---- playback

class PlaybackTest : public WaveAudioPortTest {
protected:
    // An output at `rate` (16-bit stereo) with the source set.
    std::unique_ptr<TMMESoundOutput> Output(TWaveData* source, bool loop, int32_t start, int32_t end, uint32_t rate) {
        // The port is returned open with its buffers filled, but not started, so a test can look
        // at the fill before calling StartPlayback. Failed checks do not stop the helper.
        auto out = std::make_unique<TMMESoundOutput>(DeviceNumber(PcmDirection::Playback, "virt_out"));
        out->SetFormat(2, rate, 2);
        EXPECT_TRUE(out->Open());
        EXPECT_TRUE(out->SetSource(source, loop, start, end));
        return out;
    }
    std::vector<int32_t> Buffer(const TMMESoundOutput& out, int i) {
        return FrameNumbers(out.GetBuffer(i)->m_pData, out.GetFramesPerBuffer());
    }
    std::vector<int32_t> Played() {
        // The device may still be adding to the played bytes while a test reads them, so the lock
        // is held until the numbers have been copied out.
        std::lock_guard<std::mutex> guard(pcm.script.lock);
        return FrameNumbers(pcm.script.played.data(), uint32_t(pcm.script.played.size() / 4));
    }
};

TEST_F(PlaybackTest, ALoopedRangeContinuesFromItsStartWithinTheBuffer) {
    const auto source = NumberedSource(10000, 32000);
    // The end of a range is exclusive, so 10000 makes frame 9999 the last one played before the
    // loop returns to frame 0.
    const auto out = Output(source.get(), true, 0, 9999 + 1, 32000);
    ASSERT_EQ(out->GetFramesPerBuffer(), 4096u);
    EXPECT_EQ(Buffer(*out, 0), Frames(0, 4096));
    EXPECT_EQ(Buffer(*out, 1), Frames(4096, 8192));
    // The third buffer gets the 1808 frames left in the source and then 2288 from the start,
    // together 4096. The fourth must go on at 2288, which shows that the position survives from
    // one fill to the next.
    std::vector<int32_t> third = Frames(8192, 10000), wrapped = Frames(0, 2288);
    third.insert(third.end(), wrapped.begin(), wrapped.end());
    EXPECT_EQ(Buffer(*out, 2), third);
    EXPECT_EQ(Buffer(*out, 3), Frames(2288, 2288 + 4096));
    for (int i = 0; i < kWaveAudioBufferCount; ++i) EXPECT_FALSE(out->GetHeader(i).done) << i;
}

TEST_F(PlaybackTest, WithoutLoopingTheTailIsSilentAndPlaybackEndsWhenEveryBufferIsDone) {
    const auto source = NumberedSource(10000, 32000);
    // A start and end of -1 select the whole source.
    const auto out = Output(source.get(), false, -1, -1, 32000);
    std::vector<int32_t> third = Frames(8192, 10000), silence(4096 - 1808, -1);
    third.insert(third.end(), silence.begin(), silence.end());
    EXPECT_EQ(Buffer(*out, 2), third);
    // The source fits into three buffers, so the rest get no data and are never queued. Their done
    // flags stay set, which lets playback end once the first three have come back.
    for (int i = 3; i < kWaveAudioBufferCount; ++i) EXPECT_TRUE(out->GetHeader(i).done) << i;
    // Held until the start.
    for (int i = 0; i < 50; ++i) std::this_thread::yield();
    EXPECT_TRUE(Played().empty());
    ASSERT_TRUE(out->StartPlayback());
    while (out->IsPlaybackRunning()) platform::PumpHandOvers();
    // Three buffers are 12288 frames; the last 2288 are the silent padding, which is played as
    // well.
    std::vector<int32_t> all = Frames(0, 10000), tail(3 * 4096 - 10000, -1);
    all.insert(all.end(), tail.begin(), tail.end());
    EXPECT_EQ(Played(), all);
}

TEST_F(PlaybackTest, ALoopShorterThanABufferRepeatsWithinIt) {
    const auto source = NumberedSource(1000, 48000);
    const auto out = Output(source.get(), true, -1, -1, 48000);
    ASSERT_EQ(out->GetFramesPerBuffer(), 8192u);
    // The counter runs on across the buffers, so the seams are checked too. A buffer of 8192 holds
    // eight loops and 192 frames, and the next one must begin at frame 192.
    uint64_t k = 0;
    for (int i = 0; i < kWaveAudioBufferCount; ++i) {
        const std::vector<int32_t> frames = Buffer(*out, i);
        for (int32_t number : frames) {
            const int32_t expected = int32_t(k++ % 1000);
            ASSERT_EQ(number, expected == 0 ? -1 : expected) << "buffer " << i << ", frame " << k - 1;
        }
    }
    // Nothing has been played yet, so this is the position of the fill: 40 * 8192 = 327680 frames,
    // which leaves 680 after whole loops. The 40 is the buffer count written out and has to change
    // along with kWaveAudioBufferCount.
    EXPECT_EQ(out->GetCurrentFrame(), int32_t(40 * 8192 % 1000));
}

TEST_F(PlaybackTest, TheSourceIsReadOnlyWithinItselfAndInThePortsFrameSize) {
    const auto source = NumberedSource(10000, 32000);
    TMMESoundOutput out(DeviceNumber(PcmDirection::Playback, "virt_out"));
    out.SetFormat(2, 32000, 2);
    EXPECT_FALSE(out.SetSource(source.get(), false, 0, 100));  // not open
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"SoundOut - failure opening device for playback"}));
    ASSERT_TRUE(out.Open());
    // An end equal to the start or before it is refused, and looping does not turn a reversed
    // range into one that wraps.
    EXPECT_FALSE(out.SetSource(source.get(), false, 500, 500));  // empty range
    EXPECT_FALSE(out.SetSource(source.get(), true, 9000, 3000));
    // An end beyond the source plays to its end.
    ASSERT_TRUE(out.SetSource(source.get(), false, 8000, 20000));
    std::vector<int32_t> first = Frames(8000, 10000), silence(4096 - 2000, -1);
    first.insert(first.end(), silence.begin(), silence.end());
    EXPECT_EQ(FrameNumbers(out.GetBuffer(0)->m_pData, 4096), first);
    // A mono 16-bit frame has 2 bytes and the port's has 4; the source is refused, not converted.
    const auto mono = std::make_unique<TWaveData>(10000, TWaveFormat(32000, 1, 2));
    EXPECT_FALSE(out.SetSource(mono.get(), false, -1, -1));
    // A second source while paused takes the queued buffers back first.
    ASSERT_TRUE(out.SetSource(source.get(), false, 0, 4096));
    ASSERT_TRUE(out.StartPlayback());
    while (out.IsPlaybackRunning()) platform::PumpHandOvers();
    // Only the second source's 4096 frames appear. The buffer filled from frame 8000 before was
    // taken back and never reached the device.
    EXPECT_EQ(Played(), Frames(0, 4096));
}

TEST_F(PlaybackTest, ClosingDropsWhatIsQueuedAndNoHandOverFollows) {
    const auto source = NumberedSource(10000, 48000);
    auto out = Output(source.get(), true, -1, -1, 48000);
    ASSERT_TRUE(out->StartPlayback());
    // Sixty hand-overs are more than the 40 buffers, so some buffers have been refilled and queued
    // a second time before the close.
    int delivered = 0;
    while (delivered < 60) delivered += platform::PumpHandOvers();
    out->Close();
    EXPECT_FALSE(out->IsPlaybackRunning());
    EXPECT_EQ(platform::PumpHandOvers(), 0);
    EXPECT_EQ(pcm.script.live.load(), 0);
    // Close marks the buffers that were still queued as done, so none of them looks as if the
    // device held it.
    for (int i = 0; i < kWaveAudioBufferCount; ++i) EXPECT_TRUE(out->GetHeader(i).done);
    const std::vector<int32_t> played = Played();
    // How much was played depends on timing, so the length is left open; whatever was played must
    // follow the source from frame 0 without a gap, across the loops.
    for (size_t k = 0; k < played.size(); ++k) {
        const int32_t expected = int32_t(k % 10000);
        ASSERT_EQ(played[k], expected == 0 ? -1 : expected) << k;
    }
}

}  // namespace
