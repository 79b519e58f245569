#pragma once
// The command language of the D-Bus command server and of macros: the 281 bracketed command
// texts in the order they are tried, and how a received text is matched against them and its
// argument taken out. The actions behind the entries are bound elsewhere (DdeCommandBindings);
// this is pure code, with no state, for any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kDdeCommandCount = 281;
// A received text holds at most this many bytes; the rest is cut off.
inline constexpr std::size_t kDdeReceivedChars = 279;

// How an entry is compared with a text, ASCII letters ignoring case in each:
// Whole: the text equals the command text.
// Prefix: the text's first n characters equal the command's first n; the argument follows.
// Received: the text is the command text or a leading part of it (an empty text too).
enum class DdeCompare : uint8_t { Whole, Prefix, Received };

struct DdeCommand {
    int row;           // 1 to 281: the entry's place in the order of the tests
    const char* text;  // the command text, "[Run]" or "[Set FFT Size "
    DdeCompare compare;
    uint8_t n;       // Prefix: the characters compared
    bool separator;  // Prefix: one character after the n is skipped, whatever it is
    bool copy260;    // Prefix: the argument is cut to 260 characters before its last goes
    bool goesOn;     // a refusal of this entry lets the later entries try the text
};

// Every entry, in order: entry i is row i + 1.
const std::array<DdeCommand, kDdeCommandCount>& DdeCommandTable();
// The entry of a row (1 to 281); nullptr for any other number.
const DdeCommand* FindDdeCommand(int row);

// The text a transaction or a macro line carries: its bytes up to the first zero, at most
// kDdeReceivedChars of them.
std::string ReceiveDdeText(std::string_view data);

// Whether `text` matches the entry.
bool DdeCommandMatches(const DdeCommand& command, std::string_view text);
// The first row after `afterRow` whose entry matches `text`; 0 when none does.
int MatchDdeCommand(std::string_view text, int afterRow = 0);

// A prefix entry's argument in `text`: the text from the argument's position on (empty when the
// text ends before it), cut to 260 characters for copy-260 entries, less its last character,
// the closing bracket whatever it is. An argument that is empty before that stays empty. Other
// entries have no argument ("").
std::string DdeCommandArgument(const DdeCommand& command, std::string_view text);

// ASCII letters compared ignoring case, other bytes as they are.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
