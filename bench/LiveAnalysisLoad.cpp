// live-analysis-load: the analyzer program as a user starts it (the same start-up as quorvex:
// the device link, the system's sound devices, the application and its frame reading the
// configuration beside the program), with one addition: once the main window is on the screen
// it presses Run, lets the run settle, and measures the live analysis for a while. Then it
// prints one line and ends the run and the program:
//
//   live-load: seconds=S analysed=A analysed_per_s=X new_data_blocks_per_s=Y cpu_percent=C
//              gui_thread_cpu_percent=G xruns=R running=1
//
// analysed_per_s counts the blocks the acquisition analysed, new_data_blocks_per_s the blocks of
// new frames that reached the capture ring (frames delivered ÷ block length), cpu_percent the
// process's user and system time from /proc/PID/stat as a share of one core,
// gui_thread_cpu_percent the GUI thread's part of it (the rest is the other threads': the
// JACK client's process thread, the X event reader, ...), xruns the late periods the JACK
// server reported to the analyzer's client while measuring.
//
// scripts/live-analysis-load.sh copies this program to <work>/bin/quorvex, writes the
// configuration there, starts the JACK dummy server, the X server and the tone, and runs it.
// Arguments: MEASURE_SECONDS [SETTLE_SECONDS [LINGER_SECONDS]] (60, 5, 3); after the line it
// keeps running for LINGER_SECONDS so that the script can take its screenshot.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProcStatCpu.h"
#include "analysis/TProcessingChain.h"
#include "app/CQuorviaApp.h"
#include "app/MainMenu.h"
#include "audio/InputRingBuffer.h"
#include "audio/SystemSoundDeviceList.h"
#include "audio/TASIOSoundPort.h"
#include "audio/TSoundInput.h"
#include "devicelink/client/LinkedTrevlink.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() { return bench::ProcessStatCpuSeconds(getpid()); }

// The GUI thread: the main thread, whose id is the process's.
double GuiThreadCpuSeconds() {
    const std::string pid = std::to_string(getpid());
    return bench::StatCpuSeconds("/proc/" + pid + "/task/" + pid + "/stat");
}

struct Sample {
    Clock::time_point wall;
    double cpu = 0.0;
    double guiCpu = 0.0;
    int64_t analysed = 0;
    uint64_t frames = 0;
    uint64_t xruns = 0;
};

Sample Take(const CMainFrame& frame) {
    Sample s;
    s.wall = Clock::now();
    s.cpu = ProcessCpuSeconds();
    s.guiCpu = GuiThreadCpuSeconds();
    s.analysed = RecordsOf(frame).m_Run.m_BlocksAnalysed;
    if (const TSoundInput* input = RecordsOf(frame).m_SoundPorts.Input()) {
        if (const InputRingBuffer* ring = input->GetRing()) s.frames = ring->GetFramesWritten();
        if (const auto* port = dynamic_cast<const TASIOSoundPort*>(input->GetAsioPort())) s.xruns = port->GetXruns();
    }
    return s;
}

double Argument(int argc, char** argv, int i, double fallback) { return i < argc ? std::atof(argv[i]) : fallback; }

}  // namespace

int main(int argc, char** argv) {
    const double measure = Argument(argc, argv, 1, 60.0);
    const double settle = Argument(argc, argv, 2, 5.0);
    const double linger = Argument(argc, argv, 3, 3.0);
    int qtArgc = 1;  // the measuring arguments are no file for the frame to open

    static devicelink::TrevlinkFunctions link;
    uint16_t missing = 0;
    if (devicelink::BindLinkedTrevlink(link, devicelink::kAnalyzerOrdinals, missing)) {
        devicelink::SetTrevlinkFunctions(&link);
        devicelink::RouteLinkedTrevlinkMessageBoxes();
    }
    static SystemSoundDeviceList devices;
    SetSoundDeviceList(&devices);
    CQuorviaApp app(qtArgc, argv);
    if (!app.InitInstance()) return app.ExitInstance();
    CMainFrame& frame = *app.MainFrame();

    auto* timer = new QTimer(QApplication::instance());
    Sample first;
    int phase = 0;  // 0 waiting for the window, 1 settling, 2 measuring, 3 lingering
    Clock::time_point phaseStart = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - phaseStart).count(); };
    QObject::connect(timer, &QTimer::timeout, [&] {
        switch (phase) {
        case 0:
            if (!frame.MainWindow() || !frame.MainWindow()->isVisible() || seconds() < 1.0) return;
            frame.OnCommand(kCmdRun);
            if (!RecordsOf(frame).m_Run.m_bRunning) {
                std::printf("live-load: the run did not start\n");
                std::fflush(stdout);
                QApplication::exit(1);
                return;
            }
            std::printf("live-load: running\n");
            std::fflush(stdout);
            phase = 1;
            phaseStart = Clock::now();
            return;
        case 1:
            if (seconds() < settle) return;
            first = Take(frame);
            phase = 2;
            phaseStart = Clock::now();
            return;
        case 2: {
            if (seconds() < measure) return;
            const Sample last = Take(frame);
            const double wall = std::chrono::duration<double>(last.wall - first.wall).count();
            const double blockFrames = double(TProcessingChain::BlockFrames(RecordsOf(frame).m_FftSettings));
            const double analysed = double(last.analysed - first.analysed);
            std::printf(
                "live-load: seconds=%.1f analysed=%.0f analysed_per_s=%.2f new_data_blocks_per_s=%.2f "
                "cpu_percent=%.2f gui_thread_cpu_percent=%.2f xruns=%llu running=%d\n",
                wall, analysed, analysed / wall,
                blockFrames > 0 ? double(last.frames - first.frames) / blockFrames / wall : 0.0,
                100.0 * (last.cpu - first.cpu) / wall, 100.0 * (last.guiCpu - first.guiCpu) / wall,
                static_cast<unsigned long long>(last.xruns - first.xruns), int(RecordsOf(frame).m_Run.m_bRunning));
            std::fflush(stdout);
            phase = 3;
            phaseStart = Clock::now();
            return;
        }
        default:
            if (seconds() < linger) return;
            timer->stop();
            frame.OnCommand(kCmdStop);
            QApplication::quit();
            return;
        }
    });
    timer->start(100);
    return app.Run();
}
