// The wave file as the source of Post Process analysis: opening the remembered wave name as the
// current wave and taking its format, calibration and channel layout into the analyzer; binding
// the current wave, or the live blocks, to the time-series view; moving to a time in the wave.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>

#include "analysis/CQueryCalibrationDlg.h"
#include "analysis/CalibrationRatio.h"
#include "app/CMainFrame.h"
#include "audio/TDaqDevice.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TSeriesPlot.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kCannotOpen = "Failure opening file: %s";
constexpr const char* kBadWave =
    "Failure opening wave file:\r\r %s. \r\r1) Please check that the file is valid and not write protected.  "
    "\r\r2) Check that the \\Wave and \\Temp paths in the <File><Set Paths> dialog box are valid and not write "
    "proteced.";

// Whether the path names a regular file this process may read; a FIFO or a device is never
// opened, so that it cannot block the program.
bool IsReadableFile(const std::string& path) {
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

std::string CMainFrame::WaveFolderPath(const std::string& name) const {
    // A bare name is looked up in the wave folder.
    if (name.size() > 3 && name.front() != '/') return GetFolder(m_DataPaths, kWaveFolder) + "/" + name;
    return name;
}

bool CMainFrame::OpenWaveFileForPostProcessing() {
    if (m_OperatingMode == kModeRealTime) return false;
    std::string name(FixedText(m_OpenFileName));
    if (name.empty()) {
        UpdateTitle();
        return true;
    }

    bool openedHere = false;
    if (!m_pWaveFile) {
        name = WaveFolderPath(name);
        if (name.size() >= kPathChars || !IsReadableFile(name)) {
            const bool notAFile = name.size() < kPathChars && platform::IsNotAFile(name);
            platform::ShowMessageBox(notAFile ? platform::NotAFileMessage(name) : FormatWithName(kCannotOpen, name),
                                     platform::kProductTitle, platform::MessageBoxIcon::Warning,
                                     platform::MessageBoxButtons::Ok);
            // The name stays: a file on a drive that is away now opens at the next start. A name
            // too long to keep whole is not kept cut short, as another file's, and a FIFO or a
            // folder never becomes a wave.
            SetFixedText(m_OpenFileName, name.size() < kPathChars && !notAFile ? name : "");
            return false;
        }
        SetFixedText(m_OpenFileName, name);
        // Edits in hard-disk mode without a backup go into the file itself; a file this user may
        // not write is worked on through a copy, so that it can still be analysed. Saving it in
        // place then fails with a message, and the edits stay.
        bool copy = m_FileIo.MakeBackup != 0;
        if (m_FileIo.WaveFileMode == kWaveFileOnDisk && !copy && ::access(name.c_str(), W_OK) != 0) copy = true;
        m_pWaveFile = new TWaveFile(name, uint16_t(m_FileIo.WaveFileMode), copy, GetFolder(m_DataPaths, kTempFolder));
        openedHere = true;
    }

    TWaveFile* wave = m_pWaveFile;
    if (wave->m_bError) {
        platform::ShowMessageBox(FormatWithName(kBadWave, name), platform::kProductTitle,
                                 platform::MessageBoxIcon::Error, platform::MessageBoxButtons::Ok);
        DestroyCurrentWave();
        SetFixedText(m_OpenFileName, "");
        if (m_Views.m_pSeriesPlot) {
            BindTimeSeriesView(nullptr);
            m_SeriesOpts.SourceKind = 1;
            m_Views.m_pSeriesPlot->SetCselTrace(false);
            m_Views.m_pSeriesPlot->ClearSelection();
            m_Views.m_pSeriesPlot->RestoreWaveSpan();
            m_Views.m_pSeriesPlot->RefreshPlot();
        }
        return false;
    }

    m_FftSettings.Format = wave->m_Format;
    if (openedHere && wave->m_DeclaredFrames > wave->GetLength()) {
        // The file ends before its data does: what is there opens, and the user is told.
        platform::ShowMessageBox(
            name + " is damaged: its header claims " + std::to_string(wave->m_DeclaredFrames) + " frames, " +
                std::to_string(wave->GetLength()) + " were found; the rest is not opened",
            platform::kProductTitle, platform::MessageBoxIcon::Warning, platform::MessageBoxButtons::Ok);
    }
    if (openedHere) {
        wave->m_bUseTimeOffset = m_FileIo.ApplyTimeStampToPlots;
        if (!wave->m_bHasCalibration) {
            if (m_Calibration[0].IsEnabled) {
                int answer = 0;
                CQueryCalibrationDlg question(&answer, m_pFrameWindow);
                question.DoModal();
                if (answer == 1) {
                    m_Calibration[0].IsEnabled = 0;
                    m_Calibration[1].IsEnabled = 0;
                }
            }
        } else {
            for (int channel = 0; channel < 2; ++channel) {
                wave->GetChannelCalibration(&m_Calibration[channel], channel);
                ComputeCalibrationRatio(m_Calibration[channel], -1);
            }
            m_Device.DaqInput.DAQ_InputGain = uint16_t(DaqVoltageRangeToGainCode(m_Calibration[0].DAQVoltageRange));
        }
        // Each channel scales by its own calibration: a calibrated right channel stays
        // calibrated beside an uncalibrated left one, and the other way round.
        wave->SetChannelScales(CalibratedChannelScale(m_Calibration[0]), CalibratedChannelScale(m_Calibration[1]));
        if (wave->m_Format.NumChannels == 1) {
            m_FftSettings.ChannelProcessing = 0;
        } else if (m_FftSettings.ChannelProcessing == 0) {
            m_FftSettings.ChannelProcessing = 2;
            m_SeriesOpts.PlotChannel = 2;
        }
    }

    if (m_Views.m_pSeriesPlot) {
        BindTimeSeriesView(wave);
        m_SeriesOpts.SourceKind = 0;
        m_Views.m_pSeriesPlot->SetCselTrace(false);
        m_Views.m_pSeriesPlot->SetTimeSpan(0.0f, TSeriesPlot::kWholeSpanEnd);
        m_Views.m_pSeriesPlot->RefreshPlot();
        SeekToTime(wave->GetPositionSeconds());
    }
    UpdateTitle();
    return true;
}

void CMainFrame::AttachWaveDataToTimeSeries() {
    TSeriesPlot* view = m_Views.m_pSeriesPlot;
    if (!view) return;
    TWaveFile* wave = m_pWaveFile;
    if (!wave) {
        BindTimeSeriesView(nullptr);
        m_SeriesOpts.SourceKind = 1;
        view->ClearSelection();
        view->RestoreWaveSpan();
        view->RefreshPlot();
        return;
    }

    const CalibrationSettings& left = m_Calibration[0];
    const CalibrationSettings& right = m_Calibration[1];
    if (m_Chain.Block(0)) m_Chain.Block(0)->SetCalibration(&left);
    if (wave->m_Format.NumChannels == 2 && m_Chain.Block(1)) m_Chain.Block(1)->SetCalibration(&right);
    // Each channel scales by its own calibration, as its display block does.
    wave->SetChannelScales(CalibratedChannelScale(left), CalibratedChannelScale(right));

    // A run that stops at its first trigger keeps showing the blocks of that trigger.
    if (m_Trigger.Enable && m_Trigger.Mode == kTriggerModeRunOnce) return;
    BindTimeSeriesView(wave);
    m_SeriesOpts.SourceKind = 0;
    view->SetTimeSpan(0.0f, TSeriesPlot::kWholeSpanEnd);
    view->RefreshPlot();
    SeekToTime(wave->GetPositionSeconds());
}

void CMainFrame::SeekToTime(float seconds) {
    if (m_pWaveFile) m_pWaveFile->SeekSeconds(seconds);
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->MoveTimeMarker(seconds);
}
