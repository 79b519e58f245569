/*
 * Checks how a spectrum object reads a microphone compensation table, a text file of frequency and
 * level pairs, into one dB value per bin, and how those values then change its bin factors. Each
 * test writes small tables into a temporary folder, reads them by name and compares chosen bins,
 * while a scripted presenter records the message boxes that a refused file raises. The folder is
 * static state of the spectrum class, so a table is found only if the folder is set before the
 * read. Points are placed exactly on bins, which lets the expected values be worked out by hand.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SpectrumTestSupport.h"
#include "support/GuardedChild.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

using namespace spectrum_test;

namespace {

class MicCompensationFile : public ::testing::Test {
protected:
    // The folder belongs to the class, not to m_Spectrum, so it also applies to spectra a test
    // builds itself. m_Dir is already constructed when this body runs.
    MicCompensationFile() : m_Spectrum(MakeFft(48000, 8192), MakeScaling(1), 0, false) {
        TSpectralData::SetMicCompensationFolder(m_Dir.Path().string());
    }
    ~MicCompensationFile() override { TSpectralData::SetMicCompensationFolder(""); }

    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(m_Dir.File(name)) << text;
        return m_Dir.File(name);
    }
    // The buffer starts at 12345, far outside the ±240 dB range, so a bin the reader leaves
    // unwritten fails the value checks. A wrong result is reported without ending the test.
    std::vector<float> Read(const char* name, bool expectOk = true) {
        std::vector<float> out(m_Spectrum.m_NumBins, 12345.0f);
        EXPECT_EQ(m_Spectrum.ReadCompensationTable(name, out.data()), expectOk) << name;
        return out;
    }

    testing_support::TestTempDir m_Dir;
    testing_support::ScriptedMessageBoxPresenter m_Boxes;
    TSpectralData m_Spectrum;  // bins of 5.859375 Hz
};

// Bin frequencies of the test spectrum: k × 5.859375 Hz is exact in binary.
std::string Line(unsigned bin, float db) { return std::to_string(bin * 5.859375) + "\t" + std::to_string(db) + "\n"; }

TEST_F(MicCompensationFile, CubicTablePassesThroughItsPointsAndHoldsItsEnds) {
    Write("good.mic", "; a comment line\n" + Line(10, -3.0f) + Line(20, -1.0f) + Line(40, 0.5f) + Line(80, 2.0f) +
                          Line(160, -300.0f));
    const std::vector<float> db = Read("good.mic");
    EXPECT_TRUE(m_Boxes.Texts().empty());
    for (unsigned k = 0; k <= 10; ++k) EXPECT_FLOAT_EQ(db[k], -3.0f) << k;
    EXPECT_NEAR(db[20], -1.0f, 1e-4f);
    EXPECT_NEAR(db[40], 0.5f, 1e-4f);
    EXPECT_NEAR(db[80], 2.0f, 1e-4f);
    // Bin 160 is the last point, given as -300 dB and held at -240; the bins after it repeat that
    // clamped value.
    for (unsigned k : {160u, 1000u, 4095u}) EXPECT_FLOAT_EQ(db[k], -240.0f) << "levels are clamped";
    // Between the points the curve is smooth, not a straight line.
    EXPECT_GT(std::fabs(db[30] - (-1.0f + 0.5f) / 2), 0.01f);
}

TEST_F(MicCompensationFile, SplineOffInterpolatesStraightLines) {
    // The "end" line stops the reading, so the 50 dB point is never taken and bin 80 repeats the
    // last level, 2 dB.
    Write("lines.mic", ";spline off\n" + Line(10, -4.0f) + Line(20, 0.0f) + Line(40, 2.0f) + "end\n" + Line(80, 50.0f));
    const std::vector<float> db = Read("lines.mic");
    // Bin 15 lies halfway from -4 to 0 dB. Bin 35 is three quarters of the way from bin 20 to bin
    // 40, giving 0 + 0.75 × 2 = 1.5.
    EXPECT_NEAR(db[15], -2.0f, 1e-4f);
    EXPECT_NEAR(db[30], 1.0f, 1e-4f);
    EXPECT_NEAR(db[35], 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(db[80], 2.0f) << "reading ends at the first line without two numbers";
}

TEST_F(MicCompensationFile, RefusedTablesReportTheirNames) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Two points are too few even for straight lines. A negative first frequency is refused
    // although the sequence rises, and "nan" ends the reading after two points, hence the count
    // message and not the order one.
    const Case cases[] = {
        {"two.mic", ";SPLINE OFF\n100\t-3\n1000\t0\n", "INSUFFICIENT_TABLE_ENTRIES: two.mic"},
        {"order.mic", ";SPLINE OFF\n100\t-3\n1000\t0\n500\t-1\n", "TABLE_NOT_ASCENDING: order.mic"},
        {"negative.mic", "-10\t0\n100\t-3\n1000\t0\n", "TABLE_NOT_ASCENDING: negative.mic"},
        {"empty.mic", "", "INSUFFICIENT_TABLE_ENTRIES: empty.mic"},
        {"nan.mic", "100\t0\n200\t1\nnan\t2\n400\t3\n", "INSUFFICIENT_TABLE_ENTRIES: nan.mic"},
    };
    for (const Case& c : cases) {
        // Without clearing, boxes from earlier cases would add to the count of one.
        m_Boxes.Clear();
        Write(c.name, c.text);
        Read(c.name, false);
        ASSERT_EQ(m_Boxes.Count(), 1u) << c.name;
        EXPECT_EQ(m_Boxes.Texts()[0], c.message);
        EXPECT_EQ(m_Boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        EXPECT_EQ(m_Boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
    }
}

TEST_F(MicCompensationFile, EqualNeighbouringFrequenciesAreAccepted) {
    // Bin 20 appears twice, a step of zero width; dividing by that width would give infinities or
    // NaNs, which the loop over the bins looks for.
    Write("steps.mic", Line(10, 0.0f) + Line(20, 0.0f) + Line(20, 6.0f) + Line(40, 6.0f));
    const std::vector<float> db = Read("steps.mic");
    EXPECT_TRUE(m_Boxes.Texts().empty());
    EXPECT_FLOAT_EQ(db[40], 6.0f);
    for (float v : db) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(MicCompensationFile, MissingFileNamesTheFullPath) {
    Read("absent.mic", false);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.Texts()[0], "Failure opening mic compensation file: " + m_Dir.File("absent.mic"));
}

// A FIFO no one writes, or a link to an endless device, cannot be opened as a file: the one
// message says so at once, instead of the reader waiting or reading without end.
TEST_F(MicCompensationFile, AFifoOrAnEndlessDeviceCannotBeOpened) {
    ASSERT_EQ(::mkfifo(m_Dir.File("fifo.mic").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", m_Dir.File("zero.mic"));
    for (const char* name : {"fifo.mic", "zero.mic"}) {
        SCOPED_TRACE(name);
        // The outcome comes back as an exit status, so the messages are compared inside the child:
        // 0 means refused with the right message, 3 means both checks failed.
        const auto read = testing_support::RunGuardedChild([&] {
            std::vector<float> out(m_Spectrum.m_NumBins, 0.0f);
            const bool ok = m_Spectrum.ReadCompensationTable(name, out.data());
            const bool told = m_Boxes.Texts() ==
                              std::vector<std::string>{"Failure opening mic compensation file: " + m_Dir.File(name)};
            return (ok ? 1 : 0) | (told ? 0 : 2);
        });
        EXPECT_EQ(read.end, testing_support::GuardedChildResult::End::Exited);
        if (read.end == testing_support::GuardedChildResult::End::Exited) {
            EXPECT_EQ(read.status, 0) << "1: read as a table, 2: not the one message";
        }
    }
}

// Only a line's first 127 characters count: a long comment stays one comment, and a data line
// is read from its start.
TEST_F(MicCompensationFile, OnlyTheStartOfALongLineCounts) {
    const std::string longData = Line(10, 1.0f).substr(0, Line(10, 1.0f).size() - 1) + std::string(300, ' ') + "x\n";
    // The 127 spaces push the bin 40 numbers past the cut, so that line reads as blank and ends
    // the data. Three points remain, and bin 50 repeats the level of bin 30.
    Write("long.mic", ";" + std::string(5000, 'c') + "\n" + longData + Line(20, 2.0f) + Line(30, 3.0f) +
                          std::string(127, ' ') + Line(40, 4.0f) + Line(50, 5.0f));
    const std::vector<float> db = Read("long.mic");
    EXPECT_TRUE(m_Boxes.Texts().empty());
    EXPECT_NEAR(db[20], 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(db[50], 3.0f) << "the data end at the line whose numbers lie beyond the cut";
}

TEST_F(MicCompensationFile, AbsoluteNamesAndShortNamesAreNotJoinedToTheFolder) {
    const std::string path = Write("abs.mic", Line(10, 1.0f) + Line(20, 2.0f) + Line(30, 3.0f));
    // With the folder now pointing nowhere, the read can succeed only if the absolute path is used
    // as given.
    TSpectralData::SetMicCompensationFolder("/nonexistent-folder");
    const std::vector<float> db = Read(path.c_str());
    EXPECT_NEAR(db[20], 2.0f, 1e-4f);
    Read("a.m", false);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.Texts()[0], "Failure opening mic compensation file: a.m");
}

TEST_F(MicCompensationFile, LevelsBeyondTwoHundredFortyDbAreClamped) {
    Write("loud.mic", ";SPLINE OFF\n" + Line(10, 300.0f) + Line(20, 300.0f) + Line(30, -500.0f));
    const std::vector<float> db = Read("loud.mic");
    EXPECT_FLOAT_EQ(db[10], 240.0f);
    EXPECT_FLOAT_EQ(db[15], 240.0f);
    EXPECT_FLOAT_EQ(db[30], -240.0f);
}

TEST_F(MicCompensationFile, CompensationDividesTheBinFactors) {
    // Bin 500 lies between two 6 dB points and so gets 6 dB, an amplitude ratio of about 1.995.
    // Bin 5 lies below the first point and gets 0 dB, a ratio of 1, which leaves its factor
    // unchanged.
    Write("mic.mic", ";SPLINE OFF\n" + Line(10, 0.0f) + Line(100, 6.0f) + Line(1000, 6.0f));
    ScalingSettings scaling = MakeScaling(1);
    scaling.MicCompEnable = 1;
    std::strcpy(scaling.MicCompFilename, "mic.mic");
    TSpectralData plain(MakeFft(48000, 8192), MakeScaling(1), 0, false);
    TSpectralData compensated(MakeFft(48000, 8192), scaling, 0, true);
    ASSERT_NE(compensated.m_pMicComp, nullptr);
    EXPECT_FLOAT_EQ(compensated.m_pMicComp[500], DbToAmplitudeRatio(6.0f));
    EXPECT_FLOAT_EQ(compensated.m_pBinFactor[500], plain.m_pBinFactor[500] / DbToAmplitudeRatio(6.0f));
    EXPECT_FLOAT_EQ(compensated.m_pBinFactor[5], plain.m_pBinFactor[5]);

    // Switched off, or a file that cannot be read: no compensation, plain factors.
    compensated.LoadMicCompensation("mic.mic", false);
    EXPECT_EQ(compensated.m_pMicComp, nullptr);
    EXPECT_FLOAT_EQ(compensated.m_pBinFactor[500], plain.m_pBinFactor[500]);
    // Loading the good table again gives the failing load something to discard; otherwise the
    // pointer would still be null from the switched-off step and prove nothing.
    compensated.LoadMicCompensation("mic.mic", true);
    compensated.LoadMicCompensation("missing.mic", true);
    EXPECT_EQ(compensated.m_pMicComp, nullptr);
    EXPECT_FLOAT_EQ(compensated.m_pBinFactor[500], plain.m_pBinFactor[500]);
    // Only the missing file raises a box; the successful loads and the switched-off one stay
    // silent.
    EXPECT_EQ(m_Boxes.Count(), 1u);
}

}  // namespace
