#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/CToolbar.h"
#include "app/CommandLine.h"
#include "app/ConfigurationNames.h"
#include "app/LoggingPhaseScope.h"
#include "app/MainMenu.h"
#include "app/RecordingFrame.h"
#include "app/TestFiles.h"
#include "app/WindowPlacementText.h"
#include "audio/CSigGen.h"
#include "automation/TMacro.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FixedText.h"
#include "platform/core/PlacedWindow.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSurfacePlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/CAlertsView.h"
#include "utilities/CAnalysisView.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/CSELView.h"
#include "utilities/TDelayFinder.h"
#include "utilities/TReverb.h"
#include "utilities/TTHDFreq.h"
#include "wavedata/TWaveFile.h"

namespace fs = std::filesystem;

namespace {

using Calls = std::vector<std::string>;

// A stand-in for a window, in the frame's pointer for its slot: it tells the log when
// the frame reads its placement.
class StandInWindow : public platform::PlacedWindow {
public:
    // `owner`: the object whose pointer the frame holds; this window itself when none is given.
    StandInWindow(std::string name, std::vector<std::string>& log, platform::ScreenRect rect,
                  const void* owner = nullptr)
        : m_Name(std::move(name)), m_Log(log), m_Owner(owner ? owner : this) {
        // These fields make up the text a save writes for the window: with the rectangle
        // {140,150,340,350} it reads "0, 1, {-1,-1}, {-1,-1}, {140,150,340,350}", which the save
        // test looks for.
        placement.showCmd = platform::kShowNormal;
        placement.minPosition = {-1, -1};
        placement.maxPosition = {-1, -1};
        placement.normalPosition = rect;
        // The registration is keyed by the pointer the frame holds, not by this object, so a
        // lookup by the frame's own pointer arrives here.
        platform::RegisterPlacedWindow(m_Owner, this);
    }
    // Takes back the same pair the constructor registered, so no entry is left pointing at a
    // destroyed object.
    ~StandInWindow() override { platform::UnregisterPlacedWindow(m_Owner, this); }
    // Gives this object's address the pointer type of a frame slot. No T lives there, so the
    // result serves as a key for the placement lookup only; calling a member of T through it is
    // undefined behaviour. The slot has to be emptied before the frame closes or uses the window.
    template <class T>
    T* As() {
        return reinterpret_cast<T*>(this);
    }
    platform::WindowPlacement GetPlacement() const override {
        m_Log.push_back("placement " + m_Name);
        return placement;
    }
    void SetPlacement(const platform::WindowPlacement& p) override { placement = p; }
    platform::WindowPlacement placement;

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
    // The key used for registering; it has to stay the same from constructor to destructor.
    const void* m_Owner;
};

// A stand-in for a plot view: a view object of its own (the frame may redraw it) whose
// placement the log sees.
template <class View>
class StandInPlot : public View {
public:
    // The window is registered under the address of the View part, because that is the pointer
    // stored in the frame's slot. The address of m_Window itself would not match it.
    StandInPlot(std::string name, std::vector<std::string>& log, platform::ScreenRect rect)
        : m_Window(std::move(name), log, rect, static_cast<const View*>(this)) {}

private:
    // As a member it is destroyed before the View base, so the placement is unregistered while the
    // view still exists.
    StandInWindow m_Window;
};

// Answers the file dialogs from a queue ("" cancels) and keeps every request.
class ScriptedFileDialogs : public platform::FileDialogPresenter {
public:
    // Installs itself for its lifetime and keeps the presenter it replaces, which the destructor
    // puts back. Nested instances must therefore end in reverse order, as scoped objects do.
    ScriptedFileDialogs() { m_Previous = platform::SetFileDialogPresenter(this); }
    ~ScriptedFileDialogs() override { platform::SetFileDialogPresenter(m_Previous); }
    std::string AskSaveFileName(const platform::FileDialogRequest& r) override { return Answer(r, true); }
    std::string AskOpenFileName(const platform::FileDialogRequest& r) override { return Answer(r, false); }

    // Taken from the front, one for each dialog. When the queue is empty the dialog counts as
    // cancelled, so a test that expects a cancel need not queue anything.
    std::deque<std::string> answers;
    std::vector<std::pair<platform::FileDialogRequest, bool>> requests;  // request, save dialog

private:
    // The request is recorded before the answer is chosen, so cancelled dialogs are counted in
    // requests as well.
    std::string Answer(const platform::FileDialogRequest& r, bool save) {
        requests.emplace_back(r, save);
        std::string answer = answers.empty() ? "" : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    }
    platform::FileDialogPresenter* m_Previous = nullptr;
};

// The first line where two files differ, "" when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    // `start` is the index where the current line begins. Both texts are equal up to the index
    // compared, so it is a valid position in either of them.
    std::size_t line = 1, start = 0;
    // Runs to the longer length, so a text that is merely the beginning of the other is reported
    // as different at the point where it ends.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) {
            const std::size_t endA = a.find('\n', start), endB = b.find('\n', start);
            return "line " + std::to_string(line) + ": " + a.substr(start, endA - start) + " | " +
                   b.substr(start, endB - start);
        }
        // The comma keeps both updates under the one if: the line number and the line's start move
        // together.
        if (a[i] == '\n') ++line, start = i + 1;
    }
    return "";
}

class ConfigurationCommandsTest : public RecordingFrameFixture {
protected:
    std::string Elsewhere(const std::string& name) const { return dir.File("elsewhere/" + name); }
    // Copies the fixed-size record text into a string, so a value taken before a load does not
    // change with the record.
    std::string ConfigName() const { return std::string(FixedText(RecordsOf(*frame).m_CurrentConfigName)); }
    // The slot's placement as a window there would have recorded it.
    void StorePlacement(WindowSlot slot, int channel, platform::ScreenRect rect) {
        platform::WindowPlacement p;
        p.showCmd = platform::kShowNormal;
        p.minPosition = {-1, -1};
        p.maxPosition = {-1, -1};
        p.normalPosition = rect;
        SetFixedText(RecordsOf(*frame).m_WindowPlacements[PlacementIndex(slot, channel)].Text,
                     FormatWindowPlacement(p));
    }

    // The undo configuration's path in the configuration folder. The base fixture is constructed
    // before this member, so its folder can be used here.
    const std::string undo = ConfigFile("-Undo.cfg");
};

TEST(ConfigurationNames, LoadPathsAndShownNames) {
    // Quotes come off first, then the length is judged: "\"abc\"" has five characters but is
    // treated as the three of abc. Longer names that do not begin with a slash get the folder in
    // front, subfolders included, while a path from the root stays as given.
    const struct {
        const char* name;
        const char* path;
    } paths[] = {
        {"bench.cfg", "/cfg/bench.cfg"},
        {"\"bench.cfg\"", "/cfg/bench.cfg"},
        {"\"/data/a b/x.cfg\"", "/data/a b/x.cfg"},
        {"/x", "/x"},
        {"sub/a.cfg", "/cfg/sub/a.cfg"},
        {"abcd", "/cfg/abcd"},
        {"abc", "abc"},  // 3 characters and less stay as they are
        {"\"abc\"", "abc"},
        {"", ""},
    };
    // The streamed name tells which row failed; the loop goes on with the others.
    for (const auto& p : paths) EXPECT_EQ(MakeConfigurationPath(p.name, "/cfg"), p.path) << p.name;

    // The shown name is the part after the last slash less its last four characters, whatever they
    // are: "x.cfg.bak" gives "x.cfg" and "abcde" gives "a". A part of four characters or fewer
    // stays whole, so "abcd" is unchanged and a path ending in a slash gives an empty name.
    const struct {
        const char* path;
        const char* name;
    } names[] = {
        {"/data/config/Bench A.cfg", "Bench A"},
        {"a.cfg", "a"},
        {"/d/x.cfg.bak", "x.cfg"},
        {"/d/abcde", "a"},
        {"/d/abcd", "abcd"},
        {"/d/-Undo.cfg", "-Undo"},
        {"/d/", ""},
    };
    for (const auto& n : names) EXPECT_EQ(ConfigurationNameOf(n.path), n.name) << n.path;
}

TEST_F(ConfigurationCommandsTest, BareNamesLieInTheConfigurationFolderAndOthersAreUsedAsGiven) {
    MakeWindow();
    WriteAll(ConfigFile("bench.cfg"), "[Settings]\nFFTsize=4096\n");
    WriteAll(Elsewhere("abs.cfg"), "[Settings]\nFFTsize=2048\n");
    // The rows run in order on one frame and depend on it: the failed load in the second row must
    // still show "bench", the name left by the first.
    const struct {
        std::string name;
        int fftSize;
        const char* shown;
        size_t boxes;
    } cases[] = {
        {"bench.cfg", 4096, "bench", 0},
        // No such file in the configuration folder: nothing is loaded, the name stays.
        {"\"abs.cfg\"", 8192, "bench", 1},
        {"\"" + Elsewhere("abs.cfg") + "\"", 2048, "abs", 0},
        {"\"bench.cfg\"", 4096, "bench", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScriptedMessageBoxPresenter boxes;
        // A size that neither file holds, set anew for each row. If it is still there after the
        // load, nothing was read from a file.
        RecordsOf(*frame).m_FftSettings.FFTsize = 8192;
        frame->LoadConfiguration(c.name);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, c.fftSize);
        EXPECT_EQ(ConfigName(), c.shown);
        // The main toolbar shows the name too.
        EXPECT_STREQ(RecordsOf(*frame).m_pToolbar->GetConfigurationName(), c.shown);
        EXPECT_EQ(boxes.Count(), c.boxes);
    }
    // An empty name does nothing at all.
    log.Clear();
    frame->LoadConfiguration("");
    EXPECT_TRUE(log.Calls().empty());
}

// Loading overwrites the current settings, so they are first written to the undo file. When the
// file to load is the undo file itself, writing first would replace its contents with the present
// state and the undo would bring back nothing.
TEST_F(ConfigurationCommandsTest, UndoIsWrittenBeforeEveryLoadButNotWhenItIsTheFileLoaded) {
    WriteAll(ConfigFile("other.cfg"), "[Settings]\nFFTsize=2048\n");
    // Differs from the undo file only in its letters. The test relies on a file system that tells
    // upper from lower case; elsewhere both names would reach one file.
    WriteAll(ConfigFile("-UNDO.cfg"), "[Settings]\nFFTsize=2048\n");
    fs::create_directories(Elsewhere(""));
    // The link is made before its target exists, which is allowed; the loop writes the target
    // ahead of each load. It checks that files are compared by what they resolve to, not by their
    // path texts.
    fs::create_symlink(undo, Elsewhere("link.cfg"));
    const std::string previous = "[Settings]\r\nFFTsize=1024\r\n";
    const struct {
        std::string name;
        bool undoWritten;
    } cases[] = {
        {"other.cfg", true},
        {"-Undo.cfg", false},
        {"\"-Undo.cfg\"", false},
        {ConfigFile("-Undo.cfg"), false},
        {ConfigFolder() + "/./-Undo.cfg", false},  // another text for the same file
        {Elsewhere("link.cfg"), false},
        {"-UNDO.cfg", true},  // another file here, whatever the letters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScriptedMessageBoxPresenter boxes;
        // Written again for each row, because a row that writes the undo file would leave other
        // contents for the next comparison.
        WriteAll(undo, previous);
        RecordsOf(*frame).m_FftSettings.FFTsize = 16384;
        frame->LoadConfiguration(c.name);
        const std::string after = ReadAll(undo);
        EXPECT_EQ(after != previous, c.undoWritten);
        // Written, it holds the state before the load.
        if (c.undoWritten) {
            // 16384 was set just before the load, while the loaded files hold 2048, so finding it
            // proves the undo was written from the old state and not after the new settings were
            // read.
            EXPECT_NE(after.find("\nFFTsize=16384\r\n"), std::string::npos);
        } else {
            // 1024 stands in the undo file alone. Had the file been overwritten first, the load
            // would have read 16384 back.
            EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 1024);
        }
    }
}

// The load stops the run before it asks about the recording, so the Stop's calls are in the log
// even though the load is abandoned. The undo file must come after the question, since none exists
// after a cancel.
TEST_F(ConfigurationCommandsTest, CancelAtTheSavePromptEndsTheLoadWithNothingChanged) {
    // Both values differ from the frame's present ones, so a load that went on in spite of the
    // cancel would show in the size and in the mode.
    WriteAll(ConfigFile("other.cfg"), "[Settings]\nFFTsize=2048\n[Mode]\nOpMode=2\n");
    RecordsOf(*frame).m_FftSettings.FFTsize = 16384;
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    auto* recording = new TWaveFile(1000, RecordsOf(*frame).m_FftSettings.Format, "");
    RecordsOf(*frame).m_pWaveFile = recording;  // a new, unsaved recording
    testing_support::ScriptedMessageBoxPresenter boxes;
    // The answer has to be queued before the load, which asks from inside the call.
    boxes.QueueAnswer(platform::MessageBoxAnswer::Cancel);
    frame->LoadConfiguration("other.cfg");
    EXPECT_EQ(boxes.Texts(), (Calls{"The wave file has changed.\r\rDo you want to save the file before closing?"}));
    EXPECT_EQ(log.Calls(), kStopCommandCalls);
    // The same pointer, so the recording was neither closed nor replaced.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, recording);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 16384);
    EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModeRecorder);
    EXPECT_FALSE(fs::exists(undo));
}

TEST_F(ConfigurationCommandsTest, LoadRunsItsStepsInOrder) {
    // Both rows expect the same calls: being idle or in the middle of a run with playback must not
    // change which steps the log shows or their order.
    const struct {
        const char* name;
        int mode;
        bool running;
    } cases[] = {{"real time", 1, false}, {"post process while running and playing", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An open utility window that logs its close.
        RecordsOf(*frame).m_Utilities.m_pPhaseScope = new LoggingPhaseScope(*frame);
        WriteAll(ConfigFile("steps.cfg"), "[Mode]\nOpMode=" + std::to_string(c.mode) + "\n");
        RecordsOf(*frame).m_Run.m_bRunning = c.running;
        RecordsOf(*frame).m_Run.m_bPlaybackRunning = c.running;
        // The ports and the view are made before the log is cleared, so the log compared below
        // holds the calls of the load alone.
        frame->CreateSoundPorts();
        frame->OpenSpectrumView(0);
        log.Clear();
        frame->LoadConfiguration("steps.cfg");

        // The load's Stop ends the playback and its output port first, then the run, its input
        // port included; the Post Process run's stop and Stop itself end the alarms. The
        // playback has stopped for good: no later step stops it again.
        Calls expected = {"out0.Close", "out0.Destroyed", "in0.Close", "StopAlarms", "StopAlarms"};
        // Every window closed; the settings re-applied, from a new input port on; the windows
        // the file marks open (the reader's defaults: the left spectrum) open again.
        expected.insert(expected.end(), {"Spectrum 0 closed", "phase scope closed"});
        expected.insert(expected.end(), {"in0.Close", "in0.Destroyed", "in0.SetFormat 1 48000 2"});
        expected.insert(expected.end(), {"UpdateBarMenuChecks", "OpenSpectrumView 0 {0,0,1080,400}"});
        EXPECT_EQ(log.Calls(), expected);
        // Closing the window must also clear the frame's pointer; otherwise the slot would refer
        // to a destroyed object.
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pPhaseScope, nullptr);
        EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, c.mode);
        EXPECT_EQ(ConfigName(), "steps");
    }
}

TEST_F(ConfigurationCommandsTest, WindowsMarkedOpenReopenInTheirOrderAtTheirRectangles) {
    struct Window {
        const char* statusSection;
        const char* statusKey;
        const char* placementKey;
        const char* call;
    };
    // The rows stand in the order in which the frame must open the windows, and the row number
    // also fixes each rectangle. The status key and the placement key are separate texts that
    // differ for some windows, such as "TimeSeries" and "Time Series".
    const Window windows[] = {
        {"ViewStatus", "Main", "Main", nullptr},
        {"ViewStatus", "TimeSeries", "Time Series", "OpenTimeSeriesView"},
        {"ViewStatus", "SpectraPlot", "Spectrum", "OpenSpectrumView 0"},
        {"ViewStatus", "PhasePlot", "Phase", "OpenPhaseView 0"},
        {"ViewStatus", "Spectrogram", "Spectrogram", "OpenSpectrogramView 0"},
        {"ViewStatus", "SurfacePlot", "3-D Surface", "OpenSurfaceView 0"},
        {"ViewStatusR", "SpectraPlot", "Spectrum2", "OpenSpectrumView 1"},
        {"ViewStatusR", "PhasePlot", "Phase2", "OpenPhaseView 1"},
        {"ViewStatusR", "Spectrogram", "Spectrogram2", "OpenSpectrogramView 1"},
        {"ViewStatusR", "SurfacePlot", "3-D Surface2", "OpenSurfaceView 1"},
        {"ViewStatus", "SignalGenerator", "Signal Generator", "OnSignalGenerator"},
        {"ViewStatus", "Peak Freq", "Peak Freq", "OnPeakFrequency"},
        {"ViewStatus", "Peak Amp", "Peak Amp", "OnPeakAmplitude"},
        {"ViewStatus", "Total Pwr", "Total Pwr", "OnTotalPower"},
        {"ViewStatus", "THD", "THD", "OnThd"},
        {"ViewStatus", "THD_N", "THD_N", "OnThdN"},
        {"ViewStatus", "IMD", "IMD", "OnImd"},
        {"ViewStatus", "SNR", "SNR", "OnSnr"},
        {"ViewStatus", "SINAD", "SINAD", "OnSinad"},
        {"ViewStatus", "leq Analysis", "Leq Analysis", "OnLeq"},
        {"ViewStatus", "THD_vs_Freq", "THD_Freq", "OnThdNVsFrequency"},
        {"ViewStatus", "Reverb", "Reverb", "OnReverberationTime"},
        {"ViewStatus", "Macro", "Macro", "OnMacroProcessor"},
        {"ViewStatus", "NF", "NF", "ToggleNoiseFigureView 7"},
        {"ViewStatus", "Delay Finder", "Delay Finder", "OnDelayFinder"},
        {"ViewStatus", "Phase Scope", "Phase Scope", "OnPhaseScope"},
        {"ViewStatus", "CSEL View", "CSEL View", "OnCsel"},
        {"ViewStatus", "Alerts View", "Alerts View", "OnAlerts"},
    };
    // The file lists the windows in reverse: the order of opening is the frame's own.
    std::string status = "[ViewStatus]\nNoiseFigurePolarity=7\n", statusR = "[ViewStatusR]\n",
                placement = "[Placement]\n";
    Calls expected;
    // Row k gets an offset rectangle, so a window opened with another row's placement is noticed.
    // Row 3, for example, gets {30,16,430,315}.
    for (int k = 27; k >= 0; --k) {
        const Window& w = windows[k];
        const platform::ScreenRect rect{k * 10, k * 5 + 1, k * 10 + 400, k * 5 + 300};
        (std::string(w.statusSection) == "ViewStatus" ? status : statusR) += std::string(w.statusKey) + "=1\n";
        platform::WindowPlacement p;
        p.showCmd = platform::kShowNormal;
        p.normalPosition = rect;
        placement += std::string(w.placementKey) + "=" + FormatWindowPlacement(p) + "\n";
    }
    // The utility windows are real: they open at their rectangles.
    constexpr int kGenerator = 10;
    constexpr int kFirstAnalysis = 11;
    constexpr int kLeq = 19;
    constexpr int kThdFreq = 20;
    constexpr int kReverb = 21;
    constexpr int kMacro = 22;
    constexpr int kNoiseFigure = 23;
    constexpr int kDelayFinder = 24;
    constexpr int kPhaseScope = 25;
    constexpr int kCsel = 26;
    constexpr int kAlerts = 27;
    // True for windows that are created as real objects, whose positions are read from the widgets
    // below. The others are checked through the rectangle the log records; with the present
    // numbers those are rows 1 to 9, the plot views of both channels.
    auto real = [&](int k) {
        return k == kGenerator || (k >= kFirstAnalysis && k <= kLeq) || k == kThdFreq || k == kReverb || k == kMacro ||
               k == kNoiseFigure || k == kDelayFinder || k == kPhaseScope || k == kCsel || k == kAlerts;
    };
    // Starts at 1 because row 0, the main window, has a null call text, which must not be made
    // into a string.
    for (int k = 1; k < 28; ++k)
        if (!real(k))
            expected.push_back(std::string(windows[k].call) + " " +
                               StandInRectText({k * 10, k * 5 + 1, k * 10 + 400, k * 5 + 300}));
    // The right channel's views open with independent channels and both channels processed.
    const std::string settings = "[Settings]\nNumChannels=2\nChannelProcessing=2\nIndependentScalingAndCalibration=1\n";
    WriteAll(ConfigFile("all.cfg"), settings + status + statusR + placement);

    frame->LoadConfiguration("all.cfg");
    Calls opened;
    // Only calls logged with a rectangle contain " {", so this leaves out port, alarm and menu
    // calls and keeps the order of the view openings.
    for (const std::string& call : log.Calls())
        if (call.find(" {") != std::string::npos) opened.push_back(call);
    EXPECT_EQ(opened, expected);
    // ASSERT, not EXPECT: the next line follows the pointer, so the test has to end here if the
    // window was not made.
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen->pos(), QPoint(kGenerator * 10, kGenerator * 5 + 1));
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView->pos(), QPoint(kLeq * 10, kLeq * 5 + 1));
    // Rows 11 to 18 are the eight analysis views, held in one array by row number less 11: row 13
    // is entry 2, expected at (130,66). Row 19 is left out because that view has a pointer of its
    // own, checked above.
    for (int k = kFirstAnalysis; k < kLeq; ++k) {
        const QWidget* view = RecordsOf(*frame).m_Utilities.m_pAnalysisView[k - kFirstAnalysis];
        ASSERT_NE(view, nullptr) << k;
        EXPECT_EQ(view->pos(), QPoint(k * 10, k * 5 + 1)) << k;
    }
    // Without a main window to hold them the THD-versus-frequency and RT-60 windows are made
    // without windows of their own.
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pThdFreq, nullptr);
    if (RecordsOf(*frame).m_Utilities.m_pThdFreq->Window()) {
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq->Window()->OuterWindow()->pos(),
                  QPoint(kThdFreq * 10, kThdFreq * 5 + 1));
    }
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    if (RecordsOf(*frame).m_Utilities.m_pReverb->Window()) {
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb->Window()->OuterWindow()->pos(),
                  QPoint(kReverb * 10, kReverb * 5 + 1));
    }
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->Window()->pos(), QPoint(kMacro * 10, kMacro * 5 + 1));
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pNoiseFigureView, nullptr);
    // The polarity comes from the [ViewStatus] section, the same section that marks the window
    // open.
    EXPECT_EQ(RecordsOf(*frame).m_NoiseFigurePolarity, 7);
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pDelayFinder->pos(), QPoint(kDelayFinder * 10, kDelayFinder * 5 + 1));
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pPhaseScope, nullptr);
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pCselView, nullptr);
    frame->OnLeq();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pAlertsView, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pAlertsView->pos(), QPoint(kAlerts * 10, kAlerts * 5 + 1));
    frame->OnAlerts();
}

TEST_F(ConfigurationCommandsTest, MacroProcessorThatRunsTheLoadStaysAndIsNotOpenedTwice) {
    WriteAll(ConfigFile("macro.cfg"), "[ViewStatus]\nMacro=1\n[MacroOpts]\nMacroFilename=other.mac\n");
    SetFixedText(RecordsOf(*frame).m_MacroOptions.MacroFilename, "running.mac");
    // A macro processor marked as running stands for the one that issued the load. Closing it or
    // opening a second would end or double the macro in the middle of its own command.
    auto* macro = new TMacro;
    macro->m_bRunning = 1;
    RecordsOf(*frame).m_Utilities.m_pMacro = macro;
    frame->LoadConfiguration("macro.cfg");
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, macro);
    EXPECT_TRUE(log.Starting("OnMacroProcessor").empty());
    // The file names other.mac, but the running macro's file name has to survive the load.
    EXPECT_EQ(FixedText(RecordsOf(*frame).m_MacroOptions.MacroFilename), "running.mac");

    // Without a macro processor open, the configuration opens one.
    delete RecordsOf(*frame).m_Utilities.m_pMacro;
    // Cleared because delete leaves the pointer dangling, and the next load looks at this slot to
    // decide whether a macro processor is open.
    RecordsOf(*frame).m_Utilities.m_pMacro = nullptr;
    log.Clear();
    frame->LoadConfiguration("macro.cfg");
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    // The file has no [Placement] section, so this is where the window opens when no rectangle is
    // stored for it.
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->Window()->pos(), QPoint(600, 600));
    EXPECT_EQ(FixedText(RecordsOf(*frame).m_MacroOptions.MacroFilename), "other.mac");
}

TEST_F(ConfigurationCommandsTest, SaveRecordsThePlacementsInOrderAndTheFileBringsEverythingBack) {
    // Distinct settings, consistent with what applying them keeps.
    FftSettings& fft = RecordsOf(*frame).m_FftSettings;
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    fft.Format.Set(96000, 2, 3, false);
    fft.FFTsize = 16384;
    fft.ChannelProcessing = 2;
    fft.IndependentScalingAndCalibration = 1;  // the right channel has views of its own
    fft.AverageBlocks = 20;
    fft.DelayTimeMsec = 2.5f;
    RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = 2;
    RecordsOf(*frame).m_Trigger.Enable = 1;
    RecordsOf(*frame).m_RunControl.bEnableSpacebar = 1;
    RecordsOf(*frame).m_bShowToolbar2 = 0;
    RecordsOf(*frame).m_NoiseFigurePolarity = 7;
    SetFixedText(RecordsOf(*frame).m_OpenFileName, "/data/wave/run 4.wav");
    SetFixedText(RecordsOf(*frame).m_Calibration[1].ChannelName, "Rear mic");
    SetFixedText(RecordsOf(*frame).m_MacroOptions.OutputFilename, "/data/macro/out.txt");  // empty reads as a default

    Calls& calls = ports.script.log.calls;
    StandInPlot<TSeriesPlot> series("series", calls, {10, 20, 610, 420});
    StandInPlot<TSpectraPlot> spectrum("spectrum L", calls, {30, 40, 630, 440});
    StandInPlot<TSurfacePlot> surface("surface R", calls, {50, 60, 650, 460});
    StandInWindow generator("generator", calls, {100, 110, 300, 310});
    StandInWindow phase("phase scope", calls, {120, 130, 320, 330});
    StandInWindow delay("delay finder", calls, {140, 150, 340, 350});
    StandInWindow alerts("alerts", calls, {160, 170, 360, 370});
    RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
    RecordsOf(*frame).m_Views.m_pSpectraPlot[0] = &spectrum;
    RecordsOf(*frame).m_Views.m_pSurfacePlot[1] = &surface;
    RecordsOf(*frame).m_Utilities.m_pSigGen = generator.As<CSigGen>();
    RecordsOf(*frame).m_Utilities.m_pPhaseScope = phase.As<TPhaseScope>();
    RecordsOf(*frame).m_Utilities.m_pDelayFinder = delay.As<TDelayFinder>();
    RecordsOf(*frame).m_Utilities.m_pAlertsView = alerts.As<CAlertsView>();

    const std::string saved = Elsewhere("bench 2.cfg");
    fs::create_directories(Elsewhere(""));
    frame->SaveConfiguration(saved);
    // The expected order is the frame's, not that of the assignments above: the series plot is
    // read before the left channel's spectrum and again before the right channel's surface, and
    // the delay finder comes before the phase scope.
    EXPECT_EQ(log.Starting("placement"),
              (Calls{"placement series", "placement spectrum L", "placement series", "placement surface R",
                     "placement generator", "placement delay finder", "placement phase scope", "placement alerts"}));
    EXPECT_EQ(ConfigName(), "bench 2");
    const std::string text = ReadAll(saved);
    // The newline in front and the line end behind make each a match of a whole line. "Delay
    // Finder" occurs twice in the file, once as an open mark and once with its placement.
    for (const char* line : {"\nSpectraPlot=1\r\n", "\nDelay Finder=1\r\n", "\nPhase Scope=1\r\n", "\nPhasePlot=0\r\n",
                             "\nDelay Finder=0, 1, {-1,-1}, {-1,-1}, {140,150,340,350}\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // Everything closed and changed; the file brings the settings and the windows back.
    RecordsOf(*frame).m_Views.m_pSeriesPlot = nullptr;
    RecordsOf(*frame).m_Views.m_pSpectraPlot[0] = nullptr;
    RecordsOf(*frame).m_Views.m_pSurfacePlot[1] = nullptr;
    RecordsOf(*frame).m_Utilities.m_pSigGen = nullptr;
    RecordsOf(*frame).m_Utilities.m_pPhaseScope = nullptr;
    RecordsOf(*frame).m_Utilities.m_pDelayFinder = nullptr;
    RecordsOf(*frame).m_Utilities.m_pAlertsView = nullptr;
    // Puts the defaults back so that the values compared later can only have come from the file.
    frame->SetConstructionDefaults();
    log.Clear();
    frame->LoadConfiguration(saved);
    const std::string again = Elsewhere("again.cfg");
    // Writes the reloaded state without going through a save, so the current name stays "bench 2",
    // as checked at the end. Comparing the two texts covers the whole file, not just the fields
    // set above.
    frame->WriteConfigFile(again);
    EXPECT_EQ(FirstDifference(ReadAll(again), text), "");
    Calls opened;
    for (const std::string& call : log.Calls())
        if (call.find(" {") != std::string::npos) opened.push_back(call);
    EXPECT_EQ(opened, (Calls{"OpenTimeSeriesView {10,20,610,420}", "OpenSpectrumView 0 {30,40,630,440}",
                             "OpenSurfaceView 1 {50,60,650,460}"}));
    EXPECT_NE(RecordsOf(*frame).m_Utilities.m_pPhaseScope, nullptr);
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pDelayFinder->pos(), QPoint(140, 150));
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen->pos(), QPoint(100, 110));
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pAlertsView, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pAlertsView->pos(), QPoint(160, 170));
    frame->OnAlerts();
    EXPECT_EQ(RecordsOf(*frame).m_AcceleratorTable, 191);
    // Derived from the loaded values rather than set by the test: 2.5 ms at 96000 samples per
    // second is 240 samples.
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, 240);
    EXPECT_EQ(ConfigName(), "bench 2");
}

// A load that cannot read its file is no load: it says so and leaves everything as it was
// (settings, name, windows, the undo configuration), not a half-done one that closed the views.
TEST_F(ConfigurationCommandsTest, UnreadableFileIsReportedAndNothingChanges) {
    // A folder with the name of a configuration file: the path exists but cannot be read as a
    // file, which has a message different from that of an absent one.
    fs::create_directories(ConfigFile("x.cfg"));
    SetFixedText(RecordsOf(*frame).m_CurrentConfigName, "bench");
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"absent.cfg", "Failure reading configuration file: " + ConfigFile("absent.cfg")},
        {"x.cfg", ConfigFile("x.cfg") + " is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScriptedMessageBoxPresenter boxes;
        RecordsOf(*frame).m_FftSettings.FFTsize = 16384;
        RecordsOf(*frame).m_OperatingMode = kModeRecorder;
        // The second round finds the view still open, because the refused load in the first must
        // not close it. Opening it here is needed once only.
        if (!RecordsOf(*frame).m_Views.m_pSpectraPlot[0]) frame->OpenSpectrumView(0);
        log.Clear();

        frame->LoadConfiguration(c.name);
        // Ends the test when there is no box, since the lines below read the first one.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 16384);
        EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModeRecorder);
        EXPECT_EQ(ConfigName(), "bench");
        EXPECT_EQ(log.Calls(), Calls{});  // no window closed or opened
        EXPECT_FALSE(fs::exists(undo));
    }
}

// Random bytes are no configuration: refused by name, and nothing changes.
TEST_F(ConfigurationCommandsTest, RandomBytesAreRefusedAndNothingChanges) {
    // The fixed seed repeats the same bytes from run to run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(22);
    // Drawn as int and then narrowed, because the standard does not allow this distribution to be
    // used with char types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string noise(8192, '\0');
    for (char& c : noise) c = static_cast<char>(byte(rng));
    WriteAll(ConfigFile("noise.cfg"), noise);
    testing_support::ScriptedMessageBoxPresenter boxes;
    RecordsOf(*frame).m_FftSettings.FFTsize = 16384;
    // A second setting from another record, so a partial load that touched only one of them would
    // still be caught.
    RecordsOf(*frame).m_RunControl.LimitFFT = 64;
    log.Clear();
    frame->LoadConfiguration("noise.cfg");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ConfigFile("noise.cfg") +
                                                      " is not a configuration file: it holds no section of one. "
                                                      "Nothing was changed."});
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 16384);
    EXPECT_EQ(RecordsOf(*frame).m_RunControl.LimitFFT, 64);
    EXPECT_EQ(log.Calls(), Calls{});
    EXPECT_EQ(ConfigName(), "");
}

// An empty file asks for every default; a text without a section of a configuration, even
// blank lines alone, is refused as random bytes are.
TEST_F(ConfigurationCommandsTest, AnEmptyFileSetsEveryDefaultAndBlankLinesAreRefused) {
    // The rule turns on the length: a file of zero bytes is accepted, while one that holds only
    // line ends or spaces is refused, although neither has a section.
    const struct {
        const char* name;
        const char* text;
        bool taken;
    } cases[] = {{"empty.cfg", "", true}, {"blank.cfg", "\r\n\r\n", false}, {"spaces.cfg", "   ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(ConfigFile(c.name), c.text);
        testing_support::ScriptedMessageBoxPresenter boxes;
        RecordsOf(*frame).m_FftSettings.FFTsize = 16384;
        frame->LoadConfiguration(c.name);
        if (c.taken) {
            // The streamed text is evaluated only when the check fails, that is when there is at
            // least one box, so the index is valid.
            EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
            // The file sets nothing, so 16384 has to give way to the default of 8192.
            EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 8192);
        } else {
            EXPECT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 16384);
        }
    }
}

TEST_F(ConfigurationCommandsTest, UnreadableConfigurationOnTheCommandLineLeavesTheWindowWhereItWas) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    // Entry 0 is the main window's placement. It is stored before the window is created, because
    // the window takes its rectangle from here.
    SetFixedText(RecordsOf(*frame).m_WindowPlacements[0].Text, "0, 1, {-1,-1}, {-1,-1}, {40,30,1040,730}");
    RecordsOf(*frame).m_CommandLine = ParseCommandLine({"missing.cfg"});
    ASSERT_TRUE(frame->CreateFrameWindow());
    frame->MainWindow()->show();
    // Lets the events queued by showing the window be handled before its geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 1u);
    // Made at the stored rectangle (a window frame, where there is one, comes on top of it).
    const QRect placed = frame->MainWindow()->frameGeometry();
    EXPECT_EQ(placed.topLeft(), QPoint(40, 30));
    // The stored width is 1040 - 40 = 1000 and the height 730 - 30 = 700. Up to 19 more pixels are
    // accepted each way for the window frame.
    EXPECT_GE(placed.width(), 1000);
    EXPECT_LT(placed.width(), 1020);
    EXPECT_GE(placed.height(), 700);
    EXPECT_LT(placed.height(), 720);
    // The load did not happen: no undo configuration was written for it.
    EXPECT_FALSE(fs::exists(undo));
}

TEST_F(ConfigurationCommandsTest, AnEntryChosenInTheToolbarsListIsLoadedOnceControlIsBack) {
    // Written before the window is made, so the toolbar's list already holds it. The extension in
    // capitals must be found too, and the real file name used for the load.
    WriteAll(ConfigFile("B.CFG"), "[Settings]\nFFTsize=2048\n");
    MakeWindow();
    QComboBox* list = RecordsOf(*frame).m_pToolbar->ConfigurationList();
    ASSERT_EQ(list->count(), 2);
    ASSERT_EQ(list->itemText(1), "B");
    // Emitted by hand because setting a combo box's index from code does not emit activated, which
    // stands for a choice by the user.
    emit list->activated(1);
    // The Stop, with the window's output and input ports.
    EXPECT_EQ(log.Calls(), (Calls{"out0.Close", "out0.Destroyed", "in0.Close", "StopAlarms", "StopAlarms"}));
    // The Stop has run at once, but the load itself still waits for the event loop, so the size is
    // not yet the 2048 of the file.
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 8192);
    QApplication::processEvents();
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 2048);  // the file of that name on disk
    EXPECT_EQ(ConfigName(), "B");
    EXPECT_EQ(list->currentText(), "B");
}

TEST_F(ConfigurationCommandsTest, ConfigurationListRequestLoadsOnceControlIsBackAndShowsTheName) {
    MakeWindow();
    // Written after the window was made, so the name must appear in the list as a result of the
    // load.
    WriteAll(ConfigFile("A.cfg"), "[Settings]\nFFTsize=2048\n");
    frame->PostLoadConfiguration(ConfigFile("A.cfg"));
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 8192);  // not inside the list's own handler
    // Unlike a choice in the toolbar's list, posting a request does not even stop the run right
    // away; all of it waits for the event loop.
    EXPECT_TRUE(log.Calls().empty());
    QApplication::processEvents();
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 2048);
    EXPECT_EQ(ConfigName(), "A");
    EXPECT_EQ(RecordsOf(*frame).m_pToolbar->ConfigurationList()->currentText(), "A");

    // A request still waiting when the window goes is dropped.
    WriteAll(ConfigFile("B.cfg"), "[Settings]\nFFTsize=1024\n");
    // The window is destroyed before events are handled, so the request must not reach the frame:
    // the size stays at the 2048 of the first load instead of 1024.
    frame->PostLoadConfiguration(ConfigFile("B.cfg"));
    frame->DestroyFrameWindow();
    QApplication::processEvents();
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 2048);
}

// The save or open dialog for configuration files, starting in `folder`; only saving asks
// before it replaces a file.
void ExpectDialog(const std::pair<platform::FileDialogRequest, bool>& asked, bool save, const std::string& folder) {
    // The second part of the pair is the flag ScriptedFileDialogs recorded: true for a save
    // dialog, false for an open dialog.
    const auto& [request, isSave] = asked;
    EXPECT_EQ(isSave, save);
    EXPECT_EQ(request.title, save ? "Save Configuration File" : "Open Configuration File");
    EXPECT_EQ(request.filter, "Configuration Files (*.cfg)");
    EXPECT_EQ(request.initialName, "*.cfg");
    EXPECT_EQ(request.defaultExtension, "cfg");
    EXPECT_EQ(request.initialFolder, folder);
    EXPECT_EQ(request.promptOverwrite, save);
}

TEST_F(ConfigurationCommandsTest, F7AndF8AskInTheWorkingFolderAndKeepTheOneChosen) {
    ScriptedFileDialogs dialogs;
    const std::string saved = Elsewhere("room.cfg");
    fs::create_directories(Elsewhere(""));
    RecordsOf(*frame).m_FftSettings.FFTsize = 4096;
    dialogs.answers = {saved};
    frame->OnCommand(kCmdSaveConfiguration);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    ExpectDialog(dialogs.requests[0], true, ConfigFolder());
    EXPECT_TRUE(fs::is_regular_file(saved));
    // Choosing a file elsewhere moves the working folder only. The configured folder keeps its
    // value, and the two must stay apart because the undo file goes by the configured one.
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_WorkingDataPaths, kConfigFolder), dir.File("elsewhere"));
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_DataPaths, kConfigFolder), ConfigFolder());
    EXPECT_EQ(ConfigName(), "room");

    // A size other than the 4096 just saved, so the next check shows that the file was really
    // loaded.
    RecordsOf(*frame).m_FftSettings.FFTsize = 512;
    dialogs.answers = {saved};
    frame->OnCommand(kCmdLoadConfiguration);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    // The open dialog starts in the folder the save dialog was left in, so the two commands share
    // one working folder.
    ExpectDialog(dialogs.requests[1], false, dir.File("elsewhere"));
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 4096);
    // The undo configuration lies in the configuration folder, not the one browsed to.
    EXPECT_TRUE(fs::exists(undo));

    // Cancel in either dialog changes nothing.
    log.Clear();
    RecordsOf(*frame).m_FftSettings.FFTsize = 512;
    // No answers are left in the queue, so both dialogs return an empty name, which is how a
    // cancel is reported.
    frame->OnCommand(kCmdLoadConfiguration);
    frame->OnCommand(kCmdSaveConfiguration);
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 512);
    // The current size of 512 is not in the earlier file, so the cancelled save did not write to
    // the last name used.
    EXPECT_EQ(ReadAll(saved).find("FFTsize=512"), std::string::npos);
}

}  // namespace
