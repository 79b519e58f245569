/*
 * Checks when the wave output sink hands blocks of samples to the device and what those blocks
 * hold, on a scripted output that records events. The fixture writes an MP3 frame to disk, reads
 * its header back and passes it to the sink through the arguments. The feeding helpers put a ramp
 * into the sink and keep a copy, which the tests compare with the samples queued. Several tests
 * let the sink go out of scope before the last checks, because its final events come from the
 * destructor.
 */
#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "PlayerTestSupport.h"
#include "mp3/MPEG_Args.h"
#include "mp3/TMp3Error.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TWaveOutSink.h"
#include "support/TestTempDir.h"

namespace {

using Event = mp3test::ScriptedPcmOutput::Event;

// A sink for a stereo 44.1 kHz Layer III stream (or the given frame), on the scripted output.
class WaveOutSinkTest : public testing::Test {
protected:
    // A test can call this again to replace the default frame: the header is cleared first, and
    // m_Args points at fixture members, so a sink built afterwards sees the new header.
    void OpenHeader(const mp3test::FrameFields& fields) {
        const std::string path = m_Dir.File("frame.mp3");
        mp3test::WriteBytes(path, mp3test::MakeFrame(fields, 1));
        m_Stream = std::make_unique<TMpegFileStream>(path);
        m_Header = TMpegHeader();
        uint16_t checksum = 0;
        ASSERT_TRUE(m_Header.Read(*m_Stream, checksum));
        m_Args.m_FrameHeader = &m_Header;
        // -1 is no index in the card list, yet the sink opens with it, while -2 is refused.
        m_Args.m_WaveOutDevice = -1;
        m_Args.m_WaveOutHandle = &m_Handle;
    }
    void SetUp() override { OpenHeader(mp3test::FrameFields{}); }

    // Puts `frames` frames of a ramp into the sink; remembers every sample put.
    void Feed(TWaveOutSink& sink, int frames, int channels = 2, int samplesPerFrame = 1152) {
        for (int f = 0; f < frames; ++f) {
            for (int i = 0; i < samplesPerFrame; ++i)
                for (int c = 0; c < channels; ++c) {
                    // The ramp starts at 7, so the first samples differ from zero padding, and a
                    // lost or swapped sample shows up. The cast wraps: number 4682 gives 32774,
                    // which is stored as -32762. m_Next runs on across calls, so a second call
                    // continues the ramp.
                    const int16_t v = static_cast<int16_t>(m_Next++ * 7);
                    sink.PutSample(c, v);
                    m_Put.push_back(v);
                }
            sink.EndOfFrame();
        }
    }
    // The same ramp as Feed, put the way the synthesis filters put it: runs of 32 samples of
    // one channel, then of the other.
    void FeedRuns(TWaveOutSink& sink, int frames, int channels = 2, int samplesPerFrame = 1152) {
        for (int f = 0; f < frames; ++f) {
            for (int slot = 0; slot < samplesPerFrame; slot += 32) {
                int16_t runs[2][32];
                for (int i = 0; i < 32; ++i)
                    for (int c = 0; c < channels; ++c) {
                        // The copy is filled sample by sample across the channels, the order the
                        // device gets, while the sink receives whole runs. In stereo runs[0]
                        // starts 7, 21, 35 and runs[1] 14, 28, 42, but m_Put starts 7, 14, 21, 28.
                        runs[c][i] = static_cast<int16_t>(m_Next++ * 7);
                        m_Put.push_back(runs[c][i]);
                    }
                for (int c = 0; c < channels; ++c) sink.PutSamples(c, runs[c], 32);
            }
            sink.EndOfFrame();
        }
    }
    std::vector<Event> Events() {
        // Returns a copy taken under the script's lock, so callers can compare events without
        // holding it.
        std::lock_guard<std::mutex> lock(m_Output.script->lock);
        return m_Output.script->events;
    }
    std::vector<Event::Kind> Kinds() {
        std::vector<Event::Kind> kinds;
        for (const Event& e : Events()) kinds.push_back(e.kind);
        return kinds;
    }
    std::vector<int16_t> Queued() {
        std::vector<int16_t> all;
        // Joining the blocks loses their borders; tests that depend on those use Kinds() or
        // Events().
        for (const Event& e : Events())
            if (e.kind == Event::Queue) all.insert(all.end(), e.samples.begin(), e.samples.end());
        return all;
    }

    // Declared first, so it is destroyed last and outlives the stream, whose file lies in it.
    testing_support::TestTempDir m_Dir;
    mp3test::ScopedScriptedOutput m_Output;
    std::unique_ptr<TMpegFileStream> m_Stream;
    TMpegHeader m_Header;
    MPEG_Args m_Args;
    // Written through m_WaveOutHandle: set while a sink is open, null again after its destruction.
    platform::PcmOutput* m_Handle = nullptr;
    int m_Next = 1;
    std::vector<int16_t> m_Put;
};

constexpr auto Q = Event::Queue;

TEST_F(WaveOutSinkTest, QueuesTwoBlocksBeforeSoundThenOneAtATimeAndPlaysOutAtTheEnd) {
    {
        TWaveOutSink sink(2, m_Args);
        // Channels, frames per block, samples per frame, bytes per sample: 147456 bytes.
        EXPECT_EQ(sink.BlockBytes(), 2u * 32 * 1152 * 2);
        EXPECT_NE(m_Handle, nullptr);
        // One frame short of two blocks. The first block is already full but is held back until
        // the second is full too.
        Feed(sink, 63);
        EXPECT_TRUE(Events().empty());
        Feed(sink, 1);
        EXPECT_EQ(Kinds(), (std::vector<Event::Kind>{Q, Q}));
        Feed(sink, 32);
        EXPECT_EQ(Kinds(), (std::vector<Event::Kind>{Q, Q, Q}));
        Feed(sink, 4);
        // Cleared just before the sink is destroyed, so a count above zero can only come from
        // waiting in the destructor.
        m_Output.script->playingPolls = 0;
    }
    // The end: the part-filled block is padded with zeros and queued, and the sink waited for
    // the queued blocks before the device was closed.
    EXPECT_EQ(Kinds(), (std::vector<Event::Kind>{Q, Q, Q, Q, Event::Destroy}));
    EXPECT_GT(m_Output.script->playingPolls.load(), 0);
    EXPECT_EQ(m_Handle, nullptr);
    std::vector<int16_t> expected = m_Put;
    // Four blocks hold 294912 samples and 100 frames fill 230400 of them, leaving 64512 zeros at
    // the end.
    expected.resize(4u * 32 * 1152 * 2, 0);
    const std::vector<int16_t> queued = Queued();
    ASSERT_EQ(queued.size(), expected.size());
    for (size_t i = 0; i < queued.size(); ++i) ASSERT_EQ(queued[i], expected[i]) << i;
}

TEST_F(WaveOutSinkTest, RunsOfSamplesQueueLikeSamplesPutOneByOne) {
    {
        TWaveOutSink sink(2, m_Args);
        // Frames 40 and 70 both fall inside a block, so the switch between runs and single samples
        // happens with a block part filled. The 73 frames end in the third block, which is padded
        // to 96.
        FeedRuns(sink, 40);
        Feed(sink, 30);
        FeedRuns(sink, 3);
        m_Output.script->playingPolls = 0;
    }
    std::vector<int16_t> expected = m_Put;
    expected.resize(3u * 32 * 1152 * 2, 0);
    EXPECT_EQ(Queued(), expected);
}

TEST_F(WaveOutSinkTest, AbortDiscardsWhatIsQueuedAtOnce) {
    {
        TWaveOutSink sink(2, m_Args);
        Feed(sink, 100);
        sink.Abort();
    }
    // The four frames left over from 100 are dropped: no fourth block is queued, and the device is
    // reset before it is destroyed.
    EXPECT_EQ(Kinds(), (std::vector<Event::Kind>{Q, Q, Q, Event::Reset, Event::Destroy}));
}

TEST_F(WaveOutSinkTest, ResetRestartsBufferingWithTwoNewBlocks) {
    TWaveOutSink sink(2, m_Args);
    // Two blocks are queued and 16 frames wait in a third. The reset must discard those 16 as
    // well, or the next 63 frames would be enough to queue something.
    Feed(sink, 80);
    ASSERT_EQ(Kinds(), (std::vector<Event::Kind>{Q, Q}));
    sink.Reset();
    m_Put.clear();
    Feed(sink, 63);
    EXPECT_EQ(Kinds(), (std::vector<Event::Kind>{Q, Q, Event::Reset}));
    Feed(sink, 1);
    EXPECT_EQ(Kinds(), (std::vector<Event::Kind>{Q, Q, Event::Reset, Q, Q}));
    // The new blocks hold only what came after the reset.
    const std::vector<Event> events = Events();
    std::vector<int16_t> after = events[3].samples;
    after.insert(after.end(), events[4].samples.begin(), events[4].samples.end());
    EXPECT_EQ(after, m_Put);
}

TEST_F(WaveOutSinkTest, StreamShorterThanOneBlockPlaysZeroPadded) {
    mp3test::FrameFields mpeg2{};
    mpeg2.version = 0;
    mpeg2.bitrateIndex = 8;
    mpeg2.mode = 3;
    OpenHeader(mpeg2);
    {
        TWaveOutSink sink(1, m_Args);
        EXPECT_EQ(sink.BlockBytes(), 1u * 32 * 576 * 2);  // MPEG-2 frames hold 576 samples
        // 10 frames give 5760 samples of a block of 18432. The end queues this single block
        // without waiting for a second one.
        Feed(sink, 10, 1, 576);
    }
    EXPECT_EQ(Kinds(), (std::vector<Event::Kind>{Q, Event::Destroy}));
    std::vector<int16_t> expected = m_Put;
    expected.resize(32u * 576, 0);
    EXPECT_EQ(Queued(), expected);
    ASSERT_EQ(m_Output.script->formats.size(), 1u);
    EXPECT_EQ(m_Output.script->formats[0].rate, 22050);
    EXPECT_EQ(m_Output.script->formats[0].channels, 1);
}

TEST_F(WaveOutSinkTest, DeviceNumberOutsideTheListFails) {
    const int count = TWaveOutSink::CardCount();
    // count is the first number past the end of the list.
    for (int device : {count, count + 5, -2}) {
        SCOPED_TRACE(device);
        m_Args.m_WaveOutDevice = device;
        try {
            TWaveOutSink sink(2, m_Args);
            ADD_FAILURE() << "no exception";
        } catch (const TMp3Error& error) {
            EXPECT_STREQ(error.what(), "Output device failure");
        }
    }
    // The number is refused before any device is opened.
    EXPECT_EQ(m_Output.script->opened.load(), 0);
}

}  // namespace
