// The overlay commands that act through the spectrum views: legends written into the overlay
// files, the composite C1's settings and rebuild, and overlays shown along each route.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/DdeCommandFixture.h"
#include "plots/OverlaySlots.h"
#include "plots/TOverlayData.h"
#include "support/FrameRecordsAccess.h"

namespace {

// Each test sends commands through Execute and then checks their effect, either by parsing the
// overlay files again from disk or by looking at the frame's records.
class DdeOverlayRoutesTest : public DdeCommandFixture {
protected:
    // The base fixture is set up before its Folder is asked for a path. The directory has to exist
    // before WriteOverlay runs, because an ofstream creates a file but not its folder.
    void SetUp() override {
        DdeCommandFixture::SetUp();
        folder = Folder(kOverlayFolder);
        std::filesystem::create_directories(folder);
    }
    // The name goes on a first line after a semicolon, followed by three tab-separated points.
    // Opening the stream truncates, so an earlier file of the same slot is replaced.
    void WriteOverlay(bool left, int n, const std::string& name) {
        std::ofstream(OverlaySlotFile(folder, left, n)) << ";" << name << "\n20\t-3\n1000\t0\n20000\t3\n";
    }
    // Builds a new TOverlayData from the slot's file on every call, so a legend is compared as
    // written to disk and not as some view holds it.
    std::string NameOf(bool left, int n) const {
        return TOverlayData(0.0f, OverlaySlotFile(folder, left, n), 0, true, false).Name();
    }
    std::string folder;
};

TEST_F(DdeOverlayRoutesTest, LegendsGoIntoTheFilesTheFormNames) {
    WriteOverlay(true, 2, "Old left");
    WriteOverlay(false, 2, "Old right");
    EXPECT_EQ(Execute("[Set Overlay Legend 2 My Curve]"), kAck);
    // A legend is one word: "My Curve" leaves "My". The form without a side writes both files of
    // the number.
    EXPECT_EQ(NameOf(true, 2), "My");
    EXPECT_EQ(NameOf(false, 2), "My");
    EXPECT_EQ(Execute("[Set Left Overlay Legend 2 Lft]"), kAck);
    EXPECT_EQ(NameOf(true, 2), "Lft");
    EXPECT_EQ(NameOf(false, 2), "My");
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 0;
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 1;  // the right channel alone: its curve is the L file
    EXPECT_EQ(Execute("[Set Right Overlay Legend 2 Solo]"), kAck);
    EXPECT_EQ(NameOf(true, 2), "Solo");
    // A file that cannot be read is not made.
    EXPECT_EQ(Execute("[Set Overlay Legend 5 Ghost]"), kAck);
    // The command was still acknowledged, although there was no file 5 to rewrite.
    EXPECT_FALSE(std::filesystem::exists(OverlaySlotFile(folder, true, 5)));
}

TEST_F(DdeOverlayRoutesTest, CompositeSettingsAreReadAsAverageOrDifference) {
    struct Case {
        const char* text;
        int type;
        std::vector<int> included;  // overlays 1 to 13
        int first, second;
    };
    // AVG takes flags, and those left out count as 0. SUB takes two overlay numbers, stored from
    // 0: "4 9" gives 3 and 5, as 9 is held to 6. A missing second number gives index 1, and lower
    // case works too.
    const Case cases[] = {
        {"[Setup Composite Overlay AVG 1 0 1 0 0 0]", 0, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1},
        {"[Setup Composite Overlay AVG 1 1]", 0, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1},
        {"[Setup Composite Overlay SUB 4 9]", 1, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 5},
        {"[Setup Composite Overlay sub 0]", 1, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (SpectrumPlotSettings& o : RecordsOf(*frame).m_SpectrumOpts)
            for (CompositeOverlaySettings* r : {&o.Composite1, &o.Composite2}) {
                *r = CompositeOverlaySettings{};
                // Starting every flag at 1 makes each expected 0 a change the command itself must
                // have made.
                for (uint8_t& f : r->Include) f = 1;
            }
        EXPECT_EQ(Execute(c.text), kAck);
        for (const CompositeOverlaySettings* r :
             {&RecordsOf(*frame).m_SpectrumOpts[0].Composite1, &RecordsOf(*frame).m_SpectrumOpts[0].Composite2,
              &RecordsOf(*frame).m_SpectrumOpts[1].Composite1}) {
            EXPECT_EQ(r->CompositeType, c.type);
            for (int n = 0; n < 13; ++n) EXPECT_EQ(r->Include[n], c.included[n]) << n;
            EXPECT_EQ(r->Include[13], 1);  // C2's own flag stays
            EXPECT_EQ(r->FirstIndex, c.first);
            EXPECT_EQ(r->SecondIndex, c.second);
        }
        EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].Composite2.Include[0], 1);  // untouched
    }
}

TEST_F(DdeOverlayRoutesTest, ShowAndHideFollowTheRouteToOpenViewsOnly) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 2;
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 0;
    // The format and routing are applied before the view opens, so that it opens as one view for
    // both channels.
    frame->ApplySettings();
    WriteOverlay(false, 4, "four");
    frame->OpenSpectrumView(0);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    EXPECT_EQ(Execute("[Show Right Overlay 4]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].Overlays2[3].Shown, 1);  // pane 2 of the one view
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].Overlays1[3].Shown, 0);
    EXPECT_EQ(Execute("[Hide Right Overlay 4]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].Overlays2[3].Shown, 0);
    // Overlay numbers outside 1 to 14 are acknowledged all the same, whereas marker numbers out of
    // range are answered with 0.
    for (const char* nothing : {"[Show Overlay 15]", "[Show Overlay 0]", "[Hide Left Overlay 99]"}) {
        SCOPED_TRACE(nothing);
        EXPECT_EQ(Execute(nothing), kAck);
    }
}

}  // namespace
