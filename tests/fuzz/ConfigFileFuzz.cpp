// A damaged or hand-edited configuration read into settings records, written and read again,
// all in memory, by the reader the frame uses for its files. The second text must be the same
// as the first, and reading it must reset nothing: whatever the reader accepted it keeps, and
// nothing it read leaves the records in a state it cannot write or that it would refuse.
//
// The first byte chooses how the rest is read. Bit 0: a running macro loads the configuration,
// so the macro options are kept. Bit 1: the rest goes in front of a whole configuration as a
// started program writes it, so that damaged lines meet every section and key of the views,
// utilities, logging, macro and generator (the first section of a name wins, and keys the
// damaged part lacks fall back to its section's defaults). Without bit 1 the rest is the whole
// file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TextFuzzSupport.h"
#include "app/ConfigFile.h"
#include "app/ConfigurationReader.h"
#include "app/SettingsRecords.h"

namespace {

const std::string kMacroFolder = "/home/user/Quorvia_KV/Macros";

// The records at a first start, and the reader whose out-of-range values are theirs.
struct FirstStart {
    FirstStart() {
        SettingsRecords::Of(*store).SetFirstStartValues();
        reader = std::make_unique<ConfigurationReader>(ConfigurationReader::Text(SettingsRecords::Of(*store)));
    }
    std::unique_ptr<SettingsRecordStore> store = std::make_unique<SettingsRecordStore>();
    std::unique_ptr<ConfigurationReader> reader;
};

// The rows read into `records` (rows of no configuration change nothing), and the text they
// give in `text` (whose memory is kept from one input to the next); `reset` receives the keys
// the read reset.
void ReadAndWrite(const ConfigurationReader& reader, const SettingsRecords& records,
                  const std::vector<ConfigRowView>& rows, bool keepMacroOptions, std::vector<std::string>& reset,
                  std::string& text) {
    reset.clear();
    if (ConfigurationReader::IsConfiguration(rows)) reset = reader.Read(rows, records, kMacroFolder, keepMacroOptions);
    ConfigurationReader::Text(records, text);
}

std::string ReadAndWrite(const ConfigurationReader& reader, const SettingsRecords& records,
                         const std::vector<ConfigRowView>& rows, std::vector<std::string>& reset) {
    std::string text;
    ReadAndWrite(reader, records, rows, false, reset, text);
    return text;
}

// The rows of a text, as parts of it, in `rows` (whose room is kept from one input to the next).
const std::vector<ConfigRowView>& Rows(std::string_view text, std::vector<ConfigRowView>& rows) {
    if (!ParseConfigRows(text, rows)) fuzz_support::Fail("the rows of a text in memory could not be made");
    return rows;
}

std::vector<ConfigRowView> Rows(std::string_view text) {
    std::vector<ConfigRowView> rows;
    return Rows(text, rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FirstStart first;
    static const SettingsRecords records = SettingsRecords::Of(*new SettingsRecordStore(*first.store));
    std::vector<std::string> reset;
    // The records as a started program has them, having read a configuration once (reading
    // fills in what a first start leaves empty, such as the macro output name), before any input,
    // and the rows of the whole configuration they give.
    static const std::string& firstText = *new std::string(ConfigurationReader::Text(records));
    static const std::string& wholeText =
        *new std::string(ReadAndWrite(*first.reader, records, Rows(firstText), reset));
    static const std::vector<ConfigRowView>& whole = *new std::vector<ConfigRowView>(Rows(wholeText));

    const uint8_t mode = size > 0 ? data[0] : 0;
    std::string text;
    text.reserve(size + 2);
    text.assign(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    const bool keepMacroOptions = (mode & 1) != 0;
    static std::vector<ConfigRowView>& rows = *new std::vector<ConfigRowView>();
    if (mode & 2) {
        // The rows of the text, a line end and the whole configuration, up to the rows a file
        // may hold: the whole one's rows are parsed once.
        text += "\r\n";
        Rows(text, rows);
        const std::size_t added = std::min(whole.size(), kConfigMaxRows - rows.size());
        rows.insert(rows.end(), whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(added));
    } else {
        Rows(text, rows);
    }

    static std::string& written = *new std::string();
    static std::string& again = *new std::string();
    ReadAndWrite(*first.reader, records, rows, keepMacroOptions, reset, written);
    ReadAndWrite(*first.reader, records, Rows(written, rows), keepMacroOptions, reset, again);
    fuzz_support::ExpectSameText(written, again, "a configuration read back from its own text differs");
    if (!reset.empty()) {
        std::fprintf(stderr, "fuzz check failed: the program's own configuration reset %s\n", reset.front().c_str());
        std::abort();
    }
    return 0;
}
