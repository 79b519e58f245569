// The scaling, compensation and trigger commands through the frame's command language: the plain,
// Left and Right forms over independent and shared channels, which values change nothing and
// which settings are applied, the microphone compensation loaded at once or only later, and the
// trigger's clamped threshold.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/DdeCommandFixture.h"
#include "support/FrameRecordsAccess.h"

namespace {

// Each test writes known values straight into the frame's records, sends command texts through
// Execute and reads the records back. Every command here is answered kAck, even one whose value is
// not taken, so the answer alone proves little: the fields, Applied() and the loaded tables
// decide. Left() and Right() are entries 0 and 1 of the scaling records that the commands write.
// The tests start in stereo, and Stereo() applies the settings itself, so a test that watches for
// an application must clear the log after calling it.
class DdeScalingCommandsTest : public DdeCommandFixture {
protected:
    // The base fixture goes first, since Stereo() works on its frame.
    void SetUp() override {
        DdeCommandFixture::SetUp();
        Stereo(true);
    }
    // Channel count and ChannelProcessing change together, 2 and 2 for stereo, 1 and 0 for mono,
    // and are applied at once, so the next command meets a frame already in that layout.
    void Stereo(bool stereo) {
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, stereo ? 2 : 1, 2, false);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = stereo ? 2 : 0;
        frame->ApplySettings();
    }
    ScalingSettings& Left() { return RecordsOf(*frame).m_Scaling[0]; }
    ScalingSettings& Right() { return RecordsOf(*frame).m_Scaling[1]; }
};

TEST_F(DdeScalingCommandsTest, ScalingFormsSetTheirChannelsAndApplyAsTheyShould) {
    struct Case {
        const char* text;
        bool independent;
        bool stereo;
        // A pointer to member lets one loop set and check whichever setting the row's command is
        // about; it takes uint16_t fields only.
        uint16_t ScalingSettings::*field;
        uint16_t startLeft, startRight;
        uint16_t left, right;
        bool applied;
    };
    using S = ScalingSettings;
    // While the channels are shared, a Left or Right form writes both: Left Log turns 0, 0 into 1,
    // 1, but into 1, 0 when independent. The shared Left form goes by the left value alone: from
    // 1, 0 it finds Log already set, so the right stays 0 and nothing is applied. Octave 4 is not
    // taken and applies nothing, whereas weighting "a", "Flat " with its trailing blank and PSD
    // type "x" leave the values as they were yet still apply. In mono, these Right forms store
    // their value without applying it.
    const Case cases[] = {
        {"[Set Amplitude Scaling Type LOG]", false, true, &S::AmpScaleType, 0, 0, 1, 1, true},
        {"[Set Amplitude Scaling Type dB]", false, true, &S::AmpScaleType, 1, 1, 0, 0, true},
        {"[Set Amplitude Scaling Type logmag]", true, true, &S::AmpScaleType, 0, 1, 2, 2, true},
        {"[Set Amplitude Scaling Type Log]", false, true, &S::AmpScaleType, 1, 1, 1, 1, false},  // already so
        {"[Set Left Amplitude Scaling Type Log]", false, true, &S::AmpScaleType, 0, 0, 1, 1, true},
        {"[Set Left Amplitude Scaling Type Log]", true, true, &S::AmpScaleType, 0, 0, 1, 0, true},
        {"[Set Left Amplitude Scaling Type Log]", false, true, &S::AmpScaleType, 1, 0, 1, 0, false},
        {"[Set Right Amplitude Scaling Type Log]", true, true, &S::AmpScaleType, 0, 0, 0, 1, true},
        {"[Set Right Frequency Scaling Type Octave]", false, false, &S::FreqScaleType, 0, 0, 2, 2, false},  // mono
        {"[Set Right Frequency Scaling Type Octave]", false, true, &S::FreqScaleType, 0, 0, 2, 2, true},
        {"[Set Frequency Scaling Type Log]", false, true, &S::FreqScaleType, 0, 0, 1, 1, true},
        {"[Set Left Frequency Scaling Type Bark]", true, true, &S::FreqScaleType, 2, 2, 0, 2, true},
        {"[Set Octave 4]", false, true, &S::OctaveNumber, 3, 3, 3, 3, false},
        {"[Set Octave 24]", false, true, &S::OctaveNumber, 3, 3, 24, 24, true},
        {"[Set Left Octave 96]", true, true, &S::OctaveNumber, 3, 3, 96, 3, true},
        {"[Set Right Octave 1]", false, true, &S::OctaveNumber, 3, 3, 1, 1, true},
        {"[Set Spectrum Weighting a]", false, true, &S::StandardWeighting, 2, 2, 2, 2, true},
        {"[Set Spectrum Weighting A]", false, true, &S::StandardWeighting, 0, 0, 1, 1, true},
        {"[Set Spectrum Weighting Flat ]", false, true, &S::StandardWeighting, 3, 3, 3, 3, true},
        {"[Set Spectrum Weighting C]", true, true, &S::StandardWeighting, 0, 2, 3, 3, true},
        {"[Set Left Spectrum Weighting B]", true, true, &S::StandardWeighting, 0, 0, 2, 0, true},
        {"[Set Right Spectrum Weighting B]", false, false, &S::StandardWeighting, 0, 0, 2, 2, false},
        {"[Set Total Power Weighting C]", false, true, &S::TotalPowerWeighting, 0, 0, 3, 3, true},
        {"[Set Right Total Power Weighting A]", true, true, &S::TotalPowerWeighting, 0, 0, 0, 1, true},
        {"[Set PSD Type 1]", false, true, &S::SpectralDensityType, 0, 0, 1, 1, true},
        {"[Set PSD Type x]", false, true, &S::SpectralDensityType, 1, 1, 1, 1, true},
        {"[Set Left PSD Type 0]", false, true, &S::SpectralDensityType, 1, 1, 0, 0, true},
        {"[Set Right PSD Type 1]", true, true, &S::SpectralDensityType, 0, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.independent ? " independent" : "") + (c.stereo ? "" : " mono"));
        // Set ahead of Stereo(), so that its ApplySettings() already sees the row's flag.
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = c.independent;
        Stereo(c.stereo);
        // The rows share one frame, so both channels are reset each time; otherwise a value left
        // by an earlier row could pass for this command's result.
        Left().*c.field = c.startLeft;
        Right().*c.field = c.startRight;
        // Cleared only now because Stereo() has just applied the settings; Applied() is to report
        // the command's own application.
        log.Clear();
        EXPECT_EQ(Execute(c.text), kAck);
        EXPECT_EQ(Left().*c.field, c.left);
        EXPECT_EQ(Right().*c.field, c.right);
        EXPECT_EQ(Applied(), c.applied);
    }
}

TEST_F(DdeScalingCommandsTest, SpectralDensitySwitchesAndTheRightOnAppliesInMonoToo) {
    // The two mono rows both store the flag in both channels, but only switching on applies the
    // settings.
    const struct {
        const char* text;
        bool stereo;
        uint8_t left, right;
        bool applied;
    } cases[] = {{"[Enable PSD]", true, 1, 1, true},
                 {"[Disable Left PSD]", true, 0, 0, true},
                 {"[Enable Right PSD]", false, 1, 1, true},
                 {"[Disable Right PSD]", false, 0, 0, false},
                 {"[Disable Right PSD]", true, 0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Stereo(c.stereo);
        // The opposite of the expected flag, so a command that does nothing fails; the left value
        // serves for both because each row expects equal flags.
        const uint8_t start = c.left ? 0 : 1;
        Left().SpectralDensityFlag = Right().SpectralDensityFlag = start;
        log.Clear();
        EXPECT_EQ(Execute(c.text), kAck);
        EXPECT_EQ(Left().SpectralDensityFlag, c.left);
        EXPECT_EQ(Right().SpectralDensityFlag, c.right);
        EXPECT_EQ(Applied(), c.applied);
    }
}

// The steps build on each other: flags, file names and loaded tables carry over, so moving a block
// or dropping an ApplySettings() changes what later expectations start from.
TEST_F(DdeScalingCommandsTest, CompensationLoadsAtOnceOnlyWhereTheCommandAppliesIt) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before any command reads it.
    std::ofstream(Folder(kMicCompFolder) + "/capsule.mic") << "20\t-1\n1000\t0\n20000\t3\n";
    // The spectrum is looked up on each call, because applying the settings builds the chain again
    // and a kept pointer could outlive its spectrum.
    const auto loaded = [&](int channel) { return RecordsOf(*frame).m_Chain.Spectrum(channel)->m_pMicComp != nullptr; };
    SetFixedText(Left().MicCompFilename, Folder(kMicCompFolder) + "/capsule.mic");
    SetFixedText(Right().MicCompFilename, Folder(kMicCompFolder) + "/capsule.mic");

    // Enabled for the next application of the settings only.
    EXPECT_EQ(Execute("[Enable Mic Compensation]"), kAck);
    EXPECT_EQ(Left().MicCompEnable, 1);
    EXPECT_EQ(Right().MicCompEnable, 1);
    EXPECT_FALSE(loaded(0));
    EXPECT_FALSE(loaded(1));
    frame->ApplySettings();
    EXPECT_TRUE(loaded(0) && loaded(1));

    // Switched off, the spectra keep their table until the chain is built again.
    EXPECT_EQ(Execute("[Disable Mic Compensation]"), kAck);
    EXPECT_EQ(Left().MicCompEnable, 0);
    EXPECT_TRUE(loaded(0) && loaded(1));
    frame->ApplySettings();
    EXPECT_FALSE(loaded(0) || loaded(1));

    // At once.
    EXPECT_EQ(Execute("[MicCompensation Enable]"), kAck);
    EXPECT_TRUE(loaded(0) && loaded(1));
    EXPECT_EQ(Execute("[MicCompensation Disable]"), kAck);
    // Drops both tables, so that the one-channel command below starts with neither loaded.
    frame->ApplySettings();

    // One channel, and the other's flag with it unless independent.
    EXPECT_EQ(Execute("[Enable Left Mic Compensation]"), kAck);
    EXPECT_EQ(Right().MicCompEnable, 1);
    // Both flags are 1 by now, but only the side named in the command gets its table at once.
    EXPECT_TRUE(loaded(0));
    EXPECT_FALSE(loaded(1));
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    EXPECT_EQ(Execute("[Disable Right Mic Compensation]"), kAck);
    EXPECT_EQ(Left().MicCompEnable, 1);
    EXPECT_EQ(Right().MicCompEnable, 0);

    // A file named: joined to the compensation folder, enabled and loaded.
    std::ofstream(Folder(kMicCompFolder) + "/flat.mic") << "20\t0\n1000\t0\n20000\t0\n";
    // With the right flag at 0 this leaves channel 1 without a table, so the one found there below
    // comes from the file command.
    frame->ApplySettings();
    EXPECT_EQ(Execute("[Set Right Mic Compensation File flat.mic]"), kAck);
    EXPECT_STREQ(Right().MicCompFilename, (Folder(kMicCompFolder) + "/flat.mic").c_str());
    EXPECT_EQ(Right().MicCompEnable, 1);
    EXPECT_TRUE(loaded(1));
    // An underscore after "File" separates the name just as a blank does and is not part of it.
    EXPECT_EQ(Execute("[Set Left Mic Compensation File_flat.mic]"), kAck);
    EXPECT_STREQ(Left().MicCompFilename, (Folder(kMicCompFolder) + "/flat.mic").c_str());
    // An absolute path is stored as given, not joined to the folder, and the form without a side
    // sets both channels although they are still independent.
    EXPECT_EQ(Execute("[Set Mic Compensation File /nowhere/none.mic]"), kAck);
    EXPECT_STREQ(Left().MicCompFilename, "/nowhere/none.mic");
    EXPECT_STREQ(Right().MicCompFilename, "/nowhere/none.mic");
    EXPECT_FALSE(loaded(0) || loaded(1));  // the spectra said why
    EXPECT_GT(boxes.Count(), 0u);
}

TEST_F(DdeScalingCommandsTest, TriggerSwitchesAndItsThresholdIsHeldToAPercentage) {
    EXPECT_EQ(Execute("[Trigger On]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.Enable, 1);
    EXPECT_EQ(Execute("[Trigger Off]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.Enable, 0);
    // Off comes first so that the following On has to change the mode back.
    EXPECT_EQ(Execute("[Trigger ReArm Off]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.Mode, kTriggerModeRunOnce);
    EXPECT_EQ(Execute("[Trigger ReArm On]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.Mode, kTriggerModeRearm);
    // The number is cut to its whole part and held within 0 to 100: 12.7 gives 12, 250 gives 100
    // and -4 gives 0.
    const struct {
        const char* text;
        float threshold;
    } thresholds[] = {{"[Trigger Threshold 250]", 100.0f},
                      {"[Trigger Threshold 12.7]", 12.0f},
                      {"[Trigger Threshold -4]", 0.0f},
                      {"[Trigger Threshold 0]", 0.0f},
                      {"[Trigger Threshold 55]", 55.0f}};
    for (const auto& t : thresholds) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(Execute(t.text), kAck);
        EXPECT_EQ(RecordsOf(*frame).m_Trigger.Threshold, t.threshold);
    }
}

}  // namespace
