// The data view: its table texts for spectra, phases and time series, and the window a
// spectrum view opens (title, scroll range and steps, painting, the close box, a chain rebuild).
#include "support/FrameRecordsAccess.h"
#include "utilities/CDataView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <memory>
#include <string>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "app/UtilityViewerFixture.h"
#include "platform/ui/ModalDialog.h"
#include "plots/SpectrumMenus.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

// A 48 kHz narrowband spectrum of `fftSize` points analysed from bin `first` to bin `last`.
std::unique_ptr<TSpectralData> Spectrum(uint32_t fftSize, unsigned first, unsigned last, uint16_t ampScale) {
    FftSettings fft = FftSettings::Defaults();
    fft.Format = TWaveFormat(48000, 2, 2);
    fft.FFTsize = fftSize;
    ScalingSettings scaling = ScalingSettings::Defaults();
    scaling.AmpScaleType = ampScale;
    auto s = std::make_unique<TSpectralData>(fft, scaling, 0, false);
    s->m_LowLimit = float(first) * s->m_BinWidth;
    s->m_HighLimit = float(last) * s->m_BinWidth;
    return s;
}

// Every array the display values may come from holds `db` at bin k.
void SetLevel(TSpectralData& s, unsigned k, float db) {
    for (float* values : {static_cast<float*>(s.m_pAvgDb), s.m_pLiveDb})
        if (values) values[k] = db;
}

TEST(DataViewTableTest, SpectralRowsFrequenciesValuesAndUnits) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto left = Spectrum(8192, 2, 4055, 1);
    ASSERT_FALSE(left->m_bError);
    ASSERT_EQ(left->GetFirstBin(), 2u);
    ASSERT_EQ(left->GetLastBin(), 4055u);
    SetLevel(*left, 2, -12.5f);
    DataViewSources s;
    s.kind = kDataViewSpectral;
    s.source1 = left.get();
    EXPECT_EQ(DataViewRowCount(s), 4055);
    EXPECT_EQ(DataViewFirstIndex(s), 2u);
    EXPECT_EQ(DataViewCell(s, 2, 0), "11.7188");
    EXPECT_EQ(DataViewCell(s, 2, 1), "-12.50");
    EXPECT_EQ(DataViewCell(s, 2, 2), "");  // no second source
    EXPECT_EQ(DataViewHeader(s, 2), "");

    auto right = Spectrum(8192, 2, 4055, 0);
    s.source2 = right.get();
    const struct {
        int channelProcessing;
        const char* first;
        const char* second;
    } units[] = {{0, "dB", "level"}, {10, "coherence", "level"}, {11, "dB", "coherence"}, {12, "dB", "coherence"}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.channelProcessing);
        s.channelProcessing = u.channelProcessing;
        EXPECT_EQ(DataViewHeader(s, 0), "Hz");
        EXPECT_EQ(DataViewHeader(s, 1), u.first);
        EXPECT_EQ(DataViewHeader(s, 2), u.second);
    }
    s.source1 = nullptr;
    s.source2 = nullptr;
    EXPECT_EQ(DataViewRowCount(s), kDataViewEmptyRows);
    EXPECT_EQ(DataViewCell(s, 2, 0), "");
}

TEST(DataViewTableTest, PhaseColumnsShowEachSourcesPhase) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto left = Spectrum(1024, 1, 300, 1);
    auto right = Spectrum(1024, 1, 300, 1);
    ASSERT_NE(left->m_pAvgComplex, nullptr);
    ASSERT_NE(right->m_pAvgComplex, nullptr);
    left->m_pAvgComplex[2 * 5] = -1.0f;      // 180 degrees
    right->m_pAvgComplex[2 * 5 + 1] = 1.0f;  // 90 degrees
    DataViewSources s;
    s.kind = kDataViewPhase;
    EXPECT_EQ(DataViewRowCount(s), kDataViewEmptyRows);
    s.source1 = left.get();
    EXPECT_EQ(DataViewRowCount(s), 301);
    EXPECT_EQ(DataViewHeader(s, 1), "Degrees");
    EXPECT_EQ(DataViewHeader(s, 2), "");
    EXPECT_EQ(DataViewCell(s, 5, 1), "180");
    EXPECT_EQ(DataViewCell(s, 5, 2), "");
    s.source2 = right.get();
    EXPECT_EQ(DataViewHeader(s, 2), "Degrees");
    EXPECT_EQ(DataViewCell(s, 5, 2), "90");
    EXPECT_EQ(DataViewCell(s, 5, 0), "234.3750");
}

TEST(DataViewTableTest, TimeSeriesOfTheWaveAndOfTheBlocks) {
    // A mono 16-bit wave at 8 kHz: 0, then full scale.
    TWaveFile wave(4, TWaveFormat(8000, 1, 2), std::string());
    auto* data = reinterpret_cast<int16_t*>(wave.m_pData);
    data[0] = 0;
    data[1] = 32767;
    wave.m_Length = 4;
    CalibrationSettings cal[2] = {CalibrationSettings::Defaults(0), CalibrationSettings::Defaults(1)};
    DataViewSources s;
    s.kind = kDataViewTimeSeries;
    s.series.sourceKind = 0;
    EXPECT_EQ(DataViewRowCount(s), kDataViewEmptyRows);
    s.series.wave = &wave;
    s.series.calibration = cal;
    EXPECT_EQ(DataViewRowCount(s), 5);
    EXPECT_EQ(DataViewHeader(s, 0), "Milliseconds");
    EXPECT_EQ(DataViewCell(s, 1, 0), "0.125");
    EXPECT_EQ(DataViewCell(s, 1, 1), "100");  // percent of full scale without calibration
    EXPECT_EQ(DataViewCell(s, 1, 2), "");     // mono: no right values
    s.series.ampScale = 1;
    EXPECT_EQ(DataViewCell(s, 0, 1), "-999.9");
    cal[0].IsEnabled = 1;
    s.series.ampScale = 0;
    EXPECT_EQ(DataViewCell(s, 1, 1), "1");

    // The analysis blocks at 48 kHz decimated by 4: 12 kHz of time.
    TSampleBlock left(400, TWaveFormat(48000, 2, 2), 4, false), right(400, TWaveFormat(48000, 2, 2), 4, false);
    left.m_Count = 400;
    right.m_Count = 400;
    right.WriteStoredValue(3, -32767);
    s.series = DataViewSeries{1, 2, nullptr, &left, &right, nullptr};
    EXPECT_EQ(DataViewRowCount(s), int(left.GetOutputCount()) + 1);
    EXPECT_EQ(DataViewCell(s, 3, 0), "0.25");
    EXPECT_EQ(DataViewCell(s, 3, 2), "-1.000000");
    s.series.right = nullptr;
    EXPECT_EQ(DataViewCell(s, 3, 2), "");
}

class DataViewWindowTest : public UtilityViewerFixture {
protected:
    TSpectraPlot* SpectrumView() const { return RecordsOf(*frame).m_Views.m_pSpectraPlot[0]; }
};

TEST_F(DataViewWindowTest, TheSpectrumViewsCommandOpensAScrollingTableThatItsCloseBoxEnds) {
    frame->OpenSpectrumView(0);
    TSpectraPlot* view = SpectrumView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Binding().spectrum, nullptr);
    view->OnCommand(kCmdViewDataValues);
    CDataView* data = view->DataView();
    ASSERT_NE(data, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(data->isVisible());
    EXPECT_EQ(data->windowTitle().toStdString(), "Spectral Data");
    EXPECT_EQ(data->size(), QSize(CDataView::kWidth, CDataView::kHeight));
    QScrollBar* bar = platform::FindControl<QScrollBar>(data, CDataView::kScrollBarId);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(CDataView::kWidth - 12, 0, 12, CDataView::kHeight));
    const int rows = data->GetRowCount();
    EXPECT_EQ(rows, int(view->Binding().spectrum->GetLastBin() - view->Binding().spectrum->GetFirstBin()) + 2);
    EXPECT_EQ(bar->maximum(), rows - CDataView::kHeight / 18);

    // Page down, line up, the thumb: the first row follows.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(data->ScrollPosition(), 12);
    data->OnVScroll(0, 0);
    EXPECT_EQ(data->ScrollPosition(), 11);
    data->OnVScroll(4, 100);
    EXPECT_EQ(data->ScrollPosition(), 100);

    // White under a grey grid, with the frequency of the first shown row in column 1.
    const QImage image = data->grab().toImage();
    EXPECT_EQ(image.pixel(50, 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(50, 18) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(image.pixel(100, 10) & 0xFFFFFF, 0x808080u);
    int dark = 0;
    for (int x = 2; x < 98; ++x)
        for (int y = 20; y < 35; ++y) dark += (qGray(image.pixel(x, y)) < 100) ? 1 : 0;
    EXPECT_GT(dark, 10);

    // A rebuild of the chain hands the data view the new spectrum.
    frame->SetupProcessingChain();
    EXPECT_EQ(data->m_pSource1, view->Binding().spectrum);

    // The close box: the view forgets it once control is back in the event loop.
    data->close();
    EXPECT_EQ(view->DataView(), data);
    QApplication::processEvents();
    EXPECT_EQ(view->DataView(), nullptr);
}

TEST_F(DataViewWindowTest, TheTimeSeriesViewsCommandListsTheCurrentWave) {
    wave = new TWaveFile(480, TWaveFormat(48000, 2, 2), std::string());
    reinterpret_cast<int16_t*>(wave->m_pData)[2 * 10 + 1] = 32767;
    wave->m_Length = 480;
    RecordsOf(*frame).m_pWaveFile = wave;
    RecordsOf(*frame).m_SeriesOpts.SourceKind = 0;
    frame->OpenTimeSeriesView();
    TSeriesPlot* view = RecordsOf(*frame).m_Views.m_pSeriesPlot;
    ASSERT_NE(view, nullptr);
    view->OnCommand(904);
    ASSERT_NE(view->DataView(), nullptr);
    CDataView& data = *view->DataView();
    EXPECT_EQ(data.windowTitle().toStdString(), "Time Series");
    EXPECT_EQ(data.GetRowCount(), 481);
    const DataViewSources sources = data.Sources();
    EXPECT_EQ(DataViewCell(sources, 10, 2), "100.000000");  // percent of full scale
    view->OnCommand(904);                                   // a second use closes it
    EXPECT_EQ(view->DataView(), nullptr);
    frame->OnCloseAllPlots();  // the view goes before the frame
}

}  // namespace
