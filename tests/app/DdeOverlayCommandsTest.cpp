// The overlay and marker commands through the frame's command language: the offset of an overlay
// in the slots each form routes to, the overlay files copied in and out, and the markers of both
// channels with the numbers that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/DdeCommandFixture.h"
#include "support/FrameRecordsAccess.h"

namespace {

namespace fs = std::filesystem;

class DdeOverlayCommandsTest : public DdeCommandFixture {
protected:
    void SetUp() override {
        DdeCommandFixture::SetUp();
        fs::create_directories(Folder(kOverlayFolder));
    }
    // The offset of overlay n (1 to 14) in pane 1 or 2 of a channel's record.
    float Offset(int channel, int pane, int n) const {
        const SpectrumPlotSettings& options = RecordsOf(*frame).m_SpectrumOpts[channel];
        return (pane == 1 ? options.Overlays1 : options.Overlays2)[n - 1].OffsetDb;
    }
    void ClearOffsets() {
        for (SpectrumPlotSettings& options : RecordsOf(*frame).m_SpectrumOpts)
            for (int n = 0; n < kOverlaySlots; ++n)
                options.Overlays1[n].OffsetDb = options.Overlays2[n].OffsetDb = 7.0f;
    }
    std::string InOverlays(const std::string& name) const { return Folder(kOverlayFolder) + "/" + name; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(DdeOverlayCommandsTest, OffsetsGoToTheSlotsTheFormRoutesTo) {
    // Where each slot is {channel, pane}; every other slot keeps its 7 dB.
    struct Slot {
        int channel, pane;
    };
    struct Case {
        const char* text;
        bool independent;
        uint16_t processing;
        int overlay;
        float offset;
        std::vector<Slot> written;
    };
    const std::vector<Slot> all = {{0, 1}, {0, 2}, {1, 1}, {1, 2}};
    const Case cases[] = {
        {"[Set Overlay Offset 3 -12.5]", false, 2, 3, -12.5f, all},
        {"[Set Overlay Offset 3 250]", false, 2, 3, 0.0f, all},  // beyond 200 dB
        {"[Set Overlay Offset 3 -200]", true, 2, 3, -200.0f, all},
        {"[Set Overlay Offset 20 5]", false, 2, 14, 5.0f, all},  // a number outside 1..14 is 14
        {"[Set Overlay Offset 0 5]", false, 2, 14, 5.0f, all},
        {"[Set Left Overlay Offset 5 3]", false, 2, 5, 3.0f, {{0, 1}}},
        {"[Set Left Overlay Offset 5 3]", true, 1, 5, 3.0f, {{0, 1}}},
        {"[Set Right Overlay Offset 6 -4]", true, 2, 6, -4.0f, {{1, 1}}},
        {"[Set Right Overlay Offset 6 -4]", false, 1, 6, -4.0f, {{0, 1}}},  // the right channel alone
        // Shared scaling with both channels: the right curve is pane 2 of the left view, so that
        // is the slot written, not pane 2 of the right record, which no view draws.
        {"[Set Right Overlay Offset 6 -4]", false, 2, 6, -4.0f, {{0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.independent ? " independent" : "") + " processing " +
                     std::to_string(c.processing));
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = c.independent;
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = c.processing;
        ClearOffsets();
        const Answer answer = Command(c.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 0u);
        for (int channel = 0; channel < 2; ++channel) {
            for (int pane = 1; pane <= 2; ++pane) {
                for (int n = 1; n <= kOverlaySlots; ++n) {
                    bool named = false;
                    for (const Slot& slot : c.written) named |= slot.channel == channel && slot.pane == pane;
                    const float expected = named && n == c.overlay ? c.offset : 7.0f;
                    EXPECT_EQ(Offset(channel, pane, n), expected)
                        << "channel " << channel << " pane " << pane << " overlay " << n;
                }
            }
        }
    }
    // Fewer than two words: nothing.
    ClearOffsets();
    EXPECT_EQ(Execute("[Set Overlay Offset 3]"), kAck);
    EXPECT_EQ(Execute("[Set Right Overlay Offset]"), kAck);
    EXPECT_EQ(Offset(0, 1, 3), 7.0f);
    EXPECT_EQ(Offset(1, 1, 3), 7.0f);
}

TEST_F(DdeOverlayCommandsTest, OverlayFilesAreCopiedInAndOutByNumberHeldToSeven) {
    const std::string l7 = std::string("Kept curve\r\n20\t-3\r\n1000\t0\r\n") + std::string("\0\xff", 2);
    Write(InOverlays("L7.ovl"), l7);
    Write(InOverlays("R2.ovl"), "right two\n");
    Answer answer = Command("[Save Left Overlay File 12 keep.ovl]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 500u);
    EXPECT_EQ(Read(InOverlays("keep.ovl")), l7);  // overlay 12 is file 7, byte for byte

    // A save overwrites; a number below 1 is file 1 (absent: the target stays as it was).
    EXPECT_EQ(Execute("[Save Right Overlay File 2 keep.ovl]"), kAck);
    EXPECT_EQ(Read(InOverlays("keep.ovl")), "right two\n");
    EXPECT_EQ(Execute("[Save Right Overlay File -4 keep.ovl]"), kAck);
    EXPECT_EQ(Read(InOverlays("keep.ovl")), "right two\n");

    frame->OpenSpectrumView(0);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);  // takes the loaded file anew
    // Loading copies the named file (joined to the overlay folder, or absolute) over the slot's.
    const std::string outside = dir.File("elsewhere.ovl");
    Write(outside, "from elsewhere\n");
    EXPECT_EQ(Execute("[Load Left Overlay File 0 " + outside + "]"), kAck);
    EXPECT_EQ(Read(InOverlays("L1.ovl")), "from elsewhere\n");
    EXPECT_EQ(Execute("[Load Right Overlay File 9 keep.ovl]"), kAck);
    EXPECT_EQ(Read(InOverlays("R7.ovl")), "right two\n");

    // One word: nothing, at once; a name too long for a path: refused, nothing copied.
    answer = Command("[Save Left Overlay File 7]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 0u);
    EXPECT_EQ(Execute("[Load Left Overlay File 7 " + std::string(240, 'n') + "]"), 0u);
    EXPECT_EQ(Read(InOverlays("L7.ovl")), l7);
}

TEST_F(DdeOverlayCommandsTest, MarkersOfBothChannelsAndTheNumbersThatAreRefused) {
    frame->OpenSpectrumView(0);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);  // redrawn by each command
    for (MarkerSettings& markers : RecordsOf(*frame).m_Markers) {
        for (int m = 0; m < 8; ++m) {
            markers.MarkerFreq[m] = 1000.0f;
            markers.MarkerEnable[m] = 0;
        }
    }
    EXPECT_EQ(Execute("[Set Marker 3 2500.5]"), kAck);
    EXPECT_EQ(Execute("[Set Marker 2]"), kAck);  // a missing frequency reads as 0
    EXPECT_EQ(Execute("[Show Marker 8]"), kAck);
    EXPECT_EQ(Execute("[Show Marker 1]"), kAck);
    EXPECT_EQ(Execute("[Hide Marker 1]"), kAck);
    for (const MarkerSettings& markers : RecordsOf(*frame).m_Markers) {
        EXPECT_EQ(markers.MarkerFreq[2], 2500.5f);
        EXPECT_EQ(markers.MarkerFreq[1], 0.0f);
        EXPECT_EQ(markers.MarkerFreq[0], 1000.0f);
        EXPECT_EQ(markers.MarkerEnable[7], 1);
        EXPECT_EQ(markers.MarkerEnable[0], 0);
    }
    for (const char* refused : {"[Set Marker 9 1000]", "[Set Marker 0 1000]", "[Set Marker]", "[Show Marker 9]",
                                "[Show Marker x]", "[Hide Marker 0]", "[Hide Marker -1]"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Execute(refused), 0u);
    }
    for (const MarkerSettings& markers : RecordsOf(*frame).m_Markers) {
        EXPECT_EQ(markers.MarkerFreq[7], 1000.0f);
        EXPECT_EQ(markers.MarkerEnable[7], 1);
    }
}

}  // namespace
