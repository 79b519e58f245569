// The capture ring against a plain ring under a lock that follows the read rules step by step,
// and under a writer thread that laps the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "audio/InputRingBuffer.h"
#include "audio/RingTestSupport.h"
#include "platform/core/Clock.h"
#include "support/TestClock.h"
#include "wavedata/SampleForm.h"

namespace {

// Separate counters, a lock, and the rules followed literally: index by index, a stepping
// loop for the available count, the lag in single precision divided in double.
class LockedRing {
public:
    // The size must be above 0, since GetAvailable takes a remainder by it. All frames start as
    // zeros.
    LockedRing(uint32_t size, const TWaveFormat& format, uint32_t framesPerBuffer)
        : m_Frames(size), m_Size(size), m_Format(format), m_FramesPerBuffer(framesPerBuffer) {}

    void Append(const uint8_t* bytes, uint32_t count) {
        std::lock_guard<std::mutex> hold(m_Lock);
        const unsigned width = m_Format.BytesPerSample, channels = m_Format.NumChannels;
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* frame = bytes + size_t(k) * channels * width;
            m_Frames[m_Write][0] = float(DecodeSample(frame, m_Format));
            // The last channel goes to the right side. With mono frames the offset is 0, so both
            // sides hold the same sample.
            m_Frames[m_Write][1] = float(DecodeSample(frame + (channels - 1) * width, m_Format));
            // The count stops at m_Size, and from then on m_Filled == m_Size is the test for a
            // ring that has wrapped. A chunk longer than the ring overwrites its own first frames.
            m_Filled = std::min(m_Size, m_Filled + 1);
            m_Write = m_Write + 1 == m_Size ? 0 : m_Write + 1;
        }
        // A stamp of 0 means that nothing has been appended yet, so a clock reading of 0 is stored
        // as 1. An empty append leaves the stamp alone.
        if (count > 0) m_LastTime = std::max<uint32_t>(platform::TickCountMs(), 1);
    }

    uint32_t Filled() {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Filled;
    }
    uint32_t Write() {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Write;
    }

    int32_t GetAvailable(int32_t r, int32_t count) {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (r < 0 || count <= 0) return 0;
        // Before the first wrap the answer is what lies between r and the filled end, and it is
        // negative when r is past that end: 10 filled and r = 15 give -5.
        if (m_Filled < m_Size) return int64_t(m_Filled) < int64_t(r) + count ? int32_t(m_Filled) - r : count;
        int64_t index = r % m_Size, steps = 0;
        // Each step moves first and then tests for the write index, so the answer is one less than
        // the distance to it. With size 8, write index 5 and r = 2, the steps reach 3 and 4 and
        // the result is 2. Starting on the write index itself gives up to 7.
        while (steps < count) {
            index = index + 1 == m_Size ? 0 : index + 1;
            if (index == m_Write) break;
            ++steps;
        }
        return int32_t(steps);
    }

    bool GetLatestSamples(int32_t n, float* left, float* right) {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_LastTime == 0 || int64_t(m_Filled) < n) return false;
        // Unsigned subtraction stays right when the millisecond counter wraps around between the
        // append and the read.
        const uint32_t elapsed = platform::TickCountMs() - m_LastTime;
        const float product = float(elapsed) * float(m_Format.SamplingRate);
        const int64_t lag = int64_t(double(product) / 1000.0);
        // The newest frame returned moves towards the write index as time passes since the last
        // append. With 256 frames per buffer at 10000 Hz, 5 ms make a lag of 50 and d = 206. Once
        // the lag exceeds a whole buffer the read is refused.
        int64_t d = int64_t(m_FramesPerBuffer) - lag;
        if (d < 0) return false;
        d = std::max<int64_t>(d, 1);  // never the frame at the write index
        const bool wrapped = m_Filled == m_Size;
        int64_t end = int64_t(m_Write) - d;
        // Before the first wrap m_Write equals m_Filled, so a negative end stays negative and the
        // check below refuses it. Only a wrapped ring continues from its top.
        if (end < 0) end = wrapped ? end + m_Size : int64_t(m_Filled) - d;
        end = std::min<int64_t>(end, int64_t(m_Filled) - 1);
        // The block covers end - n + 1 to end, yet end must be at least n, so a block that would
        // begin at frame 0 is refused.
        if (!wrapped && end - n < 0) return false;
        // The oldest frame sits at the write index. With size 8 and d = 3, the frames from there
        // up to the end number 8 - 3 + 1 = 6.
        if (wrapped && n > int64_t(m_Size) - d + 1) return false;  // never past the oldest frame
        // Copies from the newest frame backwards, so the output still runs from oldest to newest.
        for (int32_t k = n - 1; k >= 0; --k) {
            Copy(uint32_t(end), k, left, right);
            end = end == 0 ? int64_t(m_Filled) - 1 : end - 1;
        }
        return true;
    }

    bool ReadFrom(int32_t start, int32_t count, float* left, float* right, int32_t* next) {
        std::lock_guard<std::mutex> hold(m_Lock);
        const int64_t s = std::max(start, 0);
        int64_t e = s + count;
        const int64_t w = m_Write;
        if (m_Filled == m_Size) {
            // An end beyond the ring comes back to its start. In a full ring, equal start and end
            // then mean an empty block or one whole lap, and both are refused.
            if (e > m_Filled) e -= m_Size;
            if (e == s) return false;
            // The write index may not lie in the block nor at its end. With size 8 and write index
            // 5, start 1 and count 4 end at 5 and are refused, while start 6 and count 3 end at 1
            // and are read.
            if (s < e && s <= w && w <= e) return false;
            if (e < s && (w >= s || w <= e)) return false;
        } else if (m_Filled < s || m_Filled < e) {
            return false;
        }
        // An empty or negative count succeeds without copying, but only after passing the range
        // checks above.
        if (count <= 0) {
            *next = int32_t(s);
            return true;
        }
        if (s >= m_Size || count > int64_t(m_Size)) return false;  // no index; no frame twice
        uint32_t index = uint32_t(s);
        for (int32_t k = 0; k < count; ++k) {
            Copy(index, k, left, right);
            index = index + 1 == m_Size ? 0 : index + 1;
        }
        *next = int32_t(index);
        return true;
    }

    bool Read(int32_t start, int32_t count, float* left, float* right) {
        std::lock_guard<std::mutex> hold(m_Lock);
        int64_t s = std::max(start, 0);
        // This comes before the test for an empty count, so a start beyond the filled part fails
        // even when nothing is asked for.
        if (m_Filled < m_Size && s + count > m_Filled) return false;
        if (count <= 0) return true;
        if (s >= m_Size) return false;
        for (int32_t k = 0; k < count; ++k) {
            Copy(uint32_t(s), k, left, right);
            s = s + 1 == m_Size ? 0 : s + 1;
            // The test follows the copy, so a block that ends right before the write index is
            // copied whole and still reported as failed. Starting on the write index is allowed.
            // The loop ends there after at most m_Size frames, whatever the count.
            if (s == m_Write) return false;
        }
        return true;
    }

private:
    // Takes no lock: the callers hold m_Lock, which is not recursive. A null side is skipped.
    void Copy(uint32_t index, int32_t k, float* left, float* right) const {
        if (left) left[k] = m_Frames[index][0];
        if (right) right[k] = m_Frames[index][1];
    }

    std::mutex m_Lock;
    std::vector<std::array<float, 2>> m_Frames;
    uint32_t m_Size;
    TWaveFormat m_Format;
    uint32_t m_FramesPerBuffer;
    uint32_t m_Filled = 0;
    // Where the next frame goes, which in a full ring is also where the oldest frame lies.
    uint32_t m_Write = 0;
    uint32_t m_LastTime = 0;
};

TWaveFormat RandomFormat(std::mt19937& rng) {
    // Picks 3 and 4 are both four bytes wide; only pick 4 is floating point.
    const unsigned widths[] = {1, 2, 3, 4, 4};
    const unsigned pick = rng() % 5;
    TWaveFormat format;
    format.Set(8000 + rng() % 40000, 1 + rng() % 2, widths[pick], pick == 4);
    return format;
}

std::vector<uint8_t> RandomFrames(std::mt19937& rng, uint32_t count, const TWaveFormat& format) {
    std::vector<double> values(size_t(count) * format.NumChannels);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (double& v : values) {
        // Float samples are drawn directly from -1 to 1. Integer samples are scaled around the
        // format's zero level and rounded to whole codes.
        if (format.IsFloat)
            v = unit(rng);
        else
            v = format.ZeroLevel + std::round(unit(rng) * format.GetHalfRange());
    }
    return ring_test::Encode(values, format);
}

TEST(InputRingBufferModel, AgreesWithALockedRingOverRandomWritesAndReads) {
    std::mt19937 rng(20240611);
    testing_support::TestClock clock;
    for (int trial = 0; trial < 120; ++trial) {
        // The smallest size, 16, matters for the buffers below: the longest read asks for 2 * size
        // + 16 frames, which fits in 3 * size only from 16 upwards.
        const uint32_t size = 16 + rng() % 600;
        const uint32_t perBuffer = 1 + rng() % (size / 2);
        const TWaveFormat format = RandomFormat(rng);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": size " << size << ", buffer " << perBuffer << ", "
                                        << format.NumChannels << " x " << format.BytesPerSample);
        InputRingBuffer ring;
        ring.Allocate(size, format, perBuffer);
        LockedRing model(size, format, perBuffer);
        // The stamp is not part of the ring built here, so it goes back to 0 to match the new
        // model, which has seen no append.
        LastCaptureTime.store(0);
        const uint32_t bufferMs = uint32_t(uint64_t(perBuffer) * 1000 / format.SamplingRate);

        std::vector<float> l1(3 * size), r1(3 * size), l2(3 * size), r2(3 * size);
        for (int step = 0; step < 300; ++step) {
            const uint32_t op = rng() % 6;
            // Starts run from -5 to size + 4 and counts from -3 to size + 16, so negative, empty
            // and oversized requests all occur.
            const int32_t start = int32_t(rng() % (size + 10)) - 5;
            const int32_t count = int32_t(rng() % (size + 20)) - 3;
            // Both pairs of buffers get the same filler, so comparing them whole also catches a
            // write beyond the requested frames.
            std::fill(l1.begin(), l1.end(), -7.0f);
            std::fill(r1.begin(), r1.end(), -7.0f);
            l2 = l1;
            r2 = r1;
            bool ok1 = false, ok2 = false, compareFailed = false;
            switch (op) {
            case 0: {
                // About one chunk in eight may be up to two ring sizes long, which laps the ring
                // within a single append; the others fit a device buffer.
                const uint32_t chunk = rng() % 8 == 0 ? 1 + rng() % (2 * size) : 1 + rng() % perBuffer;
                const auto bytes = RandomFrames(rng, chunk, format);
                ring.Append(bytes.data(), chunk);
                model.Append(bytes.data(), chunk);
                ASSERT_EQ(ring.GetFilledCount(), model.Filled());
                ASSERT_EQ(ring.GetWriteIndex(), model.Write());
                // Time moves on by 0 to bufferMs + 2 ms after an append, so newest-frame reads
                // fall on both sides of the point where the lag exceeds one buffer.
                clock.Advance(rng() % (bufferMs + 3));
                continue;
            }
            case 1:
                ASSERT_EQ(ring.GetAvailable(start, count), model.GetAvailable(start, count))
                    << "start " << start << " count " << count;
                continue;
            case 2: {
                const int32_t n = std::max(0, count);
                ok1 = ring.GetLatestSamples(n, l1.data(), r1.data());
                ok2 = model.GetLatestSamples(n, l2.data(), r2.data());
                break;
            }
            case 3: {
                int32_t next1 = -9, next2 = -9;
                const int32_t longer = rng() % 10 == 0 ? count + int32_t(size) : count;
                ok1 = ring.ReadFrom(start, longer, l1.data(), r1.data(), &next1);
                ok2 = model.ReadFrom(start, longer, l2.data(), r2.data(), &next2);
                if (ok1 && ok2) {
                    ASSERT_EQ(next1, next2);
                }
                break;
            }
            // Operations 4 and 5 both land here.
            default: {
                const bool withRight = rng() % 2 == 0;
                ok1 = ring.Read(start, count, l1.data(), withRight ? r1.data() : nullptr);
                ok2 = model.Read(start, count, l2.data(), withRight ? r2.data() : nullptr);
                compareFailed = true;  // a failed read keeps what it copied before the write index
                break;
            }
            }
            ASSERT_EQ(ok1, ok2) << "op " << op << " start " << start << " count " << count << " filled "
                                << model.Filled() << " write " << model.Write();
            // After a failed newest-frame or ReadFrom call the contents of the outputs are not
            // compared.
            if (ok1 || compareFailed) {
                ASSERT_EQ(l1, l2) << "op " << op << " start " << start << " count " << count;
                ASSERT_EQ(r1, r2) << "op " << op << " start " << start << " count " << count;
            }
        }
    }
}

// Frames carrying their number in both channels, written in chunks the way a capture device
// delivers them, only far faster (a pause of 0.1 ms after each chunk of up to 512 frames), while
// the reader takes the newest frames, indexed and numbered blocks: every read that succeeds holds
// consecutive numbers in both channels, starting at the first frame it reports or asks for. The
// pause lets the reader run on a loaded machine, where a writer that never pauses can hold it off.
class StressWriter {
public:
    // The thread starts during construction and uses m_Ring and m_Stop at once, so m_Thread must
    // stay the last member. The ring must already be allocated and must outlive the writer.
    StressWriter(InputRingBuffer& ring) : m_Ring(ring), m_Thread([this] { Run(); }) {}
    ~StressWriter() {
        // The flag has to be set before the join, or Run would never return.
        m_Stop.store(true);
        m_Thread.join();
    }

private:
    void Run() {
        const TWaveFormat format = m_Ring.GetFormat();
        const unsigned width = format.BytesPerSample;
        std::vector<uint8_t> chunk(512 * 2 * width);
        uint64_t next = 0;
        uint32_t size = 1;
        const uint64_t range = ring_test::NumberRange(format);
        while (!m_Stop.load(std::memory_order_relaxed)) {
            size = size * 1103515245u + 12345u;
            // Uses the generator's upper bits for a length from 1 to 512. The first round gives
            // 16838, and 16838 % 512 + 1 = 455 frames.
            const uint32_t n = 1 + (size >> 16) % 512;
            for (uint32_t k = 0; k < n; ++k) {
                // The numbers start again at 0 after `range`, so a narrow format can still carry
                // them; the reader's check gets the same format.
                const double value = double((next + k) % range);
                EncodeSampleClipped(&chunk[(2 * k) * width], format, value);
                EncodeSampleClipped(&chunk[(2 * k + 1) * width], format, value);
            }
            m_Ring.Append(chunk.data(), n);
            next += n;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    InputRingBuffer& m_Ring;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

TEST(InputRingBufferStress, ReadsUnderARunningWriterHoldWholeConsecutiveFrames) {
    struct Case {
        const char* name;
        unsigned width;
    };
    const Case cases[] = {{"32-bit, stored whole", 4}, {"24-bit, stored byte by byte", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TWaveFormat format(48000, 2, c.width);
        const uint32_t size = 16384;
        InputRingBuffer ring;
        ring.Allocate(size, format, 256);
        // Counts per kind of read: successes, then failures.
        uint64_t latest[2] = {}, behind[2] = {}, oldest[2] = {}, ahead[2] = {}, from[2] = {};
        uint64_t numbered[2] = {}, numberedOldest[2] = {};
        std::vector<float> left(8192), right(8192);
        // A failed ASSERT leaves only this lambda, so the read loop has to ask HasFatalFailure
        // itself.
        const auto check = [&](bool ok, uint64_t first, uint32_t count, uint64_t* counts) {
            ++counts[ok ? 0 : 1];
            if (!ok) return;
            ASSERT_TRUE(ring_test::HoldsNumbers(left, first, count, format)) << "first " << first;
            ASSERT_TRUE(ring_test::HoldsNumbers(right, first, count, format)) << "first " << first;
        };
        {
            // The scope ends the writer before the counts are reported and before the ring goes
            // away.
            StressWriter writer(ring);
            while (ring.GetFilledCount() < size) std::this_thread::yield();
            // At least 2000 rounds, and on until every kind of read that must happen has
            // happened; the deadline only keeps a broken ring from looping for ever.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
            const auto seenEnough = [&](uint64_t rounds) {
                return rounds >= 2000 && latest[0] > 0 && behind[0] > 0 && from[0] > 0 && oldest[1] > 0 &&
                       numbered[0] > 0;
            };
            uint32_t pick = 7;
            for (uint64_t rounds = 0; !seenEnough(rounds) && std::chrono::steady_clock::now() < deadline; ++rounds) {
                pick = pick * 1664525u + 1013904223u;
                uint64_t first = 0;
                // Adding size before subtracting keeps the unsigned index from underflowing: w =
                // 1000 gives 11384. The 4096 frames from there end 1904 frames behind the write
                // index.
                const uint32_t w = ring.GetWriteIndex();
                bool ok = ring.GetLatestSamples(4096, left.data(), right.data(), &first);
                check(ok, first, 4096, latest);
                // Well behind the write index: the writer rarely gets there first.
                ok = ring.Read(int32_t((w + size - 6000) % size), 4096, left.data(), right.data(), &first);
                check(ok, first, 4096, behind);
                // The oldest frames, which the writer overwrites next.
                ok = ring.Read(int32_t((w + 1 + pick % 64) % size), 8192, left.data(), right.data(), &first);
                check(ok, first, 8192, oldest);
                // A few frames just ahead of the write index, read while the writer may be in the
                // middle of a chunk that overwrites them.
                const uint32_t few = 1 + pick % 32;
                ok = ring.Read(int32_t((ring.GetWriteIndex() + 1 + (pick >> 5) % 16) % size), int32_t(few), left.data(),
                               right.data(), &first);
                check(ok, first, few, ahead);
                int32_t next = 0;
                // At most 8192 frames, the length of the output vectors.
                const uint32_t count = 1 + (pick >> 8) % 8192;
                ok = ring.ReadFrom(int32_t((pick >> 3) % size), int32_t(count), left.data(), right.data(), &next,
                                   &first);
                check(ok, first, count, from);
                // By frame number: a block well behind the newest frame, and the oldest frames.
                const uint64_t written = ring.GetFramesWritten();
                // The ring was full before the loop began, so at least 16384 frames are written
                // and the subtraction cannot underflow. Here the first number is an input, whereas
                // the indexed reads report it.
                first = written - 6000;
                ok = ring.ReadFrames(first, 4096, left.data(), right.data());
                check(ok, first, 4096, numbered);
                // written - size is the oldest number still held, so the writer soon overwrites
                // this block.
                first = written - size + pick % 64;
                ok = ring.ReadFrames(first, 8192, left.data(), right.data());
                check(ok, first, 8192, numberedOldest);
                if (HasFatalFailure()) return;
            }
        }
        RecordProperty(
            "reads_" + std::to_string(c.width * 8) + "bit",
            testing::PrintToString(std::vector<uint64_t>{latest[0], latest[1], behind[0], behind[1], oldest[0],
                                                         oldest[1], ahead[0], ahead[1], from[0], from[1]}));
        // Only outcomes the loop waited for are required. The reads just ahead of the write index
        // and the numbered oldest ones depend on timing, so their counts carry no expectation.
        EXPECT_GT(latest[0], 0u);
        EXPECT_GT(behind[0], 0u);
        EXPECT_GT(from[0], 0u);
        EXPECT_GT(numbered[0], 0u);
        EXPECT_GT(oldest[1], 0u) << "no read met the writer overwriting its frames";
    }
}

}  // namespace
