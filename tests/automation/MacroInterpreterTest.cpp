// The macro language without a window: trimming, classification, the date-time stamp, and
// scripts run step by step against a recording host on a clock the test moves.
#include <gtest/gtest.h>
#include <strings.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "automation/MacroInterpreter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestClock.h"
#include "support/TestTempDir.h"

namespace {

using testing_support::TestClock;

// Milliseconds since 1970 of a UTC date and time.
int64_t UtcMs(int year, int month, int day, int hour, int minute, int second) {
    // Whole days become seconds, the time of day is added, and the sum is scaled once at the end:
    // 2 January 1970, 00:00:01, gives (1 * 86400 + 1) * 1000 = 86401000. The fields are not
    // range-checked.
    return (TestClock::DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second) * 1000;
}

// Binary mode keeps line ends as they were written, so the byte-for-byte comparisons below hold. A
// file that cannot be opened reads as an empty text, the same as an empty file.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records what the interpreter asks of the analyzer: every command it sends (up to the first
// zero), the items it requests, the files it closes, the window's close.
class RecordingHost : public MacroHost {
public:
    // The script. It is read at the moment of each call, so a test may replace it between runs, or
    // from inside a command.
    std::vector<std::string> lines;
    // Filled before onCommand gives its answer, so a refused command is listed too.
    std::vector<std::string> commands;
    std::map<std::string, uint16_t> items;                  // known item names (exact case)
    std::map<uint16_t, std::string> itemTexts;              // texts of items with data
    std::function<uint32_t(const std::string&)> onCommand;  // default: carried out
    std::vector<std::string> closedFiles;
    std::string folder = "/tmp";
    std::string defaultOutput;
    bool overwrite = true;
    int closeRequests = 0;
    int runningChanges = 0;

    int MacroLineCount() const override { return int(lines.size()); }
    // at() throws for an index outside the script, and a negative one turns into a huge size_t, so
    // a step past either end fails the test instead of reading stray memory.
    std::string MacroLine(int index) const override { return lines.at(size_t(index)); }
    uint32_t ExecuteCommand(std::string_view data) override {
        // Commands arrive in a block of fixed size whatever their length; the text ends at the
        // first zero, or fills the whole block when there is none.
        EXPECT_EQ(data.size(), size_t(kMacroSendBytes));
        const std::string command(data.substr(0, data.find('\0')));
        commands.push_back(command);
        // 0x8000 is the answer for a command carried out. The error test answers 0 to have one
        // refused.
        return onCommand ? onCommand(command) : 0x8000;
    }
    // Names match in any mix of upper and lower case but must have equal length, so a prefix does
    // not count. An unknown name gives 0, which is also the number the output test gives to "Peak
    // Frequency", so the number alone does not tell the two apart.
    uint16_t FindItem(const std::string& name) const override {
        for (const auto& [known, number] : items)
            if (known.size() == name.size() && strcasecmp(known.c_str(), name.c_str()) == 0) return number;
        return 0;
    }
    // An item can be known by name and still have no text: number 9 in the output test gives
    // nullopt here.
    std::optional<std::string> RequestItem(uint16_t number) override {
        auto it = itemTexts.find(number);
        if (it == itemTexts.end()) return std::nullopt;
        return it->second;
    }
    void PostCloseWindow() override { ++closeRequests; }
    void MacroStarted() override {}
    void MacroStopping() override {}
    void RunningChanged() override { ++runningChanges; }
    void OutputFileClosed(const std::string& path) override { closedFiles.push_back(path); }
    void ScrollToTop() override {}
    void HighlightLine(int) override {}
    std::string DefaultOutputPath() const override { return defaultOutput; }
    std::string MacroFolder() const override { return folder; }
    bool OverwriteOutput() const override { return overwrite; }
};

// Steps a started macro until it stops, at most `limit` steps.
void RunToEnd(MacroInterpreter& macro, int limit = 10000) {
    // The limit ends the loop for a script that would run for ever, such as a wait on a clock
    // nobody moves. The macro is then still running, which is why callers check IsRunning
    // afterwards.
    for (int i = 0; i < limit && macro.IsRunning(); ++i) macro.ExecuteStep();
}

// A TAB counts as a break, not as a blank: a line that starts with one becomes empty, and "a \tb"
// keeps the space before the TAB, while spaces at the very end of a line are dropped.
TEST(MacroLineTest, TrimsAtTheFirstBreakAndSkipsLeadingBlanks) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"  Send [Run]  ", "Send [Run]"},
        {"\tSend [Run]", ""},
        {"a \tb", "a "},
        {"Output FFT Count\r\n", "Output FFT Count"},
        {"   ", ""},
        {std::string(300, 'x'), nullptr},
    };
    for (const auto& c : cases) {
        // Trimming changes its argument in place, so each row is copied first.
        std::string text = c.in;
        TrimMacroLine(text);
        // A row without an expected text checks the length alone: 300 characters must be cut to
        // kMacroLineChars.
        if (c.out)
            EXPECT_EQ(text, c.out) << '"' << c.in << '"';
        else
            EXPECT_EQ(text.size(), size_t(kMacroLineChars));
    }
}

// The script joins lines with single line feeds and has none after the last, so "\r\n\r\n", two
// empty lines, becomes one "\n". A line of exactly 255 characters gives no empty piece after it,
// and 600 characters split into 255, 255 and 90. A zero byte drops the rest of its own line but
// not the lines after it.
TEST(MacroLineTest, AFileBecomesLinesOfAtMost255CharactersWithoutTheirEnds) {
    const std::string x255(255, 'x'), y(600, 'y');
    const struct {
        std::string file;
        std::string script;
    } cases[] = {
        {"", ""},
        {"Send [Run]", "Send [Run]"},
        {"a\r\nb\r\n", "a\nb"},
        {"a\n\nb", "a\n\nb"},
        {"\r\n\r\n", "\n"},
        {x255 + "\r\n", x255},
        {x255 + "z\r\n", x255 + "\nz"},
        {y + "\nlast", y.substr(0, 255) + "\n" + y.substr(255, 255) + "\n" + y.substr(510) + "\nlast"},
        {std::string("ab\0cd\nef", 8), "ab\nef"},
    };
    for (const auto& c : cases) EXPECT_EQ(MacroFileScript(c.file), c.script) << c.file.size();
    // A line of megabytes is split the same way, every piece in its place.
    std::string huge;
    // Neighbouring pieces get different letters, so a piece that is shifted or swapped with the
    // next shows up in the comparison.
    for (int i = 0; i < 80000; ++i) huge += std::string(255, char('A' + i % 26));
    const std::string script = MacroFileScript(huge + "tail");
    // Each of the 80000 full pieces gains one line feed and "tail" adds 4 characters: 20400000 +
    // 80000 + 4 = 20480004.
    ASSERT_EQ(script.size(), huge.size() + 80000 + 4);
    // A piece and its line feed take 256 characters, so piece i starts at i * 256. The stride
    // samples eleven pieces, each with a different letter.
    for (size_t i = 0; i < 80000; i += 7919)
        EXPECT_EQ(script.substr(i * 256, 256), std::string(255, char('A' + i % 26)) + "\n") << i;
    EXPECT_EQ(script.substr(script.size() - 4), "tail");
}

// Keywords match as prefixes in any case, after leading blanks. Some need a blank behind them:
// "Output x" is 6 but "Outputx" is unknown, and "GoTo" alone is unknown while "Wait" alone is not.
// "Loop3" and "LoopEnd" share kind 3, so the kind does not tell a loop's start from its end.
TEST(MacroLineTest, ClassifiesByTheFirstMatchingKeyword) {
    EXPECT_EQ(ClassifyMacroLine(nullptr), kMacroLineUnknown);
    const struct {
        const char* line;
        int kind;
    } cases[] = {
        {"", 0},
        {"Returns", 9},
        {"Loop3", 3},
        {"LoopEnd", 3},
        {"OutputComment x", 8},
        {"Output x", 6},
        {"output x", 6},
        {";x", 0},
        {"xyz", -1},
        {"MacroEndX", 10},
        {"SetOutputFile a.txt", 7},
        {"  send [Run]", 5},
        {"GoTo here", 1},
        {"Label here", 2},
        {"WaitSeconds 2", 4},
        {"Wait", 4},
        {"GoTo", -1},
        {"Outputx", -1},
    };
    for (const auto& c : cases) {
        std::string text = c.line;
        EXPECT_EQ(ClassifyMacroLine(&text), c.kind) << c.line;
    }
}

TEST(MacroLineTest, AutoDateTimeReplacesTheFirstExactWordByTheLocalTime) {
    // The clock is not passed to the function; the stamp follows it while this object exists, so
    // it must be made before the calls.
    TestClock clock(1000, UtcMs(2026, 1, 2, 3, 4, 5));
    EXPECT_EQ(SubstituteAutoDateTime("log_AutoDateTime.txt"), "log_2026_01_02_030405.txt");
    EXPECT_EQ(SubstituteAutoDateTime("AutoDateTime AutoDateTime"), "2026_01_02_030405 AutoDateTime");
    EXPECT_EQ(SubstituteAutoDateTime("log_autodatetime.txt"), "log_autodatetime.txt");
}

// Each script marks its path with Send lines; the row lists the commands it sends in order.
TEST(MacroInterpreterTest, JumpsLoopsAndReturnsFollowTheScript) {
    // A loop's count is tested at LoopEnd, after the body, which is why a count of 0 still sends
    // [body] once. In the goto row, MacroEnd keeps the macro from running on into the subroutine a
    // second time after Return has led back to [back].
    const struct {
        const char* name;
        std::vector<std::string> script;
        std::vector<std::string> sent;
    } cases[] = {
        {"loop of 3", {"Loop 3", "Send [body]", "LoopEnd", "Send [after]"}, {"[body]", "[body]", "[body]", "[after]"}},
        {"loop of 0 runs once", {"Loop 0", "Send [body]", "LoopEnd", "Send [after]"}, {"[body]", "[after]"}},
        {"nested loops: the inner one's state replaces the outer",
         {"Loop 2", "Send [outer]", "Loop 2", "Send [inner]", "LoopEnd", "LoopEnd", "Send [after]"},
         {"[outer]", "[inner]", "[inner]", "[after]"}},
        {"unknown label goes on", {"GoTo nowhere", "Send [next]"}, {"[next]"}},
        {"return with nothing pending goes on", {"Return", "Send [next]"}, {"[next]"}},
        {"goto and return",
         {"GoTo sub", "Send [back]", "MacroEnd", "Label sub", "Send [in sub]", "Return"},
         {"[in sub]", "[back]"}},
        {"the last of two equal labels wins",
         {"GoTo x", "Label x", "Send [first]", "MacroEnd", "Label x", "Send [second]"},
         {"[second]"}},
        // Eleven GoTos fill the ring of ten and overwrite its first entry: the first Return
        // goes back after the eleventh (the label, then [s] once more), the second goes on.
        {"eleven gotos, then two returns",
         {"Loop 11", "GoTo s", "Label s", "Send [s]", "LoopEnd", "Return", "Send [after first]", "Return",
          "Send [after second]"},
         {"[s]", "[s]", "[s]", "[s]", "[s]", "[s]", "[s]", "[s]", "[s]", "[s]", "[s]", "[s]", "[after first]",
          "[after second]"}},
        {"a tab-led send is empty", {"\tSend [tabbed]", "Send [next]"}, {"[next]"}},
        {"macro end stops", {"Send [a]", "MacroEnd", "Send [b]"}, {"[a]"}},
        {"comments and blank lines", {"; a comment", "", "Label only", "Send [a]"}, {"[a]"}},
    };
    for (const auto& c : cases) {
        // Made before the macro runs so that message boxes are recorded here instead of being
        // shown; the interpreter is not handed it.
        testing_support::ScriptedMessageBoxPresenter boxes;
        RecordingHost host;
        host.lines = c.script;
        // The interpreter keeps using the host after construction, so the host is declared first
        // and destroyed last.
        MacroInterpreter macro(host);
        macro.Start();
        RunToEnd(macro);
        // Tells a script that reached its end from one that RunToEnd gave up on at its step limit.
        EXPECT_FALSE(macro.IsRunning()) << c.name;
        EXPECT_EQ(host.commands, c.sent) << c.name;
        EXPECT_EQ(boxes.Count(), 0u) << c.name;
    }
}

TEST(MacroInterpreterTest, OutputLinesWriteItemTextsAndComments) {
    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
    TestClock clock(1000, UtcMs(2026, 1, 2, 3, 4, 5));
    RecordingHost host;
    host.folder = dir.Path().string();
    host.defaultOutput = dir.File("macro_output.txt");
    host.items = {{"Peak Frequency", 0}, {"FFT Count", 7}, {"Nothing Here", 9}};
    host.itemTexts = {{0, "750.000000\n"}, {7, "12\n"}};
    host.lines = {
        "OutputComment first AutoDateTime",   "Output PEAK frequency", "Output fft count", "Output Nothing Here",
        "SetOutputFile log_AutoDateTime.txt", "OutputComment second"};
    // What an earlier run left in the files is replaced: overwrite is on.
    std::ofstream(host.defaultOutput) << "old\n";
    std::ofstream(dir.File("log_2026_01_02_030405.txt")) << "old\n";
    MacroInterpreter macro(host);
    macro.Start();
    RunToEnd(macro);
    EXPECT_EQ(boxes.Count(), 0u);
    // Each item text brings its own line feed and the macro writes another after it, hence the
    // blank lines. "Nothing Here" has no text and leaves no trace in the file, nor does it raise a
    // box.
    EXPECT_EQ(ReadText(host.defaultOutput), "first 2026_01_02_030405\n750.000000\n\n12\n\n");
    EXPECT_EQ(ReadText(dir.File("log_2026_01_02_030405.txt")), "second\n");
    // The files are reported in the order they were used, and the last one is reported as well
    // although no line of the script closes it.
    EXPECT_EQ(host.closedFiles, (std::vector<std::string>{host.defaultOutput, dir.File("log_2026_01_02_030405.txt")}));

    // Appending keeps what was there.
    host.overwrite = false;
    // The new run writes to the default output again, although the previous one ended in the log
    // file: SetOutputFile does not outlast its run.
    host.lines = {"OutputComment again"};
    macro.Start();
    RunToEnd(macro);
    EXPECT_EQ(ReadText(host.defaultOutput), "first 2026_01_02_030405\n750.000000\n\n12\n\nagain\n");
}

TEST(MacroInterpreterTest, ErrorsNameTheLineAndStopTheMacro) {
    const struct {
        std::vector<std::string> script;
        const char* message;
    } cases[] = {
        {{"; one", "; two", "; three", "; four", "Output Nonsense", "Send [never]"},
         "Macro Command Processor: DDE Request item \"Output Nonsense\" at line 4 is unrecognized"},
        {{"Send [Set FFT Size 1000]", "Send [never]"},
         "Macro Command Processor: DDE Execute command \"Send [Set FFT Size 1000]\" at line 0 cannot be processed"},
        {{"xyz", "Send [never]"}, "Macro Command Processor: Unrecognized command \"xyz\" at line 0"},
        {{"Wait 5", "Send [never]"}, "Macro Command Processor: Unrecognized command \"Wait 5\" at line 0"},
        {{"WaitDate 13/01/2026", "Send [never]"},
         "Macro Command Processor: Unrecognized command \"WaitDate 13/01/2026\" at line 0"},
        {{"WaitDate 1/1/2026", "Send [never]"},
         "Macro Command Processor: Unrecognized command \"WaitDate 1/1/2026\" at line 0"},
        {{"WaitDate 01/01/1999", "Send [never]"},
         "Macro Command Processor: Unrecognized command \"WaitDate 01/01/1999\" at line 0"},
    };
    for (const auto& c : cases) {
        testing_support::ScriptedMessageBoxPresenter boxes;
        RecordingHost host;
        host.lines = c.script;
        host.onCommand = [](const std::string& command) { return command == "[Set FFT Size 1000]" ? 0u : 0x8000u; };
        MacroInterpreter macro(host);
        macro.Start();
        RunToEnd(macro);
        EXPECT_FALSE(macro.IsRunning()) << c.message;
        // Stops this test when there is no box, since the next checks read the first one.
        ASSERT_EQ(boxes.Count(), 1u) << c.message;
        EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Warning);
        EXPECT_EQ(boxes.Boxes()[0].caption, platform::kProductTitle);
        // The refused command is itself in the list, so the check looks for [never] rather than
        // for an empty list.
        for (const std::string& command : host.commands) EXPECT_NE(command, "[never]");
    }
}

// The run's readings are not lost unseen: an output file that cannot be opened stops it.
TEST(MacroInterpreterTest, AnOutputFileThatCannotBeOpenedStopsTheMacroWithAWarning) {
    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
    RecordingHost host;
    // The folder is not created, so opening the file must fail.
    host.defaultOutput = dir.File("missing/folder/out.txt");
    host.lines = {"OutputComment reading", "Send [never]"};
    MacroInterpreter macro(host);
    macro.Start();
    RunToEnd(macro);
    EXPECT_FALSE(macro.IsRunning());
    EXPECT_TRUE(host.commands.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find(host.defaultOutput), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_NE(boxes.Boxes()[0].text.find("No such file or directory"), std::string::npos) << boxes.Boxes()[0].text;
}

// The interpreter handles this command itself, in any case of letters: the host gets a close
// request and no command. The host merely counts the request, so the macro has to stop by itself.
TEST(MacroInterpreterTest, CloseMacroStopsAndAsksForTheWindowToClose) {
    RecordingHost host;
    host.lines = {"Send [close MACRO]", "Send [never]"};
    MacroInterpreter macro(host);
    macro.Start();
    RunToEnd(macro);
    EXPECT_FALSE(macro.IsRunning());
    EXPECT_EQ(host.closeRequests, 1);
    EXPECT_TRUE(host.commands.empty());
}

// A command that loads and starts another macro: the new one begins at its first line.
TEST(MacroInterpreterTest, ACommandThatRestartsTheMacroLeavesItAtItsFirstLine) {
    RecordingHost host;
    host.lines = {"Send [File Open next.mac]", "Send [old second]"};
    MacroInterpreter macro(host);
    // Set after the macro is built because it captures it. The callback runs inside the step that
    // sends the command, so the macro is stopped and started again before that step has finished.
    // If the step then moved on by one line as after any other Send, [new first] would be skipped.
    host.onCommand = [&](const std::string& command) {
        if (command == "[File Open next.mac]") {
            macro.Stop();
            host.lines = {"Send [new first]", "Send [new second]"};
            macro.Start();
        }
        return 0x8000u;
    };
    macro.Start();
    RunToEnd(macro);
    EXPECT_EQ(host.commands, (std::vector<std::string>{"[File Open next.mac]", "[new first]", "[new second]"}));
}

// A wait runs on the test's clock, moved by `stepMs` between steps; the row gives the time of
// the step that ends the wait.
TEST(MacroInterpreterTest, WaitsEndAtTheirTime) {
    // Each expected time lies a whole number of steps after the start, so it can be compared
    // exactly: from 10:00 to 09:30 the next day is 1410 steps of a minute.
    const struct {
        const char* line;
        int64_t startUtcMs;
        int utcOffsetMinutes;
        uint64_t stepMs;
        int64_t expectedUtcMs;
    } cases[] = {
        {"WaitClock 0930", UtcMs(2026, 3, 4, 10, 0, 0), 0, 60000, UtcMs(2026, 3, 5, 9, 30, 0)},
        {"WaitClock 1030", UtcMs(2026, 3, 4, 10, 0, 0), 0, 60000, UtcMs(2026, 3, 4, 10, 30, 0)},
        {"WaitTopOfHour", UtcMs(2026, 3, 4, 23, 40, 0), 0, 60000, UtcMs(2026, 3, 5, 0, 0, 0)},
        {"WaitTopOfHour", UtcMs(2026, 3, 4, 10, 15, 0), 0, 60000, UtcMs(2026, 3, 4, 11, 0, 0)},
        {"WaitTopOfMinute", UtcMs(2026, 3, 4, 10, 15, 20), 0, 1000, UtcMs(2026, 3, 4, 10, 16, 0)},
        {"WaitTopOfMinute", UtcMs(2026, 3, 4, 10, 59, 30), 0, 1000, UtcMs(2026, 3, 4, 11, 0, 0)},
        // Local midnight of 31 December one hour east of UTC is 23:00 UTC the day before.
        {"WaitDate 12/31/2026", UtcMs(2026, 12, 30, 20, 0, 0), 60, 60000, UtcMs(2026, 12, 30, 23, 0, 0)},
        {"WaitSeconds 2", UtcMs(2026, 3, 4, 10, 0, 0), 0, 10, UtcMs(2026, 3, 4, 10, 0, 2)},
        {"WaitSeconds 0.5", UtcMs(2026, 3, 4, 10, 0, 0), 0, 10, UtcMs(2026, 3, 4, 10, 0, 0) + 500},
    };
    for (const auto& c : cases) {
        testing_support::ScriptedMessageBoxPresenter boxes;
        // The tick counter starts 500 ms before it wraps at 2^32.
        const uint64_t startTick = 0x100000000ull - 500;
        // With this start "WaitSeconds 0.5" ends exactly at the wrap and "WaitSeconds 2" 1500 ms
        // past it, so a wait that compared 32-bit ticks directly would go wrong.
        TestClock clock(startTick, c.startUtcMs, c.utcOffsetMinutes);
        RecordingHost host;
        host.lines = {c.line, "Send [done]"};
        MacroInterpreter macro(host);
        macro.Start();
        std::optional<int64_t> reached;
        for (int i = 0; i < 200000 && macro.IsRunning(); ++i) {
            macro.ExecuteStep();
            if (macro.CurrentLine() == 1) {
                reached = c.startUtcMs + int64_t(clock.Now() - startTick);
                break;
            }
            clock.Advance(c.stepMs);
        }
        // Empty when the wait outlasted the step limit or the macro stopped at the line with an
        // error.
        ASSERT_TRUE(reached) << c.line;
        EXPECT_EQ(*reached, c.expectedUtcMs) << c.line;
        EXPECT_EQ(boxes.Count(), 0u) << c.line;
    }
}

TEST(MacroInterpreterTest, WaitAloneHoldsTheMacroUntilStop) {
    TestClock clock;
    RecordingHost host;
    host.lines = {"Wait", "Send [never]"};
    MacroInterpreter macro(host);
    macro.Start();
    for (int i = 0; i < 1000; ++i) {
        macro.ExecuteStep();
        clock.Advance(1000);
    }
    EXPECT_TRUE(macro.IsRunning());
    EXPECT_EQ(macro.CurrentLine(), 0);
    macro.Stop();
    EXPECT_FALSE(macro.IsRunning());
    EXPECT_TRUE(host.commands.empty());
}

// The presenter answers the box, so the run goes on without a user. The text is what follows the
// keyword, and the icon is Information where errors use Warning.
TEST(MacroInterpreterTest, WaitMessageBoxShowsItsTextThenGoesOn) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    RecordingHost host;
    host.lines = {"WaitMessageBox Connect the microphone", "Send [after]"};
    MacroInterpreter macro(host);
    macro.Start();
    RunToEnd(macro);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Connect the microphone");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Information);
    EXPECT_EQ(host.commands, std::vector<std::string>{"[after]"});
}

}  // namespace
