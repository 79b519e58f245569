// Data logging of the per-bin items (spectrum, peak hold, phase and complex values: items 12, 13,
// 14 and 33) on a stereo chain at 8192 and 65536 points: the time of both channels' rows of one
// analysed block, against the acquisition tick of 10 ms. The files are emptied every 32 blocks
// so that they stay small.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ChainFixture.h"
#include "app/DataPaths.h"
#include "support/FrameRecordsAccess.h"

namespace {

void BM_LogPerBinItems(benchmark::State& state) {
    const bench::ChainSettings settings = bench::StereoBlocks(int(state.range(0)));
    char pattern[] = "/tmp/quorvex-datalog-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    const bool built = bench::WithChain(settings, [&](CMainFrame& frame) {
        bench::AnalyseNoise(frame);
        SetFolder(RecordsOf(frame).m_WorkingDataPaths, kLogFolder, folder.string());
        DataLogSettings& d = RecordsOf(frame).m_DataLogSettings;
        d = DataLogSettings::Defaults();
        d.Enable = 1;
        for (DataLogChannelSettings& c : d.Channels) {
            c.Enable = 1;
            c.Items[1] = 0;
            for (int item : {12, 13, 14, 33}) c.Items[item] = 1;
        }
        frame.StartDataLogging();
        float time = 0.0f;
        int rows = 0;
        for (auto _ : state) {
            frame.LogDataRow(0, time);
            frame.LogDataRow(1, time);
            time += 0.1f;
            if (++rows % 32 == 0) {
                state.PauseTiming();
                frame.StartDataLogging();
                state.ResumeTiming();
            }
        }
        frame.StopDataLogging();
    });
    std::filesystem::remove_all(folder);
    if (!built) state.SkipWithError("the chain could not be built");
}

BENCHMARK(BM_LogPerBinItems)->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
