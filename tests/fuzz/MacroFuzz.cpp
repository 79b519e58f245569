// A damaged or hand-made macro file: read into script lines as the macro window reads it, then
// run by the interpreter for a bounded number of steps against a host that answers commands and
// items by what they say, restarts and stops the macro when a command asks it to, and lets the
// clock run a minute at every read, so that waits end. Every line the interpreter stands on must
// lie within the script, and every script line within 255 characters.
//
// Output files are confined to the target's folder: the input's slashes are taken as other
// characters, and the interpreter runs in that folder, so that a short name lands there too. The
// first byte chooses whether output files are emptied when they are named.
#include <fcntl.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TextFuzzSupport.h"
#include "automation/MacroInterpreter.h"
#include "support/TestClock.h"

namespace {

constexpr int kMostSteps = 4000;

class FuzzHost : public MacroHost {
public:
    std::vector<std::string> lines;
    MacroInterpreter* interpreter = nullptr;
    bool overwrite = false;
    std::string folder;
    int nested = 0;

    int MacroLineCount() const override { return int(lines.size()); }
    std::string MacroLine(int index) const override {
        if (index < 0 || index >= int(lines.size())) fuzz_support::Fail("a script line outside the script asked for");
        return lines[size_t(index)];
    }
    uint32_t ExecuteCommand(std::string_view command) override {
        if (command.size() != size_t(kMacroSendBytes)) fuzz_support::Fail("a command not of the padded size");
        const std::string text(command.substr(0, command.find('\0')));
        // The commands that reach back into the macro, at most a few deep.
        if (nested < 3 && text.rfind("[Start Macro]", 0) == 0) {
            ++nested;
            interpreter->Start();
            --nested;
            return 1;
        }
        if (text.rfind("[Stop Macro]", 0) == 0) {
            interpreter->Stop();
            return 1;
        }
        return text.size() % 3 == 0 ? 0 : 1;
    }
    uint16_t FindItem(const std::string& name) const override { return uint16_t(name.size() % 4); }
    std::optional<std::string> RequestItem(uint16_t number) override {
        if (number == 2) return std::nullopt;
        return "item " + std::to_string(number);
    }
    void PostCloseWindow() override {}
    void MacroStarted() override {}
    void MacroStopping() override {}
    void RunningChanged() override {}
    void OutputFileClosed(const std::string&) override {}
    void ScrollToTop() override {}
    void HighlightLine(int index) override {
        if (index < 0 || index > int(lines.size())) fuzz_support::Fail("a line highlighted outside the script");
    }
    std::string DefaultOutputPath() const override { return folder + "/macro_output.txt"; }
    std::string MacroFolder() const override { return folder; }
    bool OverwriteOutput() const override { return overwrite; }
};

// Works in the target's folder while it lives: libFuzzer's own paths may be relative to where
// it was started.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : m_Previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_Previous < 0 || ::chdir(folder.c_str()) != 0) fuzz_support::Fail("the target's folder cannot be entered");
    }
    ~InFolder() {
        if (::fchdir(m_Previous) != 0) fuzz_support::Fail("the folder the fuzzer started in cannot be entered again");
        ::close(m_Previous);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    int m_Previous;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& folder = *new std::string(fuzz_support::Folder().Path().string());
    const InFolder inFolder(folder);
    fuzz_support::Boxes();
    testing_support::TestClock clock;
    clock.AdvanceOnEveryRead(60000);

    std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    for (char& c : text)
        if (c == '/') c = '_';
    FuzzHost host;
    host.folder = folder;
    host.overwrite = size > 0 && (data[0] & 1);
    const std::string script = MacroFileScript(text);
    for (std::size_t start = 0; start <= script.size() && !script.empty();) {
        std::size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        host.lines.push_back(script.substr(start, end - start));
        if (host.lines.back().size() > size_t(kMacroLineChars)) fuzz_support::Fail("a script line over 255 characters");
        start = end + 1;
    }

    MacroInterpreter interpreter(host);
    host.interpreter = &interpreter;
    interpreter.ScanLabels();
    interpreter.Start();
    for (int step = 0; step < kMostSteps && interpreter.IsRunning(); ++step) {
        interpreter.ExecuteStep();
        if (interpreter.CurrentLine() < 0 || interpreter.CurrentLine() > interpreter.LineCount())
            fuzz_support::Fail("the current line lies outside the script");
    }
    interpreter.Stop();
    fuzz_support::Boxes().Clear();
    return 0;
}
