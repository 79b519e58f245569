#pragma once
// What a plot view asks of the frame that holds it: the notices of its window, the frame's
// commands it starts, the analyses of its selection, and the little it needs to know of the
// run. The frame implements it; a view holds a pointer to it (null for a view on its own, which
// asks nothing and reads no run as going). The data a view draws is handed to it as records
// and const chain objects, never through this interface; what a view's commands change in the
// spectra it shows, the frame changes here. GUI thread only.
#include <cstdint>
#include <string>

class TSpectralData;
struct SpectrumPlotSettings;

class FrameActions {
public:
    // ---- the run, as the views' commands and histories need it
    // An acquisition, a recorder playback or a Post Process run is going on.
    virtual bool IsRunning() const = 0;
    // A segment or a recording is being played.
    virtual bool IsPlaybackRunning() const = 0;
    // The frame is in Post Process mode.
    virtual bool IsPostProcessMode() const = 0;
    // The program ini file, which holds the views' display options.
    virtual std::string ProgramIniPath() const = 0;

    // ---- notices of a view's window (each with the view)
    virtual void UpdateTitle() = 0;
    virtual int OnClosingView(const void* view) = 0;
    virtual int OnRefreshBars(const void* view) = 0;
    virtual void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) = 0;

    // ---- the frame's commands
    // A menu command of the frame, as its menu runs it (the Plot Options sheet).
    virtual void OnCommand(int id) = 0;
    // The edit commands on the current wave's selection and the "Save to Wave File..." command.
    virtual void OnEditSelectAll() = 0;
    virtual void OnEditCut() = 0;
    virtual void OnEditCopy() = 0;
    virtual void OnEditMute() = 0;
    virtual void OnEditFilter() = 0;
    virtual void SaveSelectionAsWave() = 0;
    // The segment [start, end) seconds of the current wave at its rate; false when nothing plays.
    virtual bool PlaySegment(float startSeconds, float endSeconds) = 0;
    // A click of the time-series view sets the trigger on `channel` at `threshold` percent of
    // full scale.
    virtual void SetTriggerThreshold(int channel, float threshold) = 0;
    // Every open view of a channel but the spectrum view is drawn again (its markers changed).
    virtual void InvalidateChannelViews(int channel) = 0;
    // After a spectrum view changed what the utility windows read.
    virtual void RefreshUtilityWindows() = 0;
    // The spectrogram or 3-D surface view `view` of `channel`, if it is the frame's, rebuilt
    // from the current wave for its new time range.
    virtual void RebuildSpectrogramOf(const void* view, int channel) = 0;
    virtual void RebuildSurfacePlot(int channel) = 0;

    // ---- analyses of the time-series view's selection (start, end: seconds of the wave)
    virtual void ComputeSegmentAverageSpectrum(float start, float end) = 0;
    // view: the channel (0 or 1) whose view is rebuilt; activate brings it to the front.
    virtual void RebuildSpectrogramFromWave(float start, float end, int view, bool activate) = 0;
    virtual void RebuildSurfacePlotFromWave(float start, float end, int view, bool activate) = 0;
    // False without a wave, and for an empty segment (told to the user).
    virtual bool ComputeReverbFromSegment(float start, float end) = 0;
    virtual void AnalyzeDtmf(float start, float end) = 0;
    virtual void ShowCalculationResults(float start, float end) = 0;
    virtual void ConvertToRms(float start, float end) = 0;
    virtual void ComputePsiT(float start, float end) = 0;
    virtual void ComputeCrestFactor(float start, float end) = 0;
    virtual void ComputeHilbertEnvelope(float start, float end) = 0;
    virtual void ComputeSchroederIntegration(float start, float end) = 0;
    virtual void ComputeCumulativeSel(float start, float end) = 0;
    virtual void ExportPeakValues(unsigned channel, float start, float end) = 0;
    virtual void AnalyzeBlockAtTime(float seconds) = 0;
    // The time-series view opened or brought forward on [start, end) seconds of the wave; equal
    // ends are refused with a message, a start after the end shows the block at the start.
    virtual void ShowSegmentInTimeSeries(float start, float end) = 0;
    // The time-series view on the one analysis block centred on `seconds` (a double click).
    virtual void ShowBlockInTimeSeries(float seconds) = 0;

    // ---- the spectra a view shows, as its commands change them: the frame changes its own
    // objects (the processing chain's) and leaves any other spectrum as it is
    virtual void ClearAverages(const TSpectralData& spectrum) = 0;
    virtual void ResetPeakHold(const TSpectralData& spectrum) = 0;
    virtual void SetPeakHoldMode(const TSpectralData& spectrum, uint16_t mode) = 0;
    // The magnitudes smoothed over `bins` bins (TSpectralData::SmoothMagnitudes).
    virtual void SmoothMagnitudes(const TSpectralData& spectrum, int bins) = 0;

    // ---- the spectrum view's menu (channel: the clicked one)
    virtual void ComputeCepstrum(unsigned channel) = 0;
    virtual void InverseFftToTimeSeries(unsigned channel) = 0;
    virtual void ShowPeakBandwidth(unsigned channel, float startHz, float stopHz) = 0;
    // interactive: the user is asked first (the view's menu); bin 1 for a click beside the
    // columns, 0 without a spectrum.
    virtual void SetRelativeLevelReference(unsigned channel, unsigned bin, bool interactive) = 0;
    // ---- the spectrum views' overlays
    // The data paths' overlay folder, and the overlay folder the user last browsed (kept
    // whether or not the dialog that browsed it ended with OK).
    virtual std::string OverlayFolder() const = 0;
    virtual std::string LastOverlayFolder() const = 0;
    virtual void SetLastOverlayFolder(const std::string& folder) = 0;
    // The display options of the spectrum view of `channel` (0 or 1).
    virtual SpectrumPlotSettings& SpectrumOptions(int channel) = 0;
    // Every open spectrum view lays its plot out again (shared scaling changed).
    virtual void RefreshSpectrumViews() = 0;
    // The live spectra stored as ambient microphone-compensation files and enabled.
    virtual void SaveAmbientMicFiles() = 0;

protected:
    ~FrameActions() = default;
};
