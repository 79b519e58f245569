// The generator, measurement-window and viewer commands through the frame's command language:
// the waveform names and their channel words, the tone and level commands and the signal they
// build, the user-defined wave file, the reverberation-time and THD-versus-frequency windows'
// commands, and the single-value viewers' open and close pairs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DdeCommandFixture.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PrinterSetup.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/CAnalysisView.h"
#include "utilities/ReverbFile.h"
#include "utilities/TReverb.h"
#include "utilities/TTHDFreq.h"
#include "utilities/ThdFreqFile.h"
#include "wavedata/TWaveData.h"

namespace {

// Fixture for the tests below. Each test sends command texts to the frame and then reads the
// frame's own records to see what changed, so an answer of kAck alone is never taken as proof of
// an effect. It adds the closing of the tool windows to the base fixture's teardown.
class DdeGeneratorCommandsTest : public DdeCommandFixture {
protected:
    // The order matters: first the changed flags are cleared, so no window holds unsaved results
    // when it is closed; then the windows go while the frame still exists; the base fixture's
    // teardown comes last. Either window may be absent, since a test can end with it closed or
    // never open it.
    void TearDown() override {
        if (RecordsOf(*frame).m_Utilities.m_pReverb) RecordsOf(*frame).m_Utilities.m_pReverb->m_bDataChanged = 0;
        if (RecordsOf(*frame).m_Utilities.m_pThdFreq) RecordsOf(*frame).m_Utilities.m_pThdFreq->m_bDataChanged = 0;
        frame->OnCloseAllUtilities();
        // The printer provider of the THD test captures that test's local counter by reference,
        // and the counter is gone by now. Setting an empty provider keeps later code from calling
        // it.
        platform::SetDefaultPrinterProvider({});
        DdeCommandFixture::TearDown();
    }
    // The main window shown, for the windows that live in its MDI area.
    void ShowMainWindow() {
        // MakeWindow comes first because the next lines use MainWindow() without a null check. The
        // pending events are handled at the end, so a test starts with the resize and the show
        // already delivered.
        MakeWindow();
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
    }
    // A reference into the frame's live record: tests preset values through it and see a command's
    // changes without fetching it again.
    GeneratorSettings& Generator() { return RecordsOf(*frame).m_GeneratorSettings; }
};

// The amplitude of the component at `hz` in channel `channel` of the signal's first second: a
// direct DFT bin (whole cycles of the frequencies asked here).
double Amplitude(const TWaveData& signal, int channel, double hz) {
    const double rate = signal.GetFormat().SamplingRate;
    std::complex<double> sum;
    // At most one second is summed. With 48000 samples at 48000 Hz the bins lie 1 Hz apart, so a
    // 2000 Hz tone fills exactly 2000 cycles and adds nothing to the bins at 1000 or 4000 Hz. An
    // empty signal gives 0/0, a NaN, which fails the comparisons made with it.
    const uint32_t n = std::min(signal.GetLength(), uint32_t(rate));
    for (uint32_t i = 0; i < n; ++i)
        sum += double(signal.ReadSample(i, channel, true)) * std::polar(1.0, -2.0 * M_PI * hz * i / rate);
    // A real sine of amplitude A splits evenly between the positive and the negative frequency, so
    // the sum's magnitude is A * n / 2. Multiplying by 2 / n gives A back, for frequencies above 0
    // and below half the rate.
    return 2.0 * std::abs(sum) / n;
}

TEST_F(DdeGeneratorCommandsTest, WaveformNamesNeedTheirChannelWordAndAnUnknownNameIsTheTone) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    ASSERT_NE(OpenGenerator(), nullptr);
    // The steps build on each other: each row gives both channels' types after it, including what
    // earlier rows left. A left of -1 stands for the type found before the first step. The rows
    // also show that case does not matter, in the channel word ("RIGHT") or in the name ("pink
    // noise").
    const struct {
        const char* text;
        int left, right;
    } steps[] = {{"[Set Generator Type right Pink Noise]", -1, 1},
                 {"[Set Generator Type Pink Noise]", 3, 1},  // no channel word: an empty name
                 {"[Set Generator Type left pink noise]", 1, 1},
                 {"[Set Generator Type left Sine]", 3, 1},
                 {"[Set Generator Type RIGHT noise]", 3, 0},
                 {"[Set Generator Type left Freq Step]", 16, 0},
                 {"[Set Generator Type left Square wave]", 3, 0}};
    // Read after the window has opened and before the first command, so the first row can show
    // that a command for the right channel leaves the left one alone.
    const int leftBefore = Generator().Left.SigType;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        const Answer answer = Command(s.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 1000u);
        EXPECT_EQ(Generator().Left.SigType, s.left < 0 ? leftBefore : s.left);
        EXPECT_EQ(Generator().Right.SigType, s.right);
    }
    // Without the window the command changes nothing and still waits.
    frame->DestroySignalGenerator();
    const Answer answer = Command("[Set Generator Type left Pink Noise]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 1000u);
    // 3 is what the last step left; the command, had it acted, would have made it 1 as in the
    // third step.
    EXPECT_EQ(Generator().Left.SigType, 3);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DdeGeneratorCommandsTest, LevelsChangeOnlyTheChannelNamedWhileTheWindowIsOpen) {
    // Both channels start from the same known level, so a change to the wrong one shows.
    Generator().OutputLevel = Generator().OutputLevelR = -6.0f;
    EXPECT_EQ(Command("[Set Generator Level left -20]").code, kAck);  // no window
    EXPECT_EQ(Generator().OutputLevel, -6.0f);
    ASSERT_NE(OpenGenerator(), nullptr);
    // Each row's levels carry over into the next. "both" is no channel to this command and changes
    // nothing, and a channel without a number keeps its level, whereas a word that is no number
    // sets 0. The values are exact in binary, so they can be compared for equality.
    const struct {
        const char* text;
        float left, right;
    } steps[] = {{"[Set Generator Level right -10]", -6.0f, -10.0f},
                 {"[Set Generator Level both -10]", -6.0f, -10.0f},
                 {"[Set Generator Level LEFT -3.5]", -3.5f, -10.0f},
                 {"[Set Generator Level left 6]", 6.0f, -10.0f},  // no range check
                 {"[Set Generator Level right]", 6.0f, -10.0f},
                 {"[Set Generator Level right x]", 6.0f, 0.0f}};  // as atof reads it
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        const Answer answer = Command(s.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 0u);
        EXPECT_EQ(Generator().OutputLevel, s.left);
        EXPECT_EQ(Generator().OutputLevelR, s.right);
    }
}

TEST_F(DdeGeneratorCommandsTest, ToneCommandBuildsOneToneOfTheFrequencyAndLevelAsked) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    // With both output levels at 0 dB the tone's own -6 dB is all that lowers the signal, which
    // the amplitude check further down relies on.
    Generator().OutputLevel = Generator().OutputLevelR = 0.0f;
    // A type other than the 4 that the tone command sets, so that it shows whether the command for
    // the right channel touched the left.
    Generator().Left.SigType = 1;
    CSigGen* generator = OpenGenerator();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(Command("[Set Generator Tone right 2000 -6]").code, kAck);
    // The amplitudes below are read from the finished signal, so the build has to end first.
    generator->WaitForBuild();
    EXPECT_EQ(Generator().Right.SigType, 4);
    EXPECT_EQ(Generator().Left.SigType, 1);
    const MultitoneSettings& tones = Generator().Right.Tones;
    EXPECT_EQ(tones.Tones[0].Enabled, 1);
    EXPECT_EQ(tones.Tones[0].FreqHz, 2000.0f);
    EXPECT_EQ(tones.Tones[0].PwrDB, -6.0f);
    // The command must leave a single tone: any other slot still enabled would add its own
    // component to the signal.
    for (int i = 1; i < kMultitoneCount; ++i) EXPECT_EQ(tones.Tones[i].Enabled, 0) << i;

    const TWaveData* signal = generator->GetSignal();
    ASSERT_NE(signal, nullptr);
    ASSERT_EQ(signal->GetChannels(), 2u);
    // Channel 1 is the right one. -6 dB is 10^(-0.3), about 0.501, and the tolerance of 0.005 is
    // just under 0.1 dB.
    EXPECT_NEAR(Amplitude(*signal, 1, 2000.0), std::pow(10.0, -6.0 / 20.0), 0.005);
    // Half and twice the frequency must be empty: 0.001 is some 54 dB below the tone. The upper
    // one would also show a second harmonic.
    EXPECT_LT(Amplitude(*signal, 1, 1000.0), 0.001);
    EXPECT_LT(Amplitude(*signal, 1, 4000.0), 0.001);

    // A missing level reads as 0 dB; "left" or any other word is the left channel.
    EXPECT_EQ(Command("[Set Generator Tone both 500]").code, kAck);
    EXPECT_EQ(Generator().Left.SigType, 4);
    EXPECT_EQ(Generator().Left.Tones.Tones[0].FreqHz, 500.0f);
    EXPECT_EQ(Generator().Left.Tones.Tones[0].PwrDB, 0.0f);
}

TEST_F(DdeGeneratorCommandsTest, SavedSignalBecomesTheUserDefinedWaveOfTheChannelNamed) {
    const std::string saved = WavePath("signal.wav");
    // Without the window: no file, and the wave file command neither changes nor waits.
    EXPECT_EQ(Command("[Save Generator Signal as Wave signal.wav]").code, kAck);
    EXPECT_FALSE(std::filesystem::exists(saved));
    Answer answer = Command("[Set Generator Wave File right signal.wav]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 0u);
    EXPECT_EQ(FixedText(Generator().Right.UserDefined.WaveFileName), "");

    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    ASSERT_NE(OpenGenerator(), nullptr);
    EXPECT_EQ(Command("[Save Generator Signal as Wave signal.wav]").code, kAck);
    ASSERT_TRUE(std::filesystem::exists(saved));
    // The file must hold the whole signal, frame for frame, not just exist.
    EXPECT_EQ(TWaveFile::CheckFile(saved).foundFrames, RecordsOf(*frame).m_Utilities.m_pSigGen->GetSignalLength());

    answer = Command("[Set Generator Wave File right signal.wav]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 1000u);
    // The command gave a bare name; the setting holds the full path in the wave folder, the same
    // one the save wrote to.
    EXPECT_EQ(FixedText(Generator().Right.UserDefined.WaveFileName), saved);
    EXPECT_EQ(Generator().Right.SigType, 13);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : "");
    // A path longer than the field holds is refused, not cut to another file's name.
    EXPECT_EQ(Execute("[Set Generator Wave File left " + std::string(300, 'x') + ".wav]"), 0u);
    EXPECT_EQ(Execute("[Save Generator Signal as Wave " + std::string(300, 'x') + ".wav]"), 0u);
}

TEST_F(DdeGeneratorCommandsTest, ReverbWindowCommandsActOnlyOnAnOpenWindow) {
    ShowMainWindow();
    const std::string folder = GetFolder(RecordsOf(*frame).m_DataPaths, kReverbFolder);
    std::filesystem::create_directories(folder);
    // A small measurement: 50 slices of the 30 bands and the wideband, falling 1 dB a slice.
    std::vector<ReverbSlice> table(50);
    for (size_t j = 0; j < table.size(); ++j) {
        ClearReverbSlice(table[j]);
        table[j].Time = 0.02f * float(j);
        // Columns 0 to 29 are third-octave bands: 25 Hz at i = 0, 50 Hz at i = 3, about 20.3 kHz
        // at i = 29. Column 30 is the wideband, which has no frequency of its own and gets -999.
        for (int i = 0; i < 31; ++i) {
            table[j].Frequency[i] = i < 30 ? 25.0f * std::pow(2.0f, float(i) / 3.0f) : -999.0f;
            table[j].Level[i] = -float(j);
        }
    }
    ASSERT_EQ(WriteReverbFile(folder + "/room.rvb", table.data(), 50, 31, 0), ReverbWriteResult::Ok);

    for (const char* text : {"[Start Reverb]", "[Save Reverb x.rvb]", "[Set Reverb View Time]", "[Close Reverb]"})
        EXPECT_EQ(Command(text).code, kAck) << text;
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder + "/x.rvb"));

    // Open and close are not toggles: a repeated command keeps the state and waits just as long.
    // The last row uses a shortened text and must leave the window open, because the code after
    // the loop dereferences it.
    const struct {
        const char* text;
        bool open;
        uint64_t waitMs;
    } toggles[] = {{"[Open Reverb]", true, 500},
                   {"[Open Reverb]", true, 500},
                   {"[Close Reverb]", false, 500},
                   {"[Close Reverb]", false, 500},
                   {"[Open Rev", true, 500}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.text);
        const Answer answer = Command(t.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, t.waitMs);
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb != nullptr, t.open);
    }
    TReverb& reverb = *RecordsOf(*frame).m_Utilities.m_pReverb;
    ASSERT_TRUE(reverb.LoadFile("room.rvb"));
    // Each row asks for another view than the row before it, so from the second row on a command
    // that did nothing would be noticed.
    const struct {
        const char* text;
        int view;
    } views[] = {{"[Set Reverb View Decay]", 2}, {"[Set Reverb View Surface]", 3}, {"[Set Reverb View Time]", 1}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.text);
        const Answer answer = Command(v.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 0u);
        EXPECT_EQ(reverb.m_ViewMode, v.view);
    }
    EXPECT_EQ(Command("[Save Reverb saved.rvb]").code, kAck);
    EXPECT_TRUE(std::filesystem::exists(folder + "/saved.rvb"));
    // Saving also moves the window on to the new file: its name was room.rvb's before.
    EXPECT_EQ(reverb.m_FileName, folder + "/saved.rvb");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DdeGeneratorCommandsTest, ThdWindowSavesPrintsWithoutDialogsAndStartsWithoutTheSaveQuestion) {
    ShowMainWindow();
    const std::string folder = GetFolder(RecordsOf(*frame).m_DataPaths, kThdFolder);
    std::filesystem::create_directories(folder);
    int prints = 0;
    // Stands in for the default printer: each call hands the caller a new printer that writes a
    // numbered PDF into the test's folder. The counter thus tells how often a printer was asked
    // for, and the first file is thd-1.pdf.
    platform::SetDefaultPrinterProvider([&]() -> std::unique_ptr<QPrinter> {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(72);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setOutputFileName(QString::fromStdString(dir.File("thd-" + std::to_string(++prints) + ".pdf")));
        return printer;
    });
    for (const char* text : {"[Save THDvsFreq x.thd]", "[Print THDvsFreq]", "[Start THDvsFreq]"})
        EXPECT_EQ(Command(text).code, kAck) << text;
    EXPECT_FALSE(std::filesystem::exists(folder + "/x.thd"));
    // Without a window the print command must not even ask for a printer.
    EXPECT_EQ(prints, 0);

    // As with the reverberation window, repeating a command changes nothing. The last row has to
    // be an open, since the window is dereferenced right after the loop.
    const struct {
        const char* text;
        bool open;
    } toggles[] = {{"[Open THDvsFreq]", true},
                   {"[Open THDvsFreq]", true},
                   {"[Close THDvsFreq]", false},
                   {"[Close THDvsFreq]", false},
                   {"[Open THDvsFreq]", true}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.text);
        const Answer answer = Command(t.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 500u);
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq != nullptr, t.open);
    }
    TTHDFreq& thd = *RecordsOf(*frame).m_Utilities.m_pThdFreq;
    ThdFreqFileContents c;
    // Count must agree with the number of points in Left, three here.
    c.Count = 3;
    c.StartFreq = 20.0f;
    c.StopFreq = 20000.0f;
    c.PlotTop = 10.0f;
    c.PlotBottom = 0.001f;
    c.Left = {{100.0f, 0.5f}, {1000.0f, 0.1f}, {10000.0f, 0.3f}};
    ASSERT_EQ(WriteThdFreqFile(folder + "/in.thd", c), ThdFreqWriteStatus::Ok);
    ASSERT_TRUE(thd.LoadFile("in.thd"));

    EXPECT_EQ(Command("[Save THDvsFreq out.thd]").code, kAck);
    ThdFreqFileContents back;
    ASSERT_EQ(ReadThdFreqFile(folder + "/out.thd", back), ThdFreqReadStatus::Ok);
    // The sizes are asserted first because the loop indexes both lists by the original's length.
    ASSERT_EQ(back.Left.size(), c.Left.size());
    for (size_t i = 0; i < c.Left.size(); ++i) {
        // Compared exactly: the values must pass through the window and both files without any
        // rounding.
        EXPECT_EQ(back.Left[i].Frequency, c.Left[i].Frequency) << i;
        EXPECT_EQ(back.Left[i].Value, c.Left[i].Value) << i;
    }

    const Answer print = Command("[Print THDvsFreq]");
    EXPECT_EQ(print.code, kAck);
    EXPECT_EQ(prints, 1);
    EXPECT_GT(std::filesystem::file_size(dir.File("thd-1.pdf")), 0u);

    // Unsaved results: a client's new sweep starts without asking.
    thd.m_bDataChanged = 1;
    EXPECT_EQ(Command("[Start THDvsFreq]").code, kAck);
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // box, so the index is valid.
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Texts()[0];
    EXPECT_EQ(thd.m_bMeasuring, 1);
    // The sweep is really running at this point, so it is stopped before the teardown closes its
    // window.
    thd.AbortMeasurement();
}

TEST_F(DdeGeneratorCommandsTest, ViewerPairsOpenAndCloseTheirOwnViewerOnly) {
    ShowMainWindow();
    const struct {
        const char* open;
        const char* close;
        WindowSlot slot;
    } viewers[] = {{"[Open THD_N Utility]", "[Close THD_N Utility]", kSlotThdN},
                   {"[Open THD Utility]", "[Close THD Utility]", kSlotThd},
                   {"[Open IMD Utility]", "[Close IMD Utility]", kSlotImd},
                   {"[Open SNR Utility]", "[Close SNR Utility]", kSlotSnr},
                   {"[Open Total Power Utility]", "[Close Total Power Utility]", kSlotTotalPower},
                   {"[Open Peak Freq Utility]", "[Close Peak Freq Utility]", kSlotPeakFrequency},
                   {"[Open Peak Amp Utility]", "[Close Peak Amp Utility]", kSlotPeakAmplitude}};
    // Lists every occupied slot in the range, not just the expected one, so a command that opens a
    // second viewer is caught too. The viewer array starts at kSlotPeakFrequency, hence the
    // subtraction.
    const auto openSlots = [&] {
        std::vector<int> open;
        for (int slot = kSlotPeakFrequency; slot <= kSlotSinad; ++slot)
            if (RecordsOf(*frame).m_Utilities.m_pAnalysisView[slot - kSlotPeakFrequency]) open.push_back(slot);
        return open;
    };
    for (const auto& v : viewers) {
        SCOPED_TRACE(v.open);
        // The second open must find the viewer there and leave it, rather than close it or add
        // another.
        for (int twice = 0; twice < 2; ++twice) {
            const Answer answer = Command(v.open);
            EXPECT_EQ(answer.code, kAck);
            EXPECT_EQ(answer.waitedMs, 0u);
            EXPECT_EQ(openSlots(), std::vector<int>{v.slot});
        }
        // The second close meets an empty slot and must still answer kAck without opening
        // anything. Every pair ends with no viewer open, which the next pair's exact comparison
        // depends on.
        for (int twice = 0; twice < 2; ++twice) {
            const Answer answer = Command(v.close);
            EXPECT_EQ(answer.code, kAck);
            EXPECT_EQ(answer.waitedMs, 0u);
            EXPECT_TRUE(openSlots().empty());
        }
    }
}

}  // namespace
