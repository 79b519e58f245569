// The automation object's measurement getters, arrays and spectrum text export, called on a
// frame that has analysed one block of the Python-written two-tone wave (left 0.5 at 750 Hz and
// 0.05 at 1500 Hz, right 0.25 at 3000 Hz; 8192 points at 48 kHz, flat-top, dB).
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/TwoToneFixture.h"
#include "automation/AxnDispatch.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/FixedText.h"
#include "plots/SpectrumPlotSettings.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "wavedata/TSampleBlock.h"

using namespace quorvia_kv;
using namespace two_tone;

namespace {

// NaN compares false with every bound, so a plain range check would let it through; the calls have
// to refuse it explicitly.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The width is exact in binary, and the tones lie on bin centres: 750 Hz is bin 128, 1500 Hz bin
// 256 and 3000 Hz bin 512. That is why several frequencies below are compared for exact equality.
constexpr double kBinWidth = 48000.0 / 8192.0;  // 5.859375 Hz

// The arrays a call gave, freed at the end of the scope.
struct Arrays {
    // By the calls' order of results, a takes frequencies or times and b the values; a complex
    // spectrum puts its real parts in b and its imaginary parts in c.
    QuorviaKvArray* a = nullptr;
    QuorviaKvArray* b = nullptr;
    QuorviaKvArray* c = nullptr;
    // Unused slots are still null here, so the delete function has to accept null. Copying an
    // Arrays would free the same arrays twice.
    ~Arrays() {
        DeleteAxnArray(a);
        DeleteAxnArray(b);
        DeleteAxnArray(c);
    }
    // -1 means that no array was given, which keeps it apart from an empty array's 0.
    int32_t Count() const { return a ? a->count : -1; }
};

// The base fixture supplies the frame and the two-tone wave, and a test chooses when to analyse a
// block. The getters find the frame through the static pointer set in SetUp, so the base must have
// created it by then.
class AxnMeasurementsTest : public TwoToneFixture {
protected:
    void SetUp() override {
        TwoToneFixture::SetUp();
        g_LiveAutomationObjects = 0;
        TQuorviaAxnClass::s_pMainFrame = frame.get();
        ASSERT_EQ(CreateAutomationObject(&axn), S_OK);
    }
    void TearDown() override {
        // The object is released while the frame it works on still exists.
        axn->Release();
        TwoToneFixture::TearDown();
    }
    // The status check does not stop the test. A call that fails without writing returns the -1
    // start value, which the caller's own comparison then reports as well.
    float Get(const std::function<HRESULT(float*)>& call) {
        float value = -1.0f;
        EXPECT_EQ(call(&value), S_OK);
        return value;
    }
    static std::string ReadAll(const std::string& path) {
        // Binary mode keeps the carriage returns the export test looks for. A missing file reads
        // as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    IQuorvia_KV* axn = nullptr;
};

TEST_F(AxnMeasurementsTest, TheTonesReadAsTheirFrequenciesLevelsAndDistortion) {
    // The getters read the results of the processing chain, so a block has to be analysed first.
    AnalyseOneBlock();
    EXPECT_EQ(Get([&](float* v) { return axn->GetPeakFrequency(0, v); }), 750.0f);
    EXPECT_EQ(Get([&](float* v) { return axn->GetPeakFrequency(1, v); }), 3000.0f);
    EXPECT_EQ(Get([&](float* v) { return axn->GetNthPeakFrequency(0, 0, v); }), 750.0f);
    // The peak number counts from 0 by strength: 0 is the 750 Hz tone and 1 the weaker one at 1500
    // Hz.
    EXPECT_NEAR(Get([&](float* v) { return axn->GetNthPeakFrequency(0, 1, v); }), 1500.0, 1e-3);
    // The stronger 750 Hz tone lies outside 1000 to 2000 Hz, so the 1500 Hz tone becomes number 0
    // of this range.
    EXPECT_NEAR(Get([&](float* v) { return axn->GetNthPeakFrequencyInRange(0, 0, 1000, 2000, v); }), 1500.0, 1e-3);
    // Levels are in dB of full scale: 0.5 reads as -6.02, 0.25 as -12.04 and 0.05 as -26.02.
    EXPECT_NEAR(Get([&](float* v) { return axn->GetPeakAmplitude(0, v); }), 20 * std::log10(0.5), 0.05);
    EXPECT_NEAR(Get([&](float* v) { return axn->GetPeakAmplitude(1, v); }), 20 * std::log10(0.25), 0.05);
    EXPECT_NEAR(Get([&](float* v) { return axn->GetNthPeakAmplitude(0, 1, v); }), 20 * std::log10(0.05), 0.05);
    EXPECT_NEAR(Get([&](float* v) { return axn->GetNthPeakAmplitudeInRange(0, 0, 1000, 2000, v); }),
                20 * std::log10(0.05), 0.05);
    // 1500 Hz is the second harmonic of 750 Hz, so the distortion is 0.05 / 0.5, given as 10
    // percent.
    EXPECT_NEAR(Get([&](float* v) { return axn->GetTHD(0, v); }), 10.0, 0.05);
    EXPECT_NEAR(Get([&](float* v) { return axn->GetAmplitudeAt(1, 3000, v); }), 20 * std::log10(0.25), 0.05);
    EXPECT_EQ(Get([&](float* v) { return axn->GetLowerFrequencyLimit(0, v); }),
              RecordsOf(*frame).m_Chain.Spectrum(0)->GetLowerFrequencyLimit());
    EXPECT_EQ(Get([&](float* v) { return axn->GetUpperFrequencyLimit(0, v); }),
              RecordsOf(*frame).m_Chain.Spectrum(0)->GetUpperFrequencyLimit());

    // Both tones of the left channel and the right one, A-weighted against flat.
    for (int target : {0, 1}) {
        // Weighting 1 is A and 0 is flat. Only their difference is checked, so any factor common
        // to both powers drops out.
        const float a = Get([&](float* v) { return axn->GetTotalPower(target, 1, v); });
        const float flat = Get([&](float* v) { return axn->GetTotalPower(target, 0, v); });
        const double expected =
            target == 0 ? WeightedPowerChange({{0.5, 750.0}, {0.05, 1500.0}}) : WeightedPowerChange({{0.25, 3000.0}});
        EXPECT_NEAR(a - flat, expected, 0.1) << target;
    }
    // The range around the 3000 Hz tone holds its power alone.
    EXPECT_NEAR(Get([&](float* v) { return axn->GetTotalPowerInRange(1, 0, 2900, 3100, v); }),
                Get([&](float* v) { return axn->GetTotalPower(1, 0, v); }), 0.01);

    // Markers: the combined and coherence targets take the left channel's.
    RecordsOf(*frame).m_Markers[0].MarkerFreq[1] = 1500.0f;
    RecordsOf(*frame).m_Markers[1].MarkerFreq[1] = 3000.0f;
    // The calls number markers from 1 and the record from 0: marker 2 is MarkerFreq[1].
    EXPECT_EQ(Get([&](float* v) { return axn->GetMarker(3, 2, v); }), 1500.0f);
    EXPECT_EQ(Get([&](float* v) { return axn->GetMarker(1, 2, v); }), 3000.0f);
    EXPECT_NEAR(Get([&](float* v) { return axn->GetMarkerAmplitude(0, 2, v); }), 20 * std::log10(0.05), 0.05);
    // Setting takes a channel and changes that channel's record alone; the left marker stays at
    // 1500 Hz.
    EXPECT_EQ(axn->SetMarker(1, 2, 750.0f), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Markers[1].MarkerFreq[1], 750.0f);
    EXPECT_EQ(RecordsOf(*frame).m_Markers[0].MarkerFreq[1], 1500.0f);

    // A signal-to-noise range under two bins wide has no noise to weigh.
    EXPECT_EQ(Get([&](float* v) { return axn->GetSNRInRange(0, 750, 750 + float(kBinWidth), v); }), 0.0f);
}

TEST_F(AxnMeasurementsTest, GettersRefuseArgumentsOutsideTheirRanges) {
    AnalyseOneBlock();
    float v = 0;
    int32_t active = 7;
    // Each row spoils one argument of an otherwise valid call. The lambdas only run in the loop
    // below, and the name tells which row failed.
    const std::pair<const char*, std::function<HRESULT()>> calls[] = {
        {"n 11", [&] { return axn->GetNthPeakFrequency(0, 11, &v); }},
        {"n -1", [&] { return axn->GetNthPeakAmplitude(0, -1, &v); }},
        {"target 4", [&] { return axn->GetPeakFrequency(4, &v); }},
        {"target -1", [&] { return axn->GetTHD(-1, &v); }},
        {"weighting -2", [&] { return axn->GetTotalPower(0, -2, &v); }},
        {"weighting 4", [&] { return axn->GetPeakHoldTotalPower(0, 4, &v); }},
        {"marker 9", [&] { return axn->GetMarker(0, 9, &v); }},
        {"marker 0", [&] { return axn->SetMarker(0, 0, 100.0f); }},
        {"marker channel 2", [&] { return axn->SetMarker(2, 1, 100.0f); }},
        {"negative marker", [&] { return axn->SetMarker(0, 1, -1.0f); }},
        {"NaN frequency", [&] { return axn->GetAmplitudeAt(0, kNaN, &v); }},
        {"null out", [&] { return axn->GetSNR(0, nullptr); }},
        {"Leq channel 2", [&] { return axn->GetLeqValues(2, &v, &v, &v, &v, &v, &v, &v, &v, &v); }},
        {"Leq null", [&] { return axn->GetLeqValues(0, &v, &v, &v, &v, nullptr, &v, &v, &v, &v); }},
        {"alarm channel 2", [&] { return axn->GetAlarmState(2, &active); }},
        {"delay null", [&] { return axn->GetDelay(nullptr); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), E_INVALIDARG) << name;
    // -1 is the lowest weighting accepted, next to the -2 refused in the table.
    EXPECT_EQ(axn->GetTotalPower(0, -1, &v), S_OK);  // the displayed values' power
}

TEST_F(AxnMeasurementsTest, MissingResultsAndClosedWindowsAreFailures) {
    AnalyseOneBlock(0);  // the left channel alone: no combined or coherence result
    float v = 0;
    // Each entry takes only the target and fixes valid values for the rest, so a refusal can be
    // put down to the target.
    const std::function<HRESULT(int32_t)> getters[] = {
        [&](int32_t t) { return axn->GetPeakFrequency(t, &v); },
        [&](int32_t t) { return axn->GetNthPeakFrequency(t, 0, &v); },
        [&](int32_t t) { return axn->GetNthPeakFrequencyInRange(t, 0, 20, 2000, &v); },
        [&](int32_t t) { return axn->GetPeakAmplitude(t, &v); },
        [&](int32_t t) { return axn->GetNthPeakAmplitude(t, 0, &v); },
        [&](int32_t t) { return axn->GetNthPeakAmplitudeInRange(t, 0, 20, 2000, &v); },
        [&](int32_t t) { return axn->GetTotalPower(t, 0, &v); },
        [&](int32_t t) { return axn->GetTotalPowerInRange(t, 0, 20, 2000, &v); },
        [&](int32_t t) { return axn->GetTHD(t, &v); },
        [&](int32_t t) { return axn->GetTHDInRange(t, 20, 2000, &v); },
        [&](int32_t t) { return axn->GetTHDN(t, &v); },
        [&](int32_t t) { return axn->GetTHDNInRange(t, 20, 2000, &v); },
        [&](int32_t t) { return axn->GetIMD(t, &v); },
        [&](int32_t t) { return axn->GetSNR(t, &v); },
        [&](int32_t t) { return axn->GetSNRInRange(t, 20, 2000, &v); },
        [&](int32_t t) { return axn->GetSINAD(t, &v); },
        [&](int32_t t) { return axn->GetSINADInRange(t, 20, 2000, &v); },
        [&](int32_t t) { return axn->GetMarkerAmplitude(t, 1, &v); },
        [&](int32_t t) { return axn->GetLowerFrequencyLimit(t, &v); },
        [&](int32_t t) { return axn->GetUpperFrequencyLimit(t, &v); },
        [&](int32_t t) { return axn->GetAmplitudeAt(t, 750, &v); },
        [&](int32_t t) { return axn->GetPeakHoldAt(t, 750, &v); },
        [&](int32_t t) { return axn->GetPhaseAt(t, 750, &v); },
        [&](int32_t t) { return axn->GetPeakHoldPeakFrequency(t, &v); },
        [&](int32_t t) { return axn->GetPeakHoldPeakAmplitude(t, &v); },
        [&](int32_t t) { return axn->GetPeakHoldTotalPower(t, 0, &v); },
    };
    // The peak-hold getters in the list need this setting to succeed for target 0.
    RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = 1;
    for (std::size_t i = 0; i < std::size(getters); ++i) {
        // Targets 2 and 3 exist but have no result here, hence a failure and not the invalid
        // argument that target 4 gives.
        EXPECT_EQ(getters[i](2), E_FAIL) << i;
        EXPECT_EQ(getters[i](3), E_FAIL) << i;
        // The same getter succeeds for the analysed channel, which shows that its other arguments
        // were acceptable.
        EXPECT_EQ(getters[i](0), S_OK) << i;
    }
    // With peak hold Off the peak-hold summaries are refused.
    RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = 0;
    EXPECT_EQ(axn->GetPeakHoldPeakAmplitude(0, &v), E_FAIL);
    // Weighting -1 is valid in itself, so the refusal comes from peak hold.
    EXPECT_EQ(axn->GetPeakHoldTotalPower(0, -1, &v), E_FAIL);
    // The marker's frequency needs no spectrum.
    EXPECT_EQ(axn->GetMarker(2, 1, &v), S_OK);

    // The utility windows are closed.
    EXPECT_EQ(axn->GetLeqValues(0, &v, &v, &v, &v, &v, &v, &v, &v, &v), E_FAIL);
    EXPECT_EQ(axn->GetDelay(&v), E_FAIL);
    RecordsOf(*frame).m_AlertSettings[1].Enable = 1;
    // The record says the alarm is active, yet with its window closed the call reports 0. Starting
    // from 7 shows that the call wrote that 0.
    RecordsOf(*frame).m_AlertSettings[1].AlarmActive = 1;
    int32_t active = 7;
    EXPECT_EQ(axn->GetAlarmState(1, &active), S_OK);
    EXPECT_EQ(active, 0);
}

TEST_F(AxnMeasurementsTest, SpectrumArraysListEveryAnalysedBinWithItsFrequency) {
    AnalyseOneBlock();
    const TSpectralData& left = *RecordsOf(*frame).m_Chain.Spectrum(0);
    Arrays s;
    ASSERT_EQ(axn->GetSpectrum(0, &s.a, &s.b), S_OK);
    ASSERT_NE(s.a, nullptr);
    ASSERT_NE(s.b, nullptr);
    // First and last bin both count, hence the added one.
    EXPECT_EQ(s.Count(), int32_t(left.GetLastBin() - left.GetFirstBin() + 1));
    ASSERT_EQ(s.b->count, s.Count());
    EXPECT_EQ(s.a->lowerBound, 0);
    int peak = 0;
    for (int32_t i = 0; i < s.Count(); ++i) {
        if (i > 0) {
            // Multiples of the bin width in this range are exact as floats, so neighbouring bins
            // differ by exactly the width.
            EXPECT_EQ(double(s.a->data[i]) - s.a->data[i - 1], kBinWidth) << i;
        }
        // Finds the index of the highest level, which has to be the bin of the 750 Hz tone.
        if (s.b->data[i] > s.b->data[peak]) peak = i;
    }
    EXPECT_EQ(s.a->data[peak], 750.0f);
    EXPECT_NEAR(s.b->data[peak], 20 * std::log10(0.5), 0.05);

    // The complex parts' magnitude is the displayed level in linear units.
    Arrays c;
    ASSERT_EQ(axn->GetComplexSpectrum(0, &c.a, &c.b, &c.c), S_OK);
    ASSERT_EQ(c.Count(), s.Count());
    int compared = 0;
    for (int32_t i = 0; i < c.Count(); ++i) {
        // -120 dB is 1e-6 in linear units, where the relative tolerance of 1e-4 would leave only
        // 1e-10. Bins below that are left out.
        if (s.b->data[i] < -120.0f) continue;
        const double linear = std::pow(10.0, s.b->data[i] / 20.0);
        EXPECT_NEAR(std::hypot(c.b->data[i], c.c->data[i]), linear, linear * 1e-4) << i;
        ++compared;
    }
    // Keeps the loop from passing with nearly every bin skipped.
    EXPECT_GT(compared, 10);

    // Ranges: bins of the two frequencies, both included; reversed by one bin is empty, by more
    // cannot be made.
    Arrays r;
    ASSERT_EQ(axn->GetPhaseSpectrumInRange(1, 2900, 3100, &r.a, &r.b), S_OK);
    const TSpectralData& right = *RecordsOf(*frame).m_Chain.Spectrum(1);
    // The expected count comes from the spectrum's own conversion of both ends to bins, with both
    // ends included.
    EXPECT_EQ(r.Count(), int32_t(right.FrequencyToBin(3100) - right.FrequencyToBin(2900) + 1));
    EXPECT_EQ(r.a->data[0], right.BinToFrequency(right.FrequencyToBin(2900)));
    Arrays empty, reversed, held;
    // 1005.86 Hz falls in bin 172 and 1000 Hz in bin 171, so the count is 171 - 172 + 1 = 0: a
    // valid, empty array.
    EXPECT_EQ(axn->GetSpectrumInRange(0, 1000 + float(kBinWidth), 1000, &empty.a, &empty.b), S_OK);
    EXPECT_EQ(empty.Count(), 0);
    // Bins 341 down to 171 give a count of -169, for which no array can be made.
    EXPECT_EQ(axn->GetComplexSpectrumInRange(0, 2000, 1000, &reversed.a, &reversed.b, &reversed.c), E_OUTOFMEMORY);
    EXPECT_EQ(reversed.a, nullptr);
    EXPECT_EQ(axn->GetPeakHoldSpectrum(3, &held.a, &held.b), E_FAIL);  // no coherence result in mode 2
    EXPECT_EQ(axn->GetSpectrum(4, &held.a, &held.b), E_INVALIDARG);
    EXPECT_EQ(axn->GetSpectrum(0, &held.a, nullptr), E_INVALIDARG);
}

TEST_F(AxnMeasurementsTest, TheDispatchCarriesAnArrayAsDoublesAndNoneWithAFailure) {
    AnalyseOneBlock();
    // Goes through the method table as a remote call does, with whole numbers as int32_t and
    // frequencies as doubles.
    const AxnMethod* method = FindAxnMethod("GetSpectrumInRange");
    ASSERT_NE(method, nullptr);
    std::vector<platform::BusValue> reply;
    ASSERT_EQ(method->call(*axn, {int32_t(1), 2990.0, 3010.0}, reply), S_OK);
    ASSERT_EQ(reply.size(), 3u);
    const auto* frequencies = std::get_if<std::vector<double>>(&reply[1]);
    ASSERT_NE(frequencies, nullptr);
    // 2990 / 5.859375 is 510.3 and rounds to bin 510, 3010 gives 513.7 and rounds to 514: five
    // bins with both ends.
    EXPECT_EQ(frequencies->size(), 5u);  // 2988.3 … 3011.7
    // Emptied so that the size checked below belongs to the second call alone.
    reply.clear();
    EXPECT_EQ(method->call(*axn, {int32_t(3), 2990.0, 3010.0}, reply), E_FAIL);  // no coherence result
    ASSERT_EQ(reply.size(), 3u);
    // A failure keeps the shape of the reply: three values, with an empty array in the place of
    // the frequencies.
    EXPECT_TRUE(std::get<std::vector<double>>(reply[1]).empty());
}

TEST_F(AxnMeasurementsTest, InputDataIsTheNewestBlockOnceOneHasBeenAnalysed) {
    Arrays before;
    StartRun();
    // The run has started but no block has been analysed yet, so there is no input to hand out.
    EXPECT_EQ(axn->GetInputData(0, &before.a, &before.b), E_FAIL);
    FinishRun();
    Arrays d;
    ASSERT_EQ(axn->GetInputData(1, &d.a, &d.b), S_OK);
    const TSampleBlock& block = *RecordsOf(*frame).m_Chain.Block(1);
    ASSERT_EQ(d.Count(), int32_t(block.m_Count));
    EXPECT_EQ(d.a->data[0], 0.0f);
    EXPECT_FLOAT_EQ(d.a->data[48], 0.001f);  // 48 samples at 48 kHz
    // The right channel is 0.25 at 3000 Hz: its rms over the block.
    double sum = 0;
    // A sine's rms is its amplitude over the square root of two, here 0.1768. At 16 samples a
    // period, a block of 8192 holds 512 whole periods, so no partial one disturbs the mean.
    for (int32_t i = 0; i < d.Count(); ++i) sum += double(d.b->data[i]) * d.b->data[i];
    EXPECT_NEAR(std::sqrt(sum / d.Count()), 0.25 / std::sqrt(2.0), 1e-3);
    Arrays refused;
    EXPECT_EQ(axn->GetInputData(2, &refused.a, &refused.b), E_INVALIDARG);
}

TEST_F(AxnMeasurementsTest, WaveArraysHoldTheFramesOfTheirRangeWithTheirTimes) {
    // 1000 stereo frames written by Python: left (i * 37) % 2001 - 1000 times 30, right its negative.
    const std::string small = suiteDir->File("small.wav");
    // Neighbouring frames differ by at least 1110 steps of 32768, about 0.034, so an array shifted
    // by one frame could not pass. The largest value is 30000, which fits 16 bits.
    const std::string script =
        "import wave, sys, struct\n"
        "w = wave.open(sys.argv[1], 'wb')\n"
        "w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)\n"
        "w.writeframes(b''.join(struct.pack('<hh', ((i * 37) % 2001 - 1000) * 30, -((i * 37) % 2001 - 1000) * 30)"
        " for i in range(1000)))\n"
        "w.close()\n";
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, small}), 0);
    // The expected left sample, with silence outside the file: frame 48 is (1776 - 1000) * 30 /
    // 32768 = 0.7104.
    const auto left = [](int64_t i) { return i < 0 || i >= 1000 ? 0.0 : ((i * 37) % 2001 - 1000) * 30 / 32768.0; };
    constexpr double kTolerance = 3e-5;  // the normalisation's half range lies between 32767 and 32768

    Arrays none;
    EXPECT_EQ(axn->GetWaveDataRange(0, 0, 100, &none.a, &none.b), E_FAIL);  // no wave yet
    // Without a wave the whole-file call answers with a different code from the range call above.
    EXPECT_EQ(axn->GetWaveData(0, &none.a, &none.b), E_INVALIDARG);
    // The open call takes no name; it uses the one in the frame's record, which therefore has to
    // be set first.
    SetFixedText(RecordsOf(*frame).m_OpenFileName, small);
    ASSERT_TRUE(frame->OpenWaveFileForPostProcessing());

    Arrays w;
    ASSERT_EQ(axn->GetWaveData(1, &w.a, &w.b), S_OK);
    ASSERT_EQ(w.Count(), 1000);
    for (int32_t i = 0; i < 1000; ++i) {
        ASSERT_FLOAT_EQ(w.a->data[i], float(i / 48000.0)) << i;
        // The right channel is the left one negated, so reading the wrong channel would show.
        ASSERT_NEAR(w.b->data[i], -left(i), kTolerance) << i;
        // The same value as the single-sample read.
        float single = 0;
        ASSERT_EQ(axn->GetWaveSampleAt(1, i, &single), S_OK);
        ASSERT_EQ(w.b->data[i], single) << i;
    }

    // The end frame is included: 10 to 12 gives 3 frames, 12 to 11 gives none and 12 to 10 would
    // give -1. Equal ends are refused. A range may reach past either end of the file, and the
    // frames outside it read as zero. The -1 counts of failing rows are not used.
    struct Case {
        int32_t channel, start, end;
        HRESULT result;
        int32_t count;
    } cases[] = {
        {0, 10, 10, E_INVALIDARG, -1}, {0, 10, 12, S_OK, 3}, {0, 12, 11, S_OK, 0},     {0, 12, 10, E_OUTOFMEMORY, -1},
        {2, 0, 100, E_INVALIDARG, -1}, {0, -5, 4, S_OK, 10}, {0, 995, 1004, S_OK, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + " " + std::to_string(c.start) + " " + std::to_string(c.end));
        Arrays r;
        // Both pointers name one array, so the call has to replace both, with null or with new
        // arrays. Were they left alone, the destructor would free that array twice.
        r.a = r.b = NewAxnArray(1);  // the caller's own array is neither read nor freed
        // Kept separately because the call overwrites r.a and r.b; it is freed by hand at the end
        // of the pass.
        QuorviaKvArray* own = r.a;
        EXPECT_EQ(axn->GetWaveDataRange(c.channel, c.start, c.end, &r.a, &r.b), c.result);
        if (c.result != S_OK) {
            EXPECT_EQ(r.a, nullptr);
            EXPECT_EQ(r.b, nullptr);
        } else {
            ASSERT_EQ(r.Count(), c.count);
            for (int32_t i = 0; i < c.count; ++i) {
                // Times follow the requested frames even before the file begins: frame -5 is at
                // about -0.0001 s.
                EXPECT_FLOAT_EQ(r.a->data[i], float((c.start + i) / 48000.0));
                EXPECT_NEAR(r.b->data[i], left(c.start + i), kTolerance);
            }
        }
        DeleteAxnArray(own);
    }

    Arrays t;
    ASSERT_EQ(axn->GetWaveDataTimeRange(0, 0.001f, 0.002f, &t.a, &t.b), S_OK);
    // 0.001 s * 48000 is frame 48 and 0.002 s is frame 96, so 96 - 48 + 1 = 49.
    EXPECT_EQ(t.Count(), 49);  // frames 48 to 96
    EXPECT_NEAR(t.b->data[0], left(48), kTolerance);
    Arrays refused;
    EXPECT_EQ(axn->GetWaveDataTimeRange(0, 0.001f, 0.001f, &refused.a, &refused.b), E_INVALIDARG);
    EXPECT_EQ(axn->GetWaveDataTimeRange(0, kNaN, 0.001f, &refused.a, &refused.b), E_INVALIDARG);
    // 1e30 s is far beyond any frame number an int32_t can hold. Either order of the times is
    // refused instead of wrapping to a small range.
    EXPECT_EQ(axn->GetWaveDataTimeRange(0, 0.0f, 1e30f, &refused.a, &refused.b), E_OUTOFMEMORY);
    EXPECT_EQ(axn->GetWaveDataTimeRange(0, 1e30f, 0.0f, &refused.a, &refused.b), E_OUTOFMEMORY);
}

TEST_F(AxnMeasurementsTest, ExportWritesTheSpanOfTheSpectrumViewAsCrLfText) {
    AnalyseOneBlock();
    // The export takes its span from these view options and not from its arguments, so the test
    // fixes them first.
    SpectrumPlotSettings& options = RecordsOf(*frame).m_SpectrumOpts[0];
    options.StartFreq = 20.0f;
    options.StopFreq = 20000.0f;
    options.PeakHold = 0;
    const std::string path = suiteDir->File("spec.txt");
    ASSERT_EQ(axn->ExportSpectrum(0, path.c_str(), 0), S_OK);
    const std::string text = ReadAll(path);

    Arrays s;
    // The array call over the same span supplies the rows the file should hold.
    ASSERT_EQ(axn->GetSpectrumInRange(0, 20, 20000, &s.a, &s.b), S_OK);
    const TSpectralData& left = *RecordsOf(*frame).m_Chain.Spectrum(0);
    std::istringstream lines(text);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // getline removes the line feed only, so the carriage return is still at the end of the line.
    EXPECT_EQ(line, ";Channel: 0 " + std::string(left.m_Name) + "\r");
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, ";Freq(Hz)\t" + left.GetUnitsLabel(false) + "\r");
    int32_t i = 0;
    for (; std::getline(lines, line); ++i) {
        // Stops before a surplus line could index past the arrays.
        ASSERT_LT(i, s.Count());
        ASSERT_EQ(line.back(), '\r');
        // Six significant digits of the bin's frequency and value.
        char expected[80];
        std::snprintf(expected, sizeof expected, "%g\t%g\r", double(s.a->data[i]), double(s.b->data[i]));
        EXPECT_EQ(line, expected) << i;
    }
    // Catches a file that ends too early, which the loop alone would accept.
    EXPECT_EQ(i, s.Count());

    // A decimal comma in the process's locale changes nothing.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The call returns null when this locale is not installed, and the check is then skipped. The
    // old name was copied beforehand, since a later setlocale may overwrite the string it
    // returned.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        ASSERT_EQ(axn->ExportSpectrum(0, path.c_str(), 0), S_OK);
        EXPECT_EQ(ReadAll(path), text);
        // The locale belongs to the whole process, so later tests would otherwise format numbers
        // with commas.
        std::setlocale(LC_NUMERIC, before.c_str());
    }

    // A relative name is used as it stands, in the current folder.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(path).parent_path());
    EXPECT_EQ(axn->ExportSpectrum(2, "rel.txt", 0), S_OK);
    // Restored straight after the export, because the current folder is also shared by the whole
    // process.
    std::filesystem::current_path(cwd);
    // A check that the text starts with this header. Channel number 2 of the export gives the file
    // headed channel 1.
    EXPECT_EQ(ReadAll(suiteDir->File("rel.txt")).rfind(";Channel: 1 ", 0), 0u);
}

TEST_F(AxnMeasurementsTest, ExportRefusalsLeaveAnEmptyFileOrNone) {
    AnalyseOneBlock();
    RecordsOf(*frame).m_SpectrumOpts[0].StartFreq = 20.0f;
    RecordsOf(*frame).m_SpectrumOpts[0].StopFreq = 20000.0f;
    RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = 0;
    const std::string path = suiteDir->File("held.txt");
    // Old content in place shows that the export empties the file before it finds there is nothing
    // to write.
    std::ofstream(path) << "old";
    // The last argument asks for the held peaks instead of the current values.
    EXPECT_EQ(axn->ExportSpectrum(0, path.c_str(), 1), E_FAIL);  // nothing is held
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    // Start and stop are now equal, and a span of one bin is too short to export.
    RecordsOf(*frame).m_SpectrumOpts[0].StopFreq = 20.0f;  // one bin
    EXPECT_EQ(axn->ExportSpectrum(0, path.c_str(), 0), E_FAIL);
    EXPECT_EQ(axn->ExportSpectrum(3, path.c_str(), 0), E_INVALIDARG);
    EXPECT_EQ(axn->ExportSpectrum(0, "ab", 0), E_INVALIDARG);
    EXPECT_EQ(axn->ExportSpectrum(0, nullptr, 0), E_INVALIDARG);
    // The full span is put back so that the next failure can only come from the path.
    RecordsOf(*frame).m_SpectrumOpts[0].StopFreq = 20000.0f;
    const std::string missing = suiteDir->File("no/such/folder/spec.txt");
    EXPECT_EQ(axn->ExportSpectrum(0, missing.c_str(), 0), E_FAIL);
    // The export does not create missing folders.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
