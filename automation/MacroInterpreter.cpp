/*
 * Runs a macro text step by step, at most one line for each ExecuteStep call. Start resets the
 * state and records the labels; each step then fetches a line from the host, trims and classifies
 * it, and hands it to the handler of its kind. The handler's StepEnd steers the run: Next moves
 * one line on, Stay keeps the line the handler left, either a jump target or a wait to be polled
 * again, and Done leaves everything as a stop or restart set it. Waits return between polls and
 * keep their progress in m_Wait.
 */
#include "automation/MacroInterpreter.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "automation/DdeCommandTable.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/SharedUtilities.h"

namespace {

// Whether `text` begins with `prefix`, letters compared ignoring case.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The text after a keyword of `length` characters (empty when the line is no longer).
std::string After(const std::string& line, size_t length) { return length < line.size() ? line.substr(length) : ""; }

// The pattern must take the text first and the number second. A result beyond 511 characters is
// cut, which can lose the line number at its end.
std::string Format(const char* pattern, const std::string& text, int number) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, text.c_str(), number);
    return buffer;
}

void Warn(const std::string& text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Warning);
}

// Local time as hh * 100 + mm, and as seconds within the hour.
int ClockValue(const platform::LocalTime& t) { return t.hour * 100 + t.minute; }
int SecondsInHour(const platform::LocalTime& t) { return t.minute * 60 + t.second; }

// A blank at the end of a keyword keeps "Output " from matching an OutputComment line. As lines
// are trimmed first, a bare "Output" matches nothing and counts as unknown. "Loop" and "Wait" have
// no blank, so LoopEnd and the different waits get through to their handlers, which tell them
// apart.
struct Prefix {
    std::string_view text;
    MacroLineKind kind;
};
// Compared in this order; the first match wins.
constexpr Prefix kPrefixes[] = {
    {"MacroEnd", kMacroLineMacroEnd},
    {"Return", kMacroLineReturn},
    {"Output ", kMacroLineOutput},
    {"OutputComment ", kMacroLineOutputComment},
    {"SetOutputFile ", kMacroLineSetOutputFile},
    {"Send ", kMacroLineSend},
    {"GoTo ", kMacroLineGoTo},
    {"Label ", kMacroLineLabel},
    {"Loop", kMacroLineLoop},
    {"Wait", kMacroLineWait},
};

}  // namespace

// Splits at line feeds, drops one carriage return before each, and cuts long lines: 600 characters
// become lines of 255, 255 and 90, which moves later line numbers up by two. An empty line stays a
// line, while a line feed at the very end adds none.
std::string MacroFileScript(std::string_view fileText) {
    std::string script;
    script.reserve(fileText.size() + fileText.size() / kMacroLineChars + 1);
    bool first = true;
    std::size_t start = 0;
    while (start < fileText.size()) {
        std::size_t end = fileText.find('\n', start);
        if (end == std::string_view::npos) end = fileText.size();
        std::string_view line = fileText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Pieces of 255 characters, by position: the line is never moved.
        std::size_t at = 0;
        do {
            if (!first) script += '\n';
            first = false;
            const std::string_view piece = line.substr(at, kMacroLineChars);
            // A NUL ends its own piece only: the rest of that piece is dropped, but the next one
            // still starts 255 characters further on.
            script.append(piece.substr(0, piece.find('\0')));
            at += kMacroLineChars;
        } while (at < line.size());
        start = end + 1;
    }
    return script;
}

// The order of the cuts decides the result: "  Output x \tnote" keeps its end at first, is cut at
// the TAB, loses its leading blanks and ends as "Output x " with the blank. A line that starts
// with a TAB becomes empty.
void TrimMacroLine(std::string& text) {
    if (text.size() > size_t(kMacroLineChars)) text.resize(kMacroLineChars);
    // Blanks at the very end go first, so blanks before a cut made below stay.
    const size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    const size_t cut = text.find_first_of("\r\n\t");
    if (cut != std::string::npos) text.resize(cut);
    const size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
}

// Trims the caller's string in place, so the handlers can cut the keyword off at a fixed offset.
// The keywords are tried before the semicolon test, and a comment line counts as empty.
MacroLineKind ClassifyMacroLine(std::string* text) {
    if (!text) return kMacroLineUnknown;
    if (text->empty()) return kMacroLineEmpty;
    TrimMacroLine(*text);
    if (text->empty()) return kMacroLineEmpty;
    for (const Prefix& prefix : kPrefixes)
        if (StartsWith(*text, prefix.text)) return prefix.kind;
    return (*text)[0] == ';' ? kMacroLineEmpty : kMacroLineUnknown;
}

// Replaces the first occurrence only, and only in this exact spelling. Fields are padded with
// zeros, so 7:05:03 ends the stamp as 070503.
std::string SubstituteAutoDateTime(std::string text) {
    static constexpr std::string_view kWord = "AutoDateTime";
    const size_t at = text.find(kWord);
    if (at == std::string::npos) return text;
    const platform::LocalTime t = platform::LocalTimeNow();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d_%02d_%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    text.replace(at, kWord.size(), stamp);
    return text;
}

MacroInterpreter::MacroInterpreter(MacroHost& host) : m_Host(host) {
    std::fill(std::begin(m_Returns), std::end(m_Returns), -1);
}

// Closes the stream directly instead of through CloseOutputFile, so destruction makes no call on
// the host.
MacroInterpreter::~MacroInterpreter() {
    if (m_pOutput) std::fclose(m_pOutput);
}

void MacroInterpreter::ResetState() {
    // Must come before the path is replaced, because CloseOutputFile tells the host the path of
    // the file it has just closed.
    CloseOutputFile();
    m_OutputPath = m_Host.DefaultOutputPath();
    m_LineCount = 0;
    m_CurrentLine = 0;
    m_Wait = {};
    m_LoopCount = m_LoopStart = m_LoopCounter = 0;
    for (Label& label : m_Labels) label = {};
    m_NextLabel = 0;
    std::fill(std::begin(m_Returns), std::end(m_Returns), -1);
    m_ReturnTop = -1;
}

void MacroInterpreter::ScanLabels() {
    ResetState();
    const int count = m_Host.MacroLineCount();
    for (int i = 0; i < count; ++i) {
        std::string line = m_Host.MacroLine(i);
        // Classification ignores case but this comparison does not, so a line written "label x" is
        // passed over here and still runs as an empty step.
        if (ClassifyMacroLine(&line) != kMacroLineLabel || line.compare(0, 6, "Label ") != 0) continue;
        m_Labels[m_NextLabel] = {line.substr(6), i};
        m_NextLabel = (m_NextLabel + 1) % kMacroLabelSlots;  // an 11th label takes the first slot
    }
    m_LineCount = count;
    m_Host.ScrollToTop();
    m_CurrentLine = 0;
}

void MacroInterpreter::Start() {
    ScanLabels();
    m_CurrentLine = 0;
    m_bRunning = true;
    // Numbers the runs so that ExecuteStep and Send can notice a restart made from inside a line,
    // when m_bRunning is true again and would not show it.
    ++m_Runs;
    m_Host.MacroStarted();
    m_Host.RunningChanged();
    // The output file is opened for appending, so a fresh one needs the old one removed here. A
    // failed removal is ignored and the new lines then follow the old.
    if (m_Host.OverwriteOutput() && !m_OutputPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_OutputPath, ignored);
    }
}

// Leaves the labels, the loop and any wait as they are; the next Start clears them through
// ResetState. Callers that report a line must do so before this sets m_CurrentLine to 0.
void MacroInterpreter::Stop() {
    m_bRunning = false;
    m_CurrentLine = 0;
    m_Host.MacroStopping();
    CloseOutputFile();
    m_Host.RunningChanged();
}

void MacroInterpreter::CloseOutputFile() {
    if (!m_pOutput) return;
    std::fclose(m_pOutput);
    m_pOutput = nullptr;
    m_Host.OutputFileClosed(m_OutputPath);
}

// Does nothing while no macro runs. The line count is the one taken by ScanLabels, but the text is
// fetched anew at each step. Running past the last line stops the macro, as does the first step of
// an empty one.
void MacroInterpreter::ExecuteStep() {
    if (!m_bRunning || m_CurrentLine < 0) return;
    if (m_CurrentLine >= m_LineCount) {
        Stop();
        return;
    }
    if (m_CurrentLine == 0) m_Host.ScrollToTop();
    std::string line = m_Host.MacroLine(m_CurrentLine);
    if (line.size() > size_t(kMacroLineChars)) line.resize(kMacroLineChars);
    const MacroLineKind kind = ClassifyMacroLine(&line);
    const uint64_t run = m_Runs;
    const StepEnd end = Execute(kind, line);
    // A line that stopped or restarted the macro leaves the line where the stop or the new
    // start put it.
    if (end == StepEnd::Done || !m_bRunning || run != m_Runs) return;
    // After Stay the line is highlighted where the handler left it, so a jump shows its target and
    // a wait keeps its own line marked.
    if (end == StepEnd::Next) ++m_CurrentLine;
    m_Host.HighlightLine(m_CurrentLine);
}

MacroInterpreter::StepEnd MacroInterpreter::Execute(MacroLineKind kind, const std::string& line) {
    switch (kind) {
    case kMacroLineEmpty:
    case kMacroLineLabel: return StepEnd::Next;
    case kMacroLineGoTo: return GoTo(After(line, 5));
    case kMacroLineReturn: return Return();
    case kMacroLineLoop: return Loop(line);
    case kMacroLineWait: return Wait(line);
    case kMacroLineSend: return Send(line);
    case kMacroLineOutput: return Output(line);
    case kMacroLineSetOutputFile: return SetOutputFile(line);
    case kMacroLineOutputComment: return WriteOutput(SubstituteAutoDateTime(After(line, 14)));
    case kMacroLineMacroEnd: Stop(); return StepEnd::Done;
    case kMacroLineUnknown: break;
    }
    return ReportError(0, line);
}

MacroInterpreter::StepEnd MacroInterpreter::GoTo(const std::string& name) {
    int found = -1;
    for (int slot = 0; slot < kMacroLabelSlots; ++slot)
        if (!m_Labels[slot].name.empty() && m_Labels[slot].name == name) found = slot;
    if (found < 0) return StepEnd::Next;
    m_ReturnTop = (m_ReturnTop + 1) % kMacroReturnSlots;
    m_Returns[m_ReturnTop] = m_CurrentLine + 1;
    // The Label line runs next, as an empty step.
    m_CurrentLine = std::min(m_Labels[found].line, m_LineCount - 1);
    return StepEnd::Stay;
}

// Without a stored line this is an empty step. A stored line equal to m_LineCount is accepted: it
// comes from a GoTo on the last line, and the next step then stops the macro.
MacroInterpreter::StepEnd MacroInterpreter::Return() {
    if (m_ReturnTop < 0) return StepEnd::Next;
    const int line = m_Returns[m_ReturnTop];
    m_ReturnTop = std::max(m_ReturnTop - 1, -1);
    if (line > m_LineCount) return StepEnd::Next;
    m_CurrentLine = line;
    return StepEnd::Stay;
}

// The count is tested at LoopEnd, so the body runs at least once, even for a count of 0 or one
// that is no number. "Loop 3" sets the counter to 1; LoopEnd goes back at 1 and 2 and goes on at
// 3. There is one set of loop fields, so a second Loop before LoopEnd replaces the first.
MacroInterpreter::StepEnd MacroInterpreter::Loop(const std::string& line) {
    if (StartsWith(line, "Loop ")) {
        m_LoopCount = std::atoi(After(line, 5).c_str());
        m_LoopStart = m_CurrentLine;
        m_LoopCounter = 1;
        return StepEnd::Next;
    }
    if (EqualIgnoringAsciiCase(line, "LoopEnd")) {
        if (m_LoopCounter < m_LoopCount) {
            m_CurrentLine = m_LoopStart + 1;
            ++m_LoopCounter;
            return StepEnd::Stay;
        }
        m_LoopCount = m_LoopStart = m_LoopCounter = 0;
    }
    return StepEnd::Next;
}

// The shared end test of WaitClock and WaitTopOfHour, on the clock value `now`.
MacroInterpreter::StepEnd MacroInterpreter::WaitClockTick(int now) {
    // While wrap is set, the target lies beyond midnight and a clock value above it does not
    // count. "WaitClock 130" begun at 23:50 holds at 2355; at 0 wrap is cleared because 0 is below
    // 2350, and the wait ends once the clock shows 130.
    if (now < m_Wait.start) m_Wait.wrap = false;  // midnight has passed
    if (m_Wait.target <= 1 && now <= 1) m_Wait.wrap = false;
    if (m_Wait.wrap || now < m_Wait.target) return StepEnd::Stay;
    m_Wait = {};
    return StepEnd::Next;
}

// The first step of a timed wait only records its start and target and stays; later steps on the
// same line compare the time with them. Clearing m_Wait at the end is what lets the next wait line
// begin as a first step.
MacroInterpreter::StepEnd MacroInterpreter::Wait(const std::string& line) {
    const bool first = !m_Wait.active;
    if (StartsWith(line, "WaitMessageBox ")) {
        platform::ShowMessageBox(After(line, 15), platform::kProductTitle, platform::MessageBoxIcon::Information);
        return StepEnd::Next;
    }
    if (StartsWith(line, "WaitSeconds ")) {
        const uint32_t now = platform::TickCountMs();
        if (first) {
            const double seconds = std::atof(After(line, 12).c_str());
            // Keeps the product within the range of the 32-bit field before the cast: 2.5 seconds
            // give 2500, and a negative number or text that is no number gives 0, which ends the
            // wait at the next step.
            const double ms = std::clamp(seconds * 1000.0, 0.0, 4294967295.0);
            m_Wait.active = true;
            m_Wait.startTick = now;
            m_Wait.durationMs = static_cast<uint32_t>(ms);
            return StepEnd::Stay;
        }
        // Elapsed ticks, unsigned, so a wait across the counter's wrap still lasts its length.
        if (uint32_t(now - m_Wait.startTick) < m_Wait.durationMs) return StepEnd::Stay;
        m_Wait = {};
        return StepEnd::Next;
    }
    if (StartsWith(line, "WaitClock ")) {
        const int now = ClockValue(platform::LocalTimeNow());
        if (first) {
            m_Wait.active = true;
            m_Wait.target = std::atoi(After(line, 10).c_str());
            m_Wait.start = now;
            m_Wait.wrap = m_Wait.start > m_Wait.target;
            return StepEnd::Stay;
        }
        return WaitClockTick(now);
    }
    if (StartsWith(line, "WaitTopOfHour")) {
        const int now = ClockValue(platform::LocalTimeNow());
        if (first) {
            m_Wait.active = true;
            // At 14:05 the clock value 1405 gives 1500, and on the full hour the wait is for the
            // next one. From 23:00 on the sum is 2400, which no clock shows.
            m_Wait.target = (now / 100 + 1) * 100;
            if (m_Wait.target > 2300) m_Wait.target = 0;  // midnight
            m_Wait.start = now;
            m_Wait.wrap = m_Wait.start > m_Wait.target;
            return StepEnd::Stay;
        }
        return WaitClockTick(now);
    }
    if (StartsWith(line, "WaitTopOfMinute")) {
        // Follows the same scheme as the clock waits but in seconds of the hour, so wrap here
        // stands for the turn of the hour. At 5 minutes 20 seconds the value is 320 and the target
        // 360.
        const int s = SecondsInHour(platform::LocalTimeNow());
        if (first) {
            m_Wait.active = true;
            m_Wait.target = (s / 60 + 1) * 60;
            // The minute after 59 is the next hour's first: second 0.
            if (m_Wait.target >= 3540) m_Wait.target = 0;
            m_Wait.start = s;
            m_Wait.wrap = m_Wait.start > m_Wait.target;
            return StepEnd::Stay;
        }
        if (s < m_Wait.start) m_Wait.wrap = false;
        if (m_Wait.target <= 60 && s <= 1) m_Wait.wrap = false;
        if (m_Wait.wrap || s < m_Wait.target) return StepEnd::Stay;
        m_Wait = {};
        return StepEnd::Next;
    }
    if (StartsWith(line, "WaitDate ")) {
        if (first) {
            const std::string date = After(line, 9);
            // Expects month, day and year as MM/DD/YYYY. The length is tested first so that the
            // cuts below stay inside the text; the characters between the numbers are not looked
            // at.
            if (date.size() != 10) return ReportError(0, line);
            platform::LocalTime midnight;
            midnight.month = std::atoi(date.substr(0, 2).c_str());
            midnight.day = std::atoi(date.substr(3, 2).c_str());
            midnight.year = std::atoi(date.substr(6, 4).c_str());
            if (midnight.month < 1 || midnight.month > 12 || midnight.day < 1 || midnight.day > 31 ||
                midnight.year < 2000)
                return ReportError(0, line);
            m_Wait.active = true;
            m_Wait.dateTarget = platform::CalendarSecondsOfLocal(midnight);
            return StepEnd::Stay;
        }
        // A date already past ends the wait at this first comparison, one step after the line was
        // read.
        if (platform::CalendarSeconds() < m_Wait.dateTarget) return StepEnd::Stay;
        m_Wait = {};
        return StepEnd::Next;
    }
    // The blank means an argument without a known form, such as "Wait 5", which is reported as an
    // error.
    if (StartsWith(line, "Wait ")) return ReportError(0, line);
    return StepEnd::Stay;  // a Wait of no form holds the macro until it is stopped
}

// Runs the text after the keyword as a command of the host. "[Close Macro]" is handled here: the
// macro is stopped before the window is asked to close.
MacroInterpreter::StepEnd MacroInterpreter::Send(const std::string& line) {
    std::string command = After(line, 5);
    TrimMacroLine(command);
    command = SubstituteAutoDateTime(command);
    if (EqualIgnoringAsciiCase(command, "[Close Macro]")) {
        Stop();
        m_Host.PostCloseWindow();
        return StepEnd::Done;
    }
    // The host gets a string of exactly kMacroSendBytes, filled up with NULs. Copying one byte
    // less than that keeps at least one NUL at the end, and a longer command is cut.
    std::string data(kMacroSendBytes, '\0');
    std::copy_n(command.begin(), std::min<size_t>(command.size(), kMacroSendBytes - 1), data.begin());
    const uint64_t run = m_Runs;
    const uint32_t result = m_Host.ExecuteCommand(data);
    // Tested before the result, so that a command which ended or restarted the run is not reported
    // as failed against a line of the new one.
    if (!m_bRunning || run != m_Runs) return StepEnd::Done;  // the command stopped or restarted the macro
    if (result == 0) return ReportError(1, line);
    return StepEnd::Next;
}

MacroInterpreter::StepEnd MacroInterpreter::Output(const std::string& line) {
    std::string name = After(line, 7);
    TrimMacroLine(name);
    const uint16_t number = m_Host.FindItem(name);
    // Number 0 means the item was not found. Names beginning with "Peak Frequency" are let through
    // and requested with that 0.
    if (number == 0 && !StartsWith(name, "Peak Frequency")) {
        m_Host.HighlightLine(m_CurrentLine);
        Warn(
            Format("Macro Command Processor: DDE Request item \"%s\" at line %d is unrecognized", line, m_CurrentLine));
        Stop();
        return StepEnd::Done;
    }
    const std::optional<std::string> text = m_Host.RequestItem(number);
    // An item without a text writes nothing, not even an empty line, and the macro goes on.
    if (!text) return StepEnd::Next;
    return WriteOutput(*text);
}

MacroInterpreter::StepEnd MacroInterpreter::SetOutputFile(const std::string& line) {
    std::string name = After(line, 14);
    TrimMacroLine(name);
    name = SubstituteAutoDateTime(name);
    // Closed while m_OutputPath still names the old file, which is what the host is told. The new
    // file is opened by the first write, and a time stamp in its name is fixed here once.
    CloseOutputFile();
    m_OutputPath = ResolveDataFileName(name, m_Host.MacroFolder());
    if (m_Host.OverwriteOutput()) {
        std::error_code ignored;
        std::filesystem::remove(m_OutputPath, ignored);
    }
    return StepEnd::Next;
}

MacroInterpreter::StepEnd MacroInterpreter::WriteOutput(const std::string& text) {
    if (!m_pOutput) {
        // Anything but a regular file (a FIFO without a reader, a device) is refused unopened.
        bool notAFile = false;
        const int fd = platform::OpenRegularFile(m_OutputPath, O_WRONLY | O_APPEND | O_CREAT, &notAFile);
        const int error = errno;
        // On success the stream owns the descriptor and fclose releases both; if no stream can be
        // made, the descriptor must be closed by hand.
        if (fd >= 0) m_pOutput = ::fdopen(fd, "a");
        if (!m_pOutput) {
            if (fd >= 0) ::close(fd);
            // Readings that cannot be written end the run rather than being lost unseen.
            const std::string reason = notAFile ? "it is not a file" : std::strerror(fd >= 0 ? errno : error);
            m_Host.HighlightLine(m_CurrentLine);
            Warn("Macro Command Processor: the output file \"" + m_OutputPath + "\" cannot be opened (" + reason + ")");
            Stop();
            return StepEnd::Done;
        }
    }
    std::fputs(text.c_str(), m_pOutput);
    std::fputc('\n', m_pOutput);
    // Hands each line to the system at once, so other programs can read the file while the macro
    // is still running.
    std::fflush(m_pOutput);
    return StepEnd::Next;
}

// Kind 0 reports a line that was not understood, any other kind a command the host refused.
// Marking and message come before Stop, which resets m_CurrentLine; the number shown counts from
// 0.
MacroInterpreter::StepEnd MacroInterpreter::ReportError(int kind, const std::string& line) {
    m_Host.HighlightLine(m_CurrentLine);
    Warn(Format(kind == 0 ? "Macro Command Processor: Unrecognized command \"%s\" at line %d"
                          : "Macro Command Processor: DDE Execute command \"%s\" at line %d cannot be processed",
                line, m_CurrentLine));
    Stop();
    return StepEnd::Done;
}
