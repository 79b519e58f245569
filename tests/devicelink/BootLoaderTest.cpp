// The boot loader's identification, memory, file table, file messages and their waits, on the
// simulated module, its boot loader and the virtual clock.
#include <cstring>

#include "BootLoaderTestFixture.h"
#include "devicelink/WideText.h"

using namespace linktest;

namespace {

// Gives the UTF-16 answers as UTF-8 strings, which compare with plain literals and print readably
// when a check fails.
std::string Narrow(const char16_t* text) { return devicelink::Utf16ToUtf8(text); }

// Overwrites the whole answer, acknowledgement included, and keeps its length.
void FillCc(Bytes& a) { std::fill(a.begin(), a.end(), 0xCC); }

TEST_F(BootLoaderTest, ReadsVersionBoardDspAndMemory) {
    struct VersionCase {
        uint16_t version;
        const char* text;
    };
    // The version counts hundredths and the fraction keeps two digits: 5 gives 0.05, not 0.5, and
    // the largest 16-bit value gives 655.35.
    for (auto c : {VersionCase{1234, "12.34"}, {5, "0.05"}, {100, "1.00"}, {65535, "655.35"}}) {
        m_Loader.SetVersion(c.version);
        EXPECT_EQ(c.text, Narrow(XMOSBoot_GetVersionType()));
        EXPECT_EQ(0u, TrevlinkGetLastError());
    }
    // An answer of 0xCC bytes (the board not yet listening) is asked once more.
    m_Loader.SetVersion(1234);
    // Only the first answer is spoiled, so the second request gets the real version.
    m_Loader.AlterAnswers(0x0B, 1, FillCc);
    m_Loader.ClearTransfers();
    EXPECT_EQ("12.34", Narrow(XMOSBoot_GetVersionType()));
    EXPECT_EQ(2u, BootMessages(0x0B).size());
    m_Loader.AlterAnswers(0x0B, 2, FillCc);
    m_Loader.ClearTransfers();
    // 0xCCCC is 52428, shown as 524.28. The text comes back even though the call failed, so only
    // the last error tells the caller.
    EXPECT_EQ("524.28", Narrow(XMOSBoot_GetVersionType()));  // 0xCCCC: asked no third time
    EXPECT_EQ(2u, BootMessages(0x0B).size());
    EXPECT_EQ(1359u, TrevlinkGetLastError());

    m_Loader.SetProductCode(0x48560002);
    EXPECT_EQ("Halvorin Dual Channel Board", Narrow(XMOSBoot_GetProductType()));
    // A code without a known name is shown as its four bytes, high byte first, and again as one
    // number in brackets.
    m_Loader.SetProductCode(0x01020304);
    EXPECT_EQ("01 02 03 04 [01020304]", Narrow(XMOSBoot_GetProductType()));

    m_Loader.SetDspId(0x00A3B2C1);
    // The trace counts below are exact, so lines from the earlier calls must go first.
    m_Traces.Clear();
    EXPECT_EQ("00 A3 B2 C1", Narrow(XMOSBoot_GetDSPType()));
    EXPECT_EQ(1u, m_Traces.Count("GetDSPType() :: 00 A3 B2 C1\n"));
    m_Loader.SetMemoryId(0x1F47C701);
    EXPECT_EQ("1F 47 C7 01", Narrow(XMOSBoot_GetMemoryType()));
    EXPECT_EQ(1u, m_Traces.Count("GetMemoryType() :: 1F 47 C7 01\n"));
}

TEST_F(BootLoaderTest, SizesTheMemoryByItsCode) {
    // Two codes get more than one request: 0 and 255 are asked three times, while an unknown code
    // such as 2 or 200 is taken at its first answer.
    struct Case {
        uint8_t code;
        uint32_t size;
        size_t asked;  // size messages sent
        // Null where the trace is not checked.
        const char* trace;
    };
    const Case cases[] = {
        {0xC7, 1024 * 1024, 1, "GetMemorySize() :: 1048576\n"},
        {4, 512 * 1024, 1, "GetMemorySize() :: 524288\n"},
        {97, 2048 * 1024, 1, nullptr},
        {67, 256 * 1024, 1, nullptr},
        {71, 4096 * 1024, 1, nullptr},
        {73, 128 * 1024, 1, nullptr},
        {142, 1024 * 1024, 1, nullptr},
        {2, 0, 1, "Memory: Unknown Chip\n"},
        {200, 0, 1, "Memory: Unknown Chip\n"},
        {255, 0, 3, "Memory: No Chip!\n"},
        {0, 0, 3, "Memory: Unknown Chip\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        // The code is the second lowest byte of the memory id: 0xC7 makes 0x00EFC700. The bytes
        // around it stay the same, so the size follows from the code alone.
        m_Loader.SetMemoryId(0x00EF0000u | (uint32_t(c.code) << 8));
        m_Loader.ClearTransfers();
        m_Traces.Clear();
        EXPECT_EQ(c.size, XMOSBoot_GetMemorySize());
        EXPECT_EQ(c.asked, BootMessages(0x0A).size());
        if (c.trace) {
            EXPECT_EQ(1u, m_Traces.Count(c.trace));
        }
    }
    // 0xCC answers are asked again, up to three times in all.
    m_Loader.SetMemoryId(0x00EFC700);
    // Two spoiled answers leave the third request to succeed, hence three messages and the full
    // size.
    m_Loader.AlterAnswers(0x0A, 2, FillCc);
    m_Loader.ClearTransfers();
    EXPECT_EQ(1024u * 1024, XMOSBoot_GetMemorySize());
    EXPECT_EQ(3u, BootMessages(0x0A).size());
    // With all three answers spoiled there is no fourth request, and the size is 0.
    m_Loader.AlterAnswers(0x0A, 3, FillCc);
    EXPECT_EQ(0u, XMOSBoot_GetMemorySize());
}

TEST_F(BootLoaderTest, InitKeepsWhatTheBoardSaid) {
    m_Loader.SetVersion(207);
    m_Loader.SetProductCode(0x544D0002);
    m_Loader.SetDspId(0x11223344);
    EXPECT_EQ(1, BootLoader_Init(2, 2));
    EXPECT_EQ(0u, TrevlinkGetLastError());
    // The version is changed and read again after Init. BootLoader_GetVersion must still give
    // 2.07, the value kept from Init, and not 9.99.
    m_Loader.SetVersion(999);  // later reads do not change what Init kept
    XMOSBoot_GetVersionType();
    EXPECT_EQ("2.07", Narrow(BootLoader_GetVersion()));
    EXPECT_EQ("Tormelin-200 DSP Board", Narrow(BootLoader_GetProduct()));
    EXPECT_EQ("11 22 33 44", Narrow(BootLoader_GetDSP()));
    EXPECT_EQ(1024u * 1024, BootLoader_GetMemory());
    EXPECT_EQ(15, BootLoader_MaxFiles());

    // No memory chip: false before anything else is asked.
    m_Loader.SetMemoryId(0x00EFFF00);
    m_Loader.ClearTransfers();
    EXPECT_EQ(0, BootLoader_Init(2, 2));
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    EXPECT_TRUE(BootMessages(0x0B).empty());
    EXPECT_TRUE(BootMessages(0x2B).empty());
}

TEST_F(BootLoaderTest, ReadsTheFileTable) {
    SimulatedBootLoader::Slot filter;
    // The second, third and fifth words are the start, the end and the third place, in units of
    // 0x1000 bytes: 0x10, 0x20 and 0x18 come back as 0x10000, 0x20000 and 0x18000.
    filter.words = {1, 0x10, 0x20, 0x7, 0x18};
    filter.type = 2;
    filter.present = true;
    // The modification date comes before the creation date here, the reverse of the order in which
    // BootLoader_GetFileDesc returns them.
    filter.record = WireRecord("Filter A.bin", "2024-02-29 13:45:07", "2023-12-31 23:59:59");
    m_Loader.SetSlot(0, filter);
    SimulatedBootLoader::Slot empty;
    // A slot can have a place without a file: present stays unset, so the place is reported but
    // the name is empty and both dates are 0.
    empty.words = {4, 0x30, 0x38, 0, 0x30};
    m_Loader.SetSlot(3, empty);
    SimulatedBootLoader::Slot erasedRecord;  // present, never named
    erasedRecord.present = true;
    erasedRecord.type = 3;
    m_Loader.SetSlot(14, erasedRecord);

    m_Traces.Clear();
    ASSERT_EQ(1, XMOSBoot_BuildFAI());
    EXPECT_EQ(0u, TrevlinkGetLastError());
    EXPECT_EQ(1u, m_Traces.Count("FAI Data: \n"));
    // The dump shows the table answer's layout: two zero bytes, BOOT, the code 2B, a second
    // acknowledgement 4B at byte 7, then the slot's words with the high byte first.
    EXPECT_EQ(1u, m_Traces.Count("  0:   00 00 42 4F 4F 54 2B 4B 00 01 00 10 00 20 00 07   BOOT K        \n"));

    // The outputs start at values the table does not give, so one that was left unwritten fails
    // its check.
    uint16_t type = 99;
    uint32_t start = 1, end = 1, third = 1;
    char16_t name[64];
    double created = -1, modified = -1;
    ASSERT_EQ(1, BootLoader_GetFileDesc(0, &type, &start, &end, &third, name, 64, &created, &modified));
    EXPECT_EQ(2, type);
    EXPECT_EQ(0x10000u, start);
    EXPECT_EQ(0x20000u, end);
    EXPECT_EQ(0x18000u, third);
    EXPECT_EQ("Filter A.bin", Narrow(name));
    EXPECT_EQ(kTestLocalDate, modified);
    // Dates are days with the time as a fraction. 31 December 2023 is day 45291, and 23:59:59 is
    // 86399 of the day's 86400 seconds.
    EXPECT_EQ(45291.0 + 86399 / 86400.0, created);
    // A name cut to the caller's buffer.
    ASSERT_EQ(1, BootLoader_GetFileDesc(0, nullptr, nullptr, nullptr, nullptr, name, 7, nullptr, nullptr));
    EXPECT_EQ("Filter", Narrow(name));

    ASSERT_EQ(1, BootLoader_GetFileDesc(3, &type, &start, &end, &third, name, 64, &created, &modified));
    EXPECT_EQ(0, type);
    EXPECT_EQ(0x30000u, start);
    EXPECT_EQ(0x38000u, end);
    EXPECT_EQ("", Narrow(name));
    EXPECT_EQ(0.0, created);
    EXPECT_EQ(0.0, modified);

    // A present slot whose record was never written keeps its type but reads as unnamed and
    // undated.
    ASSERT_EQ(1, BootLoader_GetFileDesc(14, &type, &start, &end, &third, name, 64, &created, &modified));
    EXPECT_EQ(3, type);
    EXPECT_EQ("", Narrow(name));
    EXPECT_EQ(0.0, created);

    // 31415 is refused as well: the boot file can be uploaded but has no entry in the table.
    for (int slot : {15, -1, 31415}) {
        // Cleared in each round so that the 87 of the round before cannot pass for this one.
        TrevlinkSetLastError(0);
        EXPECT_EQ(0, BootLoader_GetFileDesc(slot, &type, &start, &end, &third, name, 64, &created, &modified));
        EXPECT_EQ(87u, TrevlinkGetLastError());
    }
}

TEST_F(BootLoaderTest, RetriesWrongTableAnswersOnce) {
    SimulatedBootLoader::Slot named;
    named.words = {1, 1, 2, 0, 1};
    named.present = true;
    named.record = WireRecord("Kept", "", "");
    m_Loader.SetSlot(0, named);
    m_Loader.SetSlot(1, named);
    // Table and record answers are acknowledged at byte 7 too, so spoiling that byte alone is
    // enough to have them rejected.
    auto noAck = [](Bytes& a) { a[7] = 0; };

    // Slot 1 answered wrong once is read on the second try; slot 2 answered wrong twice is
    // left cleared, with a trace.
    m_Loader.AlterAnswers(0x2F, 1, noAck);
    ASSERT_EQ(1, XMOSBoot_BuildFAI());
    char16_t name[64];
    BootLoader_GetFileDesc(0, nullptr, nullptr, nullptr, nullptr, name, 64, nullptr, nullptr);
    EXPECT_EQ("Kept", Narrow(name));

    m_Traces.Clear();
    m_Loader.ClearTransfers();
    m_Loader.AlterAnswers(0x2F, 2, noAck);
    ASSERT_EQ(1, XMOSBoot_BuildFAI());
    // Each of the 15 slots is asked for its record, whether or not it holds a file, and the first
    // one twice: 14 + 2 = 16.
    EXPECT_EQ(16u, BootMessages(0x2F).size());
    BootLoader_GetFileDesc(0, nullptr, nullptr, nullptr, nullptr, name, 64, nullptr, nullptr);
    EXPECT_EQ("", Narrow(name));
    BootLoader_GetFileDesc(1, nullptr, nullptr, nullptr, nullptr, name, 64, nullptr, nullptr);
    EXPECT_EQ("Kept", Narrow(name));
    // The message counts slots from 1, so the first slot's record is asked for with 1 in its last
    // two bytes. Two bad record answers leave one such line, whereas two bad table answers below
    // leave two.
    EXPECT_EQ(1u, m_Traces.Count("Send SPI Command: BOOT\\x2F\\x01\\x00\\x01\n"));
    EXPECT_EQ(0u, m_Boxes.Count());

    // A table answer wrong once is asked again; wrong twice ends in the box and 0.
    m_Loader.AlterAnswers(0x2B, 1, noAck);
    EXPECT_EQ(1, XMOSBoot_BuildFAI());
    EXPECT_EQ(0u, m_Boxes.Count());
    m_Loader.ClearTransfers();
    m_Traces.Clear();
    m_Loader.AlterAnswers(0x2B, 2, noAck);
    EXPECT_EQ(0, XMOSBoot_BuildFAI());
    EXPECT_EQ(1359u, TrevlinkGetLastError());
    ASSERT_EQ(1u, m_Boxes.Count());
    EXPECT_EQ("FAI Error", m_Boxes.Boxes()[0].text);
    EXPECT_EQ("Error", m_Boxes.Boxes()[0].caption);
    EXPECT_EQ(platform::MessageBoxIcon::Warning, m_Boxes.Boxes()[0].icon);
    EXPECT_EQ(2u, BootMessages(0x2B).size());
    // Without a table no record is requested, so the failed rebuild ends after its two table
    // messages.
    EXPECT_TRUE(BootMessages(0x2F).empty());
    EXPECT_EQ(2u, m_Traces.Count("Send SPI Command: BOOT\\x2B\\x00\n"));
    // The table is left cleared.
    uint32_t start = 9;
    BootLoader_GetFileDesc(0, nullptr, &start, nullptr, nullptr, name, 64, nullptr, nullptr);
    EXPECT_EQ(0u, start);
    EXPECT_EQ("", Narrow(name));
}

// One message that the board has to acknowledge, with what is seen when it does not.
struct AckCase {
    const char* name;
    uint8_t code;
    std::function<int()> call;
    // 2 also marks the messages that are repeated, which the single bad answer at the end of the
    // test relies on.
    size_t sent;  // messages of the code when never acknowledged
    bool traced;  // the answer is traced when not acknowledged
};

TEST_F(BootLoaderTest, FileMessagesNeedTheirAcknowledgement) {
    const AckCase cases[] = {
        {"EraseFile", 0x2D, [] { return XMOSBoot_EraseFile(2); }, 1, false},
        {"AllocateFile", 0x2A, [] { return XMOSBoot_AllocateFile(2, 0, 0x8000); }, 1, false},
        {"FormatFile", 0x30, [] { return XMOSBoot_FormatFile(2); }, 1, true},
        {"FormatBootFile", 0x3A, [] { return XMOSBoot_FormatBootFile(31415); }, 1, true},
        {"CloseFile", 0x32, [] { return XMOSBoot_CloseFile(2); }, 2, true},
        {"SetFileType", 0x28, [] { return XMOSBoot_SetFileType(2, 1); }, 1, true},
        {"Commit", 0x33, [] { return XMOSBoot_Commit(); }, 1, true},
        {"SetFileNameDate", 0x2C, [] { return XMOSBoot_SetFileNameDate(2, u"x", 2.0); }, 2, false},
    };
    for (bool prefix : {true, false}) {
        // With or without the read prefix, the acknowledgement has to be found at the same byte of
        // the answer.
        XMOSSPI_SetReadPrefix(prefix);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (prefix ? " with read prefix" : " without"));
            // A success must set the last error to 0, so a leftover 5 would show.
            TrevlinkSetLastError(5);
            EXPECT_EQ(1, c.call());
            EXPECT_EQ(0u, TrevlinkGetLastError());

            // A wrong code at byte 6, then a missing answer: 0 and 1359.
            for (uint8_t ack : {uint8_t(c.code ^ 0x80), uint8_t(0)}) {
                // Two answers are spoiled so that the repeated messages fail as well. Flipping the
                // top bit gives a code that is wrong but not empty: 0x2D becomes 0xAD.
                m_Loader.AlterAnswers(c.code, 2, [ack](Bytes& a) { a[6] = ack; });
                m_Loader.ClearTransfers();
                m_Traces.Clear();
                EXPECT_EQ(0, c.call());
                EXPECT_EQ(1359u, TrevlinkGetLastError());
                EXPECT_EQ(c.sent, BootMessages(c.code).size());
                auto lines = m_Traces.Lines();
                const bool traced = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                    char head[48];
                    // Only the beginning of the line is compared, so what follows it in the trace
                    // is left open.
                    std::snprintf(head, sizeof head, "Command 0x%02X: expected 0x%02X at byte 6", c.code, c.code);
                    return l.rfind(head, 0) == 0;
                });
                EXPECT_EQ(c.traced, traced);
            }
            // One wrong answer: the messages with a repeat are accepted the second time.
            m_Loader.AlterAnswers(c.code, 1, [](Bytes& a) { a[6] = 0; });
            // A message sent twice at most recovers on its second answer and returns 1; one sent
            // only once has already failed.
            EXPECT_EQ(c.sent == 2 ? 1 : 0, c.call());
            // Withdraws the alteration so that the next case meets an unaltered board.
            m_Loader.AlterAnswers(c.code, 0, nullptr);
        }
    }
    EXPECT_EQ(0u, m_Boxes.Count());
}

TEST_F(BootLoaderTest, RefusesNumbersTheMessagesCannotCarry) {
    struct Case {
        const char* name;
        std::function<int()> call;
    };
    // Each value is just outside what its field can hold or makes no sense. A type has to fit one
    // byte, so 256 and -1 fail. Places are sent in units of 0x1000, so 0x10000000 would be
    // 0x10000, one more than 16 bits can carry.
    const Case cases[] = {
        {"type 256", [] { return XMOSBoot_SetFileType(0, 256); }},
        {"type -1", [] { return XMOSBoot_SetFileType(0, -1); }},
        {"type of slot 255", [] { return XMOSBoot_SetFileType(255, 1); }},
        {"name of slot 15", [] { return XMOSBoot_SetFileNameDate(15, u"x", 2.0); }},
        {"name of slot -1", [] { return XMOSBoot_SetFileNameDate(-1, u"x", 2.0); }},
        {"erase of slot 65535", [] { return XMOSBoot_EraseFile(65535); }},
        {"format of slot -2", [] { return XMOSBoot_FormatFile(-2); }},
        {"allocation ending before its start", [] { return XMOSBoot_AllocateFile(0, 0x20000, 0x10000); }},
        {"allocation past 16-bit units", [] { return XMOSBoot_AllocateFile(0, 0, 0x10000000); }},
        {"checksum of slot 70000", [] { return int(XMOSBoot_GetChecksum(70000) == 0xFFFF); }},
        {"data missing", [] { return XMOSBoot_SendFile(0, nullptr, 4, 0, 100, nullptr, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Loader.ClearTransfers();
        TrevlinkSetLastError(0);
        const int result = c.call();
        // The checksum reports failure as 0xFFFF rather than 0; its case turns that into 1, so
        // that one is expected there and 0 elsewhere.
        EXPECT_EQ(std::string(c.name).rfind("checksum", 0) == 0 ? 1 : 0, result);
        EXPECT_EQ(87u, TrevlinkGetLastError());
        // The refusal has to come before any transfer, so that no cut-off number reaches the
        // board.
        EXPECT_TRUE(Transfers().empty());
    }
}

TEST_F(BootLoaderTest, SetsNameAndDatesOfASlot) {
    const double later = kTestLocalDate + 1;
    // The first naming of a slot without a record sets both dates; the second call then moves only
    // the modification date.
    ASSERT_EQ(1, XMOSBoot_SetFileNameDate(4, u"First.bin", kTestLocalDate));
    ASSERT_EQ(1, XMOSBoot_SetFileNameDate(4, nullptr, later));  // keeps the name and creation date
    auto record = devicelink::DecodeFileRecord(m_Loader.GetSlot(4).record.data());
    EXPECT_EQ(u"First.bin", record.name);
    EXPECT_EQ(kTestLocalDate, record.created);
    EXPECT_EQ(later, record.modified);
    // A date of 1.0 or below leaves the modification date.
    ASSERT_EQ(1, XMOSBoot_SetFileNameDate(4, u"Second.bin", 1.0));
    record = devicelink::DecodeFileRecord(m_Loader.GetSlot(4).record.data());
    EXPECT_EQ(u"Second.bin", record.name);
    EXPECT_EQ(later, record.modified);

    // A record keeps 63 characters of a name, so 7 of these 70 are dropped both in the library's
    // table and on the board.
    std::u16string seventy(70, u'x');
    ASSERT_EQ(1, XMOSBoot_SetFileNameDate(5, seventy.c_str(), kTestLocalDate));
    // Larger than the 70 characters given, so the cut to 63 cannot come from this buffer.
    char16_t name[80];
    BootLoader_GetFileDesc(5, nullptr, nullptr, nullptr, nullptr, name, 80, nullptr, nullptr);
    EXPECT_EQ(63u, devicelink::WideLength(name));
    EXPECT_EQ(63u, devicelink::DecodeFileRecord(m_Loader.GetSlot(5).record.data()).name.size());
}

TEST_F(BootLoaderTest, SendsFilesInPacketsOf256Bytes) {
    struct Case {
        uint32_t length;
        // Whole words only: 513 bytes are two packets of 128 words and a third whose single byte
        // counts as 0 words, and 3 bytes count as 1.
        std::vector<uint8_t> words;  // word count of each packet
    };
    const Case cases[] = {{513, {128, 128, 0}}, {256, {128}}, {257, {128, 0}}, {3, {1}}, {1024, {128, 128, 128, 128}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes data(c.length);
        // Neighbouring bytes differ, so a pair sent in the wrong order is noticed.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
        m_Loader.ClearTransfers();
        m_Traces.Clear();
        ASSERT_EQ(1, XMOSBoot_SendFile(0, data.data(), c.length, 0, 100, nullptr, nullptr));
        auto packets = BootMessages(0x31);
        ASSERT_EQ(c.words.size(), packets.size());
        for (size_t p = 0; p < packets.size(); ++p) {
            SCOPED_TRACE(p);
            // BOOT, the code, the word count and 256 data bytes make 262, and a short packet is
            // filled up to that size.
            ASSERT_EQ(262u, packets[p].size());
            EXPECT_EQ(c.words[p], packets[p][5]);
            // Each word high byte first; an odd last byte with a zero before it, then zeros.
            for (size_t i = 0; i < 256; ++i) {
                // Flipping the lowest bit swaps the bytes of each pair. With 3 bytes, position 2
                // looks at byte 3, which is past the end and gives 0, and position 3 gets the last
                // byte.
                const size_t at = 256 * p + (i ^ 1);
                EXPECT_EQ(at < c.length ? data[at] : 0, packets[p][6 + i]) << "byte " << i;
            }
        }
        // Only the full packets are traced.
        size_t traced = 0;
        for (const auto& line : m_Traces.Lines()) traced += line.rfind("XMOSBoot_SendFile::Packet", 0) == 0;
        // The last packet is not traced even when it is full: 1024 bytes make four packets and
        // three lines, 256 bytes one packet and none.
        EXPECT_EQ(c.words.size() - 1, traced);
    }
    m_Traces.Clear();
    Bytes data(513, 1);
    XMOSBoot_SendFile(0, data.data(), 513, 0, 100, nullptr, nullptr);
    // Packets count from 1, followed by the offset and the whole length in hexadecimal: 0x201 is
    // 513.
    EXPECT_EQ(1u, m_Traces.Count("XMOSBoot_SendFile::Packet 1::00000000/00000201\n"));
    EXPECT_EQ(1u, m_Traces.Count("XMOSBoot_SendFile::Packet 2::00000100/00000201\n"));
}

TEST_F(BootLoaderTest, ReportsProgressOfEachPacket) {
    std::vector<int> calls;
    auto record = [](int percent, void* value) { static_cast<std::vector<int>*>(value)->push_back(percent); };
    Bytes data(1024, 9);
    ASSERT_EQ(1, XMOSBoot_SendFile(0, data.data(), 1024, 25, 80, record, &calls));
    // Progress follows the offset of each packet within 25 to 80: the second gives 25 + 55 * 256 /
    // 1024 = 38. The last packet reports the upper end itself, so the range is always completed.
    EXPECT_EQ(std::vector<int>({25, 38, 52, 80}), calls);
    calls.clear();
    ASSERT_EQ(1, XMOSBoot_SendFile(0, data.data(), 100, 25, 80, record, &calls));
    // A file of one packet has no first step: its only packet is also the last and reports 80.
    EXPECT_EQ(std::vector<int>({80}), calls);
    // The callback may be null; the file is sent all the same.
    ASSERT_EQ(1, XMOSBoot_SendFile(0, data.data(), 1024, 25, 80, nullptr, nullptr));
}

TEST_F(BootLoaderTest, StopsSendingAtTheFirstFailedPacket) {
    Bytes data(1024, 9);
    auto closeLink = [](int percent, void*) {
        // The callback for 25 runs after the first packet was sent, so closing the link there
        // makes the second packet the one that fails. No third is tried, and one data message
        // remains.
        if (percent == 25) DestroyHIDUSBPacket();
    };
    m_Loader.ClearTransfers();
    EXPECT_EQ(0, XMOSBoot_SendFile(0, data.data(), 1024, 25, 80, closeLink, nullptr));
    EXPECT_EQ(6u, TrevlinkGetLastError());
    EXPECT_EQ(1u, BootMessages(0x31).size());
}

TEST_F(BootLoaderTest, WaitsOnTheHandshakeLine) {
    // The answer is read once the line drops after the message.
    m_Loader.SetProcessingMs(0x0B, 40);
    m_Loader.ClearTransfers();
    XMOSBoot_GetVersionType();
    auto sent = Transfers();
    ASSERT_GE(sent.size(), 2u);
    // The last two transfers are the message and the reading of its answer; the time between them
    // is the wait on the line.
    const SpiTransfer& write = sent[sent.size() - 2];
    const SpiTransfer& read = sent.back();
    ASSERT_EQ(Ascii("RD"), read.write);
    EXPECT_GE(read.timeMs - write.timeMs, 40u);
    // The answer must not be read within the board's 40 ms, and up to 8 ms more is allowed for
    // noticing that the line dropped.
    EXPECT_LE(read.timeMs - write.timeMs, 48u);

    // A line stuck high: the answer is read after 3 s anyway, the checksum after 3 s of
    // 100 ms steps.
    m_Loader.SetLine(SimulatedBootLoader::Line::StuckHigh);
    struct Case {
        const char* name;
        std::function<void()> call;
        uint64_t waited;
    };
    const Case cases[] = {
        {"answer", [] { XMOSBoot_Commit(); }, 3000},
        {"checksum", [] { XMOSBoot_GetChecksum(0); }, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Loader.ClearTransfers();
        c.call();
        sent = Transfers();
        // One message and one read: even after the full wait the answer is still fetched, and the
        // message is not repeated.
        ASSERT_EQ(2u, sent.size());
        EXPECT_GE(sent[1].timeMs - sent[0].timeMs, c.waited);
        EXPECT_LE(sent[1].timeMs - sent[0].timeMs, c.waited + 8);
    }
}

TEST_F(BootLoaderTest, WaitsForAFormatUpToAMinute) {
    // Formats take their time: the line is tested once a second, for up to 60 s.
    struct FormatCase {
        uint32_t ms;
        const char* trace;
        uint64_t readAfter;
        int result;
    };
    // At 6.5 s the test after 6 s still finds the board busy and the one after 7 s does not, so 7
    // s are reported. A format of 70 s outlasts the limit: the answer is read at 60 s and the call
    // returns 0.
    for (auto c :
         {FormatCase{6500, "Format took 7 seconds...\n", 7000, 1}, {70000, "Format took 60 seconds...\n", 60000, 0}}) {
        SCOPED_TRACE(c.ms);
        m_Loader.SetProcessingMs(0x30, c.ms);
        m_Loader.ClearTransfers();
        m_Traces.Clear();
        EXPECT_EQ(c.result, XMOSBoot_FormatFile(0));
        EXPECT_EQ(1u, m_Traces.Count(c.trace));
        auto sent = Transfers();
        ASSERT_GE(sent.size(), 2u);
        const uint64_t waited = sent.back().timeMs - sent[sent.size() - 2].timeMs;
        EXPECT_GE(waited, c.readAfter);
        EXPECT_LE(waited, c.readAfter + 8);
    }
}

TEST_F(BootLoaderTest, FlushRunsRoundsUntilTheLineRises) {
    struct Case {
        const char* name;
        SimulatedBootLoader::Line line;
        // Rounds the simulated loader needs before it raises the line; it matters only while the
        // loader drives the line itself.
        int loaderRounds;
        // Rounds expected from the flush. It stops as soon as the line is high, so a line stuck
        // high needs none, and one stuck low ends the flush after 60.
        size_t rounds;
    };
    const Case cases[] = {
        {"in step after one round", SimulatedBootLoader::Line::Driven, 1, 1},
        {"in step after five", SimulatedBootLoader::Line::Driven, 5, 5},
        {"in step at once", SimulatedBootLoader::Line::Driven, 0, 0},
        {"line stuck low", SimulatedBootLoader::Line::StuckLow, 1, 60},
        {"line stuck high", SimulatedBootLoader::Line::StuckHigh, 1, 0},
    };
    for (bool prefix : {true, false}) {
        XMOSSPI_SetReadPrefix(prefix);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (prefix ? " with read prefix" : " without"));
            m_Loader.SetLine(c.line);
            m_Loader.SetResyncRounds(c.loaderRounds);
            m_Loader.ClearTransfers();
            const uint64_t start = Now();
            XMOSBoot_Flush();
            auto sent = Transfers();
            // One opening write of 16 bytes, then one transfer per round.
            ASSERT_EQ(1 + c.rounds, sent.size());
            EXPECT_GE(sent[0].timeMs - start, 100u);  // the pause before
            EXPECT_EQ(16u, sent[0].write.size());
            // A round reads two bytes; its write part is RD with the read prefix on and two zero
            // bytes with it off.
            const Bytes head = prefix ? Ascii("RD") : Bytes{0, 0};
            for (size_t i = 1; i < sent.size(); ++i) {
                EXPECT_TRUE(sent[i].flag);
                EXPECT_EQ(head, sent[i].write);
                EXPECT_EQ(2, sent[i].readLength);
            }
        }
    }
}

TEST_F(BootLoaderTest, ChecksumsOfFilesAndData) {
    SimulatedBootLoader::Slot slot;
    slot.data = Bytes(300, 0xFF);
    m_Loader.SetSlot(4, slot);
    // 300 * 255 is 76500, which wraps at 16 bits to 10964.
    EXPECT_EQ(uint16_t(300 * 0xFF), BootLoader_GetFileChecksum(4));
    EXPECT_EQ(0u, TrevlinkGetLastError());
    m_Loader.ClearTransfers();
    // 300 stands for the boot file here and goes out as 0x012C. With no boot file on the board the
    // sum is 0, a valid answer.
    EXPECT_EQ(0, BootLoader_GetFileChecksum(300));
    ASSERT_EQ(1u, BootMessages(0x29).size());
    EXPECT_EQ(Ascii("BOOT", {0x29, 0x01, 0x01, 0x2C}), BootMessages(0x29)[0]);
    // 299 is the neighbour of the one extra number allowed, and 31415, which the upload takes for
    // the boot file, is not accepted here.
    for (int file : {15, -1, 299, 31415}) {
        SCOPED_TRACE(file);
        m_Loader.ClearTransfers();
        // 0xFFFF could also be a real sum, so the last error of 87 is what marks the refusal.
        EXPECT_EQ(0xFFFF, BootLoader_GetFileChecksum(file));
        EXPECT_EQ(87u, TrevlinkGetLastError());
        EXPECT_TRUE(Transfers().empty());
    }

    const Bytes ff(300, 0xFF);
    EXPECT_EQ(uint16_t(76500 % 65536), BootLoader_ComputeFileChecksum(ff.data(), 300));
    EXPECT_EQ(0, BootLoader_ComputeFileChecksum(nullptr, 0));
    // The result is 0 just as for no data at all; only the last error shows that a length came
    // without data.
    EXPECT_EQ(0, BootLoader_ComputeFileChecksum(nullptr, 4));
    EXPECT_EQ(87u, TrevlinkGetLastError());

    const char* names[] = {"Data", "Boot", "FPGA", "Link"};
    for (int type = 0; type < 4; ++type) EXPECT_EQ(names[type], Narrow(BootLoader_GetTypeName(type)));
    // A type outside 0 to 3 gives an empty text rather than a null pointer, so the result can be
    // converted directly.
    EXPECT_EQ("", Narrow(BootLoader_GetTypeName(4)));
    EXPECT_EQ("", Narrow(BootLoader_GetTypeName(-1)));
}

TEST_F(BootLoaderTest, StartsTheLoadedProgram) {
    EXPECT_EQ(1, BootLoader_Boot());
    EXPECT_EQ(1, XMOSBoot_Run());
    // Both calls start the program, so the board counts two runs.
    EXPECT_EQ(2, m_Loader.Runs());
    DestroyHIDUSBPacket();
    EXPECT_EQ(0, XMOSBoot_Run());
    EXPECT_EQ(6u, TrevlinkGetLastError());
}

}  // namespace

namespace {

// A command that returns after its report sees that report's digital inputs: the handshake
// line the loader raised for the message is high at once.
TEST_F(BootLoaderTest, SeesTheHandshakeLineOfTheReportAfterAWrite) {
    // After this message the board holds the line high for 50 ms, which gives both checks below a
    // definite answer.
    m_Loader.SetProcessingMs(0x33, 50);
    const Bytes commit = Ascii("BOOT", {0x33, 0x00});
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        // The bare write is used because XMOSBoot_Commit would itself wait for the line to drop.
        // The length of 6 covers BOOT, the code and the zero word count, and nothing is read back.
        ASSERT_EQ(1, WriteSPIEx(2, 2, 0, 3, 100, commit.data(), 6, nullptr, 0));
        // The handshake line is bit 1 of the inputs, hence the mask 2. No pause may come before
        // this check, since it is about the very first look after the write.
        ASSERT_NE(0, GetGPIOIn() & 2);
        // Longer than the 50 ms of processing, so the line is low again and the next round starts
        // from a known state.
        Sleep(60);
        ASSERT_EQ(0, GetGPIOIn() & 2);
    }
}

}  // namespace
