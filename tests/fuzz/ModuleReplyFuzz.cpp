// The module's answers as the link reads them, parsed in memory: input reports of the fuzzer's
// making go through the link's own report handling (HidPacketLink::TakeInputReport, what the
// poll thread does with each report it reads), and what that stored is read back through the
// library's getters; the boot loader's file records and dates are decoded from the fuzzer's
// bytes. No thread, no device and no clock runs, so each input costs microseconds.
//
// Input: one flag byte, then records. Flag bit 0: the bytes after it are boot loader file
// records (128 bytes each, the last one padded) and date texts instead of reports. Otherwise
// each record is one report, chosen by a kind byte:
//   0 raw      n, n bytes: the report's first bytes as they are, the rest zero
//   1 reply    status, reply code index, words: a well-formed report (magic, checksum, a new
//              sequence number) whose payload is the next 2*words bytes (repeated when the input
//              runs short)
//   2 repeat   the last well-formed report again, with its sequence number
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devicelink/BootFileRecord.h"
#include "devicelink/HidPacketLink.h"
#include "devicelink/Trevlink.h"
#include "devicelink/sim/SimulatedModule.h"
#include "devicelink/sim/VirtualLinkClock.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

constexpr std::array<uint16_t, 12> kReplyCodes = {0xF000, 0xF020, 0xF030, 0xF031, 0xF100, 0xF201,
                                                  0xF225, 0xF330, 0xF001, 0xFFFF, 0x0000, 0xF010};
constexpr uint16_t kReportLength = 514;  // a report a little longer than the link's minimum

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// What the link stored must stay within its records, and read back through the getters.
void CheckRecords() {
    devicelink::HidPacketLink& link = devicelink::HidPacketLink::Instance();
    link.WithReplies([](devicelink::LinkReplies& r) {
        if (r.replyLength > r.replyBuffer.size() || r.tedsLength > r.tedsBuffer.size())
            Fail("a reply length beyond its buffer was kept");
        // Every byte the lengths claim is read, so that the sanitizer sees them.
        unsigned sum = 0;
        for (size_t i = 0; i < r.replyLength; ++i) sum += r.replyBuffer[i];
        for (size_t i = 0; i < r.tedsLength; ++i) sum += r.tedsBuffer[i];
        return sum;
    });
    ProductNameStruct name;
    if (link.WithReplies([](devicelink::LinkReplies& r) { return r.productName[0] != 0; })) GetProductNameStruct(&name);
    HalvorinStruct halvorin;
    GetHalvorinStruct(&halvorin);
    for (int channel = 0; channel < 4; ++channel)
        if (GetADCIn(channel) > 0x3FFF) Fail("an analogue sample beyond 14 bits");
    (void)GetGPIOIn();
}

void RunReports(Input& in) {
    devicelink::sim::VirtualLinkClock clock;
    devicelink::LinkSession session(clock, "fuzz", nullptr);
    devicelink::HidPacketLink& link = devicelink::HidPacketLink::Instance();
    link.WithReplies([](devicelink::LinkReplies& r) { return r = devicelink::LinkReplies{}, 0; });
    uint8_t lastSequence = 0xFF;
    uint8_t sequence = 0;
    std::vector<uint8_t> last;
    for (int reports = 0; in.More() && reports < 64; ++reports) {
        std::vector<uint8_t> report(kReportLength + 2, 0);
        switch (in.Byte() % 3) {
        case 0: {
            const size_t n = in.Byte() * 3u;
            for (size_t i = 0; i < n && in.More() && i < report.size(); ++i) report[i] = in.Byte();
            break;
        }
        case 1: {
            const uint8_t status = in.Byte();
            const uint16_t code = kReplyCodes[in.Byte() % kReplyCodes.size()];
            const size_t words = in.Byte() * 2u;
            std::vector<uint8_t> payload;
            const size_t from = in.at;
            for (size_t i = 0; i < 2 * words; ++i) {
                if (!in.More()) in.at = from;
                payload.push_back(in.More() ? in.Byte() : 0);
            }
            if (payload.size() > devicelink::kPayloadSize) payload.resize(devicelink::kPayloadSize);
            // The sequence moves before the call: the order of a call's arguments is the compiler's.
            ++sequence;
            last = devicelink::sim::SimulatedModule::MakeInputReport(
                kReportLength, sequence, status, static_cast<uint16_t>(sequence * 977), 0x0400, code, payload);
            std::memcpy(report.data(), last.data(), std::min(last.size(), report.size()));
            break;
        }
        default:
            if (!last.empty()) std::memcpy(report.data(), last.data(), std::min(last.size(), report.size()));
            break;
        }
        link.TakeInputReport(session, report.data(), lastSequence);
        CheckRecords();
    }
}

// Dates are days; a text keeps them to the second.
bool SameSecond(double a, double b) { return std::fabs(a - b) * 86400.0 < 1.0; }

void RunBootRecords(Input& in) {
    while (in.More()) {
        std::array<uint8_t, devicelink::kFileRecordSize> wire{};
        for (uint8_t& b : wire) b = in.Byte();
        const devicelink::FileRecordFields fields = devicelink::DecodeFileRecord(wire.data());
        if (fields.name.size() > devicelink::kRecordNameBytes) Fail("a record name longer than its bytes");
        // A record written from what was read reads back with the same dates.
        devicelink::FileRecordFields again = devicelink::DecodeFileRecord(devicelink::EncodeFileRecord(fields).data());
        if (!SameSecond(again.modified, fields.modified) || !SameSecond(again.created, fields.created))
            Fail("a record's dates do not survive writing it again");
        // A date read from a text is written as a text that reads back as the same date.
        const size_t length = in.Byte() % 24;
        std::string text;
        for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(in.Byte()));
        const double date = devicelink::ParseFileDate(text.c_str(), text.size());
        if (date != 0.0) {
            const std::string written = devicelink::FormatFileDate(date);
            if (!SameSecond(devicelink::ParseFileDate(written.c_str(), written.size()), date))
                Fail("a date does not read back from its own text");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testing_support::ScriptedMessageBoxPresenter boxes;
    if (size < 1) return 0;
    Input in{data + 1, size - 1};
    if (data[0] & 1)
        RunBootRecords(in);
    else
        RunReports(in);
    boxes.Clear();
    return 0;
}
