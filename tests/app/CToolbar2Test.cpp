#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CToolBtn.h"
#include "app/CToolbar.h"
#include "app/CToolbar2.h"
#include "app/FrameFixture.h"
#include "app/RecordingToolbarLinks.h"
#include "app/StandInBarRecords.h"
#include "app/WindowSlot.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ResourceBitmaps.h"
#include "platform/ui/RgbColour.h"
#include "platform/ui/SystemColours.h"
#include "support/QtTestApp.h"
#include "support/TestPalette.h"

namespace {

using Calls = std::vector<std::string>;

// Stands in for an open window: the bar only asks whether the records' pointer is set, and the
// tests clear every pointer before the records go.
template <typename T>
T* OpenWindow() {
    // Each type T gets its own static byte, whose address is never null and stays valid for the
    // whole run. It is no T object, so any code that reads through the pointer has undefined
    // behaviour. Two slots of one type receive the same address, so tests can tell set from null
    // but not one window from another.
    static char object;
    return reinterpret_cast<T*>(&object);
}

class Toolbar2Test : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // Qt needs its application object before the first widget, so this comes ahead of the bar.
        testing_support::QtTestApp();
        // The bar works on the fixture's own records and links, so what a test changes in them
        // later is what the bar finds.
        bar = std::make_unique<CToolbar2>(records, nullptr, &links);
        // Wide enough for the whole row: the last button starts at 975 and is 28 wide, so it ends
        // before 1003.
        bar->resize(1010, CToolbar2::kBarHeight);
        bar->CreateControls();
    }
    void TearDown() override {
        // The placeholder pointers go first, then the bar, and the base fixture's teardown comes
        // last.
        CloseAll();
        bar.reset();
        FrameFixture::TearDown();
    }
    // Turns off everything the tests switch on, for both channels. It runs between table rows as
    // well as at the end, so a pointer or flag that a new row sets has to be cleared here too, or
    // it would still latch its button in the next row.
    void CloseAll() {
        StandInBarRecords& f = records;
        f.views.m_pSeriesPlot = nullptr;
        for (int ch = 0; ch < 2; ++ch) {
            f.views.m_pSpectraPlot[ch] = nullptr;
            f.views.m_pPhasePlot[ch] = nullptr;
            f.views.m_pSpectrogram[ch] = nullptr;
            f.views.m_pSurfacePlot[ch] = nullptr;
        }
        f.utilities.m_pSigGen = nullptr;
        // `view` is a reference to the array element, so the slots themselves become null and not
        // copies of them.
        for (CAnalysisView*& view : f.utilities.m_pAnalysisView) view = nullptr;
        f.utilities.m_pLeqView = nullptr;
        f.utilities.m_pThdFreq = nullptr;
        f.utilities.m_pMacro = nullptr;
        f.utilities.m_pAlertsView = nullptr;
        f.utilities.m_pDelayFinder = nullptr;
        f.utilities.m_pPhaseScope = nullptr;
        f.utilities.m_pReverb = nullptr;
        f.utilities.m_pNoiseFigureView = nullptr;
        f.utilities.m_pCselView = nullptr;
        f.trigger.Enable = 0;
        f.dataLogging.Enable = 0;
    }
    // Returns the whole set, so a comparison catches a wrongly latched button as well as a missing
    // one.
    std::set<int> LatchedIds() const {
        std::set<int> latched;
        for (CToolBtn* button : bar->Buttons())
            if (button->IsLatched()) latched.insert(button->GetId());
        return latched;
    }

    // Declared ahead of the bar, so links and records are destroyed after the bar that uses them.
    RecordingToolbarLinks links;
    StandInBarRecords records;
    std::unique_ptr<CToolbar2> bar;
};

// What each button is, where it sits and what a click on it runs (with no plot view active).
struct ButtonRow {
    int id;
    int x;
    const char* bitmap;  // the up bitmap
    const char* tip;
    const char* call;
};
// The rows follow the order on the bar, not the ids: 407 stands before 406, and 515 before 513.
// Within a group x grows by 30, a 28 pixel button and a gap of 2; between groups it grows by 38,
// as from 63 to 101. Page numbers do not follow the ids either: 403 opens page 3 and 404 page 2.
const ButtonRow kRow[] = {
    {201, 3, "FileNewUp", "Record New Wave Files", "OnFileNew"},
    {202, 33, "FileOpenUp", "Open one or more Wave Files", "OnFileOpen"},
    {203, 63, "FileSaveUp", "Save one or more Wave Files", "OnFileSave"},
    {204, 101, "PrintUp", "Print Current Plot", "Print"},
    {301, 139, "TimeSeriesUp", "View Time Series Plot", "OnViewTimeSeries"},
    {302, 169, "SpectrumUp", "View Spectrum Plot", "OnViewSpectrum"},
    {303, 199, "PhaseUp", "View Phase Plot", "OnViewPhase"},
    {304, 229, "GramUp", "View Spectrogram Plot", "OnViewSpectrogram"},
    {305, 259, "SurfaceUp", "View 3-D Surface Plot", "OnViewSurface"},
    {401, 297, "SettingsUp", "FFT Processing Settings", "Page 0"},
    {402, 327, "ScalingUp", "Scaling Options", "Page 1"},
    {403, 357, "CalibrateUp", "Amplitude Calibration Settings", "Page 3"},
    {404, 387, "TriggerUp", "Triggering Options", "Page 2"},
    {407, 417, "RunOptsUp", "Run Control Options", "Page 4"},
    {406, 447, "DeviceUp", "Device Options", "Page 5"},
    {501, 485, "GenerateUp", "Signal Generator", "OnSignalGenerator"},
    {502, 523, "PeakFreqUp", "Peak Frequency", "OnPeakFrequency"},
    {503, 553, "PeakAmpUp", "Peak Amplitude", "OnPeakAmplitude"},
    {504, 583, "TotalPwrUp", "Total Power", "OnTotalPower"},
    {505, 621, "THD_Up", "Total Harmonic Distortion", "OnThd"},
    {506, 651, "THD_N_Up", "Total Harmonic Distortion + Noise", "OnThdN"},
    {507, 681, "THDFreqUp", "THD+N vs Frequency", "OnThdNVsFrequency"},
    {508, 719, "IMD_Up", "InterModulation Distortion", "OnImd"},
    {509, 749, "SNR_Up", "Signal to Noise Ratio", "OnSnr"},
    {515, 779, "LeqUp", "Equivalent Noise Levels (Leq)", "OnLeq"},
    {513, 817, "MacroUp", "Macro Command Processor", "OnMacroProcessor"},
    {514, 847, "DataLogUp", "Data Logging Setup", "OnDataLoggingSetup"},
    {516, 877, "AlertsUp", "Alerts", "OnAlerts"},
    {510, 915, "DelayUp", "Delay Finder Utility", "OnDelayFinder"},
    {512, 945, "PhaseScopeUp", "Phase Scope Utility", "OnPhaseScope"},
    {511, 975, "ReverbUp", "Reverberation Utility", "OnReverberationTime"},
};

TEST_F(Toolbar2Test, ThirtyOneButtonsSitInTheirPlacesAndRunTheirCommands) {
    // An assertion, because the loop below indexes the buttons with the table's row numbers.
    ASSERT_EQ(bar->Buttons().size(), std::size(kRow));
    const QRgb face = platform::ToQRgb(platform::SystemColour(platform::SystemColourRole::ButtonFace));
    for (size_t i = 0; i < std::size(kRow); ++i) {
        const ButtonRow& row = kRow[i];
        SCOPED_TRACE(row.id);
        CToolBtn* button = bar->Buttons()[i];
        EXPECT_EQ(button->GetId(), row.id);
        // Looking a button up by id must give the same object as its place in the row.
        EXPECT_EQ(bar->Button(row.id), button);
        EXPECT_EQ(button->geometry(), QRect(row.x, 2, 28, 28));
        EXPECT_EQ(button->ButtonSize(), QSize(28, 28));
        EXPECT_EQ(button->GetTip(), row.tip);
        // It shows its own drawing, recoloured as every button recolours it.
        QImage expected = platform::LoadResourceBitmap(row.bitmap);
        // The expected picture goes through the same recolouring over its full size, so the test
        // holds under whatever button colours the system has.
        CToolBtn::RecolourBitmap(expected, expected.size());
        const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, expected.convertToFormat(QImage::Format_RGB32));
        // Counts the pixels that differ from the bare face. More than 50 are required, so two
        // equally blank pictures cannot pass as a match.
        int drawn = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) drawn += shown.pixel(x, y) != face;
        EXPECT_GT(drawn, 50);

        // Cleared for each row, so the comparison sees the calls of this one click, and a second
        // call would fail it.
        links.calls.clear();
        button->click();
        EXPECT_EQ(links.calls, Calls{row.call});
    }
}

TEST_F(Toolbar2Test, ScalingAndCalibrationOpenThePageOfTheActiveViewsChannel) {
    struct Row {
        bool independent;
        int kind;  // of the active plot view; 0: none is active
        int channel;
        Calls scaling;
        Calls calibration;
    };
    // The right channel gets pages 6 and 7 only when the channels are independent and a plot view
    // is active. Without independence a right view opens nothing, which the empty lists stand for.
    // The left channel, or no plot view, leads to pages 1 and 3 in either case.
    const Row rows[] = {
        {true, 2, 1, {"Page 6"}, {"Page 7"}},  // the right spectrum view
        {true, 4, 1, {"Page 6"}, {"Page 7"}},
        {true, 2, 0, {"Page 1"}, {"Page 3"}},
        {true, 0, 0, {"Page 1"}, {"Page 3"}},  // a window that is no plot view
        {false, 2, 1, {}, {}},                 // a right view without independent channels
        {false, 1, 0, {"Page 1"}, {"Page 3"}},
        {false, 0, 0, {"Page 1"}, {"Page 3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.independent) + " " + std::to_string(row.kind) + "/" +
                     std::to_string(row.channel));
        records.fft.IndependentScalingAndCalibration = row.independent;
        // The links object reports which view is active, so no real view is needed to choose the
        // channel.
        links.activeKind = row.kind;
        links.activeChannel = row.channel;
        links.calls.clear();
        bar->Button(402)->click();
        EXPECT_EQ(links.calls, row.scaling);
        links.calls.clear();
        bar->Button(403)->click();
        EXPECT_EQ(links.calls, row.calibration);
    }
}

TEST_F(Toolbar2Test, EachButtonLatchesWhileItsWindowOrFeatureIsOn) {
    StandInBarRecords& f = records;
    struct Row {
        int id;
        std::function<void()> turnOn;
    };
    // Each row holds an action that is run later in the loop, not while the table is built. Either
    // of the two spectrum slots must latch 302. The analysis array begins with the peak frequency
    // slot, so an index is the slot number less that first one; for peak frequency itself it is 0.
    // Id 0 marks a row that must latch nothing.
    const Row rows[] = {
        {301, [&] { f.views.m_pSeriesPlot = OpenWindow<TSeriesPlot>(); }},
        {302, [&] { f.views.m_pSpectraPlot[0] = OpenWindow<TSpectraPlot>(); }},
        {302, [&] { f.views.m_pSpectraPlot[1] = OpenWindow<TSpectraPlot>(); }},
        {303, [&] { f.views.m_pPhasePlot[1] = OpenWindow<TPhasePlot>(); }},
        {304, [&] { f.views.m_pSpectrogram[0] = OpenWindow<TSpectrogram>(); }},
        {305, [&] { f.views.m_pSurfacePlot[1] = OpenWindow<TSurfacePlot>(); }},
        {404, [&] { f.trigger.Enable = 1; }},
        {501, [&] { f.utilities.m_pSigGen = OpenWindow<CSigGen>(); }},
        {502,
         [&] { f.utilities.m_pAnalysisView[kSlotPeakFrequency - kSlotPeakFrequency] = OpenWindow<CAnalysisView>(); }},
        {503,
         [&] { f.utilities.m_pAnalysisView[kSlotPeakAmplitude - kSlotPeakFrequency] = OpenWindow<CAnalysisView>(); }},
        {504, [&] { f.utilities.m_pAnalysisView[kSlotTotalPower - kSlotPeakFrequency] = OpenWindow<CAnalysisView>(); }},
        {505, [&] { f.utilities.m_pAnalysisView[kSlotThd - kSlotPeakFrequency] = OpenWindow<CAnalysisView>(); }},
        {506, [&] { f.utilities.m_pAnalysisView[kSlotThdN - kSlotPeakFrequency] = OpenWindow<CAnalysisView>(); }},
        {508, [&] { f.utilities.m_pAnalysisView[kSlotImd - kSlotPeakFrequency] = OpenWindow<CAnalysisView>(); }},
        {509, [&] { f.utilities.m_pAnalysisView[kSlotSnr - kSlotPeakFrequency] = OpenWindow<CAnalysisView>(); }},
        {507, [&] { f.utilities.m_pThdFreq = OpenWindow<TTHDFreq>(); }},
        {515, [&] { f.utilities.m_pLeqView = OpenWindow<CLeqAnalysisView>(); }},
        {513, [&] { f.utilities.m_pMacro = OpenWindow<TMacro>(); }},
        {514, [&] { f.dataLogging.Enable = 1; }},
        {516, [&] { f.utilities.m_pAlertsView = OpenWindow<CAlertsView>(); }},
        {510, [&] { f.utilities.m_pDelayFinder = OpenWindow<TDelayFinder>(); }},
        {512, [&] { f.utilities.m_pPhaseScope = OpenWindow<TPhaseScope>(); }},
        {511, [&] { f.utilities.m_pReverb = OpenWindow<TReverb>(); }},
        // Windows without a button of their own latch none.
        {0, [&] { f.utilities.m_pAnalysisView[kSlotSinad - kSlotPeakFrequency] = OpenWindow<CAnalysisView>(); }},
        {0, [&] { f.utilities.m_pCselView = OpenWindow<CSELView>(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Starts from everything off, so the latched set can come from this row's action alone.
        CloseAll();
        row.turnOn();
        bar->UpdateButtonStates();
        EXPECT_EQ(LatchedIds(), row.id ? std::set<int>{row.id} : std::set<int>{});
        // The way back is checked too: a button must come up again once its window or feature is
        // gone.
        CloseAll();
        bar->UpdateButtonStates();
        EXPECT_EQ(LatchedIds(), std::set<int>{});
    }
}

TEST_F(Toolbar2Test, TheSpectrumButtonStaysLatchedWhileEitherSpectrumViewIsOpen) {
    records.views.m_pSpectraPlot[0] = OpenWindow<TSpectraPlot>();
    bar->UpdateButtonStates();
    EXPECT_TRUE(bar->Button(302)->IsLatched());
    records.views.m_pSpectraPlot[1] = OpenWindow<TSpectraPlot>();
    // Both slots change between two updates, so the bar never sees a moment with neither view
    // open.
    records.views.m_pSpectraPlot[0] = nullptr;  // the left one closes, the right one stays
    bar->UpdateButtonStates();
    EXPECT_TRUE(bar->Button(302)->IsLatched());
    // With both slots null the button has no reason left to stay down.
    records.views.m_pSpectraPlot[1] = nullptr;
    bar->UpdateButtonStates();
    EXPECT_FALSE(bar->Button(302)->IsLatched());
}

TEST_F(Toolbar2Test, CommandAndPageButtonsNeverStayLatched) {
    // Nine of the thirty-one buttons only run a command or open a page, which leaves 22 that can
    // latch.
    const std::set<int> never = {201, 202, 203, 204, 401, 402, 403, 406, 407};
    // Everything open and on: only the buttons that show a window or feature latch.
    StandInBarRecords& f = records;
    f.views.m_pSeriesPlot = OpenWindow<TSeriesPlot>();
    f.views.m_pSpectraPlot[0] = OpenWindow<TSpectraPlot>();
    f.views.m_pPhasePlot[0] = OpenWindow<TPhasePlot>();
    f.views.m_pSpectrogram[0] = OpenWindow<TSpectrogram>();
    f.views.m_pSurfacePlot[0] = OpenWindow<TSurfacePlot>();
    f.utilities.m_pSigGen = OpenWindow<CSigGen>();
    // This fills the slots that have no button as well, and they must add nothing to the result.
    for (CAnalysisView*& view : f.utilities.m_pAnalysisView) view = OpenWindow<CAnalysisView>();
    f.utilities.m_pLeqView = OpenWindow<CLeqAnalysisView>();
    f.utilities.m_pThdFreq = OpenWindow<TTHDFreq>();
    f.utilities.m_pMacro = OpenWindow<TMacro>();
    f.utilities.m_pAlertsView = OpenWindow<CAlertsView>();
    f.utilities.m_pDelayFinder = OpenWindow<TDelayFinder>();
    f.utilities.m_pPhaseScope = OpenWindow<TPhaseScope>();
    f.utilities.m_pReverb = OpenWindow<TReverb>();
    f.trigger.Enable = 1;
    f.dataLogging.Enable = 1;
    bar->UpdateButtonStates();
    // The expected set comes from the button table, so a button added there is expected to latch
    // unless `never` names it.
    std::set<int> expected;
    for (const ButtonRow& row : kRow)
        if (!never.count(row.id)) expected.insert(row.id);
    EXPECT_EQ(LatchedIds(), expected);
    // A click leaves them up.
    for (int id : never) {
        // The click happens while everything is still on, and the button must not keep a pressed
        // state of its own.
        bar->Button(id)->click();
        EXPECT_FALSE(bar->Button(id)->IsLatched()) << id;
    }
}

TEST_F(Toolbar2Test, TheBarPaintsItsFaceBetweenBlackEdgeLines) {
    // Paint is called straight on an image of the bar's own size, so the child buttons are not
    // part of the picture.
    QImage image(1010, CToolbar2::kBarHeight, QImage::Format_RGB32);
    platform::Canvas canvas(image);
    bar->Paint(canvas);
    const QRgb face = platform::ToQRgb(platform::SystemColour(platform::SystemColourRole::ButtonFace));
    for (int y = 0; y < CToolbar2::kBarHeight; ++y) {
        // The lines are one pixel wide and run the full height: columns 0 and 1009 are black,
        // while their neighbours 1 and 1008 already show the face colour.
        EXPECT_EQ(image.pixel(0, y), qRgb(0, 0, 0)) << y;
        EXPECT_EQ(image.pixel(1009, y), qRgb(0, 0, 0)) << y;
        EXPECT_EQ(image.pixel(1, y), face) << y;
        EXPECT_EQ(image.pixel(1008, y), face) << y;
    }
}

TEST_F(Toolbar2Test, AColourChangeRecoloursTheButtonsOfBothBars) {
    testing_support::ButtonColours restore;
    // A second bar on the same records and links, local to the test and so destroyed before the
    // fixture's members.
    CToolbar main(records, nullptr, &links);
    main.CreateControls();
    // A light grey pixel of each drawing: after the change it shows the new face colour.
    auto greyPixel = [](const char* bitmap) {
        // Scans row by row for the first light grey pixel. If there is none it returns (-1, -1),
        // and the assertions below stop the test before that point is used to read a pixel.
        const QImage drawn = platform::LoadResourceBitmap(bitmap);
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) == qRgb(192, 192, 192)) return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QPoint spectrumGrey = greyPixel("SpectrumUp");
    const QPoint runGrey = greyPixel("RunUp");
    ASSERT_GE(spectrumGrey.x(), 0);
    ASSERT_GE(runGrey.x(), 0);
    // Nobody calls LoadBitmaps here: the colour change alone has to reach the buttons of both
    // bars.
    testing_support::ButtonColours::Set(QColor(200, 220, 160), QColor(250, 240, 200), QColor(90, 80, 40),
                                        QColor(20, 0, 60));
    const QRgb face = qRgb(200, 220, 160);
    // The point found in the drawing is used on the grab unchanged, because the button shows its
    // bitmap pixel for pixel from its top left corner.
    EXPECT_EQ(bar->Button(302)->grab().toImage().pixel(spectrumGrey), face);
    EXPECT_EQ(main.Button(CToolbar::kRunButton)->grab().toImage().pixel(runGrey), face);
}

}  // namespace
