// The automation object's plot views, main window, overlays, macros and the THD-versus-frequency
// window, on a frame with its main window, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/DdeCommandFixture.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/TMacro.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/PrinterSetup.h"
#include "plots/OverlaySlots.h"
#include "plots/TOverlayData.h"
#include "plots/TSpectraPlot.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/TDelayFinder.h"
#include "utilities/TTHDFreq.h"

using namespace quorvia_kv;

namespace {

// Binary mode keeps line ends as they are on disk, so two files can be compared byte for byte. A
// file that can't be opened reads as an empty string and raises no error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test drives the frame through the automation interface `axn` and then checks the result in
// the frame's own records, reached with RecordsOf, or in files below the fixture's folders. SetUp
// makes and shows the main window before it creates the automation object, and TearDown takes
// things down in the opposite direction: automation object, utility windows, then the base fixture
// with the frame.
class AxnViewsTest : public DdeCommandFixture {
protected:
    void SetUp() override {
        DdeCommandFixture::SetUp();
        MakeWindow();
        frame->MainWindow()->resize(1000, 700);
        frame->MainWindow()->show();
        QApplication::processEvents();
        // The count is global to the process, so it is set back for a test that follows others.
        g_LiveAutomationObjects = 0;
        // The static pointer borrows the fixture's frame and doesn't own it. Each test has its own
        // frame, so it must be set again here before the object is created and used.
        TQuorviaAxnClass::s_pMainFrame = frame.get();
        ASSERT_EQ(CreateAutomationObject(&axn), S_OK);
        overlays = Folder(kOverlayFolder);
        std::filesystem::create_directories(overlays);
    }
    // The order matters: the utility windows have to be gone while the frame still exists, since
    // the base TearDown comes last.
    void TearDown() override {
        axn->Release();
        // The print test installs a provider that refers to its local variables. Those are dead by
        // now, so the provider must not outlive the test.
        platform::SetDefaultPrinterProvider({});
        // A macro may still be running, as after a failed assertion. It is stopped before its
        // window is released, and the pointer is cleared so that the general close below doesn't
        // meet a released window.
        if (RecordsOf(*frame).m_Utilities.m_pMacro) {
            RecordsOf(*frame).m_Utilities.m_pMacro->OnStop();
            TMacro::Release(RecordsOf(*frame).m_Utilities.m_pMacro);
            RecordsOf(*frame).m_Utilities.m_pMacro = nullptr;
        }
        // With the flag cleared the window goes into the close as one without changed data.
        if (RecordsOf(*frame).m_Utilities.m_pThdFreq) RecordsOf(*frame).m_Utilities.m_pThdFreq->m_bDataChanged = 0;
        frame->OnCloseAllUtilities();
        // Objects given to deleteLater wait for the event loop, which a test doesn't return to.
        // Delivering the deletions here destroys them before the base fixture goes on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DdeCommandFixture::TearDown();
    }
    // Stereo, both channels in one view (or each in its own with `independent`).
    void Stereo(bool independent) {
        // The fields are plain records; nothing follows from them until ApplySettings is called at
        // the end. 48000 is the rate that the bin width in the span test is worked out from.
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = 2;
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = independent ? 1 : 0;
        frame->ApplySettings();
    }
    // The layout is a semicolon and the name on the first line, then one tab-separated pair per
    // line. The stream is a temporary, so the file is closed and complete when the function
    // returns.
    void WriteOverlay(const std::string& path, const std::string& name) {
        std::ofstream(path) << ";" << name << "\n20\t-3\n1000\t0\n20000\t3\n";
    }
    void OpenStereoWave() {
        OpenInPostProcess(WriteWave(WavePath("stereo.wav"), wavetest::Format(44100, 2, 2), 44100));
    }
    // Slot numbers start at 1 while the Overlays arrays in the settings start at 0: slot 4 belongs
    // to element 3. The path is returned whether or not the file exists.
    std::string Slot(bool left, int n) const { return OverlaySlotFile(overlays, left, n); }

    // Holds the reference that CreateAutomationObject hands out; TearDown gives it back.
    IQuorvia_KV* axn = nullptr;
    std::string overlays;
};

TEST_F(AxnViewsTest, SpectrumViewSettingsTakeTheValuesTheirRowsAllow) {
    Stereo(false);
    // A copy, so the values can be compared after the refused calls.
    const SpectrumPlotSettings before = RecordsOf(*frame).m_SpectrumOpts[0];
    // The calls are wrapped so that they run in the loop, with the row's name to tell which one
    // failed. The style -0.5 would turn into 0 if it were cut to a whole number before the check,
    // so that row ties the check to the value as it was sent.
    const std::pair<const char*, std::function<HRESULT()>> refused[] = {
        {"start above stop", [&] { return axn->SetSpectrumFrequencySpan(0, 1000, 100); }},
        {"negative start", [&] { return axn->SetSpectrumFrequencySpan(0, -1, 100); }},
        {"view 4", [&] { return axn->SetSpectrumFrequencySpan(4, 20, 100); }},
        {"range 0", [&] { return axn->SetSpectrumPlotRange(0, 0); }},
        {"style 2.5", [&] { return axn->SetSpectrumGraphStyle(0, 2.5f); }},
        {"style -0.5", [&] { return axn->SetSpectrumGraphStyle(0, -0.5f); }},
        {"top view -1", [&] { return axn->SetSpectrumPlotTop(-1, 10); }},
    };
    for (const auto& [name, call] : refused) EXPECT_EQ(call(), E_INVALIDARG) << name;
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].StartFreq, before.StartFreq);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PlotRange, before.PlotRange);

    // Without independent scaling view 1 is the first window.
    frame->CloseSpectrumView(0);
    // A marker in the second record: a span written to the wrong record would overwrite the 10000.
    // The view is closed here, so the span stays exactly 20 to 20000 and can be compared with
    // EXPECT_EQ.
    RecordsOf(*frame).m_SpectrumOpts[1].StopFreq = 10000.0f;
    ASSERT_EQ(axn->SetSpectrumFrequencySpan(1, 20, 20000), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].StartFreq, 20.0f);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].StopFreq, 20000.0f);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].StopFreq, 10000.0f);
    // An open view is refreshed for the new span, which it lays on its bins.
    frame->OpenSpectrumView(0);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    ASSERT_EQ(axn->SetSpectrumFrequencySpan(0, 100, 5000), S_OK);
    // One bin is the sample rate divided by the FFT size; at a size of 4096 it would be about 11.7
    // Hz. The open view may move either end to a bin, hence the tolerance.
    const float bin = 48000.0f / float(RecordsOf(*frame).m_FftSettings.FFTsize);
    EXPECT_NEAR(RecordsOf(*frame).m_SpectrumOpts[0].StartFreq, 100.0f, bin);
    EXPECT_NEAR(RecordsOf(*frame).m_SpectrumOpts[0].StopFreq, 5000.0f, bin);
    // The style arrives as a float and loses its fraction: 1.7 is stored as 1, not rounded to 2.
    ASSERT_EQ(axn->SetSpectrumGraphStyle(0, 1.7f), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PlotType, 1);
    // View 3 is accepted where 4 was refused, and without independent scaling it lands in record 0
    // like views 1 and 2.
    ASSERT_EQ(axn->SetSpectrumPlotTop(3, 10), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PlotTop, 10.0f);
    ASSERT_EQ(axn->SetSpectrumPlotRange(2, 60), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PlotRange, 60.0f);
    // The flag is set without ApplySettings, and the next call already follows it: view 1 now
    // writes record 1, and the 60 in record 0 stays.
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    ASSERT_EQ(axn->SetSpectrumPlotRange(1, 80), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].PlotRange, 80.0f);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PlotRange, 60.0f);
}

TEST_F(AxnViewsTest, PlotsOpenAndCloseByKind) {
    Stereo(true);
    // Takes ten pointers, five kinds for two channels, so that one comparison shows whether a call
    // opened or closed anything.
    const auto openViews = [&] {
        std::vector<const TPlotBase*> views;
        for (int kind = 1; kind <= 5; ++kind)
            for (int channel : {0, 1}) views.push_back(frame->PlotViewOf(kind, channel));
        return views;
    };
    const std::vector<const TPlotBase*> before = openViews();
    // An unknown kind is treated differently by the two calls: opening it succeeds and changes
    // nothing, closing it is an invalid argument.
    EXPECT_EQ(axn->OpenPlot(0, 9), S_OK);
    EXPECT_EQ(openViews(), before);
    EXPECT_EQ(axn->ClosePlot(0, 9), E_INVALIDARG);
    EXPECT_EQ(axn->OpenPlot(4, 2), E_INVALIDARG);
    EXPECT_EQ(axn->ClosePlot(0, 0), E_INVALIDARG);
    for (int kind = 1; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        // The automation calls take the channel first and then the kind, PlotViewOf the other way
        // round. Channel 1 has a window of its own here because of the independent scaling.
        ASSERT_EQ(axn->OpenPlot(1, kind), S_OK);
        EXPECT_NE(frame->PlotViewOf(kind, 1), nullptr);
        ASSERT_EQ(axn->ClosePlot(1, kind), S_OK);
        EXPECT_EQ(frame->PlotViewOf(kind, 1), nullptr);
    }
}

TEST_F(AxnViewsTest, APlotSavedAsABitmapIsTheViewsPicture) {
    Stereo(false);
    const std::string shot = dir.File("shot.bmp");
    ASSERT_EQ(RecordsOf(*frame).m_Views.m_pSpectrogram[0], nullptr);
    EXPECT_EQ(axn->SavePlotBitmap(0, 4, shot.c_str()), S_OK);  // no spectrogram: nothing written
    EXPECT_FALSE(std::filesystem::exists(shot));
    frame->OpenSpectrumView(0);
    frame->OpenPhaseView(0);  // the active one now
    // The spectrum view was opened first and is now behind the phase view, which lets the last
    // check on the current subwindow show that saving brings it forward.
    TSpectraPlot* view = RecordsOf(*frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(axn->SavePlotBitmap(3, 2, shot.c_str()), E_INVALIDARG);
    EXPECT_EQ(axn->SavePlotBitmap(0, 2, nullptr), E_INVALIDARG);
    // Like a missing view, an unknown kind is a success without a file.
    EXPECT_EQ(axn->SavePlotBitmap(0, 9, shot.c_str()), S_OK);
    EXPECT_FALSE(std::filesystem::exists(shot));

    ASSERT_EQ(axn->SavePlotBitmap(1, 2, shot.c_str()), S_OK);  // channel 1 shares the first view
    // Bitmap files begin with the letters BM, so the format is right and not merely the file's
    // extension.
    EXPECT_EQ(ReadBytes(shot).substr(0, 2), "BM");
    const QImage picture(QString::fromStdString(shot));
    ASSERT_FALSE(picture.isNull());
    // The plot below the control strip, the whole width of the view.
    const platform::PixelRect client = view->GetClientRect();
    EXPECT_EQ(picture.width(), client.Width());
    // With a client area 400 pixels high and a strip of 30, the picture would be 370 high.
    EXPECT_EQ(picture.height(), client.Height() - view->Margins().controlStrip);
    EXPECT_EQ(frame->MainWindow()->MdiArea()->currentSubWindow(), view->Window()->SubWindow());

    EXPECT_EQ(axn->SavePlotBitmap(0, 2, dir.File("no/folder/shot.bmp").c_str()), E_FAIL);
}

TEST_F(AxnViewsTest, PrintPlotPrintsTheViewOnTheDefaultPrinter) {
    Stereo(false);
    int printed = 0;
    bool hasPrinter = true;
    // The provider stands in for a real printer by writing PDF. It may be asked more than once for
    // one print, so each request gets a numbered file and the check below opens the last one.
    platform::SetDefaultPrinterProvider([&]() -> std::unique_ptr<QPrinter> {
        if (!hasPrinter) return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(72);
        printer->setOutputFileName(QString::fromStdString(dir.File("print-" + std::to_string(++printed) + ".pdf")));
        return printer;
    });
    EXPECT_EQ(axn->PrintPlot(3, 2), E_INVALIDARG);
    // A missing view is a failure here, whereas SavePlotBitmap reports success for it.
    EXPECT_EQ(axn->PrintPlot(0, 4), E_FAIL);  // no spectrogram
    EXPECT_EQ(axn->PrintPlot(0, 6), E_FAIL);
    frame->OpenSpectrumView(0);
    frame->OpenPhaseView(0);
    ASSERT_EQ(axn->PrintPlot(0, 2), S_OK);
    ASSERT_GT(printed, 0);
    const std::string pdf = dir.File("print-" + std::to_string(printed) + ".pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(ReadBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(boxes.Count(), 0u);
    // Without a default printer the user is told and the client learns of the failure.
    hasPrinter = false;
    // The provider captured hasPrinter by reference, so it now returns null without being
    // installed again.
    EXPECT_EQ(axn->PrintPlot(0, 3), E_FAIL);
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(AxnViewsTest, TheMainWindowTakesTheStateAsked) {
    platform::FrameWindow* window = frame->MainWindow();
    // Each state is entered from the one before it, so maximizing must also lift the minimized
    // state, and restoring must lift the maximized one.
    ASSERT_EQ(axn->MinimizeWindow(), S_OK);
    EXPECT_TRUE(window->isMinimized());
    ASSERT_EQ(axn->MaximizeWindow(), S_OK);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_FALSE(window->isMinimized());
    ASSERT_EQ(axn->RestoreWindow(), S_OK);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(window->isMinimized());
    ASSERT_EQ(axn->HideWindow(), S_OK);
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(axn->ShowWindow(), S_OK);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AxnViewsTest, OverlaysShowHideAndStoreAlongTheSide) {
    Stereo(false);
    // Side 1 reads the slot files made with `left` false, so overlay 4 has a curve to show.
    WriteOverlay(Slot(false, 4), "four");
    const std::pair<const char*, std::function<HRESULT()>> refused[] = {
        {"overlay 15", [&] { return axn->ShowOverlay(0, 15); }},
        {"overlay 0", [&] { return axn->HideOverlay(0, 0); }},
        {"side 3", [&] { return axn->ShowOverlay(3, 1); }},
        {"store side -1", [&] { return axn->StoreOverlay(-1, 1, 0, ""); }},
        {"store overlay 15", [&] { return axn->StoreOverlay(0, 15, 0, ""); }},
    };
    for (const auto& [name, call] : refused) EXPECT_EQ(call(), E_INVALIDARG) << name;
    frame->OpenSpectrumView(0);
    ASSERT_EQ(axn->ShowOverlay(1, 4), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].Overlays2[3].Shown, 1);  // pane 2 of the one view
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].Overlays1[3].Shown, 0);
    // Side 2 is within the accepted range and succeeds, although side 3 is refused.
    EXPECT_EQ(axn->ShowOverlay(2, 4), S_OK);
    ASSERT_EQ(axn->HideOverlay(1, 4), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].Overlays2[3].Shown, 0);

    // Stored from the analysed spectrum: no name gives the slot's number, a long one is cut to
    // what the file keeps (23 bytes) before a character that would not fit whole.
    OpenStereoWave();
    // A block has to be analysed first, since StoreOverlay takes its curve from the spectrum.
    ASSERT_EQ(axn->StepBlocks(1), S_OK);
    // The choice is static and shared by the views. It starts at 1 here so that the 0 passed to
    // StoreOverlay is seen to replace it.
    TSpectraPlot::SetOverlaySourceChoice(1);
    ASSERT_EQ(axn->StoreOverlay(0, 3, 0, ""), S_OK);
    // The name is read back from the slot file, so this checks what was written and not what the
    // view holds.
    EXPECT_EQ(TOverlayData(0.0f, Slot(true, 3), 0, true, false).Name(), "Overlay 3");
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].Overlays1[2].Shown, 1);
    EXPECT_EQ(TSpectraPlot::OverlaySourceChoice(), 0);                  // the live trace, as asked
    const std::string name = "Twenty-two_bytes_here_\xC3\xA9\xC3\xA9";  // 22 bytes, then two 2-byte letters
    // The first letter would end at byte 24, past the limit of 23, so both letters go and 22 bytes
    // stay.
    ASSERT_EQ(axn->StoreOverlay(1, 5, 0, name.c_str()), S_OK);
    EXPECT_EQ(TOverlayData(0.0f, Slot(false, 5), 0, true, false).Name(), "Twenty-two_bytes_here_");
    // Here 21 bytes and one letter make exactly 23, so the first letter is kept and the second is
    // dropped.
    ASSERT_EQ(axn->StoreOverlay(1, 7, 0, "Twenty-one_bytes_here\xC3\xA9\xC3\xA9"), S_OK);
    EXPECT_EQ(TOverlayData(0.0f, Slot(false, 7), 0, true, false).Name(), "Twenty-one_bytes_here\xC3\xA9");
    EXPECT_EQ(axn->StoreOverlay(2, 6, 0, "x"), S_OK);
    EXPECT_FALSE(std::filesystem::exists(Slot(true, 6)));
}

TEST_F(AxnViewsTest, OverlayFilesAreCopiedInAndOutOfTheSlotOfTheSide) {
    OpenMonoWave(0.1);
    const std::string named = dir.File("mine.ovl");
    WriteOverlay(named, "mine");
    // Older content in the slot shows that loading replaces the file.
    WriteOverlay(Slot(true, 3), "old");
    frame->OpenSpectrumView(0);
    EXPECT_EQ(axn->LoadOverlayFile(0, 3, dir.File("missing.ovl").c_str()), E_INVALIDARG);
    EXPECT_EQ(axn->LoadOverlayFile(0, 15, named.c_str()), E_INVALIDARG);
    EXPECT_EQ(axn->LoadOverlayFile(3, 1, named.c_str()), E_INVALIDARG);
    EXPECT_EQ(axn->SaveOverlayFile(0, 1, nullptr), E_INVALIDARG);
    ASSERT_EQ(axn->LoadOverlayFile(0, 3, named.c_str()), S_OK);
    EXPECT_EQ(ReadBytes(Slot(true, 3)), ReadBytes(named));
    // In mono the other sides have no slot file.
    const std::string other = dir.File("other.ovl");
    EXPECT_EQ(axn->SaveOverlayFile(1, 3, other.c_str()), S_OK);
    EXPECT_FALSE(std::filesystem::exists(other));
    ASSERT_EQ(axn->SaveOverlayFile(0, 3, other.c_str()), S_OK);
    EXPECT_EQ(ReadBytes(other), ReadBytes(named));
    // A relative name lies in the overlay folder.
    ASSERT_EQ(axn->SaveOverlayFile(0, 3, "copy.ovl"), S_OK);
    EXPECT_EQ(ReadBytes(overlays + "/copy.ovl"), ReadBytes(named));

    // A copy that fails is a failure, and leaves the target as it was.
    EXPECT_EQ(axn->SaveOverlayFile(0, 3, dir.File("no/folder/x.ovl").c_str()), E_FAIL);
    // The source is missing while the target exists with good content. The comparison below shows
    // that the target isn't emptied before the source is known to be there.
    EXPECT_EQ(axn->SaveOverlayFile(0, 9, other.c_str()), E_FAIL);  // no slot file 9
    EXPECT_EQ(ReadBytes(other), ReadBytes(named));

    // Independent scaling: the side's own letter, side 2 none.
    Stereo(true);
    // With independent scaling side 1 has its own slot file, the same side that gave success
    // without a file in mono.
    WriteOverlay(Slot(false, 2), "right two");
    ASSERT_EQ(axn->SaveOverlayFile(1, 2, other.c_str()), S_OK);
    EXPECT_EQ(ReadBytes(other), ReadBytes(Slot(false, 2)));
    const std::string none = dir.File("none.ovl");
    EXPECT_EQ(axn->SaveOverlayFile(2, 1, none.c_str()), S_OK);
    EXPECT_FALSE(std::filesystem::exists(none));
}

TEST_F(AxnViewsTest, TheTimeSeriesSpanNeedsAnEndAfterItsStart) {
    // An empty span is refused like a reversed one.
    EXPECT_EQ(axn->SetTimeSeriesSpan(1, 1), E_INVALIDARG);
    EXPECT_EQ(axn->SetTimeSeriesSpan(2, 1), E_INVALIDARG);
    EXPECT_EQ(axn->SetTimeSeriesSpan(0, 1), S_OK);  // no view: nothing
}

TEST_F(AxnViewsTest, AMacroIsLoadedIntoItsWindowAndRunFromItsFirstLine) {
    // There is no macro window yet, so there is nothing to run or stop.
    EXPECT_EQ(axn->RunMacro(), E_FAIL);
    EXPECT_EQ(axn->StopMacro(), E_FAIL);
    // A two-character name is refused as an argument. The longer missing.mac below passes that
    // check and fails on the absent file instead.
    EXPECT_EQ(axn->LoadMacroFile("ab"), E_INVALIDARG);
    EXPECT_EQ(axn->LoadMacroFile(nullptr), E_INVALIDARG);
    const std::string macro = Folder(kMacroFolder) + "/three.mac";
    // The long wait at the end keeps the macro running, so the second RunMacro meets one that is
    // still active.
    std::ofstream(macro) << "Label one\r\nLabel two\r\nLabel three\r\nWaitSeconds 1000\r\n";
    ASSERT_EQ(axn->LoadMacroFile("three.mac"), S_OK);  // in the macro folder
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning, 0);
    // rfind with position 0 matches at the very start of the text, so this is a prefix test.
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->Editor()->toPlainText().toStdString().rfind("Label one", 0), 0u);
    EXPECT_EQ(axn->LoadMacroFile("missing.mac"), E_FAIL);

    ASSERT_EQ(axn->RunMacro(), S_OK);
    // Taken before any timer has fired, so it is the line the run starts from.
    const int first = RecordsOf(*frame).m_Utilities.m_pMacro->Interpreter().CurrentLine();
    // The macro moves only when the fake clock and timers are advanced by hand. The clock goes
    // first so that a timer handler sees the new time. The limit of 1000 rounds ends the loop if
    // the macro never leaves its first line, and the assertion after it then fails.
    for (int ticks = 0; RecordsOf(*frame).m_Utilities.m_pMacro->Interpreter().CurrentLine() == first && ticks < 1000;
         ++ticks) {
        clock.Advance(10);
        timers.Advance(10);
    }
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pMacro->Interpreter().CurrentLine(), first);
    ASSERT_TRUE(RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning);
    // Running again without a stop goes back to the first line instead of carrying on from the
    // present one.
    ASSERT_EQ(axn->RunMacro(), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->Interpreter().CurrentLine(), first);
    ASSERT_EQ(axn->StopMacro(), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning, 0);
}

TEST_F(AxnViewsTest, TheDelayAndTheAlarmStateComeFromTheirOpenWindows) {
    Stereo(false);
    float delay = -1;
    EXPECT_EQ(axn->GetDelay(&delay), E_FAIL);
    frame->OnDelayFinder();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);
    ASSERT_EQ(axn->GetDelay(&delay), S_OK);
    EXPECT_EQ(delay, RecordsOf(*frame).m_Utilities.m_pDelayFinder->GetDelayInUnits());

    RecordsOf(*frame).m_AlertSettings[1].Enable = 1;
    RecordsOf(*frame).m_AlertSettings[1].AlarmActive = 1;
    // Starts at a value that is neither state, so a 0 afterwards was written by the call.
    int32_t active = -1;
    ASSERT_EQ(axn->GetAlarmState(1, &active), S_OK);
    EXPECT_EQ(active, 0);  // the viewer is closed
    frame->OnAlerts();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pAlertsView, nullptr);
    // Set again after the viewer has opened, so the check doesn't depend on what opening does to
    // the flag.
    RecordsOf(*frame).m_AlertSettings[1].AlarmActive = 1;
    ASSERT_EQ(axn->GetAlarmState(1, &active), S_OK);
    EXPECT_EQ(active, 1);
    // An active alarm counts only while it is enabled: AlarmActive is still 1 here, yet the answer
    // is 0.
    RecordsOf(*frame).m_AlertSettings[1].Enable = 0;
    ASSERT_EQ(axn->GetAlarmState(1, &active), S_OK);
    EXPECT_EQ(active, 0);
}

TEST_F(AxnViewsTest, TheThdWindowOpensClosesAndSavesThroughItsCommand) {
    // Starting and saving need the window, but closing one that isn't open succeeds.
    EXPECT_EQ(axn->StartTHDvsFreq(), E_FAIL);
    EXPECT_EQ(axn->SaveTHDvsFreq("x.thd"), E_FAIL);
    EXPECT_EQ(axn->CloseTHDvsFreq(), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq, nullptr);
    ASSERT_EQ(axn->OpenTHDvsFreq(), S_OK);
    // Kept to show that a second open finds the same window and doesn't replace it.
    TTHDFreq* window = RecordsOf(*frame).m_Utilities.m_pThdFreq;
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(axn->OpenTHDvsFreq(), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq, window);
    // The window is open now, so these refusals come from the name alone.
    EXPECT_EQ(axn->SaveTHDvsFreq("ab"), E_INVALIDARG);
    EXPECT_EQ(axn->SaveTHDvsFreq(nullptr), E_INVALIDARG);
    ASSERT_EQ(axn->CloseTHDvsFreq(), S_OK);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq, nullptr);
}

}  // namespace
