// Rows 232-267 of the command language: the signal generator's waveform, tone, wave file and
// levels, the reverberation-time and THD-versus-frequency windows, and the single-value viewers.
// The macro window's rows (249-253) are bound by DdeMacroCommands.cpp.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DataPaths.h"
#include "app/MainMenu.h"
#include "app/WindowSlot.h"
#include "audio/CSigGen.h"
#include "audio/GeneratorSettings.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "automation/DdeWindowToggle.h"
#include "platform/core/FixedText.h"
#include "utilities/TReverb.h"
#include "utilities/TTHDFreq.h"

namespace {

// The same code as the "User Defined" row of kWaveformNames. SetGeneratorWaveFile passes it
// straight to the generator without looking up a name, so the two must change together.
constexpr int kUserDefinedWaveform = 13;
constexpr int kToneWaveform = 3;  // any name the generator does not know

// One row of the lookup: the name as a client sends it and the code handed to SetWaveformType.
struct WaveformName {
    const char* name;
    int code;
};
// Eighteen names for the codes 0 to 16, since "White Noise" and "Noise" share 0. A new row needs
// the array size raised with it; a size larger than the rows would leave entries with a null name
// for WaveformCode to compare.
constexpr std::array<WaveformName, 18> kWaveformNames = {{
    {"White Noise", 0},
    {"Noise", 0},
    {"Pink Noise", 1},
    {"Noise Burst", 2},
    {"1 kHz Tone", 3},
    {"Multiple Tones", 4},
    {"Tone Burst", 5},
    {"IMD Test Tones", 6},
    {"Freq Sweep", 7},
    {"Level Sweep", 8},
    {"Sawtooth", 9},
    {"Triangular", 10},
    {"Pulse", 11},
    {"Square", 12},
    {"User Defined", 13},
    {"DTMF", 14},
    {"Digital Zero", 15},
    {"Freq Step", 16},
}};

// Compares whole names, so "Noise Burst" gives 2 and is not taken for "Noise". For example "pink
// noise" gives 1, while an unlisted or empty name runs through the table and gives 3.
int WaveformCode(std::string_view name) {
    for (const WaveformName& entry : kWaveformNames)
        if (EqualIgnoringAsciiCase(name, entry.name)) return entry.code;
    return kToneWaveform;
}

// The length is tested first because substr shortens silently on short text. Callers pass the word
// with its trailing space, so "leftover" does not count as "left ", and neither does a bare
// "left".
bool StartsWithWord(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && EqualIgnoringAsciiCase(text.substr(0, word.size()), word);
}

// "right" (ignoring case) is channel 1, any other word channel 0.
int ChannelOfWord(const std::vector<std::string>& words, std::size_t index) {
    // The size test comes before the access, so a missing word means channel 0 too.
    return words.size() > index && EqualIgnoringAsciiCase(words[index], "right") ? 1 : 0;
}

std::string WaveFolder(const AnalyzerCommands& analyzer) { return GetFolder(analyzer.GetDataPaths(), kWaveFolder); }

DdeAnswer SaveGeneratorSignal(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    // The path is settled before the window is looked up: a name that yields no path is refused
    // even while the generator is closed.
    const std::optional<std::string> path = DdeFileName(argument.Text(), WaveFolder(analyzer));
    if (!path) return DdeAnswer::Refused;
    if (CSigGen* generator = analyzer.GeneratorWindow()) generator->SaveSignalAsWaveFile(*path, 1);
    return DdeAnswer::Ack;
}

// "left <name>" or "right <name>"; without a channel word the name is empty, so the left channel
// gets the 1 kHz tone.
DdeAnswer SetGeneratorType(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    // Cut by prefix and not split into words, because waveform names hold spaces: "left Pink
    // Noise" must keep "Pink Noise" whole.
    const std::string_view text = argument.Text();
    std::string_view name;
    int channel = 0;
    if (StartsWithWord(text, "left ")) {
        // 5 is the length of "left " with its space; the right branch skips 6 in the same way.
        name = text.substr(5);
    } else if (StartsWithWord(text, "right ")) {
        name = text.substr(6);
        channel = 1;
    }
    // "right square" ends here as channel 1 with code 12. With the generator closed nothing is
    // set, yet the pause and the Ack still follow.
    if (CSigGen* generator = analyzer.GeneratorWindow()) generator->SetWaveformType(channel, WaveformCode(name));
    DdePause(kDdePauseLong);
    return DdeAnswer::Ack;
}

// "<channel> <frequency Hz> <level dB>"; a missing word reads as 0.
DdeAnswer SetGeneratorTone(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(3);
    // Guards each index, as the command may carry fewer than three words.
    const auto real = [&](std::size_t index) { return words.size() > index ? DdeArgument(words[index]).Real() : 0.0f; };
    // Word 0 is the channel, so the numbers start at 1: "right 1000 -10" gives 1000 Hz and -10 dB
    // on channel 1, and "left 440" leaves the level at 0 dB.
    const float frequency = real(1), level = real(2);
    if (CSigGen* generator = analyzer.GeneratorWindow()) generator->SetTone(frequency, level, ChannelOfWord(words, 0));
    return DdeAnswer::Ack;
}

// "<channel> <file>": the channel plays the wave file as its user-defined waveform.
DdeAnswer SetGeneratorWaveFile(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    // A missing file word is passed on as an empty name, and DdeFileName decides whether that
    // makes a path.
    const std::optional<std::string> path = DdeFileName(words.size() > 1 ? words[1] : "", WaveFolder(analyzer));
    if (!path) return DdeAnswer::Refused;
    CSigGen* generator = analyzer.GeneratorWindow();
    // A closed generator is acknowledged with the settings left as they were; the command does not
    // open the window.
    if (!generator) return DdeAnswer::Ack;
    const int channel = ChannelOfWord(words, 0);
    // Stopped before the settings are replaced, so the file name does not change under a running
    // signal.
    generator->Stop();
    // Works on a copy of the whole settings and writes it back, which keeps the other channel and
    // the remaining fields unchanged.
    GeneratorSettings settings = analyzer.GetGeneratorSettings();
    SetFixedText((channel == 1 ? settings.Right : settings.Left).UserDefined.WaveFileName, *path);
    analyzer.SetGeneratorSettings(settings);
    // Follows the store: selected earlier, the user-defined waveform would be chosen while the
    // settings still named the previous file.
    generator->SetWaveformType(channel, kUserDefinedWaveform);
    DdePause(kDdePauseLong);
    return DdeAnswer::Ack;
}

// "left <dB>" or "right <dB>".
DdeAnswer SetGeneratorLevel(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::string& text = argument.Text();
    // One body for both channels: `skip` is the length of the channel prefix, `level` the settings
    // field to write.
    const auto apply = [&](std::size_t skip, float GeneratorSettings::*level) {
        const float value = DdeArgument(text.substr(skip)).Real();
        CSigGen* generator = analyzer.GeneratorWindow();
        // Leaves only the lambda; the command itself still answers Ack, with no level stored.
        if (!generator) return;
        GeneratorSettings settings = analyzer.GetGeneratorSettings();
        settings.*level = value;
        analyzer.SetGeneratorSettings(settings);
        // Rebuilt after the settings are stored, so that the new level is already in place.
        generator->Rebuild();
    };
    // At most one of the two tests can match. "left -6.5" skips 5 characters and stores -6.5 in
    // OutputLevel; text with neither prefix changes nothing and is still acknowledged.
    if (StartsWithWord(text, "left ")) apply(5, &GeneratorSettings::OutputLevel);
    if (StartsWithWord(text, "right ")) apply(6, &GeneratorSettings::OutputLevelR);
    return DdeAnswer::Ack;
}

// An action of an open window; nothing when it is closed.
template <class Window>
DdeAction WhenOpen(Window* (AnalyzerCommands::*window)() const, void (*action)(Window&, const DdeArgument&)) {
    // Both pointers are captured by value, so the action outlives this call. The window is asked
    // for each time the command runs, not at binding. Because `action` is a plain function
    // pointer, the lambdas passed in cannot capture anything.
    return [window, action](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        if (Window* open = (analyzer.*window)()) action(*open, argument);
        return DdeAnswer::Ack;
    };
}

// The single-value viewer in `slot` (7 to 14).
void BindViewer(DdeCommandBindings& commands, const char* openText, const char* closeText, WindowSlot slot,
                int toggleCommand) {
    // Opening and closing share one toggle command; the first argument says which state is wanted.
    commands.Bind(openText, DdeWindowCommand(true, slot, toggleCommand, 0));
    commands.Bind(closeText, DdeWindowCommand(false, slot, toggleCommand, 0));
}

}  // namespace

// Only registers handlers; no window is touched until a command arrives. Among the handlers
// written in this file, texts closed with a bracket go to those that ignore the argument, and
// texts left open to those that read it.
void BindDdeGeneratorCommands(DdeCommandBindings& commands) {
    // ---- the signal generator
    commands.Bind("[Save Generator Signal as Wave ", SaveGeneratorSignal);
    commands.Bind("[Set Generator Type ", SetGeneratorType);
    commands.Bind("[Set Generator Tone ", SetGeneratorTone);
    commands.Bind("[Set Generator Wave File ", SetGeneratorWaveFile);
    commands.Bind("[Set Generator Level ", SetGeneratorLevel);

    // ---- the reverberation-time window
    commands.Bind("[Open Reverb]", DdeWindowCommand(true, kSlotReverb, kCmdReverb, kDdePauseWindow));
    commands.Bind("[Close Reverb]", DdeWindowCommand(false, kSlotReverb, kCmdReverb, kDdePauseWindow));
    // Starting does not open the window: while it is closed the command is acknowledged without
    // effect, so a client sends "[Open Reverb]" first.
    commands.Bind("[Start Reverb]", WhenOpen<TReverb>(&AnalyzerCommands::ReverbWindow,
                                                      [](TReverb& reverb, const DdeArgument&) { reverb.OnStart(); }));
    commands.Bind("[Save Reverb",
                  WhenOpen<TReverb>(&AnalyzerCommands::ReverbWindow, [](TReverb& reverb, const DdeArgument& name) {
                      // The name goes to the window as received, not joined to a data folder here
                      // as the generator's wave file names are.
                      reverb.SaveFile(name.Text().c_str());
                  }));
    commands.Bind("[Set Reverb View Time]",
                  WhenOpen<TReverb>(&AnalyzerCommands::ReverbWindow,
                                    [](TReverb& reverb, const DdeArgument&) { reverb.OnReverbTimes(); }));
    commands.Bind("[Set Reverb View Decay]",
                  WhenOpen<TReverb>(&AnalyzerCommands::ReverbWindow,
                                    [](TReverb& reverb, const DdeArgument&) { reverb.OnDecayPlot(); }));
    commands.Bind("[Set Reverb View Surface]",
                  WhenOpen<TReverb>(&AnalyzerCommands::ReverbWindow,
                                    [](TReverb& reverb, const DdeArgument&) { reverb.OnSurfacePlot(); }));

    // ---- the THD-versus-frequency window
    commands.Bind("[Open THDvsFreq]",
                  DdeWindowCommand(true, kSlotThdVsFrequency, kCmdThdNVsFrequency, kDdePauseWindow));
    commands.Bind("[Close THDvsFreq]",
                  DdeWindowCommand(false, kSlotThdVsFrequency, kCmdThdNVsFrequency, kDdePauseWindow));
    // A client's new sweep discards unsaved results without the save question.
    commands.Bind("[Start THDvsFreq]",
                  WhenOpen<TTHDFreq>(&AnalyzerCommands::ThdFreqWindow, [](TTHDFreq& thd, const DdeArgument&) {
                      // Must precede OnStart, which would otherwise find the unsaved results still
                      // marked.
                      thd.m_bDataChanged = 0;
                      thd.OnStart();
                  }));
    commands.Bind("[Save THDvsFreq",
                  WhenOpen<TTHDFreq>(&AnalyzerCommands::ThdFreqWindow, [](TTHDFreq& thd, const DdeArgument& name) {
                      thd.SaveFile(name.Text().c_str());
                  }));
    commands.Bind("[Print THDvsFreq]", WhenOpen<TTHDFreq>(&AnalyzerCommands::ThdFreqWindow,
                                                          [](TTHDFreq& thd, const DdeArgument&) { thd.Print(false); }));

    // ---- the single-value viewers
    BindViewer(commands, "[Open THD_N Utility]", "[Close THD_N Utility]", kSlotThdN, kCmdThdN);
    // The slot and the toggle command in each call must belong to the same viewer, as both its
    // open and its close text rely on them.
    BindViewer(commands, "[Open THD Utility]", "[Close THD Utility]", kSlotThd, kCmdThd);
    BindViewer(commands, "[Open IMD Utility]", "[Close IMD Utility]", kSlotImd, kCmdImd);
    BindViewer(commands, "[Open SNR Utility]", "[Close SNR Utility]", kSlotSnr, kCmdSnr);
    BindViewer(commands, "[Open Total Power Utility]", "[Close Total Power Utility]", kSlotTotalPower, kCmdTotalPower);
    BindViewer(commands, "[Open Peak Freq Utility]", "[Close Peak Freq Utility]", kSlotPeakFrequency,
               kCmdPeakFrequency);
    BindViewer(commands, "[Open Peak Amp Utility]", "[Close Peak Amp Utility]", kSlotPeakAmplitude, kCmdPeakAmplitude);
}
