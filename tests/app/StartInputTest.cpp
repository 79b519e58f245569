// Starting and stopping an acquisition on a frame with scripted sound ports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CToolBtn.h"
#include "app/CToolbar2.h"
#include "app/DataPaths.h"
#include "app/InputRunFixture.h"
#include "app/ScriptedModuleLink.h"
#include "audio/RingTestSupport.h"
#include "audio/TDaqDevice.h"
#include "plots/TSeriesPlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/TestTempDir.h"
#include "utilities/CDataGrid.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TLeqEngine.h"
#include "wavedata/SharedUtilities.h"

namespace fs = std::filesystem;

namespace {

using Calls = std::vector<std::string>;
using platform::MessageBoxIcon;

// The identifier by which the data-logging test looks the button up in m_pToolbar2. The test
// asserts that the lookup found a button before it asks for the latch state, so a changed number
// fails there and not on a null pointer.
constexpr int kDataLoggingButton = 514;

// The common start of the no-device messages. The failure table appends a "Looked for" part that
// depends on the driver mode, so this text must stay free of anything specific to one driver.
constexpr const char* kNoSoundCards = "No Sound Cards were detected on your system.  Please check the device options.";
// Compared letter for letter with the text of the message box, both in the failure table and in
// the ini length test. A change of wording in the frame has to be made here as well.
constexpr const char* kRamRecordingFailed =
    "Failure creating temporary wave file iin memory - please reduce the maximum recording time in the <File><File "
    "I/O Options> menu.";

// A time-series view that tells the log what the frame asks of it.
class LoggingSeriesPlot : public TSeriesPlot {
public:
    // Keeps a reference to the log and no copy, so the log must outlive the view. Given the log of
    // the scripted ports, the view's calls fall into the same list as the port calls, and one
    // expected list can then check the order between the two.
    explicit LoggingSeriesPlot(std::vector<std::string>& log) : m_Log(log) {}
    using TPlotBase::m_FirstVisible;
    using TPlotBase::m_LastVisible;
    // The three overrides note the call and do not pass it on to TSeriesPlot. What the frame asks
    // for is therefore visible in the log, but the span or marker it asked for is not applied to
    // this view.
    void RefreshPlot() override { m_Log.push_back("view.RefreshPlot"); }
    // std::to_string writes a float with six decimals, so a start of 0 is logged as "0.000000".
    // Expected texts have to be built the same way, from a value of the same precision.
    void SetTimeSpan(float start, float end) override {
        m_Log.push_back("view.SetTimeSpan " + std::to_string(start) + " " + std::to_string(end));
    }
    void MoveTimeMarker(float seconds) override { m_Log.push_back("view.MoveTimeMarker " + std::to_string(seconds)); }

private:
    std::vector<std::string>& m_Log;
};

// Adds to the fixture what several tests compare against: the closing calls of a wave-audio start,
// the signs that no run began, and recorded samples next to the numbers they were made from. The
// tests change the frame's state through RecordsOf before StartInput, feed capture buffers with
// Deliver, and read the same state again after StopInput.
class StartInputTest : public InputRunFixture {
protected:
    // The calls of a wave-audio start from opening the port to starting it.
    static Calls QueueAndStart() {
        Calls calls;
        // The buffers have to be queued in index order, and the whole set before capture starts.
        // Taking the count from kWaveAudioBufferCount keeps the list right when that constant
        // changes.
        for (int i = 0; i < kWaveAudioBufferCount; ++i) calls.push_back("in0.QueueBuffer " + std::to_string(i));
        calls.push_back("in0.StartCapture");
        return calls;
    }
    // Nothing of a run was started.
    void ExpectNotStarted() const {
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
        // A start can fail before there is a device, so a null Device() also counts as not
        // started.
        if (Device()) {
            EXPECT_FALSE(Device()->IsInputStarted());
        }
        // This looks through the log, so a caller that ran something earlier must clear the log
        // before the start it wants to judge.
        EXPECT_FALSE(Logged("asio.Start"));
    }
    // The frames of a wave, read raw from channel 0.
    static std::vector<float> Frames(const TWaveFile& wave, uint32_t first, uint32_t count) {
        // The index counts frames, not bytes or samples, and the result is compared element by
        // element with what Numbers gives for the same stretch.
        std::vector<float> values;
        for (uint32_t f = first; f < first + count; ++f) values.push_back(wave.ReadSample(f, 0, false));
        return values;
    }
    // The value expected at frame k is k modulo the range the format can number, so long runs
    // repeat their numbers. The count is 64 bits wide because it covers the frames captured in a
    // run, which can exceed what the buffer holds.
    static std::vector<float> Numbers(uint64_t first, uint32_t count, const TWaveFormat& format) {
        std::vector<float> values;
        for (uint64_t k = first; k < first + count; ++k) values.push_back(float(k % ring_test::NumberRange(format)));
        return values;
    }
};

// Follows one run with a view, the generator, the Leq viewer and data logging attached at once, so
// that the log shows their order relative to the ports. Several values are first set to what a run
// must change, such as the Csel trace shown and a trigger request pending; the later checks would
// mean nothing if these lines were dropped.
TEST_F(StartInputTest, StartRunsItsStepsInOrderAndStopUndoesThem) {
    LoggingSeriesPlot series(ports.script.log.calls);
    series.SetCselTrace(true);
    // The visible range 100 to 900 must reappear after the start as the first and last frame of
    // the wave span.
    series.m_FirstVisible = 100;
    series.m_LastVisible = 900;
    RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
    ASSERT_NE(OpenGenerator(), nullptr);
    frame->OnLeq();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    RecordsOf(*frame).m_LeqSettings.RecalculationMode = 1;  // the readings come when the run stops
    // Marked in a field only a new engine sets: the new one may take the old one's address.
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(0), nullptr);
    // One less than a new engine carries. Finding kCapacity after the start therefore shows that
    // the engine was replaced and not merely cleared.
    RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(0)->m_Capacity = TLeqEngine::kCapacity - 1;
    testing_support::TestTempDir logFolder;
    SetFolder(RecordsOf(*frame).m_WorkingDataPaths, kLogFolder, logFolder.Path().string());
    RecordsOf(*frame).m_DataLogSettings.Enable = 1;
    RecordsOf(*frame).m_DataLogSettings.Channels[0].Enable = 1;
    // At 48000 Hz 0.3 ms are 14.4 frames, a fraction that shows how the frame turns the delay into
    // whole samples.
    RecordsOf(*frame).m_FftSettings.DelayTimeMsec = 0.3f;
    RecordsOf(*frame).m_Trigger.bForceTrigger = 1;  // a request left from before the run
    // Without ports the start has to make them anew, which is why the expected list begins with
    // setting the format and opening. The log is cleared after this call so that the closing of
    // old ports does not appear in it.
    frame->DeleteSoundPorts();
    log.Clear();

    frame->StartInput();
    // The view is refreshed for the live blocks, again with the new chain, and once more when
    // the frame clears the views for the run; the generator (stopped already) starts its output
    // before the input starts.
    Calls expected = {
        "in0.SetFormat 1 48000 2", "in0.SetFormat 1 48000 2",  "in0.Open",         "in0.IsFormatSupported 48000 2",
        "view.RefreshPlot",        "view.RefreshPlot",         "view.RefreshPlot", "in0.SetRecordingTarget",
        "in0.SetupBuffers 1024",   "out0.SetFormat 1 48000 2", "out0.Open",        "out0.IsFormatSupported 48000 2",
        "out0.SetSource 1 -1 -1",  "out0.StartPlayback"};
    // The input's buffers and its start come after the generator's StartPlayback, so output is
    // already under way when capture begins.
    for (const auto& call : QueueAndStart()) expected.push_back(call);
    EXPECT_EQ(log.Calls(), expected);
    EXPECT_TRUE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());  // logging opened its file after the input started
    EXPECT_EQ(series.LogoShown(), 0);                   // the run draws where the logo was
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    // The Leq viewer starts a new measurement with the run.
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(0)->m_Capacity, TLeqEngine::kCapacity);
    // The readings are held until the stop, so the cell still shows zero here. The same cell is
    // compared again after StopInput, where it must differ.
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView->Grid()->Cell(1, 2)->Text, std::string("   0.0"));
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, 14);  // 14.4 + 0.5, truncated
    EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.SourceKind, 1);      // the view shows the live blocks
    EXPECT_EQ(series.ShowsCselTrace(), 0);
    EXPECT_EQ(series.WaveSpanFirst(), 100u);
    EXPECT_EQ(series.WaveSpanLast(), 900u);
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.bForceTrigger, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_RunStartTimeOfDay, -1.0);
    // The acquisition poll runs every 10 ms.
    ASSERT_TRUE(frame->IsTimerSet(kAcquisitionTimer));
    // Advancing by exactly one period must fire the acquisition timer once, at 10 ms, and no other
    // timer.
    timers.Advance(10);
    EXPECT_EQ(timers.Fired(), (std::vector<std::pair<int, long long>>{{kAcquisitionTimer, 10}}));
    // The real-time buffer records what is captured.
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    // The capture target and the frame must point to the same wave, otherwise the run would fill a
    // buffer that the view is not given at the stop.
    EXPECT_EQ(Device()->Target().GetFile(), RecordsOf(*frame).m_pWaveFile);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_bEnergyOn, 1);

    // A second Run while running does nothing.
    const size_t started = log.Calls().size();
    // `started` marks the length of the log after the first start, and CallsFrom returns what was
    // added since. The mark is used again after the stop, so the deliveries in between must not
    // add a call either.
    frame->StartInput();
    EXPECT_EQ(CallsFrom(started), Calls{});

    // Four capture buffers of 256 frames make 1024 frames. That is the recorded length checked at
    // the end, and at 48000 Hz it puts the time marker at about 0.021333 s.
    Deliver(4);
    EXPECT_TRUE(RecordsOf(*frame).m_Utilities.m_pSigGen->IsRunning());
    frame->StopInput();
    EXPECT_FALSE(RecordsOf(*frame).m_Utilities.m_pSigGen->IsRunning());
    // The order matters: the output is closed and destroyed before the input closes, and only then
    // does the view get the whole span, a refresh and the marker at the end of the recorded data.
    EXPECT_EQ(CallsFrom(started),
              (Calls{"out0.Close", "out0.Destroyed", "in0.Close",
                     "view.SetTimeSpan 0.000000 " + std::to_string(TSeriesPlot::kWholeSpanEnd), "view.RefreshPlot",
                     "view.MoveTimeMarker " + std::to_string(4 * 256 / 48000.0f)}));
    EXPECT_FALSE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());
    // The Leq viewer recalculates as the run stops.
    EXPECT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView->Grid()->Cell(1, 2)->Text, std::string("   0.0"));
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(series.LogoShown(), 1);
    EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
    EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.SourceKind, 0);  // the view shows the recorded data
    // After the stop the view has to be bound to the recorded wave and to the chain's first block,
    // no longer to the live blocks.
    EXPECT_EQ(series.Binding().wave, RecordsOf(*frame).m_pWaveFile);
    EXPECT_EQ(series.Binding().leftBlock, RecordsOf(*frame).m_Chain.Block(0));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 4u * 256);
}

// The log is not cleared before the start, so its being empty shows two things: setting up the
// frame leaves no call in it, and StartInput returns in this mode before it touches a port.
TEST_F(StartInputTest, PostProcessModeStartsNothing) {
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    frame->StartInput();
    EXPECT_EQ(log.Calls(), Calls{});
    ExpectNotStarted();
}

// Each row spoils one condition of a start that would otherwise succeed. The loop first puts back
// everything a row may have changed, then prepares, starts, and expects one error box with the
// row's text, or no box where the text is empty. A new row that changes another setting needs that
// setting restored in the loop too.
TEST_F(StartInputTest, EachFailureIsToldAndStartsNothing) {
    const std::string missing = Root() + "no/such/folder";
    const std::string notAFolder = Root() + "plain-file";
    // An ordinary file in the place of a directory: no file can be created beneath it, whatever
    // rights the user running the test has.
    WriteFile(notAFolder, "");
    // The values are copied into strings because a later setenv may invalidate the pointer that
    // getenv returned. An empty TMPDIR is treated like an unset one, while the optional for the
    // server name keeps unset and empty apart.
    const char* tmp = std::getenv("TMPDIR");
    const std::string systemTemp = tmp ? tmp : "";
    const char* jack = std::getenv("JACK_DEFAULT_SERVER");
    const std::optional<std::string> jackServer = jack ? std::optional<std::string>(jack) : std::nullopt;
    const struct {
        const char* name;
        std::function<void(InputRunFixture&, CMainFrame&, scripted::Script&)> prepare;
        std::string message;
    } cases[] = {
        {"temporary folder missing",
         [&](InputRunFixture&, CMainFrame& f, scripted::Script&) {
             // The path set here must come back word for word inside the message, so the user can
             // see which folder was meant.
             SetFolder(RecordsOf(f).m_DataPaths, kTempFolder, missing);
         },
         "The file folder \"" + missing +
             "\" does not exist (error code = 2).  Please check the path/folder settings under the <File><Set Paths> "
             "menu."},
        {"no capture device", [](InputRunFixture&, CMainFrame&, scripted::Script& s) { s.waveInputDevices = 0; },
         std::string(kNoSoundCards) + "\r\rLooked for: the ALSA capture devices."},
        {"callback driver without the default server",
         [](InputRunFixture&, CMainFrame& f, scripted::Script&) {
             RecordsOf(f).m_Device.SoundCardDriverMode = kDriverCallback;
             // With the variable unset the message must fall back on the name "default"; the next
             // row sets a name of its own and expects to see that one instead.
             unsetenv("JACK_DEFAULT_SERVER");
         },
         std::string(kNoSoundCards) +
             "\r\rLooked for: the JACK server \"default\" (named by JACK_DEFAULT_SERVER, \"default\" when unset)."},
        {"callback driver without the named server",
         [](InputRunFixture&, CMainFrame& f, scripted::Script&) {
             RecordsOf(f).m_Device.SoundCardDriverMode = kDriverCallback;
             setenv("JACK_DEFAULT_SERVER", "bench", 1);
         },
         std::string(kNoSoundCards) +
             "\r\rLooked for: the JACK server \"bench\" (named by JACK_DEFAULT_SERVER, \"default\" when unset)."},
        {"device does not open", [](InputRunFixture&, CMainFrame&, scripted::Script& s) { s.openResult = false; },
         "Unable to open the input device or the device is not currently connected to the PC."},
        {"rate not supported", [](InputRunFixture&, CMainFrame&, scripted::Script& s) { s.formatSupported = false; },
         "The current Sampling Rate is not supported by your sound card.  Please check the processing settings and the "
         "input device selection."},
        {"digital trigger without the module",
         [](InputRunFixture&, CMainFrame& f, scripted::Script&) {
             // The trigger asks for the module's digital line while the wave-audio driver,
             // restored by the loop, stays selected. That combination has to be refused before
             // anything runs.
             RecordsOf(f).m_Trigger.Enable = 1;
             RecordsOf(f).m_Trigger.Channel = kTriggerChannelDaqDigitalInput;
         },
         "You cannot trigger using the Tormelin-200 digital input line unless the Tormelin-200 is the selected input "
         "device.  Please check the trigger settings and the input device selection."},
        {"recording too long for memory",
         [](InputRunFixture&, CMainFrame& f, scripted::Script&) {
             // One hour at 192000 frames a second, 2 channels and 4 bytes a sample is 3600 *
             // 1536000 = 5529600000 bytes, more than the 4294967296 bytes of 4 GB. The recording
             // is therefore refused for its size, not for a lack of memory on the test machine.
             RecordsOf(f).m_OperatingMode = kModeRecorder;
             RecordsOf(f).m_FileIo.WaveFileMode = kWaveFileInRam;
             RecordsOf(f).m_FileIo.MaxRamRecordingTimeSecs = 3600;
             RecordsOf(f).m_FftSettings.Format.Set(192000, 2, 4, false);
         },
         kRamRecordingFailed},
        {"no folder for the recording",
         [&](InputRunFixture&, CMainFrame& f, scripted::Script&) {
             RecordsOf(f).m_OperatingMode = kModeRecorder;
             RecordsOf(f).m_FileIo.WaveFileMode = kWaveFileOnDisk;
             // Neither the wave folder nor the system's temporary folder takes a file.
             SetFolder(RecordsOf(f).m_DataPaths, kWaveFolder, missing);
             // The wave folder alone would not be enough to make this fail, so the temporary
             // folder is spoiled as well. The variable stays changed until the loop restores it
             // after StopInput.
             setenv("TMPDIR", notAFolder.c_str(), 1);
         },
         "Failure creating temporary wave file.  Please check that the wave file path is valid and is not write "
         "protected"},
        {"device does not start", [](InputRunFixture&, CMainFrame&, scripted::Script& s) { s.startResult = false; },
         "SoundIO - Failure starting input"},
        {"buffers cannot be prepared",
         [](InputRunFixture&, CMainFrame&, scripted::Script& s) { s.setupResult = false; }, ""},
    };
    // Copies taken before the first row, so that each pass starts from the fixture's own folders
    // and file settings and not from what the previous row left.
    const DataPaths paths = RecordsOf(*frame).m_DataPaths;
    const FileIoSettings io = RecordsOf(*frame).m_FileIo;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsOf(*frame).m_DataPaths = paths;
        RecordsOf(*frame).m_FileIo = io;
        RecordsOf(*frame).m_OperatingMode = kModeRealTime;
        RecordsOf(*frame).m_Device.SoundCardDriverMode = kDriverWaveAudio;
        RecordsOf(*frame).m_Trigger = TriggerSettings{};
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
        scripted::Script& s = ports.script;
        s.waveInputDevices = 3;
        s.openResult = s.formatSupported = s.startResult = s.setupResult = true;
        // Ports left from the previous row could hide the new fault, for example one that only
        // shows when a port is opened. They go before the row is prepared, and the log and boxes
        // are cleared afterwards so that they hold this start alone.
        frame->DeleteSoundPorts();
        c.prepare(*this, *frame, ports.script);
        boxes.Clear();
        log.Clear();

        frame->StartInput();
        // Compares the whole list of boxes, so a second message about the same failure would also
        // be caught.
        EXPECT_EQ(boxes.Texts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        for (const auto& box : boxes.Boxes()) {
            EXPECT_EQ(box.caption, platform::kProductTitle);
            EXPECT_EQ(box.icon, MessageBoxIcon::Error);
        }
        ExpectNotStarted();
        // A stop after a failed start must be harmless too. It comes before the environment is
        // restored, so it still runs under the conditions of the row.
        frame->StopInput();
        // The checks in the loop are EXPECTs, so a failed one still reaches this restore. An
        // ASSERT above would return early and leave TMPDIR or the server name changed for later
        // tests in the same process.
        if (systemTemp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", systemTemp.c_str(), 1);
        if (jackServer)
            setenv("JACK_DEFAULT_SERVER", jackServer->c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }
}

// A machine whose only sound input is the callback driver's server still runs.
TEST_F(StartInputTest, CallbackDriverRunsWithoutAnyWaveAudioDevice) {
    // With the count of wave-audio devices at zero, a start that still looked at it in callback
    // mode would end in the no-sound-card message instead of running.
    ports.script.waveInputDevices = 0;
    ports.script.entries = {scripted::Entry("system", 2, 2)};
    RecordsOf(*frame).m_Device.SoundCardDriverMode = kDriverCallback;
    frame->DeleteSoundPorts();
    frame->StartInput();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_TRUE(Logged("asio.Start"));
    frame->StopInput();
    EXPECT_TRUE(Logged("asio.Stop 2"));
}

// The program ini's lengths size no recording beyond the dialog's limits or the wave file's.
TEST_F(StartInputTest, IniRecordingLengthsAreHeldBeforeTheySizeAnything) {
    // Lengths from the ini are held to limits when a start uses them. A Recorder length of -5 or 0
    // s becomes 4 s, which is 768000 frames at 192000 Hz, and 100000 s becomes 3600 s, which is
    // still too large. A real-time length of 0 s becomes 4 s, giving 3 * 1.1 * 192000 = 633600
    // frames. The huge real-time length runs without a wave.
    const struct {
        int16_t mode;
        int32_t ramSecs;
        int32_t bufferSecs;
        bool runs;
        uint32_t capacity;  // frames of the recording or buffer; 0: none
    } cases[] = {
        {kModeRecorder, -5, 60, true, 4 * 192000}, {kModeRecorder, 0, 60, true, 4 * 192000},
        {kModeRecorder, 100000, 60, false, 0},  // 3600 s of 192000 Hz stereo 32-bit passes 4 GB
        {kModeRealTime, 60, 0, true, 633600},   // 4 s less 1, by 1.1
        {kModeRealTime, 60, 2147483647, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ramSecs) + " " + std::to_string(c.bufferSecs));
        RecordsOf(*frame).m_OperatingMode = c.mode;
        RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileInRam;
        RecordsOf(*frame).m_FileIo.MaxRamRecordingTimeSecs = c.ramSecs;
        RecordsOf(*frame).m_FileIo.RealTimeWaveBufferLengthSecs = c.bufferSecs;
        RecordsOf(*frame).m_FftSettings.Format.Set(192000, 2, 4, false);
        boxes.Clear();
        frame->StartInput();
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, c.runs);
        EXPECT_EQ(boxes.Texts(), c.runs ? std::vector<std::string>{} : std::vector<std::string>{kRamRecordingFailed});
        if (c.capacity == 0) {
            // A null wave stands for two outcomes: the Recorder start that was refused, and the
            // real-time run that goes on without a buffer. The check on m_bRunning tells them
            // apart.
            EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
        } else {
            ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
            EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FrameCapacity, c.capacity);
        }
        // The ini's numbers stay as they were read.
        EXPECT_EQ(RecordsOf(*frame).m_FileIo.MaxRamRecordingTimeSecs, c.ramSecs);
        EXPECT_EQ(RecordsOf(*frame).m_FileIo.RealTimeWaveBufferLengthSecs, c.bufferSecs);
        frame->StopInput();
        // A wave left in the frame would be carried into the next row, and its capacity would no
        // longer show how that row's length was treated. Deleting is done after StopInput, when
        // the run has let go of it, and the pointer is cleared so that the next start does not
        // find a freed wave.
        delete RecordsOf(*frame).m_pWaveFile;
        RecordsOf(*frame).m_pWaveFile = nullptr;
    }
}

// The recording given to the frame is full: 10 s of data in a capacity of 10 s. The start must
// enlarge it to the 60 s of the settings while keeping the same object and its contents, and two
// runs must then add to its end.
TEST_F(StartInputTest, RecorderGrowsAnInMemoryRecordingAndTheNextRunAppends) {
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileInRam;
    RecordsOf(*frame).m_FileIo.MaxRamRecordingTimeSecs = 60;
    const TWaveFormat format = RecordsOf(*frame).m_FftSettings.Format;
    auto* recording = new TWaveFile(10 * 48000, format, Folder(kWaveFolder));
    // The frames carry their own numbers as samples, so any that were moved or lost when the
    // recording grew would show in the comparisons.
    const auto ten = ring_test::NumberedFrames(0, 10 * 48000, format);
    ASSERT_TRUE(recording->AppendNext(ten.data(), uint32_t(ten.size())));
    RecordsOf(*frame).m_pWaveFile = recording;

    frame->StartInput();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    ASSERT_EQ(RecordsOf(*frame).m_pWaveFile, recording);
    EXPECT_EQ(recording->m_FrameCapacity, 60u * 48000);
    EXPECT_EQ(Frames(*recording, 0, 1000), Numbers(0, 1000, format));
    // The end of the old data is checked as well as its beginning, since a copy that stopped too
    // early would leave the first frames intact.
    EXPECT_EQ(Frames(*recording, 10 * 48000 - 1000, 1000), Numbers(10 * 48000 - 1000, 1000, format));
    Deliver(3);
    frame->StopInput();

    // The next run records on after what the first one left.
    frame->StartInput();
    ASSERT_EQ(RecordsOf(*frame).m_pWaveFile, recording);
    Deliver(2);
    frame->StopInput();
    const uint32_t end = 10 * 48000;
    // 480000 frames from before plus 3 and 2 buffers of 256 make 481280.
    EXPECT_EQ(recording->GetLength(), end + 5 * 256);
    // The numbering starts again at 0 with each run. The first run's 768 frames must therefore
    // read 0 to 767 from frame 480000 on, and the second run's 512 frames 0 to 511 from frame
    // 480768 on.
    EXPECT_EQ(Frames(*recording, end, 3 * 256), Numbers(0, 3 * 256, format));
    EXPECT_EQ(Frames(*recording, end + 3 * 256, 2 * 256), Numbers(0, 2 * 256, format));
    EXPECT_EQ(Frames(*recording, 0, 1000), Numbers(0, 1000, format));
}

TEST_F(StartInputTest, NewRecordingIsCalibratedAndStampedWhenAsked) {
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
    RecordsOf(*frame).m_FileIo.IncludeCalibrationData = 1;
    RecordsOf(*frame).m_FileIo.IncludeTimeStampData = 1;
    RecordsOf(*frame).m_FileIo.ApplyTimeStampToPlots = 1;
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 1;
    RecordsOf(*frame).m_Calibration[0].CalRatio = 94.0f;
    RecordsOf(*frame).m_Calibration[1].IsEnabled = 0;  // off: its samples read fractions of full scale
    RecordsOf(*frame).m_Calibration[1].CalRatio = 7.0f;
    frame->StartInput();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    TWaveFile& recording = *RecordsOf(*frame).m_pWaveFile;
    EXPECT_EQ(recording.m_Mode, TWaveFile::kFileMode);
    EXPECT_FLOAT_EQ(recording.m_Scale[0], 94.0f);
    // The ratio of 7 set for this channel must not reach the recording while its calibration is
    // off; the scale stays at 1.
    EXPECT_FLOAT_EQ(recording.m_Scale[1], 1.0f);
    EXPECT_EQ(recording.m_bHasCalibration, 1);
    EXPECT_EQ(recording.m_bHasTimeStamp, 1);
    EXPECT_EQ(recording.m_bUseTimeOffset, 1);
    EXPECT_EQ(recording.m_TimeStamp, platform::CalendarSeconds());
    EXPECT_NEAR(recording.m_TimeOffset, GetTimeOfDaySeconds(), 0.01);
    // Its working file lies in the wave folder.
    EXPECT_EQ(fs::path(recording.m_WorkFileName).parent_path(), fs::path(Folder(kWaveFolder)));
    frame->StopInput();
}

TEST_F(StartInputTest, RunDelayHoldsTheRecordingAndStampsItsStart) {
    RecordsOf(*frame).m_RunControl.bEnableRunDelay = 1;
    RecordsOf(*frame).m_RunControl.RunDelaySeconds = 2.5f;
    RecordsOf(*frame).m_CselSettings.SumLeft = 3.0;
    RecordsOf(*frame).m_CselSettings.SumRight = 4.0;
    // Without the reset the wave takes over the frame's sums of 3 and 4, with it the wave begins
    // at zero. Both passes start from sums that are not zero, so the two cases cannot be confused.
    for (const uint8_t reset : {0, 1}) {
        SCOPED_TRACE(int(reset));
        RecordsOf(*frame).m_CselSettings.bResetOnStart = reset;
        frame->StartInput();
        TWaveFile& buffer = *RecordsOf(*frame).m_pWaveFile;
        EXPECT_EQ(buffer.m_bPaused, 1);
        // The stamp holds whole seconds, so the delay of 2.5 s adds 2 to it, while the time of day
        // in the next check keeps the full 2.5.
        EXPECT_EQ(buffer.m_TimeStamp, platform::CalendarSeconds() + 2);
        EXPECT_NEAR(buffer.m_TimeOffset, GetTimeOfDaySeconds() + 2.5f, 0.01);
        EXPECT_EQ(buffer.m_EnergySum[0], reset ? 0.0 : 3.0);
        EXPECT_EQ(buffer.m_EnergySum[1], reset ? 0.0 : 4.0);
        // The sums of the run go back to the frame.
        buffer.m_EnergySum[0] = 5.0;
        buffer.m_EnergySum[1] = 6.0;
        frame->StopInput();
        EXPECT_EQ(RecordsOf(*frame).m_CselSettings.SumLeft, 5.0);
        EXPECT_EQ(RecordsOf(*frame).m_CselSettings.SumRight, 6.0);
        // StopInput has just written 5 and 6 into these settings, so the starting sums are put
        // back for the next pass.
        RecordsOf(*frame).m_CselSettings.SumLeft = 3.0;
        RecordsOf(*frame).m_CselSettings.SumRight = 4.0;
    }
}

// A recording stopped while it waited for its start delay records at the next start without one.
TEST_F(StartInputTest, RecordingLeftWaitingForItsDelayRecordsWithoutOne) {
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileInRam;
    RecordsOf(*frame).m_FileIo.MaxRamRecordingTimeSecs = 10;
    RecordsOf(*frame).m_RunControl.bEnableRunDelay = 1;
    RecordsOf(*frame).m_RunControl.RunDelaySeconds = 5.0f;
    frame->StartInput();
    TWaveFile* recording = RecordsOf(*frame).m_pWaveFile;
    ASSERT_NE(recording, nullptr);
    Deliver(2);
    frame->StopInput();
    // The two buffers delivered during the delay must leave no frames behind, yet the recording
    // itself stays in the frame for the next start.
    EXPECT_EQ(recording->GetLength(), 0u);  // the delay had not passed

    RecordsOf(*frame).m_RunControl.bEnableRunDelay = 0;
    frame->StartInput();
    ASSERT_EQ(RecordsOf(*frame).m_pWaveFile, recording);
    // The first run ended with the pause still set. The next start has to clear it even though no
    // delay is asked for, or the 512 frames delivered below would be dropped as well.
    EXPECT_EQ(recording->m_bPaused, 0);
    Deliver(2);
    frame->StopInput();
    EXPECT_EQ(recording->GetLength(), 512u);
}

// The real-time buffer as the tick wraps it: past its length it starts again at frame 0.
class RealTimeBufferTest : public StartInputTest {
protected:
    // The base SetUp comes first because the settings below belong to the frame it prepares. The
    // low rate of 8000 Hz keeps the buffer at 26400 frames, so about a hundred deliveries of 256
    // frames reach the wrap.
    void SetUp() override {
        StartInputTest::SetUp();
        RecordsOf(*frame).m_FftSettings.Format.Set(8000, 1, 3, false);
        RecordsOf(*frame).m_FileIo.RealTimeWaveBufferLengthSecs = 4;
        RecordsOf(*frame).m_FileIo.IncludeTimeStampData = 1;
    }
    // Delivers buffers until the buffer's position is past `frames`.
    void RecordPast(uint32_t frames) {
        while (RecordsOf(*frame).m_pWaveFile->GetPosition() <= frames) Deliver(1);
    }
    // Delivers buffers until the buffer has wrapped, at its capacity: 4 s less 1, by 1.1, are
    // shorter than the 4 s it wraps after.
    void RecordUntilWrapped() {
        while (RecordsOf(*frame).m_RealTimeWrapFrames == 0) Deliver(1);
        // (4 - 1) * 1.1 * 8000 = 26400, below the 32000 frames of the full 4 s, so the capacity
        // decides where the wrap comes. The value is 0 until the first wrap, which is what ends
        // the loop above; the loop needs a run that really records.
        EXPECT_EQ(RecordsOf(*frame).m_RealTimeWrapFrames, 26400u);
    }
};

TEST_F(RealTimeBufferTest, BufferThatNeverWrappedStaysTheRecording) {
    frame->StartInput();
    TWaveFile* buffer = RecordsOf(*frame).m_pWaveFile;
    ASSERT_NE(buffer, nullptr);
    Deliver(10);
    frame->StopInput();
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, buffer);
    // 2560 frames stay far below the wrap at 26400, so they are already in time order and the stop
    // has no reason to replace the wave.
    EXPECT_EQ(buffer->GetLength(), 2560u);
    EXPECT_EQ(Frames(*buffer, 0, 2560), Numbers(0, 2560, buffer->GetFormat()));
}

// A length below the shortest sizes the buffer at the shortest, and the buffer wraps there too:
// a 3 s run into a 4 s buffer keeps all of it, not only the last capture buffer or the last 2 s.
TEST_F(RealTimeBufferTest, LengthBelowTheShortestWrapsWhereTheBufferWasSized) {
    // A wrap taken from the raw setting would come at 0 or at 16000 frames. The run of 24064
    // frames is longer than both and shorter than the 26400 of the buffer, so it can tell a wrong
    // wrap point from the right one.
    for (const int32_t secs : {0, 2}) {
        SCOPED_TRACE(secs);
        RecordsOf(*frame).m_FileIo.RealTimeWaveBufferLengthSecs = secs;
        frame->StartInput();
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FrameCapacity, 26400u);
        Deliver(94);  // 24064 frames, 3 s at 8000 Hz
        EXPECT_EQ(RecordsOf(*frame).m_RealTimeWrapFrames, 0u);
        frame->StopInput();
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 24064u);
        EXPECT_EQ(Frames(*RecordsOf(*frame).m_pWaveFile, 0, 24064),
                  Numbers(0, 24064, RecordsOf(*frame).m_pWaveFile->GetFormat()));
    }
}

// A wrapped buffer holds its newest frames ahead of older ones, and the stop must turn it into a
// wave that runs from oldest to newest. The file mode decides where that wave is kept; during the
// run the buffer is in memory in both passes.
TEST_F(RealTimeBufferTest, WrappedBufferBecomesItsFramesInTimeOrderAndTheNextRunLeavesNothing) {
    for (const int32_t mode : {kWaveFileInRam, kWaveFileOnDisk}) {
        SCOPED_TRACE(mode);
        RecordsOf(*frame).m_FileIo.WaveFileMode = mode;
        frame->StartInput();
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_Mode, TWaveFile::kMemoryMode);
        RecordUntilWrapped();
        // The wrap point and the position are read before the stop, because StopInput sets the
        // wrap point back to 0 and puts another wave in place.
        const uint32_t wrap = RecordsOf(*frame).m_RealTimeWrapFrames;
        RecordPast(3000);
        const uint32_t position = RecordsOf(*frame).m_pWaveFile->GetPosition();
        const uint64_t written = wrap + position;  // frames captured in the run
        frame->StopInput();

        TWaveFile& linear = *RecordsOf(*frame).m_pWaveFile;
        EXPECT_EQ(linear.m_Mode, mode == kWaveFileInRam ? TWaveFile::kMemoryMode : TWaveFile::kFileMode);
        EXPECT_EQ(RecordsOf(*frame).m_RealTimeWrapFrames, 0u);
        // Every frame in time order: the wrap point's worth of the newest frames.
        ASSERT_EQ(linear.GetLength(), wrap);
        // The oldest frame kept is number written - wrap, which equals the position in the buffer.
        // With a position of 3072, for example, the result would run from frame 3072 to frame
        // 29471.
        EXPECT_EQ(Frames(linear, 0, wrap), Numbers(written - wrap, wrap, linear.GetFormat()));
        // Stamped with its own duration before the end of the run.
        const double duration = wrap / 8000.0;
        // 26400 frames at 8000 Hz last 3.3 s. The stamp in whole seconds goes back by 3, the time
        // of day by the full 3.3.
        EXPECT_EQ(linear.m_TimeStamp, platform::CalendarSeconds() - int64_t(duration));
        EXPECT_NEAR(linear.m_TimeOffset, GetTimeOfDaySeconds() - duration, 0.01);
        EXPECT_EQ(linear.m_bHasTimeStamp, 1);
        // The linear wave leaves a file in the wave folder only when recordings are kept on disk.
        EXPECT_EQ(FilesIn(kWaveFolder).size(), mode == kWaveFileOnDisk ? 1u : 0u);

        // The next run discards it.
        frame->StartInput();
        frame->StopInput();
        // Both folders are checked, so neither the discarded recording's file nor a working file
        // of the conversion may remain.
        EXPECT_EQ(FilesIn(kWaveFolder), std::vector<std::string>{});
        EXPECT_EQ(FilesIn(kTempFolder), std::vector<std::string>{});
        delete RecordsOf(*frame).m_pWaveFile;
        RecordsOf(*frame).m_pWaveFile = nullptr;
    }
}

// Every register value the module may give, as its offsets reach the port at a start.
TEST_F(StartInputTest, ModuleOffsetsAreReadAtTheStartAndImplausibleOnesIgnored) {
    ScriptedModuleLink module;
    frame->ConnectDaqModule();
    ports.script.daq = true;
    // The registers are unsigned, the offsets signed: uint32_t(-83886) must come out as -83886.
    // One per cent of 8388608 is 83886.08, so 83886 is the last value accepted on either side and
    // 83887 the first one replaced by 0. The pattern 0xFFFFFFFF would read as -1, inside that
    // range, but counts as nothing stored.
    const struct {
        uint32_t left, right;
        const char* offsets;
    } cases[] = {
        {0xFFFFFFFFu, 83886, "0 83886"},   // -1: nothing stored
        {83887, uint32_t(-83887), "0 0"},  // one per cent of the 24-bit range and beyond
        {100000, uint32_t(-83886), "0 -83886"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsets);
        // Register 42 supplies the left offset and register 50 the right one. They are set before
        // the start, and the ports are deleted so that a new port has to be given the offsets.
        module.registers = {{42, c.left}, {50, c.right}};
        frame->DeleteSoundPorts();
        log.Clear();
        frame->StartInput();
        ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
        EXPECT_EQ(log.Starting("in0.SetInputOffsets"), Calls{std::string("in0.SetInputOffsets ") + c.offsets});
        frame->StopInput();
    }
    // Without the link the offsets are 0; a Recorder start sets them again for the recording.
    module.registers.clear();
    // Removed so that the Recorder start has to make a recording of its own instead of going on
    // with this wave.
    delete RecordsOf(*frame).m_pWaveFile;  // the real-time buffer of the runs before
    RecordsOf(*frame).m_pWaveFile = nullptr;
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    frame->DeleteSoundPorts();
    log.Clear();
    frame->StartInput();
    EXPECT_EQ(log.Starting("in0.SetInputOffsets"), (Calls{"in0.SetInputOffsets 0 0", "in0.SetInputOffsets 0 0"}));
    EXPECT_EQ(boxes.Count(), 0u);  // the module took its input settings
    frame->StopInput();
    // The scripted module is a local that is destroyed before the frame, so the frame's link to it
    // is closed while it still exists.
    frame->CloseDaqLink();
}

// The same trigger settings give opposite results by driver: with wave audio the generator must
// still be silent after the start, with the callback driver it already runs. No buffers are
// delivered, so no captured signal can have set off the trigger.
TEST_F(StartInputTest, GeneratorWaitsForTheTriggerOnlyWithWaveAudioInput) {
    ASSERT_NE(OpenGenerator(), nullptr);
    RecordsOf(*frame).m_Trigger.Enable = 1;
    RecordsOf(*frame).m_Trigger.StartSigGenOnTrigger = 1;
    ports.script.entries = {scripted::Entry("system", 2, 2)};
    const struct {
        int32_t driver;
        bool started;
    } cases[] = {{kDriverWaveAudio, false}, {kDriverCallback, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        RecordsOf(*frame).m_Device.SoundCardDriverMode = c.driver;
        frame->DeleteSoundPorts();
        log.Clear();
        frame->StartInput();
        ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen->IsRunning(), c.started);
        frame->StopInput();
    }
}

// The module behind the callback driver, with no module link to take its input settings.
TEST_F(StartInputTest, ModuleOnTheCallbackDriverMonitorsItsInputsUnlessTheGeneratorIsOpen) {
    ports.script.entries = {scripted::Entry("module", 2, 2, true)};
    RecordsOf(*frame).m_Device.SoundCardDriverMode = kDriverCallback;
    RecordsOf(*frame).m_Device.EnableInputMonitor = true;
    // The pass without the generator has to come first, because the generator opened in the second
    // pass is not closed again.
    for (const bool generator : {false, true}) {
        SCOPED_TRACE(generator);
        if (generator) {
            ASSERT_NE(OpenGenerator(), nullptr);
        }
        boxes.Clear();
        log.Clear();
        frame->StartInput();
        ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);  // the failed module settings do not stop the start
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Failure setting the Tormelin-200 input gain and IEPE.  "
                                                          "Make sure only 1 copy of KV is running on this PC"});
        // The request for input monitoring must be missing entirely while the generator is open,
        // not merely sent with another value.
        EXPECT_EQ(log.Starting("asio.SetInputMonitor"), generator ? Calls{} : Calls{"asio.SetInputMonitor 1"});
        frame->StopInput();
    }
}

TEST_F(StartInputTest, StopEndsDataLoggingButLeavesItEnabled) {
    // The window is made before the run because this test also looks at a button on the frame's
    // toolbar.
    MakeWindow();
    testing_support::TestTempDir logFolder;
    SetFolder(RecordsOf(*frame).m_WorkingDataPaths, kLogFolder, logFolder.Path().string());
    RecordsOf(*frame).m_DataLogSettings.Enable = 1;
    RecordsOf(*frame).m_DataLogSettings.Channels[0].Enable = 1;
    frame->StartInput();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    ASSERT_TRUE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());
    // Taken while the file is open, to check after the stop that closing has left the file on
    // disk.
    const std::string path = RecordsOf(*frame).m_DataLogRun[0].File.Path();
    CToolBtn* logging = RecordsOf(*frame).m_pToolbar2->Button(kDataLoggingButton);
    ASSERT_NE(logging, nullptr);
    frame->StopInput();
    // The file is closed, and logging is on again for the next run.
    EXPECT_FALSE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());
    EXPECT_EQ(RecordsOf(*frame).m_DataLogSettings.Enable, 1);
    EXPECT_TRUE(logging->IsLatched());
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(StartInputTest, StopWithNothingRunningIsHarmless) {
    // A remote request left over must be cleared even by a stop that finds nothing running. The
    // second stop shows that repeating it changes nothing.
    RecordsOf(*frame).m_Run.m_bRemoteRunRequest = 1;
    frame->StopInput();
    frame->StopInput();
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRemoteRunRequest, 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

// The mismatch between calibration and device is a notice, not a failure: the run goes on, and the
// box carries the information icon where a refused start shows the error icon.
TEST_F(StartInputTest, CalibrationForTheModuleOnAnotherDeviceIsPointedOut) {
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 1;
    RecordsOf(*frame).m_Calibration[0].CalCreateMode = 1;
    frame->StartInput();
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    // An ASSERT, because the next line takes the first box and would read past the end of an empty
    // list.
    ASSERT_EQ(boxes.Count(), 1u);
    const auto box = boxes.Boxes()[0];
    EXPECT_EQ(
        box.text,
        "The Calibration is setup to use the special features of the Tormelin hardware but it is not the selected "
        "device.\n\nPlease check the device and calibration settings.");
    EXPECT_EQ(box.icon, MessageBoxIcon::Information);
    frame->StopInput();
}

}  // namespace
