// The request items read off a frame that analysed one block of a stereo file written by
// Python's wave module: the tones' frequencies, levels and distortion, the weighted powers, the
// tables, the settings codes and the segment items, each request's text parsed as a client
// would parse it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/LevelConversions.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/TestFiles.h"
#include "app/TwoToneFixture.h"
#include "app/WaveCommandFixture.h"
#include "automation/DdeItemNames.h"
#include "automation/DdeItemText.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "wavedata/TSampleBlock.h"

namespace {

using two_tone::WeightedPowerChange;

// Splits one table line at its tabs. An empty line gives an empty vector, so the size checks of
// the callers catch it. A field that is not a number reads as 0.
std::vector<double> Numbers(const std::string& line) {
    std::vector<double> values;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) values.push_back(std::strtod(field.c_str(), nullptr));
    return values;
}

// The newline that ends a table adds no line of its own: "a\nb\n" gives two lines, and an empty
// text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Requests go by item name, as a client sends them: the name is turned into its number and the
// frame answers that number with a text or with no data.
class DdeRequestItemsTest : public TwoToneFixture {
protected:
    std::optional<std::string> Request(const char* item) {
        const int number = FindDdeItemNumber(item);
        EXPECT_GE(number, 0) << item;
        return frame->OnDdeRequest(number);
    }
    std::vector<double> Values(const char* item) {
        const std::optional<std::string> text = Request(item);
        EXPECT_TRUE(text) << item;
        // Missing data is reported by the expectation above and returned as an empty vector, so
        // the caller fails on its size or in at() and does not read an empty optional.
        return text ? Numbers(*text) : std::vector<double>{};
    }
};

TEST_F(DdeRequestItemsTest, TheTonesReadAsTheirFrequenciesLevelsAndDistortion) {
    AnalyseOneBlock();
    EXPECT_EQ(Request("Peak Frequency").value_or("none"), "750.000000\t3000.000000");
    // The first peak is the peak itself, so both items must give the same text, in whatever case
    // the name is written.
    EXPECT_EQ(Request("peak1 frequency").value_or("none"), "750.000000\t3000.000000");
    // The expected levels are those of the tones' amplitudes: 0.5 is -6.02 dB and 0.25 is -12.04
    // dB.
    struct Case {
        const char* item;
        double left;
        double right;
        double tolerance;
    } cases[] = {
        {"Peak Amplitude", 20.0 * std::log10(0.5), 20.0 * std::log10(0.25), 0.05},
        {"Peak1 Amplitude", 20.0 * std::log10(0.5), 20.0 * std::log10(0.25), 0.05},
        {"Marker1 Amplitude", 20.0 * std::log10(0.5), 20.0 * std::log10(0.25), 0.05},
    };
    RecordsOf(*frame).m_Markers[0].MarkerFreq[0] = 750.0f;
    RecordsOf(*frame).m_Markers[1].MarkerFreq[0] = 3000.0f;
    // With this flag set, the right channel is read at its own marker, 3000 Hz, and not at the
    // left one's 750 Hz.
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    for (const Case& c : cases) {
        const std::vector<double> v = Values(c.item);
        ASSERT_EQ(v.size(), 2u) << c.item;
        EXPECT_NEAR(v[0], c.left, c.tolerance) << c.item;
        EXPECT_NEAR(v[1], c.right, c.tolerance) << c.item;
    }
    // The left channel's second tone, 1500 Hz, is its next highest peak.
    EXPECT_NEAR(Values("Peak2 Frequency").at(0), 1500.0, 1e-3);
    // The harmonic has an amplitude of 0.05 against 0.5 for the tone, which is 10 percent.
    EXPECT_NEAR(Values("THD").at(0), 10.0, 0.05);

    // Both tones of the left channel and the right one, A-weighted against flat.
    const std::vector<double> a = Values("Total Power A");
    const std::vector<double> flat = Values("Total Power Flat");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(flat.size(), 2u);
    // Taking the flat power from the weighted one cancels the level itself and leaves only what
    // the weighting changed.
    EXPECT_NEAR(a[0] - flat[0], WeightedPowerChange({{0.5, 750.0}, {0.05, 1500.0}}), 0.1);
    EXPECT_NEAR(a[1] - flat[1], WeightedPowerChange({{0.25, 3000.0}}), 0.1);
    // The same differences as plain numbers: a mistake in the helper's own weighting cannot pass
    // by agreeing with the frame.
    EXPECT_NEAR(a[0] - flat[0], -1.04, 0.1);
    EXPECT_NEAR(a[1] - flat[1], 1.23, 0.1);
}

TEST_F(DdeRequestItemsTest, TablesHoldALineForEveryBinOrSample) {
    AnalyseOneBlock();
    const TSpectralData* left = frame->GetChannelSpectralData(0);
    ASSERT_NE(left, nullptr);
    const std::vector<std::string> spectrum = Lines(Request("Spectrum").value_or(""));
    // Both the first and the last bin have a line, hence the added one.
    ASSERT_EQ(spectrum.size(), size_t(left->GetLastBin() - left->GetFirstBin() + 1));
    size_t loudest = 0;
    double loudestLevel = -1e9;
    for (size_t i = 0; i < spectrum.size(); ++i) {
        const std::vector<double> v = Numbers(spectrum[i]);
        ASSERT_EQ(v.size(), 3u) << spectrum[i];
        // Column 1 is the left channel's level, after the frequency. The comma makes both
        // assignments part of the condition, so the index stays with its level.
        if (v[1] > loudestLevel) loudestLevel = v[1], loudest = i;
    }
    EXPECT_NEAR(Numbers(spectrum[loudest])[0], 750.0, 1e-3);
    EXPECT_EQ(Request("Phase").value_or("").back(), '\n');

    const std::vector<std::string> series = Lines(Request("Time Series").value_or(""));
    ASSERT_EQ(series.size(), 8192u);
    const std::vector<double> at16 = Numbers(series[16]);  // a quarter period of 750 Hz
    ASSERT_EQ(at16.size(), 3u);
    EXPECT_NEAR(at16[0], 0.000333, 1e-6);
    // The values are percent of full scale. At sample 16 the 750 Hz tone is at its crest, 50,
    // while the 1500 Hz tone has gone through half a period and adds nothing.
    EXPECT_NEAR(at16[1], 50.0 + 5.0 * std::sin(M_PI), 0.01);
    // The time is written with six decimals and ends at a tab: eight characters and the tab make
    // nine.
    EXPECT_EQ(series[16].substr(0, 9), "0.000333\t");

    // A stop time far past the block gives no lines past its last sample.
    RecordsOf(*frame).m_SeriesOpts.StartTime = 0.0f;
    // The block lasts 8192 / 48000 s, about 0.17 s, so 60 s has to be cut back to its end.
    RecordsOf(*frame).m_SeriesOpts.StopTime = 60.0f;
    EXPECT_EQ(Lines(Request("Zoomed Time Series").value_or("")).size(), 8192u);
    EXPECT_EQ(Lines(Request("Zoomed Time Series Right").value_or("")).size(), 8192u);

    // Markers the wrong way round mark nothing: an empty text, not no data.
    RecordsOf(*frame).m_Markers[0].MarkerFreq[0] = 2000.0f;
    RecordsOf(*frame).m_Markers[0].MarkerFreq[1] = 1000.0f;
    // Comparing with an optional that holds an empty string tells an empty answer apart from no
    // answer, which value_or would blur.
    EXPECT_EQ(Request("Marked Spectrum"), std::optional<std::string>(""));
    // Both markers now fall in the same bin. As both ends of the span count, that bin gives one
    // line.
    RecordsOf(*frame).m_Markers[0].MarkerFreq[1] = 2000.0f;
    EXPECT_EQ(Lines(Request("Marked Spectrum Left").value_or("")).size(), 1u);
}

// The tables over spectra of chosen values (levels of every size, −999 for no level, phases of
// every quadrant, zeros) at 512 points, and the time tables of the analysed block: the texts are
// those the items gave when they were first built, recorded in tests/data.
TEST_F(DdeRequestItemsTest, TablesAreTheTextsRecordedForThem) {
    RecordsOf(*frame).m_FftSettings.FFTsize = 512;
    AnalyseOneBlock();
    // The seed is fixed because the texts are compared with a recorded file. A draw that is added,
    // dropped or moved changes the values after it, and with them the recorded tables.
    std::mt19937 random(31);
    std::uniform_real_distribution<float> level(-200.0f, 60.0f), part(-1.0f, 1.0f), exponent(-30.0f, 8.0f);
    for (int ch = 0; ch < 2; ++ch) {
        TSpectralData* s = frame->GetChannelSpectralData(ch);
        ASSERT_NE(s, nullptr);
        for (unsigned k = 0; k < s->m_NumBins; ++k) {
            // Every 29th bin, from bin 0 on, has no level and takes no draw from the generator.
            s->m_pAvgDb[k] = k % 29 == 0 ? -999.0f : level(random);
            // The live and the peak-hold arrays are filled only where the spectrum has them. The
            // live levels equal the averaged ones, so the text is the same whichever of the two an
            // item reads.
            if (s->m_pLiveDb) s->m_pLiveDb[k] = s->m_pAvgDb[k];
            if (s->m_pPeakHold) s->m_pPeakHold[k].Value = level(random);
            // The real part is zero at multiples of 17 and the imaginary part at multiples of 31,
            // so bin 0 has both at zero and its phase has no direction. The other parts range in
            // size from 1e-30 up to 1e8, with either sign.
            s->m_pAvgComplex[2 * k] = k % 17 == 0 ? 0.0f : part(random) * std::pow(10.0f, exponent(random));
            s->m_pAvgComplex[2 * k + 1] = k % 31 == 0 ? 0.0f : part(random) * std::pow(10.0f, exponent(random));
        }
    }
    RecordsOf(*frame).m_DdeServer.TimeSegmentStart = 0.0f;
    // The segment of 0.005 s is 240 frames at 48000 Hz.
    RecordsOf(*frame).m_DdeServer.TimeSegmentEnd = 0.005f;
    std::string texts;
    for (const char* item : {"Spectrum", "Phase", "Spectrum Left", "Peak Hold Spectrum", "Time Series",
                             "Time Series Right", "Wave Segment"}) {
        // A heading before each table shows which item a difference in the joined text belongs to.
        texts += std::string("== ") + item + "\n";
        texts += Request(item).value_or("no data\n");
    }
    const std::string path = std::string(QUORVEX_SOURCE_DIR) + "/tests/data/dde-tables.txt";
    const std::string expected = ReadAll(path);
    // Stops with the path when there is no recorded text to compare with.
    ASSERT_FALSE(expected.empty()) << path;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long texts.
    EXPECT_TRUE(texts == expected) << "the tables differ from " << path;
}

// The long tables, which several threads write in pieces, against their lines written one
// after another from the results' own readings, at two FFT sizes, in stereo, one channel and
// the transfer function with coherence (whose dB values are formed when first read), in dB and
// linear amplitude.
TEST_F(DdeRequestItemsTest, LongTablesAreTheirLinesWrittenOneAfterAnother) {
    enum class Read { Value, Phase, PeakHold };
    // One reader for the three kinds of table, so that the same line builder serves them all.
    auto spectral = [](const TSpectralData& s, unsigned k, Read read) -> double {
        switch (read) {
        case Read::Phase: return s.GetPhase(int(k));
        case Read::PeakHold: return s.GetPeakHoldValue(k);
        default: return s.GetValue(k, false);
        }
    };
    // Builds the expected table bin by bin, both ends included. The frequencies come from the
    // first spectrum, and without a second one the lines have no right column.
    auto binLines = [&](const TSpectralData& a, const TSpectralData* b, unsigned first, unsigned last, Read read) {
        std::string text;
        for (unsigned k = first; k <= last && first <= last; ++k) {
            const std::optional<double> right = b ? std::optional<double>(spectral(*b, k, read)) : std::nullopt;
            AppendDdeTableLine(text, a.BinToFrequency(k), spectral(a, k, read), right);
        }
        return text;
    };
    // The same for the time table, where the end is the first sample left out. Each channel's
    // value goes through its own calibration record: 0 for the left, 1 for the right.
    auto sampleLines = [&](const TSampleBlock& left, const TSampleBlock* right, uint32_t end) {
        std::string text;
        auto scaled = [&](const TSampleBlock& block, int channel, uint32_t i) -> double {
            return DdeTimeSeriesValue(block.ReadSample(i, true), RecordsOf(*frame).m_SeriesOpts.AmpScaleType,
                                      RecordsOf(*frame).m_Calibration[channel]);
        };
        for (uint32_t i = 0; i < end; ++i) {
            const std::optional<double> r = right ? std::optional<double>(scaled(*right, 1, i)) : std::nullopt;
            AppendDdeTableLine(text, left.IndexToSeconds(i), scaled(left, 0, i), r);
        }
        return text;
    };
    // Modes 2, 11 and 12 give results for two channels and mode 0 for one. The sizes run from 8192
    // to 65536 points, so the tables differ widely in length.
    struct Case {
        int fftSize;
        uint16_t mode;
        int ampScale;
    } cases[] = {{65536, 2, kAmpScaleDb}, {65536, 0, kAmpScaleDb}, {65536, 11, kAmpScaleDb},
                 {8192, 2, kAmpScaleLinear}, {16384, 12, kAmpScaleLinear}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fftSize << " points, mode " << c.mode << ", scale " << c.ampScale);
        RecordsOf(*frame).m_FftSettings.FFTsize = c.fftSize;
        for (int ch = 0; ch < 2; ++ch) RecordsOf(*frame).m_Scaling[ch].AmpScaleType = c.ampScale;
        RecordsOf(*frame).m_SpectrumOpts[0].StartFreq = 100.0f;
        RecordsOf(*frame).m_SpectrumOpts[0].StopFreq = 20000.0f;
        // The time series has a scale setting of its own, switched here together with that of the
        // spectra.
        RecordsOf(*frame).m_SeriesOpts.AmpScaleType = c.ampScale == kAmpScaleDb ? 1 : 0;
        AnalyseOneBlock(c.mode);
        // The requests first: the transfer results form their dB values at the first reading.
        const std::optional<std::string> spectrum = Request("Spectrum"), phase = Request("Phase"),
                                         left = Request("Spectrum Left"), right = Request("Spectrum Right"),
                                         peakHold = Request("Peak Hold Spectrum"),
                                         zoomed = Request("Zoomed Spectrum"), series = Request("Time Series");
        const TSpectralData* a = frame->GetChannelSpectralData(0);
        ASSERT_NE(a, nullptr);
        const bool stereo = c.mode == 2 || c.mode == 11 || c.mode == 12;
        const TSpectralData* b = stereo ? frame->GetChannelSpectralData(1) : nullptr;
        // The frame must have a second spectrum in just the modes that the table counts as stereo.
        ASSERT_EQ(b != nullptr, stereo);
        const unsigned first = a->GetFirstBin(), last = a->GetLastBin();
        // Makes sure the tables are long: at 65536 points the bins must span at least 16384.
        ASSERT_GE(last - first, unsigned(c.fftSize / 4));
        EXPECT_TRUE(spectrum == binLines(*a, b, first, last, Read::Value)) << "Spectrum";
        EXPECT_TRUE(phase == binLines(*a, b, first, last, Read::Phase)) << "Phase";
        EXPECT_TRUE(left == binLines(*a, nullptr, first, last, Read::Value)) << "Spectrum Left";
        if (b) {
            // The right channel alone is walked over its own bin range; the two-channel tables use
            // the left one's.
            EXPECT_TRUE(right == binLines(*b, nullptr, b->GetFirstBin(), b->GetLastBin(), Read::Value))
                << "Spectrum Right";
        } else {
            EXPECT_FALSE(right) << "Spectrum Right";
        }
        EXPECT_TRUE(peakHold == binLines(*a, b, first, last, Read::PeakHold)) << "Peak Hold Spectrum";
        // The zoom limits of 100 and 20000 Hz are turned into bins by the spectrum itself, so both
        // sides round them alike.
        EXPECT_TRUE(zoomed == binLines(*a, b, a->FrequencyToBin(100.0f), a->FrequencyToBin(20000.0f), Read::Value))
            << "Zoomed Spectrum";
        const TSampleBlock* block = RecordsOf(*frame).m_Chain.Block(0);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(series == sampleLines(*block, RecordsOf(*frame).m_Chain.Block(1), uint32_t(c.fftSize)))
            << "Time Series";
        // Demands more than eight characters for each point of the FFT, 524288 at 65536 points, so
        // two empty texts cannot pass as equal.
        EXPECT_GT(spectrum.value_or("").size(), std::size_t(c.fftSize) * 8);
    }
}

TEST_F(DdeRequestItemsTest, SettingsAndStatesReadAsTheirCodes) {
    // This count stands for an average without a limit and reads back as 1001, the number that the
    // average size command turns into it.
    RecordsOf(*frame).m_FftSettings.AverageBlocks = 10000000;
    AnalyseOneBlock();
    // A null text means that the item must give no data. The totals belong together: 480000
    // samples at 48000 Hz are 10 seconds.
    struct Case {
        const char* item;
        const char* text;
    } cases[] = {
        {"Version Number", "5.3.0.16"},
        {"Average Size", "1001"},
        {"Last Logging Time", "N/A"},
        {"Macro Status", "-1"},
        {"Mode", "2"},
        {"FFT Size", "8192"},
        {"FFT Count", "1"},
        {"Sampling Rate", "48000"},
        {"Smoothing Window", "Flattop"},
        {"Logging Status", "0"},
        {"Overload Status", "0"},
        {"Delay Finder", "0.000000"},
        {"Total Samples", "480000"},
        {"Total Time", "10.0000"},
        {"Leq Values", "  0.00"},
        {"Compare Left Spectrum To Overlay 1", "-1"},
        {"Brennick Marine Event", nullptr},
        {"THD vs Frequency", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = Request(c.item);
        if (c.text) {
            EXPECT_EQ(text.value_or("none"), c.text) << c.item;
        } else {
            EXPECT_FALSE(text) << c.item;
        }
    }
    // Every item gives an answer or no data without failing, in order.
    for (int number = 0; number < kDdeItemCount; ++number) (void)frame->OnDdeRequest(number);
    // Item numbers start at 0, so the count itself is the first number past the last item and
    // gives no data.
    EXPECT_FALSE(frame->OnDdeRequest(kDdeItemCount));
}

TEST_F(DdeRequestItemsTest, OneChannelGivesSingleValuesAndNoRightResults) {
    AnalyseOneBlock(0);
    const std::optional<std::string> thd = Request("THD");
    ASSERT_TRUE(thd);
    // A tab would mean a second channel's value.
    EXPECT_EQ(thd->find('\t'), std::string::npos) << *thd;
    EXPECT_NEAR(std::strtod(thd->c_str(), nullptr), 10.0, 0.05);
    // Counted from the decimal point to the end: "10.000000" has 9 characters with the point at
    // index 2, which leaves the point and six digits, 7 in all.
    EXPECT_EQ(thd->size() - thd->find('.'), 7u) << "six decimals";
    EXPECT_FALSE(Request("Spectrum Right"));
    EXPECT_FALSE(Request("Phase Right"));
    EXPECT_FALSE(Request("Compare Right Spectrum To Overlay 1"));
    // The left-only item still answers, so the refusals above concern the absent channel and not
    // the kind of item.
    EXPECT_TRUE(Request("Spectrum Left"));
}

TEST_F(DdeRequestItemsTest, SegmentItemsReadTheWave) {
    AnalyseOneBlock();
    // No segment yet: the time-series view's span becomes the segment.
    RecordsOf(*frame).m_DdeServer.TimeSegmentStart = RecordsOf(*frame).m_DdeServer.TimeSegmentEnd = 0.0f;
    RecordsOf(*frame).m_SeriesOpts.StartTime = 0.5f;
    RecordsOf(*frame).m_SeriesOpts.StopTime = 0.5001f;
    const std::vector<std::string> lines = Lines(Request("Wave Segment").value_or(""));
    // The request itself stores the view's span as the segment, so later segment items work on the
    // same span.
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_DdeServer.TimeSegmentStart, 0.5f);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_DdeServer.TimeSegmentEnd, 0.5001f);
    // 0.5001 s is 24004.8 frames. The wave's own conversion decides how that is rounded, so the
    // expected line count follows it.
    const uint32_t end = RecordsOf(*frame).m_pWaveFile->SecondsToFrames(0.5001f);
    ASSERT_EQ(lines.size(), size_t(end - 24000));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<double> v = Numbers(lines[i]);
        ASSERT_EQ(v.size(), 3u);
        // Times count from the start of the wave, not of the segment: the first line reads 0.5 s,
        // which is frame 24000.
        EXPECT_NEAR(v[0], (24000.0 + double(i)) / 48000.0, 1e-6);
        EXPECT_NEAR(v[1], RecordsOf(*frame).m_pWaveFile->ReadSample(uint32_t(24000 + i), 0, true) * 100.0, 1e-4);
    }
    EXPECT_EQ(Lines(Request("Wave Segment Right").value_or("")).size(), lines.size());
    // A single channel's line holds the time and one value.
    EXPECT_EQ(Numbers(Lines(Request("Wave Segment Left").value_or("")).at(0)).size(), 2u);

    // The segment's power is the level of the rms Python computed; a calibrated channel's
    // samples carry its ratio once.
    RecordsOf(*frame).m_DdeServer.TimeSegmentStart = 1.0f;
    RecordsOf(*frame).m_DdeServer.TimeSegmentEnd = 2.0f;
    std::vector<double> power = Values("Total Power in Time Segment");
    ASSERT_EQ(power.size(), 2u);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(power[c], LevelToDb(RecordsOf(*frame).m_Calibration[c], float(rms[c])), 0.01) << c;
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 1;
    RecordsOf(*frame).m_Calibration[0].CalRatio = 2.0f;
    // The open wave is given the ratio as well, as its samples are what the item reads. The right
    // channel keeps its scale of 1.
    RecordsOf(*frame).m_pWaveFile->SetChannelScales(2.0f, 1.0f);
    power = Values("Total Power in Time Segment");
    ASSERT_EQ(power.size(), 2u);
    // The expected rms is doubled once. A ratio applied twice would double it again and read about
    // 6 dB too high, far outside the tolerance.
    EXPECT_NEAR(power[0], LevelToDb(RecordsOf(*frame).m_Calibration[0], float(2.0 * rms[0])), 0.01);
}

}  // namespace
