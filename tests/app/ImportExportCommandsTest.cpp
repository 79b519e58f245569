// File › Import and File › Export through the frame: when they are refused, their dialogs, the
// names they propose, the status dialog on its timer with Cancel, and the files they write as
// Python's wave module and numpy read them; failures that leave nothing behind.
#include <fcntl.h>
#include <unistd.h>
#include <QAbstractButton>

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "app/WaveCommandFixture.h"
#include "support/FakeTimerService.h"
#include "support/FileSizeLimit.h"
#include "support/FrameRecordsAccess.h"
#include "support/ReferenceReaders.h"
#include "support/TestClock.h"
#include "wavedata/CFileExportProcessDlg.h"
#include "wavedata/CFileImportProcessDlg.h"
#include "wavedata/CProcessStatusDlg.h"
#include "wavedata/SampleFileNames.h"
#include "wavedata/SampleForm.h"

namespace fs = std::filesystem;

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxIcon;
using testing_support::ReadWaveWithPython;
using S = CProcessStatusDlg;

// The tests compare these with the recorded message box texts character by character, so they must
// match the dialogs' wording exactly.
constexpr const char* kCancelImport = "Are you sure you want to cancel importing?";
constexpr const char* kCancelExport = "Are you sure you want to cancel exporting?";

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The samples of a wave as Python's wave module reads them (little-endian, any width).
std::vector<int64_t> Samples(const testing_support::PythonWave& wave) {
    // A width of 0 ends the loop at once, where a step of 0 would never finish. The upper bound
    // drops an incomplete sample at the end. The walk ignores channels, so a stereo wave comes out
    // interleaved, as the expected lists are written.
    std::vector<int64_t> out;
    for (size_t at = 0; wave.width > 0 && at + size_t(wave.width) <= wave.data.size(); at += size_t(wave.width)) {
        TWaveFormat f;
        f.Set(48000, 1, unsigned(wave.width), false);
        out.push_back(int64_t(DecodeSample(&wave.data[at], f)));
    }
    return out;
}

// Each test queues its answers first and then sends one command. The command runs the dialogs
// itself and uses up the queued scripts in order, so anything not queued before OnCommand comes
// too late. When OnCommand returns, the import or export is over and its results can be checked.
class ImportExportCommandsTest : public WaveCommandFixture {
protected:
    void SetUp() override {
        WaveCommandFixture::SetUp();
        // Opened waves are read into memory, so the temporary folder shows only what the
        // commands leave there.
        RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileInRam;
    }
    // The status dialog's script: ticks of timer 109 fired until it ends or `ticks` have passed;
    // `onTick` (if any) sees the dialog after each tick and may stop the ticking by returning
    // false. The dialog's result.
    void QueueStatusDialog(int ticks = 1000, std::function<bool(CProcessStatusDlg&, int)> onTick = {}) {
        // The script runs later, inside OnCommand, when this method has already returned.
        // Therefore ticks and onTick are captured by value.
        dialogs.Queue([this, ticks, onTick](QDialog& dialog) {
            // The cast is unchecked, so this script has to stand in the queue exactly where the
            // status dialog will come up, after the one for the options dialog.
            auto& status = static_cast<CProcessStatusDlg&>(dialog);
            // A result of 0 means the dialog has not ended yet. If the ticks run out first, 0 is
            // also what the script returns.
            for (int tick = 1; tick <= ticks && status.result() == 0; ++tick) {
                clock.Advance(S::kTimerIntervalMs);
                // The callback also runs after the tick that ended the dialog. A callback that
                // wants only the running state has to check result() itself.
                if (onTick && !onTick(status, tick)) break;
            }
            return status.result();
        });
    }
    // Import of `source` with the settings into `target`: the options accepted as they stand.
    void Import(const ImportSettings& settings, const std::string& source, const std::string& target) {
        // The queue order mirrors the command: options dialog, source file, target file, status
        // dialog. The settings are put into the frame's records first, because the options dialog
        // is accepted without any change.
        RecordsOf(*frame).m_ImportSettings = settings;
        dialogs.Queue(testing_support::ScriptedDialogs::Press(1));
        files.QueueAnswer(source);
        files.QueueAnswer(target);
        QueueStatusDialog();
        frame->OnCommand(kCmdFileImport);
    }
    // A name may contain a subfolder, but the caller has to create that folder first. The path is
    // returned so that the call can stand directly in an argument list.
    std::string Source(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.File(name);
        wavetest::WriteBytes(path, bytes);
        return path;
    }
    // Export of the current wave's channel in a format into `target`.
    void Export(int channel, int format, const std::string& target) {
        // Only one file answer is queued, unlike Import, because the data comes from the current
        // wave and just the target is asked for.
        RecordsOf(*frame).m_ExportSettings.Channel = uint16_t(channel);
        RecordsOf(*frame).m_ExportSettings.DataFormat = uint16_t(format);
        dialogs.Queue(testing_support::ScriptedDialogs::Press(1));
        files.QueueAnswer(target);
        QueueStatusDialog();
        frame->OnCommand(kCmdFileExport);
    }
    // A memory-mode current wave of raw samples, interleaved.
    TWaveFile* CurrentWave(const TWaveFormat& f, const std::vector<double>& samples,
                           const std::string& name = "take1.wav") {
        const std::string path = dir.File(name);
        // The number of samples must be a multiple of the channel count. The capacity is the
        // quotient, while the loop below writes every sample: six samples in two channels give
        // three frames.
        auto wave = std::make_unique<TWaveFile>(uint32_t(samples.size() / f.NumChannels), f, temp);
        for (size_t i = 0; i < samples.size(); ++i)
            EncodeSampleClipped(wave->m_pData + i * f.BytesPerSample, f, samples[i]);
        // The samples went straight into the buffer, so the length has to be set by hand before
        // saving.
        wave->m_Length = wave->m_FrameCapacity;
        wave->SetFileName(path);
        EXPECT_TRUE(wave->Save());
        // The wave built here is destroyed on return. The caller gets the pointer from
        // OpenChanged, which opens the saved file by its path.
        return OpenChanged(path);
    }
    static ImportSettings Settings(uint16_t type, uint16_t channels, uint16_t bytes, uint16_t scaling) {
        return wavetest::ImportOptions(type, channels, bytes, scaling);
    }

    // This clock fires the dialog's timer. The TestClock that some tests create is a separate one,
    // which decides how much work fits into one tick.
    testing_support::FakeTimerClock clock;
};

// ---------------------------------------------------------------- import

TEST_F(ImportExportCommandsTest, ImportIsRefusedWhileAWaveIsOpenOutsideRealTime) {
    CurrentWave(wavetest::Format(48000, 1, 2), {1, 2});
    frame->OnCommand(kCmdFileImport);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please close the current wave file before importing."});
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Information);
    // No title was recorded, so the refusal comes before the options dialog.
    EXPECT_TRUE(dialogs.titles.empty());
}

TEST_F(ImportExportCommandsTest, ImportAsksOptionsSourceAndTargetAndOpensTheNewFile) {
    // The folder has to exist before Source writes into it.
    fs::create_directories(dir.File("data"));
    const std::string source = Source("data/run1.csv", Bytes("1\n-2\n3\n"));
    const std::string target = dir.File("out/run1.wav");
    fs::create_directories(dir.File("out"));
    Import(Settings(kSampleAsciiInteger, 1, 2, kImportTruncate), source, target);
    // File requests are recorded in files.asked and not here, so only the two program dialogs
    // appear.
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"File Import Options", "Status"}));
    ASSERT_EQ(files.asked.size(), 2u);
    const auto& open = files.asked[0].request;
    EXPECT_FALSE(files.asked[0].save);
    EXPECT_EQ(open.title, "Select File to Import from");
    EXPECT_EQ(open.filter, "All files (*.*)");
    EXPECT_EQ(open.initialName, "*.*");
    EXPECT_EQ(open.initialFolder, "");  // no import yet in this run
    const auto& save = files.asked[1].request;
    EXPECT_TRUE(files.asked[1].save);
    EXPECT_EQ(save.title, "Save Wave File");
    EXPECT_EQ(save.filter, "Wave Files (*.wav)");
    EXPECT_EQ(save.initialName, "run1.wav");
    EXPECT_EQ(save.defaultExtension, "wav");
    // The target request starts in the wave folder in force before the import. Once the import is
    // done, that folder has moved to the target's, as checked below.
    EXPECT_EQ(save.initialFolder, waves);
    EXPECT_TRUE(save.promptOverwrite);
    // The two folders are remembered separately: the source's for the next import, the target's as
    // the new wave folder.
    EXPECT_EQ(RecordsOf(*frame).m_LastImportFolder, dir.File("data"));
    EXPECT_EQ(std::string(RecordsOf(*frame).m_WorkingDataPaths.Folders[kWaveFolder]), dir.File("out"));
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, target);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 3u);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_FALSE(TempHoldsAWave());

    // The next import starts in the folder of the last source.
    frame->OnCommand(kCmdFileClose);
    // The wave was closed first because an open one would make the import refuse. No file answer
    // is queued this time, as only the folder proposed for the source matters.
    dialogs.Queue(testing_support::ScriptedDialogs::Press(1));
    frame->OnCommand(kCmdFileImport);
    EXPECT_EQ(files.asked.back().request.initialFolder, dir.File("data"));
}

TEST_F(ImportExportCommandsTest, ProposedNamesLookAtTheFileNameOnly) {
    EXPECT_EQ(ProposedImportTargetName("/any/where/run1.csv"), "run1.wav");
    EXPECT_EQ(ProposedImportTargetName("/home/notes"), "*.wav");
    // The dot in the folder name v1.2 must not be taken for the start of an extension.
    EXPECT_EQ(ProposedImportTargetName("/data/v1.2/raw"), "*.wav");
    EXPECT_EQ(ProposedImportTargetName("/data/.hidden"), "*.wav");
    EXPECT_EQ(ProposedImportTargetName("/data/a.b"), "*.wav");  // four characters at most
    // Only the last extension is replaced; the earlier dot stays part of the name.
    EXPECT_EQ(ProposedImportTargetName("/data/take.2.txt"), "take.2.wav");
    EXPECT_EQ(ProposedExportName("/waves/take1.wav"), "take1");
    // The dot in waves.d does not count here either, and a name without an extension falls back to
    // the pattern.
    EXPECT_EQ(ProposedExportName("/waves.d/take"), "*.*");
    EXPECT_EQ(ProposedExportName(""), "*.*");
}

TEST_F(ImportExportCommandsTest, ImportedFilesHoldTheConvertedValuesAsPythonReadsThem) {
    // One import: settings and source bytes go in, and the channels, the bytes per sample and the
    // interleaved samples are what Python has to find in the written file.
    struct Case {
        const char* name;
        ImportSettings settings;
        std::vector<uint8_t> source;
        int channels, width;
        std::vector<int64_t> samples;
    };
    std::vector<uint8_t> sixteen;
    // Each value is stored low byte first: 1234 is 0x04D2 and becomes D2 04, and -32767 is 0x8001
    // and becomes 01 80.
    for (int16_t v : {int16_t(0), int16_t(32767), int16_t(-32767), int16_t(-1), int16_t(1234)})
        sixteen.insert(sixteen.end(), {uint8_t(v), uint8_t(uint16_t(v) >> 8)});
    sixteen.push_back(0x55);  // an odd length: the last byte is no value
    // For text data the header size counts lines: the two lines starting with # are skipped, and 5
    // and 6 remain.
    ImportSettings header = Settings(kSampleAsciiInteger, 1, 2, kImportTruncate);
    header.HeaderPresent = 1;
    header.HeaderSize = 2;
    std::string ramp;
    // The text is 0, 500 and 1000, each ending in CR LF. The rescale maps the smallest value to
    // -32767 and the largest to 32767, so 500, halfway between, lands on 0.
    for (int v = 0; v <= 1000; v += 500) ramp += std::to_string(v) + "\r\n";
    // Truncate does not scale. Bytes are centred on 127, so 200 gives 73 and 1 gives -126.
    // Fractions are cut toward zero: -2.5 gives -2 and 300.25 gives 300. A comma separates values
    // when there are two channels, but is the decimal sign when there is one, so 12,5 gives 12.
    // Data ends at the first line that is no number, and a last line without a line feed is not
    // counted, so 200 and 100 give only 200.
    const Case cases[] = {
        {"16-bit binary with Truncate: every value unchanged",
         Settings(kSampleBinary16, 1, 2, kImportTruncate),
         sixteen,
         1,
         2,
         {0, 32767, -32767, -1, 1234}},
        {"8-bit binary into 16 bits: 200 becomes 73",
         Settings(kSampleBinary8, 2, 2, kImportTruncate),
         {200, 200, 127, 1},
         2,
         2,
         {73, 73, 0, -126}},
        {"integers 0 to 1000 rescaled, CR LF",
         Settings(kSampleAsciiInteger, 1, 2, kImportAutoRescale),
         Bytes(ramp),
         1,
         2,
         {-32767, 0, 32767}},
        {"real pairs",
         Settings(kSampleAsciiFloat, 2, 2, kImportTruncate),
         Bytes("1.5,-2.5\n300.25,7\n"),
         2,
         2,
         {1, -2, 300, 7}},
        {"a decimal comma", Settings(kSampleAsciiFloat, 1, 2, kImportTruncate), Bytes("0,75\n12,5\n"), 1, 2, {0, 12}},
        {"a header of two lines", header, Bytes("# volts\n# more\n5\n6\n"), 1, 2, {5, 6}},
        {"NaN and infinities as 0",
         Settings(kSampleAsciiFloat, 1, 2, kImportTruncate),
         Bytes("4\nnan\n-inf\n5\n"),
         1,
         2,
         {4, 0, 0, 5}},
        {"a line that is no number ends the data",
         Settings(kSampleAsciiInteger, 1, 3, kImportTruncate),
         Bytes("8388607\nabc\n3\n"),
         1,
         3,
         {8388607}},
        {"a last line without its line feed",
         Settings(kSampleAsciiInteger, 1, 2, kImportTruncate),
         Bytes("200\n100"),
         1,
         2,
         {200}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter goes up here and is used again for the source name, so every case has its
        // own pair of files.
        const std::string target = dir.File("import" + std::to_string(++n) + ".wav");
        Import(c.settings, Source("source" + std::to_string(n), c.source), target);
        const auto read = ReadWaveWithPython(target, dir.Path().string());
        EXPECT_EQ(read.channels, c.channels);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.rate, 48000);
        EXPECT_EQ(Samples(read), c.samples);
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        // Without closing, the next case's import would be refused because a wave is open.
        frame->OnCommand(kCmdFileClose);
    }
    // Not one case raised a message, including those whose data stops early at a bad line.
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_FALSE(TempHoldsAWave());
}

TEST_F(ImportExportCommandsTest, SourceWithoutAnyValueGivesAWaveFileWithoutFrames) {
    const std::string target = dir.File("empty.wav");
    // The first line is no number, so the data ends before the 1 is reached. Rescaling then has no
    // smallest or largest value to work with, and the import must still write a readable file with
    // the right format.
    Import(Settings(kSampleAsciiInteger, 1, 2, kImportAutoRescale), Source("none.txt", Bytes("none\n1\n")), target);
    const auto read = ReadWaveWithPython(target, dir.Path().string());
    EXPECT_EQ(read.frames, 0);
    EXPECT_EQ(read.channels, 1);
    EXPECT_EQ(read.width, 2);
    // A second reader confirms the count, so the empty file does not depend on Python's tolerance
    // alone.
    EXPECT_EQ(testing_support::SoxFrameCount(target, dir.File("sox.txt")), 0);
    EXPECT_FALSE(TempHoldsAWave());
}

TEST_F(ImportExportCommandsTest, DefinedValuesGiveACalibratedWave) {
    ImportSettings s = Settings(kSampleAsciiFloat, 1, 2, kImportDefinedValues);
    s.DataValue = 1.0f;
    s.EqualsValue = 2.0f;
    const std::string target = dir.File("volts.wav");
    Import(s, Source("volts.txt", Bytes("0.5\n-0.5\n0.25\n")), target);
    // The file is opened again from disk, so the calibration checked is the one that was written
    // and not the one the import holds in memory.
    TWaveFile read(target, TWaveFile::kMemoryMode, false, temp);
    ASSERT_TRUE(read.m_bHasCalibration);
    EXPECT_EQ(int32_t(read.m_Calibration.Left.IsEnabled), 1);
    EXPECT_FLOAT_EQ(float(read.m_Calibration.Left.CalRatio), 1.0f);
    EXPECT_FLOAT_EQ(float(read.m_Calibration.Left.PctFullScale), 2.0f);
    EXPECT_STREQ(read.m_Calibration.Left.LabelLinear, "Volts");
    // The right side is filled in too, although the wave has a single channel.
    EXPECT_EQ(int32_t(read.m_Calibration.Right.IsEnabled), 1);
    EXPECT_FLOAT_EQ(float(read.m_Calibration.Right.CalRatio), 1.0f);
    EXPECT_STREQ(read.m_Calibration.Right.LabelLog, "dBV");
    // 0.5 is the largest magnitude in the source and is stored at full scale; the calibration
    // carries the relation to the defined values.
    EXPECT_EQ(read.ReadSample(0, 0, false), 32767.0f);
}

TEST_F(ImportExportCommandsTest, UnreadableSourceIsReportedAndOnlyCancelEndsTheDialog) {
    const std::string missing = dir.File("gone.txt");
    RecordsOf(*frame).m_ImportSettings = ImportSettings{};
    dialogs.Queue(testing_support::ScriptedDialogs::Press(1));
    files.QueueAnswer(missing);
    files.QueueAnswer(dir.File("gone.wav"));
    // It starts as true so that the expected false can only come from the dialog.
    bool timerRan = true;
    // This script is written out because the dialog does not end by itself here: time passes
    // without a result, and only the Cancel button closes it.
    dialogs.Queue([&](QDialog& dialog) {
        auto& status = static_cast<CProcessStatusDlg&>(dialog);
        timerRan = status.IsTimerRunning();
        clock.Advance(500);
        EXPECT_EQ(status.result(), 0);
        // The answer must be queued before the click, since the click itself brings up the
        // question.
        boxes.QueueAnswer(MessageBoxAnswer::Yes);
        platform::FindControl<QAbstractButton>(&dialog, S::kCancelButton)->click();
        return status.result();
    });
    frame->OnCommand(kCmdFileImport);
    EXPECT_FALSE(timerRan);
    // The order matters: the failure is reported first, and the cancel question follows from the
    // click.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Failure opening import data file: " + missing, kCancelImport}));
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(boxes.Boxes()[1].icon, MessageBoxIcon::Warning);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_FALSE(fs::exists(dir.File("gone.wav")));
    EXPECT_FALSE(TempHoldsAWave());
}

TEST_F(ImportExportCommandsTest, CancelNoGoesOnAndYesKeepsTheFileThatWasThere) {
    std::string lines;
    for (int i = 0; i < 30000; ++i) lines += std::to_string(i % 1000) + "\n";
    const std::string source = Source("long.txt", Bytes(lines));
    const std::string target = dir.File("existing.wav");
    wavetest::WriteBytes(target, Bytes("keep me"));
    testing_support::TestClock slow;  // every step of a tick takes the tick's whole time
    // With the whole budget gone at each look at the clock, a tick handles a single block. That
    // makes the progress per tick predictable and leaves time to cancel midway.
    slow.AdvanceOnEveryRead(S::kTickBudgetMs);
    // The No pass comes first and runs to the end, which replaces the target; the Yes pass then
    // needs the old content back.
    for (MessageBoxAnswer answer : {MessageBoxAnswer::No, MessageBoxAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageBoxAnswer::Yes ? "Yes" : "No");
        boxes.Clear();
        RecordsOf(*frame).m_ImportSettings = Settings(kSampleAsciiInteger, 1, 2, kImportTruncate);
        dialogs.Queue(testing_support::ScriptedDialogs::Press(1));
        files.QueueAnswer(source);
        files.QueueAnswer(target);
        QueueStatusDialog(1000, [&](CProcessStatusDlg& status, int tick) {
            // Two ticks of 8192 frames make 16384 of the 30000, so the click falls in the middle
            // of the work.
            if (tick != 2) return true;
            EXPECT_EQ(status.StatusText(), "Importing data...");
            EXPECT_EQ(static_cast<CFileImportProcessDlg&>(status).FramesDone(), 16384u);
            boxes.QueueAnswer(answer);
            platform::FindControl<QAbstractButton>(&status, S::kCancelButton)->click();
            // After No the timer runs on and the remaining ticks finish the import. After Yes it
            // has stopped.
            EXPECT_EQ(status.IsTimerRunning(), answer == MessageBoxAnswer::No);
            return true;
        });
        frame->OnCommand(kCmdFileImport);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCancelImport});
        if (answer == MessageBoxAnswer::No) {
            ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
            EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 30000u);
            frame->OnCommand(kCmdFileClose);
            // The completed import has overwritten the target, so its old content is put back for
            // the Yes pass.
            wavetest::WriteBytes(target, Bytes("keep me"));
        } else {
            EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
            // The old bytes survive a cancel after 16384 frames, so the target must not be touched
            // before the import is complete.
            EXPECT_EQ(wavetest::ReadBytes(target), Bytes("keep me"));
        }
    }
    EXPECT_FALSE(TempHoldsAWave());
}

TEST_F(ImportExportCommandsTest, FailedWriteIsReportedOnceAndOpensNothing) {
    std::string lines;
    for (int i = 0; i < 100000; ++i) lines += "1234\n";
    // The source is 500000 bytes, more than the limit set below, so it has to be written before
    // the limit applies.
    const std::string source = Source("big.txt", Bytes(lines));
    const std::string target = dir.File("full.wav");
    {
        // 100000 samples of two bytes need 200000 bytes, so the write fails partway. The block
        // ends the limit before the checks.
        testing_support::FileSizeLimit full(50000);
        Import(Settings(kSampleAsciiInteger, 1, 2, kImportTruncate), source, target);
    }
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Failure writing to wave file during import process"});
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(TempHoldsAWave());
}

TEST_F(ImportExportCommandsTest, SourceThatShrinksDuringTheImportIsReportedAndNothingIsOpened) {
    std::string lines;
    for (int i = 0; i < 400000; ++i) lines += "1234\n";  // more than the reader holds at once
    const std::string source = Source("shrinks.txt", Bytes(lines));
    const std::string target = dir.File("shrinks.wav");
    RecordsOf(*frame).m_ImportSettings = Settings(kSampleAsciiInteger, 1, 2, kImportTruncate);
    dialogs.Queue(testing_support::ScriptedDialogs::Press(1));
    files.QueueAnswer(source);
    files.QueueAnswer(target);
    testing_support::TestClock slow;
    slow.AdvanceOnEveryRead(S::kTickBudgetMs);
    QueueStatusDialog(1000, [&](CProcessStatusDlg&, int tick) {
        // The file is emptied after the first tick, when part of it has been read. The slow clock
        // is needed here, as otherwise one tick could read further before the file changes.
        if (tick == 1) fs::resize_file(source, 0);
        return true;
    });
    frame->OnCommand(kCmdFileImport);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"Failure reading import data file: " + source +
                                       ".  The file changed while it was imported; nothing was imported."});
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(TempHoldsAWave());
}

TEST_F(ImportExportCommandsTest, SourceTooLargeForOneWaveFileIsRefusedBeforeWriting) {
    // 2^30 bytes, each a frame of four bytes: 4 GiB of samples (a sparse file: nothing on disk).
    const std::string source = dir.File("huge.bin");
    const int fd = ::open(source.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // This sets the size without writing any data.
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
    ::close(fd);
    // One source byte becomes a four-byte sample, so 2^30 frames need 2^32 bytes, one more than a
    // 32-bit size field can express.
    Import(Settings(kSampleBinary8, 1, 4, kImportTruncate), source, dir.File("huge.wav"));
    // The next line reads the first text, so the test has to stop here if there is none.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("more frames than one wave file can hold"), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_FALSE(TempHoldsAWave());
}

TEST_F(ImportExportCommandsTest, InRealTimeTheFileIsWrittenButNotOpened) {
    RecordsOf(*frame).m_OperatingMode = kModeRealTime;
    const std::string target = dir.File("rt.wav");
    Import(Settings(kSampleAsciiInteger, 1, 2, kImportTruncate), Source("rt.txt", Bytes("1\n2\n")), target);
    EXPECT_EQ(ReadWaveWithPython(target, dir.Path().string()).frames, 2);
    // In real-time mode the written file is the only result; the frame keeps no current wave.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
}

// ---------------------------------------------------------------- export

TEST_F(ImportExportCommandsTest, ExportNeedsAWaveAndProposesItsNameInTheLastExportFolder) {
    frame->OnCommand(kCmdFileExport);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"A wave file must be open in order to export it's contents."});
    EXPECT_TRUE(dialogs.titles.empty());

    CurrentWave(wavetest::Format(48000, 1, 2), {1, 2, 3});
    fs::create_directories(dir.File("exports"));
    // The first export sets the folder in which the second one has to start.
    Export(0, kSampleAsciiInteger, dir.File("exports/take1.txt"));
    Export(0, kSampleBinary16, dir.File("exports/take1.raw"));
    // The refused export at the start added no title, so only the two real exports are listed.
    EXPECT_EQ(dialogs.titles,
              (std::vector<std::string>{"File Export Options", "Status", "File Export Options", "Status"}));
    ASSERT_EQ(files.asked.size(), 2u);
    for (const auto& asked : files.asked) {
        EXPECT_TRUE(asked.save);
        EXPECT_EQ(asked.request.title, "Select Export Data File");
        EXPECT_EQ(asked.request.initialName, "take1");
        EXPECT_TRUE(asked.request.promptOverwrite);
    }
    // The filter follows the chosen format: text offers *.txt as well, binary only *.*. The
    // proposed name has no extension in either case.
    EXPECT_EQ(files.asked[0].request.filter, "File Export (*.txt); All Files (*.*)");
    EXPECT_EQ(files.asked[1].request.filter, "File Export (*.*)");
    EXPECT_EQ(files.asked[0].request.initialFolder, "");
    EXPECT_EQ(files.asked[1].request.initialFolder, dir.File("exports"));
    EXPECT_EQ(wavetest::ReadBytes(dir.File("exports/take1.txt")), Bytes("1\n2\n3\n"));
}

TEST_F(ImportExportCommandsTest, ExportedChannelMatchesTheSourceAsNumpyReadsIt) {
    const TWaveFormat f = wavetest::Format(48000, 2, 2);
    const std::string path = WriteWave("stereo.wav", f, 20000);
    OpenChanged(path)->m_bModified = 0;
    const std::string right = dir.File("right.raw");
    Export(1, kSampleBinary16, right);
    // The script regroups the interleaved samples into rows of two and compares column 1, the
    // right channel, with the exported file. Its exit code is 0 only if both length and values
    // agree.
    const char* script =
        "import sys, wave, numpy as np\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').reshape(-1, 2)\n"
        "y = np.fromfile(sys.argv[2], dtype='<i2')\n"
        "sys.exit(0 if np.array_equal(x[:, 1], y) else 1)\n";
    EXPECT_EQ(testing_support::RunPython(script, {path, right}), 0);
}

TEST_F(ImportExportCommandsTest, ExportRescalesWiderAndFloatSamples) {
    CurrentWave(wavetest::Format(48000, 1, 3), {8388607, -8388607, 4096});
    // Full scale maps to full scale: 8388607 becomes 32767. 4096 * 32767 / 8388607 is about
    // 15.9995 and is cut to 15, where rounding or a shift by eight bits would give 16.
    Export(0, kSampleBinary16, dir.File("24.raw"));
    const auto sixteen = wavetest::ReadBytes(dir.File("24.raw"));
    ASSERT_EQ(sixteen.size(), 6u);
    // The two bytes are joined low byte first, and the cast to int16_t restores the sign: 0x8001
    // becomes -32767.
    EXPECT_EQ(int16_t(sixteen[0] | sixteen[1] << 8), 32767);
    EXPECT_EQ(int16_t(sixteen[2] | sixteen[3] << 8), -32767);
    EXPECT_EQ(int16_t(sixteen[4] | sixteen[5] << 8), 15);
    frame->OnCommand(kCmdFileClose);
    CurrentWave(wavetest::Format(48000, 1, 4, true), {1.0, -1.0, 0.0}, "float.wav");
    Export(0, kSampleBinary8, dir.File("float.raw"));
    // Eight-bit output is centred on 127, the counterpart of the import: 1.0 gives 127 + 127 =
    // 254, -1.0 gives 0 and silence gives 127.
    EXPECT_EQ(wavetest::ReadBytes(dir.File("float.raw")), (std::vector<uint8_t>{254, 0, 127}));
}

TEST_F(ImportExportCommandsTest, TwentyThousandFramesTakeThreeTicksAndTheFileAppearsWhole) {
    const TWaveFormat f = wavetest::Format(48000, 1, 2);
    const std::string path = WriteWave("long.wav", f, 20000);
    OpenChanged(path)->m_bModified = 0;
    testing_support::TestClock slow;
    slow.AdvanceOnEveryRead(S::kTickBudgetMs);
    const std::string target = dir.File("long.raw");
    std::vector<uint32_t> done;
    RecordsOf(*frame).m_ExportSettings.DataFormat = kSampleBinary16;
    dialogs.Queue(testing_support::ScriptedDialogs::Press(1));
    files.QueueAnswer(target);
    QueueStatusDialog(1000, [&](CProcessStatusDlg& status, int) {
        // The callback is also called after the tick that ends the dialog, when the target does
        // exist, so that tick is left out.
        if (status.result() == 0) {
            done.push_back(static_cast<CFileExportProcessDlg&>(status).FramesDone());
            EXPECT_FALSE(fs::exists(target));
        }
        return true;
    });
    frame->OnCommand(kCmdFileExport);
    // Blocks are 8192 frames, and the last one holds the remaining 3616. The dialog is still open
    // after the third tick and the target still absent; the file appears only as the dialog ends.
    EXPECT_EQ(done, (std::vector<uint32_t>{8192, 16384, 20000}));
    EXPECT_EQ(wavetest::ReadBytes(target), wavetest::AllFrames(*RecordsOf(*frame).m_pWaveFile));
}

TEST_F(ImportExportCommandsTest, ExportCancelAndFullDiskLeaveAnExistingTargetIntact) {
    const TWaveFormat f = wavetest::Format(48000, 1, 2);
    OpenChanged(WriteWave("long.wav", f, 100000))->m_bModified = 0;
    const std::string target = dir.File("kept.txt");
    wavetest::WriteBytes(target, Bytes("old"));
    testing_support::TestClock slow;
    slow.AdvanceOnEveryRead(S::kTickBudgetMs);
    RecordsOf(*frame).m_ExportSettings.DataFormat = kSampleAsciiInteger;
    dialogs.Queue(testing_support::ScriptedDialogs::Press(1));
    files.QueueAnswer(target);
    QueueStatusDialog(1000, [&](CProcessStatusDlg& status, int tick) {
        // After two blocks most of the 100000 frames are still to be written, so the cancel hits
        // an export under way.
        if (tick != 2) return true;
        boxes.QueueAnswer(MessageBoxAnswer::Yes);
        platform::FindControl<QAbstractButton>(&status, S::kCancelButton)->click();
        return true;
    });
    frame->OnCommand(kCmdFileExport);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCancelExport});
    // Cancelling an export asks with the question icon, while cancelling an import uses the
    // warning icon.
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Question);
    EXPECT_EQ(wavetest::ReadBytes(target), Bytes("old"));

    boxes.Clear();
    {
        // Each line of text takes at least two bytes, so 100000 frames need at least 200000 and
        // exceed the limit whatever the sample values are.
        testing_support::FileSizeLimit full(20000);
        Export(0, kSampleAsciiInteger, target);
    }
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Failure writing export file"});
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(wavetest::ReadBytes(target), Bytes("old"));
    // The same failure with a target that did not exist before: no partial file may stay behind.
    const std::string fresh = dir.File("fresh.txt");
    {
        testing_support::FileSizeLimit full(20000);
        Export(0, kSampleAsciiInteger, fresh);
    }
    EXPECT_FALSE(fs::exists(fresh));
    // Searching backwards from position 0 matches only at the start of a name. No entry may begin
    // with .~ after the cancelled and failed exports.
    for (const std::string& name : wavetest::FolderEntries(dir.Path())) EXPECT_NE(name.rfind(".~", 0), 0u) << name;
}

TEST_F(ImportExportCommandsTest, SixteenBitWaveExportedAndImportedBackKeepsItsSamples) {
    // Samples within full scale (an import holds values to ±32767).
    std::vector<double> samples;
    for (int i = 0; i < 30000; ++i) samples.push_back(std::round(32767.0 * std::sin(i * 0.01)));
    CurrentWave(wavetest::Format(44100, 1, 2), samples, "original.wav")->m_bModified = 0;
    // The frames are copied now because the wave is closed before the import that they are
    // compared with.
    const std::vector<uint8_t> original = wavetest::AllFrames(*RecordsOf(*frame).m_pWaveFile);
    const std::string raw = dir.File("original.raw");
    Export(0, kSampleBinary16, raw);
    frame->OnCommand(kCmdFileClose);
    ImportSettings s = Settings(kSampleBinary16, 1, 2, kImportTruncate);
    // The raw file holds samples only, so width, channels and rate have to come from the settings.
    // 44100 differs from the 48000 of the other imports and has to be given here.
    s.SamplingRate = 44100;
    const std::string back = dir.File("back.wav");
    Import(s, raw, back);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    // The samples are compared twice: in the wave the frame opened, and in the file on disk as
    // Python reads it.
    EXPECT_EQ(wavetest::AllFrames(*RecordsOf(*frame).m_pWaveFile), original);
    EXPECT_EQ(ReadWaveWithPython(back, dir.Path().string()).data, original);
}

}  // namespace
