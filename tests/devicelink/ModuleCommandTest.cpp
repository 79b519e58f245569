/*
 * Tests the exported module commands against a simulated module: the bytes each one sends, how
 * long it waits for a busy module, how replies, errors and missing replies come back, and which
 * arguments are refused. CommandTest opens the link before each case; a case usually notes the
 * number of commands received, makes its call and looks at what arrived since. Answer changes the
 * module's response to one command code, and that change stays until the code gets another
 * handler. Waits are measured on the simulated clock. The last part covers turning the module's
 * configuration word into input settings and back.
 */
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include "LinkTestFixture.h"
#include "devicelink/LinkLastError.h"
#include "devicelink/client/DaqInputSettings.h"

using devicelink::sim::ModuleResponse;
using devicelink::sim::ReceivedCommand;
using devicelink::sim::SimulatedModule;
using namespace linktest;

namespace {

using Bytes = std::vector<uint8_t>;

// The link's own start-up commands are already recorded when a test body begins, so a body counts
// from CommandCount() and not from 0.
class CommandTest : public LinkTest {
protected:
    // The base class has to go first, because it installs the clock and the backend that OpenLink
    // works with. A fatal failure in OpenLink keeps the test body from running.
    void SetUp() override {
        LinkTest::SetUp();
        OpenLink();
    }

    size_t CommandCount() { return m_Module->Commands().size(); }

    // The commands the module received since `from`.
    std::vector<ReceivedCommand> Since(size_t from) {
        auto all = m_Module->Commands();
        // A start beyond the end gives an empty list and not an invalid range.
        return std::vector<ReceivedCommand>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
                                            all.end());
    }

    // Makes the module answer `code` as usual but with the changes `change` makes.
    void Answer(uint16_t code, std::function<void(ModuleResponse&)> change) {
        SimulatedModule* module = m_Module.get();
        // Starts from the module's normal response, so a change needs to name only what differs,
        // such as the error bit or a missing reply.
        m_Module->SetCommandHandler(code, [module, change](const Bytes& report) {
            ModuleResponse response = module->DefaultResponse(report);
            change(response);
            return response;
        });
    }

    // Builds a 512-byte input report that answers `code` with a payload of zeros. Its sequence
    // number is 100 past the last one sent and wraps at 256: after 200 comes 44.
    std::vector<uint8_t> ReplyFromModule(uint16_t code) {
        std::vector<uint8_t> payload(500, 0);
        return SimulatedModule::MakeInputReport(512, uint8_t(m_Module->LastReportSequence() + 100), 0x04, 0, 0, code,
                                                payload);
    }
};

// A call and the parts of its output report to compare. Bytes not listed in the map are not
// checked, so an empty map checks just the header.
struct ParameterCase {
    const char* name;
    std::function<void()> call;
    uint16_t code;
    std::map<size_t, Bytes> bytes;  // output report offset -> bytes there
};

// Each call must produce exactly one report. Its header, up to offset 12, is checked the same way
// for all commands; the parameters from offset 13 on are checked against the table.
TEST_F(CommandTest, PutsEachCommandsParametersAtTheirOffsets) {
    uint8_t read[64];
    DeviceCalibrationRecord record;
    // Gives the 40 bytes the values 0xC0 to 0xE7, all different, so that a shifted copy would be
    // noticed.
    for (size_t i = 0; i < sizeof record; ++i) reinterpret_cast<uint8_t*>(&record)[i] = uint8_t(0xC0 + i);
    Bytes recordBytes(reinterpret_cast<uint8_t*>(&record), reinterpret_cast<uint8_t*>(&record) + 40);
    const uint8_t flashData[4] = {1, 2, 3, 4};
    const uint8_t spiData[2] = {3, 9};
    const uint8_t one = 0xAA;
    const uint8_t block1[3] = {1, 2, 3}, block2[2] = {9, 8};
    const uint8_t teds[2] = {0x11, 0x22};

    // Numbers go out low byte first: the flash address 0x12345678 becomes 78 56 34 12 at offset
    // 13. Flash data starts at 19, and its length stands at 275, which is 19 + 256, just behind
    // the largest block. A first BatchSPI block starts at 25 and is followed by 0xFF, while the
    // second block has its fixed place at 125.
    const ParameterCase cases[] = {
        {"SetPIN", [] { SetPIN(0xFFFF, 0x1501); }, 0xF200, {{15, {0x01, 0x15}}}},
        {"WriteFLASH",
         [&] { WriteFLASH(0x12345678, 0xBEEF, flashData, 4); },
         0xF010,
         {{13, {0x78, 0x56, 0x34, 0x12}}, {17, {0xEF, 0xBE}}, {19, {1, 2, 3, 4}}, {275, {4, 0}}}},
        {"WriteCalibrate", [&] { WriteCalibrate(&record); }, 0xF224, {{13, recordBytes}}},
        {"ReadFLASH",
         [&] { ReadFLASH(0x1000, read, 16); },
         0xF020,
         {{13, {0x00, 0x10, 0, 0}}, {17, {0, 0}}, {275, {16, 0}}}},
        {"WriteSPIEx",
         [&] { WriteSPIEx(2, 7, 1, 3, 25, spiData, 2, read, 4); },
         0xF030,
         {{13, {3, 3, 3, 0, 25, 0, 2, 0, 7, 0, 4, 0, 2, 0, 3, 9}}}},
        {"WriteSPI",
         [&] { WriteSPI(2, 0, 3, 50, &one, 1, nullptr, 0); },
         0xF030,
         {{13, {1, 1, 3, 0, 50, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0xAA}}}},
        {"BatchSPI",
         [&] { BatchSPI(2, 2, 0, 3, 100, block1, 3, block2, 2, read, 2); },
         0xF031,
         {{13, {1, 1, 3, 0, 100, 0, 2, 0, 2, 0, 2, 0, 1, 2, 3, 0xFF}}, {125, {9, 8}}}},
        {"WriteTEDS", [&] { WriteTEDS(5, teds, 2, read, 3); }, 0xF330, {{13, {5, 0, 3, 0, 2, 0, 0x11, 0x22}}}},
        {"WriteHalvorin",
         [] { WriteHalvorin(0xA1B2C3D4, 0x1234, 0x56); },
         0xF101,
         {{13, {0xD4, 0xC3, 0xB2, 0xA1, 0x34, 0x12, 0x56, 0x00}}}},
        {"BootDevice(0)", [] { BootDevice(0); }, 0xF013, {}},
        {"BootDevice(1)", [] { BootDevice(1); }, 0xF011, {}},
        {"BootDevice(5)", [] { BootDevice(5); }, 0xF011, {}},
        {"SuspendDevice", [] { SuspendDevice(); }, 0xF012, {}},
        {"GetPIN", [] { GetPIN(); }, 0xF201, {}},
        {"ReadCalibrate", [&] { ReadCalibrate(&record); }, 0xF225, {}},
        {"RequestLayoutStruct", [] { RequestLayoutStruct(); }, 0xF001, {}},
        {"XMOS_EnableADC(1)", [] { XMOS_EnableADC(1); }, 0xF00B, {}},
        {"XMOS_EnableADC(0)", [] { XMOS_EnableADC(0); }, 0xF00C, {}},
        {"SetGPIOOut", [] { SetGPIOOut(0x0006); }, 0xFFFF, {{7, {6, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = CommandCount();
        // Read before the call, so that the new report's number can be compared with the one
        // before it. The list is not empty, since the link sent commands when it opened.
        uint8_t previous = m_Module->Commands().back().sequence;
        c.call();
        ASSERT_TRUE(m_Module->WaitForCommands(before + 1, 20000));
        auto sent = Since(before);
        ASSERT_EQ(1u, sent.size());
        const Bytes& r = sent[0].report;
        // The digital output word travels in each report and is part of the checksum, so it is
        // read from the report and not assumed to be 0.
        uint16_t output = static_cast<uint16_t>(r[7] | (r[8] << 8));
        EXPECT_EQ(c.code, uint16_t(r[9] | (r[10] << 8)));
        EXPECT_EQ(0x52, r[1]);
        EXPECT_EQ(0x44, r[2]);
        // The sequence number is one byte and goes from 255 back to 0.
        EXPECT_EQ(uint8_t(previous + 1), r[3]);
        EXPECT_EQ(0, r[4]);
        EXPECT_EQ(0, r[5] | r[6]);
        // The checksum is the inverted 16-bit sum of the output word, the code and the two fixed
        // bytes read as 0x4452. For SetPIN with output 0, 0xF200 + 0x4452 is 0x13652, cut to
        // 0x3652 and inverted to 0xC9AD.
        uint16_t checksum = static_cast<uint16_t>(~(output + c.code + 0x4452));
        EXPECT_EQ(checksum, uint16_t(r[11] | (r[12] << 8)));
        for (const auto& [offset, bytes] : c.bytes)
            EXPECT_EQ(bytes, Bytes(r.begin() + offset, r.begin() + offset + bytes.size())) << "at " << offset;
    }
    // The new digital output word went out with the no-command code and stays in later reports.
    EXPECT_EQ(0x0006, m_Module->DigitalOutput());
    size_t before = CommandCount();
    // A command that has nothing to do with the outputs still has to carry the 6 set by
    // SetGPIOOut.
    SendCommand(0x1234);
    ASSERT_TRUE(m_Module->WaitForCommands(before + 1, 1000));
    EXPECT_EQ(6, Since(before)[0].report[7]);
    SetGPIOOut(0);
}

// `limit` is the longest wait in milliseconds. `timeoutTrace` tells whether a wait that ran out is
// traced as a timeout or with the same "Done." as one that ended in time.
struct BusyCase {
    const char* name;
    std::function<void()> call;
    uint32_t limit;
    bool timeoutTrace;
};

// Measures on the simulated clock how long each command is held back: until the module is free, or
// until the command's own limit.
TEST_F(CommandTest, WaitsWhileTheModuleIsBusyUpToItsLimit) {
    uint8_t buffer[16];
    const uint8_t data[2] = {3, 0};
    const BusyCase cases[] = {
        {"SetPIN", [] { SetPIN(0xFFFF, 0x1101); }, 1000, true},
        {"GetPIN", [] { GetPIN(); }, 1000, true},
        {"ReadFLASH", [&] { ReadFLASH(0, buffer, 4); }, 500, true},
        {"WriteSPIEx", [&] { WriteSPIEx(2, 0, 0, 3, 25, data, 2, buffer, 4); }, 1000, false},
        {"BatchSPI", [&] { BatchSPI(2, 0, 0, 3, 25, data, 2, nullptr, 0, buffer, 4); }, 1000, false},
        {"WriteTEDS", [&] { WriteTEDS(1, data, 2, buffer, 4); }, 1000, false},
        {"WriteHalvorin", [] { WriteHalvorin(1, 2, 3); }, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 300 ms is below each limit in the table and 100000 ms is above, so both ways of ending
        // the wait are covered.
        for (uint32_t busy : {300u, 100000u}) {
            SCOPED_TRACE(busy);
            m_Traces.Clear();
            size_t before = CommandCount();
            m_Module->SetBusyFor(busy);
            Sleep(3);  // the link has seen the busy bits (the Halvorin command looks at no fresh report)
            uint64_t start = Now();
            c.call();
            // A wait that runs out does not cancel the command; it is sent even though the module
            // is still busy.
            ASSERT_TRUE(m_Module->WaitForCommands(before + 1, 20000));
            uint64_t delay = Since(before)[0].timeMs - start;
            // 3 ms of the busy time have already passed. For 300 the wait is 297 ms; for 100000 it
            // is the limit, 500 ms for ReadFLASH and 1000 ms for the others.
            uint32_t expected = std::min(busy - 3, c.limit);
            EXPECT_GE(delay, expected);
            // Leaves a few milliseconds for the link to notice the change and send the report.
            EXPECT_LE(delay, expected + 6);
            EXPECT_EQ(1u, m_Traces.Count("Waiting for previous command to complete..."));
            bool timedOut = busy > c.limit;
            EXPECT_EQ(timedOut && c.timeoutTrace ? 1u : 0u, m_Traces.Count("Done.  (timeout)\n"));
            EXPECT_EQ(timedOut && c.timeoutTrace ? 0u : 1u, m_Traces.Count("Done.\n"));
            m_Module->SetBusyFor(0);
            // Lets the link see the module idle again before the next round sets a new busy time.
            Sleep(20);
        }
    }
    // An idle module: no wait and no trace.
    m_Traces.Clear();
    EXPECT_EQ(1, SetPIN(0xFFFF, 0x1101));
    EXPECT_EQ(0u, m_Traces.Count("Waiting for previous command to complete..."));
}

// A command with its code, which serves to change the module's answer or to look for the command
// among those received.
struct WriteCase {
    const char* name;
    uint16_t code;
    std::function<int()> call;  // 1 or 0; void commands answer with the last error
};

// The data is static because the returned calls run after this function has ended. BootDevice and
// SuspendDevice return nothing, so their last error is turned into 1 or 0 to fit the others.
std::vector<WriteCase> WriteCommands() {
    static const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static DeviceCalibrationRecord record{};
    return {
        {"SetPIN", 0xF200, [] { return SetPIN(0xFFFF, 0x5501); }},
        {"WriteFLASH", 0xF010, [] { return WriteFLASH(64, 0, data, 8); }},
        {"WriteCalibrate", 0xF224, [] { return WriteCalibrate(&record); }},
        {"BootDevice", 0xF013, [] { return BootDevice(0), TrevlinkGetLastError() == 0 ? 1 : 0; }},
        {"SuspendDevice", 0xF012, [] { return SuspendDevice(), TrevlinkGetLastError() == 0 ? 1 : 0; }},
    };
}

// Runs each command twice, first with the module's error bit set and then with a normal answer,
// and expects a message box in the first round only.
TEST_F(CommandTest, WriteCommandsReportTheModulesErrorInABox) {
    for (const auto& c : WriteCommands()) {
        SCOPED_TRACE(c.name);
        m_Boxes.Clear();
        m_Traces.Clear();
        Answer(c.code, [](ModuleResponse& r) { r.error = true; });
        TrevlinkSetLastError(0);
        EXPECT_EQ(0, c.call());
        EXPECT_EQ(1359u, TrevlinkGetLastError());
        // Asserted before the box is read, as there would be no element 0 without one.
        ASSERT_EQ(1u, m_Boxes.Count());
        auto box = m_Boxes.Boxes()[0];
        EXPECT_EQ(std::string("Error in ") + c.name + "\n", box.text);
        EXPECT_EQ("Error", box.caption);
        EXPECT_EQ(platform::MessageBoxIcon::None, box.icon);
        EXPECT_EQ(platform::MessageBoxButtons::Ok, box.buttons);
        EXPECT_EQ(1u, m_Traces.Count("Command Error..."));

        // An empty change brings back the normal response for this code.
        Answer(c.code, [](ModuleResponse&) {});
        m_Boxes.Clear();
        size_t before = CommandCount();
        // A success must replace this leftover value with 0.
        TrevlinkSetLastError(77);
        EXPECT_EQ(1, c.call());
        EXPECT_EQ(0u, TrevlinkGetLastError());
        EXPECT_EQ(0u, m_Boxes.Count());
        // The time since the report went out includes the pause, so a command that returned at
        // once would fail here.
        EXPECT_GE(Now() - Since(before)[0].timeMs, 200u);  // the pause after success
    }
}

// With each read failing, no report can confirm the command. Both calls fail with 1359, but no box
// appears: the box is for an error the module itself reports.
TEST_F(CommandTest, WriteCommandsFailWhenNoReportFollows) {
    m_Module->FailNextReads(1 << 30, EPROTO);
    EXPECT_EQ(0, SetPIN(0xFFFF, 0x1101));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    const uint8_t data[1] = {7};
    EXPECT_EQ(0, WriteSPIEx(2, 0, 0, 3, 25, data, 1, nullptr, 0));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    EXPECT_EQ(0u, m_Boxes.Count());
    // Ends the read failures before TearDown closes the link.
    m_Module->FailNextReads(0, 0);
}

// A command waiting while another thread closes the link fails as without a link, and never
// reaches a link opened meanwhile: its parameters went into the old link's report, so the new
// one would carry its code over whatever parameters it held.
TEST_F(CommandTest, CommandsFailWhenTheLinkClosesWhileTheyWait) {
    // Static, so that the calls in the table need no captures when another thread runs them.
    static const uint8_t data[4] = {1, 2, 3, 4};
    static uint8_t read[4];
    static DeviceCalibrationRecord record;
    const WriteCase cases[] = {
        {"SetPIN", 0xF200, [] { return SetPIN(0xFFFF, 0x5501); }},
        {"WriteFLASH", 0xF010, [] { return WriteFLASH(64, 0, data, 4); }},
        {"ReadFLASH", 0xF020, [] { return ReadFLASH(64, read, 4); }},
        {"GetPIN", 0xF201, [] { return int(GetPIN()); }},
        {"ReadCalibrate", 0xF225, [] { return ReadCalibrate(&record); }},
        {"WriteSPIEx", 0xF030, [] { return WriteSPIEx(2, 0, 0, 3, 25, data, 2, nullptr, 0); }},
        {"WriteHalvorin", 0xF101, [] { return WriteHalvorin(1, 2, 3); }},
    };
    const std::u16string path = devicelink::Utf8ToUtf16(kModulePath);
    // The first pass leaves the link closed; the second opens a new one while the command is still
    // waiting.
    for (bool reopen : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (reopen ? " reopened" : " closed"));
            m_Traces.Clear();
            // Far longer than any command's limit, so that the command is sure to be waiting when
            // the link closes.
            m_Module->SetBusyFor(100000);
            Sleep(3);
            std::atomic<bool> done{false};
            // Not a result of any of these commands, so the check for 0 shows that the call really
            // returned.
            int result = -5;
            uint32_t error = 0;
            m_Clock.AddParticipant();  // before the thread runs, so time waits for it
            std::thread caller([&] {
                m_Clock.BindParticipant();
                result = c.call();
                error = TrevlinkGetLastError();
                done = true;
                m_Clock.RemoveParticipant();
            });
            // The trace shows that the caller has entered its wait. Looking every millisecond lets
            // the link be closed well before the shortest limit, the 500 ms of ReadFLASH, after
            // which the command would be sent.
            ASSERT_TRUE(
                SleepUntil([&] { return m_Traces.Count("Waiting for previous command to complete...") == 1; }, 500, 1));
            // Taken while the command is still held back, so a report sent by mistake must come
            // after this count.
            size_t before = CommandCount();
            ASSERT_EQ(1, DestroyHIDUSBPacket());
            if (reopen) {
                ASSERT_EQ(1, InitializeHIDUSBPacketPath(path.c_str()));
            }
            ASSERT_TRUE(SleepUntil([&] { return done.load(); }, 20000));
            caller.join();
            EXPECT_EQ(0, result);
            // 6 is the same last error as for a call made without any link.
            EXPECT_EQ(6u, error);
            Sleep(20);
            // A reopened link sends its own start-up commands, so the list may hold others; just
            // the waiting command's code must be missing.
            for (const auto& sent : Since(before)) EXPECT_NE(c.code, sent.code);
            m_Module->SetBusyFor(0);
            // The next case needs an open link. After a reopening there already is one.
            if (!reopen) OpenLink();
        }
    }
    // The word is still 0, so the 0x5501 of the waiting SetPIN never reached the module.
    EXPECT_EQ(0, m_Module->ConfigWord());
}

// GetPIN returns the word itself, so failures look different: 0xFFFF when the module reports an
// error, 0 when no reply comes. As 0 can also be a valid word, the last error has to decide.
TEST_F(CommandTest, ReadsTheConfigurationWord) {
    m_Module->SetConfigWord(0x1234);
    TrevlinkSetLastError(5);
    EXPECT_EQ(0x1234, GetPIN());
    EXPECT_EQ(0u, TrevlinkGetLastError());

    Answer(0xF201, [](ModuleResponse& r) { r.error = true; });
    EXPECT_EQ(0xFFFF, GetPIN());
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    ASSERT_EQ(1u, m_Boxes.Count());
    EXPECT_EQ("Error in GetPIN\n", m_Boxes.Boxes()[0].text);
    EXPECT_EQ("Error", m_Boxes.Boxes()[0].caption);

    Answer(0xF201, [](ModuleResponse& r) { r.reply = false; });
    uint64_t start = Now();
    EXPECT_EQ(0, GetPIN());
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    // Without a reply the call gives up only after 10 seconds of simulated time.
    EXPECT_GE(Now() - start, 10000u);
    EXPECT_EQ(1u, m_Traces.Count("Invalid SPI Response.\n"));
    // Still the one box from the error before; a missing reply shows none.
    EXPECT_EQ(1u, m_Boxes.Count());
}

// ReadCalibrate tells its failures apart by result, -1 for an error reported by the module and 0
// for no reply, while the last error is 1359 for both.
TEST_F(CommandTest, ReadsTheCalibrationRecord) {
    std::array<uint8_t, 40> stored;
    // The values run from 1 to 118 without repeating, so a shifted copy could not pass.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = uint8_t(3 * i + 1);
    m_Module->SetCalibration(stored);
    DeviceCalibrationRecord record;
    EXPECT_EQ(1, ReadCalibrate(&record));
    EXPECT_EQ(0, std::memcmp(&record, stored.data(), 40));

    DeviceCalibrationRecord written;
    std::memset(&written, 0x5A, sizeof written);
    EXPECT_EQ(1, WriteCalibrate(&written));
    // The last of the 40 bytes shows that the record was written to its end.
    EXPECT_EQ(0x5A, m_Module->Calibration()[39]);

    Answer(0xF225, [](ModuleResponse& r) { r.error = true; });
    EXPECT_EQ(-1, ReadCalibrate(&record));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    EXPECT_EQ("Error in ReadCalibrate\n", m_Boxes.Texts().back());
    Answer(0xF225, [](ModuleResponse& r) { r.reply = false; });
    EXPECT_EQ(0, ReadCalibrate(&record));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
}

// A longer request is shortened to 256 bytes and still returns 1, so a caller with more data has
// to split it. Of the 300 bytes here, 44 are neither written nor read.
TEST_F(CommandTest, ReadsAndWritesFlashInBlocksOfAtMost256Bytes) {
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 5 + 3);
    size_t before = CommandCount();
    EXPECT_EQ(1, WriteFLASH(0x2000, 0, data.data(), 300));
    const Bytes sent = Since(before)[0].report;
    // The report states the shortened length, not the 300 asked for.
    EXPECT_EQ(256, sent[275] | (sent[276] << 8));
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 256), m_Module->Flash(0x2000, 256));
    EXPECT_EQ(Bytes(44, 0xFF), m_Module->Flash(0x2000 + 256, 44));  // erased flash

    Bytes read(300, 0xEE);
    EXPECT_EQ(1, ReadFLASH(0x2000, read.data(), 300));
    EXPECT_EQ(0u, TrevlinkGetLastError());
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 256), Bytes(read.begin(), read.begin() + 256));
    // The rest of the caller's buffer keeps its marker bytes.
    EXPECT_EQ(Bytes(44, 0xEE), Bytes(read.begin() + 256, read.end()));

    Answer(0xF020, [](ModuleResponse& r) { r.error = true; });
    EXPECT_EQ(0, ReadFLASH(0x2000, read.data(), 16));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    EXPECT_EQ("Error in ReadFLASH\n", m_Boxes.Texts().back());

    // No reply: a failure, not the bytes of the reply before.
    Answer(0xF020, [](ModuleResponse& r) { r.reply = false; });
    EXPECT_EQ(0, ReadFLASH(0x2000, read.data(), 16));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
}

TEST_F(CommandTest, ReadsNoFlashBytesWithoutABuffer) {
    // Length 0 with no buffer is a valid call: the command runs and nothing is copied (copying
    // zero bytes to a null pointer is undefined, which the sanitizer build reports).
    size_t before = CommandCount();
    EXPECT_EQ(1, ReadFLASH(0x2000, nullptr, 0));
    EXPECT_EQ(0u, TrevlinkGetLastError());
    // at() throws when no command arrived, which fails the test, whereas an index past the end
    // would be undefined.
    const Bytes sent = Since(before).at(0).report;
    EXPECT_EQ(0, sent[275] | (sent[276] << 8));
}

// The module's reply says how many bytes it holds. With 4 of the 8 requested bytes present, the
// rest of the caller's buffer is filled with zeros and the call still succeeds.
TEST_F(CommandTest, TransfersCopyTheReplyAndZeroWhatItLacks) {
    Answer(0xF030, [](ModuleResponse& r) {
        std::fill(r.payload.begin(), r.payload.end(), 0);
        r.payload[10] = 4;  // count at input offset 24
        // The payload starts at input offset 14, so these data bytes stand at offsets 28 to 31.
        for (int i = 0; i < 4; ++i) r.payload[14 + i] = uint8_t(i + 1);
    });
    const uint8_t data[2] = {7, 7};
    uint8_t read[8];
    std::memset(read, 0xEE, sizeof read);
    EXPECT_EQ(1, WriteSPIEx(2, 0, 0, 3, 25, data, 2, read, 8));
    EXPECT_EQ(0u, TrevlinkGetLastError());
    EXPECT_EQ(Bytes({1, 2, 3, 4, 0, 0, 0, 0}), Bytes(read, read + 8));
    EXPECT_EQ(1u, m_Traces.Count("Valid SPI Response.\n"));
    EXPECT_EQ(1u, m_Traces.Count("SPI Complete.\n"));

    // Read length 0: done after the next report, whatever the error bit says.
    Answer(0xF030, [](ModuleResponse& r) { r.error = true; });
    EXPECT_EQ(1, WriteSPIEx(2, 0, 0, 3, 25, data, 2, nullptr, 0));
    EXPECT_EQ(0u, TrevlinkGetLastError());
    EXPECT_EQ(0u, m_Boxes.Count());

    Answer(0xF030, [](ModuleResponse& r) { r.reply = false; });
    m_Traces.Clear();
    std::memset(read, 0xEE, sizeof read);
    EXPECT_EQ(0, WriteSPIEx(2, 0, 0, 3, 25, data, 2, read, 8));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    // The marker bytes are overwritten even though the call fails, so old data cannot pass for a
    // reply.
    EXPECT_EQ(Bytes(8, 0), Bytes(read, read + 8));  // the cleared reply buffer
    EXPECT_EQ(1u, m_Traces.Count("Invalid SPI Response.\n"));
    EXPECT_EQ(1u, m_Traces.Count("SPI Complete.\n"));

    // WriteTEDS treats a missing reply the same way but has its own trace texts.
    Answer(0xF330, [](ModuleResponse& r) { r.reply = false; });
    m_Traces.Clear();
    EXPECT_EQ(0, WriteTEDS(1, data, 2, read, 8));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    EXPECT_EQ(1u, m_Traces.Count("Invalid TEDS Response.\n"));
    EXPECT_EQ(1u, m_Traces.Count("TEDS Complete.\n"));
}

TEST_F(CommandTest, ReadsAModuleRegisterOverSpi) {
    m_Module->SetRegister(25, 0xDEADBEEF);
    m_Module->SetRegister(0, 0x00C0FFEE);
    // The first pair names its types so that the list can be deduced. Register 7 was never set and
    // reads as 0.
    for (auto [reg, value] : {std::pair<uint8_t, uint32_t>{25, 0xDEADBEEF}, {0, 0x00C0FFEE}, {7, 0}}) {
        // The second byte is the register number; the reply brings its four bytes low byte first,
        // EF BE AD DE for 0xDEADBEEF.
        const uint8_t command[2] = {3, reg};
        uint8_t read[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(1, WriteSPIEx(2, 0, 0, 3, 25, command, 2, read, 4));
        // The top byte is widened before the shift, because it would otherwise be promoted to a
        // signed int that cannot hold the result.
        EXPECT_EQ(value, uint32_t(read[0] | (read[1] << 8) | (read[2] << 16) | (uint32_t(read[3]) << 24)));
    }
}

// In a TEDS reply the count is at payload index 2 and the data starts at index 6, unlike an SPI
// reply with its count at 10 and data at 14.
TEST_F(CommandTest, TransferBatchAndTedsRepliesGoToTheirBuffers) {
    Answer(0xF330, [](ModuleResponse& r) {
        r.payload[2] = 3;  // count at input offset 16
        r.payload[6] = 0x61, r.payload[7] = 0x62, r.payload[8] = 0x63;
    });
    uint8_t read[3] = {};
    // Sending no data is allowed, so a null pointer with length 0 is accepted.
    EXPECT_EQ(1, WriteTEDS(1, nullptr, 0, read, 3));
    EXPECT_EQ(Bytes({0x61, 0x62, 0x63}), Bytes(read, read + 3));
    EXPECT_EQ(1u, m_Traces.Count("Valid TEDS Response.\n"));

    const uint8_t block[1] = {9};
    EXPECT_EQ(1, BatchSPI(2, 2, 1, 3, 50, block, 1, block, 1, read, 2));
    EXPECT_EQ(1u, m_Traces.Count("Command Sent.  Waiting for SPI Response...\n"));
    EXPECT_EQ(1u, m_Traces.Count("Writing to Batch SPI...\n"));
}

// The module may still owe the reply to an earlier command (the link's second INIT, stamped
// after the first report) when the next command arrives, and sends that reply first. A command
// takes only the reply that answers it, and without its own reply it fails after its full wait.
TEST_F(CommandTest, CommandsTakeOnlyTheReplyThatAnswersThem) {
    m_Module->SetConfigWord(0x1234);
    std::array<uint8_t, 40> calibration;
    for (size_t i = 0; i < calibration.size(); ++i) calibration[i] = uint8_t(i + 0x40);
    m_Module->SetCalibration(calibration);
    const Bytes flash = {9, 8, 7, 6, 5, 4, 3, 2};
    m_Module->SetFlash(0x3000, flash);
    m_Module->SetRegister(5, 0x0BADCAFE);

    // The owed reply is as long as a product name record and would give the name "X". A command
    // that took it as its own answer would return the wrong data.
    devicelink::sim::ModuleReply initReply{0xF000, Bytes(188, 0)};
    initReply.payload[0] = 1;
    initReply.payload[16] = 'X';
    devicelink::sim::ModuleReply pinsReply{0xF201, Bytes(500, 0)};
    // Index 2 is where GetPIN finds the low byte of the word, so this is a usable reply, but to
    // another command.
    pinsReply.payload[2] = 0x77;

    // `owed` is the foreign reply the module sends first, and `limitMs` is the time the command
    // must keep waiting when its own reply never comes.
    struct Case {
        const char* name;
        uint16_t code;
        devicelink::sim::ModuleReply owed;
        uint32_t limitMs;
        std::function<bool()> readsTheModule;  // the call succeeded with the module's data
    };
    const Case cases[] = {
        {"GetPIN", 0xF201, initReply, 10000, [] { return GetPIN() == 0x1234 && TrevlinkGetLastError() == 0; }},
        {"ReadCalibrate", 0xF225, initReply, 10000,
         [&] {
             DeviceCalibrationRecord record{};
             return ReadCalibrate(&record) == 1 && std::memcmp(&record, calibration.data(), 40) == 0;
         }},
        {"ReadFLASH", 0xF020, initReply, 10000,
         [&] {
             Bytes read(flash.size(), 0);
             return ReadFLASH(0x3000, read.data(), uint32_t(read.size())) == 1 && read == flash;
         }},
        {"WriteSPIEx register read", 0xF030, initReply, 10000,
         [] {
             const uint8_t command[2] = {3, 5};
             uint8_t read[4] = {};
             return WriteSPIEx(2, 0, 0, 3, 25, command, 2, read, 4) == 1 && devicelink::GetU32(read) == 0x0BADCAFE;
         }},
        {"GetProductNameStruct", 0xF000, pinsReply, 1000,
         [] {
             ProductNameStruct record{};
             GetProductNameStruct(&record);
             return std::string(record.ProductName) == "Tormelin-200";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the link's stored replies, so that nothing from an earlier case can satisfy the
        // call. It also makes GetProductNameStruct ask the module, as the name fetched at link
        // start is gone. The comma expression gives the lambda a value to return.
        auto forget = [&] {
            Link().WithReplies([](devicelink::LinkReplies& r) { return r = devicelink::LinkReplies{}, 0; });
        };
        const auto owed = c.owed;
        forget();
        // First round: the foreign reply comes, then the right one. The call has to pass over the
        // first and return the data of the second.
        Answer(c.code, [owed](ModuleResponse& r) { r.owedReplies = {owed}; });
        EXPECT_TRUE(c.readsTheModule());

        forget();
        // Second round: only the foreign reply comes, so the call must wait out its limit and then
        // fail.
        Answer(c.code, [owed](ModuleResponse& r) {
            r.owedReplies = {owed};
            r.reply = false;
        });
        const uint64_t start = Now();
        EXPECT_FALSE(c.readsTheModule());
        EXPECT_GE(Now() - start, c.limitMs);
        // GetProductNameStruct is left out; its failure is judged by the record alone.
        if (c.code != 0xF000) {
            EXPECT_EQ(1359u, TrevlinkGetLastError());
        }
        // Removes the handler, so the code gets its normal answer again.
        m_Module->SetCommandHandler(c.code, nullptr);
    }
}

// `accepted` decides what is expected: 1 with last error 0, or 0 with last error 87 and nothing
// sent.
struct LimitCase {
    const char* name;
    std::function<int()> call;
    bool accepted;
};

// Each limit is tried at its last valid value and one beyond. Data must end inside the 512-byte
// report: SPI data starts at 27 and may have 485 bytes, TEDS data starts at 19 and may have 493,
// and a second batch block starts at 125 and may have 387. The first batch block is held to 99
// bytes, because it starts at 25 and its 0xFF must still fit before 125.
TEST_F(CommandTest, RefusesDataBeyondTheReportsLimits) {
    // Both buffers are larger than the longest length tried, so even a call that wrongly accepted
    // one byte too many would stay inside them.
    static Bytes big(1100, 0x42);
    static uint8_t read[1100];
    const LimitCase cases[] = {
        {"SPI data filling the report", [] { return WriteSPIEx(2, 0, 0, 3, 25, big.data(), 512 - 27, nullptr, 0); },
         true},
        {"SPI data past the report", [] { return WriteSPIEx(2, 0, 0, 3, 25, big.data(), 512 - 27 + 1, nullptr, 0); },
         false},
        {"TEDS data filling the report", [] { return WriteTEDS(1, big.data(), 512 - 19, nullptr, 0); }, true},
        {"TEDS data past the report", [] { return WriteTEDS(1, big.data(), 512 - 19 + 1, nullptr, 0); }, false},
        {"first block of 99", [] { return BatchSPI(2, 0, 0, 3, 25, big.data(), 99, big.data(), 4, nullptr, 0); }, true},
        {"first block of 100", [] { return BatchSPI(2, 0, 0, 3, 25, big.data(), 100, big.data(), 4, nullptr, 0); },
         false},
        {"second block filling the report",
         [] { return BatchSPI(2, 0, 0, 3, 25, big.data(), 1, big.data(), 512 - 125, nullptr, 0); }, true},
        {"second block past the report",
         [] { return BatchSPI(2, 0, 0, 3, 25, big.data(), 1, big.data(), 512 - 125 + 1, nullptr, 0); }, false},
        {"read of 1024", [] { return WriteSPIEx(2, 0, 0, 3, 25, big.data(), 2, read, 1024); }, true},
        {"read of 1025", [] { return WriteSPIEx(2, 0, 0, 3, 25, big.data(), 2, read, 1025); }, false},
        {"TEDS read of 1025", [] { return WriteTEDS(1, big.data(), 2, read, 1025); }, false},
        {"write data missing", [] { return WriteSPIEx(2, 0, 0, 3, 25, nullptr, 2, nullptr, 0); }, false},
        {"read buffer missing", [] { return WriteSPIEx(2, 0, 0, 3, 25, big.data(), 2, nullptr, 4); }, false},
        {"flash data missing", [] { return WriteFLASH(0, 0, nullptr, 4); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = CommandCount();
        TrevlinkSetLastError(3);
        int result = c.call();
        if (c.accepted) {
            EXPECT_EQ(1, result);
            EXPECT_EQ(0u, TrevlinkGetLastError());
        } else {
            EXPECT_EQ(0, result);
            EXPECT_EQ(87u, TrevlinkGetLastError());
            // Gives a report sent by mistake time to arrive before the commands are counted.
            Sleep(10);
            EXPECT_EQ(before, CommandCount());  // nothing sent
        }
    }
}

TEST_F(CommandTest, ReadsTheModulesLinesAndState) {
    // Gives each channel its own value, 0x0123 for channel 0 up to 0x3123 for channel 3, so
    // mixed-up channels would be noticed.
    for (int channel = 0; channel < 4; ++channel) m_Module->SetAnalog(channel, uint16_t(0x1000 * channel + 0x123));
    m_Module->SetDigitalInput(0x0005);
    // The values reach the library with the module's next reports, so the calls below need that
    // time to pass.
    Sleep(10);
    for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(uint16_t(0x1000 * channel + 0x123), GetADCIn(channel));
    EXPECT_EQ(0xFFFF, GetADCIn(4));
    EXPECT_EQ(0xFFFF, GetADCIn(-1));
    EXPECT_EQ(0x0005, GetGPIOIn());

    EXPECT_EQ(0, IsDeviceInitialized());
    // A module that has not started is a valid answer, not an error; the 0 is told apart from a
    // failure by the last error.
    EXPECT_EQ(0u, TrevlinkGetLastError());
    BootDevice(0);
    Sleep(10);
    EXPECT_EQ(1, IsDeviceInitialized());
    SuspendDevice();
    Sleep(10);
    EXPECT_EQ(0, IsDeviceInitialized());

    // Here 0 means success; without a link the same call returns 258.
    EXPECT_EQ(0u, XMOS_EnableADC(1));

    ProductNameStruct product;
    size_t before = CommandCount();
    GetProductNameStruct(&product);
    EXPECT_STREQ("Tormelin-200", product.ProductName);
    EXPECT_EQ(before, CommandCount());  // already fetched at link start

    // An empty record is asked for again.
    Link().WithReplies([](auto& r) { return r.productName.fill(0), 0; });
    // The new name proves that the record comes from a new request and not from the one made at
    // link start.
    m_Module->SetProductName("Tormelin-200 B");
    GetProductNameStruct(&product);
    EXPECT_STREQ("Tormelin-200 B", product.ProductName);
    ASSERT_EQ(before + 1, CommandCount());
    EXPECT_EQ(0xF000, Since(before)[0].code);
}

// WriteHalvorin returns 0 and leaves the last error alone even when the command goes out, so
// neither tells whether it worked. The test looks at the record the module sends back instead.
TEST_F(CommandTest, HandsTheHalvorinCommandOverWithoutWaiting) {
    TrevlinkSetLastError(33);
    EXPECT_EQ(0, WriteHalvorin(0x01020304, 0x0506, 0x07));
    EXPECT_EQ(33u, TrevlinkGetLastError());
    Sleep(10);
    HalvorinStruct record;
    GetHalvorinStruct(&record);
    EXPECT_EQ(0x01020304u, record.Word1);  // the simulated module echoes the values
    // The second word is made of the two smaller arguments: 0x07 in the upper half and 0x0506 in
    // the lower.
    EXPECT_EQ(0x00070506u, record.Word2);
}

// GetLayoutStruct writes zeros over the caller's record whether its wait runs out, with result
// 258, or ends early, with result 0. The marker bytes put there first show that the zeros were
// really written.
TEST_F(CommandTest, LayoutRecordStaysZero) {
    const LayoutStruct zero{};
    LayoutStruct layout;
    std::memset(&layout, 0xEE, sizeof layout);
    RequestLayoutStruct();
    uint64_t start = Now();
    EXPECT_EQ(258u, GetLayoutStruct(&layout));
    EXPECT_GE(Now() - start, 10000u);
    EXPECT_EQ(0, std::memcmp(&layout, &zero, sizeof layout));

    // Another reply ends the wait at once, still with the zero record.
    RequestLayoutStruct();
    m_Module->QueueRawReport(ReplyFromModule(0xF201));
    // The time is taken again, since the first wait already used up 10 seconds.
    start = Now();
    EXPECT_EQ(0u, GetLayoutStruct(&layout));
    EXPECT_LT(Now() - start, 100u);
    EXPECT_EQ(0, std::memcmp(&layout, &zero, sizeof layout));
}

TEST(CommandsWithoutLink, FailWithInvalidHandle) {
    // Closes whatever link may still be open from before, as this test has no fixture to do so.
    DestroyHIDUSBPacket();
    uint8_t buffer[8] = {};
    DeviceCalibrationRecord record{};
    struct Case {
        const char* name;
        std::function<int()> call;
    };
    // The long batch block is refused for its length when a link is open, with last error 87. Here
    // it must give 6 like the rest, which shows that the link is checked before the arguments. For
    // BootDevice and SuspendDevice the 0 is supplied by the table, so only their last error says
    // anything.
    const Case cases[] = {
        {"SetPIN", [] { return SetPIN(0xFFFF, 1); }},
        {"GetPIN", [] { return int(GetPIN()); }},
        {"WriteFLASH", [&] { return WriteFLASH(0, 0, buffer, 4); }},
        {"ReadFLASH", [&] { return ReadFLASH(0, buffer, 4); }},
        {"WriteCalibrate", [&] { return WriteCalibrate(&record); }},
        {"ReadCalibrate", [&] { return ReadCalibrate(&record); }},
        {"WriteSPIEx", [&] { return WriteSPIEx(2, 0, 0, 3, 25, buffer, 2, buffer, 4); }},
        {"WriteSPI", [&] { return WriteSPI(2, 0, 3, 25, buffer, 2, buffer, 4); }},
        {"BatchSPI", [&] { return BatchSPI(2, 0, 0, 3, 25, buffer, 2, buffer, 2, buffer, 4); }},
        {"BatchSPI with a long block", [&] { return BatchSPI(2, 0, 0, 3, 25, buffer, 200, buffer, 2, buffer, 4); }},
        {"WriteTEDS", [&] { return WriteTEDS(1, buffer, 2, buffer, 4); }},
        {"WriteHalvorin", [] { return WriteHalvorin(1, 2, 3); }},
        {"IsDeviceInitialized", [] { return IsDeviceInitialized(); }},
        {"BootDevice", [] { return BootDevice(0), 0; }},
        {"SuspendDevice", [] { return SuspendDevice(), 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrevlinkSetLastError(0);
        EXPECT_EQ(0, c.call());
        EXPECT_EQ(6u, TrevlinkGetLastError());
    }
    EXPECT_EQ(258u, XMOS_EnableADC(1));
}

// ---- Input settings ----

TEST(DaqInputSettings, BuildsTheConfigurationWord) {
    // `read` is the word the module has now and `word` the one to be written after the settings
    // are applied.
    struct Case {
        uint16_t read;
        uint16_t gain;
        uint8_t left, right;
        uint16_t word;
    };
    // The two lowest bits hold the range code, 0 to 3 for gains 1, 4, 16 and 64. Bits 8 to 11 are
    // the left power and bits 12 to 15 the right, 5 for on and 1 for off. Gain 4 with only the
    // left on turns 0x1100 into 0x1501.
    const Case cases[] = {
        {0x1100, 4, 1, 0, 0x1501},  {0x0000, 1, 0, 0, 0x1100}, {0x11FE, 64, 1, 1, 0x55FF},  // bits 2 to 7 kept
        {0x5503, 16, 0, 1, 0x5102}, {0x1102, 8, 1, 1, 0x5502},  // no range code for 8: the code read stays
        {0x1103, 0, 0, 0, 0x1103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.read << " gain " << std::dec << c.gain);
        devicelink::DaqInputSettings s{c.gain, c.left, c.right};
        EXPECT_EQ(c.word, devicelink::ConfigWordForSettings(c.read, s));
    }
}

TEST(DaqInputSettings, ReadsOnlyKnownPowerNibbles) {
    struct Case {
        uint16_t word;
        uint16_t gain;
        uint8_t left, right;  // from a start of left on, right off
    };
    // The gain is taken from the two lowest bits in each case, but a power setting changes only
    // for a known nibble. In 0x7F01 neither 7 nor F is known, so left stays on and right stays off
    // while the gain becomes 4.
    const Case cases[] = {
        {0x1500, 1, 1, 0},  {0x5101, 4, 0, 1}, {0x1102, 16, 0, 0},
        {0x5503, 64, 1, 1}, {0x0000, 1, 1, 0},  // neither 0x5 nor 0x1: unchanged
        {0x7F01, 4, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.word);
        auto s = devicelink::SettingsFromConfigWord(c.word, {1, 1, 0});
        EXPECT_EQ(c.gain, s.InputGain);
        EXPECT_EQ(c.left, s.LeftPower);
        EXPECT_EQ(c.right, s.RightPower);
    }
    devicelink::DaqInputSettings s{16, 1, 0};
    // Packed, the gain takes the low 16 bits, the left power the third byte and the right power
    // the highest: 16 with left on gives 0x00010010.
    EXPECT_EQ(0x00010010u, devicelink::PackDaqInputSettings(s));
    auto back = devicelink::UnpackDaqInputSettings(0x01000040u);
    EXPECT_EQ(64, back.InputGain);
    EXPECT_EQ(0, back.LeftPower);
    EXPECT_EQ(1, back.RightPower);
}

// Lets the settings functions work through the real exported calls, with the simulated module
// behind them.
const devicelink::ConfigWordAccess kLibrary = {&GetPIN, &SetPIN, &TrevlinkGetLastError};

TEST_F(CommandTest, WritesInputSettingsAndChecksTheReadBack) {
    m_Module->SetConfigWord(0x1100);
    EXPECT_TRUE(devicelink::WriteDaqInputSettings(kLibrary, {4, 1, 0}));
    EXPECT_EQ(0x1501, m_Module->ConfigWord());
    // Differs from the expected settings in all three fields, so each of them must have been read.
    devicelink::DaqInputSettings read{1, 0, 1};
    EXPECT_TRUE(devicelink::ReadDaqInputSettings(kLibrary, read));
    EXPECT_EQ(4, read.InputGain);
    EXPECT_EQ(1, read.LeftPower);
    EXPECT_EQ(0, read.RightPower);

    // A module that keeps another word fails the write.
    Answer(0xF201, [](ModuleResponse& r) { r.payload[2] ^= 0x01; });
    // The changed answer flips the lowest bit of each word read. The stored 0x1501 reads as
    // 0x1500, 0x5502 is written, and 0x5503 comes back, so the comparison fails.
    EXPECT_FALSE(devicelink::WriteDaqInputSettings(kLibrary, {16, 1, 1}));

    // A failed first read sends nothing.
    Answer(0xF201, [](ModuleResponse& r) { r.error = true; });
    size_t before = CommandCount();
    EXPECT_FALSE(devicelink::WriteDaqInputSettings(kLibrary, {16, 1, 1}));
    // Without the current word the bits to keep are unknown, so no SetPIN command may go out.
    for (const auto& c : Since(before)) EXPECT_NE(0xF200, c.code);
    read = {1, 0, 1};
    EXPECT_FALSE(devicelink::ReadDaqInputSettings(kLibrary, read));
    // A failed read leaves the caller's settings as they were.
    EXPECT_EQ(1, read.InputGain);
}

}  // namespace
