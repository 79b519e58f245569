#pragma once
// A frame for the tests of the commands on the current wave: its files in a temporary folder,
// message boxes, file dialogs and the program's own dialogs answered by the test, stand-in time
// views whose selection the test sets, and wave files made for it.
#include <gtest/gtest.h>
#include <QApplication>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ActivePlotView.h"
#include "app/FrameFixture.h"
#include "app/ScriptedDialogs.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "plots/PlotViewFactories.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileTestSupport.h"

// A time view with a selection the test sets; it counts what the frame asks of it.
template <class View>
class StandInTimeView : public View {
public:
    // The layout and zoom mode and the visible range, as the test starts from them.
    using TPlotBase::m_bZoomMode;
    using TPlotBase::m_FirstVisible;
    using TPlotBase::m_LastVisible;
    using TPlotBase::m_PlotArea;

    bool CanCut() override { return start < end; }
    bool CanCopy() override { return start < end; }
    bool CanPlaySelection() override { return start < end; }
    void GetSelectedSampleRange(float* s, float* e) override {
        *s = start;
        *e = end;
    }
    void RefreshPlot() override { ++refreshes; }
    void ClearSelection() override {
        View::ClearSelection();
        start = end = 0.0f;
        ++clears;
        selectionMode = false;
    }
    void SetSelectionMode() override {
        View::SetSelectionMode();
        selectionMode = true;
    }
    // In selection mode a marked rectangle over the whole plot area selects the visible range.
    void ZoomToRect(const platform::ScreenRect& rect) override {
        zoomed.push_back(rect);
        if (selectionMode && rect.left == this->PlotArea().left && rect.right == this->PlotArea().right) {
            start = 0.0f;
            end = visibleSeconds;
        }
        View::ZoomToRect(rect);
    }

    float start = 0.0f;
    float end = 0.0f;
    float visibleSeconds = 1.0f;
    int refreshes = 0;
    int clears = 0;
    bool selectionMode = false;
    std::vector<platform::ScreenRect> zoomed;
};

// Stand-in spectrogram and 3-D surface views whose history the tests set up as refreshes and
// live spectra would leave it: its length, the pixels a time step takes, its times and range.
class StandInSpectrogram : public StandInTimeView<TSpectrogram> {
public:
    using TSpectrogram::m_History;
    using TSpectrogram::m_LineWidth;
    using TSpectrogram::m_TimeRangeEnd;
    using TSpectrogram::m_TimeRangeStart;
};
class StandInSurface : public StandInTimeView<TSurfacePlot> {
public:
    using TSurfacePlot::m_Rows;
    using TSurfacePlot::m_RowSpacing;
};

// A spectrum view: Copy would be enabled on it, but it is no time view.
class StandInSpectrumView : public TSpectraPlot {
public:
    bool CanCopy() override { return true; }
};

class WaveCommandFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        platform::DefaultClipboard().SetOpenFails(false);
        ClearClipboard();
        frame = std::make_unique<CMainFrame>();
        // The tests put in views of their own and detach them at the end; the frame makes
        // none itself unless a test asks for real views (UseRealViews).
        RecordsOf(*frame).m_ViewFactories = {};
        RecordsOf(*frame).m_OperatingMode = kModePostProcess;
        RecordsOf(*frame).m_FileIo.PromptMetadataOnSave = 0;
        SetFixedText(RecordsOf(*frame).m_DataPaths.Folders[kTempFolder], temp);
        std::filesystem::create_directories(temp);
        std::filesystem::create_directories(waves);
        SetFixedText(RecordsOf(*frame).m_DataPaths.Folders[kWaveFolder], waves);
        SetFixedText(RecordsOf(*frame).m_WorkingDataPaths.Folders[kWaveFolder], waves);
    }
    void TearDown() override {
        DetachViews();
        frame.reset();
        ClearClipboard();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameFixture::TearDown();
    }

    static void ClearClipboard() {
        platform::ClipboardSession clipboard;
        if (clipboard.IsOpen()) clipboard->Empty();
    }

    // The program's own views, made by the frame, which deletes them as it goes.
    void UseRealViews() {
        PlotViewFactories real = DefaultPlotViewFactories();
        auto kept = [this](auto* view) {
            m_FrameViews.insert(view);
            return view;
        };
        PlotViewFactories& f = RecordsOf(*frame).m_ViewFactories;
        f.timeSeries = [real, kept](FrameActions& c) { return kept(real.timeSeries(c)); };
        f.spectrum = [real, kept](FrameActions& c, int n) { return kept(real.spectrum(c, n)); };
        f.phase = [real, kept](FrameActions& c, int n) { return kept(real.phase(c, n)); };
        f.spectrogram = [real, kept](FrameActions& c, int n) { return kept(real.spectrogram(c, n)); };
        f.surface = [real, kept](FrameActions& c, int n) { return kept(real.surface(c, n)); };
    }
    // The views the frame points to that are the test's: the frame lets go of them before it
    // goes. The ones it made itself it deletes.
    void DetachViews() {
        if (!frame) return;
        auto detach = [this](auto*& view) {
            if (!m_FrameViews.count(view)) view = nullptr;
        };
        detach(RecordsOf(*frame).m_Views.m_pSeriesPlot);
        for (int c = 0; c < 2; ++c) {
            detach(RecordsOf(*frame).m_Views.m_pSpectraPlot[c]);
            detach(RecordsOf(*frame).m_Views.m_pSpectrogram[c]);
            detach(RecordsOf(*frame).m_Views.m_pSurfacePlot[c]);
        }
    }
    // The time-series view, open and active.
    void ActivateSeries() {
        RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
        // as the frame sets them on the views it makes
        series.SetActions(frame.get());
        SeriesViewBinding binding = series.Binding();
        binding.fft = &RecordsOf(*frame).m_FftSettings;
        binding.calibration = RecordsOf(*frame).m_Calibration;
        series.Bind(binding);
        ActivatePlot(*frame, &series);
    }

    // A wave file of `frames` frames (deterministic samples), written to disk and returned by path.
    std::string WriteWave(const std::string& name, const TWaveFormat& format, uint32_t frames,
                          const CalibrationBlock* calibration = nullptr) {
        const std::string path = dir.File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        auto wave = wavetest::MemoryWave(format, wavetest::Frames(format, frames), temp, path);
        if (calibration) wave->SetCalibration(*calibration);
        EXPECT_TRUE(wave->Save()) << path;
        return path;
    }
    // The named wave at `path` as the frame's current wave, in memory mode, and changed.
    TWaveFile* OpenChanged(const std::string& path) {
        auto* wave = new TWaveFile(path, TWaveFile::kMemoryMode, false, temp);
        EXPECT_FALSE(wave->m_bError);
        wave->m_bModified = 1;
        delete RecordsOf(*frame).m_pWaveFile;
        RecordsOf(*frame).m_pWaveFile = wave;
        SetFixedText(RecordsOf(*frame).m_OpenFileName, path);
        return wave;
    }
    // A new, unnamed, changed wave (a recording) as the current wave.
    TWaveFile* NewRecording(uint32_t frames = 4800) {
        const TWaveFormat format = wavetest::Format(48000, 1, 2);
        auto wave = wavetest::MemoryWave(format, wavetest::Frames(format, frames), temp);
        wave->m_bModified = 1;
        RecordsOf(*frame).m_pWaveFile = wave.release();
        return RecordsOf(*frame).m_pWaveFile;
    }
    std::string History(int n) const {
        return platform::IniFile(std::string(FixedText(RecordsOf(*frame).m_ProgramIniPath)))
            .ReadString("FileHistory", std::to_string(n), "");
    }
    // Whether a temporary wave file ("wav…") is in the temporary folder.
    bool TempHoldsAWave() const {
        for (const std::string& name : wavetest::FolderEntries(temp))
            if (name.rfind("wav", 0) == 0) return true;
        return false;
    }
    std::string Remembered() const { return std::string(FixedText(RecordsOf(*frame).m_OpenFileName)); }

    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::ScriptedFileDialogPresenter files;
    testing_support::ScriptedDialogs dialogs;
    StandInTimeView<TSeriesPlot> series;
    std::string temp = dir.File("temp");
    std::string waves = dir.File("waves");
    std::unique_ptr<CMainFrame> frame;

private:
    std::set<const void*> m_FrameViews;
};
