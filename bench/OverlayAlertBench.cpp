// Cost of an overlay alert: CheckAlerts of one channel after a block, with the alert source
// "Spectrum Exceeds Overlay 1 at ALL frequencies" (56, the live trace) or its peak-hold form
// (66), on a 65536-point analysis (32769 bins) against a 16384-point overlay file. Each check
// compares every bin with the slot's overlay, read from its file when the file changed (here
// once). Reported as blocks a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "ChainFixture.h"
#include "plots/OverlaySlots.h"
#include "support/FrameRecordsAccess.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "OverlayAlertBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

constexpr int kOverlayPoints = 16384;

void WriteOverlay(const std::string& path) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> level(-60.0f, -20.0f);
    std::ofstream out(path);
    out << ";Limit\n";
    for (int i = 0; i < kOverlayPoints; ++i) out << 24000.0 * i / (kOverlayPoints - 1) << "\t" << level(random) << "\n";
}

void BM_CheckOverlayAlert(benchmark::State& state) {
    App();
    bench::ScratchRoot root;
    CMainFrame frame;
    bench::Configure(frame, bench::ChainSettings{65536, 2, 0, 1});
    frame.SetupProcessingChain();
    TSpectralData* spectrum = RecordsOf(frame).m_Chain.Spectrum(0);
    if (!spectrum || spectrum->m_bError) {
        state.SkipWithError("the chain could not be built");
        return;
    }
    std::mt19937 random(9);
    std::uniform_real_distribution<float> level(-90.0f, -10.0f);
    for (unsigned k = 0; k < spectrum->m_NumBins; ++k) {
        spectrum->m_pAvgDb[k] = level(random);
        spectrum->m_pPeakHold[k].Value = level(random);
    }
    const std::string folder = GetFolder(RecordsOf(frame).m_DataPaths, kOverlayFolder);
    std::filesystem::create_directories(folder);
    const std::string file = OverlaySlotFile(folder, true, 1);
    WriteOverlay(file);
    // Stored before the run, as a limit curve is: not one just rewritten, which is read anew.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    RecordsOf(frame).m_SpectrumOpts[0].Overlays1[0].Shown = 1;
    RecordsOf(frame).m_SpectrumOpts[0].PeakHold = 1;
    AlertChannelSettings& alert = RecordsOf(frame).m_AlertSettings[0];
    alert.Enable = 1;
    alert.AlertType = int32_t(state.range(0));
    frame.OnAlerts();  // alerts are checked only while their viewer is open
    float value = 0.0f;
    if (!frame.GetAlertValue(0, alert.AlertType, value)) state.SkipWithError("the source gives no value");
    for (auto _ : state) frame.CheckAlerts(0);
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    frame.OnAlerts();
}
BENCHMARK(BM_CheckOverlayAlert)->Arg(56)->Arg(66)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
