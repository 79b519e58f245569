/* IQuorvia_KV: the analyzer's automation interface, for C and C++ programs.
 *
 * A program gets an object with QuorviaKvCreateInstance (or a class factory with
 * QuorviaKvGetClassObject), calls its methods and releases it. The object is the analyzer's
 * automation object reached over the session bus: the bus starts an analyzer of its own for the
 * client ("quorvex -Embedding", once "quorvex -RegServer" has registered it). Every method
 * returns an HRESULT; out values are written on return (0 or empty where the analyzer wrote
 * none; arrays only on S_OK). Strings are UTF-8. Calls may come from any thread; they are sent
 * one at a time and wait as long as the analyzer takes.
 *
 * An object lives as long as the bus connection that made it. The library keeps one connection
 * for the process, so an object lasts until its Release or the program's end; when that
 * connection is lost, the analyzer drops the object and its calls return RPC_E_DISCONNECTED. A
 * client that connects anew for every call, as gdbus does, cannot keep an object: the
 * analyzer's command topic (org.quorvia_kv.Quorvex.Dde.*) serves such clients.
 *
 * C++: namespace quorvia_kv, classes with pure virtual methods; this part needs C++17. C, and
 * C++ before C++17: a struct whose first member points at its table of functions, each taking
 * the object first:
 *     hr = object->lpVtbl->OpenWaveFile(object, "test.wav");
 * Both are one layout: the same pointer serves either language.
 *
 * Memory: a string out (GetMetadata) is freed with QuorviaKvFreeString, an array out with
 * QuorviaKvArrayDestroy. A null out pointer, a null string or a string that is not UTF-8 gives
 * E_INVALIDARG without a call. A float that is not a finite number gives E_INVALIDARG too.
 *
 * Arguments keep one meaning in every method (times in seconds, frequencies in Hz, samples
 * counted from 0):
 *   channel    0 the left, 1 the right channel.
 *   target     the spectrum read: 0 the left channel's, 1 the right channel's, 2 the combined
 *              (cross-channel) result, 3 the coherence. Which exist depends on the channel
 *              processing; one that does not gives E_FAIL.
 *   n          a peak, counted from 0 (the strongest) to 10.
 *   view       0 to 3 (PrintPlot 0 to 2), a plot window of a kind: 1 is the right window when
 *              the channels are scaled independently; every other view is the first (left) one.
 *   kind       of a plot: 1 time series, 2 spectrum, 3 phase, 4 spectrogram, 5 3-D surface.
 *   side       of an overlay: 0 the left, 1 the right.
 *   mode       of SetMode: 0 Real Time, 1 Recorder, 2 Post Process.
 *   window     of SetSmoothingWindow: 0 Bartlett, 1 Blackman, 2 Flat Top, 3 Hamming,
 *              4 Hanning, 5 Kaiser, 6 Parzen, 7 Triangular, 8 Uniform, 9 Gaussian,
 *              10 Exponential, 11 Force.
 *   weighting  0 Flat, 1 A, 2 B, 3 C; the total-power getters take -1 for none.
 *
 * Arrays: the arrays of one call have one length, element i of each for the same sample or bin.
 * One reply holds at most 8 388 352 elements in each of two arrays, 5 592 234 in each of the
 * three of the complex spectrum; a call whose arrays would be longer returns E_OUTOFMEMORY.
 *
 * File names: a name of 4 or more characters that does not start with "/" is taken inside the
 * analyzer's data folder of its kind (a wave in its wave folder, a configuration in its
 * configuration folder: the folders of its Set Paths dialog). Shorter names, and the names of
 * ExportSpectrum, SavePlotBitmap and LoadGeneratorTones, are used as they stand: a relative one
 * is relative to the analyzer's working folder (the user's home folder, for an analyzer the bus
 * started), never to the client's.
 *
 * A box that only informs does not hold a call: it stays on the analyzer's screen and the call
 * returns. A question does hold it, and the call returns once the user has answered:
 * OpenWaveFile while calibration is on and the file holds none (keep it?); SetMode(0) and
 * LoadConfig while a changed wave is open in Recorder or Post Process mode (save it?);
 * ComputeAverageSpectrum and ComputeAverageSpectrumSamples over less than one analysis block
 * (pad with zeros?); CalibrateToZeroDbr while calibration is on (change it?) or peak hold is
 * (which trace?); StepBlocks while the trigger is on and asks to accept each event;
 * CloseTHDvsFreq with results not saved, when the window asks for that.
 */
#ifndef QUORVIA_KV_IQUORVIA_KV_H
#define QUORVIA_KV_IQUORVIA_KV_H

#include <stdint.h>

typedef int32_t QuorviaKvResult;

/* Result codes. */
#define QUORVIA_KV_S_OK ((QuorviaKvResult)0)
#define QUORVIA_KV_S_FALSE ((QuorviaKvResult)1)
#define QUORVIA_KV_E_NOTIMPL ((QuorviaKvResult)0x80004001)
#define QUORVIA_KV_E_NOINTERFACE ((QuorviaKvResult)0x80004002)
#define QUORVIA_KV_E_POINTER ((QuorviaKvResult)0x80004003)
#define QUORVIA_KV_E_FAIL ((QuorviaKvResult)0x80004005)
#define QUORVIA_KV_E_UNEXPECTED ((QuorviaKvResult)0x8000FFFF)
#define QUORVIA_KV_E_ACCESSDENIED ((QuorviaKvResult)0x80070005)
#define QUORVIA_KV_E_OUTOFMEMORY ((QuorviaKvResult)0x8007000E)
#define QUORVIA_KV_E_INVALIDARG ((QuorviaKvResult)0x80070057)
#define QUORVIA_KV_CLASS_E_NOAGGREGATION ((QuorviaKvResult)0x80040110)
#define QUORVIA_KV_REGDB_E_CLASSNOTREG ((QuorviaKvResult)0x80040154)
#define QUORVIA_KV_CO_E_SERVER_EXEC_FAILURE ((QuorviaKvResult)0x80080005)
#define QUORVIA_KV_RPC_E_DISCONNECTED ((QuorviaKvResult)0x80010108)
#define QUORVIA_KV_RPC_S_SERVER_UNAVAILABLE ((QuorviaKvResult)0x800706BA)
#define QUORVIA_KV_SUCCEEDED(hr) (((QuorviaKvResult)(hr)) >= 0)
#define QUORVIA_KV_FAILED(hr) (((QuorviaKvResult)(hr)) < 0)

/* Interface identifiers: each is its interface's name. */
#define QUORVIA_KV_IID_IUNKNOWN "org.quorvia_kv.Quorvex.IUnknown"
#define QUORVIA_KV_IID_ICLASSFACTORY "org.quorvia_kv.Quorvex.ClassFactory"
#define QUORVIA_KV_IID_IQUORVIA_KV "org.quorvia_kv.Quorvex.IQuorvia_KV"

/* An array of floats out of a method: elements lowerBound (0) to lowerBound + count - 1. */
typedef struct QuorviaKvArray {
    int32_t lowerBound;
    int32_t count;
    float* data;
} QuorviaKvArray;

#ifdef __cplusplus
extern "C" {
#endif

/* Frees an array out of a method (null: nothing). */
void QuorviaKvArrayDestroy(QuorviaKvArray* array);
/* Frees a string out of a method (null: nothing). */
void QuorviaKvFreeString(char* text);
/* The class factory of the analyzer's automation class, for iid QUORVIA_KV_IID_ICLASSFACTORY or
 * QUORVIA_KV_IID_IUNKNOWN; null and E_NOINTERFACE for another. */
QuorviaKvResult QuorviaKvGetClassObject(const char* iid, void** factory);
/* A new automation object, for iid QUORVIA_KV_IID_IQUORVIA_KV or QUORVIA_KV_IID_IUNKNOWN. A
 * non-null outer gives CLASS_E_NOAGGREGATION; the analyzer not registered REGDB_E_CLASSNOTREG; it
 * could not be started CO_E_SERVER_EXEC_FAILURE; no session bus RPC_S_SERVER_UNAVAILABLE. */
QuorviaKvResult QuorviaKvCreateInstance(void* outer, const char* iid, void** object);

#ifdef __cplusplus
} /* extern "C" */
#endif

#if defined(__cplusplus) && __cplusplus >= 201703L

namespace quorvia_kv {

using HRESULT = QuorviaKvResult;

inline constexpr HRESULT S_OK = QUORVIA_KV_S_OK;
inline constexpr HRESULT S_FALSE = QUORVIA_KV_S_FALSE;
inline constexpr HRESULT E_NOTIMPL = QUORVIA_KV_E_NOTIMPL;
inline constexpr HRESULT E_NOINTERFACE = QUORVIA_KV_E_NOINTERFACE;
inline constexpr HRESULT E_POINTER = QUORVIA_KV_E_POINTER;
inline constexpr HRESULT E_FAIL = QUORVIA_KV_E_FAIL;
inline constexpr HRESULT E_UNEXPECTED = QUORVIA_KV_E_UNEXPECTED;
inline constexpr HRESULT E_ACCESSDENIED = QUORVIA_KV_E_ACCESSDENIED;
inline constexpr HRESULT E_OUTOFMEMORY = QUORVIA_KV_E_OUTOFMEMORY;
inline constexpr HRESULT E_INVALIDARG = QUORVIA_KV_E_INVALIDARG;
inline constexpr HRESULT CLASS_E_NOAGGREGATION = QUORVIA_KV_CLASS_E_NOAGGREGATION;
inline constexpr HRESULT REGDB_E_CLASSNOTREG = QUORVIA_KV_REGDB_E_CLASSNOTREG;
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = QUORVIA_KV_CO_E_SERVER_EXEC_FAILURE;
inline constexpr HRESULT RPC_E_DISCONNECTED = QUORVIA_KV_RPC_E_DISCONNECTED;
inline constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = QUORVIA_KV_RPC_S_SERVER_UNAVAILABLE;
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr const char* IID_IUnknown = QUORVIA_KV_IID_IUNKNOWN;
inline constexpr const char* IID_IClassFactory = QUORVIA_KV_IID_ICLASSFACTORY;
inline constexpr const char* IID_IQuorvia_KV = QUORVIA_KV_IID_IQUORVIA_KV;

class IClassFactory {
public:
    virtual HRESULT QueryInterface(const char* iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT CreateInstance(void* outer, const char* iid, void** object) = 0;
    virtual HRESULT LockServer(int32_t lock) = 0;

protected:
    ~IClassFactory() = default;
};

class IQuorvia_KV {
public:
    virtual HRESULT QueryInterface(const char* iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT Run() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Record() = 0;
    virtual HRESULT PauseRecorder() = 0;
    virtual HRESULT ResumeRecorder() = 0;
    virtual HRESULT SetMode(int32_t mode) = 0;
    virtual HRESULT SetChannels(int32_t channels) = 0;
    virtual HRESULT SetChannelProcessing(int32_t processing) = 0;
    virtual HRESULT OpenWaveFile(const char* fileName) = 0;
    virtual HRESULT SaveWaveFile(const char* fileName) = 0;
    virtual HRESULT CloseWaveFile() = 0;
    virtual HRESULT Rewind() = 0;
    virtual HRESULT FastForward() = 0;
    virtual HRESULT GoToTime(float seconds) = 0;
    virtual HRESULT GoToSample(int32_t sample) = 0;
    virtual HRESULT PlaySegment(float startSeconds, float endSeconds) = 0;
    virtual HRESULT PlaySegmentSamples(int32_t startSample, int32_t endSample) = 0;
    virtual HRESULT ApplyFilter(float startSeconds, float endSeconds) = 0;
    virtual HRESULT ApplyFilterSamples(int32_t startSample, int32_t endSample) = 0;
    virtual HRESULT ComputeAverageSpectrum(float startSeconds, float endSeconds) = 0;
    virtual HRESULT ComputeAverageSpectrumSamples(int32_t startSample, int32_t endSample) = 0;
    virtual HRESULT StepBlocks(int32_t count) = 0;
    virtual HRESULT ResetOverload() = 0;
    virtual HRESULT SetAverageSize(int32_t size) = 0;
    virtual HRESULT ResetAllAverages() = 0;
    virtual HRESULT SetPeakHold(int32_t channel, int32_t mode) = 0;
    virtual HRESULT ClearPeakHold(int32_t channel) = 0;
    virtual HRESULT SetFFTOverlap(int32_t percent) = 0;
    virtual HRESULT SetMicCompensationFile(int32_t channel, const char* fileName) = 0;
    virtual HRESULT SetMarker(int32_t channel, int32_t marker, float frequency) = 0;
    virtual HRESULT StartGenerator() = 0;
    virtual HRESULT StopGenerator() = 0;
    virtual HRESULT SetGeneratorType(int32_t channel, int32_t waveform) = 0;
    virtual HRESULT SetGeneratorLevel(int32_t channel, float level) = 0;
    virtual HRESULT LoadConfig(const char* fileName) = 0;
    virtual HRESULT SaveConfig(const char* fileName) = 0;
    virtual HRESULT EnableDataLogging() = 0;
    virtual HRESULT DisableDataLogging() = 0;
    virtual HRESULT LoadCalibration(int32_t channel, const char* fileName) = 0;
    virtual HRESULT SaveCalibration(int32_t channel, const char* fileName) = 0;
    virtual HRESULT Calibrate(int32_t channel, float referenceLevel) = 0;
    virtual HRESULT GetCurrentTime(float* seconds) = 0;
    virtual HRESULT GetTotalTime(float* seconds) = 0;
    virtual HRESULT GetCurrentSample(int32_t* sample) = 0;
    virtual HRESULT GetTotalSamples(int32_t* samples) = 0;
    virtual HRESULT GetFFTCount(int32_t* count) = 0;
    virtual HRESULT GetOverloadCount(int32_t channel, int32_t* count) = 0;
    virtual HRESULT GetPeakFrequency(int32_t target, float* frequency) = 0;
    virtual HRESULT GetNthPeakFrequency(int32_t target, int32_t n, float* frequency) = 0;
    virtual HRESULT GetNthPeakFrequencyInRange(int32_t target, int32_t n, float lowHz, float highHz,
                                               float* frequency) = 0;
    virtual HRESULT GetPeakAmplitude(int32_t target, float* amplitude) = 0;
    virtual HRESULT GetNthPeakAmplitude(int32_t target, int32_t n, float* amplitude) = 0;
    virtual HRESULT GetNthPeakAmplitudeInRange(int32_t target, int32_t n, float lowHz, float highHz,
                                               float* amplitude) = 0;
    virtual HRESULT GetTotalPower(int32_t target, int32_t weighting, float* power) = 0;
    virtual HRESULT GetTotalPowerInRange(int32_t target, int32_t weighting, float lowHz, float highHz,
                                         float* power) = 0;
    virtual HRESULT GetTHD(int32_t target, float* percent) = 0;
    virtual HRESULT GetTHDInRange(int32_t target, float lowHz, float highHz, float* percent) = 0;
    virtual HRESULT GetTHDN(int32_t target, float* percent) = 0;
    virtual HRESULT GetTHDNInRange(int32_t target, float lowHz, float highHz, float* percent) = 0;
    virtual HRESULT GetIMD(int32_t target, float* percent) = 0;
    virtual HRESULT GetSNR(int32_t target, float* dB) = 0;
    virtual HRESULT GetSNRInRange(int32_t target, float lowHz, float highHz, float* dB) = 0;
    virtual HRESULT GetSINAD(int32_t target, float* dB) = 0;
    virtual HRESULT GetSINADInRange(int32_t target, float lowHz, float highHz, float* dB) = 0;
    virtual HRESULT GetMarker(int32_t target, int32_t marker, float* frequency) = 0;
    virtual HRESULT GetMarkerAmplitude(int32_t target, int32_t marker, float* amplitude) = 0;
    virtual HRESULT SecondsToSamples(float seconds, int32_t* samples) = 0;
    virtual HRESULT SamplesToSeconds(int32_t samples, float* seconds) = 0;
    virtual HRESULT GetWaveSample(int32_t channel, float seconds, float* value) = 0;
    virtual HRESULT GetWaveSampleAt(int32_t channel, int32_t sample, float* value) = 0;
    virtual HRESULT GetSegmentMaximum(int32_t channel, int32_t startSample, int32_t endSample, float* value) = 0;
    virtual HRESULT GetSegmentMinimum(int32_t channel, int32_t startSample, int32_t endSample, float* value) = 0;
    virtual HRESULT GetWaveData(int32_t channel, QuorviaKvArray** times, QuorviaKvArray** values) = 0;
    virtual HRESULT GetWaveDataRange(int32_t channel, int32_t startSample, int32_t endSample, QuorviaKvArray** times,
                                     QuorviaKvArray** values) = 0;
    virtual HRESULT GetWaveDataTimeRange(int32_t channel, float startSeconds, float endSeconds, QuorviaKvArray** times,
                                         QuorviaKvArray** values) = 0;
    virtual HRESULT GetLowerFrequencyLimit(int32_t target, float* frequency) = 0;
    virtual HRESULT GetUpperFrequencyLimit(int32_t target, float* frequency) = 0;
    virtual HRESULT GetAmplitudeAt(int32_t target, float frequency, float* amplitude) = 0;
    virtual HRESULT GetSpectrum(int32_t target, QuorviaKvArray** frequencies, QuorviaKvArray** amplitudes) = 0;
    virtual HRESULT GetSpectrumInRange(int32_t target, float lowHz, float highHz, QuorviaKvArray** frequencies,
                                       QuorviaKvArray** amplitudes) = 0;
    virtual HRESULT GetPeakHoldAt(int32_t target, float frequency, float* amplitude) = 0;
    virtual HRESULT GetPeakHoldSpectrum(int32_t target, QuorviaKvArray** frequencies, QuorviaKvArray** amplitudes) = 0;
    virtual HRESULT GetPeakHoldSpectrumInRange(int32_t target, float lowHz, float highHz, QuorviaKvArray** frequencies,
                                               QuorviaKvArray** amplitudes) = 0;
    virtual HRESULT GetPhaseAt(int32_t target, float frequency, float* degrees) = 0;
    virtual HRESULT GetPhaseSpectrum(int32_t target, QuorviaKvArray** frequencies, QuorviaKvArray** degrees) = 0;
    virtual HRESULT GetPhaseSpectrumInRange(int32_t target, float lowHz, float highHz, QuorviaKvArray** frequencies,
                                            QuorviaKvArray** degrees) = 0;
    virtual HRESULT GetLeqValues(int32_t channel, float* leqT, float* leq, float* lsel, float* lpk, float* lmax,
                                 float* lmin, float* l10, float* l50, float* l90) = 0;
    virtual HRESULT IsRunning(int32_t* running) = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT SetSamplingRate(int32_t rate) = 0;
    virtual HRESULT SetSamplingPrecision(int32_t bits) = 0;
    virtual HRESULT SetFFTSize(int32_t size) = 0;
    virtual HRESULT SetSmoothingWindow(int32_t window) = 0;
    virtual HRESULT SetAverageMode(int32_t mode) = 0;
    virtual HRESULT SetAverageType(int32_t type) = 0;
    virtual HRESULT EnablePSD(int32_t channel) = 0;
    virtual HRESULT DisablePSD(int32_t channel) = 0;
    virtual HRESULT SetSpectrumWeighting(int32_t channel, int32_t weighting) = 0;
    virtual HRESULT SetTotalPowerWeighting(int32_t channel, int32_t weighting) = 0;
    virtual HRESULT ResetAverage(int32_t target) = 0;
    virtual HRESULT ResetPeakHold(int32_t target) = 0;
    virtual HRESULT SetAmplitudeScalingType(int32_t channel, int32_t type) = 0;
    virtual HRESULT SetFrequencyScaling(int32_t channel, int32_t type, int32_t octave) = 0;
    virtual HRESULT SetSpectrumFrequencySpan(int32_t view, float startHz, float stopHz) = 0;
    virtual HRESULT SetSpectrumPlotTop(int32_t view, float top) = 0;
    virtual HRESULT SetSpectrumPlotRange(int32_t view, float range) = 0;
    virtual HRESULT SetSpectrumGraphStyle(int32_t view, float style) = 0;
    virtual HRESULT Trigger() = 0;
    virtual HRESULT TriggerOn() = 0;
    virtual HRESULT TriggerOff() = 0;
    virtual HRESULT OpenPlot(int32_t view, int32_t kind) = 0;
    virtual HRESULT ClosePlot(int32_t view, int32_t kind) = 0;
    virtual HRESULT MinimizeWindow() = 0;
    virtual HRESULT MaximizeWindow() = 0;
    virtual HRESULT RestoreWindow() = 0;
    virtual HRESULT HideWindow() = 0;
    virtual HRESULT ShowWindow() = 0;
    virtual HRESULT OpenGenerator() = 0;
    virtual HRESULT CloseGenerator() = 0;
    virtual HRESULT SetFilterFile(const char* fileName) = 0;
    virtual HRESULT SetFilterChannel(int32_t channels) = 0;
    virtual HRESULT SetRunControl(int32_t mode, int32_t blockLimit, float secondsLimit, float delaySeconds) = 0;
    virtual HRESULT CutSegment(float startSeconds, float endSeconds) = 0;
    virtual HRESULT CutSegmentSamples(int32_t startSample, int32_t endSample) = 0;
    virtual HRESULT CopySegment(float startSeconds, float endSeconds) = 0;
    virtual HRESULT CopySegmentSamples(int32_t startSample, int32_t endSample) = 0;
    virtual HRESULT PasteSegment(float seconds) = 0;
    virtual HRESULT PasteSegmentAt(int32_t sample) = 0;
    virtual HRESULT MuteSegment(float startSeconds, float endSeconds) = 0;
    virtual HRESULT MuteSegmentSamples(int32_t startSample, int32_t endSample) = 0;
    virtual HRESULT EnableMicCompensation(int32_t channel) = 0;
    virtual HRESULT DisableMicCompensation(int32_t channel) = 0;
    virtual HRESULT SetGeneratorTone(int32_t channel, float frequency) = 0;
    virtual HRESULT SetDataLoggingFile(int32_t channel, const char* fileName) = 0;
    virtual HRESULT EnableCalibration(int32_t channel) = 0;
    virtual HRESULT DisableCalibration(int32_t channel) = 0;
    virtual HRESULT GetComplexSpectrum(int32_t target, QuorviaKvArray** frequencies, QuorviaKvArray** realParts,
                                       QuorviaKvArray** imaginaryParts) = 0;
    virtual HRESULT GetComplexSpectrumInRange(int32_t target, float lowHz, float highHz, QuorviaKvArray** frequencies,
                                              QuorviaKvArray** realParts, QuorviaKvArray** imaginaryParts) = 0;
    virtual HRESULT SetTriggerThreshold(float percent) = 0;
    virtual HRESULT CalibrateToZeroDbr(int32_t channel, float frequency) = 0;
    virtual HRESULT SavePlotBitmap(int32_t channel, int32_t kind, const char* fileName) = 0;
    virtual HRESULT StoreOverlay(int32_t side, int32_t overlay, int32_t fromPeakHold, const char* name) = 0;
    virtual HRESULT ShowOverlay(int32_t side, int32_t overlay) = 0;
    virtual HRESULT HideOverlay(int32_t side, int32_t overlay) = 0;
    virtual HRESULT SaveOverlayFile(int32_t side, int32_t overlay, const char* fileName) = 0;
    virtual HRESULT LoadOverlayFile(int32_t side, int32_t overlay, const char* fileName) = 0;
    virtual HRESULT GetDigitalInputs(int16_t* lines) = 0;
    virtual HRESULT SetDigitalOutputs(int16_t lines) = 0;
    virtual HRESULT BuildSpectrogram(float startSeconds, float endSeconds) = 0;
    virtual HRESULT BuildSurface(float startSeconds, float endSeconds) = 0;
    virtual HRESULT SetTimeSeriesSpan(float startSeconds, float endSeconds) = 0;
    virtual HRESULT SetInputDevice(const char* deviceName, int32_t driverKind) = 0;
    virtual HRESULT SetOutputDevice(const char* deviceName, int32_t driverKind) = 0;
    virtual HRESULT SetDaqInputRange(int32_t gain, int32_t powerLeft, int32_t powerRight) = 0;
    virtual HRESULT LoadMacroFile(const char* fileName) = 0;
    virtual HRESULT RunMacro() = 0;
    virtual HRESULT StopMacro() = 0;
    virtual HRESULT PrintPlot(int32_t view, int32_t kind) = 0;
    virtual HRESULT ExportSpectrum(int32_t channel, const char* fileName, int32_t peakHold) = 0;
    virtual HRESULT OpenTHDvsFreq() = 0;
    virtual HRESULT StartTHDvsFreq() = 0;
    virtual HRESULT SaveTHDvsFreq(const char* fileName) = 0;
    virtual HRESULT CloseTHDvsFreq() = 0;
    virtual HRESULT GetDelay(float* delay) = 0;
    virtual HRESULT SetProcessingDelay(float milliseconds) = 0;
    virtual HRESULT LoadGeneratorTones(int32_t channel, const char* fileName) = 0;
    virtual HRESULT SetDecimationRatio(int32_t ratio) = 0;
    virtual HRESULT ComputeHilbertEnvelope(int32_t startSample, int32_t endSample) = 0;
    virtual HRESULT SetMetadata(const char* text) = 0;
    virtual HRESULT GetMetadata(char** text) = 0;
    virtual HRESULT GetTriggerCount(int32_t* count) = 0;
    virtual HRESULT GetInputMaximum(int32_t channel, float* value) = 0;
    virtual HRESULT GetInputMinimum(int32_t channel, float* value) = 0;
    virtual HRESULT GetInputData(int32_t channel, QuorviaKvArray** times, QuorviaKvArray** values) = 0;
    virtual HRESULT GetPeakHoldPeakFrequency(int32_t target, float* frequency) = 0;
    virtual HRESULT GetPeakHoldPeakAmplitude(int32_t target, float* amplitude) = 0;
    virtual HRESULT GetPeakHoldTotalPower(int32_t target, int32_t weighting, float* power) = 0;
    virtual HRESULT GetEnergyLevel(int32_t channel, float* level) = 0;
    virtual HRESULT ResetEnergyLevel() = 0;
    virtual HRESULT GetAlarmState(int32_t channel, int32_t* active) = 0;

protected:
    ~IQuorvia_KV() = default;
};

}  // namespace quorvia_kv

#else /* C, and C++ before C++17 */

typedef struct IQuorvia_KVClassFactory IQuorvia_KVClassFactory;
typedef struct IQuorvia_KVClassFactoryVtbl {
    QuorviaKvResult (*QueryInterface)(IQuorvia_KVClassFactory* This, const char* iid, void** object);
    uint32_t (*AddRef)(IQuorvia_KVClassFactory* This);
    uint32_t (*Release)(IQuorvia_KVClassFactory* This);
    QuorviaKvResult (*CreateInstance)(IQuorvia_KVClassFactory* This, void* outer, const char* iid, void** object);
    QuorviaKvResult (*LockServer)(IQuorvia_KVClassFactory* This, int32_t lock);
} IQuorvia_KVClassFactoryVtbl;
struct IQuorvia_KVClassFactory {
    const IQuorvia_KVClassFactoryVtbl* lpVtbl;
};

typedef struct IQuorvia_KV IQuorvia_KV;
typedef struct IQuorvia_KVVtbl {
    QuorviaKvResult (*QueryInterface)(IQuorvia_KV* This, const char* iid, void** object);
    uint32_t (*AddRef)(IQuorvia_KV* This);
    uint32_t (*Release)(IQuorvia_KV* This);
    QuorviaKvResult (*Run)(IQuorvia_KV* This);
    QuorviaKvResult (*Stop)(IQuorvia_KV* This);
    QuorviaKvResult (*Record)(IQuorvia_KV* This);
    QuorviaKvResult (*PauseRecorder)(IQuorvia_KV* This);
    QuorviaKvResult (*ResumeRecorder)(IQuorvia_KV* This);
    QuorviaKvResult (*SetMode)(IQuorvia_KV* This, int32_t mode);
    QuorviaKvResult (*SetChannels)(IQuorvia_KV* This, int32_t channels);
    QuorviaKvResult (*SetChannelProcessing)(IQuorvia_KV* This, int32_t processing);
    QuorviaKvResult (*OpenWaveFile)(IQuorvia_KV* This, const char* fileName);
    QuorviaKvResult (*SaveWaveFile)(IQuorvia_KV* This, const char* fileName);
    QuorviaKvResult (*CloseWaveFile)(IQuorvia_KV* This);
    QuorviaKvResult (*Rewind)(IQuorvia_KV* This);
    QuorviaKvResult (*FastForward)(IQuorvia_KV* This);
    QuorviaKvResult (*GoToTime)(IQuorvia_KV* This, float seconds);
    QuorviaKvResult (*GoToSample)(IQuorvia_KV* This, int32_t sample);
    QuorviaKvResult (*PlaySegment)(IQuorvia_KV* This, float startSeconds, float endSeconds);
    QuorviaKvResult (*PlaySegmentSamples)(IQuorvia_KV* This, int32_t startSample, int32_t endSample);
    QuorviaKvResult (*ApplyFilter)(IQuorvia_KV* This, float startSeconds, float endSeconds);
    QuorviaKvResult (*ApplyFilterSamples)(IQuorvia_KV* This, int32_t startSample, int32_t endSample);
    QuorviaKvResult (*ComputeAverageSpectrum)(IQuorvia_KV* This, float startSeconds, float endSeconds);
    QuorviaKvResult (*ComputeAverageSpectrumSamples)(IQuorvia_KV* This, int32_t startSample, int32_t endSample);
    QuorviaKvResult (*StepBlocks)(IQuorvia_KV* This, int32_t count);
    QuorviaKvResult (*ResetOverload)(IQuorvia_KV* This);
    QuorviaKvResult (*SetAverageSize)(IQuorvia_KV* This, int32_t size);
    QuorviaKvResult (*ResetAllAverages)(IQuorvia_KV* This);
    QuorviaKvResult (*SetPeakHold)(IQuorvia_KV* This, int32_t channel, int32_t mode);
    QuorviaKvResult (*ClearPeakHold)(IQuorvia_KV* This, int32_t channel);
    QuorviaKvResult (*SetFFTOverlap)(IQuorvia_KV* This, int32_t percent);
    QuorviaKvResult (*SetMicCompensationFile)(IQuorvia_KV* This, int32_t channel, const char* fileName);
    QuorviaKvResult (*SetMarker)(IQuorvia_KV* This, int32_t channel, int32_t marker, float frequency);
    QuorviaKvResult (*StartGenerator)(IQuorvia_KV* This);
    QuorviaKvResult (*StopGenerator)(IQuorvia_KV* This);
    QuorviaKvResult (*SetGeneratorType)(IQuorvia_KV* This, int32_t channel, int32_t waveform);
    QuorviaKvResult (*SetGeneratorLevel)(IQuorvia_KV* This, int32_t channel, float level);
    QuorviaKvResult (*LoadConfig)(IQuorvia_KV* This, const char* fileName);
    QuorviaKvResult (*SaveConfig)(IQuorvia_KV* This, const char* fileName);
    QuorviaKvResult (*EnableDataLogging)(IQuorvia_KV* This);
    QuorviaKvResult (*DisableDataLogging)(IQuorvia_KV* This);
    QuorviaKvResult (*LoadCalibration)(IQuorvia_KV* This, int32_t channel, const char* fileName);
    QuorviaKvResult (*SaveCalibration)(IQuorvia_KV* This, int32_t channel, const char* fileName);
    QuorviaKvResult (*Calibrate)(IQuorvia_KV* This, int32_t channel, float referenceLevel);
    QuorviaKvResult (*GetCurrentTime)(IQuorvia_KV* This, float* seconds);
    QuorviaKvResult (*GetTotalTime)(IQuorvia_KV* This, float* seconds);
    QuorviaKvResult (*GetCurrentSample)(IQuorvia_KV* This, int32_t* sample);
    QuorviaKvResult (*GetTotalSamples)(IQuorvia_KV* This, int32_t* samples);
    QuorviaKvResult (*GetFFTCount)(IQuorvia_KV* This, int32_t* count);
    QuorviaKvResult (*GetOverloadCount)(IQuorvia_KV* This, int32_t channel, int32_t* count);
    QuorviaKvResult (*GetPeakFrequency)(IQuorvia_KV* This, int32_t target, float* frequency);
    QuorviaKvResult (*GetNthPeakFrequency)(IQuorvia_KV* This, int32_t target, int32_t n, float* frequency);
    QuorviaKvResult (*GetNthPeakFrequencyInRange)(IQuorvia_KV* This, int32_t target, int32_t n, float lowHz,
                                                  float highHz, float* frequency);
    QuorviaKvResult (*GetPeakAmplitude)(IQuorvia_KV* This, int32_t target, float* amplitude);
    QuorviaKvResult (*GetNthPeakAmplitude)(IQuorvia_KV* This, int32_t target, int32_t n, float* amplitude);
    QuorviaKvResult (*GetNthPeakAmplitudeInRange)(IQuorvia_KV* This, int32_t target, int32_t n, float lowHz,
                                                  float highHz, float* amplitude);
    QuorviaKvResult (*GetTotalPower)(IQuorvia_KV* This, int32_t target, int32_t weighting, float* power);
    QuorviaKvResult (*GetTotalPowerInRange)(IQuorvia_KV* This, int32_t target, int32_t weighting, float lowHz,
                                            float highHz, float* power);
    QuorviaKvResult (*GetTHD)(IQuorvia_KV* This, int32_t target, float* percent);
    QuorviaKvResult (*GetTHDInRange)(IQuorvia_KV* This, int32_t target, float lowHz, float highHz, float* percent);
    QuorviaKvResult (*GetTHDN)(IQuorvia_KV* This, int32_t target, float* percent);
    QuorviaKvResult (*GetTHDNInRange)(IQuorvia_KV* This, int32_t target, float lowHz, float highHz, float* percent);
    QuorviaKvResult (*GetIMD)(IQuorvia_KV* This, int32_t target, float* percent);
    QuorviaKvResult (*GetSNR)(IQuorvia_KV* This, int32_t target, float* dB);
    QuorviaKvResult (*GetSNRInRange)(IQuorvia_KV* This, int32_t target, float lowHz, float highHz, float* dB);
    QuorviaKvResult (*GetSINAD)(IQuorvia_KV* This, int32_t target, float* dB);
    QuorviaKvResult (*GetSINADInRange)(IQuorvia_KV* This, int32_t target, float lowHz, float highHz, float* dB);
    QuorviaKvResult (*GetMarker)(IQuorvia_KV* This, int32_t target, int32_t marker, float* frequency);
    QuorviaKvResult (*GetMarkerAmplitude)(IQuorvia_KV* This, int32_t target, int32_t marker, float* amplitude);
    QuorviaKvResult (*SecondsToSamples)(IQuorvia_KV* This, float seconds, int32_t* samples);
    QuorviaKvResult (*SamplesToSeconds)(IQuorvia_KV* This, int32_t samples, float* seconds);
    QuorviaKvResult (*GetWaveSample)(IQuorvia_KV* This, int32_t channel, float seconds, float* value);
    QuorviaKvResult (*GetWaveSampleAt)(IQuorvia_KV* This, int32_t channel, int32_t sample, float* value);
    QuorviaKvResult (*GetSegmentMaximum)(IQuorvia_KV* This, int32_t channel, int32_t startSample, int32_t endSample,
                                         float* value);
    QuorviaKvResult (*GetSegmentMinimum)(IQuorvia_KV* This, int32_t channel, int32_t startSample, int32_t endSample,
                                         float* value);
    QuorviaKvResult (*GetWaveData)(IQuorvia_KV* This, int32_t channel, QuorviaKvArray** times, QuorviaKvArray** values);
    QuorviaKvResult (*GetWaveDataRange)(IQuorvia_KV* This, int32_t channel, int32_t startSample, int32_t endSample,
                                        QuorviaKvArray** times, QuorviaKvArray** values);
    QuorviaKvResult (*GetWaveDataTimeRange)(IQuorvia_KV* This, int32_t channel, float startSeconds, float endSeconds,
                                            QuorviaKvArray** times, QuorviaKvArray** values);
    QuorviaKvResult (*GetLowerFrequencyLimit)(IQuorvia_KV* This, int32_t target, float* frequency);
    QuorviaKvResult (*GetUpperFrequencyLimit)(IQuorvia_KV* This, int32_t target, float* frequency);
    QuorviaKvResult (*GetAmplitudeAt)(IQuorvia_KV* This, int32_t target, float frequency, float* amplitude);
    QuorviaKvResult (*GetSpectrum)(IQuorvia_KV* This, int32_t target, QuorviaKvArray** frequencies,
                                   QuorviaKvArray** amplitudes);
    QuorviaKvResult (*GetSpectrumInRange)(IQuorvia_KV* This, int32_t target, float lowHz, float highHz,
                                          QuorviaKvArray** frequencies, QuorviaKvArray** amplitudes);
    QuorviaKvResult (*GetPeakHoldAt)(IQuorvia_KV* This, int32_t target, float frequency, float* amplitude);
    QuorviaKvResult (*GetPeakHoldSpectrum)(IQuorvia_KV* This, int32_t target, QuorviaKvArray** frequencies,
                                           QuorviaKvArray** amplitudes);
    QuorviaKvResult (*GetPeakHoldSpectrumInRange)(IQuorvia_KV* This, int32_t target, float lowHz, float highHz,
                                                  QuorviaKvArray** frequencies, QuorviaKvArray** amplitudes);
    QuorviaKvResult (*GetPhaseAt)(IQuorvia_KV* This, int32_t target, float frequency, float* degrees);
    QuorviaKvResult (*GetPhaseSpectrum)(IQuorvia_KV* This, int32_t target, QuorviaKvArray** frequencies,
                                        QuorviaKvArray** degrees);
    QuorviaKvResult (*GetPhaseSpectrumInRange)(IQuorvia_KV* This, int32_t target, float lowHz, float highHz,
                                               QuorviaKvArray** frequencies, QuorviaKvArray** degrees);
    QuorviaKvResult (*GetLeqValues)(IQuorvia_KV* This, int32_t channel, float* leqT, float* leq, float* lsel,
                                    float* lpk, float* lmax, float* lmin, float* l10, float* l50, float* l90);
    QuorviaKvResult (*IsRunning)(IQuorvia_KV* This, int32_t* running);
    QuorviaKvResult (*Play)(IQuorvia_KV* This);
    QuorviaKvResult (*SetSamplingRate)(IQuorvia_KV* This, int32_t rate);
    QuorviaKvResult (*SetSamplingPrecision)(IQuorvia_KV* This, int32_t bits);
    QuorviaKvResult (*SetFFTSize)(IQuorvia_KV* This, int32_t size);
    QuorviaKvResult (*SetSmoothingWindow)(IQuorvia_KV* This, int32_t window);
    QuorviaKvResult (*SetAverageMode)(IQuorvia_KV* This, int32_t mode);
    QuorviaKvResult (*SetAverageType)(IQuorvia_KV* This, int32_t type);
    QuorviaKvResult (*EnablePSD)(IQuorvia_KV* This, int32_t channel);
    QuorviaKvResult (*DisablePSD)(IQuorvia_KV* This, int32_t channel);
    QuorviaKvResult (*SetSpectrumWeighting)(IQuorvia_KV* This, int32_t channel, int32_t weighting);
    QuorviaKvResult (*SetTotalPowerWeighting)(IQuorvia_KV* This, int32_t channel, int32_t weighting);
    QuorviaKvResult (*ResetAverage)(IQuorvia_KV* This, int32_t target);
    QuorviaKvResult (*ResetPeakHold)(IQuorvia_KV* This, int32_t target);
    QuorviaKvResult (*SetAmplitudeScalingType)(IQuorvia_KV* This, int32_t channel, int32_t type);
    QuorviaKvResult (*SetFrequencyScaling)(IQuorvia_KV* This, int32_t channel, int32_t type, int32_t octave);
    QuorviaKvResult (*SetSpectrumFrequencySpan)(IQuorvia_KV* This, int32_t view, float startHz, float stopHz);
    QuorviaKvResult (*SetSpectrumPlotTop)(IQuorvia_KV* This, int32_t view, float top);
    QuorviaKvResult (*SetSpectrumPlotRange)(IQuorvia_KV* This, int32_t view, float range);
    QuorviaKvResult (*SetSpectrumGraphStyle)(IQuorvia_KV* This, int32_t view, float style);
    QuorviaKvResult (*Trigger)(IQuorvia_KV* This);
    QuorviaKvResult (*TriggerOn)(IQuorvia_KV* This);
    QuorviaKvResult (*TriggerOff)(IQuorvia_KV* This);
    QuorviaKvResult (*OpenPlot)(IQuorvia_KV* This, int32_t view, int32_t kind);
    QuorviaKvResult (*ClosePlot)(IQuorvia_KV* This, int32_t view, int32_t kind);
    QuorviaKvResult (*MinimizeWindow)(IQuorvia_KV* This);
    QuorviaKvResult (*MaximizeWindow)(IQuorvia_KV* This);
    QuorviaKvResult (*RestoreWindow)(IQuorvia_KV* This);
    QuorviaKvResult (*HideWindow)(IQuorvia_KV* This);
    QuorviaKvResult (*ShowWindow)(IQuorvia_KV* This);
    QuorviaKvResult (*OpenGenerator)(IQuorvia_KV* This);
    QuorviaKvResult (*CloseGenerator)(IQuorvia_KV* This);
    QuorviaKvResult (*SetFilterFile)(IQuorvia_KV* This, const char* fileName);
    QuorviaKvResult (*SetFilterChannel)(IQuorvia_KV* This, int32_t channels);
    QuorviaKvResult (*SetRunControl)(IQuorvia_KV* This, int32_t mode, int32_t blockLimit, float secondsLimit,
                                     float delaySeconds);
    QuorviaKvResult (*CutSegment)(IQuorvia_KV* This, float startSeconds, float endSeconds);
    QuorviaKvResult (*CutSegmentSamples)(IQuorvia_KV* This, int32_t startSample, int32_t endSample);
    QuorviaKvResult (*CopySegment)(IQuorvia_KV* This, float startSeconds, float endSeconds);
    QuorviaKvResult (*CopySegmentSamples)(IQuorvia_KV* This, int32_t startSample, int32_t endSample);
    QuorviaKvResult (*PasteSegment)(IQuorvia_KV* This, float seconds);
    QuorviaKvResult (*PasteSegmentAt)(IQuorvia_KV* This, int32_t sample);
    QuorviaKvResult (*MuteSegment)(IQuorvia_KV* This, float startSeconds, float endSeconds);
    QuorviaKvResult (*MuteSegmentSamples)(IQuorvia_KV* This, int32_t startSample, int32_t endSample);
    QuorviaKvResult (*EnableMicCompensation)(IQuorvia_KV* This, int32_t channel);
    QuorviaKvResult (*DisableMicCompensation)(IQuorvia_KV* This, int32_t channel);
    QuorviaKvResult (*SetGeneratorTone)(IQuorvia_KV* This, int32_t channel, float frequency);
    QuorviaKvResult (*SetDataLoggingFile)(IQuorvia_KV* This, int32_t channel, const char* fileName);
    QuorviaKvResult (*EnableCalibration)(IQuorvia_KV* This, int32_t channel);
    QuorviaKvResult (*DisableCalibration)(IQuorvia_KV* This, int32_t channel);
    QuorviaKvResult (*GetComplexSpectrum)(IQuorvia_KV* This, int32_t target, QuorviaKvArray** frequencies,
                                          QuorviaKvArray** realParts, QuorviaKvArray** imaginaryParts);
    QuorviaKvResult (*GetComplexSpectrumInRange)(IQuorvia_KV* This, int32_t target, float lowHz, float highHz,
                                                 QuorviaKvArray** frequencies, QuorviaKvArray** realParts,
                                                 QuorviaKvArray** imaginaryParts);
    QuorviaKvResult (*SetTriggerThreshold)(IQuorvia_KV* This, float percent);
    QuorviaKvResult (*CalibrateToZeroDbr)(IQuorvia_KV* This, int32_t channel, float frequency);
    QuorviaKvResult (*SavePlotBitmap)(IQuorvia_KV* This, int32_t channel, int32_t kind, const char* fileName);
    QuorviaKvResult (*StoreOverlay)(IQuorvia_KV* This, int32_t side, int32_t overlay, int32_t fromPeakHold,
                                    const char* name);
    QuorviaKvResult (*ShowOverlay)(IQuorvia_KV* This, int32_t side, int32_t overlay);
    QuorviaKvResult (*HideOverlay)(IQuorvia_KV* This, int32_t side, int32_t overlay);
    QuorviaKvResult (*SaveOverlayFile)(IQuorvia_KV* This, int32_t side, int32_t overlay, const char* fileName);
    QuorviaKvResult (*LoadOverlayFile)(IQuorvia_KV* This, int32_t side, int32_t overlay, const char* fileName);
    QuorviaKvResult (*GetDigitalInputs)(IQuorvia_KV* This, int16_t* lines);
    QuorviaKvResult (*SetDigitalOutputs)(IQuorvia_KV* This, int16_t lines);
    QuorviaKvResult (*BuildSpectrogram)(IQuorvia_KV* This, float startSeconds, float endSeconds);
    QuorviaKvResult (*BuildSurface)(IQuorvia_KV* This, float startSeconds, float endSeconds);
    QuorviaKvResult (*SetTimeSeriesSpan)(IQuorvia_KV* This, float startSeconds, float endSeconds);
    QuorviaKvResult (*SetInputDevice)(IQuorvia_KV* This, const char* deviceName, int32_t driverKind);
    QuorviaKvResult (*SetOutputDevice)(IQuorvia_KV* This, const char* deviceName, int32_t driverKind);
    QuorviaKvResult (*SetDaqInputRange)(IQuorvia_KV* This, int32_t gain, int32_t powerLeft, int32_t powerRight);
    QuorviaKvResult (*LoadMacroFile)(IQuorvia_KV* This, const char* fileName);
    QuorviaKvResult (*RunMacro)(IQuorvia_KV* This);
    QuorviaKvResult (*StopMacro)(IQuorvia_KV* This);
    QuorviaKvResult (*PrintPlot)(IQuorvia_KV* This, int32_t view, int32_t kind);
    QuorviaKvResult (*ExportSpectrum)(IQuorvia_KV* This, int32_t channel, const char* fileName, int32_t peakHold);
    QuorviaKvResult (*OpenTHDvsFreq)(IQuorvia_KV* This);
    QuorviaKvResult (*StartTHDvsFreq)(IQuorvia_KV* This);
    QuorviaKvResult (*SaveTHDvsFreq)(IQuorvia_KV* This, const char* fileName);
    QuorviaKvResult (*CloseTHDvsFreq)(IQuorvia_KV* This);
    QuorviaKvResult (*GetDelay)(IQuorvia_KV* This, float* delay);
    QuorviaKvResult (*SetProcessingDelay)(IQuorvia_KV* This, float milliseconds);
    QuorviaKvResult (*LoadGeneratorTones)(IQuorvia_KV* This, int32_t channel, const char* fileName);
    QuorviaKvResult (*SetDecimationRatio)(IQuorvia_KV* This, int32_t ratio);
    QuorviaKvResult (*ComputeHilbertEnvelope)(IQuorvia_KV* This, int32_t startSample, int32_t endSample);
    QuorviaKvResult (*SetMetadata)(IQuorvia_KV* This, const char* text);
    QuorviaKvResult (*GetMetadata)(IQuorvia_KV* This, char** text);
    QuorviaKvResult (*GetTriggerCount)(IQuorvia_KV* This, int32_t* count);
    QuorviaKvResult (*GetInputMaximum)(IQuorvia_KV* This, int32_t channel, float* value);
    QuorviaKvResult (*GetInputMinimum)(IQuorvia_KV* This, int32_t channel, float* value);
    QuorviaKvResult (*GetInputData)(IQuorvia_KV* This, int32_t channel, QuorviaKvArray** times,
                                    QuorviaKvArray** values);
    QuorviaKvResult (*GetPeakHoldPeakFrequency)(IQuorvia_KV* This, int32_t target, float* frequency);
    QuorviaKvResult (*GetPeakHoldPeakAmplitude)(IQuorvia_KV* This, int32_t target, float* amplitude);
    QuorviaKvResult (*GetPeakHoldTotalPower)(IQuorvia_KV* This, int32_t target, int32_t weighting, float* power);
    QuorviaKvResult (*GetEnergyLevel)(IQuorvia_KV* This, int32_t channel, float* level);
    QuorviaKvResult (*ResetEnergyLevel)(IQuorvia_KV* This);
    QuorviaKvResult (*GetAlarmState)(IQuorvia_KV* This, int32_t channel, int32_t* active);
} IQuorvia_KVVtbl;
struct IQuorvia_KV {
    const IQuorvia_KVVtbl* lpVtbl;
};

#endif

#endif /* QUORVIA_KV_IQUORVIA_KV_H */
