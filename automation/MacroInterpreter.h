#pragma once
// The macro language: a plain-text script run one line per step against the analyzer. "Send"
// lines pass a command of the command language to the analyzer, "Output" lines write the text
// of a request item into the output file, and the rest jump to labels and back, repeat a block,
// wait for a time, a date, a number of seconds or a message box, and name or comment the output
// file.
//
// The interpreter holds the run's state (labels, return ring, one loop level, the wait, the
// output file); the script's lines and everything the analyzer does come from a MacroHost.
// Times come from the platform clock, message boxes from the platform's service. The window
// that owns it steps it from its timer. GUI thread only.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// What ClassifyMacroLine makes of a line.
enum MacroLineKind : int {
    kMacroLineUnknown = -1,
    kMacroLineEmpty = 0,  // empty, or a comment
    kMacroLineGoTo = 1,
    kMacroLineLabel = 2,
    kMacroLineLoop = 3,  // Loop n, or LoopEnd
    kMacroLineWait = 4,
    kMacroLineSend = 5,
    kMacroLineOutput = 6,
    kMacroLineSetOutputFile = 7,
    kMacroLineOutputComment = 8,
    kMacroLineReturn = 9,
    kMacroLineMacroEnd = 10,
};

inline constexpr int kMacroLineChars = 255;  // a longer line is cut here
inline constexpr int kMacroLabelSlots = 10;
inline constexpr int kMacroReturnSlots = 10;
inline constexpr int kMacroSendBytes = 260;  // a Send's command, zero-padded

// Trims a line in place: at most 255 characters; a carriage return, line feed or tab ends it;
// blanks at the end of the text as read go, leading blanks are skipped (so a line that begins
// with a tab is empty).
void TrimMacroLine(std::string& text);
// Trims `text` in place and gives its kind; null gives kMacroLineUnknown.
MacroLineKind ClassifyMacroLine(std::string* text);
// The script of a macro file as the editor holds it: the file's lines joined by line feeds,
// each without its line end (a LF, and a CR before it), a line over 255 characters split into
// lines of 255 and what is left; a zero byte ends the piece it stands in, as a text read into a
// C string ends there. Time and memory grow with the text's length alone.
std::string MacroFileScript(std::string_view fileText);
// The first "AutoDateTime" (case counts) replaced by the local time as YYYY_MM_DD_hhmmss.
std::string SubstituteAutoDateTime(std::string text);

// What the interpreter needs of the analyzer and of the window that shows the script.
class MacroHost {
public:
    // The script: its line count and line `index` (the window cuts nothing; the interpreter
    // reads at most 255 characters of it).
    virtual int MacroLineCount() const = 0;
    virtual std::string MacroLine(int index) const = 0;
    // One command, `kMacroSendBytes` bytes zero-padded; 0 means it was not carried out.
    virtual uint32_t ExecuteCommand(std::string_view command) = 0;
    // The number of a request item (0 also for an unknown name), and the item's text (none
    // when it has no data).
    virtual uint16_t FindItem(const std::string& name) const = 0;
    virtual std::optional<std::string> RequestItem(uint16_t number) = 0;
    // "[Close Macro]": the window is to close once the step is over (the macro has stopped).
    virtual void PostCloseWindow() = 0;
    // The run started (the script is read-only now) or is stopping (the script may change);
    // then the running flag's change, and the closing of an output file named `path`.
    virtual void MacroStarted() = 0;
    virtual void MacroStopping() = 0;
    virtual void RunningChanged() = 0;
    virtual void OutputFileClosed(const std::string& path) = 0;
    // The script shows its first line, or line `index` as the current one.
    virtual void ScrollToTop() = 0;
    virtual void HighlightLine(int index) = 0;
    // The options the run follows: the output file a run starts with, the folder that relative
    // names lie in, and whether an output file is emptied when it is named.
    virtual std::string DefaultOutputPath() const = 0;
    virtual std::string MacroFolder() const = 0;
    virtual bool OverwriteOutput() const = 0;

protected:
    ~MacroHost() = default;
};

class MacroInterpreter {
public:
    explicit MacroInterpreter(MacroHost& host);
    ~MacroInterpreter();
    MacroInterpreter(const MacroInterpreter&) = delete;
    MacroInterpreter& operator=(const MacroInterpreter&) = delete;

    // Closes the output file and clears the lines, labels, return ring, loop and wait; the
    // output path becomes the options' one.
    void ResetState();
    // ResetState, then the labels of the script and its line count; the first line current.
    void ScanLabels();
    // Runs the script from its first line (a running one restarts); an output file to be
    // overwritten is deleted.
    void Start();
    // Ends the run: line 0 current, output file closed.
    void Stop();
    // One line of the script; nothing while no macro runs.
    void ExecuteStep();

    bool IsRunning() const { return m_bRunning; }
    int CurrentLine() const { return m_CurrentLine; }
    int LineCount() const { return m_LineCount; }
    const std::string& OutputPath() const { return m_OutputPath; }
    bool IsWaiting() const { return m_Wait.active; }

private:
    enum class StepEnd { Next, Stay, Done };
    struct Label {
        std::string name;
        int line = 0;
    };
    struct WaitState {
        bool active = false;
        uint32_t startTick = 0;
        uint32_t durationMs = 0;
        int start = 0;
        int target = 0;
        bool wrap = false;
        int64_t dateTarget = 0;
    };

    StepEnd Execute(MacroLineKind kind, const std::string& line);
    StepEnd GoTo(const std::string& name);
    StepEnd Return();
    StepEnd Loop(const std::string& line);
    StepEnd Wait(const std::string& line);
    StepEnd WaitClockTick(int now);
    StepEnd Send(const std::string& line);
    StepEnd Output(const std::string& line);
    StepEnd SetOutputFile(const std::string& line);
    StepEnd WriteOutput(const std::string& text);
    // An error box naming the line, then Stop: 0 unrecognised line, 1 command not carried out.
    StepEnd ReportError(int kind, const std::string& line);
    void CloseOutputFile();

    MacroHost& m_Host;
    bool m_bRunning = false;
    uint64_t m_Runs = 0;  // counts starts, so a step sees that its command restarted the macro
    int m_LineCount = 0;
    int m_CurrentLine = 0;
    Label m_Labels[kMacroLabelSlots];
    int m_NextLabel = 0;
    int m_Returns[kMacroReturnSlots];
    int m_ReturnTop = -1;
    int m_LoopCount = 0;
    int m_LoopStart = 0;
    int m_LoopCounter = 0;
    WaitState m_Wait;
    std::string m_OutputPath;
    std::FILE* m_pOutput = nullptr;
};
