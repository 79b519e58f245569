// What each boot-loader and product-line message puts on the SPI channel, in both read modes.
#include <cstdio>
#include <functional>

#include "BootLoaderTestFixture.h"

using namespace linktest;

namespace {

// The second selector that `Answered` expects, equal to the second argument of `Configure(2, 2)`
// in the fixture's reset. `Flush` and `TwoTransfers` expect 0 in that place instead.
constexpr uint16_t kMask = 2;

// One expected SPI transfer. The first selector and the third parameter are left out because they
// are the same for each transfer, and the test loop checks them apart from this.
struct Wire {
    uint16_t selector2;
    bool flag;
    uint16_t fourth;
    Bytes write;
    uint16_t read;
};
using Wires = std::vector<Wire>;

// Turns a transfer into text so that a failed comparison prints readable bytes. The Run message
// with read prefix gives "sel2 2 flag 0 fourth 100 read 0 write 42 4F 4F 54 03 00". The heading
// needs at most 48 characters with its terminator, and `head` is reused for each byte once its
// text has been copied out.
std::string Describe(uint16_t selector2, bool flag, uint16_t fourth, const Bytes& write, uint16_t read) {
    char head[64];
    std::snprintf(head, sizeof head, "sel2 %u flag %d fourth %u read %u write", selector2, flag ? 1 : 0, fourth, read);
    std::string text = head;
    for (uint8_t b : write) {
        std::snprintf(head, sizeof head, " %02X", b);
        text += head;
    }
    return text;
}

std::vector<std::string> Describe(const Wires& wires) {
    std::vector<std::string> out;
    for (const auto& w : wires) out.push_back(Describe(w.selector2, w.flag, w.fourth, w.write, w.read));
    return out;
}

// Joins expected transfers in the order they go out. The left side is taken by value, so the
// caller's list is unchanged.
Wires operator+(Wires a, const Wires& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The resynchronising exchange: 16 bytes, then the one 2-byte round the loader needs.
Wires Flush(bool prefix) {
    // Both rounds start with the same two bytes: "RD" in read-prefix mode, zeros otherwise. The
    // flag is true here, which is why the fixture's `Messages()` skips these transfers.
    Bytes first(16, 0);
    if (prefix) first[0] = 'R', first[1] = 'D';
    return {{0, true, 100, first, 16}, {0, true, 100, Bytes(first.begin(), first.begin() + 2), 2}};
}

// A message with its answer: written and read with "RD" in read-prefix mode, else one transfer
// (after a flush for the codes that ask for one).
Wires Answered(bool prefix, const Bytes& message, uint16_t fourth, uint16_t read, bool flushed) {
    // `flushed` has no effect in this branch: a code that asks for a flush gets one only without
    // the read prefix. With `read` 0 there is no answer to fetch, so the "RD" transfer is left out
    // as well.
    if (prefix) {
        Wires w = {{kMask, false, fourth, message, 0}};
        if (read) w.push_back({kMask, false, fourth, Ascii("RD"), read});
        return w;
    }
    return (flushed ? Flush(false) : Wires{}) + Wires{{kMask, false, fourth, message, read}};
}

// A message that always takes two transfers, both with second selector 0.
Wires TwoTransfers(bool prefix, const Bytes& message, uint16_t fourth, uint16_t read) {
    // Without the read prefix the second transfer writes nothing and only reads.
    return {{0, false, fourth, message, 0}, {0, false, fourth, prefix ? Ascii("RD") : Bytes{}, read}};
}

Wires Repeat(int times, const Wires& w) {
    Wires out;
    for (int i = 0; i < times; ++i) out = out + w;
    return out;
}

// The code lands at index 4, right after the four letters, where the fixture's `BootMessages()`
// looks for it.
Bytes Boot(std::initializer_list<uint8_t> rest) { return Ascii("BOOT", rest); }
Bytes User(std::initializer_list<uint8_t> rest) { return Ascii("USER", rest); }

// Always builds 262 bytes: six of heading, then the data filled up with zeros to 256. `data` is a
// copy, so the resize doesn't reach the caller.
Bytes PacketMessage(uint8_t words, Bytes data) {
    Bytes m = Boot({0x31, words});
    data.resize(256, 0);
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

// One row serves both read modes: `call` makes the library call, and `wires` builds the expected
// transfers for the mode it is given.
struct WireCase {
    const char* name;
    std::function<void()> call;
    std::function<Wires(bool prefix)> wires;
};

class BootLoaderWireTest : public BootLoaderTest {};

TEST_F(BootLoaderWireTest, SendsEachMessageAsTheProtocolHasIt) {
    // These arrays are static so that the lambdas below can use them without a capture.
    static const uint8_t two[2] = {0x11, 0x22};
    static const uint8_t echo[5] = {1, 2, 3, 4, 5};
    const WireCase cases[] = {
        {"Run", [] { XMOSBoot_Run(); },
         [](bool p) {
             return Answered(p, Boot({0x03, 0}), 100, 0, true);
         }},
        {"GetProductType", [] { XMOSBoot_GetProductType(); },
         [](bool p) {
             return Answered(p, Boot({0x08, 0}), 100, 12, true);
         }},
        {"GetDSPType", [] { XMOSBoot_GetDSPType(); },
         [](bool p) {
             return Answered(p, Boot({0x09, 0}), 100, 12, true);
         }},
        {"GetMemoryType", [] { XMOSBoot_GetMemoryType(); },
         [](bool p) {
             return Answered(p, Boot({0x0A, 0}), 100, 12, true);
         }},
        {"GetMemorySize", [] { XMOSBoot_GetMemorySize(); },
         [](bool p) {
             // Sends the same 0x0A code as GetMemoryType. What differs is the three flushes in
             // both modes, the fourth parameter of 50 and the longer answer of 22 bytes.
             return Repeat(3, Flush(p)) + Answered(p, Boot({0x0A, 0}), 50, 22, false);
         }},
        {"GetVersionType", [] { XMOSBoot_GetVersionType(); },
         [](bool p) {
             // The leading flush is there in both modes. Without the read prefix `Answered` adds
             // its own, which makes two.
             return Flush(p) + Answered(p, Boot({0x0B, 0}), 100, 14, true);
         }},
        {"SetFileType", [] { XMOSBoot_SetFileType(4, 2); },
         [](bool p) {
             // File index 4 goes out as 5, high byte first, because the loader's file numbers
             // start at 1. The 0x02 before it counts the two 16-bit values that follow.
             return Answered(p, Boot({0x28, 0x02, 0x00, 0x05, 0x00, 0x02}), 100, 14, true);
         }},
        {"GetChecksum", [] { XMOSBoot_GetChecksum(0); },
         [](bool p) {
             return TwoTransfers(p, Boot({0x29, 0x01, 0x00, 0x01}), 50, 12);
         }},
        {"GetChecksum of the boot file", [] { XMOSBoot_GetChecksum(300); },
         [](bool p) {
             // 300 goes out unchanged as 0x012C, whereas index 0 in the row above becomes 1.
             return TwoTransfers(p, Boot({0x29, 0x01, 0x01, 0x2C}), 50, 12);
         }},
        {"AllocateFile", [] { XMOSBoot_AllocateFile(1, 0x10000, 0x30FFF); },
         [](bool p) {
             // Index 1 becomes file 2. Addresses travel in units of 0x1000: 0x10000 gives 0x10,
             // and the span up to 0x30FFF, 0x20FFF, gives 0x20 whole units.
             return Answered(p, Boot({0x2A, 0x03, 0x00, 0x02, 0x00, 0x10, 0x00, 0x20}), 100, 12, true);
         }},
        {"EraseFile", [] { XMOSBoot_EraseFile(14); },
         [](bool p) {
             return Answered(p, Boot({0x2D, 0x01, 0x00, 0x0F}), 100, 12, true);
         }},
        {"FormatFile", [] { XMOSBoot_FormatFile(0); },
         [](bool p) {
             return Flush(p) + TwoTransfers(p, Boot({0x30, 0x01, 0x00, 0x01}), 50, 22);
         }},
        {"FormatBootFile", [] { XMOSBoot_FormatBootFile(31415); },
         [](bool p) {
             // 31415 is 0x7AB7, sent high byte first with nothing added.
             return Flush(p) + Answered(p, Boot({0x3A, 0x01, 0x7A, 0xB7}), 50, 22, false);
         }},
        {"CloseFile", [] { XMOSBoot_CloseFile(2); },
         [](bool p) {
             return Flush(p) + Flush(p) + Answered(p, Boot({0x32, 0x01, 0x00, 0x03}), 50, 22, false);
         }},
        {"CloseFile of the boot file", [] { XMOSBoot_CloseFile(300); },
         [](bool p) {
             return Flush(p) + Flush(p) + Answered(p, Boot({0x32, 0x01, 0x01, 0x2C}), 50, 22, false);
         }},
        {"Commit", [] { XMOSBoot_Commit(); },
         [](bool p) {
             return Answered(p, Boot({0x33, 0}), 100, 8, true);
         }},
        {"SendFile", [] { XMOSBoot_SendFile(0, two, 2, 0, 100, nullptr, nullptr); },
         [](bool p) {
             // The two data bytes 11 22 make one word and are swapped on the wire to 22 11. The
             // rest of the 256-byte packet is zeros.
             return Answered(p, PacketMessage(1, {0x22, 0x11}), 50, 8, false);
         }},
        {"Mute(5)", [] { Ostrafin_Mute(5); },
         [](bool p) {
             // The argument is reduced to on or off: 5 is sent as 1.
             return Answered(p, User({0x3C, 1, 0, 1}), 50, 10, false);
         }},
        {"Mute(0)", [] { Ostrafin_Mute(0); },
         [](bool p) {
             return Answered(p, User({0x3C, 1, 0, 0}), 50, 10, false);
         }},
        {"LineOut(1)", [] { Ostrafin_LineOut(1); },
         [](bool p) {
             return Answered(p, User({0x3B, 1, 0, 1}), 50, 10, false);
         }},
        {"Source(10)", [] { Ostrafin_Source(10); },
         [](bool p) {
             // 0x3A is also FormatBootFile's code. The leading "USER" or "BOOT" tells the two
             // messages apart.
             return Answered(p, User({0x3A, 1, 0, 0x0A}), 50, 10, false);
         }},
        {"LoadFilter(255)", [] { Ostrafin_LoadFilter(255); },
         [](bool p) {
             return Answered(p, User({0x3D, 1, 0, 0xFF}), 50, 10, false);
         }},
        {"LoadAlgorithm(200)", [] { Ostrafin_LoadAlgorithm(200); },
         [](bool p) {
             return Answered(p, User({0x3E, 1, 0, 0xC8}), 50, 10, false);
         }},
        {"Reset", [] { Ostrafin_Reset(); },
         [](bool p) {
             return Answered(p, User({0x3F, 0}), 50, 0, false);
         }},
        {"LoadFilename(7)", [] { Ostrafin_LoadFilename(7, nullptr, 0, nullptr, nullptr); },
         [](bool p) {
             return Answered(p, User({0x39, 1, 0, 7}), 50, 136, false);
         }},
        {"Echo of 5 bytes", [] { Ostrafin_Echo(echo, 5); },
         [](bool p) {
             // The length goes out in whole pairs: 5 / 2 = 2, so four data bytes follow. Unlike
             // SendFile's data they keep their order.
             return Flush(p) + Answered(p, Ascii("USER8", {2, 1, 2, 3, 4}), 10, 12, false);
         }},
        {"DSP status", [] { XMOS_DSP_STAT(nullptr); },
         [](bool p) {
             // The two modes differ in the message itself: four zero bytes follow "STAT" only with
             // the read prefix, and the answer is then 72 bytes instead of 70.
             return p ? Answered(p, Ascii("STAT", {0, 0, 0, 0}), 50, 72, false)
                      : Answered(p, Ascii("STAT"), 50, 70, false);
         }},
    };
    for (bool prefix : {true, false}) {
        XMOSSPI_SetReadPrefix(prefix ? 1 : 0);
        ASSERT_EQ(prefix ? 1 : 0, XMOSSPI_GetReadPrefix());
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (prefix ? " with read prefix" : " without read prefix"));
            m_Loader.ClearTransfers();
            c.call();
            const auto sent = Transfers();
            std::vector<std::string> seen;
            for (const auto& t : sent) {
                EXPECT_EQ(2, t.selector);
                EXPECT_EQ(3, t.third);
                seen.push_back(Describe(t.selector2, t.flag, t.fourth, t.write, t.readLength));
            }
            // Comparing the whole sequence catches a missing, extra or reordered transfer as well
            // as a wrong byte.
            EXPECT_EQ(Describe(c.wires(prefix)), seen);
        }
    }
    // The loop leaves the mode off, and 7 does not turn it on.
    XMOSSPI_SetReadPrefix(7);
    EXPECT_EQ(0, XMOSSPI_GetReadPrefix());
}

TEST_F(BootLoaderWireTest, BuildsTheFileRecordMessageAndTheTableReads) {
    for (bool prefix : {true, false}) {
        SCOPED_TRACE(prefix ? "with read prefix" : "without read prefix");
        XMOSSPI_SetReadPrefix(prefix);
        m_Loader.ClearTransfers();
        ASSERT_EQ(1, XMOSBoot_SetFileNameDate(6, u"Name", 0.5));
        auto sent = Transfers();
        // Index 6 becomes file 7. The 128-byte record follows these eight bytes, so the message is
        // 136 bytes long.
        Bytes expected = Boot({0x2C, 0x3F, 0x00, 0x07});
        // A date of 1.0 or less sets only a missing creation date.
        auto record = devicelink::EncodeFileRecord({u"Name", 0, 0.5});
        expected.insert(expected.end(), record.begin(), record.end());
        EXPECT_EQ(Describe(Answered(prefix, expected, 100, 22, true)), Describe([&] {
                      Wires w;
                      for (const auto& t : sent) w.push_back({t.selector2, t.flag, t.fourth, t.write, t.readLength});
                      return w;
                  }()));

        // `sent` is a copy of the earlier transfers. Clearing here keeps them out of the table
        // read's sequence.
        m_Loader.ClearTransfers();
        ASSERT_EQ(1, XMOSBoot_BuildFAI());
        Wires table = Repeat(3, Flush(prefix)) + TwoTransfers(prefix, Boot({0x2B, 0}), 50, 168);
        // One read per slot, numbered from 1 as on the wire. With the six flush transfers and the
        // two for the table, the whole build takes 8 + 15 * 2 = 38 transfers with the read prefix
        // and 8 + 15 * 3 = 53 without, where each slot has its own flush.
        for (uint8_t file = 1; file <= 15; ++file)
            table = table + Answered(prefix, Boot({0x2F, 1, 0, file}), 100, 278, true);
        Wires got;
        for (const auto& t : Transfers()) got.push_back({t.selector2, t.flag, t.fourth, t.write, t.readLength});
        EXPECT_EQ(Describe(table), Describe(got));
    }
}

// The handshake line and BootLoader_Init's selector and mask: the line is read under the mask.
TEST_F(BootLoaderWireTest, InitTakesTheSelectorAndHandshakeMask) {
    EXPECT_EQ(1, BootLoader_Init(2, 2));
    EXPECT_EQ(2, devicelink::BootSpiChannel::Instance().Mask());
    // Another selector reaches no boot loader: no memory answers.
    m_Loader.ClearTransfers();
    // The fixture attaches the simulated loader to selector 2 only, so it must see no transfer
    // here. `TearDown` configures selector 2 again, which keeps this change from reaching the next
    // test.
    EXPECT_EQ(0, BootLoader_Init(5, 2));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    EXPECT_TRUE(Transfers().empty());
    EXPECT_EQ(0u, BootLoader_GetMemory());
}

}  // namespace
