// Export Peak Values: one channel of the selected stretch searched for impulse events above a
// threshold, one line a peak (time, peak, the rms around it and its exposure) in a text file the
// user names. Inline on the GUI thread, in chunks of one second; Esc or a click cancels, and a
// cancelled or failed export leaves no file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/CExportPeakLevelsDlg.h"
#include "analysis/CExportPeakResultsDlg.h"
#include "analysis/PeakEventScan.h"
#include "app/CMainFrame.h"
#include "app/InlineJobDisplay.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveChannelRead.h"

namespace {

constexpr const char* kExportCaption = "Exporting peak data values... press <Esc> to cancel.";
constexpr const char* kNoPeaks = "No Peaks exceeding the threshold were found.";

// The folder the text-file dialog last browsed, kept for the program's run; at first the
// working copy's log folder.
std::string& LastTextFolder() {
    // Created on the first call and returned by reference, so an assignment through the function
    // changes the remembered folder.
    static std::string folder;
    return folder;
}

// The channel's frames [first, first + count) normalised, frames outside the wave silent.
std::vector<float> NormalisedFrames(const TWaveFile& wave, const CalibrationSettings& cal, int channel, int64_t first,
                                    uint32_t count) {
    TWaveFormat format = wave.m_Format;
    // The block takes a single channel, so the copied format drops to one while keeping the wave's
    // rate, sample width and float kind.
    format.Set(wave.m_Format.SamplingRate, 1, wave.m_Format.BytesPerSample, wave.m_Format.IsFloat != 0);
    TSampleBlock block(count, format, 1, false);
    std::vector<float> values(count, 0.0f);
    if (block.m_bError) return values;
    block.SetCalibration(&cal);
    ReadWaveChannel(wave, first, count, channel, block);
    for (uint32_t i = 0; i < count; ++i) values[i] = block.ReadSample(i, true);
    return values;
}

}  // namespace

// Asks for the threshold and hold-off, then for the file, before anything is written, so declining
// either dialog leaves the disk untouched. The scan then takes the stretch chunk by chunk, and
// each event it reports gets its own window read from the wave and one line in the file.
void CMainFrame::ExportPeakValues(unsigned channel, float start, float end) {
    if (!m_pWaveFile) return;
    TWaveFile& wave = *m_pWaveFile;
    // Zero counts as not yet set and gets the default. Both values are frame members handed to the
    // dialog by address.
    if (!(m_PeakExportThreshold != 0.0f)) m_PeakExportThreshold = 10.0f;
    if (!(m_PeakExportHoldOffMs != 0.0f)) m_PeakExportHoldOffMs = 250.0f;
    if (wave.m_Format.NumChannels != 2) channel = 0;
    // Must stay ahead of the calibration lookup below, which is indexed by channel.
    if (channel > 1) return;
    const CalibrationSettings& cal = m_Calibration[channel];
    CExportPeakLevelsDlg levels(m_pFrameWindow, &m_PeakExportThreshold, &m_PeakExportHoldOffMs, cal);
    if (levels.DoModal() != QDialog::Accepted) return;

    const uint32_t rate = wave.m_Format.SamplingRate;
    const float R = float(rate);
    // Hold-off in frames, at least one even when a tiny time truncates to zero: 250 ms at 48000 Hz
    // gives 12000.
    const uint32_t holdOff = std::max(uint32_t(R * (m_PeakExportHoldOffMs / 1000.0f)), 1u);

    if (LastTextFolder().empty()) LastTextFolder() = std::string(FixedText(m_WorkingDataPaths.Folders[kLogFolder]));
    platform::FileDialogRequest request;
    request.title = "Select text file to save peak values";
    request.filter = "Text Files (*.txt)";
    request.initialName = "*.txt";
    request.defaultExtension = "txt";
    request.initialFolder = LastTextFolder();
    request.promptOverwrite = true;
    const std::string path = platform::AskSaveFileName(request);
    if (path.empty()) return;
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        platform::ShowErrorMessage("Failure opening text file for export: " + path);
        return;
    }
    // Remembered only once the file has opened, so a failed choice does not move the next dialog's
    // starting folder.
    LastTextFolder() = ExtractFolder(path);

    const uint32_t s0 = uint32_t(R * start), e0 = uint32_t(R * end);
    // The comparison keeps the unsigned subtraction from wrapping when the end is not after the
    // start.
    const uint32_t n = e0 > s0 ? e0 - s0 : 0;
    bool failed = std::fputs(PeakExportHeader(std::string(FixedText(m_OpenFileName)), cal, m_PeakExportThreshold,
                                              m_PeakExportHoldOffMs)
                                 .c_str(),
                             file) < 0;
    bool cancelled = false;
    int events = 0;
    {
        // The display and the wait cursor live only in this block, so both are gone before any of
        // the message boxes below appears.
        InlineJobDisplay display(m_pStatusbar, m_pFrameWindow);
        display.Begin(kExportCaption);
        platform::WaitCursor wait;
        PeakEventScan scan(s0, e0, m_PeakExportThreshold, holdOff);
        std::vector<PeakEvent> found;
        // One second of frames, and never zero even for a rate of 0.
        const uint32_t chunk = std::max(rate, 1u);
        int shown = -1;
        const float offset = wave.m_bHasTimeStamp && wave.m_bUseTimeOffset ? wave.m_TimeOffset : 0.0f;
        while (!scan.Done() && !failed) {
            // Widened to 64 bits because the product with 100 would overflow 32 bits beyond about
            // 42.9 million frames, some 15 minutes at 48000 Hz.
            const int percent = n ? int(uint64_t(scan.Position() - s0) * 100 / n) : 0;
            if (percent != shown) display.Step(shown = percent);
            const uint32_t p = scan.Position();
            const uint32_t toRead = e0 > p ? std::min(e0 - p, chunk) : 0;
            std::vector<float> values = NormalisedFrames(wave, cal, int(channel), p, chunk);
            // The chunk is read at full length, then everything past the selection's end is
            // silenced so that later samples cannot count as peaks. With 24000 frames left and a
            // chunk of 48000, entries from 24000 on become zero.
            for (uint32_t j = toRead; j < chunk; ++j) values[j] = 0.0f;
            // Magnitudes make negative and positive peaks count alike.
            for (float& v : values) v = std::fabs(v);
            found.clear();
            scan.ScanChunk(values.data(), chunk, found);
            for (const PeakEvent& event : found) {
                const double t = rate ? double(event.frame) / rate + offset : 0.0;
                // The window runs from half a hold-off before the peak to a whole one after it,
                // clamped at the wave's start; signed 64-bit arithmetic lets the difference go
                // below zero first. With a hold-off of 12000, a peak at frame 100000 gives start
                // 94000 and count 18000, and one at 2000 gives 0 and 14000.
                const int64_t w0 = std::max<int64_t>(0, int64_t(event.frame) - holdOff / 2);
                const uint32_t count = uint32_t(int64_t(event.frame) + holdOff - w0);
                // Read afresh from the wave because the window can cross chunk borders and reach
                // outside the selection; these samples also keep their sign.
                const std::vector<float> window = NormalisedFrames(wave, cal, int(channel), w0, count);
                uint32_t k = 0;
                const float rms = PeakWindowRms(window.data(), count, event.peak, holdOff, &k);
                // The write stands left of the ||, so an earlier failure is kept without skipping
                // this line.
                failed = std::fputs(PeakExportLine(t, event.peak, rms, k, rate, cal).c_str(), file) < 0 || failed;
                ++events;
            }
            // Tested before the cancel poll, so a key pressed during the last chunk does not
            // discard a finished export.
            if (scan.Done()) break;
            if (platform::CancelRequested(platform::CancelKind::EscapeOrLeftClick)) {
                cancelled = true;
                break;
            }
        }
    }
    // A full disk shows at the latest when the file is closed.
    failed = std::fflush(file) != 0 || std::ferror(file) || failed;
    // Closing comes first in the expression so that it happens even after a failure, and before
    // the file is removed.
    failed = std::fclose(file) != 0 || failed;
    if (cancelled || failed) std::remove(path.c_str());
    if (failed) {
        platform::ShowErrorMessage("Failure writing text file for export: " + path);
        return;
    }
    if (events == 0) {
        platform::ShowMessageBox(kNoPeaks, platform::kProductTitle, platform::MessageBoxIcon::Information,
                                 platform::MessageBoxButtons::Ok);
        return;
    }
    if (cancelled) return;
    CExportPeakResultsDlg results(m_pFrameWindow, events, path);
    results.DoModal();
}
