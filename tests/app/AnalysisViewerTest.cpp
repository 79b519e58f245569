// The single-value viewers on a frame with its main window, offscreen: their menu commands and
// close box, the rows each channel-processing mode gives, the values read from spectra of known
// signals, the peak-hold column, the noise figure, the SINAD viewer's time reading and the
// clipboard text.
#include "support/FrameRecordsAccess.h"
#include "utilities/CAnalysisView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/ChainFixture.h"
#include "app/UtilityViewerFixture.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/IniFile.h"
#include "platform/ui/FrameWindow.h"
#include "utilities/CDataGrid.h"
#include "wavedata/TWaveFile.h"

namespace {

// Known sines are run through the frame's real processing chain, and the viewers' grid texts are
// compared with ratios worked out by hand or with the spectrum getters' own values. Tones makes a
// block, Analyse puts it into each channel's work buffer and computes the spectra, and
// UpdateUtilityWindows writes the readings that Text then fetches. Configure rebuilds the chain,
// so a viewer already open needs RefreshUtilityWindows before its rows fit the new results. A
// viewer must be open before its cells are read.
constexpr int kSize = 256;
// One bin is 48000 / 256 = 187.5 Hz wide, so a tone at bin 20 lies at 3750 Hz.
constexpr double kBinHz = 48000.0 / kSize;

// Sines at exact bins, so the Uniform window gives clean lines.
std::vector<float> Tones(const std::vector<std::pair<int, double>>& binsAndAmplitudes) {
    // The sines are added up in a block of exactly kSize samples. A whole bin number means whole
    // cycles in the block: bin 8 has a period of 32 samples and fits 8 times, so nothing leaks
    // into neighbouring bins.
    std::vector<float> x(kSize, 0.0f);
    for (int i = 0; i < kSize; ++i)
        for (const auto& [bin, amplitude] : binsAndAmplitudes)
            x[i] += float(amplitude * std::sin(2.0 * std::numbers::pi * bin * i / kSize));
    return x;
}

class AnalysisViewerTest : public UtilityViewerFixture {
protected:
    // Each test starts in mono with mode 0 and calls Configure again when it needs two channels.
    void SetUp() override {
        UtilityViewerFixture::SetUp();
        Configure(0, 1);
    }
    // Both views are set to the dB scale before the chain is built, because the expected texts are
    // levels in dB.
    void Configure(int mode, int channels) {
        ConfigureUniformChain(*frame, mode, channels, kSize);
        RecordsOf(*frame).m_Scaling[0].AmpScaleType = RecordsOf(*frame).m_Scaling[1].AmpScaleType = kAmpScaleDb;
        frame->SetupProcessingChain();
    }
    // One block per channel through the chain.
    void Analyse(const std::vector<float>& left, const std::vector<float>& right = {}) {
        // The block goes straight into the spectrum's work buffer, so it must be no longer than
        // the kSize samples the chain was configured for. In mono there is no second spectrum and
        // its copy is skipped. In stereo an empty right block means the left one again; a given
        // one must be at least as long as the left, whose size is used for both copies.
        std::memcpy(RecordsOf(*frame).m_Chain.Spectrum(0)->m_pWork, left.data(), left.size() * sizeof(float));
        if (RecordsOf(*frame).m_Chain.Spectrum(1))
            std::memcpy(RecordsOf(*frame).m_Chain.Spectrum(1)->m_pWork, (right.empty() ? left : right).data(),
                        left.size() * sizeof(float));
        // A failed assertion here leaves only this helper; the calling test is marked as failed
        // but goes on.
        ASSERT_TRUE(frame->ComputeSpectra(RecordsOf(*frame).m_Chain.Spectrum(0), RecordsOf(*frame).m_Chain.Spectrum(1),
                                          RecordsOf(*frame).m_Chain.Combined(), RecordsOf(*frame).m_Chain.Coherence(),
                                          0.1f));
    }
    // The noise figure viewer has a pointer of its own, while the others sit in an array that
    // starts at the peak frequency slot. The result is null while the viewer is closed.
    CAnalysisView* View(WindowSlot slot) const {
        return slot == kSlotNoiseFigure ? RecordsOf(*frame).m_Utilities.m_pNoiseFigureView
                                        : RecordsOf(*frame).m_Utilities.m_pAnalysisView[slot - kSlotPeakFrequency];
    }
    // The text is returned as a std::string, so comparisons go by content and a later update of
    // the grid cannot change it.
    std::string Text(WindowSlot slot, int row, int column) const { return View(slot)->Grid()->Cell(row, column)->Text; }
    bool Checked(int command) const { return frame->MainWindow()->IsMenuItemChecked(command); }
};

TEST_F(AnalysisViewerTest, EachMenuCommandOpensItsViewerWithItsTitleAndClosesIt) {
    struct Case {
        int command;
        WindowSlot slot;
        AnalysisKind kind;
        const char* title;
    };
    const Case cases[] = {
        {57813, kSlotPeakFrequency, kAnalysisPeakFrequency, "Frequency"},
        {57814, kSlotPeakAmplitude, kAnalysisPeakAmplitude, "Amplitude"},
        {57815, kSlotTotalPower, kAnalysisTotalPower, "Total Power"},
        {57816, kSlotThd, kAnalysisThd, "THD"},
        {57817, kSlotThdN, kAnalysisThdN, "THD+N"},
        {57819, kSlotImd, kAnalysisImd, "IMD"},
        {57820, kSlotSnr, kAnalysisSnr, "SNR"},
        {57821, kSlotSinad, kAnalysisSinad, "SINAD"},
        {57899, kSlotNoiseFigure, kAnalysisNoiseFigure, "NF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        frame->OnCommand(c.command);
        CAnalysisView* view = View(c.slot);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Kind(), c.kind);
        EXPECT_EQ(view->windowTitle().toStdString(), c.title);
        // The object name is the same for all kinds of viewer, so it can't tell them apart; the
        // title and the kind do.
        EXPECT_EQ(view->objectName().toStdString(), "Analysis Viewer");
        EXPECT_TRUE(view->isVisible());
        EXPECT_TRUE(Checked(c.command));
        frame->OnCommand(c.command);
        EXPECT_EQ(View(c.slot), nullptr);
        EXPECT_FALSE(Checked(c.command));
    }
}

TEST_F(AnalysisViewerTest, TheCloseBoxClosesTheViewerThroughTheFrameAndCloseAllRemembersItOpen) {
    frame->OnThd();
    View(kSlotThd)->close();
    EXPECT_NE(View(kSlotThd), nullptr);  // the frame closes it once the notice arrives
    // Closing only posts a notice, and handling the events delivers it to the frame, which then
    // drops the viewer.
    QApplication::processEvents();
    EXPECT_EQ(View(kSlotThd), nullptr);
    frame->OnThd();
    frame->OnCloseAllUtilities();
    EXPECT_EQ(View(kSlotThd), nullptr);
    // Closing everything stores the viewer as open although its pointer is already null, so the
    // stored flag and the current state differ on purpose.
    EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotThd, 0));
}

TEST_F(AnalysisViewerTest, TheNoiseFigureDirectionsTurnTheViewerRoundOrCloseIt) {
    frame->OnNoiseFigureLeftVsRight();
    ASSERT_NE(View(kSlotNoiseFigure), nullptr);
    // Polarity 6 stands for left against right and 7 for right against left. One viewer serves
    // both directions, so the number and the check mark tell which one is shown.
    EXPECT_EQ(RecordsOf(*frame).m_NoiseFigurePolarity, 6);
    frame->OnNoiseFigureRightVsLeft();  // the other direction: open, turned round
    ASSERT_NE(View(kSlotNoiseFigure), nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_NoiseFigurePolarity, 7);
    EXPECT_TRUE(Checked(57900));
    EXPECT_FALSE(Checked(57899));
    frame->OnNoiseFigureRightVsLeft();  // the same direction: closed
    EXPECT_EQ(View(kSlotNoiseFigure), nullptr);
    EXPECT_FALSE(Checked(57900));
}

TEST_F(AnalysisViewerTest, RowsFollowTheChannelResultsOfTheProcessingMode) {
    struct Case {
        int mode;
        int channels;
        int rows;
    };
    const Case cases[] = {{0, 1, 1}, {2, 2, 2}, {10, 2, 1}, {11, 2, 2}, {12, 2, 2}, {3, 2, 1}};
    // The viewer is opened once and stays open while the chain is rebuilt under it. The rows
    // follow the results and not the input channels: modes 10 and 3 take two channels but give one
    // row.
    frame->OnSnr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Configure(c.mode, c.channels);
        frame->RefreshUtilityWindows();
        EXPECT_EQ(View(kSlotSnr)->Grid()->RowCount(), c.rows);
        EXPECT_EQ(View(kSlotSnr)->Grid()->ColumnCount(), 1);
    }
}

TEST_F(AnalysisViewerTest, DistortionReadingsOfKnownSignals) {
    // A tone with a second harmonic of a tenth of its amplitude: 10 % THD.
    frame->OnThd();
    frame->OnThdN();
    // Bin 16 is twice bin 8, so the second sine is the second harmonic: 1000 / 10000 = 10 %. With
    // no other signal in the block, THD+N comes to the same figure.
    Analyse(Tones({{8, 10000.0}, {16, 1000.0}}));
    frame->UpdateUtilityWindows();
    for (WindowSlot slot : {kSlotThd, kSlotThdN}) {
        const std::string text = Text(slot, 0, 0);
        EXPECT_EQ(text.substr(text.size() - 2), " %") << text;
        // std::stod reads the leading number and ignores the unit after it.
        EXPECT_NEAR(std::stod(text), 10.0, 0.05) << text;
    }
    // The text carries the getter's value to six decimals.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%6.6f %%", RecordsOf(*frame).m_Chain.Spectrum(0)->GetThd());
    EXPECT_EQ(Text(kSlotThd, 0, 0), expected);
}

TEST_F(AnalysisViewerTest, StereoRowsShowLeftThenRight) {
    Configure(2, 2);
    frame->OnSnr();
    frame->OnThd();
    // The right harmonic is ten times weaker than the left one, 100 / 10000 = 1 %, so swapped rows
    // would be noticed.
    Analyse(Tones({{8, 10000.0}, {16, 1000.0}}), Tones({{8, 10000.0}, {16, 100.0}}));
    frame->UpdateUtilityWindows();
    EXPECT_NEAR(std::stod(Text(kSlotThd, 0, 0)), 10.0, 0.05);
    EXPECT_NEAR(std::stod(Text(kSlotThd, 1, 0)), 1.0, 0.05);
    char snr[2][64];
    // The SNR is not worked out by hand: the expected text is the getter's value in the viewer's
    // format, which checks the row order and the two decimals.
    for (int c = 0; c < 2; ++c)
        std::snprintf(snr[c], sizeof snr[c], "%6.2f dB", RecordsOf(*frame).m_Chain.Spectrum(c)->GetSnr());
    EXPECT_EQ(Text(kSlotSnr, 0, 0), snr[0]);
    EXPECT_EQ(Text(kSlotSnr, 1, 0), snr[1]);
}

TEST_F(AnalysisViewerTest, PeakFrequencyAndAmplitudeOfATone) {
    // Peak hold is turned off for both views, which leaves two columns, the value and its unit.
    RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = RecordsOf(*frame).m_SpectrumOpts[1].PeakHold = 0;
    frame->OnPeakFrequency();
    frame->OnPeakAmplitude();
    Analyse(Tones({{20, 10000.0}}));
    frame->UpdateUtilityWindows();
    EXPECT_EQ(View(kSlotPeakFrequency)->Grid()->ColumnCount(), 2);
    // The expected frequency is 20 * 187.5 = 3750 Hz, and the reading may be off by half a bin,
    // 93.75 Hz.
    EXPECT_NEAR(std::stod(Text(kSlotPeakFrequency, 0, 0)), 20 * kBinHz, 0.5 * kBinHz);
    EXPECT_EQ(Text(kSlotPeakFrequency, 0, 1), "Hz");
    float level = 0.0f;
    TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(0);
    // The same search over the spectrum's full bin range gives the level that the amplitude viewer
    // should show.
    s->FindNthPeak(s->GetFirstBin(), s->GetLastBin(), nullptr, &level, 0);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%0.2f", level);
    EXPECT_EQ(Text(kSlotPeakAmplitude, 0, 0), expected);
    EXPECT_EQ(Text(kSlotPeakAmplitude, 0, 1), s->GetUnitsLabel(true));
}

TEST_F(AnalysisViewerTest, PeakHoldOfTheFirstViewGivesBothStereoRowsAHeldColumn) {
    Configure(2, 2);
    // Only the first view holds its peaks. Until scaling is made independent that setting counts
    // for both channels, so the right row gets a held value too. The three columns are live value,
    // held value and unit.
    RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = 4;
    RecordsOf(*frame).m_SpectrumOpts[1].PeakHold = 0;
    RecordsOf(*frame).m_SpectrumOpts[0].LineColor = 0x0000FF;
    RecordsOf(*frame).m_SpectrumOpts[0].PeakColor = 0x00FF00;
    frame->OnPeakFrequency();
    EXPECT_EQ(View(kSlotPeakFrequency)->Grid()->ColumnCount(), 3);
    // The live column takes the view's line colour and the held column its peak colour.
    EXPECT_EQ(View(kSlotPeakFrequency)->Grid()->Cell(0, 0)->TextColour, 0x0000FFu);
    EXPECT_EQ(View(kSlotPeakFrequency)->Grid()->Cell(0, 1)->TextColour, 0x00FF00u);
    Analyse(Tones({{20, 10000.0}}), Tones({{30, 10000.0}}));
    frame->UpdateUtilityWindows();
    for (int row = 0; row < 2; ++row) {
        EXPECT_NE(Text(kSlotPeakFrequency, row, 1), "Off") << row;
        EXPECT_EQ(Text(kSlotPeakFrequency, row, 2), "Hz") << row;
    }
    // With independent scaling the second view's own setting rules the right channel's row.
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    frame->RefreshUtilityWindows();
    // The held column stays because the left row still needs it; the right row fills it with
    // "Off", as its own view has no peak hold.
    EXPECT_EQ(View(kSlotPeakFrequency)->Grid()->ColumnCount(), 3);
    EXPECT_EQ(Text(kSlotPeakFrequency, 1, 1), "Off");
}

TEST_F(AnalysisViewerTest, NoiseFigureNeedsTwoChannels) {
    frame->OnNoiseFigureLeftVsRight();
    EXPECT_EQ(Text(kSlotNoiseFigure, 0, 0), "N/A - Stereo Required");
    // This second call closes the viewer, so that the one opened after Configure starts with two
    // channels.
    frame->OnNoiseFigureLeftVsRight();
    Configure(2, 2);
    frame->OnNoiseFigureLeftVsRight();
    // The second tone lies 40 dB below the first on the left and 20 dB below it on the right, so
    // the two channels do not carry the same signal.
    Analyse(Tones({{8, 10000.0}, {40, 100.0}}), Tones({{8, 10000.0}, {40, 1000.0}}));
    frame->UpdateUtilityWindows();
    const float nf = RecordsOf(*frame).m_Chain.Spectrum(0)->GetSnr() - RecordsOf(*frame).m_Chain.Spectrum(1)->GetSnr();
    EXPECT_FLOAT_EQ(frame->GetNoiseFigure(), nf);
    // The text is rounded, hence the tolerance of 0.01, while the frame's own value is compared as
    // a float.
    EXPECT_NEAR(std::stod(Text(kSlotNoiseFigure, 0, 0)), nf, 0.01);
    RecordsOf(*frame).m_NoiseFigurePolarity = 7;
    // Turning the polarity round only changes the sign, so the same spectra serve and no new block
    // is needed.
    EXPECT_FLOAT_EQ(frame->GetNoiseFigure(), -nf);
    EXPECT_EQ(View(kSlotNoiseFigure)->Grid()->RowCount(), 1);
    EXPECT_EQ(View(kSlotNoiseFigure)->Grid()->ColumnCount(), 1);
}

TEST_F(AnalysisViewerTest, SinadViewerCanShowTheFileTimeWithItsOffset) {
    platform::IniFile ini(RecordsOf(*frame).m_ProgramIniPath);
    // Both settings are in the program's ini file before the viewer is opened, since they decide
    // its title and its rows.
    ASSERT_TRUE(ini.WriteString("Special", "DisplayTimeInsteadOfSINAD", "1"));
    ASSERT_TRUE(ini.WriteString("Special", "DisplayTimeOffset", "10.5"));
    Configure(2, 2);
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    wave = new TWaveFile(48000 * 3, TWaveFormat(48000, 2, 2), dir.Path().string());
    // Position 96000 at 48000 samples per second is 2 s, and the offset of 10.5 makes 12.5, shown
    // with six decimals.
    wave->Seek(96000);
    RecordsOf(*frame).m_pWaveFile = wave;
    frame->OnSinad();
    EXPECT_EQ(View(kSlotSinad)->windowTitle().toStdString(), "Time");
    // The time belongs to the file and not to a channel, so two channels still give one row.
    EXPECT_EQ(View(kSlotSinad)->Grid()->RowCount(), 1);
    Analyse(Tones({{8, 10000.0}}));
    frame->UpdateUtilityWindows();
    EXPECT_EQ(Text(kSlotSinad, 0, 0), "12.500000");
}

TEST_F(AnalysisViewerTest, TotalPowerLiveAndHeldAndItsCopy) {
    // With peak hold on (the views' default) the live total covers the whole range too.
    frame->OnTotalPower();
    ASSERT_EQ(View(kSlotTotalPower)->Grid()->ColumnCount(), 3);
    Analyse(Tones({{20, 10000.0}}));
    frame->UpdateUtilityWindows();
    TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(0);
    char averaged[32];
    // The expected total is taken over the spectrum's first to last bin, the range the viewer has
    // to cover.
    std::snprintf(averaged, sizeof averaged, "%0.2f", s->GetTotalPower(s->GetFirstBin(), s->GetLastBin(), 1, 0, false));
    EXPECT_EQ(Text(kSlotTotalPower, 0, 0), averaged);
    // After a single block the held total can't differ from the live one, so both columns show the
    // same text.
    EXPECT_EQ(Text(kSlotTotalPower, 0, 1), averaged);
    EXPECT_EQ(Text(kSlotTotalPower, 0, 2), "dBFS");
    View(kSlotTotalPower)->CopyToClipboard();
    platform::ClipboardSession clipboard;
    ASSERT_TRUE(clipboard.IsOpen());
    const auto bytes = clipboard->GetData("text/plain");
    // The value is tested before it is used, because reading an empty optional is undefined.
    ASSERT_TRUE(bytes.has_value());
    const std::string text(bytes->begin(), bytes->end());
    // Cells are parted by tabs and rows end in CR LF. After the one data row comes a row of three
    // empty cells, which leaves just its two tabs.
    EXPECT_EQ(text, std::string(averaged) + "\t" + averaged + "\tdBFS\r\n\t\t\r\n");
    // A one-column viewer copies nothing.
    frame->OnThd();
    EXPECT_EQ(View(kSlotThd)->ClipboardText(), "");
}

}  // namespace
