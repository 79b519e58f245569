// The DSP program's status and the Ostrafin commands on the simulated boot loader (without a
// link: NoLinkExportsTest.cpp).
#include <cstring>

#include "BootLoaderTestFixture.h"
#include "devicelink/WideText.h"

using namespace linktest;

namespace {

std::string Narrow(const char16_t* text) { return devicelink::Utf16ToUtf8(text); }

struct ShortCommand {
    const char* name;
    uint8_t code;
    std::function<uint16_t(int)> call;
    bool onOff;  // takes a flag, not a number
};

const ShortCommand kShortCommands[] = {
    {"Mute", 0x3C, [](int n) { return Ostrafin_Mute(n); }, true},
    {"LineOut", 0x3B, [](int n) { return Ostrafin_LineOut(n); }, true},
    {"Source", 0x3A, [](int n) { return Ostrafin_Source(n); }, false},
    {"LoadFilter", 0x3D, [](int n) { return Ostrafin_LoadFilter(n); }, false},
    {"LoadAlgorithm", 0x3E, [](int n) { return Ostrafin_LoadAlgorithm(n); }, false},
};

TEST_F(BootLoaderTest, ShortCommandsReturnTheProgramsAnswer) {
    for (bool prefix : {true, false}) {
        XMOSSPI_SetReadPrefix(prefix);
        for (const auto& c : kShortCommands) {
            SCOPED_TRACE(::testing::Message() << c.name << (prefix ? " with read prefix" : " without"));
            m_Loader.SetUserResult(c.code, 0xBE0F);
            EXPECT_EQ(0xBE0F, c.call(1));
            EXPECT_EQ(0u, TrevlinkGetLastError());
            // An answer without "USER" is none.
            m_Loader.AlterAnswers(SimulatedBootLoader::kUser + c.code, 1, [](Bytes& a) { a[3] = 'X'; });
            EXPECT_EQ(0xFFFF, c.call(1));
            EXPECT_EQ(1359u, TrevlinkGetLastError());
            // A number is its own byte; one that is none is not sent.
            for (int bad : {256, -1, 1000}) {
                if (c.onOff) break;
                m_Loader.ClearTransfers();
                EXPECT_EQ(0xFFFF, c.call(bad));
                EXPECT_EQ(87u, TrevlinkGetLastError()) << bad;
                EXPECT_TRUE(Transfers().empty());
            }
        }
    }
    // On and off flags: any non-zero value is on.
    m_Loader.SetUserResult(0x3C, 0);
    m_Loader.ClearTransfers();
    Ostrafin_Mute(256);
    Ostrafin_Mute(-1);
    for (const auto& m : Messages()) EXPECT_EQ(1, m[7]);
}

TEST_F(BootLoaderTest, ResetSendsAndReadsNothing) {
    Ostrafin_Reset();
    auto sent = Transfers();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Ascii("USER", {0x3F, 0x00}), sent[0].write);
    EXPECT_EQ(0, sent[0].readLength);
}

TEST_F(BootLoaderTest, LoadsTheProgramsFileNames) {
    const std::string name = "Hall 3.flt";
    const auto wire = WireRecord(name, "2024-02-29 13:45:07", "2024-02-28 12:00:00");
    m_Loader.SetUserFile(9, wire);

    char16_t buffer[80];
    double c = -1, m = -1;
    const uint64_t start = Now();
    EXPECT_EQ(1, Ostrafin_LoadFilename(9, buffer, 80, &c, &m));
    EXPECT_GE(Now() - start, 500u);
    EXPECT_EQ(name, Narrow(buffer));
    EXPECT_EQ(kTestLocalDate, m);
    EXPECT_EQ(45350.5, c);
    // Cut to the caller's capacity.
    EXPECT_EQ(1, Ostrafin_LoadFilename(9, buffer, 5, &c, &m));
    EXPECT_EQ("Hall", Narrow(buffer));

    // No file of that number ("A" missing): an empty name and zero dates.
    EXPECT_EQ(0, Ostrafin_LoadFilename(8, buffer, 80, &c, &m));
    EXPECT_EQ(0u, TrevlinkGetLastError());
    EXPECT_EQ("", Narrow(buffer));
    EXPECT_EQ(0.0, c);
    EXPECT_EQ(0.0, m);

    // Capacity 0 leaves the buffer alone.
    std::memset(buffer, 0x41, sizeof buffer);
    EXPECT_EQ(1, Ostrafin_LoadFilename(9, buffer, 0, &c, &m));
    EXPECT_EQ(u'\x4141', buffer[0]);
    EXPECT_EQ(1, Ostrafin_LoadFilename(9, nullptr, 0, nullptr, nullptr));

    // A foreign answer, and a number that fits no byte.
    m_Loader.AlterAnswers(SimulatedBootLoader::kUser + 0x39, 1, [](Bytes& a) { a[2] = 0; });
    EXPECT_EQ(0, Ostrafin_LoadFilename(9, buffer, 80, &c, &m));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    EXPECT_EQ("", Narrow(buffer));
    m_Loader.ClearTransfers();
    EXPECT_EQ(0, Ostrafin_LoadFilename(256, buffer, 80, &c, &m));
    EXPECT_EQ(87u, TrevlinkGetLastError());
    EXPECT_TRUE(Transfers().empty());
}

TEST_F(BootLoaderTest, EchoComparesTheDataSentBack) {
    Bytes data(400);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
    m_Traces.Clear();
    EXPECT_EQ(1, Ostrafin_Echo(data.data(), 400));
    EXPECT_EQ(1u, m_Traces.Count("Echo:\r\n"));

    m_Loader.ClearTransfers();
    Bytes big(401, 1);
    EXPECT_EQ(0, Ostrafin_Echo(big.data(), 401));
    EXPECT_TRUE(Transfers().empty());

    // Seven bytes: six are sent and compared.
    m_Loader.AlterAnswers(SimulatedBootLoader::kUser + '8', 1, [](Bytes& a) { a[8 + 6] = 0x77; });
    EXPECT_EQ(1, Ostrafin_Echo(data.data(), 7));
    auto messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(Bytes({'U', 'S', 'E', 'R', '8', 3, 0, 13, 26, 39, 52, 65}), messages.back());

    // A changed byte: false, with the line of both that differs.
    m_Loader.AlterAnswers(SimulatedBootLoader::kUser + '8', 1, [](Bytes& a) { a[8 + 45] ^= 0x01; });
    m_Traces.Clear();
    EXPECT_EQ(0, Ostrafin_Echo(data.data(), 100));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    std::string received = "byteRecv:  40: ", sent = "  lpData:  40: ";
    for (size_t i = 40; i < 60; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X ", uint8_t(data[i] ^ (i == 45 ? 1 : 0)));
        received += hex;
        std::snprintf(hex, sizeof hex, "%02X ", data[i]);
        sent += hex;
    }
    EXPECT_EQ(1u, m_Traces.Count(received + "\n"));
    EXPECT_EQ(1u, m_Traces.Count(sent + "\n"));

    // Under two bytes nothing is compared, but the board must still have answered.
    EXPECT_EQ(1, Ostrafin_Echo(data.data(), 1));
    const Bytes zeros(10, 0);
    DestroyHIDUSBPacket();
    EXPECT_EQ(0, Ostrafin_Echo(zeros.data(), 10));
    EXPECT_EQ(0, Ostrafin_Echo(zeros.data(), 1));
    EXPECT_EQ(6u, TrevlinkGetLastError());
}

TEST_F(BootLoaderTest, ReadsTheDspStatus) {
    std::array<uint32_t, 16> words;
    for (uint32_t i = 0; i < 16; ++i) words[i] = 0x01020304u * (i + 1);
    m_Loader.SetStatus(words);
    for (bool prefix : {true, false}) {
        SCOPED_TRACE(prefix ? "with read prefix" : "without");
        XMOSSPI_SetReadPrefix(prefix);
        uint32_t status[16] = {};
        EXPECT_EQ(1, XMOS_DSP_STAT(status));
        EXPECT_EQ(0u, TrevlinkGetLastError());
        EXPECT_EQ(0, std::memcmp(words.data(), status, sizeof status));
        EXPECT_EQ(1, XMOS_DSP_STAT(nullptr));
    }

    // With read prefix, filler pairs before the answer are dropped while the answer still
    // holds its status words.
    XMOSSPI_SetReadPrefix(1);
    struct FillerCase {
        Bytes filler;
        int result;
    };
    for (const auto& c : {FillerCase{{0xAA, 0xAA}, 1}, {{0x33, 0x33}, 1}, {{0, 0}, 1}, {{0xAA, 0xAA, 0xAA, 0xAA}, 0}}) {
        SCOPED_TRACE(c.filler.size());
        Bytes filler = c.filler;
        m_Loader.AlterAnswers(SimulatedBootLoader::kStat, 1,
                              [filler](Bytes& a) { a.insert(a.begin(), filler.begin(), filler.end()); });
        uint32_t status[16] = {};
        EXPECT_EQ(c.result, XMOS_DSP_STAT(status));
        if (c.result) {
            EXPECT_EQ(0, std::memcmp(words.data(), status, sizeof status));
        }
    }
    // A foreign answer, and one that came too late.
    m_Loader.AlterAnswers(SimulatedBootLoader::kStat, 1, [](Bytes& a) { a[5] = 'X'; });
    EXPECT_EQ(0, XMOS_DSP_STAT(nullptr));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    m_Loader.SetProcessingMs(SimulatedBootLoader::kStat, 2400);
    EXPECT_EQ(1, XMOS_DSP_STAT(nullptr));
    m_Loader.SetProcessingMs(SimulatedBootLoader::kStat, 2600);
    EXPECT_EQ(0, XMOS_DSP_STAT(nullptr));
}

}  // namespace
