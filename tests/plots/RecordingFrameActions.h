/*
 * Turns what a view asks of its frame into lines of text kept in call order, so a test can drive a
 * view alone and compare the list. An action override joins its name and arguments through Arg and
 * passes the line to Record. The four requests that name a spectrum take another path: Own looks
 * up the test's writable object and the change is made there, with no line written. State queries
 * such as IsRunning and SpectrumOptions leave no line either; they are answered from constants or
 * from the public fields, which the test sets before the view reads them.
 */
#pragma once
// A frame for views tested on their own: it records what a view asks of it ("Name arg arg"),
// does nothing and answers no, and holds the two spectrum views' display options. The changes a
// view asks for on the spectra it shows it carries out on those of `spectra`, the test's own.
#include <sstream>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "plots/FrameActions.h"
#include "plots/SpectrumPlotSettings.h"

class RecordingFrameActions : public FrameActions {
public:
    bool IsRunning() const override { return false; }
    bool IsPlaybackRunning() const override { return false; }
    bool IsPostProcessMode() const override { return false; }
    std::string ProgramIniPath() const override { return iniPath; }
    void UpdateTitle() override { Record("UpdateTitle"); }
    // The view is written as its address, which can differ from run to run, so expected text has
    // to be made by streaming the same pointer as a const void* rather than typed in.
    int OnClosingView(const void* view) override {
        Record(std::string("OnClosingView") + " " + Arg(view));
        return 0;
    }
    int OnRefreshBars(const void* view) override {
        Record(std::string("OnRefreshBars") + " " + Arg(view));
        return 0;
    }
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override {
        Record(std::string("OnKeyUp") + " " + Arg(key) + " " + Arg(repeat) + " " + Arg(flags));
    }
    void OnCommand(int id) override { Record(std::string("OnCommand") + " " + Arg(id)); }
    void OnEditSelectAll() override { Record("OnEditSelectAll"); }
    void OnEditCut() override { Record("OnEditCut"); }
    void OnEditCopy() override { Record("OnEditCopy"); }
    void OnEditMute() override { Record("OnEditMute"); }
    void OnEditFilter() override { Record("OnEditFilter"); }
    void SaveSelectionAsWave() override { Record("SaveSelectionAsWave"); }
    // The line is written before the refusal, so a test sees the request even though the view gets
    // false. PlaySegment(0.5f, 2.0f) leaves "PlaySegment 0.5 2".
    bool PlaySegment(float startSeconds, float endSeconds) override {
        Record(std::string("PlaySegment") + " " + Arg(startSeconds) + " " + Arg(endSeconds));
        return false;
    }
    void SetTriggerThreshold(int channel, float threshold) override {
        Record(std::string("SetTriggerThreshold") + " " + Arg(channel) + " " + Arg(threshold));
    }
    void InvalidateChannelViews(int channel) override {
        Record(std::string("InvalidateChannelViews") + " " + Arg(channel));
    }
    void RefreshUtilityWindows() override { Record("RefreshUtilityWindows"); }
    void RebuildSpectrogramOf(const void* view, int channel) override {
        Record(std::string("RebuildSpectrogramOf") + " " + Arg(view) + " " + Arg(channel));
    }
    void RebuildSurfacePlot(int channel) override { Record(std::string("RebuildSurfacePlot") + " " + Arg(channel)); }
    void ComputeSegmentAverageSpectrum(float start, float end) override {
        Record(std::string("ComputeSegmentAverageSpectrum") + " " + Arg(start) + " " + Arg(end));
    }
    // The flag is streamed as 1 or 0, not as a word: (0.5f, 2.0f, 1, true) ends in "0.5 2 1 1".
    void RebuildSpectrogramFromWave(float start, float end, int view, bool activate) override {
        Record(std::string("RebuildSpectrogramFromWave") + " " + Arg(start) + " " + Arg(end) + " " + Arg(view) + " " +
               Arg(activate));
    }
    void RebuildSurfacePlotFromWave(float start, float end, int view, bool activate) override {
        Record(std::string("RebuildSurfacePlotFromWave") + " " + Arg(start) + " " + Arg(end) + " " + Arg(view) + " " +
               Arg(activate));
    }
    bool ComputeReverbFromSegment(float start, float end) override {
        Record(std::string("ComputeReverbFromSegment") + " " + Arg(start) + " " + Arg(end));
        return false;
    }
    void AnalyzeDtmf(float start, float end) override {
        Record(std::string("AnalyzeDtmf") + " " + Arg(start) + " " + Arg(end));
    }
    void ShowCalculationResults(float start, float end) override {
        Record(std::string("ShowCalculationResults") + " " + Arg(start) + " " + Arg(end));
    }
    void ConvertToRms(float start, float end) override {
        Record(std::string("ConvertToRms") + " " + Arg(start) + " " + Arg(end));
    }
    void ComputePsiT(float start, float end) override {
        Record(std::string("ComputePsiT") + " " + Arg(start) + " " + Arg(end));
    }
    void ComputeCrestFactor(float start, float end) override {
        Record(std::string("ComputeCrestFactor") + " " + Arg(start) + " " + Arg(end));
    }
    void ComputeHilbertEnvelope(float start, float end) override {
        Record(std::string("ComputeHilbertEnvelope") + " " + Arg(start) + " " + Arg(end));
    }
    void ComputeSchroederIntegration(float start, float end) override {
        Record(std::string("ComputeSchroederIntegration") + " " + Arg(start) + " " + Arg(end));
    }
    void ComputeCumulativeSel(float start, float end) override {
        Record(std::string("ComputeCumulativeSel") + " " + Arg(start) + " " + Arg(end));
    }
    void ExportPeakValues(unsigned channel, float start, float end) override {
        Record(std::string("ExportPeakValues") + " " + Arg(channel) + " " + Arg(start) + " " + Arg(end));
    }
    void AnalyzeBlockAtTime(float seconds) override { Record(std::string("AnalyzeBlockAtTime") + " " + Arg(seconds)); }
    void ShowSegmentInTimeSeries(float start, float end) override {
        Record(std::string("ShowSegmentInTimeSeries") + " " + Arg(start) + " " + Arg(end));
    }
    void ShowBlockInTimeSeries(float seconds) override {
        Record(std::string("ShowBlockInTimeSeries") + " " + Arg(seconds));
    }
    // A spectrum missing from `spectra` is passed over silently, here and in the three requests
    // below, so a test that sees no change should first check that it registered the object.
    void ClearAverages(const TSpectralData& spectrum) override {
        if (TSpectralData* own = Own(spectrum)) own->ClearAverages();
    }
    void ResetPeakHold(const TSpectralData& spectrum) override {
        if (TSpectralData* own = Own(spectrum)) own->ResetPeakHold();
    }
    void SetPeakHoldMode(const TSpectralData& spectrum, uint16_t mode) override {
        if (TSpectralData* own = Own(spectrum)) own->SetPeakHoldMode(mode);
    }
    void SmoothMagnitudes(const TSpectralData& spectrum, int bins) override {
        if (TSpectralData* own = Own(spectrum)) own->SmoothMagnitudes(bins);
    }
    void ComputeCepstrum(unsigned channel) override { Record(std::string("ComputeCepstrum") + " " + Arg(channel)); }
    void InverseFftToTimeSeries(unsigned channel) override {
        Record(std::string("InverseFftToTimeSeries") + " " + Arg(channel));
    }
    void ShowPeakBandwidth(unsigned channel, float startHz, float stopHz) override {
        Record(std::string("ShowPeakBandwidth") + " " + Arg(channel) + " " + Arg(startHz) + " " + Arg(stopHz));
    }
    void SetRelativeLevelReference(unsigned channel, unsigned bin, bool interactive) override {
        Record(std::string("SetRelativeLevelReference") + " " + Arg(channel) + " " + Arg(bin) + " " + Arg(interactive));
    }
    std::string OverlayFolder() const override { return {}; }
    std::string LastOverlayFolder() const override { return {}; }
    // The folder is recorded but not kept: LastOverlayFolder answers the same before and after
    // this call.
    void SetLastOverlayFolder(const std::string& folder) override {
        Record(std::string("SetLastOverlayFolder") + " " + Arg(folder));
    }
    // Channel 1 gets the second set and every other number, negative ones included, the first, so
    // the index stays inside the array. The reference lets a view's changes last and be seen by
    // the test.
    SpectrumPlotSettings& SpectrumOptions(int channel) override { return options[channel == 1 ? 1 : 0]; }
    void RefreshSpectrumViews() override { Record("RefreshSpectrumViews"); }
    void SaveAmbientMicFiles() override { Record("SaveAmbientMicFiles"); }

    // Oldest first. Nothing here empties it, so a test that checks one step at a time clears it in
    // between.
    std::vector<std::string> calls;
    SpectrumPlotSettings options[2];
    // Not owned: each object must outlive its use through this frame. While the list is empty the
    // four spectrum requests do nothing.
    std::vector<TSpectralData*> spectra;
    std::string iniPath;  // the program ini the views read their options from; none by default

private:
    // A new stream for each value keeps the default format: floats get six significant digits, so
    // 0.1f reads "0.1", 2.0f reads "2" and 12345.678f reads "12345.7". Values that differ only
    // beyond that give the same text.
    template <class T>
    static std::string Arg(const T& value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }
    void Record(const std::string& call) { calls.push_back(call); }
    // Matches by address, not by content, so a copy of a registered spectrum is not found. The
    // view holds only a const reference; returning the list's own pointer gives write access
    // without a cast. A null entry can never match.
    TSpectralData* Own(const TSpectralData& shown) const {
        for (TSpectralData* s : spectra)
            if (s == &shown) return s;
        return nullptr;
    }
};
