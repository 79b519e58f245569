// Data logging on a frame that analyses the two-tone wave in Post Process: the items' values
// and column names, the rows a threshold, the time stamp and the item kinds give, where the
// files go (with two channels that would share one file, and a folder that cannot be written),
// and a whole run read back by Python's csv reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/DataPaths.h"
#include "app/TwoToneFixture.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "support/TestClock.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DataLoggingTest : public TwoToneFixture {
protected:
    void SetUp() override {
        TwoToneFixture::SetUp();
        std::filesystem::create_directories(logFolder);
        SetFolder(RecordsOf(*frame).m_WorkingDataPaths, kLogFolder, logFolder);
        DataLogSettings& d = RecordsOf(*frame).m_DataLogSettings;
        d = DataLogSettings::Defaults();
        d.Channels[0].Enable = 1;  // item 1, the peak level, as it starts
    }

    // The one-block analysis with logging off, so that a test logs by hand afterwards.
    void Analyse(uint16_t mode = 2) {
        RecordsOf(*frame).m_DataLogSettings.Enable = 0;
        AnalyseOneBlock(mode);
        RecordsOf(*frame).m_DataLogSettings.Enable = 1;
    }
    std::string Item(int channel, int item, float* value = nullptr) {
        std::string text;
        float v = -999.0f;
        EXPECT_TRUE(frame->FormatLogItem(channel, item, v, &text)) << item;
        if (value) *value = v;
        return text;
    }
    std::string Name(int channel, int item) {
        std::string text;
        EXPECT_TRUE(frame->GetLogItemName(channel, item, &text)) << item;
        return text;
    }
    // One logged update at `time` between a start and a stop; the file's lines.
    std::vector<std::string> LogOnce(float time, int channel = 0) {
        frame->StartDataLogging();
        frame->LogDataRow(channel, time);
        const std::string path = RecordsOf(*frame).m_DataLogRun[channel].File.Path();
        frame->StopDataLogging();
        return Lines(ReadAll(path));
    }

    std::string logFolder = dir.File("log");
};

TEST_F(DataLoggingTest, ItemsReadTheTonesWithTheirFormats) {
    Analyse();
    EXPECT_EQ(Item(0, 0), "750.000000");
    EXPECT_EQ(Item(1, 0), "3000.000000");
    float level = 0.0f;
    const std::string peak = Item(0, 1, &level);
    EXPECT_NEAR(std::strtod(peak.c_str(), nullptr), 20.0 * std::log10(0.5), 0.05) << peak;
    EXPECT_FLOAT_EQ(float(std::strtod(peak.c_str(), nullptr)), std::stof(peak));
    EXPECT_NEAR(level, -6.02, 0.05);
    EXPECT_NEAR(std::stod(Item(0, 6)), 10.0, 0.1);
    float flat = 0.0f, a = 0.0f;
    Item(0, 2, &flat);
    Item(0, 3, &a);
    EXPECT_NEAR(a - flat, two_tone::WeightedPowerChange({{0.5, 750.0}, {0.05, 1500.0}}), 0.1);
    EXPECT_NEAR(a - flat, -1.04, 0.1);

    // The per-bin items: one column a bin of the analysed band, named by its frequency.
    const TSpectralData* left = frame->GetChannelSpectralData(0);
    ASSERT_NE(left, nullptr);
    std::string expectedHeader;
    for (unsigned k = left->GetFirstBin(); k <= left->GetLastBin(); ++k) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", k * 5.859375);
        if (!expectedHeader.empty()) expectedHeader += '\t';
        expectedHeader += number;
    }
    EXPECT_EQ(Name(0, 12), expectedHeader);
    const size_t bins = left->GetLastBin() - left->GetFirstBin() + 1;
    float untouched = 12.5f;
    std::string spectrum;
    ASSERT_TRUE(frame->FormatLogItem(0, 12, untouched, &spectrum));
    EXPECT_EQ(untouched, 12.5f);  // a list gives no single value
    EXPECT_EQ(size_t(std::count(spectrum.begin(), spectrum.end(), '\t')), bins - 1);
    EXPECT_EQ(size_t(std::count(expectedHeader.begin(), expectedHeader.end(), '\t')), bins - 1);
    const std::string complex = Item(0, 33);
    EXPECT_EQ(size_t(std::count(complex.begin(), complex.end(), '\t')), 2 * bins - 1);
    const std::string complexHeader = Name(0, 33);
    EXPECT_EQ(size_t(std::count(complexHeader.begin(), complexHeader.end(), '\t')), 2 * bins - 1);

    // Out of range, or a channel without a result (mono: no channel 1).
    std::string text;
    float v;
    EXPECT_FALSE(frame->FormatLogItem(0, 56, v, &text));
    EXPECT_FALSE(frame->FormatLogItem(-1, 0, v, &text));
    EXPECT_FALSE(frame->GetLogItemName(0, 0, nullptr));
    EXPECT_TRUE(text.empty());
}

TEST_F(DataLoggingTest, RowsFollowTheThresholdTheTimeStampAndWhatTheItemsYield) {
    Analyse();
    float level = 0.0f;
    const std::string levelText = Item(0, 1, &level);
    testing_support::TestClock clock(1000000, 1767323045000);  // 2026-01-02 03:04:05
    const std::string start = "Logging Start Time: January 02 2026 03:04:05";
    const std::string stop = "Logging Stop Time: January 02 2026 03:04:05";
    const std::string header = "Time\tPeak Level in Spectrum";
    const std::string row = "10:24:05.250\t" + levelText;
    using Lines = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(DataLogSettings&, DataLogChannelSettings&)> change;
        Lines expected;
    } cases[] = {
        {"as it starts", [](DataLogSettings&, DataLogChannelSettings&) {}, {start, header, row, stop}},
        {"threshold equal to the level",
         [&](DataLogSettings&, DataLogChannelSettings& c) {
             c.bApplyThreshold = 1;
             c.ThresholdLevel = level;
         },
         {start, header, stop}},
        {"threshold just below the level",
         [&](DataLogSettings&, DataLogChannelSettings& c) {
             c.bApplyThreshold = 1;
             c.ThresholdLevel = level - 0.001f;
         },
         {start, header, row, stop}},
        {"a per-bin item as threshold",
         [](DataLogSettings&, DataLogChannelSettings& c) {
             c.bApplyThreshold = 1;
             c.ThresholdType = 12;
             c.ThresholdLevel = -1e30f;
         },
         {start, header, stop}},
        {"no time stamp",
         [](DataLogSettings& d, DataLogChannelSettings&) { d.IncludeTimeStampFlag = 0; },
         {"Peak Level in Spectrum", levelText}},
        // The start line goes with the header.
        {"no header", [](DataLogSettings& d, DataLogChannelSettings&) { d.IncludeHeaderFlag = 0; }, {row, stop}},
        {"two items",
         [](DataLogSettings&, DataLogChannelSettings& c) { c.Items[0] = 1; },
         {start, "Time\tPeak Frequency in Spectrum\tPeak Level in Spectrum", "10:24:05.250\t750.000000\t" + levelText,
          stop}},
        {"the Leq viewer closed",
         [](DataLogSettings&, DataLogChannelSettings& c) {
             c.Items[1] = 0;
             c.Items[11] = 1;
         },
         {start, "Time\tLeqT\tLeq\tLsel\tLpk\tLmax\tLmin\tL10\tL50\tL90",
          "10:24:05.250\tLeq Utility is not open\t\t\t\t\t\t\t\t", stop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataLogSettings& d = RecordsOf(*frame).m_DataLogSettings;
        d = DataLogSettings::Defaults();
        d.Enable = 1;
        d.Channels[0].Enable = 1;
        c.change(d, d.Channels[0]);
        EXPECT_EQ(LogOnce(37445.25f), c.expected);
    }

    // An update whose items all yield nothing writes nothing, not even its time: the cSEL
    // item without a wave.
    DataLogChannelSettings& c = RecordsOf(*frame).m_DataLogSettings.Channels[0];
    c = DataLogSettings::Defaults().Channels[0];
    c.Enable = 1;
    c.Items[1] = 0;
    c.Items[55] = 1;
    TWaveFile* wave = RecordsOf(*frame).m_pWaveFile;
    RecordsOf(*frame).m_pWaveFile = nullptr;
    EXPECT_EQ(LogOnce(37445.25f), (Lines{start, "Time\tCumulative Sound Exposure Level (cSEL)", stop}));
    RecordsOf(*frame).m_pWaveFile = wave;
    EXPECT_EQ(boxes.Count(), 0u);
}

// Both channels' per-bin and marker items over spectra of chosen values (levels, powers, peaks
// and complex values of every magnitude, zeros and the −999 of no level) at 512 points: the
// whole files, start line, header, rows and stop line, are those the logging wrote when it was
// first built, recorded in tests/data, however the lists are cut into pieces.
TEST_F(DataLoggingTest, PerBinItemsOfBothChannelsWriteTheRecordedFiles) {
    RecordsOf(*frame).m_FftSettings.FFTsize = 512;
    Analyse();
    std::mt19937 random(29);
    std::uniform_real_distribution<float> level(-200.0f, 60.0f), part(-1.0f, 1.0f), exponent(-30.0f, 8.0f);
    auto value = [&](int k) {
        const float v = part(random) * std::pow(10.0f, exponent(random));
        return k % 17 == 0 ? 0.0f : k % 23 == 0 ? -v : v;
    };
    for (int ch = 0; ch < 2; ++ch) {
        TSpectralData* s = frame->GetChannelSpectralData(ch);
        ASSERT_NE(s, nullptr);
        for (unsigned k = 0; k < s->m_NumBins; ++k) {
            const float db = k % 29 == 0 ? -999.0f : level(random);
            s->m_pAvgDb[k] = db;
            s->m_pAvgPower[k] = std::abs(value(int(k)));
            if (s->m_pLiveDb) s->m_pLiveDb[k] = db;
            if (s->m_pLivePower) s->m_pLivePower[k] = s->m_pAvgPower[k];
            if (s->m_pPeakHold) s->m_pPeakHold[k].Value = level(random);
            s->m_pAvgComplex[2 * k] = value(int(k));
            s->m_pAvgComplex[2 * k + 1] = k % 31 == 0 ? 0.0f : value(int(k) + 1);
        }
    }
    testing_support::TestClock clock(1000000, 1767323045000);  // 2026-01-02 03:04:05
    DataLogSettings& d = RecordsOf(*frame).m_DataLogSettings;
    for (int ch = 0; ch < 2; ++ch) {
        DataLogChannelSettings& c = d.Channels[ch];
        c.Enable = 1;
        for (int item : {1, 12, 13, 14, 15, 18, 22, 29, 30, 31, 33, 34, 41, 48}) c.Items[item] = 1;
    }
    RecordsOf(*frame).m_Markers[0].MarkerFreq[0] = 1000.0f;
    RecordsOf(*frame).m_Markers[0].MarkerFreq[1] = 4000.0f;
    // The lists whole, and cut into pieces of a bin, of a few bins and of many that the
    // logging's threads build side by side: the same bytes.
    for (unsigned pieceBins : {0u, 1u, 7u, 100u}) {
        for (DataLogChannelRun& run : RecordsOf(*frame).m_DataLogRun) run.PieceBins = pieceBins;
        frame->StartDataLogging();
        for (float time : {37445.25f, 37445.75f}) {
            frame->LogDataRow(0, time);
            frame->LogDataRow(1, time);
        }
        const std::string paths[2] = {RecordsOf(*frame).m_DataLogRun[0].File.Path(),
                                      RecordsOf(*frame).m_DataLogRun[1].File.Path()};
        frame->StopDataLogging();
        EXPECT_EQ(RecordsOf(*frame).m_DataLogWorkers.RunningHelpers(), 0u)
            << "threads left running after the logging stopped";
        const char* recorded[2] = {"datalog-per-bin-left.txt", "datalog-per-bin-right.txt"};
        for (int ch = 0; ch < 2; ++ch) {
            const std::string expected = ReadAll(std::string(QUORVEX_SOURCE_DIR) + "/tests/data/" + recorded[ch]);
            ASSERT_FALSE(expected.empty()) << recorded[ch];
            EXPECT_TRUE(ReadAll(paths[ch]) == expected)
                << paths[ch] << " differs from " << recorded[ch] << " in pieces of " << pieceBins << " bins";
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// A transfer result leaves its dB values to be formed by their first reader: the complex item
// of a long list, built in pieces side by side as that first reader, reads them formed whole,
// as the row built whole afterwards does.
TEST_F(DataLoggingTest, ComplexValuesOfATransferResultAreTheSameBuiltInPieces) {
    RecordsOf(*frame).m_FftSettings.FFTsize = 65536;
    DataLogChannelSettings& c = RecordsOf(*frame).m_DataLogSettings.Channels[0];
    c.Items[1] = 0;
    c.Items[33] = 1;
    Analyse(11);
    const TSpectralData* s = frame->GetChannelSpectralData(0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->m_pAvgDb.LeftToReader()) << "the fixture no longer leaves the dB values to the reader";
    std::string rows[2];
    for (int pass = 0; pass < 2; ++pass) {
        RecordsOf(*frame).m_DataLogRun[0].PieceBins = pass == 0 ? 512 : 0;
        const std::vector<std::string> lines = LogOnce(37445.25f);
        ASSERT_GE(lines.size(), 3u);
        rows[pass] = lines[2];
    }
    EXPECT_GT(rows[1].size(), 100000u);
    EXPECT_TRUE(rows[0] == rows[1]) << "the row built in pieces differs from the row built whole";
}

TEST_F(DataLoggingTest, FilesAreNamedByTheirChannelsOrTheUser) {
    Analyse();
    testing_support::TestClock clock(1000000, 1767323045000);  // 2026-01-02 03:04:05
    DataLogSettings& d = RecordsOf(*frame).m_DataLogSettings;
    d.Channels[1].Enable = 1;
    d.Channels[1].Items[1] = 1;
    TSpectralData* results[2] = {frame->GetChannelSpectralData(0), frame->GetChannelSpectralData(1)};
    ASSERT_NE(results[1], nullptr);
    auto opened = [&] {
        frame->StartDataLogging();
        std::vector<std::string> names;
        for (const DataLogChannelRun& run : RecordsOf(*frame).m_DataLogRun)
            names.push_back(std::filesystem::path(run.File.Path()).filename().string());
        for (int ch = 0; ch < 2; ++ch) EXPECT_TRUE(RecordsOf(*frame).m_DataLogRun[ch].File.IsOpen()) << ch;
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_STREQ(d.Channels[ch].LogFileName, RecordsOf(*frame).m_DataLogRun[ch].File.Path().c_str());
        frame->StopDataLogging();
        return names;
    };
    using Names = std::vector<std::string>;
    results[0]->SetName("Left");
    results[1]->SetName("Right");
    EXPECT_EQ(opened(), (Names{"Left.txt", "Right.txt"}));
    EXPECT_EQ(RecordsOf(*frame).m_DataLogRun[0].File.Path(), logFolder + "/Left.txt");
    results[1]->SetName("left");
    EXPECT_EQ(opened(), (Names{"Left_L.txt", "left_R.txt"}));
    results[0]->SetName("Transfer Function (Left/Right)");
    d.FilenameFormat = 1;
    EXPECT_EQ(opened(), (Names{"Transfer Function (LeftvRight)_2026_01_02_030405.txt", "left_2026_01_02_030405.txt"}));

    d.FilenameFormat = 2;
    SetFixedText(d.Channels[0].LogFileName, "run1");
    SetFixedText(d.Channels[1].LogFileName, "run2.csv");
    EXPECT_EQ(opened(), (Names{"run1.txt", "run2.csv.txt"}));
    EXPECT_STREQ(d.Channels[0].LogFileName, (logFolder + "/run1.txt").c_str());
    EXPECT_EQ(opened(), (Names{"run1.txt", "run2.csv.txt"}));  // the resolved path is kept

    // One name for both channels (the command set names both so) gives two files, each with
    // its own rows.
    SetFixedText(d.Channels[0].LogFileName, "run1");
    SetFixedText(d.Channels[1].LogFileName, "run1");
    frame->StartDataLogging();
    frame->LogDataRow(0, 1.0f);
    frame->LogDataRow(1, 1.0f);
    const std::string paths[2] = {RecordsOf(*frame).m_DataLogRun[0].File.Path(),
                                  RecordsOf(*frame).m_DataLogRun[1].File.Path()};
    frame->StopDataLogging();
    EXPECT_EQ(paths[0], logFolder + "/run1_L.txt");
    EXPECT_EQ(paths[1], logFolder + "/run1_R.txt");
    for (const std::string& path : paths) EXPECT_EQ(Lines(ReadAll(path)).size(), 4u) << path;
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DataLoggingTest, AFolderThatCannotBeWrittenIsNamedAndTheRunGoesOn) {
    RecordsOf(*frame).m_DataLogSettings.Enable = 1;
    RecordsOf(*frame).m_DataLogSettings.Channels[1].Enable = 1;
    SetFolder(RecordsOf(*frame).m_WorkingDataPaths, kLogFolder, dir.File("no such folder"));
    RecordsOf(*frame).m_RunControl.LimitFFT = 3;
    StartRun();
    FinishRun();
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 3);
    const std::vector<std::string> texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 2u);  // one warning a channel and start, none a block
    for (const std::string& text : texts) {
        EXPECT_NE(text.find(dir.File("no such folder")), std::string::npos) << text;
        EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
    }
    EXPECT_EQ(RecordsOf(*frame).m_DataLogSettings.Enable, 1);
}

// The whole wave in Post Process with logging on: what a spreadsheet reads of the file, and
// each row in the file as soon as its block was analysed.
TEST_F(DataLoggingTest, AWholeRunWritesARowABlockThatAReaderSeesAtOnce) {
    RecordsOf(*frame).m_RunControl.Mode = kRunUntilStop;
    RecordsOf(*frame).m_DataLogSettings.Enable = 1;
    StartRun();
    ASSERT_TRUE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());
    const std::string file = RecordsOf(*frame).m_DataLogRun[0].File.Path();
    FinishRun([&] {
        // Start line, header and one row a block so far.
        if (RecordsOf(*frame).m_DataLogRun[0].File.IsOpen()) {
            EXPECT_EQ(Lines(ReadAll(file)).size(), 2u + size_t(RecordsOf(*frame).m_Run.m_BlocksAnalysed));
        }
    });
    EXPECT_FALSE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 116);

    const std::string script =
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline=''), delimiter='\\t'))\n"
        "print(rows[0][0].startswith('Logging Start Time: '), rows[-1][0].startswith('Logging Stop Time: '))\n"
        "print('|'.join(rows[1]))\n"
        "times = [sum(float(p) * m for p, m in zip(r[0].split(':'), (3600, 60, 1))) for r in rows[2:-1]]\n"
        "print(len(times), all(abs(b - a - 4096 / 48000) < 0.0015 for a, b in zip(times, times[1:])))\n"
        "print(all(abs(float(r[1]) + 6.02) < 0.05 for r in rows[2:-1]))\n";
    const std::string out = dir.File("csv.txt");
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, file}, out), 0) << ReadAll(out);
    EXPECT_EQ(Lines(ReadAll(out)),
              (std::vector<std::string>{"True True", "Time|Peak Level in Spectrum", "116 True", "True"}));
}

TEST_F(DataLoggingTest, SpecificIntervalsWriteRowsOnTheirSchedule) {
    RecordsOf(*frame).m_RunControl.Mode = kRunUntilStop;
    DataLogChannelSettings& c = RecordsOf(*frame).m_DataLogSettings.Channels[0];
    c.IntervalFlag = 1;
    c.IntervalSecs = 1.0f;
    RecordsOf(*frame).m_DataLogSettings.IncludeTimeStampFlag = 0;
    RecordsOf(*frame).m_DataLogSettings.IncludeHeaderFlag = 0;
    RecordsOf(*frame).m_DataLogSettings.Enable = 1;
    StartRun();
    const std::string file = RecordsOf(*frame).m_DataLogRun[0].File.Path();
    FinishRun();
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 116);
    // Blocks start every 4096/48000 s from 0: the first at 0 starts the schedule, which is due
    // at 1 s, 2 s, ... up to the last block's time of 115 x 4096/48000 = 9.81 s.
    EXPECT_EQ(Lines(ReadAll(file)).size(), 9u);
}

}  // namespace
