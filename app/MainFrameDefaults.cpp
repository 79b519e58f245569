// The values every settings record has at a first start, before the program ini file and the
// start-up configuration are read, and what every member keeps that neither file sets. They
// are set record by record in member order; a text shown as empty is zero-filled whole, so the
// records compare and copy as plain bytes. The configuration reader has defaults of its own
// for missing keys, which differ from these in places.
#include <string>

#include "app/CMainFrame.h"
#include "audio/MultitoneKeys.h"
#include "platform/core/FixedText.h"
#include "utilities/TAlertEngine.h"

namespace {

constexpr uint32_t kGridGrey = 8421504;  // 0x808080

void SetScalingDefaults(ScalingSettings& s) {
    s = ScalingSettings{};
    s.AmpScaleType = kAmpScaleDb;
    s.FreqScaleType = kFreqScaleLogarithmic;
    s.OctaveNumber = 3;
}

void SetCalibrationDefaults(CalibrationSettings& c, int channel) {
    c = CalibrationSettings{};  // every byte not set below, the reserved ones too, is 0
    c.RefLevel = 1.0f;
    c.RefType = 1;
    SetFixedText(c.LabelLinear, "Volts rms");
    SetFixedText(c.LabelLog, "dBV rms");
    c.LabelType = 1;
    c.PctFullScale = 0.5f;
    c.CalRatio = 1.0f;
    SetFixedText(c.ChannelName, channel == 0 ? "Left" : "Right");
    c.TransducerSensitivityVolts = 0.05f;
    c.DAQVoltageRange = 10.0f;
    c.CalVersion = 5100;
}

void SetSeriesDefaults(TimeSeriesPlotSettings& s) {
    s = TimeSeriesPlotSettings{};
    s.AmpScaleType = 0;
    s.PlotChannel = 0;
    s.ShowToolbar = 1;
    s.GridYEnabled = 1;
    s.GridXEnabled = 1;
    s.PlotTop = 10.0f;
    s.PlotRange = 200.0f;
    s.PlotCenter = 0.0f;
    s.BackgroundColor = 16777215;
    s.LineColor = 255;
    s.GridColor = kGridGrey;
    s.SourceKind = 1;
    s.StartTime = 0.0f;
    s.StopTime = 1.0f;
    s.DisplayMaxMinRangeAsRMS = 0;
    s.IntervalFlag = 0;
    s.IntervalSecs = 0.02f;
    s.GrabCursorFlag = 0;
    s.ShowThresholdLine = 0;
    s.ThresholdLevel = 50.0f;
    s.ThresholdColor = 16711808;
}

void SetMarkerDefaults(MarkerSettings& m) {
    m = MarkerSettings{};
    for (int i = 0; i < kMarkerCount; ++i) {
        m.MarkerEnable[i] = 0;
        m.MarkerFreq[i] = 1000.0f;
        m.LabelType[i] = 2;
    }
    m.PeakHoldFlag = 0;
}

void SetCompositeDefaults(CompositeOverlaySettings& c) {
    c = CompositeOverlaySettings{};
    c.FirstIndex = 0;
    c.SecondIndex = 1;
}

void SetSpectrumDefaults(SpectrumPlotSettings& s) {
    s = SpectrumPlotSettings{};
    s.PlotType = 0;
    s.ShowToolbar = 1;
    s.GridYEnabled = 1;
    s.GridXEnabled = 1;
    s.PlotTop = 0.0f;
    s.PlotRange = 120.0f;
    s.StartFreq = 20.0f;
    s.StopFreq = 20000.0f;
    s.BackgroundColor = 14483455;
    s.PeakColor = 255;
    s.LineColor = 16711680;
    s.GridColor = kGridGrey;
    s.MarkerColor = 0;
    s.ShowRMSLevel = 0;
    s.ShowPowerMeter = 1;
    s.PeakHold = 2;
    s.ShowOverlayControls = 1;
    s.OverlayLegendSize = 10;
    for (int n = 0; n < kOverlaySlots; ++n) {
        s.Overlays1[n] = {0, kDefaultOverlayColors[n], 0.0f};
        s.Overlays2[n] = s.Overlays1[n];
    }
    SetCompositeDefaults(s.Composite1);
    SetCompositeDefaults(s.Composite21);
    SetCompositeDefaults(s.Composite2);
    SetCompositeDefaults(s.Composite22);
    s.GrabCursorFlag = 1;
    s.GrabCursorToPeakHoldFlag = 1;
    s.IntervalFlag = 1;
    s.IntervalSecs = 0.02f;
    s.DrawThickSpectrum = 0;
    s.DrawThickPeakHold = 0;
    s.DrawThickOverlays = 0;
    s.DrawThickMarkers = 0;
}

void SetPhaseDefaults(PhasePlotSettings& s) {
    s = PhasePlotSettings{};
    s.ShowToolbar = 1;
    s.GridYEnabled = 1;
    s.GridXEnabled = 1;
    s.PlotTop = 180.0f;
    s.PlotRange = 360.0f;
    s.StartFreq = 20.0f;
    s.StopFreq = 20000.0f;
    s.BackgroundColor = 16776960;
    s.LineColor = 0;
    s.GridColor = kGridGrey;
    s.MarkerColor = 255;
    s.GrabCursorFlag = 0;
    s.IntervalFlag = 0;
    s.IntervalSecs = 0.02f;
}

// The spectrogram and the 3-D surface share their first eight options.
template <class Settings>
void SetSpanDefaults(Settings& s) {
    s = Settings{};
    s.ShowToolbar = 1;
    s.IntervalFlag = 0;
    s.IntervalSecs = 0.1f;
    s.PlotTop = 0.0f;
    s.PlotRange = 60.0f;
    s.UseFullSpan = 1;
    s.StartFreq = 20.0f;
    s.StopFreq = 20000.0f;
}

void SetSpectrogramDefaults(SpectrogramPlotSettings& s) {
    SetSpanDefaults(s);
    s.ColorMode = 0;
    s.MinCustomColor = 65535;
    s.MaxCustomColor = 255;
    s.Intensity = 0;
    s.Direction = 0;
    s.ScrollType = 0;
}

void SetSurfaceDefaults(SurfacePlotSettings& s) {
    SetSpanDefaults(s);
    s.BackgroundColor = 0;
    s.LineColor = 13107200;
    s.MinCustomColor = 65535;
    s.MaxCustomColor = 255;
    s.Intensity = 0;
    s.ColorMode = 0;
}

void SetGeneratorChannelDefaults(GeneratorChannelSettings& c) {
    c = GeneratorChannelSettings{};
    c.SigType = 3;
    c.NoiseBurst = {1, 1000, 2000};
    c.FreqSweep = {1000.0f, 2000.0f, 10000, 1, 0, 0};
    c.FreqStep.FStartHz = 20.0f;
    c.FreqStep.FStopHz = 22000.0f;
    c.FreqStep.StepSize = 1000.0f;
    c.FreqStep.OctaveNumber = 3;
    c.FreqStep.DwellTimeMSec = 1000;
    c.FreqStep.StepType = 1;
    c.FreqStep.SingleStepFlag = 0;
    c.FreqStep.ReturnStepFlag = 0;
    c.LevelSweep.StartDB = -20.0f;
    c.LevelSweep.StopDB = 0.0f;
    c.LevelSweep.FreqHz = 1000.0f;
    c.LevelSweep.TimeMSec = 10000;
    c.Tones = DefaultMultitoneSettings();
    c.ToneBurst = {1000, 1000, 2000};
    c.IMD = {0, 100.0f, 5000.0f, 4.0f};
    c.Pulse = {200, 10000, 0};
    c.Sawtooth = {1, 1000.0f};
    c.Triangular.FreqHz = 1000.0f;
    c.Square = {2000.0f, 50};
    c.UserDefined.RepeatFlag = 1;
    SetFixedText(c.DTMF.KeyString, "1234567890*#ABCD");
    c.DTMF.PulseWidthMsec = 100;
    c.DTMF.PulseSpacingMsec = 100;
    c.DTMF.TwistDB = 3.0f;
    c.DTMF.RepeatFlag = 0;
}

void SetGeneratorDefaults(GeneratorSettings& g) {
    g = GeneratorSettings{};
    g.OutputLevel = -6.0f;
    g.OutputLevelR = -6.0f;
    g.OutputUnits = 0;
    g.FSOption = 1;
    g.FSVoltage = 1.0f;
    SetGeneratorChannelDefaults(g.Left);
    g.Right = g.Left;
    g.LockSignalGeneratorChannels = 0;
}

void SetLeqDefaults(LeqSettings& l) {
    l = LeqSettings{};
    l.LeqT_RefTimeSec = 3600;
    l.LeqT_Weight = l.Leq_Weight = l.Lsel_Weight = 1;
    l.Lpk_Weight = l.Lmaxmin_Weight = l.Lstats_Weight = 1;
    l.LeqT_Avg = l.Leq_Avg = l.Lsel_Avg = 3;
    l.Lpk_Avg = 0;
    l.Lmaxmin_Avg = l.Lstats_Avg = 1;
    l.UpdateIntervalSec = 1.0f;
    l.RecalculationMode = 0;
}

void SetThdFreqDefaults(ThdFreqSettings& t) {
    t = ThdFreqSettings{};
    t.LineColor = 65535;
    t.BackgroundColor = 0;
    t.GridColor = 32768;
    t.LimitColor = 255;
    t.PlotTop = 10.0f;
    t.PlotBottom = 0.001f;
    t.NumChannels = 1;
    t.SignalLevelL = 0.0f;
    t.SignalLevelR = 0.0f;
    t.StartFreq = 20.0f;
    t.StopFreq = 20000.0f;
    t.StepType = 1;
    t.StepSizeHz = 1000.0f;
    t.OctaveNumber = 3;
    t.DwellTimeMSec = 1000;
    t.FreqScaleType = 1;
    t.AmpScaleType = 1;
    t.StandardWeighting = 0;
    t.PromptToSave = 1;
    t.LimitEnableA = 1;
    t.LimitEnableB = 0;
    t.THD_only = 0;
}

void SetReverbDefaults(ReverbSettings& r) {
    r = ReverbSettings{};
    r.SmoothingMethod = 1;
    r.SmoothingAverageTime = 0.1f;
    r.ExtrapolationMethod = 1;
    r.MaxDecayTime = 10.0f;
    r.DisplayedDecayTime = 10.0f;
    r.DisplayedRTTime = 5;
    r.DisplayedDecayBand = 10;
    r.BarColor = 16711680;
    r.BackgroundColor = 12910591;
    r.DecayColor = 128;
    r.SurfaceColor = 16711680;
    r.GridColor = kGridGrey;
    r.PlotTop = 20.0f;
    r.PlotRange = 80.0f;
    r.PromptToSave = 1;
    r.StartTimeOffsetMsec = 0;
    r.AutoResetStartOffsetFlag = 1;
    r.OctaveNumber = 3;
}

void SetMacroDefaults(MacroOptions& m) {
    m = MacroOptions{};
    m.OverwriteFlag = 1;
    SetFixedText(m.OutputViewerProgram, "Notepad.exe");
    m.ShowUserBtnToolbar = 0;
    for (int i = 0; i < kMacroButtons; ++i) SetFixedText(m.BtnLabel[i], "Test " + std::to_string(i + 1));
}

void SetDataLogDefaults(DataLogSettings& d) {
    d = DataLogSettings{};
    d.Enable = 0;
    d.FilenameFormat = 0;
    d.OverwriteFlag = 1;
    d.IncludeHeaderFlag = 1;
    d.IncludeTimeStampFlag = 1;
    SetFixedText(d.LogViewerProgram, "Notepad.exe");
    for (DataLogChannelSettings& c : d.Channels) {
        c.Enable = 0;
        c.IntervalFlag = 0;
        c.IntervalSecs = 0.0f;
        c.bResetAverage = 0;
        c.bResetPeakHold = 0;
        c.bApplyThreshold = 0;
        c.ThresholdType = 1;
        c.ThresholdLevel = 80.0f;
    }
    d.Channels[0].Items[1] = 1;  // the left channel logs item 1; the right one nothing
}

void SetPrintDefaults(PrintOptions& p) {
    p = PrintOptions{};
    p.MarginLeft = p.MarginRight = p.MarginTop = p.MarginBottom = 1.0f;  // inches
    p.EnableCommentBlock = 0;
}

}  // namespace

void CMainFrame::SetConstructionDefaults() {
    m_bShowToolbar = 1;
    m_bShowToolbar2 = 1;
    m_bShowStatusbar = 1;
    m_OperatingMode = kModeRealTime;

    FftSettings& s = m_FftSettings;
    s.Format.Set(48000, 1, 2, false);
    s.FFTsize = 8192;
    s.DecimationRatio = 1;
    s.ApplyLowPassFilter = 0;
    s.AverageBlocks = 1;
    s.AverageType = 0;
    s.AverageMode = 0;
    s.AverageSpeed = 1;
    s.SmoothingWindow = 4;
    s.SmoothingWindowR = 4;
    s.OverlapPercent = 50;
    s.ChannelProcessing = 0;
    s.DelayChannel = 0;
    s.DelayTimeMsec = 0.0f;
    s.DelaySamples = 0;
    s.EnableOverloadDetection = 1;
    s.ExcludeOverloadFlag = 0;
    s.SamplingRateCorrectionFactor = 1.0f;
    s.IndependentScalingAndCalibration = 0;
    s.KaiserWindowAlpha = 5.0f;
    s.ForceWindowWidth = 50.0f;
    s.ExponentialWindowTimeConstant = 10.0f;

    for (int ch = 0; ch < 2; ++ch) SetScalingDefaults(m_Scaling[ch]);
    for (int ch = 0; ch < 2; ++ch) SetCalibrationDefaults(m_Calibration[ch], ch);

    m_Trigger = TriggerSettings{};
    m_Trigger.Threshold = 25.0f;
    m_Trigger.DelayType = kTriggerDelayPost;
    m_Trigger.DelayUnits = kTriggerDelayInMsec;
    m_Trigger.DelayMsec = 5.0f;
    m_Trigger.DelayPctFFT = 25.0f;
    m_TriggerCount = 0;
    m_bTriggerDetected = 0;
    m_bPostTriggerFilling = 0;
    m_PostTriggerFillPct = 0.0f;

    FilterSettings& fs = m_FilterSettings;
    fs = FilterSettings{};
    fs.Type = kFilterLowPass;
    fs.NumTaps = 499;
    fs.HPCutoffHz = 1000;
    fs.LPCutoffHz = 1000;
    fs.BPCenterHz = 1000;
    fs.BPWidthHz = 500;
    fs.NCenterHz = 1000;
    fs.NWidthHz = 500;
    fs.FilterGainDB = 0.0f;
    fs.DoLeft = 1;
    fs.DoRight = 1;

    // The ports stay as they are: none exist yet.
    m_Device.SoundCardDriverMode = kDriverWaveAudio;
    m_Device.InputDeviceIndex = 0;
    m_Device.OutputDeviceIndex = 0;
    m_Device.EnableInputMonitor = false;
    m_Device.DaqInput = DaqInputSettings{};  // gain 1, no transducer power
    m_Device.DAQ_PowerDownFlag = 1;

    m_RunControl = RunControlSettings{};
    m_RunControl.Mode = kRunUntilStop;
    m_RunControl.LimitFFT = 500;
    m_RunControl.LimitSeconds = 10.0f;
    m_RunControl.RunDelaySeconds = 2.0f;
    m_RunControl.UpdateIntervalMilliseconds = 100;
    m_RemoteRunCount = 0;
    m_bRemoteRunRequest = 0;

    m_bRunning = 0;
    m_BlocksAnalysed = 0;
    m_RunStartTimeOfDay = 0.0;
    m_OverloadCount[0] = m_OverloadCount[1] = 0;
    m_bLiveBlocksShown = 0;
    SetFixedText(m_OpenFileName, "");
    m_FileIo = FileIoSettings{};  // the record's own member values are the first-start ones

    SetSeriesDefaults(m_SeriesOpts);
    for (int ch = 0; ch < 2; ++ch) SetMarkerDefaults(m_Markers[ch]);
    SetSpectrumDefaults(m_SpectrumOpts[0]);
    m_SpectrumOpts[1] = m_SpectrumOpts[0];
    for (int ch = 0; ch < 2; ++ch) {
        SetPhaseDefaults(m_PhaseOpts[ch]);
        SetSpectrogramDefaults(m_SpectrogramOpts[ch]);
        SetSurfaceDefaults(m_SurfaceOpts[ch]);
    }

    m_bSkipNextKeyUp = 0;
    m_bPlaybackRunning = 0;
    SetGeneratorDefaults(m_GeneratorSettings);

    m_NoiseFigurePolarity = 6;
    SetLeqDefaults(m_LeqSettings);
    SetThdFreqDefaults(m_ThdFreqSettings);
    SetReverbDefaults(m_ReverbSettings);
    SetMacroDefaults(m_MacroOptions);
    m_DelayFinderSettings = {.DisplayUnits = 0, .MaxDelayMsec = 500, .SpeedOfSound = 1130.0f};
    m_PhaseScopeSettings = PhaseScopeSettings{};
    m_PhaseScopeSettings.LineColor = 65535;
    m_PhaseScopeSettings.BackgroundColor = 0;
    m_PhaseScopeSettings.GridColor = 12632256;
    m_PhaseScopeSettings.DisplayFormat = 0;
    ResetPhaseScopeUnsavedMembers(m_PhaseScopeSettings);
    m_CselSettings = CselSettings{};
    m_CselSettings.ThresholdLimitDB_L = 150.0;
    m_CselSettings.ThresholdLimitDB_R = 150.0;
    SetDataLogDefaults(m_DataLogSettings);
    for (int ch = 0; ch < 2; ++ch) TAlertEngine::SetDefaults(m_AlertSettings[ch]);
    SetPrintDefaults(m_PrintOptions);
}
