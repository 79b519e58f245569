// What a user meets when a save cannot be made or a file is no file: each saver of the frame
// (wave, configuration, calibration, program ini) on a full disk keeps the old file byte for
// byte and says why; each reader given a FIFO (which no one writes) or a folder says so at once
// and changes nothing; a configuration that is not one is refused before anything is closed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/CalibrationFile.h"
#include "app/TestFiles.h"
#include "app/WaveCommandFixture.h"
#include "platform/core/FixedText.h"
#include "platform/ui/QtMessageBoxPresenter.h"
#include "support/FrameRecordsAccess.h"
#include "support/SmallFileSystem.h"
#include "wavedata/UnsavedRecordings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFull = "Writing it failed: No space left on device. The file there is unchanged.";

class NothingLostTest : public WaveCommandFixture {
protected:
    std::string Fifo(const std::string& name) {
        const std::string path = dir.File(name);
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    bool Mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(NothingLostTest, EverySaverOnAFullDiskKeepsTheOldFileAndSaysWhy) {
    testing_support::SmallFileSystem disk(1024 * 1024, 256);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    struct Saver {
        const char* what;
        std::string file;
        std::function<void()> save;
        const char* message;  // how the box starts
    };
    const std::string wave = disk.File("take.wav");
    const std::string config = disk.File("setup.cfg");
    const std::string cal = disk.File("mic.cal");
    const std::string ini = disk.File("quorvex.ini");
    const std::vector<Saver> savers = {
        {"wave", wave, [&] { frame->OnFileSave(); }, "Failure saving wave file: "},
        {"configuration", config, [&] { frame->SaveConfiguration(config); },
         "The configuration file could not be written:"},
        {"calibration", cal,
         [&] {
             SaveCalibrationFile(cal.c_str(), &RecordsOf(*frame).m_Calibration[0], &RecordsOf(*frame).m_Calibration[1]);
         },
         "Failure saving calibration file: "},
        {"program ini", ini, [&] { frame->WriteProgramIni(ini); }, "The program settings could not be saved in "},
    };
    // Each file as a first save made it, then the disk fills up.
    const std::string recorded = WriteWave("take.wav", wavetest::Format(48000, 2, 2), 48000);
    fs::copy_file(recorded, wave);
    OpenChanged(wave);
    frame->WriteConfigFile(config);
    SaveCalibrationFile(cal.c_str(), &RecordsOf(*frame).m_Calibration[0], &RecordsOf(*frame).m_Calibration[1]);
    frame->WriteProgramIni(ini);
    std::vector<std::string> before;
    for (const Saver& s : savers) before.push_back(ReadAll(s.file));
    RecordsOf(*frame).m_FftSettings.FFTsize = 1024;  // every file would change
    RecordsOf(*frame).m_Calibration[0].RefLevel = 94.0f;
    SetFolder(RecordsOf(*frame).m_DataPaths, kLogFolder, "/elsewhere");
    disk.FillSpace();
    for (size_t i = 0; i < savers.size(); ++i) {
        SCOPED_TRACE(savers[i].what);
        boxes.Clear();
        savers[i].save();
        ASSERT_EQ(boxes.Count(), 1u);
        const std::string text = boxes.Texts()[0];
        EXPECT_EQ(text.rfind(savers[i].message, 0), 0u) << text;
        EXPECT_TRUE(Mentions(text, savers[i].file)) << text;
        EXPECT_TRUE(Mentions(text, kFull)) << text;
        EXPECT_EQ(ReadAll(savers[i].file), before[i]);
    }
    // The wave stays changed, and nothing but the files and the filler lies on the disk.
    EXPECT_TRUE(RecordsOf(*frame).m_pWaveFile->m_bModified);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "mic.cal", "quorvex.ini", "setup.cfg", "take.wav"}));
}

// A new recording on disk, its working file on the disk that fills up, saved under a name beside
// it: the program's chunks no longer fit, and the message says so as the other saves' do.
TEST_F(NothingLostTest, SaveAsOfARecordingOnAFullDiskSaysWhy) {
    testing_support::SmallFileSystem disk(2 * 1024 * 1024, 256);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    SetFixedText(RecordsOf(*frame).m_DataPaths.Folders[kTempFolder], disk.Path());
    const TWaveFormat format = wavetest::Format(48000, 2, 2);
    auto* recording = new TWaveFile(format, false, disk.Path());
    const std::vector<uint8_t> frames = wavetest::Frames(format, 48000);
    ASSERT_TRUE(recording->AppendNext(frames.data(), uint32_t(frames.size())));
    recording->SetCalibration(wavetest::SampleCalibration());
    RecordsOf(*frame).m_pWaveFile = recording;
    disk.FillSpace();
    const std::string target = disk.File("take.wav");
    files.QueueAnswer(target);
    boxes.Clear();
    frame->OnFileSaveAs();
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), "Failure saving wave file: " + target +
                                        ".  Please check that the wave file path is valid and is not write protected"
                                        "\r\rWriting it failed: No space left on device.");
    delete RecordsOf(*frame).m_pWaveFile;
    RecordsOf(*frame).m_pWaveFile = nullptr;
}

TEST_F(NothingLostTest, EveryReaderGivenAFifoOrAFolderSaysItIsNotAFileAndChangesNothing) {
    const std::string current = WriteWave("current.wav", wavetest::Format(48000, 1, 2), 4800);
    fs::create_directory(dir.File("folder"));
    for (const std::string& path : {Fifo("pipe"), dir.File("folder")}) {
        SCOPED_TRACE(path);
        frame->OpenWaveFile(current);
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        TWaveFile* open = RecordsOf(*frame).m_pWaveFile;
        RecordsOf(*frame).m_FftSettings.FFTsize = 2048;
        const std::vector<std::pair<const char*, std::function<void()>>> readers = {
            {"configuration", [&] { frame->LoadConfiguration(path); }},
            {"calibration",
             [&] {
                 CalibrationSettings left = RecordsOf(*frame).m_Calibration[0],
                                     right = RecordsOf(*frame).m_Calibration[1];
                 EXPECT_FALSE(LoadCalibrationFile(path.c_str(), &left, &right, true));
             }},
            {"program ini", [&] { frame->ReadProgramIni(path); }},
        };
        for (const auto& [what, read] : readers) {
            SCOPED_TRACE(what);
            boxes.Clear();
            read();
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{path + " is not a file"});
            EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, open);
            EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 2048);
        }
    }
    // A wave: the message at once.
    const std::string pipe = dir.File("pipe");
    boxes.Clear();
    frame->OpenWaveFile(pipe);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{pipe + " is not a file"});
}

TEST_F(NothingLostTest, AFifoAsTheProgramIniOrTheStartUpConfigurationLetsTheProgramStart) {
    const std::string ini(FixedText(RecordsOf(*frame).m_ProgramIniPath));
    const std::string startup(FixedText(RecordsOf(*frame).m_StartupConfigPath));
    frame.reset();
    for (const std::string& path : {ini, startup}) {
        SCOPED_TRACE(path);
        fs::remove(ini);
        fs::remove(startup);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        boxes.Clear();
        {
            CMainFrame started;
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{path + " is not a file"});
            EXPECT_EQ(RecordsOf(started).m_FftSettings.FFTsize, 8192);
            boxes.Clear();
        }
        // At the exit the FIFO is not replaced: the save is refused with the reason.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(Mentions(boxes.Texts()[0], path)) << boxes.Texts()[0];
        EXPECT_TRUE(Mentions(boxes.Texts()[0], "It is not a file.")) << boxes.Texts()[0];
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
    fs::remove(ini);
    fs::remove(startup);
    frame = std::make_unique<CMainFrame>();
}

TEST_F(NothingLostTest, AFileThatIsNoConfigurationIsRefusedBeforeAnythingIsClosed) {
    std::mt19937 rng(22);
    std::string noise(8192, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    const std::string folder = GetFolder(RecordsOf(*frame).m_DataPaths, kConfigFolder);
    fs::create_directories(folder);
    const std::string undo = folder + "/-Undo.cfg";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"noise.cfg", noise},
        {"notes.cfg", "Settings for Monday:\r\nSamplingRate=44100\r\n"},
        {"blank.cfg", "\r\n\r\n"},
        {"other.cfg", "[Colours]\r\nBackground=1\r\n[ Device ]\r\nx=1\r\n"},
    };
    const std::string current = WriteWave("current.wav", wavetest::Format(48000, 1, 2), 4800);
    frame->OpenWaveFile(current);
    TWaveFile* open = RecordsOf(*frame).m_pWaveFile;
    ASSERT_NE(open, nullptr);
    RecordsOf(*frame).m_FftSettings.FFTsize = 2048;
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        WriteAll(folder + "/" + name, text);
        boxes.Clear();
        frame->LoadConfiguration(name);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{folder + "/" + name +
                                                          " is not a configuration file: it holds no section of one. "
                                                          "Nothing was changed."});
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, open);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 2048);
        EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModePostProcess);
        EXPECT_FALSE(fs::exists(undo)) << "an undo configuration was written for a load that did not happen";
    }
    // One section the reader knows is a configuration.
    WriteAll(folder + "/one.cfg", "[Settings]\r\nFFTsize=4096\r\n");
    boxes.Clear();
    frame->LoadConfiguration("one.cfg");
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 4096);
    EXPECT_TRUE(fs::exists(undo));
}

}  // namespace

namespace {

// The program asked to end (a termination signal) asks nothing and keeps what nobody saved as a
// working file of the temporary folder, which the next start names; a wave without changes, and
// Real Time's own buffer, leave nothing behind. The user's own file stays as it was.
TEST_F(NothingLostTest, AnEndWithoutQuestionsKeepsEveryUnsavedWaveForTheNextStartAndNothingElse) {
    const TWaveFormat format = wavetest::Format(48000, 1, 2);
    const std::string source = WriteWave("source.wav", format, 9600);
    const std::vector<uint8_t> bytes = wavetest::ReadBytes(source);
    const struct Case {
        const char* what;
        int mode;
        std::function<TWaveFile*()> open;
        uint32_t keptFrames;  // 0: nothing kept
    } cases[] = {
        {"a recording in memory", kModeRecorder, [&] { return NewRecording(4800); }, 4800},
        {"a changed file in memory", kModePostProcess, [&] { return OpenChanged(source); }, 9600},
        {"a file read on a working copy", kModePostProcess,
         [&] { return new TWaveFile(source, TWaveFile::kFileMode, true, temp); }, 0},
        {"a file changed on a working copy", kModePostProcess,
         [&] {
             auto* wave = new TWaveFile(source, TWaveFile::kFileMode, true, temp);
             wave->WriteSample(100, 0, 0.5f);
             return wave;
         },
         9600},
        {"Real Time's buffer", kModeRealTime, [&] { return NewRecording(4800); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsOf(*frame).m_OperatingMode = c.mode;
        TWaveFile* wave = c.open();
        ASSERT_FALSE(wave->m_bError);
        RecordsOf(*frame).m_pWaveFile = wave;
        frame->EndWithoutQuestions();
        frame.reset();
        const std::vector<UnsavedRecording> kept = FindUnsavedRecordings(temp);
        if (c.keptFrames == 0) {
            EXPECT_TRUE(kept.empty());
            EXPECT_FALSE(TempHoldsAWave());
        } else {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0].frames, c.keptFrames);
            std::filesystem::remove(kept[0].path);
        }
        EXPECT_EQ(wavetest::ReadBytes(source), bytes);
        EXPECT_EQ(boxes.Count(), 0u);
        // A new frame as the fixture makes it, for the next case.
        frame = std::make_unique<CMainFrame>();
        RecordsOf(*frame).m_ViewFactories = {};
        RecordsOf(*frame).m_FileIo.PromptMetadataOnSave = 0;
        SetFixedText(RecordsOf(*frame).m_DataPaths.Folders[kTempFolder], temp);
        SetFixedText(RecordsOf(*frame).m_DataPaths.Folders[kWaveFolder], waves);
    }
}

// The message naming a recording an earlier run left is shown without a modal loop: it only
// informs, and nothing (an automation client's first calls least of all) waits for its OK.
TEST_F(NothingLostTest, TheFoundRecordingMessageStaysOnTheScreenWithoutHoldingAnything) {
    const std::string left = temp + "/wavAbCdEf.tmp";
    std::filesystem::copy_file(WriteWave("cut-off.wav", wavetest::Format(48000, 1, 2), 4800), left);
    platform::QtMessageBoxPresenter presenter;
    platform::MessageBoxPresenter* previous = platform::SetMessageBoxPresenter(&presenter);
    // Were the message to wait for its OK, this presses it, and the test tells.
    bool waited = false;
    QTimer guard;
    guard.setInterval(1);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            waited = true;
            box->button(QMessageBox::Ok)->click();
        }
    });
    guard.start();
    frame->ReportUnsavedRecordings();
    guard.stop();
    EXPECT_FALSE(waited);
    QMessageBox* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) shown = box;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().toStdString().rfind("A recording that was not saved was found: " + left + ", 4800 frames", 0),
              0u)
        << shown->text().toStdString();
    EXPECT_FALSE(shown->isModal());
    shown->button(QMessageBox::Ok)->click();
    platform::SetMessageBoxPresenter(previous);
}

}  // namespace
