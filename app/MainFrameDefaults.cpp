// The values every settings record has at a first start, before the program ini file and the
// start-up configuration are read, and what every member keeps that neither file sets. Each
// record gives its own first-start values (its Defaults()); they are set record by record in
// member order. The configuration reader has defaults of its own for missing keys, which
// differ from these in places.
#include "app/CMainFrame.h"
#include "platform/core/FixedText.h"

void CMainFrame::SetConstructionDefaults() {
    m_bShowToolbar = 1;
    m_bShowToolbar2 = 1;
    m_bShowStatusbar = 1;
    m_OperatingMode = kModeRealTime;

    m_FftSettings = FftSettings::Defaults();
    for (int ch = 0; ch < 2; ++ch) m_Scaling[ch] = ScalingSettings::Defaults();
    for (int ch = 0; ch < 2; ++ch) m_Calibration[ch] = CalibrationSettings::Defaults(ch);

    m_Trigger = TriggerSettings::Defaults();
    m_TriggerCount = 0;
    m_bTriggerDetected = 0;
    m_bPostTriggerFilling = 0;
    m_PostTriggerFillPct = 0.0f;

    m_FilterSettings = FilterSettings::Defaults();

    // The ports stay as they are: none exist yet.
    DeviceSettings device = DeviceSettings::Defaults();
    device.m_PSoundIn = m_Device.m_PSoundIn;
    device.m_PSoundOut = m_Device.m_PSoundOut;
    device.Spare = m_Device.Spare;
    m_Device = device;

    m_RunControl = RunControlSettings::Defaults();
    m_RemoteRunCount = 0;
    m_bRemoteRunRequest = 0;

    m_bRunning = 0;
    m_BlocksAnalysed = 0;
    m_RunStartTimeOfDay = 0.0;
    m_OverloadCount[0] = m_OverloadCount[1] = 0;
    m_bLiveBlocksShown = 0;
    SetFixedText(m_OpenFileName, "");
    m_FileIo = FileIoSettings::Defaults();

    m_SeriesOpts = TimeSeriesPlotSettings::Defaults();
    for (int ch = 0; ch < 2; ++ch) m_Markers[ch] = MarkerSettings::Defaults();
    m_SpectrumOpts[0] = SpectrumPlotSettings::Defaults();
    m_SpectrumOpts[1] = m_SpectrumOpts[0];
    for (int ch = 0; ch < 2; ++ch) {
        m_PhaseOpts[ch] = PhasePlotSettings::Defaults();
        m_SpectrogramOpts[ch] = SpectrogramPlotSettings::Defaults();
        m_SurfaceOpts[ch] = SurfacePlotSettings::Defaults();
    }

    m_bSkipNextKeyUp = 0;
    m_bPlaybackRunning = 0;
    m_GeneratorSettings = GeneratorSettings::Defaults();

    m_NoiseFigurePolarity = 6;
    m_LeqSettings = LeqSettings::Defaults();
    m_ThdFreqSettings = ThdFreqSettings::Defaults();
    m_ReverbSettings = ReverbSettings::Defaults();
    m_MacroOptions = MacroOptions::Defaults();
    m_DelayFinderSettings = DelayFinderSettings::Defaults();
    m_PhaseScopeSettings = PhaseScopeSettings::Defaults();
    m_CselSettings = CselSettings::Defaults();
    m_DataLogSettings = DataLogSettings::Defaults();
    for (int ch = 0; ch < 2; ++ch) m_AlertSettings[ch] = AlertChannelSettings::Defaults();
    m_PrintOptions = PrintOptions::Defaults();
}
