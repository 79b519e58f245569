// The processing chain on its own: which objects each mode builds, their names, units and
// calibration, the transfer-function labels, which objects stand for the channels and the views,
// and which objects each mode's per-block computation feeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ChainFixture.h"
#include "wavedata/TSampleBlock.h"

namespace {

using ChainTest = ChainFixture;

// ---- which objects a mode builds, their names and units ------------------------------------

TEST_F(ChainTest, EachModeBuildsItsObjectsWithTheirNamesAndUnits) {
    // The name and label columns are read only where the mode makes a combined result, so modes 0
    // to 2 leave them empty. The two flags hold for two channels; with one channel the loop below
    // expects neither object, whatever the row says.
    struct Case {
        int mode;
        bool combined, coherence;
        const char* name;    // combined result's name
        const char* linear;  // its unit labels
        const char* log;
    };
    // Left in volts, right in millivolts: the transfer functions get "%s/%s" labels.
    const Case cases[] = {
        {0, false, false, "", "", ""},
        {1, false, false, "", "", ""},
        {2, false, false, "", "", ""},
        {3, true, false, "Average (Mic and Probe)", "Volts", "dBV"},
        {4, true, false, "Transfer Function (Mic/Probe)", "Volts/Millivolts", "dBV/dBmV"},
        {5, true, false, "Transfer Function (Probe/Mic)", "Millivolts/Volts", "dBmV/dBV"},
        {6, true, false, "Cross Spectrum (Mic*Probe)", "Volts", "dBV"},
        {7, true, false, "Cross Spectrum (Probe*Mic)", "Volts", "dBV"},
        {8, true, false, "Transfer Function (Mic/Probe)", "Volts/Millivolts", "dBV/dBmV"},
        {9, true, false, "Transfer Function (Probe/Mic)", "Millivolts/Volts", "dBmV/dBV"},
        {10, true, true, "Spectrum", "Percent Full Scale", "Relative Amplitude (dBFS)"},
        {11, true, true, "Transfer Function (Mic/Probe)", "Volts/Millivolts", "dBV/dBmV"},
        {12, true, true, "Transfer Function (Probe/Mic)", "Millivolts/Volts", "dBmV/dBV"},
        {13, true, false, "Sum of (Mic and Probe)", "Volts", "dBV"},  // no coherence beyond 12
    };
    for (int channels : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", channels " << channels);
            Configure(c.mode, channels);
            // The unit codes 0 and 1 must differ. With equal units the transfer-function labels
            // would be the left channel's own, and "Volts/Millivolts" in the table could not come
            // out.
            Calibrate(calibration[0], 0, 2.0f, "Volts", "dBV", "Mic");
            Calibrate(calibration[1], 1, 500.0f, "Millivolts", "dBmV", "Probe");
            Build();

            ASSERT_NE(chain.Block(0), nullptr);
            ASSERT_NE(chain.Window(0), nullptr);
            ASSERT_NE(L(), nullptr);
            EXPECT_STREQ(L()->m_Name, "Mic");
            const bool stereo = channels == 2;
            // In mono the right block, window and spectrum are null in every mode, even in those
            // that combine two channels; the build does not refuse such a mode, it only leaves
            // objects out.
            EXPECT_EQ(chain.Block(1) != nullptr, stereo);
            EXPECT_EQ(chain.Window(1) != nullptr, stereo);
            ASSERT_EQ(R() != nullptr, stereo);
            if (stereo) {
                EXPECT_STREQ(R()->m_Name, "Probe");
            }
            // These are fatal checks because the lines after them dereference the objects. A
            // missing result then fails here instead of crashing the test program.
            ASSERT_EQ(C() != nullptr, stereo && c.combined);
            ASSERT_EQ(H() != nullptr, stereo && c.coherence);
            if (C()) {
                EXPECT_FALSE(C()->m_bError);
                EXPECT_STREQ(C()->m_Name, c.name);
                EXPECT_STREQ(C()->m_Cal.LabelLinear, c.linear);
                EXPECT_STREQ(C()->m_Cal.LabelLog, c.log);
            }
            // The coherence object takes the left channel's labels in modes 10 to 12. This differs
            // from the combined object, which carries the generic full-scale labels in mode 10 and
            // joined labels in modes 11 and 12.
            if (H()) {
                EXPECT_STREQ(H()->m_Name, "Coherence");
                EXPECT_STREQ(H()->m_Cal.LabelLinear, "Volts");
                EXPECT_STREQ(H()->m_Cal.LabelLog, "dBV");
            }
        }
    }
}

TEST_F(ChainTest, CombinedCalibrationFollowsTheKindOfResult) {
    struct Case {
        int mode;
        int enabled;
        float factor;
    };
    // Same-unit results take the left calibration; power ratios a unit factor; the complex
    // transfer functions and the coherence mode none.
    const Case cases[] = {{3, 1, 2.0f}, {6, 1, 2.0f}, {7, 1, 2.0f},  {13, 1, 2.0f}, {4, 1, 1.0f}, {5, 1, 1.0f},
                          {8, 0, 1.0f}, {9, 0, 1.0f}, {10, 0, 1.0f}, {11, 0, 1.0f}, {12, 0, 1.0f}};
    for (const Case& c : cases) {
        Configure(c.mode, 2);
        // Both channels have the same unit but different factors, 2 and 3, so a result that took
        // the right calibration by mistake would read 3 and fail every row.
        Calibrate(calibration[0], 0, 2.0f, "Volts", "dBV", "A");
        Calibrate(calibration[1], 0, 3.0f, "Volts", "dBV", "B");
        Build();
        ASSERT_NE(C(), nullptr) << c.mode;
        EXPECT_EQ(C()->m_Cal.IsEnabled, c.enabled) << c.mode;
        EXPECT_FLOAT_EQ(C()->m_CalFactor, c.factor) << c.mode;
        // The ratio stored in the calibration and the factor in use must agree. The nested
        // condition gives the row's factor again: mode 6 is enabled and gives 2, mode 4 is enabled
        // and gives 1, mode 8 is disabled and gives 1.
        EXPECT_FLOAT_EQ(C()->m_Cal.CalRatio, c.enabled ? (c.mode == 4 || c.mode == 5 ? 1.0f : 2.0f) : 1.0f) << c.mode;
    }
}

TEST_F(ChainTest, LongChannelNamesAreCutToTheNameField) {
    Configure(4, 2);
    const std::string left(40, 'L'), right(40, 'R');
    // Calibrate sets the channel name as well, so the raw copies into ChannelName have to come
    // after these two calls or they would be overwritten.
    Calibrate(calibration[0], 0, 1.0f, "V", "dBV", "");
    Calibrate(calibration[1], 0, 1.0f, "V", "dBV", "");
    std::memcpy(calibration[0].ChannelName, left.data(), 40);  // whole field, no zero
    std::memcpy(calibration[1].ChannelName, right.data(), 40);
    Build();
    ASSERT_NE(C(), nullptr);
    // The full text has 19 + 40 + 1 + 40 + 1 = 101 characters. The expected name is as much of it
    // as the field holds, with one byte kept for the closing zero.
    const std::string full = "Transfer Function (" + left + "/" + right + ")";
    EXPECT_EQ(std::string(C()->m_Name), full.substr(0, sizeof C()->m_Name - 1));
    // The left name comes through with all 40 characters although its source has no zero, so the
    // reader must stop at the field's size, and the spectrum's name needs room for at least 41
    // bytes.
    EXPECT_EQ(std::string(L()->m_Name), left);
}

TEST_F(ChainTest, UnnamedChannelsAreCalledSpectrum) {
    Configure(2, 2);
    // An empty channel name does not stay empty: the spectrum falls back to a fixed name, the same
    // for both channels.
    for (CalibrationSettings& cal : calibration) SetFixedText(cal.ChannelName, "");
    Build();
    EXPECT_STREQ(L()->m_Name, "Spectrum");
    EXPECT_STREQ(R()->m_Name, "Spectrum");
}

TEST_F(ChainTest, ChannelChainsFollowFormatWindowAndScaling) {
    Configure(2, 2, 1024);
    fft.DecimationRatio = 4;
    fft.ApplyLowPassFilter = 1;
    fft.SmoothingWindow = kWindowKaiser;
    fft.SmoothingWindowR = kWindowHanning;
    fft.KaiserWindowAlpha = 7.5f;
    fft.ForceWindowWidth = 30.0f;
    fft.ExponentialWindowTimeConstant = 4.0f;
    // Only the left scaling asks for a density. The left window therefore gets the energy
    // normalisation here, which the comparison with another α further down relies on.
    scaling[0].SpectralDensityFlag = 1;
    Build();

    for (int c = 0; c < 2; ++c) {
        const TSampleBlock* block = chain.Block(c);
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(block->m_bError);
        EXPECT_EQ(block->m_DecimationRatio, 4u);
        EXPECT_EQ(block->GetOutputCount(), 1024u);  // decimated blocks are one FFT long
        const TSmoothing* window = chain.Window(c);
        EXPECT_EQ(window->m_Length, 1024u);
        EXPECT_FLOAT_EQ(window->m_KaiserAlpha, 7.5f);
        EXPECT_FLOAT_EQ(window->m_ForceWidth, 30.0f);
        EXPECT_FLOAT_EQ(window->m_ExpTimeConstant, 4.0f);
        EXPECT_EQ(chain.Spectrum(c)->m_FftSize, 1024u);
    }
    // Each channel's table is the one a window made alone with its own settings has.
    auto expectOwnTables = [&] {
        // The windows are fetched from the chain on every call, so the check may run again after
        // each Build, when earlier window pointers no longer count. The settings are captured by
        // reference for the same reason.
        for (int c = 0; c < 2; ++c) {
            const TSmoothing* window = chain.Window(c);
            // The normalisation mode is copied from the window under test, so this comparison
            // proves the table for that mode but not that the mode was the right one. The cases
            // further down check the mode itself.
            TSmoothing alone(window->m_Length, c == 0 ? fft.SmoothingWindow : fft.SmoothingWindowR, window->m_NormMode);
            alone.m_KaiserAlpha = fft.KaiserWindowAlpha;
            alone.m_ForceWidth = fft.ForceWindowWidth;
            alone.m_ExpTimeConstant = fft.ExponentialWindowTimeConstant;
            // The constructor has already made a table with its own parameters, so the table must
            // be made again once the α, force width and time constant are set. Without these calls
            // the comparison would use the wrong shape.
            alone.AllocateCoefficients();
            alone.ComputeCoefficients();
            ASSERT_NE(window->m_pCoefficients, nullptr);
            // The tables must be equal to the last bit, with no tolerance. A chain that obtains a
            // table in some other way than computing it for this window still has to deliver
            // exactly these values.
            EXPECT_TRUE(
                std::equal(alone.m_pCoefficients, alone.m_pCoefficients + alone.m_Length, window->m_pCoefficients))
                << "channel " << c;
            EXPECT_EQ(window->GetNoiseBandwidth(), alone.GetNoiseBandwidth()) << "channel " << c;
            EXPECT_EQ(window->m_NormFactor, alone.m_NormFactor) << "channel " << c;
        }
    };
    expectOwnTables();
    EXPECT_EQ(chain.Window(0)->m_Type, kWindowKaiser);
    EXPECT_EQ(chain.Window(1)->m_Type, kWindowHanning);
    EXPECT_EQ(L()->m_WindowType, kWindowKaiser);
    EXPECT_EQ(R()->m_WindowType, kWindowHanning);
    // The Kaiser window's coefficients were computed with the settings' α: its peak is 1 before
    // normalisation, so a different α gives a different table.
    TSmoothing otherAlpha(1024, kWindowKaiser, kNormEnergy);
    // Both windows are Kaiser windows of 1024 points with the energy normalisation, so α is what
    // sets them apart. Entry 100 lies well away from the centre near 512, on the flank where the
    // shape depends on α.
    ASSERT_NE(chain.Window(0)->m_pCoefficients, nullptr);
    EXPECT_NE(chain.Window(0)->m_pCoefficients[100], otherAlpha.m_pCoefficients[100]);

    // Densities and octave bands sum power: the energy normalisation; otherwise amplitude.
    struct Case {
        uint16_t freqScale;
        uint8_t density;
        uint16_t norm;
    };
    for (Case c :
         {Case{0, 0, kNormAmplitude}, Case{1, 0, kNormAmplitude}, Case{2, 0, kNormEnergy}, Case{0, 1, kNormEnergy}}) {
        // Configure has to bring the scaling back to its defaults. If the left density flag from
        // the start of the test survived, the left window would keep the energy normalisation and
        // the check of window 0 would fail.
        Configure(2, 2);
        scaling[1].FreqScaleType = c.freqScale;  // the right window follows the right scaling
        scaling[1].OctaveNumber = 3;
        scaling[1].SpectralDensityFlag = c.density;
        Build();
        EXPECT_EQ(chain.Window(1)->m_NormMode, c.norm) << c.freqScale << " " << int(c.density);
        EXPECT_EQ(chain.Window(0)->m_NormMode, kNormAmplitude);
        // The first value gives both channels the same window type. In the third and fourth rows
        // their normalisations still differ, left amplitude and right energy, so equal types must
        // not lead to equal tables.
        for (unsigned short right :
             {unsigned(fft.SmoothingWindow), unsigned(kWindowFlattop), unsigned(kWindowKaiser)}) {
            SCOPED_TRACE(testing::Message() << c.freqScale << " " << int(c.density) << ", right window " << right);
            fft.SmoothingWindowR = right;
            // The α changes together with the window type, so a Kaiser table kept from an earlier
            // build with another α would be found out by expectOwnTables.
            fft.KaiserWindowAlpha = right == kWindowKaiser ? 3.0f : 5.0f;
            Build();
            expectOwnTables();
        }
    }
}

TEST_F(ChainTest, RebuildReplacesEveryObjectAndStartsFromEmptyAverages) {
    // Mode 11 feeds all four objects, both channels, the combined result and the coherence, so
    // there is something to discard in each of them.
    Configure(11, 2);
    Build();
    std::mt19937 rng(5);
    Feed(L(), Noise(256, rng));
    Feed(R(), Noise(256, rng));
    ASSERT_TRUE(Compute());
    // Without this check the zeros expected after the rebuild would prove nothing, as the average
    // might never have been filled.
    ASSERT_GT(C()->m_pAvgPower[10], 0.0f);
    Build();
    // C() is asked for again after the rebuild. A pointer kept from before would refer to an
    // object the chain has replaced.
    for (unsigned k = 0; k < C()->m_NumBins; ++k) ASSERT_EQ(C()->m_pAvgPower[k], 0.0f) << k;
    EXPECT_EQ(L()->m_AverageCount, 0);

    Configure(0, 1);  // back to mono: the right chain and the results go
    Build();
    EXPECT_EQ(R(), nullptr);
    EXPECT_EQ(C(), nullptr);
    EXPECT_EQ(H(), nullptr);
    EXPECT_EQ(chain.Window(1), nullptr);
    EXPECT_EQ(chain.Block(1), nullptr);
}

// A rebuild with the same linear averaging hands the old rings to the new objects: their memory
// reads zero again, and the same blocks give the same averages to the last bit, as on the first
// build (the rings wrap, so what they stored is read back).
TEST_F(ChainTest, ARebuildWithTheSameRingsReusesTheirMemoryCleared) {
    for (int mode : {10, 11}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        Configure(mode, 2);
        fft.AverageType = 1;
        // Seven blocks go through a ring of four slots, so blocks 5, 6 and 7 replace the first
        // three. An old value left in a reused slot would then be taken out of the sum and change
        // the result.
        fft.AverageBlocks = 4;
        std::vector<std::vector<float>> blocks;
        std::mt19937 rng(11);
        // The noise is made once per mode and kept, since both runs must see identical input for
        // their results to be compared exactly.
        for (int b = 0; b < 7; ++b) blocks.push_back(Noise(256, rng));
        auto run = [&] {
            std::vector<float> results;
            for (int b = 0; b < 7; ++b) {
                Feed(L(), blocks[b]);
                // The right channel plays the same seven blocks three places ahead: block 0 goes
                // with 3, block 4 with 0. The channels never get the same block at once, so the
                // coherence is not trivially 1.
                Feed(R(), blocks[(b + 3) % 7]);
                EXPECT_TRUE(Compute());
            }
            // Objects the mode does not build are skipped. The order of the lists is fixed, so two
            // runs of the same mode line up value by value.
            for (TSpectralData* s : {L(), R(), C(), H()})
                if (s) results.insert(results.end(), s->m_pAvgPower, s->m_pAvgPower + s->m_NumBins);
            for (TSpectralData* s : {C(), H()})
                if (s) results.insert(results.end(), s->m_pAvgComplex, s->m_pAvgComplex + 2 * s->m_NumBins);
            return results;
        };
        // One address per object, that of its first slot, stands for its whole ring. The addresses
        // are sorted because a rebuild may hand a ring to a different object; only the set of
        // rings has to stay the same.
        auto rings = [&] {
            std::vector<const float*> first;
            for (TSpectralData* s : {L(), R(), C(), H()})
                if (s) first.push_back(s->m_pRingComplex[0]);
            std::sort(first.begin(), first.end());
            return first;
        };
        // The slot count of 4 is the AverageBlocks set above and has to change with it. Each bin
        // has one power value and an interleaved pair of real and imaginary parts at 2k and 2k +
        // 1.
        auto everySlotIsZero = [&](std::initializer_list<TSpectralData*> spectra) {
            for (TSpectralData* s : spectra) {
                if (!s) continue;
                for (int slot = 0; slot < 4; ++slot)
                    for (unsigned k = 0; k < s->m_NumBins; ++k)
                        if (s->m_pRingPower[slot][k] != 0.0f || s->m_pRingComplex[slot][2 * k] != 0.0f ||
                            s->m_pRingComplex[slot][2 * k + 1] != 0.0f)
                            return false;
            }
            return true;
        };
        Build();
        // The old addresses are only compared after the rebuild, never read through, so it does
        // not matter for this list who owns the memory by then.
        const std::vector<const float*> used = rings();
        const std::vector<float> first = run();
        Build();
        EXPECT_EQ(rings(), used);
        // This has to come before the second run, which fills the slots again. The equal results
        // of that run then show that nothing else was carried over either.
        EXPECT_TRUE(everySlotIsZero({L(), R(), C(), H()}));
        EXPECT_EQ(run(), first);
        // The same count set again keeps the channels' rings too, cleared.
        chain.ApplyAveraging(fft.AverageSpeed, 4);
        // The second run has just filled the rings, so the zeros found in the channels' slots can
        // only come from ApplyAveraging. The rings of all objects must keep their addresses, but
        // only those of the two channels are checked for zeros.
        EXPECT_EQ(rings(), used);
        EXPECT_TRUE(everySlotIsZero({L(), R()}));
    }
}

// ---- transfer-function labels --------------------------------------------------------------

TEST_F(ChainTest, TransferFunctionLabels) {
    struct Case {
        int mode;
        int leftUnits, leftConversion;
        int rightUnits, rightConversion;
        const char* linear;
        const char* log;
    };
    // The rows show units 3 and 18 as accelerations and 12 and 19 as forces. The conversion of the
    // acceleration picks the name: 0 keeps the acceleration's own unit, 1 to 10 name a velocity or
    // a displacement, and 11 gives two empty labels rather than the joined ones.
    const Case cases[] = {
        // equal units: the left channel's own labels, in either direction
        {4, 0, 0, 0, 0, "LeftLin", "LeftLog"},
        {9, 0, 0, 0, 0, "LeftLin", "LeftLog"},
        // an acceleration over a force, named by the numerator's conversion
        {4, 3, 1, 12, 0, "Mobility (ft/sec/N)", "Mobility (ft/sec/N dB)"},
        {8, 3, 0, 12, 0, "Accelerance (G/N)", "Accelerance (G/N dB)"},
        {11, 18, 0, 12, 0, "Accelerance (m/s^2/N)", "Accelerance (m/s^2/N dB)"},
        {4, 18, 0, 19, 0, "Accelerance (m/s^2/lb-ft)", "Accelerance (m/s^2/lb-ft dB)"},
        {8, 3, 2, 19, 0, "Mobility (in/sec/lb-ft)", "Mobility (in/sec/lb-ft dB)"},
        {8, 18, 3, 12, 0, "Mobility (mm/sec/N)", "Mobility (mm/sec/N dB)"},
        {4, 3, 4, 12, 0, "Compliance (ft/N)", "Compliance (ft/N dB)"},
        {4, 3, 5, 19, 0, "Compliance (in/lb-ft)", "Compliance (in/lb-ft dB)"},
        {4, 3, 6, 12, 0, "Compliance (mm/N)", "Compliance (mm/N dB)"},
        {4, 3, 7, 12, 0, "Mobility (mils/sec/N)", "Mobility (mils/sec/N dB)"},
        {4, 3, 8, 19, 0, "Compliance (mils/lb-ft)", "Compliance (mils/lb-ft dB)"},
        {4, 3, 9, 12, 0, "Mobility (micro in/sec/N)", "Mobility (micro in/sec/N dB)"},
        {4, 3, 10, 19, 0, "Compliance (micro in/lb-ft)", "Compliance (micro in/lb-ft dB)"},
        {4, 3, 11, 12, 0, "", ""},
        // the right channel is the numerator in modes 5, 9 and 12
        {5, 12, 0, 3, 1, "Mobility (ft/sec/N)", "Mobility (ft/sec/N dB)"},
        {12, 19, 0, 18, 0, "Accelerance (m/s^2/lb-ft)", "Accelerance (m/s^2/lb-ft dB)"},
        {5, 3, 1, 12, 0, "RightLin/LeftLin", "RightLog/LeftLog"},
        // a force over an acceleration, or other units: the labels over each other
        {4, 12, 0, 3, 1, "LeftLin/RightLin", "LeftLog/RightLog"},
        {8, 0, 0, 5, 0, "LeftLin/RightLin", "LeftLog/RightLog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " " << c.leftUnits << "/" << c.rightUnits);
        Configure(c.mode, 2);
        Calibrate(calibration[0], c.leftUnits, 1.0f, "LeftLin", "LeftLog", "", c.leftConversion);
        Calibrate(calibration[1], c.rightUnits, 1.0f, "RightLin", "RightLog", "", c.rightConversion);
        char linear[60], log[60];
        // The filler has no zero in it, so a matching string shows that the function wrote both
        // the text and its end. For the row with empty labels it shows that the buffers were
        // really written and not just skipped.
        std::memset(linear, 'x', sizeof linear);
        std::memset(log, 'x', sizeof log);
        TProcessingChain::TransferFunctionLabels(fft.ChannelProcessing, calibration, linear, log);
        EXPECT_STREQ(linear, c.linear);
        EXPECT_STREQ(log, c.log);
        // The same labels are checked a second time on the built object, so the static function
        // and the chain's own use of it cannot drift apart.
        Build();
        EXPECT_STREQ(C()->m_Cal.LabelLinear, c.linear);
        EXPECT_STREQ(C()->m_Cal.LabelLog, c.log);
    }
}

TEST_F(ChainTest, TransferFunctionLabelsFitTheirBuffersAndSkipOtherModes) {
    Configure(4, 2);
    Calibrate(calibration[0], 0, 1.0f, "", "", "");
    // The units differ, 0 against 1, to reach the branch that joins the two labels with a slash.
    // Equal units would copy the left label alone and the cut would not be tested on the joined
    // text.
    Calibrate(calibration[1], 1, 1.0f, "", "", "");
    std::memset(calibration[0].LabelLinear, 'a', 60);  // full fields without a zero
    std::memset(calibration[1].LabelLinear, 'b', 60);
    // The buffer is ten bytes longer than the 60-byte label field, so a write past the field lands
    // in bytes the test owns and can inspect.
    char guarded[70], log[60];
    std::memset(guarded, '#', sizeof guarded);
    TProcessingChain::TransferFunctionLabels(fft.ChannelProcessing, calibration, guarded, log);
    EXPECT_EQ(std::string(guarded), std::string(59, 'a'));  // 60 a's + "/" + 60 b's, cut to 59
    // Bytes 0 to 58 hold the text and byte 59 the closing zero, so byte 60 is the first one the
    // function must leave alone.
    EXPECT_EQ(guarded[60], '#');
    // Both log labels are empty here, so all that is left of the joined form is the slash.
    EXPECT_STREQ(log, "/");

    // Mode 10 is in the list because it yields only a coherence and no transfer function, and 20
    // stands for a number beyond the known modes. In all of these the buffers keep their earlier
    // content instead of being emptied.
    for (int mode : {0, 2, 3, 6, 10, 13, 20}) {
        fft.ChannelProcessing = uint16_t(mode);
        char linear[60] = "untouched", other[60] = "untouched";
        TProcessingChain::TransferFunctionLabels(fft.ChannelProcessing, calibration, linear, other);
        EXPECT_STREQ(linear, "untouched") << mode;
        EXPECT_STREQ(other, "untouched") << mode;
    }
    fft.ChannelProcessing = 4;
    char linear[60] = "untouched";
    // Either buffer being null makes the call do nothing at all: the one that is given is not
    // filled on its own. The mode is set back to 4 first, otherwise the mode would be the reason
    // for the untouched text.
    TProcessingChain::TransferFunctionLabels(fft.ChannelProcessing, calibration, linear, nullptr);
    TProcessingChain::TransferFunctionLabels(fft.ChannelProcessing, calibration, nullptr, linear);
    EXPECT_STREQ(linear, "untouched");
}

// ---- which objects stand for the channels and the views ------------------------------------

TEST_F(ChainTest, ChannelAndViewAccessorsByMode) {
    // L, R: channel spectra; C: combined; H: coherence; '-': none.
    struct Case {
        int mode;
        uint8_t independent;
        const char* expect;  // A, B, window 0, window 1, second trace of window 0, of window 1
    };
    // In mode 2 "LRL-R-" puts the right channel into window 0 as its second trace, while "LRLR--"
    // with independent scaling gives it window 1 of its own. Mode 1 moves in the same way, from
    // window 0 to window 1. The other modes that show a result ignore the flag.
    const Case cases[] = {
        {0, 0, "L-L--- "},  {0, 1, "L-L--- "},  {1, 0, "R-R--- "},  {1, 1, "R--R-- "},  {2, 0, "LRL-R- "},
        {2, 1, "LRLR-- "},  {3, 0, "C-C--- "},  {4, 1, "C-C--- "},  {5, 0, "C-C--- "},  {6, 0, "C-C--- "},
        {7, 0, "C-C--- "},  {8, 0, "C-C--- "},  {9, 1, "C-C--- "},  {13, 0, "C-C--- "}, {10, 0, "H-H--- "},
        {10, 1, "H-H--- "}, {11, 0, "CHC-H- "}, {12, 1, "CHC-H- "}, {14, 0, "------ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", independent " << int(c.independent));
        Configure(c.mode, 2);
        fft.IndependentScalingAndCalibration = c.independent;
        Build();
        // A question mark means that an accessor returned an object that is none of the chain's
        // four, for instance one left from an earlier build.
        auto symbol = [&](const TSpectralData* s) {
            if (!s) return '-';
            if (s == L()) return 'L';
            if (s == R()) return 'R';
            if (s == C()) return 'C';
            if (s == H()) return 'H';
            return '?';
        };
        std::string got;
        got += symbol(chain.ChannelSpectrum(0));
        got += symbol(chain.ChannelSpectrum(1));
        got += symbol(chain.ViewSpectrum(0));
        got += symbol(chain.ViewSpectrum(1));
        got += symbol(chain.ViewSecondarySpectrum(0));
        got += symbol(chain.ViewSecondarySpectrum(1));
        got += ' ';
        EXPECT_EQ(got, c.expect);
        // The two indices just outside the range 0 to 1 must give null in every mode.
        for (int k : {-1, 2}) {
            EXPECT_EQ(chain.ChannelSpectrum(k), nullptr);
            EXPECT_EQ(chain.ViewSpectrum(k), nullptr);
            EXPECT_EQ(chain.ViewSecondarySpectrum(k), nullptr);
        }
    }
}

// ---- the per-block computation: which objects each mode feeds ------------------------------

TEST_F(ChainTest, EachModeFeedsItsObjects) {
    // Which objects hold an average after one block: l, r, c, h; and the result flags of the
    // combined object (x complex, q ratio, t transfer) and of the coherence object (x, k).
    struct Case {
        int mode;
        const char* fed;
        const char* combinedFlags;
        const char* coherenceFlags;
        // The flag says whether the mode runs the channels' peak hold at all. Mode 1 has it true,
        // yet the left channel's held value stays at its start, because only the right channel is
        // fed; the check at the end therefore also looks for 'l' in the fed column.
        bool channelPeakHold;
    };
    const Case cases[] = {
        {0, "l", "", "", true},          {1, "r", "", "", true},       {2, "lr", "", "", true},
        {3, "lrc", "", "", false},       {4, "lrc", "xq", "", false},  {5, "lrc", "xq", "", false},
        {6, "c", "x", "", false},        {7, "c", "x", "", false},     {8, "lrc", "xt", "", false},
        {9, "lrc", "xt", "", false},     {10, "lrh", "", "xk", false}, {11, "lrch", "xt", "xk", false},
        {12, "lrch", "xt", "xk", false}, {13, "lrc", "", "", false},   {14, "", "", "", false},
    };
    auto flags = [](const TSpectralData* s) {
        std::string f;
        if (!s) return f;
        if (s->m_bComplexResult) f += 'x';
        if (s->m_bRatioResult) f += 'q';
        if (s->m_bTransferResult) f += 't';
        if (s->m_bCoherenceResult) f += 'k';
        return f;
    };
    // This works because a fresh build starts with averages of zero, so any other value comes from
    // the one block fed. In modes 6 and 7 the channels read as not averaged: they are transformed,
    // but only their cross spectrum is averaged.
    auto averaged = [](const TSpectralData* s) {
        if (!s) return false;
        for (unsigned k = 0; k < s->m_NumBins; ++k)
            if (s->m_pAvgPower[k] != 0.0f) return true;
        return false;
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        Configure(c.mode, 2);
        // The peak hold of the left channel has to be switched on before Build, which passes the
        // setting on to the object. With it off, the held value would stay at its start in every
        // mode.
        peakHold[0] = 4;
        Build();
        Feed(L(), Noise(256, rng));
        Feed(R(), Noise(256, rng));
        // Mode 14 also returns true although it feeds nothing: a mode beyond the known ones counts
        // as nothing to do, not as a failure.
        EXPECT_TRUE(Compute());
        std::string fed;
        if (averaged(L())) fed += 'l';
        if (averaged(R())) fed += 'r';
        if (averaged(C())) fed += 'c';
        if (averaged(H())) fed += 'h';
        EXPECT_EQ(fed, c.fed);
        EXPECT_EQ(flags(C()), c.combinedFlags);
        EXPECT_EQ(flags(H()), c.coherenceFlags);
        // The channels' peak hold moves only while a mode shows the channels themselves.
        EXPECT_EQ(L()->m_pPeakHold[20].Value != -999.0f, c.channelPeakHold && std::strchr(c.fed, 'l'));
    }
}

TEST_F(ChainTest, CombinedResultsAverageTheirBandsAndHoldTheirPeaksByMode) {
    // With peak hold switched on for the results (as a view may do), one block in octave
    // bands: the live band levels show whether an object was averaged with per-bin band means
    // ('m'), with band sums ('s') or not at all ('-'); the held values show whether the mode
    // ran its peak hold.
    struct Case {
        int mode;
        char combinedBands, coherenceBands;
        bool combinedHeld, coherenceHeld;
    };
    // Modes 11 and 12 average the combined result with band means and the coherence with band
    // sums, and hold only the combined peaks. Mode 10 does the reverse for the coherence, with
    // means and held peaks, and leaves its combined object alone.
    const Case cases[] = {
        {3, 's', '-', true, false},  {4, 's', '-', true, false},  {5, 's', '-', true, false},
        {6, 's', '-', true, false},  {7, 's', '-', true, false},  {8, 's', '-', true, false},
        {9, 's', '-', true, false},  {10, '-', 'm', false, true}, {11, 'm', 's', true, false},
        {12, 'm', 's', true, false}, {13, 's', '-', true, false},
    };
    std::mt19937 rng(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        Configure(c.mode, 2, 1024);
        scaling[0].FreqScaleType = kFreqScaleOctave;
        scaling[0].OctaveNumber = 3;
        Build();
        ASSERT_NE(C(), nullptr);
        ASSERT_GT(C()->m_NumBands, 0u);
        C()->SetPeakHoldMode(4);
        if (H()) H()->SetPeakHoldMode(4);
        Feed(L(), Noise(1024, rng));
        Feed(R(), Noise(1024, rng));
        ASSERT_TRUE(Compute());

        // What the live band levels of `s` read had its work buffer been averaged either way.
        auto bandsOf = [&](TSpectralData* s) {
            // The same work buffer is averaged once more in a new object, in the form asked for. A
            // new object is needed for each form, since an average that had already taken a block
            // would no longer be in the state of the tested one.
            auto averagedAs = [&](bool perBin) {
                TSpectralData reference(fft, scaling[0], 0, true);
                reference.SetPeakHoldMode(4);
                // The work buffer still holds the block's values after Compute, so it can serve as
                // input here. The length is the 1024 points given to Configure above.
                std::memcpy(reference.m_pWork, s->m_pWork, 1024 * sizeof(float));
                reference.m_bComplexResult = s->m_bComplexResult;
                reference.Average(perBin);
                return std::vector<float>(reference.m_pBandLiveDb, reference.m_pBandLiveDb + reference.m_NumBands);
            };
            const std::vector<float> got(s->m_pBandLiveDb, s->m_pBandLiveDb + s->m_NumBands);
            // The value −999 marks a band that was never written. This test must come first, since
            // an object that was not averaged matches neither form.
            if (std::all_of(got.begin(), got.end(), [](float v) { return v == -999.0f; })) return '-';
            const std::vector<float> perBin = averagedAs(true), sums = averagedAs(false);
            // If both forms gave the same levels, the comparison below would answer 'm' for either
            // and the table would check nothing.
            EXPECT_NE(perBin, sums);  // the two forms must be told apart
            if (got == perBin) return 'm';
            if (got == sums) return 's';
            return '?';
        };
        auto held = [](const TSpectralData* s) {
            for (unsigned b = 0; b < s->m_NumBands; ++b)
                if (s->m_pPeakHold[b].Value != -999.0f) return true;
            return false;
        };
        EXPECT_EQ(bandsOf(C()), c.combinedBands);
        EXPECT_EQ(held(C()), c.combinedHeld);
        if (H()) {
            EXPECT_EQ(bandsOf(H()), c.coherenceBands);
            EXPECT_EQ(held(H()), c.coherenceHeld);
        }
    }
}

TEST_F(ChainTest, SoundLevelMeterCountsFollowTheBlockTimeAndVectorModesRestoreTheBlockCount) {
    // Blocks 0.1 s apart at Fast give 1.8 blocks in both channels, whatever the mode uses.
    // The vector-averaged transfer and coherence modes then set the channels they average as
    // reference back to the block count of the settings.
    struct Case {
        int mode;
        uint16_t averageType;
        float left, right;
    };
    // With the vector type, modes 8 and 9 both set only the right channel back to 8, although the
    // left one is the denominator in mode 9. Modes 10 to 12 set back both. With the other type
    // shown, the count from the block time stays at 1.8.
    const Case cases[] = {{0, 0, 1.8f, 1.8f},  {8, 0, 1.8f, 1.8f},  {8, 2, 1.8f, 8.0f},  {9, 2, 1.8f, 8.0f},
                          {10, 2, 8.0f, 8.0f}, {11, 2, 8.0f, 8.0f}, {12, 2, 8.0f, 8.0f}, {12, 0, 1.8f, 1.8f}};
    std::mt19937 rng(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", type " << c.averageType);
        Configure(c.mode, 2);
        fft.AverageMode = 1;
        fft.AverageSpeed = 1;
        fft.AverageType = c.averageType;
        fft.AverageBlocks = 8;
        Build();
        Feed(L(), Noise(256, rng));
        Feed(R(), Noise(256, rng));
        ASSERT_TRUE(Compute(0.1f));
        EXPECT_FLOAT_EQ(L()->m_LastTime, 0.1f);
        EXPECT_FLOAT_EQ(R()->m_LastTime, 0.1f);
        EXPECT_FLOAT_EQ(L()->m_AverageBlocks, c.left);
        EXPECT_FLOAT_EQ(R()->m_AverageBlocks, c.right);
    }
}

TEST(ChainBlockCount, AFileRunsBlocksEndBeforeItsLastFrame) {
    // A block counts if its end lies before the length. For 12289 frames the ends 8192 and 12288
    // both do, giving 2; for 12288 the second does not. From 4096 in 480000 frames, 467712 ÷ 4096
    // is about 114.2, rounded up to 115. A position past the end and an advance of 0 give 0,
    // without wrapping round or dividing by zero.
    const struct Case {
        uint64_t position, length, blockFrames, advance, blocks;
    } cases[] = {
        {0, 8192, 8192, 4096, 0},  // a block that would end on the last frame is not read
        {0, 8193, 8192, 4096, 1},        {0, 12288, 8192, 4096, 1},    {0, 12289, 8192, 4096, 2},
        {4096, 480000, 8192, 4096, 115}, {0, 480000, 8192, 4096, 116}, {500000, 480000, 8192, 4096, 0},
        {0, 4000, 8192, 4096, 0},        {0, 20000, 8192, 0, 0},       {0, 20000, 8192, 1, 20000 - 8192},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TProcessingChain::BlocksBeforeFileEnd(c.position, c.length, c.blockFrames, c.advance), c.blocks)
            << c.position << " " << c.length << " " << c.blockFrames << " " << c.advance;
}

TEST_F(ChainTest, MonoComputesOnlyTheModesOfOneChannel) {
    std::mt19937 rng(8);
    for (int mode = 0; mode <= 14; ++mode) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        Configure(mode, 1);
        Build();
        const std::vector<float> block = Noise(256, rng);
        Feed(L(), block);
        // Three outcomes are told apart: modes 0 and 2 run on the left channel, modes 1 and 3 to
        // 13 need a second channel and return false, and mode 14 returns true without doing
        // anything.
        const bool expected = mode == 0 || mode == 2 || mode > 13;
        EXPECT_EQ(Compute(), expected);
        // A mode that cannot run leaves even the objects it has untouched.
        const bool transformed = std::memcmp(L()->m_pWork, block.data(), block.size() * sizeof(float)) != 0;
        // The transform works in place, so a work buffer that still equals the fed block shows
        // that neither window nor transform has run.
        EXPECT_EQ(transformed, mode == 0 || mode == 2);
        EXPECT_EQ(L()->m_AverageCount, (mode == 0 || mode == 2) ? 1 : 0);
    }
}

TEST_F(ChainTest, AMissingObjectStopsTheModeBeforeItTouchesAny) {
    struct Case {
        int mode;
        char missing;  // which argument is passed as null
    };
    // Mode 10 also fails without the combined object, though it never writes to it: the mode asks
    // for the whole set it was built with, not just for what it uses.
    const Case cases[] = {{0, 'l'},  {1, 'r'},  {3, 'c'},  {4, 'r'},  {6, 'c'},  {8, 'c'},  {9, 'l'},
                          {10, 'h'}, {10, 'c'}, {11, 'c'}, {11, 'h'}, {12, 'c'}, {12, 'r'}, {13, 'c'}};
    std::mt19937 rng(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " without " << c.missing);
        Configure(c.mode, 2);
        Build();
        const std::vector<float> left = Noise(256, rng), right = Noise(256, rng);
        Feed(L(), left);
        Feed(R(), right);
        TSpectralData* args[4] = {L(), R(), C(), H()};
        // The letter's place in "lrch" is the index of the argument, so the string and the order
        // of the array must stay the same.
        args[std::string("lrch").find(c.missing)] = nullptr;
        // Only the argument is null; the chain still owns all its objects. That is why they can be
        // read afterwards to show that the check came before the first transform, and not halfway
        // through.
        EXPECT_FALSE(chain.Compute(fft.ChannelProcessing, {args[0], args[1], args[2], args[3]}, 1.0f));
        EXPECT_EQ(std::memcmp(L()->m_pWork, left.data(), left.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(R()->m_pWork, right.data(), right.size() * sizeof(float)), 0);
        for (const TSpectralData* s : {L(), R(), C(), H()}) {
            if (!s) continue;
            EXPECT_EQ(s->m_AverageCount, 0);
            EXPECT_FALSE(s->m_bComplexResult);
        }
    }
    // Without the right chain the both-channels mode still shows the left one.
    Configure(2, 2);
    Build();
    Feed(L(), Noise(256, rng));
    EXPECT_TRUE(chain.Compute(fft.ChannelProcessing, {L(), nullptr, nullptr, nullptr}, 1.0f));
    EXPECT_EQ(L()->m_AverageCount, 1);
    EXPECT_EQ(R()->m_AverageCount, 0);
}

}  // namespace

namespace {

// With a clock that stands still, results that depend on the time, such as held peaks, cannot
// differ because two objects were updated at slightly different moments.
uint64_t FixedClock() { return 5000; }

// Every result of `s` (averages, work buffer, peak bin, totals, held values) has the bits of
// the one in `kept`.
void ExpectSameResults(const TSpectralData* s, const TSpectralData* kept, const std::string& where) {
    // Both must be null or neither, so a mode's absent coherence object passes while one that only
    // a single chain has is an error.
    ASSERT_EQ(s == nullptr, kept == nullptr) << where;
    if (!s) return;
    // Comparing the bits is stricter than comparing floats: it tells +0 from −0, and it accepts
    // two equal NaN patterns, which a float comparison would report as different.
    auto bits = [](float x) {
        uint32_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    ASSERT_EQ(s->m_AverageCount, kept->m_AverageCount) << where;
    ASSERT_EQ(s->m_PeakBin, kept->m_PeakBin) << where;
    ASSERT_EQ(bits(s->m_TotalPower), bits(kept->m_TotalPower)) << where;
    for (unsigned k = 0; k < s->m_NumBins; ++k) {
        ASSERT_EQ(bits(s->m_pAvgPower[k]), bits(kept->m_pAvgPower[k])) << where << ", power " << k;
        ASSERT_EQ(bits(s->GetValue(k, false)), bits(kept->GetValue(k, false))) << where << ", value " << k;
        for (unsigned part = 0; part < 2; ++part)
            ASSERT_EQ(bits(s->m_pAvgComplex[2 * k + part]), bits(kept->m_pAvgComplex[2 * k + part]))
                << where << ", complex " << k;
        if (s->m_pPeakHold) {
            ASSERT_EQ(bits(s->m_pPeakHold[k].Value), bits(kept->m_pPeakHold[k].Value)) << where << ", held " << k;
        }
    }
    for (unsigned k = 0; k < s->m_FftSize; ++k)
        ASSERT_EQ(bits(s->m_pWork[k]), bits(kept->m_pWork[k])) << where << ", work " << k;
}

}  // namespace

TEST_F(ChainTest, TransferAndCoherenceModesGiveTheBitsOfTheirStepsOneAfterAnother) {
    // Each two-channel transfer and coherence mode under every averaging type, block after
    // block, against a second chain whose objects take the mode's steps one after another:
    // the channels' reference averages, the cross spectrum into each result, the coherence and
    // the transfer magnitude, the peak hold.
    struct Averaging {
        unsigned short type, mode;
        int blocks;
    };
    // Ten blocks take the linear ring of 4 round twice, while the one asked for 100000 never
    // fills. The rows with averaging mode 1 let the block time set the count, so the steps below
    // must update it as the chain does.
    const Averaging averagings[] = {{0, 0, 8}, {1, 0, 4}, {2, 0, 4}, {1, 0, 100000}, {0, 1, 10}, {1, 1, 3}};
    std::mt19937 rng(52);
    for (int mode = 8; mode <= 12; ++mode) {
        for (const Averaging& averaging : averagings) {
            for (int size : {64, 256}) {
                SCOPED_TRACE(::testing::Message()
                             << "mode " << mode << ", type " << averaging.type << ", mode " << averaging.mode << ", "
                             << averaging.blocks << " blocks, " << size << " points");
                Configure(mode, 2, size);
                fft.SmoothingWindow = fft.SmoothingWindowR = 4;
                fft.AverageType = averaging.type;
                fft.AverageMode = averaging.mode;
                fft.AverageBlocks = averaging.blocks;
                Build();
                // The second chain is built from the same settings in every round, so both start
                // from empty averages and the windows it applies have the same tables.
                TProcessingChain steps;
                steps.Build(fft, scaling, calibration, peakHold);
                // Both rows list the objects in the same order, left, right, combined, coherence,
                // because they are compared by index. In modes 8 and 9 the last entry is null in
                // both.
                TSpectralData* objects[2][4] = {
                    {L(), R(), C(), H()}, {steps.Spectrum(0), steps.Spectrum(1), steps.Combined(), steps.Coherence()}};
                for (auto& set : objects)
                    for (TSpectralData* s : set)
                        if (s) {
                            s->SetClock(FixedClock);
                            s->SetPeakHoldMode(4);
                        }
                TSpectralData *left = objects[1][0], *right = objects[1][1], *combined = objects[1][2],
                              *coherence = objects[1][3];
                const bool leftOverRight = mode == 8 || mode == 11;
                TSpectralData* num = leftOverRight ? left : right;
                TSpectralData* den = leftOverRight ? right : left;
                // With this value the averaging does not form the dB values itself. The step after
                // it then has to, which is why each call that computes a ratio or a coherence is
                // followed by UpdateAveragedDb when it returns false.
                const auto replaced = TSpectralData::AveragedDb::LeftToCaller;
                for (int block = 0; block < 10; ++block) {
                    const float t = 1.0f + 0.05f * float(block);
                    const std::vector<float> a = Noise(size_t(size), rng), b = Noise(size_t(size), rng);
                    Feed(L(), a);
                    Feed(R(), b);
                    Feed(left, a);
                    Feed(right, b);
                    ASSERT_TRUE(Compute(t));

                    // The count that follows from the block time has to be in place before any
                    // average of this block, and the transforms must be done before a cross
                    // spectrum reads the work buffers.
                    left->UpdateSlmAverageCount(t);
                    right->UpdateSlmAverageCount(t);
                    left->ComputeWindowedSpectrum(*steps.Window(0));
                    right->ComputeWindowedSpectrum(*steps.Window(1));
                    const bool vector = averaging.type == 2;
                    auto reaverage = [&](TSpectralData* s) {
                        s->SetAveraging(fft.AverageSpeed, unsigned(fft.AverageBlocks));
                    };
                    if (mode == 8 || mode == 9) {
                        combined->AverageCrossSpectrum(num->m_pWork, den->m_pWork, false, replaced);
                        // Under vector averaging only the right channel takes the settings again,
                        // in mode 9 as well as in mode 8. Setting the left one too would give it
                        // another block count than the chain has when the time sets the count.
                        if (vector) reaverage(right);
                        left->AverageReference();
                        right->AverageReference();
                        if (!combined->ComputeTransferMagnitude(den->m_pAvgPower)) combined->UpdateAveragedDb();
                        combined->UpdatePeakHold();
                    } else if (mode == 10) {
                        // The cross spectrum is averaged with band means here, and always as left
                        // against right, since this mode has no numerator to choose.
                        coherence->AverageCrossSpectrum(left->m_pWork, right->m_pWork, true, replaced);
                        if (vector) {
                            reaverage(left);
                            reaverage(right);
                        }
                        left->AverageReference();
                        right->AverageReference();
                        if (!coherence->ComputeCoherence(left->m_pAvgPower, right->m_pAvgPower))
                            coherence->UpdateAveragedDb();
                        coherence->UpdatePeakHold();
                    } else {
                        // In modes 11 and 12 the channels come first, the right one before the
                        // left, and the cross spectrum follows; in modes 8 to 10 it is the other
                        // way round. Coherence and transfer magnitude divide by the channels'
                        // averages, so they must come after both.
                        if (vector) {
                            reaverage(left);
                            reaverage(right);
                        }
                        right->AverageReference();
                        left->AverageReference();
                        // One pass fills both results from a single cross spectrum. The two flags
                        // belong to the coherence and the combined object in that order: band sums
                        // for the first, band means for the second.
                        coherence->AverageCrossSpectrumWith(*combined, num->m_pWork, den->m_pWork, false, true,
                                                            replaced);
                        if (!coherence->ComputeCoherence(num->m_pAvgPower, den->m_pAvgPower))
                            coherence->UpdateAveragedDb();
                        if (!combined->ComputeTransferMagnitude(den->m_pAvgPower)) combined->UpdateAveragedDb();
                        // Only the combined object updates its held peaks. Those of the coherence
                        // stay at their start although its peak hold is switched on, and the
                        // comparison expects the same of the chain.
                        combined->UpdatePeakHold();
                    }
                    for (int o = 0; o < 4; ++o)
                        ExpectSameResults(objects[0][o], objects[1][o],
                                          "block " + std::to_string(block) + ", object " + std::to_string(o));
                    // A fatal check inside the helper ends only the helper. Without this return,
                    // one difference would be reported again for every later block and every
                    // remaining case.
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}
