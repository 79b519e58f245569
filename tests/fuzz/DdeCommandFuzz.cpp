// A received command text, as a client or a macro line sends it: cut as the server receives it,
// matched against the command table entry after entry (each match a refusal would hand on), its
// argument taken out and read every way a command reads one. Every match must be the first
// entry after the last that matches by a plain scan of the table, an argument never longer than
// its entry allows, and a file name never longer than a path field holds.
//
// The first byte chooses the text: bit 0 clear, the rest as it came; set, a command text of the
// table (the second byte picks it) followed by the rest, so that every entry meets damaged
// arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "TextFuzzSupport.h"
#include "automation/DdeArgument.h"
#include "automation/DdeCommandTable.h"

namespace {

constexpr std::string_view kFolder = "/home/user/Quorvia_KV/wave";

// The first row after `afterRow` that matches, by a scan of every entry.
int ScanForMatch(std::string_view text, int afterRow) {
    for (const DdeCommand& command : DdeCommandTable())
        if (command.row > afterRow && DdeCommandMatches(command, text)) return command.row;
    return 0;
}

void ReadArgument(const DdeCommand& command, const std::string& text) {
    const std::string argument = DdeCommandArgument(command, text);
    if (command.compare != DdeCompare::Prefix && !argument.empty()) fuzz_support::Fail("an argument of a whole command");
    if (argument.size() > text.size() || (command.copy260 && argument.size() > 259))
        fuzz_support::Fail("an argument longer than its entry allows");
    const DdeArgument read(argument);
    // A number past what the command reads is refused (the command is not processed): that
    // refusal is the one exception a reading may end in.
    try {
        volatile int32_t integer = read.Integer();
        (void)integer;
    } catch (const DdeNumberRefused&) {
    }
    try {
        volatile float real = read.Real();
        (void)real;
    } catch (const DdeNumberRefused&) {
    }
    const auto words = read.Words(3);
    if (words.size() > 3) fuzz_support::Fail("more words than asked for");
    for (const std::string& word : words) {
        if (word.empty()) fuzz_support::Fail("an empty word");
        for (char c : word)
            if (c == ' ' || (c >= '\t' && c <= '\r')) fuzz_support::Fail("a word holding white space");
    }
    (void)read.Is("On");
    const auto path = DdeFileName(argument, kFolder);
    if (path && path->size() > kDdeMaxPathChars) fuzz_support::Fail("a file name longer than a path field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string sent;
    if (size >= 2 && (data[0] & 1)) {
        const DdeCommand* command = FindDdeCommand(1 + data[1] % kDdeCommandCount);
        sent = std::string(command->text) + std::string(input.substr(2));
    } else {
        sent = std::string(input.substr(size > 0 ? 1 : 0));
    }
    const std::string text = ReceiveDdeText(sent);
    if (text.size() > kDdeReceivedChars || text.find('\0') != std::string::npos)
        fuzz_support::Fail("a received text longer than a transaction holds");
    int row = 0;
    for (;;) {
        const int next = MatchDdeCommand(text, row);
        if (next != ScanForMatch(text, row)) fuzz_support::Fail("the matcher and a scan of the table differ");
        if (next == 0) break;
        const DdeCommand* command = FindDdeCommand(next);
        if (!command || command->row != next) fuzz_support::Fail("a matched row without its entry");
        ReadArgument(*command, text);
        row = next;
    }
    return 0;
}
