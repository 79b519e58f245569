/*
 * Drives the HID packet link through its exported calls against a simulated module and checks the
 * bytes written, the replies stored, the last error and the traces. Opening a link starts a poll
 * thread that sends INIT, then keeps writing the current output report and reading input reports;
 * a command replaces the contents of that output report, and replies land in buffers read through
 * WithReplies. Time is virtual and moves on once the participating threads wait, so tests can
 * compare exact milliseconds. It also means that a test must sleep or wait before the poll thread
 * gets its passes.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "LinkTestFixture.h"
#include "support/Eventually.h"
#include "devicelink/LinkLastError.h"

using devicelink::sim::SimulatedModule;
using namespace linktest;

namespace {

// Reads low byte first, so {0x34, 0x12} gives 0x1234. There is no bounds check: r must hold at
// least at + 2 bytes.
uint16_t U16(const std::vector<uint8_t>& r, size_t at) { return static_cast<uint16_t>(r[at] | (r[at + 1] << 8)); }

// Builds a 0xF201 reply whose marker comes back in pins[2] and pins[3], so a test can tell which
// report was stored last. The default status 0x04 is the reply bit; without it the link does not
// take the reply.
std::vector<uint8_t> ConfigReply(uint8_t sequence, uint16_t marker, uint8_t status = 0x04) {
    std::vector<uint8_t> payload(500, 0);
    payload[2] = static_cast<uint8_t>(marker);
    payload[3] = static_cast<uint8_t>(marker >> 8);
    return SimulatedModule::MakeInputReport(512, sequence, status, 0, 0, 0xF201, payload);
}

TEST_F(LinkTest, WritesTheOutputReportAsTheModuleExpects) {
    OpenLink();
    auto commands = m_Module->Commands();
    ASSERT_GE(commands.size(), 2u);
    // INIT at the start and again after the first complete report, one sequence apart.
    EXPECT_EQ(0xF000, commands[0].code);
    EXPECT_EQ(0xF000, commands[1].code);
    // The cast lets the comparison wrap like the one-byte counter: after 0xFF comes 0x00.
    EXPECT_EQ(uint8_t(commands[0].sequence + 1), commands[1].sequence);
    EXPECT_EQ(1u, m_Traces.Count("HID: Sending INIT Command.\n"));
    EXPECT_EQ(1u, m_Traces.Count("HID: Starting Poll Loop.\n"));

    Link().SetDigitalOutput(0x0A05);
    SendCommand(0x1234);
    ASSERT_TRUE(m_Module->WaitForCommands(3, 1000));
    const auto report = m_Module->Commands()[2].report;
    ASSERT_EQ(512u, report.size());  // the device's output report length
    // The complement of the 16-bit sum of the outputs, a zero word, the command and the magic:
    // 0x0A05 + 0x1234 + 0x4452 = 0x608B, inverted 0x9F74, sent as 74 9F. The sequence byte is left
    // out of the sum.
    const uint16_t checksum = static_cast<uint16_t>(~(0x0A05 + 0x0000 + 0x1234 + 0x4452));
    // The words are stored low byte first: the magic 0x4452 at 1, the outputs at 7, the command at
    // 9 and the checksum at 11. The sequence has byte 3 to itself.
    const std::vector<uint8_t> expected = {0x00,
                                           0x52,
                                           0x44,
                                           uint8_t(commands[1].sequence + 1),
                                           0x00,
                                           0x00,
                                           0x00,
                                           0x05,
                                           0x0A,
                                           0x34,
                                           0x12,
                                           uint8_t(checksum),
                                           uint8_t(checksum >> 8)};
    EXPECT_EQ(expected, std::vector<uint8_t>(report.begin(), report.begin() + 13));

    // The same report goes out in every pass until a new command replaces it.
    size_t writes = m_Module->WriteCount();
    // Passes are one millisecond apart, so 20 ms leaves ample room for the more than five writes
    // checked below.
    Sleep(20);
    auto all = m_Module->Writes();
    ASSERT_GT(all.size(), writes + 5);
    EXPECT_EQ(report, all.back());
    // Commands() still holds three entries after all these writes, so it counts a repeated report
    // once, while Writes() holds each pass.
    EXPECT_EQ(3u, m_Module->Commands().size());
}

// The poll thread sets the report event and may reset it at once (stamping INIT after the
// first report): a command waiting for that report must still be released.
TEST(LinkEvent, ReleasesItsWaitersWhenResetRightAfterTheSet) {
    devicelink::sim::VirtualLinkClock clock;
    devicelink::sim::VirtualLinkClock::Participant self(clock);
    devicelink::LinkEvent event(clock);
    // Starts at -1 so that a waiter that never stored a result differs from one that timed out (0)
    // or was released (1).
    std::atomic<int> released{-1};
    clock.AddParticipant();  // before the thread runs, so time waits for it
    std::thread waiter([&] {
        // Takes over the place counted by AddParticipant above. It has to be given back before the
        // thread ends, or the clock would go on waiting for a thread that is gone.
        clock.BindParticipant();
        released = event.Wait(1000) ? 1 : 0;
        clock.RemoveParticipant();
    });
    clock.SleepMs(1);  // time moves only once the waiter waits
    // Nothing sleeps between the set and the reset, so the waiter may first run when the event is
    // already clear again. A wait that just looked at the flag on waking would miss the set and
    // run into its limit.
    event.Set();
    event.Reset();
    clock.SleepMs(2000);  // past the waiter's limit, so it has returned
    waiter.join();
    EXPECT_EQ(1, released.load());
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(10));  // a later wait sees the reset
}

// The two commands are stamped without a wait between them, so the poll thread makes no pass that
// could carry the first. The first still uses up a sequence number: the one that arrives has last
// + 2, not last + 1.
TEST_F(LinkTest, SendsOnlyTheLastOfTwoCommandsStampedTogether) {
    OpenLink();
    uint8_t last = m_Module->Commands().back().sequence;
    SendCommand(0x1111);
    SendCommand(0x2222);
    ASSERT_TRUE(m_Module->WaitForCommands(3, 1000));
    Sleep(20);
    auto commands = m_Module->Commands();
    ASSERT_EQ(3u, commands.size());
    EXPECT_EQ(0x2222, commands[2].code);
    EXPECT_EQ(uint8_t(last + 2), commands[2].sequence);
}

// A command that waits for the link's first report is not overwritten by the second INIT that
// this report brings: it would be lost while reported as done.
TEST_F(LinkTest, ACommandWaitingForTheFirstReportIsNotOverwrittenBySecondInit) {
    // Where the report already released the command when the second INIT is stamped, hold the
    // poll thread there until the command is stamped: the order in which it was lost.
    class RaceSink : public devicelink::LinkTraceSink {
    public:
        // Runs on the thread that writes the trace. The first INIT passes straight through because
        // no report has arrived yet; at the second the report event may be set, and then the loop
        // holds the poll thread until the shared report no longer carries INIT.
        void Trace(const std::string& text) override {
            if (text != "HID: Sending INIT Command.\n") return;
            auto session = devicelink::HidPacketLink::Instance().ReadySession();
            if (!session || !session->report.IsSet()) return;
            // Waits in real time, about two seconds at most, so the test still ends when the
            // command is not stamped during the hold.
            for (int i = 0; i < 2000; ++i) {
                {
                    // The lock covers one look at the report and is released before the sleep;
                    // held longer, it would keep out the very command this loop waits for. Offset
                    // 9 is where the output report has its command code.
                    std::lock_guard<std::mutex> guard(session->commandLock);
                    if (devicelink::GetU16(session->sharedReport.data() + 9) != devicelink::kCommandInit) return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    } sink;
    auto* previous = devicelink::SetLinkTraceSink(&sink);
    const std::u16string path = devicelink::Utf8ToUtf16(kModulePath);
    ASSERT_EQ(1, InitializeHIDUSBPacketPath(path.c_str()));
    // The poll thread makes its buffers, then waits for this thread to wait before its first pass.
    ASSERT_TRUE(testing_support::Eventually([&] { return Link().ReadySession() != nullptr; }));
    // Sends command 0xF013, looked for below, as soon as the session is ready, so the command has
    // to wait for the first report.
    BootDevice(0);
    EXPECT_EQ(0u, TrevlinkGetLastError());
    devicelink::SetLinkTraceSink(previous);
    EXPECT_TRUE(m_Module->Started());
    auto commands = m_Module->Commands();
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const auto& c) { return c.code == 0xF013; }));
}

// The module keeps its command list over both links: entries 0 and 1 are the INITs of the first
// link, 2 and 3 those of the second. Entry 2 must continue the count and not start it anew.
TEST_F(LinkTest, CommandCounterRunsOnAcrossLinks) {
    OpenLink();
    uint8_t last = m_Module->Commands().back().sequence;
    ASSERT_EQ(1, DestroyHIDUSBPacket());
    OpenLink();
    auto commands = m_Module->Commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(0xF000, commands[2].code);
    EXPECT_EQ(uint8_t(last + 1), commands[2].sequence);
}

// Each spoiled report must still update the status and set the report event, but must leave the
// stored reply and the reply event alone. The inputs lie between: a bad magic keeps them out,
// while a bad checksum or a repeated sequence does not.
TEST_F(LinkTest, SetsTheStatusFirstAndTakesRepliesOnlyFromSoundNewReports) {
    OpenLink();
    auto pinsMarker = [&] { return Link().WithReplies([](auto& r) { return U16({r.pins[2], r.pins[3]}, 0); }); };
    auto session = Link().ReadySession();
    ASSERT_NE(nullptr, session);

    // Lays down the state the cases are measured against: marker 0x1111 is stored and 100 is the
    // last sequence taken, which the third case repeats.
    Exchange(ConfigReply(100, 0x1111));
    EXPECT_EQ(0x1111, pinsMarker());

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        bool digitalTaken;
    };
    const Case cases[] = {
        {"bad magic", [](auto& r) { r[2] ^= 0xFF; }, false},
        {"bad checksum", [](auto& r) { r[12] ^= 0x01; }, true},
        {"repeated sequence", [](auto& r) { r[4] = 100; }, true},  // the sequence is outside the checksum
    };
    uint16_t digital = 0x0300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new value for each case (0x0301, 0x0302, 0x0303), so an input left over from the case
        // before cannot pass for one just taken.
        ++digital;
        std::vector<uint8_t> payload(500, 0);
        payload[2] = 0x22;
        // The status 0x84 contains the reply bit 0x04, so the reply is refused for what spoil does
        // and not for a missing bit. The analog word is 0x8123: the top two bits select channel 2
        // and the lower fourteen hold the sample 0x0123.
        auto report =
            SimulatedModule::MakeInputReport(512, 101, 0x84, uint16_t((2 << 14) | 0x0123), digital, 0xF201, payload);
        c.spoil(report);
        uint16_t before = Link().DigitalInput();
        // Both events may still be set from earlier reports; without the resets the two checks
        // after the exchange would say nothing about this one.
        session->report.Reset();
        session->reply.Reset();
        Exchange(report);
        EXPECT_EQ(0x84, Link().LastStatus());
        EXPECT_TRUE(session->report.IsSet());
        EXPECT_FALSE(session->reply.IsSet());
        EXPECT_EQ(0x1111, pinsMarker());
        EXPECT_EQ(c.digitalTaken ? digital : before, Link().DigitalInput());
        if (c.digitalTaken) {
            EXPECT_EQ(0x0123, Link().AnalogSample(2));
        }
    }

    // A sound new report is taken, and a reply without the reply bit is not.
    Exchange(ConfigReply(102, 0x3333, 0x00));
    EXPECT_EQ(0x1111, pinsMarker());
    Exchange(ConfigReply(103, 0x4444));
    EXPECT_EQ(0x4444, pinsMarker());
    EXPECT_TRUE(session->reply.IsSet());
}

TEST_F(LinkTest, FirstReportMustNotCarrySequenceFF) {
    // The reply buffers can be used without a link and are cleared here so that old pins cannot be
    // mistaken for the report. The comma expression gives the lambda a value to return, since fill
    // returns none.
    Link().WithReplies([](auto& r) { return r.pins.fill(0), 0; });
    // Queued before the link opens, so it is there for the first read.
    m_Module->QueueRawReport(ConfigReply(0xFF, 0x5555));
    OpenLink();
    EXPECT_EQ(0, Link().WithReplies([](auto& r) { return r.pins[2] | r.pins[3]; }));
}

// Checks each count at its limit and one above it. A refused count must leave buffer and length as
// they were and write a trace with the count in hex, such as 0x01E6 for 486.
TEST_F(LinkTest, TakesCountedRepliesWithinTheirLimits) {
    OpenLink();
    auto session = Link().ReadySession();
    ASSERT_NE(nullptr, session);
    struct Case {
        // Where the report carries its count and its data differs by code: for 0xF020 the count
        // follows the 256 data bytes (20 + 256 = 276), for the others it comes before them.
        uint16_t code;
        size_t countAt, dataAt;
        uint16_t count;
        bool taken;
        const char* trace;  // for a refused count
        bool teds;
    };
    const Case cases[] = {
        {0xF020, 276, 20, 256, true, nullptr, false},
        {0xF020, 276, 20, 257, false, "HID: Corrupted Data Length (0x0101)\n", false},
        {0xF030, 24, 28, 485, true, nullptr, false},
        {0xF030, 24, 28, 486, false, "HID: Corrupted Data Length (0x01E6)\n", false},
        {0xF031, 24, 28, 3, true, nullptr, false},
        {0xF330, 16, 20, 485, true, nullptr, true},
        {0xF330, 16, 20, 486, false, "TEDS: Corrupted Data Length (0x01E6)\n", true},
    };
    uint8_t sequence = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.code << " count " << std::dec << c.count);
        // The fill byte 0xEE and the length 7 match no case's data or count, so finding them
        // afterwards proves that nothing was copied.
        Link().WithReplies([](auto& r) {
            r.replyBuffer.fill(0xEE);
            r.tedsBuffer.fill(0xEE);
            r.replyLength = r.tedsLength = 7;
            return 0;
        });
        auto report = SimulatedModule::MakeInputReport(512, ++sequence, 0x04, 0, 0, c.code);
        // The count and data go in after MakeInputReport has set the checksum, and the reports are
        // still taken, so these bytes lie outside the checksum.
        report[c.countAt] = static_cast<uint8_t>(c.count);
        report[c.countAt + 1] = static_cast<uint8_t>(c.count >> 8);
        // With data at 28 the report has room for 484 bytes, so a count of 485 is compared up to
        // byte 484, whose value is 0xE4. With data at 20 there is room for 492 and all 485 are
        // compared.
        const size_t lastInReport = std::min<size_t>(c.count, 512 - c.dataAt);
        // For 0xF020 with count 257 the last data byte falls on the count's low byte at 276. Both
        // are 0x01, so the count stays 0x0101; another fill pattern could change it.
        for (size_t i = 0; i < lastInReport; ++i) report[c.dataAt + i] = uint8_t(i + 1);
        m_Traces.Clear();
        session->reply.Reset();
        Exchange(report);
        EXPECT_TRUE(session->reply.IsSet());  // set even for a refused count
        auto [length, first, last] = Link().WithReplies([&](auto& r) {
            auto& buffer = c.teds ? r.tedsBuffer : r.replyBuffer;
            // A count may reach past the 512-byte report: compare the last byte within it.
            return std::make_tuple(c.teds ? r.tedsLength : r.replyLength, buffer[0], buffer[lastInReport - 1]);
        });
        if (c.taken) {
            EXPECT_EQ(c.count, length);
            EXPECT_EQ(1, first);
            EXPECT_EQ(uint8_t(lastInReport), last);
        } else {
            EXPECT_EQ(7, length);
            EXPECT_EQ(0xEE, first);
            EXPECT_EQ(1u, m_Traces.Count(c.trace));
        }
    }
}

TEST_F(LinkTest, StoresFixedRepliesAndIgnoresUnknownCodes) {
    OpenLink();
    EXPECT_EQ(2u, m_Traces.Count("HID: ProductName: Tormelin-200"));  // both INITs answered
    auto session = Link().ReadySession();
    std::vector<uint8_t> payload(500);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7 + 1);

    Exchange(SimulatedModule::MakeInputReport(512, 60, 0x04, 0, 0, 0xF100, payload));
    // The payload begins 01 08 0F 16 1D 24 2B 32 (i * 7 + 1), and each word is read low byte
    // first: 0x160F0801, then 0x322B241D.
    EXPECT_EQ(0x160F0801u, Link().WithReplies([](auto& r) { return r.halvorin[0]; }));
    EXPECT_EQ(0x322B241Du, Link().WithReplies([](auto& r) { return r.halvorin[1]; }));
    Exchange(SimulatedModule::MakeInputReport(512, 61, 0x04, 0, 0, 0xF225, payload));
    EXPECT_TRUE(Link().WithReplies(
        [&](auto& r) { return std::equal(r.calibration.begin(), r.calibration.end(), payload.begin()); }));

    // The replies before have set the event, so it is cleared first; an unknown code must not set
    // it again.
    session->reply.Reset();
    Exchange(SimulatedModule::MakeInputReport(512, 62, 0x04, 0, 0, 0xF001, payload));
    EXPECT_FALSE(session->reply.IsSet());
}

struct WriteErrorCase {
    int error;
    // True when the error makes the link close and reopen the device; otherwise it tries the write
    // again on the open handle.
    bool reopens;
};

TEST_F(LinkTest, ReopensAfterWriteErrorsThatMeanTheDeviceIsGone) {
    OpenLink();
    const WriteErrorCase cases[] = {{ENODEV, true}, {EIO, true}, {EBADF, true}, {EAGAIN, false}, {EPIPE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strerrordesc_np(c.error));
        size_t opens = m_Module->OpenAttempts().size();
        m_Traces.Clear();
        // One write fails, and the command must still reach the module afterwards, over the new
        // handle or the old one.
        m_Module->FailNextWrites(1, c.error);
        size_t commands = m_Module->Commands().size();
        SendCommand(0x4321);
        ASSERT_TRUE(m_Module->WaitForCommands(commands + 1, 2000));
        EXPECT_EQ(c.reopens ? opens + 1 : opens, m_Module->OpenAttempts().size());
        EXPECT_EQ(c.reopens ? 1u : 0u, m_Traces.Count("HID::Reopening HID\n"));
        EXPECT_EQ(1, IsOnline());
    }
}

TEST_F(LinkTest, ReopensAtOnceThenEverySecondWhileTheDeviceIsAway) {
    OpenLink();
    uint64_t lost = Now();
    m_Module->Unplug();
    ASSERT_TRUE(SleepUntil([&] { return m_Module->OpenAttempts().size() >= 5; }, 10000));
    EXPECT_EQ(0, IsOnline());
    auto opens = m_Module->OpenAttempts();
    // opens[0] is the open by OpenLink, so opens[1] is the first attempt after the loss.
    EXPECT_LE(opens[1] - lost, 2u);  // at once after the failed write
    for (size_t i = 2; i < opens.size(); ++i) EXPECT_EQ(1000u, opens[i] - opens[i - 1]);
    // Four failed attempts are well short of the 31 that bring up the warning.
    EXPECT_EQ(0u, m_Boxes.Count());

    m_Module->Plug();
    ASSERT_TRUE(SleepUntil([&] { return IsOnline() == 1; }, 2000));
    size_t commands = m_Module->Commands().size();
    SendCommand(0x0042);
    ASSERT_TRUE(m_Module->WaitForCommands(commands + 1, 1000));
    EXPECT_EQ(0x0042, m_Module->Commands().back().code);
}

TEST_F(LinkTest, WarnsAtEveryThirtyFirstReopenWithoutAReport) {
    OpenLink();
    m_Module->Unplug();
    // The first entry is the open by OpenLink and not a reopen.
    auto reopens = [&] { return m_Module->OpenAttempts().size() - 1; };
    ASSERT_TRUE(SleepUntil([&] { return reopens() >= 30; }, 60000, 100));
    // The next attempt is a second after the thirtieth, so this short sleep shows that thirty
    // bring no box.
    Sleep(50);
    EXPECT_EQ(0u, m_Boxes.Count());
    ASSERT_TRUE(SleepUntil([&] { return m_Boxes.Count() >= 1; }, 2000));
    EXPECT_EQ(31u, reopens());
    auto box = m_Boxes.Boxes()[0];
    EXPECT_EQ("Error on HID", box.text);
    EXPECT_EQ("XMOS", box.caption);
    EXPECT_EQ(platform::MessageBoxIcon::Warning, box.icon);
    EXPECT_EQ(platform::MessageBoxButtons::Ok, box.buttons);
    ASSERT_TRUE(SleepUntil([&] { return m_Boxes.Count() >= 2; }, 40000, 100));
    // The second box comes at 62 = 2 * 31, so the count starts over after each warning.
    EXPECT_EQ(62u, reopens());
}

TEST_F(LinkTest, BacksOffWhileWritesKeepFailingAndPollsAtOnceWhenTheyWork) {
    OpenLink();
    size_t before = m_Module->WriteAttempts().size();
    // No pass can come between taking before and this call, so attempts before to before + 11 are
    // the twelve that fail.
    m_Module->FailNextWrites(12, EAGAIN);
    size_t commands = m_Module->Commands().size();
    SendCommand(0x0777);
    ASSERT_TRUE(m_Module->WaitForCommands(commands + 1, 5000));
    Sleep(5);
    auto attempts = m_Module->WriteAttempts();
    // Ensures that the last loop has at least one gap to check, the one between attempts before +
    // 13 and before + 14.
    ASSERT_GT(attempts.size(), before + 14);
    // The failed attempts: the first retry at once, then growing pauses with a ceiling.
    std::vector<uint64_t> gaps;
    // Twelve gaps: the last runs from the twelfth failure to the first write that works, and it
    // must already be at the 100 ms ceiling.
    for (size_t i = before + 1; i <= before + 12; ++i) gaps.push_back(attempts[i] - attempts[i - 1]);
    EXPECT_EQ(0u, gaps[0]);
    EXPECT_EQ(1u, gaps[1]);
    for (size_t i = 2; i < gaps.size(); ++i) {
        EXPECT_GE(gaps[i], gaps[i - 1]);
        EXPECT_LE(gaps[i], 100u);
    }
    EXPECT_EQ(100u, gaps.back());
    // Once the module answers, passes follow one report period apart.
    for (size_t i = before + 14; i < attempts.size(); ++i) EXPECT_EQ(1u, attempts[i] - attempts[i - 1]);
}

// A failed read costs one report and a trace, but does not count as losing the device: the link
// stays online and the command still goes out.
TEST_F(LinkTest, DropsAReportAfterAFailedRead) {
    OpenLink();
    m_Module->FailNextReads(1, EPROTO);
    size_t commands = m_Module->Commands().size();
    SendCommand(0x0101);
    ASSERT_TRUE(m_Module->WaitForCommands(commands + 1, 1000));
    EXPECT_EQ(1u, m_Traces.Count("HID::HID Read Error\n"));
    EXPECT_EQ(1, IsOnline());
}

TEST_F(LinkTest, ClosesWithinItsWaitAndOnlyOnce) {
    EXPECT_EQ(0, IsOnline());
    OpenLink();
    EXPECT_EQ(1, IsOnline());
    uint64_t start = Now();
    // A leftover error, so the zero below shows that a successful close clears it.
    TrevlinkSetLastError(9);
    EXPECT_EQ(1, DestroyHIDUSBPacket());
    EXPECT_EQ(0u, TrevlinkGetLastError());
    EXPECT_LT(Now() - start, 1000u);
    EXPECT_EQ(0, IsOnline());
    for (const char* trace : {"Closing HID.\n", "HID: Cleaning up Poll Thread.\n", "HID: Exiting HID Poll Thread.\n"})
        EXPECT_EQ(1u, m_Traces.Count(trace)) << trace;
    EXPECT_EQ(0u, m_Traces.Count("Forcably terminating HID thread.\n"));

    // With nothing open the close returns 0 and sets 55 instead of repeating its work.
    EXPECT_EQ(0, DestroyHIDUSBPacket());
    EXPECT_EQ(55u, TrevlinkGetLastError());
    // The device was let go: it opens again.
    std::u16string path = devicelink::Utf8ToUtf16(kModulePath);
    TrevlinkHandle handle = OpenUSBHIDDevicePath(path.c_str());
    EXPECT_NE(nullptr, handle);
    TrevlinkCloseHandle(handle);
    // No commands go out without a link.
    size_t writes = m_Module->WriteCount();
    SendCommand(0x1234);
    Sleep(20);
    EXPECT_EQ(writes, m_Module->WriteCount());
}

TEST_F(LinkTest, ClosesWhileTheDeviceIsAway) {
    OpenLink();
    m_Module->Unplug();
    ASSERT_TRUE(SleepUntil([&] { return m_Module->OpenAttempts().size() >= 3; }, 5000));
    // Attempts are 1000 ms apart, so the poll thread is now waiting out a pause and not inside an
    // open.
    Sleep(300);  // inside the pause between reopen attempts
    uint64_t start = Now();
    EXPECT_EQ(1, DestroyHIDUSBPacket());
    // Close gives the thread 1000 ms. Returning sooner and without the terminating trace means
    // that the thread ended by itself.
    EXPECT_LT(Now() - start, 1000u);
    EXPECT_EQ(0u, m_Traces.Count("Forcably terminating HID thread.\n"));
}

TEST_F(LinkTest, OpeningAgainClosesTheOpenLinkFirst) {
    OpenLink();
    std::u16string path = devicelink::Utf8ToUtf16(kModulePath);
    EXPECT_EQ(1, InitializeHIDUSBPacketPath(path.c_str()));
    EXPECT_EQ(1u, m_Traces.Count("Closing HID.\n"));
    EXPECT_EQ(1, IsOnline());
}

TEST_F(LinkTest, FailsToOpenAMissingDeviceWithTheSystemCode) {
    // Has the form of a real path but names no existing device, so the system's own ENOENT must
    // come through as the last error.
    std::u16string path = u"/dev/hidraw9#vid_20b1&pid_0101&mi_03#9-9";
    EXPECT_EQ(0, InitializeHIDUSBPacketPath(path.c_str()));
    EXPECT_EQ(uint32_t(ENOENT), TrevlinkGetLastError());
    EXPECT_EQ(1u, m_Traces.Count(std::string("HID: CreateFile Error: ") + strerrordesc_np(ENOENT) + "\n"));
    EXPECT_EQ(0, IsOnline());
    // A failed open leaves nothing to close, so this gives the same 55 as a second close.
    EXPECT_EQ(0, DestroyHIDUSBPacket());
    EXPECT_EQ(55u, TrevlinkGetLastError());

    HidDeviceEntry entry{};
    ASSERT_EQ(1u, EnumUSBHIDDevices(0x20B1, 0x0101, &entry, 1));
    // The failed open must not stand in the way of a later one, and its success clears the error.
    EXPECT_EQ(1, InitializeHIDUSBPacket(&entry));
    EXPECT_EQ(0u, TrevlinkGetLastError());
}

class ShortInputReportTest : public LinkTest {
protected:
    // The options are filled in by a lambda called on the spot because the base class needs them
    // before this constructor's body runs.
    ShortInputReportTest()
        : LinkTest([] {
              devicelink::sim::SimulatedModuleOptions options;
              options.inputLength = 64;
              return options;
          }()) {}
};

// The length is checked before the open returns, so the caller gets the error and the module sees
// no write.
TEST_F(ShortInputReportTest, RefusesADeviceWhoseInputReportIsTooShort) {
    std::u16string path = devicelink::Utf8ToUtf16(kModulePath);
    EXPECT_EQ(0, InitializeHIDUSBPacketPath(path.c_str()));
    EXPECT_EQ(devicelink::kErrorNotSupported, TrevlinkGetLastError());
    EXPECT_EQ(0, IsOnline());
    EXPECT_EQ(0u, m_Module->WriteCount());
    TrevlinkHandle handle = OpenUSBHIDDevicePath(path.c_str());  // let go again
    EXPECT_NE(nullptr, handle);
    TrevlinkCloseHandle(handle);
}

class NoReportLengthsTest : public LinkTest {
protected:
    NoReportLengthsTest()
        : LinkTest([] {
              devicelink::sim::SimulatedModuleOptions options;
              // The report lengths cannot be queried at all here, unlike the short but readable
              // length above.
              options.lengthsReadable = false;
              return options;
          }()) {}
};

// Here the open succeeds and the failure comes later, on the poll thread. IsOnline therefore tells
// that the device is open, not that commands go out: there is no ready session and nothing is
// written.
TEST_F(NoReportLengthsTest, EndsThePollThreadButKeepsTheDeviceOpen) {
    std::u16string path = devicelink::Utf8ToUtf16(kModulePath);
    EXPECT_EQ(1, InitializeHIDUSBPacketPath(path.c_str()));
    ASSERT_TRUE(SleepUntil([&] { return m_Traces.Count("HID:: HID Init Error: Cancelling Thread.\n") == 1; }, 100));
    EXPECT_EQ(1, IsOnline());
    EXPECT_EQ(nullptr, Link().ReadySession());
    SendCommand(0x1234);
    Sleep(20);
    EXPECT_EQ(0u, m_Module->WriteCount());
    EXPECT_EQ(1, DestroyHIDUSBPacket());
}

}  // namespace

namespace {

// A user who leaves the warning box open until the test closes it. While the box is up the
// poll thread steps out of the simulation, as a thread blocked outside the link would.
class UnansweredBoxPresenter : public platform::MessageBoxPresenter {
public:
    explicit UnansweredBoxPresenter(devicelink::sim::VirtualLinkClock& clock) : m_Clock(clock) {}

    // Called on the poll thread and returns once Close has been called, so the link stays stuck
    // inside its warning for as long as the test wants.
    platform::MessageBoxAnswer Present(const platform::MessageBoxRequest&) override {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Shown = true;  // before leaving the simulation, so the test sees it in time
        }
        // The thread is about to block on a real condition variable. Still counted, it would stop
        // virtual time for the test as well.
        m_Clock.RemoveParticipant();
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            // The condition makes a Close that came before this wait count, and sends spurious
            // wakeups back to waiting.
            m_Changed.wait(lock, [this] { return m_Closed; });
        }
        m_Clock.BindParticipant();  // Close counted the thread back in
        return platform::MessageBoxAnswer::Ok;
    }
    bool Shown() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Shown;
    }
    // Counts the poll thread back in before waking it, so virtual time cannot run on before that
    // thread has bound itself again.
    void Close() {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Makes a second call harmless: the test closes the box itself and Installed closes it
        // again, and counting the thread in twice would leave the clock waiting for a thread that
        // does not exist.
        if (!m_Shown || m_Closed) return;
        m_Clock.AddParticipant();
        m_Closed = true;
        m_Changed.notify_all();
    }

private:
    devicelink::sim::VirtualLinkClock& m_Clock;
    // Guards m_Shown and m_Closed, which the test and the poll thread both use.
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Shown = false;
    bool m_Closed = false;
};

TEST_F(LinkTest, LeavesAPollThreadHeldByTheWarningToEndByItself) {
    UnansweredBoxPresenter presenter(m_Clock);
    // Declared after presenter and so destroyed before it: the box is closed and the earlier
    // presenter is back in place while the object still exists.
    struct Installed {
        UnansweredBoxPresenter& presenter;
        platform::MessageBoxPresenter* previous;
        ~Installed() {
            presenter.Close();  // also when an assertion ended the test early
            platform::SetMessageBoxPresenter(previous);
        }
    } installed{presenter, platform::SetMessageBoxPresenter(&presenter)};
    OpenLink();
    // The test's own shared pointer keeps the session alive after the close, so its events and
    // flags can still be read.
    auto session = Link().ReadySession();
    ASSERT_NE(nullptr, session);
    m_Module->Unplug();
    // The box appears at the 31st reopen, about 30 seconds of virtual time after the unplug.
    ASSERT_TRUE(SleepUntil([&] { return presenter.Shown(); }, 40000, 100));

    uint64_t start = Now();
    EXPECT_EQ(1, DestroyHIDUSBPacket());
    // Exactly the full limit: the close waits it out, since the thread cannot answer, and then
    // goes on without it.
    EXPECT_EQ(1000u, Now() - start);
    EXPECT_EQ(1u, m_Traces.Count("Forcably terminating HID thread.\n"));
    EXPECT_EQ(0, IsOnline());
    // Despite the trace the thread still exists; it has not reached its exit and is still held in
    // Present.
    EXPECT_FALSE(session->threadExit.IsSet());

    // Once the box is closed the thread sees the stop request and ends, letting its buffers go.
    presenter.Close();
    EXPECT_TRUE(session->threadExit.Wait(5000));
    EXPECT_EQ(1u, m_Traces.Count("HID: Exiting HID Poll Thread.\n"));
    EXPECT_FALSE(session->reportReady.load());
    // The thread lets its pointer to the session go as it returns, outside the simulation.
    EXPECT_TRUE(testing_support::Eventually([&] { return session.use_count() == 1; })) << session.use_count();
}

}  // namespace

namespace {

// The open returns once the poll thread can take commands: a command right after it reaches
// the module instead of failing for want of a link.
TEST_F(LinkTest, CommandRightAfterOpenFindsTheLink) {
    std::u16string path = devicelink::Utf8ToUtf16(kModulePath);
    ASSERT_EQ(1, InitializeHIDUSBPacketPath(path.c_str()));
    EXPECT_EQ(1, IsOnline());
    // The result does not matter here, just the last error: a call that found no link would have
    // set 6.
    IsDeviceInitialized();
    EXPECT_EQ(0u, TrevlinkGetLastError());
    GetPIN();
    // The answer itself may fail for other reasons; what must not happen is 6, the error for a
    // missing link.
    EXPECT_NE(6u, TrevlinkGetLastError());
    bool sent = false;
    // Looks through the whole list because the INITs of the open are recorded there as well.
    for (const auto& c : m_Module->Commands()) sent = sent || c.code == 0xF201;
    EXPECT_TRUE(sent);
}

}  // namespace
