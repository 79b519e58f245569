/*
 * Checks FIR filter design from the settings to the finished taps: tap count, gain limits, single
 * coefficients, measured frequency response, designs read from response files, and the export of
 * coefficients. Settings supplies a base that a test alters, and the TFirFilter constructor does
 * the design, so the result can be read straight from the new object. Response turns the taps into
 * decibels for tests that judge a design by what it passes. The custom-filter tests share a
 * fixture that redirects a static folder setting and records message boxes, so that refusals can
 * be checked without a user.
 */
#include "analysis/TFirFilter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "analysis/RealFft.h"
#include "analysis/TSpectralData.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/IniFile.h"
#include "support/SaveDialogAnswer.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

namespace {

constexpr unsigned kRate = 48000;

// Fills in the edges of each windowed type at once, so changing the type alone gives a usable
// design. Low and high pass cut at 1000 Hz; band pass and notch span 1000 ± 250 Hz, that is 750 to
// 1250 Hz.
FilterSettings Settings(int type, int taps = 499) {
    FilterSettings s;
    s.Type = type;
    s.NumTaps = taps;
    s.HPCutoffHz = 1000;
    s.LPCutoffHz = 1000;
    s.BPCenterHz = 1000;
    s.BPWidthHz = 500;
    s.NCenterHz = 1000;
    s.NWidthHz = 500;
    s.DoLeft = 1;
    return s;
}

TWaveFormat Format() { return TWaveFormat(kRate, 1, 2); }

// Magnitude response in dB at frequency f, read off a zero-padded FFT of the taps.
class Response {
public:
    // The largest tap count, 9999, fits well within kSize; the zeros after the taps just make the
    // frequency grid finer.
    explicit Response(const TFirFilter& filter) : m_Data(kSize, 0.0f) {
        for (int i = 0; i < filter.m_NumTaps; ++i) m_Data[i] = filter.m_pCoefficients[i];
        RealFft(m_Data.data(), int(kSize), 1);
    }
    double Db(double f) const {
        // Takes the nearest bin without interpolating: 1000 Hz gives 1365.33, so bin 1365 at 999.8
        // Hz. Keep f below the Nyquist frequency, because at 24000 Hz k would be 32768 and index
        // 2k would lie past the end of the data.
        const unsigned k = unsigned(std::lround(f * kSize / kRate));
        double re, im;
        // The DC bin is purely real, and slot 1 of the packed result is not its imaginary part, so
        // it must not be read as one.
        if (k == 0) {
            re = m_Data[0];
            im = 0.0;
        } else {
            re = m_Data[2 * k];
            im = m_Data[2 * k + 1];
        }
        // The forward transform is twice the DFT.
        const double magnitude = std::sqrt(re * re + im * im) / 2.0;
        // The floor keeps log10 away from zero: a perfect null reads −240 dB instead of minus
        // infinity.
        return 20.0 * std::log10(magnitude > 1e-12 ? magnitude : 1e-12);
    }

private:
    static constexpr unsigned kSize = 1u << 16;  // bins of 0.73 Hz at 48 kHz
    std::vector<float> m_Data;
};

// An even request goes up to the next odd number (500 becomes 501), which gives the filter a
// single centre tap. The limits are 39 and 9999, and they apply to negative requests too. Both
// FirTapCount and the constructed filter must agree.
TEST(TFirFilter, TapCountIsClampedAndMadeOdd) {
    const struct {
        int requested, used;
    } cases[] = {
        {499, 499}, {500, 501}, {40, 41}, {39, 39}, {20, 39}, {-5, 39}, {9999, 9999}, {20000, 9999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirTapCount(c.requested), c.used) << c.requested;
        TFirFilter filter(Format(), Settings(kFilterLowPass, c.requested));
        EXPECT_EQ(filter.m_NumTaps, c.used) << c.requested;
    }
}

TEST(TFirFilter, GainIsLimitedToNinetyDb) {
    FilterSettings s = Settings(kFilterLowPass);
    s.FilterGainDB = 120.0f;
    TFirFilter filter(Format(), s);
    EXPECT_FLOAT_EQ(filter.m_GainDb, 90.0f);
    // 90 dB is a factor of 10^(90/20) = 31622.78.
    EXPECT_NEAR(filter.m_Gain, 31622.7766f, 0.01f);
    filter.SetGain(-200.0f);
    EXPECT_FLOAT_EQ(filter.m_GainDb, -90.0f);
    filter.SetGain(-6.0f);
    EXPECT_NEAR(filter.m_Gain, 0.501187f, 1e-6f);
    filter.SetGain(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(filter.m_GainDb, 90.0f);
    // NaN compares false with both limits, so an ordinary clamp would let it through; it has to
    // end as 0 dB, a factor of 1.
    filter.SetGain(std::numeric_limits<float>::quiet_NaN());  // "nan" in an edited file
    EXPECT_FLOAT_EQ(filter.m_GainDb, 0.0f);
    EXPECT_FLOAT_EQ(filter.m_Gain, 1.0f);
}

TEST(TFirFilter, WindowedCentreAndEndTaps) {
    TFirFilter low(Format(), Settings(kFilterLowPass));
    ASSERT_TRUE(low.IsDesigned());
    // With 499 taps the centre is index 249, and a low pass has the cut-off over the Nyquist
    // frequency there: 1000 / 24000 = 0.0416667.
    EXPECT_NEAR(low.m_pCoefficients[249], 0.0416667f, 1e-7f);
    // The window's ends are zero up to the rounding of its π.
    EXPECT_NEAR(low.m_pCoefficients[0], 0.0f, 1e-12f);
    EXPECT_NEAR(low.m_pCoefficients[498], 0.0f, 1e-12f);
    // The two halves must match exactly, not just closely, as this symmetry is what gives the
    // filter linear phase.
    for (int n = 1; n < 249; ++n) ASSERT_EQ(low.m_pCoefficients[249 - n], low.m_pCoefficients[249 + n]) << n;

    TFirFilter band(Format(), Settings(kFilterBandPass));
    EXPECT_NEAR(band.m_pCoefficients[249], 2.0f * 250.0f / 24000.0f, 1e-6f);

    // Notch: a low pass to the lower edge plus a high pass from the upper one, so the centre
    // tap is 1 less the notch width over ν.
    TFirFilter notch(Format(), Settings(kFilterNotch));
    EXPECT_NEAR(notch.m_pCoefficients[249], (750.0f + 22750.0f) / 24000.0f, 1e-6f);

    // High pass: a low pass of ν − cut-off shifted to the Nyquist frequency; it passes no DC,
    // and near the Nyquist frequency the taps alternate in sign.
    for (int cutoff : {1000, 20000}) {
        FilterSettings s = Settings(kFilterHighPass);
        s.HPCutoffHz = cutoff;
        TFirFilter high(Format(), s);
        double sum = 0.0;
        // The sum of the taps is the response at 0 Hz.
        for (int n = 0; n < high.m_NumTaps; ++n) sum += high.m_pCoefficients[n];
        EXPECT_NEAR(sum, 0.0, 1e-3) << cutoff;
        EXPECT_NEAR(high.m_pCoefficients[249], 1.0f - float(cutoff) / 24000.0f, 1e-6f) << cutoff;
        // The low pass behind the 20 kHz design cuts at 4 kHz, so its sinc first crosses zero 6
        // taps from the centre. Taps 1 to 4 therefore share one sign before the shift and
        // alternate after it. At 1000 Hz this does not hold, since the sinc behind it changes sign
        // from tap to tap.
        if (cutoff == 20000) {
            for (int n = 1; n < 4; ++n)
                EXPECT_LT(high.m_pCoefficients[249 + n] * high.m_pCoefficients[250 + n], 0.0f) << n;
        }
    }
}

TEST(TFirFilter, TypeOutsideTheKnownOnesIsNotDesigned) {
    // Only a hand-edited file holds such a type: filtering with it must change no sample.
    for (int type : {-1, 5, 1000}) {
        TFirFilter filter(Format(), Settings(type));
        EXPECT_FALSE(filter.IsDesigned()) << type;
    }
    // The custom type is left out because its design depends on a response file; CustomFilterTest
    // covers it.
    for (int type : {kFilterLowPass, kFilterHighPass, kFilterBandPass, kFilterNotch})
        EXPECT_TRUE(TFirFilter(Format(), Settings(type)).IsDesigned()) << type;
}

// Each windowed design, measured: unity in the pass band (a Hanning-windowed sinc ripples by
// well under 0.05 dB), −6 dB at each cut-off, and the stop band 40 dB down (the window's
// sidelobes sit near −44 dB) one transition width away from the edge.
TEST(TFirFilter, WindowedDesignsMeetTheirResponse) {
    struct Point {
        double hz, db, tolerance;
    };
    // Points in `pass` are matched to a level within a tolerance, while frequencies in `stop` just
    // have to lie below −40 dB.
    struct Case {
        const char* name;
        FilterSettings s;
        std::vector<Point> pass;
        std::vector<double> stop;
    };
    FilterSettings low = Settings(kFilterLowPass);
    FilterSettings high = Settings(kFilterHighPass);
    high.HPCutoffHz = 4000;
    FilterSettings band = Settings(kFilterBandPass);
    band.BPCenterHz = 6000;
    band.BPWidthHz = 2000;
    FilterSettings notch = Settings(kFilterNotch);
    notch.NCenterHz = 8000;
    notch.NWidthHz = 4000;
    // The −6.02 dB points, half the amplitude, are the edges that follow from the settings: band
    // 6000 ± 1000 Hz gives 5000 and 7000, notch 8000 ± 2000 Hz gives 6000 and 10000.
    const Case cases[] = {
        {"low", low, {{0, 0, 0.05}, {500, 0, 0.05}, {1000, -6.02, 0.1}}, {1500, 5000, 20000}},
        {"high", high, {{8000, 0, 0.05}, {20000, 0, 0.05}, {4000, -6.02, 0.1}}, {0, 1000, 3400}},
        {"band", band, {{6000, 0, 0.05}, {5000, -6.02, 0.1}, {7000, -6.02, 0.1}}, {0, 4300, 7700, 15000}},
        {"notch",
         notch,
         {{0, 0, 0.05}, {3000, 0, 0.05}, {14000, 0, 0.05}, {6000, -6.02, 0.1}, {10000, -6.02, 0.1}},
         {7000, 8000, 9000}},
    };
    for (const auto& c : cases) {
        TFirFilter filter(Format(), c.s);
        ASSERT_TRUE(filter.IsDesigned()) << c.name;
        Response response(filter);
        for (const auto& p : c.pass) EXPECT_NEAR(response.Db(p.hz), p.db, p.tolerance) << c.name << " at " << p.hz;
        for (double hz : c.stop) EXPECT_LT(response.Db(hz), -40.0) << c.name << " at " << hz;
    }
}

using testing_support::SaveDialogAnswer;

// Points the compensation folder at a temporary directory for the length of one test. The folder
// is static state of TSpectralData, so TearDown puts the old one back before `dir` is destroyed;
// otherwise later tests would inherit the path.
class CustomFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_PreviousFolder = TSpectralData::GetMicCompensationFolder();
        TSpectralData::SetMicCompensationFolder(dir.File("miccomp"));
        std::filesystem::create_directories(dir.File("miccomp"));
    }
    void TearDown() override { TSpectralData::SetMicCompensationFolder(m_PreviousFolder); }

    std::string WriteResponse(const std::string& name, const std::string& text) {
        std::string path = dir.File("miccomp/" + name);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a filter opens the file.
        std::ofstream(path) << text;
        return path;
    }
    FilterSettings Custom(const std::string& name, int taps) {
        FilterSettings s = Settings(kFilterCustom, taps);
        // Copies at most one byte less than the field holds, so a longer path would be cut; the
        // last byte keeps the value FilterSettings gave it.
        std::strncpy(s.FilterFilename, name.c_str(), sizeof s.FilterFilename - 1);
        return s;
    }

    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
    std::string m_PreviousFolder;
};

TEST_F(CustomFilterTest, FlatResponseGivesAnImpulse) {
    WriteResponse("flat.flt", "; flat\n10\t0\n1000\t0\n20000\t0\n");
    TFirFilter filter(Format(), Custom("flat.flt", 499));  // found in the compensation folder
    ASSERT_TRUE(filter.IsDesigned());
    // The centre tap falls just short of 1, at about 0.999939, and the other taps must stay below
    // 1/32768, about 0.00003.
    EXPECT_NEAR(filter.m_pCoefficients[249], (32767.0 / 32768.0) * (32767.0 / 32768.0), 2e-6);
    for (int n = 0; n < filter.m_NumTaps; ++n) {
        if (n == 249) continue;
        EXPECT_LT(std::fabs(filter.m_pCoefficients[n]), 1.0f / 32768.0f) << n;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(CustomFilterTest, ShapedResponseIsFollowed) {
    // A low pass drawn as straight lines: 0 dB to 2 kHz, −80 dB from 4 kHz.
    std::string path = WriteResponse("lp.ovl", ";SPLINE OFF\n0\t0\n2000\t0\n4000\t-80\n24000\t-80\n");
    TFirFilter filter(Format(), Custom(path, 999));  // a full path is taken as it is
    ASSERT_TRUE(filter.IsDesigned());
    Response response(filter);
    // The first two points lie on the flat part of the drawn curve. The last two lie where it asks
    // for −80 dB, but the test settles for −40 dB.
    EXPECT_NEAR(response.Db(500), 0.0, 0.1);
    EXPECT_NEAR(response.Db(1500), 0.0, 0.2);
    EXPECT_LT(response.Db(6000), -40.0);
    EXPECT_LT(response.Db(15000), -40.0);
}

// Each file fails in its own way: a single entry, a frequency that steps back from 1000 to 500,
// and no file at all. A refusal shows one message box and leaves the filter undesigned.
TEST_F(CustomFilterTest, RefusedFilesLeaveTheFilterUndesigned) {
    WriteResponse("one.flt", "1000\t0\n");
    WriteResponse("down.flt", "1000\t0\n500\t0\n2000\t0\n");
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"one.flt", "INSUFFICIENT_TABLE_ENTRIES: one.flt"},
        {"down.flt", "TABLE_NOT_ASCENDING: down.flt"},
        {"missing.flt", "Failure opening mic compensation file: " + dir.File("miccomp/missing.flt")},
    };
    for (const auto& c : cases) {
        // The presenter is shared by the cases, so without clearing it the count of one would fail
        // from the second case on.
        boxes.Clear();
        TFirFilter filter(Format(), Custom(c.name, 41));
        EXPECT_FALSE(filter.IsDesigned()) << c.name;
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(boxes.Texts()[0], c.message);
    }
}

TEST_F(CustomFilterTest, ExportsOneLinePerTapOnlyWhenTheIniAsks) {
    WriteResponse("flat.flt", "10\t0\n1000\t0\n20000\t0\n");
    const std::string ini = dir.File("quorvex.ini");
    const std::string out = dir.File("taps.txt");
    SaveDialogAnswer dialog(out);

    // This filter has to be built before the key is written below, as the same ini path serves
    // both halves of the test.
    TFirFilter quiet(Format(), Custom("flat.flt", 41), FirDesignContext{ini});  // no key: no export
    EXPECT_TRUE(dialog.requests.empty());
    EXPECT_FALSE(std::filesystem::exists(out));

    platform::IniFile(ini).WriteString("Filter", "ExportCoefficients", "1");
    TFirFilter exported(Format(), Custom("flat.flt", 41), FirDesignContext{ini});
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].title, "Save Text File");
    EXPECT_EQ(dialog.requests[0].filter, "Text Files (*.txt)");
    EXPECT_EQ(dialog.requests[0].initialName, "*.txt");
    EXPECT_EQ(dialog.requests[0].defaultExtension, "txt");
    EXPECT_TRUE(dialog.requests[0].promptOverwrite);

    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines.front(), "b0 = 0.000000,");
    EXPECT_EQ(lines.back(), "b40 = 0.000000,");
    char centre[64];
    // Formatted with the same %f as the export, so both sides round to six decimals; tap 20 is the
    // centre of 41.
    std::snprintf(centre, sizeof centre, "b20 = %f,", double(exported.m_pCoefficients[20]));
    EXPECT_EQ(lines[20], centre);

    // A windowed design never exports.
    TFirFilter windowed(Format(), Settings(kFilterLowPass, 41), FirDesignContext{ini});
    // The requests add up over the test, so a count still at 1 shows that this design opened no
    // dialog, although the key is set.
    EXPECT_EQ(dialog.requests.size(), 1u);
}

}  // namespace
