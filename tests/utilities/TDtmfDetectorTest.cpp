// The DTMF key detector's state machine on given tone levels, one block a millisecond, its choice of
// the strongest two tones against the two passes it was first written with, and the
// reading of those levels from a spectrum.
#include "utilities/TDtmfDetector.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

constexpr float kLoud = -10.0f;
constexpr float kQuiet = -60.0f;

// Tone-table levels of one block: the two named tones loud, the rest quiet.
std::vector<float> Levels(int toneA, int toneB, float other = kQuiet) {
    std::vector<float> levels(TDtmfDetector::kToneCount, other);
    if (toneA >= 0) levels[size_t(toneA)] = kLoud;
    if (toneB >= 0) levels[size_t(toneB)] = kLoud;
    return levels;
}

// Feeds `ms` blocks of the levels, one a millisecond from *t; counts the keys appended.
int Hold(TDtmfDetector& d, const std::vector<float>& levels, int ms, int* t) {
    int appended = 0;
    for (int i = 0; i < ms; ++i) appended += d.ProcessLevels(levels.data(), (*t)++) ? 1 : 0;
    return appended;
}

TDtmfDetector Detector() {
    TDtmfDetector d;
    d.Init(-30.0f, 20, 20);
    return d;
}

TEST(TDtmfDetectorTest, KeysHeldLongEnoughAreAppendedWithTheirOwnCharacter) {
    struct Row {
        const char* name;
        int row, column;  // tone indices
        int heldMs;
        std::vector<float> after;  // the blocks that end the tone
        const char* keys;
    };
    const std::vector<float> silence(8, TDtmfDetector::kNoLevel);
    const Row rows[] = {
        {"15 ms is too short", 0, 4, 15, Levels(-1, -1), ""},
        {"25 ms is a key", 0, 4, 25, Levels(-1, -1), "1"},
        {"a key that ends in digital silence keeps its character", 3, 6, 40, silence, "#"},
        {"the last row and column", 3, 7, 40, Levels(-1, -1), "D"},
        {"two row tones are no key", 0, 1, 40, Levels(-1, -1), ""},
        {"a key below the threshold", 1, 5, 40, Levels(-1, -1), ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TDtmfDetector d = Detector();
        int t = 100;
        std::vector<float> key = Levels(r.row, r.column);
        if (std::string(r.name) == "a key below the threshold") key[size_t(r.row)] = -31.0f;
        EXPECT_EQ(Hold(d, key, r.heldMs, &t), 0);
        Hold(d, r.after, 5, &t);
        EXPECT_STREQ(d.KeyText(), r.keys);
        EXPECT_EQ(d.m_ToneStart, 0);
    }
}

TEST(TDtmfDetectorTest, StrongestTonesPickTheLowerIndexOnATieAndIgnoreSilence) {
    TDtmfDetector d = Detector();
    // 697 and 770 Hz tie with 1336 Hz below them: the lower index, 697, pairs with 1336 -> "2".
    std::vector<float> levels = {kLoud, kLoud, kQuiet, kQuiet, kQuiet, kLoud - 1.0f, kQuiet, kQuiet};
    d.ProcessLevels(levels.data(), 50);
    EXPECT_EQ(d.m_CurrentKey, ' ');  // 697 and 770 are the two strongest: no key
    EXPECT_TRUE(d.m_Tones[0].Selected && d.m_Tones[1].Selected);

    levels = {kQuiet, kQuiet, kQuiet, kLoud, kLoud, kLoud, kQuiet, kQuiet};
    d.ProcessLevels(levels.data(), 51);
    EXPECT_EQ(d.m_CurrentKey, '*');  // 941 with 1209 (the lower of two equal columns)

    const std::vector<float> silence(8, TDtmfDetector::kNoLevel);
    d.ProcessLevels(silence.data(), 52);
    EXPECT_EQ(d.m_CurrentKey, ' ');
    for (const DtmfTone& tone : d.m_Tones) EXPECT_EQ(tone.Selected, 0);
}

// The strongest and the second strongest tone as first written, two passes over the table:
// each the highest level among those not yet taken and above the no-level mark, the lower index
// on a tie.
std::vector<int> TwoPassSelection(const std::vector<float>& levels) {
    std::vector<int> selected(levels.size(), 0);
    for (int pick = 0; pick < 2; ++pick) {
        int best = -1;
        for (int i = 0; i < int(levels.size()); ++i) {
            if (selected[size_t(i)] || levels[size_t(i)] <= TDtmfDetector::kNoLevel) continue;
            if (best < 0 || levels[size_t(i)] > levels[size_t(best)]) best = i;
        }
        if (best < 0) break;
        selected[size_t(best)] = 1;
    }
    return selected;
}

TEST(TDtmfDetectorTest, TheStrongestTwoAreThoseOfTwoPassesForAnyLevels) {
    // Few distinct levels, so that ties, silence and NaN meet every position.
    const float pool[] = {kLoud, kLoud - 1.0f, kQuiet, TDtmfDetector::kNoLevel, -1000.0f,
                          std::numeric_limits<float>::quiet_NaN(), -999.8f, kQuiet + 0.5f};
    std::mt19937 random(13);
    TDtmfDetector d = Detector();
    for (int trial = 0; trial < 20000; ++trial) {
        std::vector<float> levels(TDtmfDetector::kToneCount);
        for (float& l : levels) l = pool[random() % 8];
        d.ProcessLevels(levels.data(), 1000 + trial);
        const std::vector<int> expected = TwoPassSelection(levels);
        for (int i = 0; i < TDtmfDetector::kToneCount; ++i)
            ASSERT_EQ(int(d.m_Tones[i].Selected), expected[size_t(i)]) << "tone " << i << " of trial " << trial;
    }
}

TEST(TDtmfDetectorTest, TheTextKeepsTheLast999Keys) {
    TDtmfDetector d = Detector();
    int t = 100;
    const char keys[] = "123A456B789C*0#D";
    std::string expected;
    for (int k = 0; k < 1000; ++k) {
        const int index = k % 16;
        Hold(d, Levels(index / 4, 4 + index % 4), 25, &t);
        EXPECT_EQ(Hold(d, Levels(-1, -1), 25, &t), 1);
        expected += keys[index];
    }
    EXPECT_EQ(std::string(d.KeyText()), expected.substr(1));
}

TEST(TDtmfDetectorTest, ReadsTheLiveLevelsAtTheTonesBins) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    FftSettings fft = FftSettings::Defaults();
    fft.Format = TWaveFormat(8000, 1, 2);
    fft.FFTsize = 512;
    ScalingSettings scaling = ScalingSettings::Defaults();
    scaling.AmpScaleType = 1;
    TSpectralData spectrum(fft, scaling, 0, false);
    ASSERT_FALSE(spectrum.m_bError);
    spectrum.SetPeakHoldMode(1);  // the live values are formed
    ASSERT_NE(spectrum.m_pLiveDb, nullptr);
    TDtmfDetector d = Detector();
    EXPECT_FALSE(d.ProcessSpectrum(nullptr, 0));
    // The live levels of the 852 and 1477 Hz bins set, all others silent: key "9".
    for (unsigned k = 0; k < spectrum.m_NumBins; ++k) spectrum.m_pLiveDb[k] = TDtmfDetector::kNoLevel;
    spectrum.m_pLiveDb[spectrum.FrequencyToBin(852.0f)] = -12.0f;
    spectrum.m_pLiveDb[spectrum.FrequencyToBin(1477.0f)] = -14.0f;
    d.ProcessSpectrum(&spectrum, 40);
    EXPECT_EQ(d.m_CurrentKey, '9');
    EXPECT_FLOAT_EQ(d.m_Tones[2].Level, -12.0f);
    EXPECT_FLOAT_EQ(d.m_Tones[6].Level, -14.0f);
    EXPECT_TRUE(d.m_Tones[2].Selected && d.m_Tones[6].Selected);
}

}  // namespace
