/*
 * Puts the records behind a set of references back to their first-start values, so each change
 * lands directly in the owner, be it a frame or a store. Structured records are replaced whole by
 * their own Defaults(), while the plain flags and numbers are set here. m_DataPaths,
 * m_WindowPlacements and m_CurrentConfigName are not written.
 */
#include "app/SettingsRecords.h"

#include "platform/core/FixedText.h"

// Can be const because only the objects referred to change, not the references themselves.
void SettingsRecords::SetFirstStartValues() const {
    m_bShowToolbar = 1;
    m_bShowToolbar2 = 1;
    m_bShowStatusbar = 1;
    m_OperatingMode = kModeRealTime;

    m_FftSettings = FftSettings::Defaults();
    for (int ch = 0; ch < 2; ++ch) m_Scaling[ch] = ScalingSettings::Defaults();
    for (int ch = 0; ch < 2; ++ch) m_Calibration[ch] = CalibrationSettings::Defaults(ch);
    m_Trigger = TriggerSettings::Defaults();
    m_FilterSettings = FilterSettings::Defaults();

    DeviceSettings device = DeviceSettings::Defaults();
    // Spare is carried into the fresh record first, since the whole-record assignment below would
    // otherwise overwrite it.
    device.Spare = m_Device.Spare;
    m_Device = device;

    m_RunControl = RunControlSettings::Defaults();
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
