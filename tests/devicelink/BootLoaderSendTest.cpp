// BootLoader_Send end to end on the simulated boot loader: what lands on the board, the
// progress it reports, and each way it can fail.
#include <cstdio>

#include "BootLoaderTestFixture.h"
#include "devicelink/WideText.h"

using namespace linktest;

namespace {

// Filled from two sides during one call: RecordProgress appends to progress through the callback's
// void pointer, and Send stores the outcome afterwards. The -1 is neither of the results the tests
// expect, 1 and 0, so a result that was not stored shows.
struct Upload {
    int result = -1;
    uint32_t error = 0;
    std::vector<int> progress;
};

// The value pointer must be an Upload; the cast cannot check it, so pass this callback only
// together with an Upload's address.
void RecordProgress(int percent, void* value) { static_cast<Upload*>(value)->progress.push_back(percent); }

// A fixed seed and wrapping 32-bit arithmetic make the bytes repeatable. A shorter result is the
// beginning of a longer one: TestData(300) equals the first 300 bytes of TestData(600).
Bytes TestData(size_t length) {
    Bytes data(length);
    uint32_t x = 12345;
    for (auto& b : data) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
    return data;
}

// The sum wraps at 16 bits, like the checksum it is compared with. A from at or past the end adds
// nothing and gives 0.
uint16_t Sum(const Bytes& data, size_t from = 0) {
    unsigned sum = 0;
    for (size_t i = from; i < data.size(); ++i) sum += data[i];
    return static_cast<uint16_t>(sum);
}

// The values for a file of four packets. 25, 38, 52 and 80 come from the packets: for 1024 bytes
// the second is 25 + 55 * 256 / 1024 = 38 and the third 25 + 55 * 512 / 1024 = 52, while the last
// packet reports 80 outright. The others mark the steps before and after the data.
const std::vector<int> kAllProgress = {10, 15, 20, 25, 38, 52, 80, 85, 90, 95, 100};

// Global so that the clock lambda in SetUp can read it without a capture; a test changes it to
// move the date between two uploads.
platform::LocalTime g_Now;

class BootLoaderSendTest : public BootLoaderTest {
protected:
    void SetUp() override {
        BootLoaderTest::SetUp();
        // Set anew for each test, because a test may have moved the date and the global outlives
        // the fixture.
        g_Now = TestLocalTime();
        devicelink::SetFileDateClock([] { return g_Now; });
        m_Loader.SetProcessingMs(0x30, 10);
    }

    // The progress callback receives the same Upload that gets the result, so a replacement
    // callback has to treat its value as an Upload too.
    Upload Send(int slot, int type, uint32_t start, uint32_t end, const char16_t* name, const Bytes& data, bool boxes,
                BootLoaderProgress progress = &RecordProgress, Upload* into = nullptr) {
        Upload upload;
        Upload* target = into ? into : &upload;
        target->result = BootLoader_Send(slot, type, start, end, name, data.empty() ? nullptr : data.data(),
                                         static_cast<uint32_t>(data.size()), boxes ? 1 : 0, progress, target);
        // Read straight after the upload, before another library call can replace the last error.
        target->error = TrevlinkGetLastError();
        return *target;
    }
};

TEST_F(BootLoaderSendTest, UploadsAFileIntoItsSlot) {
    for (bool prefix : {true, false}) {
        for (size_t length : {1024u, 1023u}) {
            SCOPED_TRACE(::testing::Message() << length << " bytes" << (prefix ? " with read prefix" : " without"));
            XMOSSPI_SetReadPrefix(prefix);
            // The round before left a file in the slot. Emptying it and running Init, which reads
            // the board's table again, makes each round a first upload that allocates without
            // erasing.
            m_Loader.SetSlot(2, {});
            ASSERT_EQ(1, BootLoader_Init(2, 2));
            // Init sends messages of its own; they are dropped so that the counts below cover the
            // upload alone.
            m_Loader.ClearTransfers();
            const Bytes data = TestData(length);
            Upload up = Send(2, 1, 0x10000, 0x20000, u"Stage.bin", data, true);
            EXPECT_EQ(1, up.result);
            EXPECT_EQ(0u, up.error);
            EXPECT_EQ(0u, m_Boxes.Count());
            EXPECT_EQ(kAllProgress, up.progress);

            SimulatedBootLoader::Slot slot = m_Loader.GetSlot(2);
            // The table holds places in units of 0x1000 bytes, so 0x10000 is stored as 0x10 and
            // 0x20000 as 0x20.
            EXPECT_EQ(0x10, slot.words[1]);
            EXPECT_EQ(0x20, slot.words[2]);
            EXPECT_EQ(1, slot.type);
            // An odd last byte travels outside the last packet's words: the board keeps the rest.
            EXPECT_EQ(Bytes(data.begin(), data.begin() + (length & ~size_t(1))), slot.data);
            auto record = devicelink::DecodeFileRecord(slot.record.data());
            EXPECT_EQ(u"Stage.bin", record.name);
            EXPECT_EQ(kTestLocalDate, record.created);
            EXPECT_EQ(kTestLocalDate, record.modified);
            EXPECT_EQ(1u, BootMessages(0x2A).size());  // allocated, not erased
            EXPECT_TRUE(BootMessages(0x2D).empty());

            uint16_t type = 0;
            uint32_t start = 0, end = 0;
            char16_t name[64];
            // The description comes from the table the library keeps, so this shows that the table
            // has caught up with the board, with places back in bytes.
            ASSERT_EQ(1, BootLoader_GetFileDesc(2, &type, &start, &end, nullptr, name, 64, nullptr, nullptr));
            EXPECT_EQ(1, type);
            EXPECT_EQ(0x10000u, start);
            EXPECT_EQ(0x20000u, end);
            EXPECT_EQ("Stage.bin", devicelink::Utf16ToUtf8(name));
        }
    }
}

TEST_F(BootLoaderSendTest, ReplacesAFileInPlaceOrMovesIt) {
    // The second file is the beginning of the first, so only its length tells them apart: old
    // bytes left behind the new 300 would make the comparison fail.
    const Bytes first = TestData(600), second = TestData(300);
    ASSERT_EQ(1, Send(4, 2, 0x8000, 0x10000, u"Old.bin", first, true).result);

    // Same place and type: no allocation, no rebuild; the creation date stays.
    g_Now.day = 1, g_Now.month = 3;
    m_Loader.ClearTransfers();
    ASSERT_EQ(1, Send(4, 2, 0x8000, 0x10000, u"New.bin", second, true).result);
    EXPECT_TRUE(BootMessages(0x2A).empty());
    EXPECT_TRUE(BootMessages(0x2D).empty());
    EXPECT_TRUE(BootMessages(0x2B).empty());
    SimulatedBootLoader::Slot slot = m_Loader.GetSlot(4);
    EXPECT_EQ(second, slot.data);
    auto record = devicelink::DecodeFileRecord(slot.record.data());
    EXPECT_EQ(u"New.bin", record.name);
    EXPECT_EQ(kTestLocalDate, record.created);
    // The clock went from 29 February 2024 to 1 March at the same time of day, which is exactly
    // one day in a leap year.
    EXPECT_EQ(kTestLocalDate + 1, record.modified);

    // Another place: erased, then allocated there.
    m_Loader.ClearTransfers();
    ASSERT_EQ(1, Send(4, 2, 0x20000, 0x30000, u"New.bin", second, true).result);
    auto messages = Messages();
    // Byte 4 is the command code, right after the four letters of BOOT.
    auto erase = std::find_if(messages.begin(), messages.end(), [](const Bytes& m) { return m[4] == 0x2D; });
    auto allocate = std::find_if(messages.begin(), messages.end(), [](const Bytes& m) { return m[4] == 0x2A; });
    // Both must be found before their order means anything: a missing allocation would be end(),
    // and an erase compares less than that.
    ASSERT_NE(messages.end(), erase);
    ASSERT_NE(messages.end(), allocate);
    EXPECT_LT(erase, allocate);
    EXPECT_EQ(0x20, m_Loader.GetSlot(4).words[1]);
    EXPECT_EQ(second, m_Loader.GetSlot(4).data);
}

TEST_F(BootLoaderSendTest, UploadsTheBootFile) {
    struct Case {
        size_t length;
        // 600 bytes make three packets: 25, then 25 + 55 * 256 / 600 = 48, then 80. 200 bytes are
        // one packet, which is the last and reports 80 at once.
        std::vector<int> progress;
    };
    for (const auto& [length, progress] :
         {Case{600, {10, 15, 20, 25, 48, 80, 85, 90, 95, 100}}, Case{200, {10, 15, 20, 80, 85, 90, 95, 100}}}) {
        SCOPED_TRACE(length);
        const Bytes data = TestData(length);
        m_Loader.ClearTransfers();
        // 31415 selects the boot file instead of a table slot; the place and the name given with
        // it leave no trace in the messages checked below.
        Upload up = Send(31415, 1, 0, 0, u"ignored", data, true);
        EXPECT_EQ(1, up.result);
        EXPECT_EQ(0u, up.error);
        EXPECT_EQ(progress, up.progress);
        EXPECT_EQ(data, m_Loader.BootFileData());
        // The format message carries the caller's number, 0x7AB7 = 31415, whereas the close and
        // checksum messages name the boot file as 0x012C = 300.
        EXPECT_EQ(std::vector<Bytes>({Ascii("BOOT", {0x3A, 0x01, 0x7A, 0xB7})}), BootMessages(0x3A));
        EXPECT_EQ(std::vector<Bytes>({Ascii("BOOT", {0x32, 0x01, 0x01, 0x2C})}), BootMessages(0x32));
        // Summed after byte 256: a short boot file sums to 0, which is asked for twice.
        const size_t asked = length > 256 ? 1 : 2;
        EXPECT_EQ(std::vector<Bytes>(asked, Ascii("BOOT", {0x29, 0x01, 0x01, 0x2C})), BootMessages(0x29));
        EXPECT_EQ(length > 256 ? Sum(data, 256) : 0, m_Loader.Checksum(300));
        // The boot file has no table entry, so the messages that set a slot's type, allocate, read
        // the table, name, erase or format a slot must not go out.
        for (uint8_t slotOnly : {0x28, 0x2A, 0x2B, 0x2C, 0x2D, 0x30})
            EXPECT_TRUE(BootMessages(slotOnly).empty()) << int(slotOnly);
    }
}

TEST_F(BootLoaderSendTest, RefusesBadSlotsAndMissingData) {
    const Bytes data = TestData(10);
    // 15 is one past the last slot, 31414 one below the boot file's number. 300 stands for the
    // boot file in messages only and is refused from a caller of the upload.
    for (int slot : {15, -1, 300, 31414}) {
        SCOPED_TRACE(slot);
        Upload up = Send(slot, 0, 0, 0x1000, u"x", data, true);
        EXPECT_EQ(0, up.result);
        EXPECT_EQ(87u, up.error);
        EXPECT_TRUE(up.progress.empty());
    }
    // Called directly because Send takes pointer and length from the same vector and cannot
    // express a null pointer with a length of 10.
    Upload up;
    up.result = BootLoader_Send(0, 0, 0, 0x1000, u"x", nullptr, 10, 1, &RecordProgress, &up);
    EXPECT_EQ(0, up.result);
    EXPECT_EQ(87u, TrevlinkGetLastError());
    EXPECT_TRUE(Transfers().empty());
    EXPECT_EQ(0u, m_Boxes.Count());
}

// One way an upload fails: what the loader is made to do, and what the caller sees.
struct FailureCase {
    // Also becomes the test's name once all but letters and digits are removed, so the names must
    // still differ after that.
    const char* name;
    // Applied before the upload in each of the two rounds, with and without boxes.
    std::function<void(SimulatedBootLoader&)> fault;
    uint32_t error;
    std::vector<std::string> boxes;  // shown only when the caller asks for boxes
    // True when at least one data packet goes out, even if the upload then stops.
    bool dataSent;
    std::vector<int> progress;  // the callbacks made
    bool closeLink = false;     // the link goes away after the first packet
};

// Byte 6 of an answer repeats the command code as its acknowledgement; 0 there matches no command
// used here.
void NoAck(Bytes& a) { a[6] = 0; }

// 1024 bytes, so that an upload running to its end reports exactly kAllProgress. It must stay
// defined before kFailures, whose initialisation sums it through ChecksumText.
const Bytes kFailureData = TestData(1024);

// 1234 is the hexadecimal sum the checksum case puts into answer bytes 10 and 11 as 0x12 and 0x34;
// the other number is the sum of the data sent.
std::string ChecksumText() {
    char text[64];
    std::snprintf(text, sizeof text, "Checksums do not match!\n1234 != %04X", Sum(kFailureData));
    return text;
}

// The count given to AlterAnswers is the number of answers spoiled: 2 for the messages that are
// repeated once, since a single bad answer would be made good by the repeat, and 1 for those sent
// once. Failures of type, close, name and checksum come with full progress, as the upload carries
// on after them.
const FailureCase kFailures[] = {
    {"type",
     [](SimulatedBootLoader& l) { l.AlterAnswers(0x28, 1, NoAck); },
     222,
     {"Error in Setting Type."},
     true,
     kAllProgress},
    {"rebuild",
     [](SimulatedBootLoader& l) { l.AlterAnswers(0x2B, 2, [](Bytes& a) { a[7] = 0; }); },
     7,
     {"FAI Error"},
     false,
     {10}},
    {"format",
     [](SimulatedBootLoader& l) { l.AlterAnswers(0x30, 1, NoAck); },
     11,
     {"Error in Format.\nCancelling Upload."},
     false,
     {10, 15}},
    {"close",
     [](SimulatedBootLoader& l) { l.AlterAnswers(0x32, 2, NoAck); },
     0x80010138,
     {"Error in Closing the File."},
     true,
     kAllProgress},
    {"name",
     [](SimulatedBootLoader& l) { l.AlterAnswers(0x2C, 2, NoAck); },
     123,
     {"Error in Setting Filename."},
     true,
     kAllProgress},
    {"checksum",
     [](SimulatedBootLoader& l) { l.AlterAnswers(0x29, 2, [](Bytes& a) { a[10] = 0x12, a[11] = 0x34; }); },
     0x8009700D,
     {ChecksumText()},
     true,
     kAllProgress},
    {"type, then close",
     [](SimulatedBootLoader& l) {
         // Two steps fail in one upload: both boxes appear in order, but the code returned stays
         // 222, that of the first.
         l.AlterAnswers(0x28, 1, NoAck);
         l.AlterAnswers(0x32, 2, NoAck);
     },
     222,
     {"Error in Setting Type.", "Error in Closing the File."},
     true,
     kAllProgress},
    {"allocation", [](SimulatedBootLoader& l) { l.AlterAnswers(0x2A, 1, NoAck); }, 1359, {}, false, {}},
    {"erase", [](SimulatedBootLoader& l) { l.AlterAnswers(0x2D, 1, NoAck); }, 1359, {}, false, {}},
    {"packet", [](SimulatedBootLoader&) {}, 6, {}, true, {10, 15, 20, 25}, true},
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class BootLoaderSendFailure : public BootLoaderSendTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BootLoaderSendFailure, ReturnsTheFirstFailedStepsCode) {
    const FailureCase& c = GetParam();
    for (bool boxes : {true, false}) {
        SCOPED_TRACE(boxes ? "with boxes" : "without boxes");
        // The packet case closes the link in its first round, so the second has to open it again.
        if (!IsOnline()) OpenLink();
        // Slot 5 holds a file elsewhere, so the upload erases it first.
        SimulatedBootLoader::Slot old;
        // The old file lies from 0x40000 to 0x48000 and the upload goes to 0x10000, so it cannot
        // be replaced in place.
        old.words = {6, 0x40, 0x48, 0, 0x40};
        old.present = true;
        m_Loader.SetSlot(5, old);
        // The library must know of the old file before the upload, and the fault must come later:
        // set earlier, the rebuild case would spoil this table read instead.
        ASSERT_EQ(1, XMOSBoot_BuildFAI());
        m_Boxes.Clear();
        m_Loader.ClearTransfers();
        c.fault(m_Loader);
        // Captures nothing, so the plus sign below can turn it into a plain function pointer,
        // giving both branches of the conditional one type.
        auto closeAfterFirstPacket = [](int percent, void* value) {
            RecordProgress(percent, value);
            // 25 is reported once the first packet has gone, so the link is lost before the
            // second, which then fails with 6.
            if (percent == 25) DestroyHIDUSBPacket();
        };
        Upload up = Send(5, 3, 0x10000, 0x18000, u"Fails.bin", kFailureData, boxes,
                         c.closeLink ? +closeAfterFirstPacket : &RecordProgress);
        EXPECT_EQ(0, up.result);
        EXPECT_EQ(c.error, up.error);
        // Turning the boxes off silences the messages only; the error and the progress are checked
        // the same way in both rounds.
        EXPECT_EQ(boxes ? c.boxes : std::vector<std::string>{}, m_Boxes.Texts());
        for (const auto& box : m_Boxes.Boxes()) {
            EXPECT_EQ("Error", box.caption);
            EXPECT_EQ(platform::MessageBoxIcon::Warning, box.icon);
        }
        EXPECT_EQ(c.progress, up.progress);
        // A failure before the format writes nothing; one before the data sends none.
        EXPECT_EQ(c.dataSent || c.error == 11, !BootMessages(0x30).empty());
        EXPECT_EQ(c.dataSent, !BootMessages(0x31).empty());
        // Nothing is closed or named after a failure that stops the upload.
        const bool stopped = c.progress != kAllProgress;
        EXPECT_EQ(stopped, BootMessages(0x32).empty());
        EXPECT_EQ(stopped, BootMessages(0x2C).empty());
        // A count of 0 withdraws the alteration, so that nothing left of it reaches the next
        // round.
        m_Loader.AlterAnswers(0x28, 0, nullptr);
        m_Loader.AlterAnswers(0x32, 0, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, BootLoaderSendFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here:
                             // "type, then close" becomes "typethenclose". The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
