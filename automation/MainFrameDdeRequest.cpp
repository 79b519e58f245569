// The request items of the command server's topic "Data": every reading the frame owns, as
// text, read at the moment of the request. Nothing is cached or changed, except the two texts
// ("File Closed", "Pass String") that a read empties and the time segment that "Wave Segment"
// takes from the time-series view when it has none.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "analysis/BinDisplayValues.h"
#include "analysis/LevelConversions.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "automation/DdeItemNames.h"
#include "automation/DdeItemText.h"
#include "automation/DdeTablePieces.h"
#include "automation/DdeTableWriter.h"
#include "automation/TMacro.h"
#include "platform/core/FixedText.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TDelayFinder.h"
#include "utilities/TLeqEngine.h"
#include "utilities/TTHDFreq.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

using Text = std::optional<std::string>;

// Answered verbatim by the version item, as text.
constexpr const char* kVersionNumber = "5.3.0.16";

// Which reading of a bin fills a table's value columns. Value is also the fallback branch in
// ColumnValue.
enum class Column { Value, Phase, PeakHold };

// What every request reads first: channel results A and B of the current channel processing.
// B exists only in modes 2, 11 and 12, and then the pair items carry both.
struct Results {
    // Either pointer can be null. Read returns before the result items when a is null, so the
    // helpers they use dereference it without a test of their own.
    TSpectralData* a = nullptr;
    TSpectralData* b = nullptr;
    // Goes by the result pointer and not by the mode number, so a two-channel mode whose second
    // result is null is answered like a single channel.
    bool stereo() const { return b != nullptr; }
};

// The per-bin path, taken for phases, peak holds and octave bands. Narrowband values go through
// BinDisplayValues instead, see ColumnValues::At.
float ColumnValue(const TSpectralData& s, unsigned k, Column column) {
    switch (column) {
    case Column::Phase: return s.GetPhase(int(k));
    case Column::PeakHold: return s.GetPeakHoldValue(k);
    default: return s.GetValue(k, false);
    }
}

// A column's values of a result, with what does not depend on the bin decided (and any dB
// values left to their reader formed) on the calling thread: the reader only reads after that,
// so the table's threads share it.
class ColumnValues {
public:
    // Keeps a reference to the result, so the result must outlive this object. BinTable holds both
    // only for the length of one table.
    ColumnValues(const TSpectralData& s, Column column)
        : m_Spectrum(s), m_Column(column), m_Values(s, false), m_Narrowband(!s.IsOctaveMode()) {}
    // Called from the table's threads, so it must stay free of writes. Only a narrowband Value
    // column uses the prepared reader; octave bands, phases and peak holds are asked of the result
    // itself.
    float At(unsigned k) const {
        if (m_Column == Column::Value && m_Narrowband) return m_Values.At(k);
        return ColumnValue(m_Spectrum, k, m_Column);
    }

private:
    const TSpectralData& m_Spectrum;
    Column m_Column;
    BinDisplayValues m_Values;  // GetValue's reader of narrowband bins
    bool m_Narrowband;
};

// A table of bins first .. last (empty when last lies below first): frequency, A and, when
// given, B.
std::string BinTable(DdeTablePieces& pieces, const TSpectralData& a, const TSpectralData* b, unsigned first,
                     unsigned last, Column column) {
    // Both readers must be complete before Build starts, because the line function captures them
    // by reference and the threads share them.
    const ColumnValues left(a, column);
    // Built in place inside the optional, and left empty when there is no B, which is what drops
    // the third column.
    const std::optional<ColumnValues> right = b ? std::optional<ColumnValues>(std::in_place, *b, column) : std::nullopt;
    return pieces.Build(first, last, [&](char* out, unsigned k) {
        // B is read at A's bin number and shares A's frequency column, so the two results must
        // have the same bin layout for a line to be meaningful.
        const std::optional<double> r = right ? std::optional<double>(right->At(k)) : std::nullopt;
        return WriteDdeTableLine(out, a.BinToFrequency(k), left.At(k), r);
    });
}

// Both ends are inclusive: 10 to 12 is three bins, and the default 0 to 0 is one bin, not an empty
// range.
struct BinRange {
    unsigned first = 0;
    unsigned last = 0;
};

// The limits are not sorted. When the low limit lands in a higher bin than the high one, first
// ends above last and a table over the range comes out empty.
BinRange FrequencyRange(const TSpectralData& s, float low, float high) {
    return {s.FrequencyToBin(low), s.FrequencyToBin(high)};
}

BinRange AnalysedRange(const TSpectralData& s) { return {s.GetFirstBin(), s.GetLastBin()}; }

}  // namespace

// The request's reading of the frame, one item at a time.
class DdeItemReader {
public:
    // The result pointers are fetched afresh for each request, since OnDdeRequest builds a new
    // reader every time. Nothing here may be kept beyond that one request.
    DdeItemReader(CMainFrame& frame, FrameRecords& records) : f(frame), rec(records) {
        const int mode = rec.m_FftSettings.ChannelProcessing;
        r.a = f.GetChannelSpectralData(0);
        if (mode == 2 || mode == 11 || mode == 12) r.b = f.GetChannelSpectralData(1);
    }

    // An empty optional means the item has no data; an empty string is a valid answer that happens
    // to hold no lines. The helpers keep the two apart.
    Text Read(int number);

private:
    CMainFrame& f;
    FrameRecords& rec;  // the frame's records
    Results r;

    // The marker set channel B uses: its own set 1 when independent scaling is exactly 1,
    // otherwise set 0, shared with A.
    int BMarkerSet() const { return rec.m_FftSettings.IndependentScalingAndCalibration == 1 ? 1 : 0; }
    // Drops the second value when there is no result B. Callers can therefore pass 0.0 as a filler
    // for B without it ever showing in the answer.
    std::optional<double> B(double value) const { return r.stereo() ? std::optional<double>(value) : std::nullopt; }
    Text Pair(double a, double b) const { return DdePairText(a, B(b)); }
    static Text Int(long value) { return DdeIntegerText(value); }

    // Every result point of the THD-versus-frequency window: frequency, left value and, for
    // two-channel results, the right value, a line each; no data without the window or points.
    Text ThdVsFrequencyItem() const {
        // The window can exist before a measurement has run, so both are tested before the point
        // arrays are touched.
        if (!rec.m_Utilities.m_pThdFreq || !rec.m_Utilities.m_pThdFreq->m_Data.HasResults()) return std::nullopt;
        const ThdFreqMeasurement& d = rec.m_Utilities.m_pThdFreq->m_Data;
        std::string text;
        for (int32_t i = 0; i < d.m_Count; ++i) {
            text += DdeFixedText(d.m_pLeft[i].Frequency, 6) + "\t" + DdeFixedText(d.m_pLeft[i].Value, 6);
            // The right value is written beside the left point's frequency, so both arrays must
            // hold the same frequencies at the same index.
            if (d.m_pRight) text += "\t" + DdeFixedText(d.m_pRight[i].Value, 6);
            text += "\n";
        }
        return text;
    }

    // The n-th peak of a result in the peak-search band, whose bins come from result A.
    void NthPeak(const TSpectralData& s, unsigned n, float* freq, float* level) const {
        // The band lives in the server's state. ResetDdeServerState sets it back to 0 to 9999999,
        // at a restart of the server too.
        const float low = rec.m_DdeServer.PeakSearchLowHz, high = rec.m_DdeServer.PeakSearchHighHz;
        // A's mode decides whether the limits become band or narrowband numbers, while PeakInBins
        // goes by the mode of the result it searches. The two results must agree, or the numbers
        // would be read on the wrong scale.
        const bool octave = r.a->IsOctaveMode();
        const unsigned a = octave ? r.a->FrequencyToBand(low) : r.a->FrequencyToNarrowbandBin(low);
        const unsigned b = octave ? r.a->FrequencyToBand(high) : r.a->FrequencyToNarrowbandBin(high);
        // Ranks count from 0: n = 0 asks for the highest peak and n = 5 for the sixth.
        PeakInBins(s, a, b, n, freq, level);
    }
    // Both outputs are zeroed before the search, so a search that writes nothing leaves 0 rather
    // than an uninitialised number. Callers rely on this and pass plain locals.
    static void PeakInBins(const TSpectralData& s, unsigned a, unsigned b, unsigned n, float* freq, float* level) {
        *freq = 0.0f;
        *level = 0.0f;
        if (s.IsOctaveMode()) {
            s.FindNthPeakBand(a, b, freq, level, n);
        } else {
            s.FindNthPeakBin(a, b, freq, level, n);
        }
    }
    // Each channel is searched on its own for its n-th peak, so the two values of a pair may
    // belong to different frequencies.
    Text PeakItem(unsigned n, bool level) const {
        float fa, la, fb = 0.0f, lb = 0.0f;
        NthPeak(*r.a, n, &fa, &la);
        if (r.b) NthPeak(*r.b, n, &fb, &lb);
        return level ? Pair(la, lb) : Pair(fa, fb);
    }

    // The weighting is handed through unchanged: -1 from the plain items, 0 from the flat ones,
    // and 1 to 3 from the A, B and C items.
    float TotalPower(TSpectralData& s, int channel, BinRange range, int weighting) const {
        // Whether the sum is wanted in dB follows the amplitude scale of the same channel, so A
        // and B can be answered in different units.
        const unsigned short db = rec.m_Scaling[channel].AmpScaleType == kAmpScaleDb ? 1 : 0;
        return s.GetTotalPower(range.first, range.last, db, weighting, false);
    }
    // Each channel is summed over its own analysed range, unlike the two-column tables, which
    // apply A's range to B.
    Text TotalPowerItem(int weighting) const {
        const float a = TotalPower(*r.a, 0, AnalysedRange(*r.a), weighting);
        const float b = r.b ? TotalPower(*r.b, 1, AnalysedRange(*r.b), weighting) : 0.0f;
        return Pair(a, b);
    }
    // Channel and marker set are separate choices for B: it keeps its own amplitude scale (channel
    // 1) even when it borrows A's markers (set 0).
    Text MarkedTotalPowerItem(int weighting) const {
        const float a = TotalPower(*r.a, 0, MarkedRange(*r.a, 0), weighting);
        const float b = r.b ? TotalPower(*r.b, 1, MarkedRange(*r.b, BMarkerSet()), weighting) : 0.0f;
        return Pair(a, b);
    }

    // Only the first two markers of the set bound the range. They are not sorted, so a first
    // marker placed above the second gives first above last.
    BinRange MarkedRange(const TSpectralData& s, int markerSet) const {
        const MarkerSettings& m = rec.m_Markers[markerSet];
        return FrequencyRange(s, m.MarkerFreq[0], m.MarkerFreq[1]);
    }
    BinRange ZoomedSpectrumRange(const TSpectralData& s, int channel) const {
        return FrequencyRange(s, rec.m_SpectrumOpts[channel].StartFreq, rec.m_SpectrumOpts[channel].StopFreq);
    }
    // The phase view has its own frequency limits, so a zoomed phase table can cover other bins
    // than the zoomed spectrum.
    BinRange ZoomedPhaseRange(const TSpectralData& s, int channel) const {
        return FrequencyRange(s, rec.m_PhaseOpts[channel].StartFreq, rec.m_PhaseOpts[channel].StopFreq);
    }

    // The two-channel tables: A and, in stereo, B over the range found on A.
    Text Table(BinRange range, Column column) const {
        // The range holds bin numbers found on A, and they are used unchanged for B.
        return BinTable(rec.m_DdeTables, *r.a, r.b, range.first, range.last, column);
    }
    // The single-channel tables: result A (channel 0) or B (channel 1) alone; none without B.
    template <typename RangeOf>
    Text ChannelTable(int channel, Column column, RangeOf rangeOf) const {
        TSpectralData* s = channel == 0 ? r.a : r.b;
        if (!s) return std::nullopt;
        // The range function runs on the chosen result, so the frequencies become that result's
        // own bin numbers.
        const BinRange range = rangeOf(*s);
        return BinTable(rec.m_DdeTables, *s, nullptr, range.first, range.last, column);
    }

    // k runs from 0 to 7 for markers 1 to 8. The choice of peak hold is made once, from marker set
    // 0 and spectrum view 0, and applies to both channels.
    Text MarkerAmplitude(int k) const {
        const bool peakHold = rec.m_Markers[0].PeakHoldFlag != 0 && rec.m_SpectrumOpts[0].PeakHold != 0;
        auto value = [&](const TSpectralData& s, int set) {
            // Converted for each result separately, so B is read at its own bin for the marker's
            // frequency.
            const unsigned bin = s.FrequencyToBin(rec.m_Markers[set].MarkerFreq[k]);
            return peakHold ? s.GetPeakHoldValue(bin) : s.GetValue(bin, false);
        };
        return Pair(value(*r.a, 0), r.b ? value(*r.b, BMarkerSet()) : 0.0f);
    }

    // Items 123 and 124: per channel over its marked range, the peak-hold maximum when that
    // channel's markers ask for it and its spectrum view holds peaks, else the highest peak.
    Text MarkedPeakItem(bool level) const {
        auto one = [&](const TSpectralData& s, int set) {
            const int view = set;
            const bool peakHold = rec.m_Markers[set].PeakHoldFlag != 0 && rec.m_SpectrumOpts[view].PeakHold > 0;
            const BinRange range = MarkedRange(s, set);
            if (peakHold) {
                return level ? s.GetPeakHoldMax(int(range.first), int(range.last))
                             : s.GetPeakHoldMaxFrequency(int(range.first), int(range.last));
            }
            // Left uninitialised because PeakInBins zeroes both before it searches.
            float freq, lev;
            PeakInBins(s, range.first, range.last, 0, &freq, &lev);
            return level ? lev : freq;
        };
        return Pair(one(*r.a, 0), r.b ? one(*r.b, BMarkerSet()) : 0.0f);
    }

    // Items 135 to 150: the limit test of result A (channel 0) or B against overlay k (1 to 4)
    // between that channel's markers 2k−1 and 2k.
    Text OverlayTest(int channel, bool peakHold, int k) const {
        TSpectralData* s = channel == 0 ? r.a : r.b;
        if (!s) return std::nullopt;
        const MarkerSettings& m = rec.m_Markers[channel];
        // Overlay k takes marker indexes 2k−2 and 2k−1: overlay 1 uses 0 and 1, overlay 4 uses 6
        // and 7.
        unsigned first = s->FrequencyToBin(m.MarkerFreq[2 * k - 2]);
        unsigned last = s->FrequencyToBin(m.MarkerFreq[2 * k - 1]);
        // The markers may stand in either order. Markers at bins 120 and 80 become first 80 and
        // last 120, and the test is handed 80 and 121.
        if (last < first) std::swap(first, last);
        return Int(f.TestSpectrumAgainstOverlay(channel, peakHold ? 1 : 0, k, int(first), int(last) + 1));
    }

    // The time tables of the sample blocks, samples start .. end − 1, three columns when both
    // blocks are given.
    std::string BlockTable(const TSampleBlock& left, const TSampleBlock* right, int leftChannel, uint32_t start,
                           uint32_t end) const {
        // Also protects the subtraction below: with end at 0, the unsigned end - 1 would wrap to
        // 4294967295.
        if (end <= start) return std::string();
        // Build takes an inclusive last index, while start and end here are half open, hence the -
        // 1.
        return rec.m_DdeTables.Build(start, end - 1, [&](char* out, uint32_t i) {
            // The first column need not be channel 0: a right block shown alone is passed as
            // `left` with leftChannel 1, so that it gets its own calibration.
            const double l = Scaled(left.ReadSample(i, true), leftChannel);
            const std::optional<double> rv =
                right ? std::optional<double>(Scaled(right->ReadSample(i, true), 1)) : std::nullopt;
            return WriteDdeTableLine(out, left.IndexToSeconds(i), l, rv);
        });
    }
    // The amplitude scale is shared by both channels; only the calibration differs between them.
    float Scaled(float v, int channel) const {
        return DdeTimeSeriesValue(v, rec.m_SeriesOpts.AmpScaleType, rec.m_Calibration[channel]);
    }
    // The zoomed time range of the left block: from the sample of the view's start time up to
    // the sample of its stop time, and never past the block's last sample.
    void ZoomedSamples(uint32_t* start, uint32_t* end) const {
        // Callers must have checked that block 0 exists. Only the end is limited to the sample
        // count; a start beyond it leaves end at or below start, which BlockTable answers with
        // empty text.
        const TSampleBlock* left = rec.m_Chain.Block(0);
        *start = left->SecondsToIndex(rec.m_SeriesOpts.StartTime);
        *end = std::min(left->SecondsToIndex(rec.m_SeriesOpts.StopTime), left->GetOutputCount());
    }
    // `channels` is 0 for left, 1 for right and 2 for both. The left block is required even for
    // the right one alone, because the zoomed range is measured on the left block's time axis.
    Text TimeSeriesItem(int channels, bool zoomed) const {
        TSampleBlock* left = rec.m_Chain.Block(0);
        if (!left) return std::nullopt;
        TSampleBlock* right = rec.m_Chain.Block(1);
        // Unzoomed, the table covers one FFT length from sample 0. The limit at 0 comes before the
        // cast, since a negative size would turn into a huge unsigned count.
        uint32_t start = 0, end = uint32_t(std::max(0, rec.m_FftSettings.FFTsize));
        if (zoomed) ZoomedSamples(&start, &end);
        // With no right block this still answers, with the left column alone.
        if (channels == 2) return BlockTable(*left, right, 0, start, end);
        TSampleBlock* one = channels == 0 ? left : right;
        if (!one) return std::nullopt;
        return BlockTable(*one, nullptr, channels == 0 ? 0 : 1, start, end);
    }

    // Items 106 to 108: the current wave over the time segment, `channel` 0 or 1, or 2 for all.
    Text WaveSegmentItem(int channel) {
        TWaveFile* wave = rec.m_pWaveFile;
        if (!wave) return std::nullopt;
        const bool stereo = wave->GetChannels() == 2;
        if (channel == 1 && !stereo) return std::nullopt;
        DdeServerState& s = rec.m_DdeServer;
        // Written as a negation so that equal and reversed times, and a NaN, all count as no
        // segment. The times taken from the view are stored in the server's state, so later
        // requests, the segment power among them, use them until the segment is set or reset.
        if (!(s.TimeSegmentEnd > s.TimeSegmentStart)) {
            s.TimeSegmentStart = rec.m_SeriesOpts.StartTime;
            s.TimeSegmentEnd = rec.m_SeriesOpts.StopTime;
        }
        const uint32_t start = wave->SecondsToFrames(s.TimeSegmentStart);
        const uint32_t end = wave->SecondsToFrames(s.TimeSegmentEnd);
        std::string text;
        // A segment shorter than one frame is answered with empty text, not with no data.
        if (end <= start) return text;
        // Reserves 40 characters a line to spare regrowth: 1000 frames reserve 40000. Widening
        // before the multiplication keeps a long segment from overflowing 32 bits.
        text.reserve(std::size_t(end - start) * 40);
        DdeTableWriter lines(text);
        for (uint32_t frame = start; frame < end; ++frame) {
            // With `channel` 2 the first column is the left channel, and the right one is added
            // only for a two-channel wave; a mono wave gives a single value column.
            const int first = channel == 2 ? 0 : channel;
            const double v = Scaled(wave->ReadSample(frame, first, true), first);
            const std::optional<double> rv = channel == 2 && stereo
                                                 ? std::optional<double>(Scaled(wave->ReadSample(frame, 1, true), 1))
                                                 : std::nullopt;
            lines.Line(wave->FramesToSeconds(frame), v, rv);
        }
        // Has to come before the return, so that lines the writer still holds reach the text.
        lines.Flush();
        return text;
    }

    // Item 42: the level of the mean square of the normalised samples, which already carry
    // each channel's scale, so no calibration ratio is applied again.
    Text SegmentPowerItem() const {
        TWaveFile* wave = rec.m_pWaveFile;
        // -999 stands for no level: no wave, no second channel in the wave, or a mean square that
        // is not above zero.
        auto level = [&](int channel) -> double {
            if (!wave || (channel == 1 && wave->GetChannels() != 2)) return -999.0;
            const double meanSquare =
                wave->IntegrateSegment(rec.m_DdeServer.TimeSegmentStart, rec.m_DdeServer.TimeSegmentEnd, channel);
            // The negated test also catches NaN, and keeps zero and negative values away from the
            // root and the logarithm.
            if (!(meanSquare > 0.0)) return -999.0;
            // The root turns the mean square into an RMS level first: 0.25 becomes 0.5.
            return LevelToDb(rec.m_Calibration[channel], float(std::sqrt(meanSquare)));
        };
        // Whether B appears depends on the channel processing, not on the wave: two results over a
        // mono wave give -999 as the second value.
        return DdePairText(level(0), B(r.stereo() ? level(1) : 0.0), 2);
    }

    // Items 96 to 105 from the Leq viewer's engines: `index` −1 for all nine results.
    Text LeqItem(int index) const {
        // A closed viewer answers a formatted zero, while an open viewer without its first engine
        // answers empty text.
        if (!rec.m_Utilities.m_pLeqView) return DdeFixedText(0.0, 2, 6);
        const TLeqEngine* left = rec.m_Utilities.m_pLeqView->GetEngine(0);
        if (!left) return std::string();
        const TLeqEngine* right = rec.m_Utilities.m_pLeqView->GetEngine(1);
        // Every result is gathered even when one is asked for. The zeros in rr without a second
        // engine are never shown, since a null pointer is passed in their place.
        float l[TLeqEngine::kResultCount], rr[TLeqEngine::kResultCount];
        for (int i = 0; i < TLeqEngine::kResultCount; ++i) {
            l[i] = left->Result(i);
            rr[i] = right ? right->Result(i) : 0.0f;
        }
        if (index < 0) return DdeLeqText(l, right ? rr : nullptr, TLeqEngine::kResultCount);
        // Hands over a one-element slice starting at the index. Read's range check on the item
        // number keeps the index inside the arrays.
        return DdeLeqText(&l[index], right ? &rr[index] : nullptr, 1);
    }

    Text WaveSampleItem(int channel) const {
        const TWaveFile* wave = rec.m_pWaveFile;
        // The right channel of a mono wave has no data; it is not answered from the left one.
        if (!wave || (channel == 1 && wave->GetChannels() != 2)) return std::nullopt;
        return DdeFixedText(Scaled(wave->ReadSample(wave->GetPosition(), channel, true), channel), 6);
    }

    const ScalingSettings& Scaling(int channel) const { return rec.m_Scaling[channel]; }
};

// Works in two stages: items that need no channel result are answered first, then a missing result
// A ends the request, and only below that may r.a be dereferenced. Many cases turn the item number
// into a channel, weighting or index by subtracting the first item of their group, so the numbers
// within a group must stay consecutive and in order.
Text DdeItemReader::Read(int number) {
    const FftSettings& fft = rec.m_FftSettings;
    // Items that read no channel result.
    switch (number) {
    case kDdeItemFftCount: return Int(rec.m_Run.m_BlocksAnalysed);
    case kDdeItemCurrentTime: return DdeFixedText(f.GetFilePositionTime(false), 4);
    case kDdeItemTotalTime: return DdeFixedText(rec.m_pWaveFile ? rec.m_pWaveFile->GetDuration() : 0.0, 4);
    case kDdeItemLoggingStatus: return std::string(rec.m_DataLogSettings.Enable ? "1" : "0");
    case kDdeItemPeakHold: return Int(rec.m_SpectrumOpts[0].PeakHold);
    case kDdeItemFftOverlap: return Int(fft.OverlapPercent);
    case kDdeItemFftSize: return Int(fft.FFTsize);
    // Counts above 1000 are all reported as 1001: 1000 stays 1000, and 5000 reads 1001.
    case kDdeItemAverageSize: return Int(fft.AverageBlocks > 1000 ? 1001 : fft.AverageBlocks);
    case kDdeItemSmoothingWindow: {
        // The buffer is zeroed beforehand, so it is a valid empty text even if no name is written.
        char name[64] = {};
        GetWindowName(fft.SmoothingWindow, name);
        return std::string(FixedText(name));
    }
    case kDdeItemTotalPowerInTimeSegment: return SegmentPowerItem();
    // These three leave the switch and are answered by the tests below it, still ahead of the
    // check for result A.
    case kDdeItemZoomedTimeSeries:
    case kDdeItemBrennickMarineEvent:
    case kDdeItemBrennickToneMaskEvent: break;
    case kDdeItemNf: return DdeFixedText(f.GetNoiseFigure(), 6);
    // The delay finder cannot open yet: its delay reads 0.
    case kDdeItemDelayFinder:
        return DdeFixedText(rec.m_Utilities.m_pDelayFinder ? rec.m_Utilities.m_pDelayFinder->GetDelayInUnits() : 0.0,
                            6);
    case kDdeItemMacroStatus:
        // Three states: -1 without a macro, 0 for one that is not running, 1 for a running one.
        return Int(rec.m_Utilities.m_pMacro ? (rec.m_Utilities.m_pMacro->m_bRunning ? 1 : 0) : -1);
    case kDdeItemFileClosed: {
        // The copy must be taken before the buffer is emptied, or the answer would always be
        // empty. A second request reads empty text until the buffer is filled again.
        std::string text(FixedText(rec.m_DdeServer.FileClosedText));
        rec.m_DdeServer.FileClosedText[0] = '\0';
        return text;
    }
    case kDdeItemPassString: {
        std::string text(FixedText(rec.m_DdeServer.PassStringText));
        rec.m_DdeServer.PassStringText[0] = '\0';
        return text;
    }
    case kDdeItemVersionNumber: return std::string(kVersionNumber);
    case kDdeItemAverageType: return Int(fft.AverageType);
    case kDdeItemAverageMode: return Int(fft.AverageMode);
    case kDdeItemDecimationRatio: return Int(fft.DecimationRatio);
    case kDdeItemMode: return Int(rec.m_OperatingMode);
    case kDdeItemAmplitudeAxisScalingLeft:
    // The subtraction gives the channel, 0 for the left item and 1 for the right, provided the
    // right item's number directly follows the left one's.
    case kDdeItemAmplitudeAxisScalingRight: return Int(Scaling(number - kDdeItemAmplitudeAxisScalingLeft).AmpScaleType);
    case kDdeItemFrequencyAxisScalingLeft:
    case kDdeItemFrequencyAxisScalingRight:
        return Int(Scaling(number - kDdeItemFrequencyAxisScalingLeft).FreqScaleType);
    case kDdeItemSpectrumWeightingLeft:
    case kDdeItemSpectrumWeightingRight: return Int(Scaling(number - kDdeItemSpectrumWeightingLeft).StandardWeighting);
    case kDdeItemPsdLeft:
    case kDdeItemPsdRight: return Int(Scaling(number - kDdeItemPsdLeft).SpectralDensityFlag);
    case kDdeItemPsdTypeLeft:
    case kDdeItemPsdTypeRight: return Int(Scaling(number - kDdeItemPsdTypeLeft).SpectralDensityType);
    case kDdeItemMicCompensationLeft:
    case kDdeItemMicCompensationRight: return Int(Scaling(number - kDdeItemMicCompensationLeft).MicCompEnable);
    case kDdeItemMicCompensationFileLeft:
    case kDdeItemMicCompensationFileRight:
        return std::string(FixedText(Scaling(number - kDdeItemMicCompensationFileLeft).MicCompFilename));
    case kDdeItemSignalGeneratorTypeLeft: return Int(rec.m_GeneratorSettings.Left.SigType);
    case kDdeItemSignalGeneratorTypeRight: return Int(rec.m_GeneratorSettings.Right.SigType);
    case kDdeItemTimeSeriesLeft: return TimeSeriesItem(0, false);
    case kDdeItemTimeSeriesRight: return TimeSeriesItem(1, false);
    case kDdeItemZoomedTimeSeriesLeft: return rec.m_Chain.Block(0) ? TimeSeriesItem(0, true) : std::nullopt;
    case kDdeItemZoomedTimeSeriesRight:
        // Needs both blocks: the right one for its samples and the left one for the zoomed range.
        return rec.m_Chain.Block(0) && rec.m_Chain.Block(1) ? TimeSeriesItem(1, true) : std::nullopt;
    case kDdeItemLastLoggingTime: return std::string("N/A");
    case kDdeItemLeqValues: return LeqItem(-1);
    case kDdeItemWaveSegment: return WaveSegmentItem(2);
    case kDdeItemWaveSegmentLeft: return WaveSegmentItem(0);
    case kDdeItemWaveSegmentRight: return WaveSegmentItem(1);
    case kDdeItemOverloadStatus:
        return Int(rec.m_Run.m_OverloadCount[0] > 0 || rec.m_Run.m_OverloadCount[1] > 0 ? 1 : 0);
    case kDdeItemOverloadCount: return Int(rec.m_Run.m_OverloadCount[0]);
    case kDdeItemTotalPowerWeightingLeft:
    case kDdeItemTotalPowerWeightingRight:
        return Int(Scaling(number - kDdeItemTotalPowerWeightingLeft).TotalPowerWeighting);
    case kDdeItemSamplingRate: return Int(long(fft.Format.SamplingRate));
    case kDdeItemThdVsFrequency: return ThdVsFrequencyItem();
    case kDdeItemCompareLeftThdVsFreqToLimits:
    case kDdeItemCompareRightThdVsFreqToLimits:
        // The offset passes 0 for the left comparison and 1 for the right.
        return rec.m_Utilities.m_pThdFreq ? Int(rec.m_Utilities.m_pThdFreq->CompareWithLimitFile(
                                                number - kDdeItemCompareLeftThdVsFreqToLimits))
                                          : std::nullopt;
    case kDdeItemCurrentSample: return Int(rec.m_pWaveFile ? long(rec.m_pWaveFile->GetPosition()) : 0);
    case kDdeItemTotalSamples: return Int(rec.m_pWaveFile ? long(rec.m_pWaveFile->GetLength()) : 0);
    case kDdeItemWaveSampleLeft:
    case kDdeItemWaveSampleRight: return WaveSampleItem(number - kDdeItemWaveSampleLeft);
    default: break;
    }
    // The offset from the first Leq item is the index of the result, so the items must be numbered
    // in the engine's result order.
    if (number >= kDdeItemLeqT && number <= kDdeItemL90) return LeqItem(number - kDdeItemLeqT);
    if (number == kDdeItemTimeSeries) return TimeSeriesItem(2, false);
    if (number == kDdeItemZoomedTimeSeries) {
        // Tested before ZoomedSamples, which dereferences the left block.
        if (!rec.m_Chain.Block(0)) return std::nullopt;
        uint32_t start, end;
        ZoomedSamples(&start, &end);
        return BlockTable(*rec.m_Chain.Block(0), rec.m_Chain.Block(1), 0, start, end);
    }
    // Known item names without a reading: they are answered with no data.
    if (number == kDdeItemBrennickMarineEvent || number == kDdeItemBrennickToneMaskEvent) return std::nullopt;

    // Every other item reads the channel results.
    if (!r.a) return std::nullopt;
    TSpectralData& a = *r.a;
    // The range functions handed to ChannelTable. Each takes the result ChannelTable picked, so a
    // missing B is found before any range is worked out.
    auto analysed = [](const TSpectralData& s) { return AnalysedRange(s); };
    // The inner function copies the channel, because it outlives the call that made it.
    auto zoomedSpectrum = [this](int channel) {
        return [this, channel](const TSpectralData& s) { return ZoomedSpectrumRange(s, channel); };
    };
    auto zoomedPhase = [this](int channel) {
        return [this, channel](const TSpectralData& s) { return ZoomedPhaseRange(s, channel); };
    };
    // Resolves the marker set once, so that channel 1 falls back to A's markers when scaling is
    // not independent.
    auto marked = [this](int channel) {
        const int set = channel == 0 ? 0 : BMarkerSet();
        return [this, set](const TSpectralData& s) { return MarkedRange(s, set); };
    };
    switch (number) {
    case kDdeItemPeakFrequency:
    case kDdeItemPeak1Frequency: return PeakItem(0, false);
    case kDdeItemPeakAmplitude:
    case kDdeItemPeak1Amplitude: return PeakItem(0, true);
    case kDdeItemTotalPower: return TotalPowerItem(-1);
    case kDdeItemTotalPowerA:
    case kDdeItemTotalPowerB:
    // Counted from the plain total power item, so A, B and C give weightings 1, 2 and 3.
    case kDdeItemTotalPowerC: return TotalPowerItem(number - kDdeItemTotalPower);
    case kDdeItemThd: return Pair(a.GetThd(), r.b ? r.b->GetThd() : 0.0f);
    case kDdeItemThdN: return Pair(a.GetThdN(), r.b ? r.b->GetThdN() : 0.0f);
    case kDdeItemImd: return Pair(a.GetImd(), r.b ? r.b->GetImd() : 0.0f);
    case kDdeItemSnr: return Pair(a.GetSnr(), r.b ? r.b->GetSnr() : 0.0f);
    case kDdeItemSpectrum: return Table(AnalysedRange(a), Column::Value);
    case kDdeItemPhase: return Table(AnalysedRange(a), Column::Phase);
    // Both columns follow the zoom of the first channel's view; B's own zoom counts only in the
    // right-hand item.
    case kDdeItemZoomedSpectrum: return Table(ZoomedSpectrumRange(a, 0), Column::Value);
    case kDdeItemZoomedPhase: return Table(ZoomedPhaseRange(a, 0), Column::Phase);
    case kDdeItemMarkedSpectrum: return Table(MarkedRange(a, 0), Column::Value);
    case kDdeItemMarkedPhase: return Table(MarkedRange(a, 0), Column::Phase);
    case kDdeItemTotalPowerFlat: return TotalPowerItem(0);
    case kDdeItemSinad: return Pair(a.GetSinad(), r.b ? r.b->GetSinad() : 0.0f);
    case kDdeItemSfdr: return Pair(a.GetSfdr(), r.b ? r.b->GetSfdr() : 0.0f);
    case kDdeItemSpectrumLeft:
    case kDdeItemSpectrumRight: return ChannelTable(number - kDdeItemSpectrumLeft, Column::Value, analysed);
    case kDdeItemZoomedSpectrumLeft:
    case kDdeItemZoomedSpectrumRight:
        return ChannelTable(number - kDdeItemZoomedSpectrumLeft, Column::Value,
                            zoomedSpectrum(number - kDdeItemZoomedSpectrumLeft));
    case kDdeItemMarkedSpectrumLeft:
    case kDdeItemMarkedSpectrumRight:
        return ChannelTable(number - kDdeItemMarkedSpectrumLeft, Column::Value,
                            marked(number - kDdeItemMarkedSpectrumLeft));
    case kDdeItemPhaseLeft:
    case kDdeItemPhaseRight: return ChannelTable(number - kDdeItemPhaseLeft, Column::Phase, analysed);
    case kDdeItemZoomedPhaseLeft:
    case kDdeItemZoomedPhaseRight:
        return ChannelTable(number - kDdeItemZoomedPhaseLeft, Column::Phase,
                            zoomedPhase(number - kDdeItemZoomedPhaseLeft));
    case kDdeItemMarkedPhaseLeft:
    case kDdeItemMarkedPhaseRight:
        return ChannelTable(number - kDdeItemMarkedPhaseLeft, Column::Phase, marked(number - kDdeItemMarkedPhaseLeft));
    case kDdeItemPeakHoldSpectrum: return Table(AnalysedRange(a), Column::PeakHold);
    case kDdeItemPeakHoldSpectrumLeft:
    case kDdeItemPeakHoldSpectrumRight:
        return ChannelTable(number - kDdeItemPeakHoldSpectrumLeft, Column::PeakHold, analysed);
    case kDdeItemZoomedPeakHoldSpectrum: return Table(ZoomedSpectrumRange(a, 0), Column::PeakHold);
    case kDdeItemZoomedPeakHoldSpectrumLeft:
    case kDdeItemZoomedPeakHoldSpectrumRight:
        return ChannelTable(number - kDdeItemZoomedPeakHoldSpectrumLeft, Column::PeakHold,
                            zoomedSpectrum(number - kDdeItemZoomedPeakHoldSpectrumLeft));
    case kDdeItemMarkedPeakHoldSpectrum: return Table(MarkedRange(a, 0), Column::PeakHold);
    case kDdeItemMarkedPeakHoldSpectrumLeft:
    case kDdeItemMarkedPeakHoldSpectrumRight:
        return ChannelTable(number - kDdeItemMarkedPeakHoldSpectrumLeft, Column::PeakHold,
                            marked(number - kDdeItemMarkedPeakHoldSpectrumLeft));
    case kDdeItemMarkedPeakFrequency: return MarkedPeakItem(false);
    case kDdeItemMarkedPeakAmplitude: return MarkedPeakItem(true);
    case kDdeItemMarkedTotalPower: return MarkedTotalPowerItem(-1);
    case kDdeItemMarkedTotalPowerFlat: return MarkedTotalPowerItem(0);
    case kDdeItemMarkedTotalPowerA:
    case kDdeItemMarkedTotalPowerB:
    // Counted from the flat item here, whose own weighting is 0, so A, B and C again give 1, 2 and
    // 3.
    case kDdeItemMarkedTotalPowerC: return MarkedTotalPowerItem(number - kDdeItemMarkedTotalPowerFlat);
    default: break;
    }
    if (number >= kDdeItemMarker1Amplitude && number <= kDdeItemMarker8Amplitude)
        return MarkerAmplitude(number - kDdeItemMarker1Amplitude);
    // Peak 1 is answered in the switch above. Counting from it gives the zero-based rank, so the
    // peak 2 item asks for rank 1.
    if (number >= kDdeItemPeak2Frequency && number <= kDdeItemPeak6Frequency)
        return PeakItem(unsigned(number - kDdeItemPeak1Frequency), false);
    if (number >= kDdeItemPeak2Amplitude && number <= kDdeItemPeak6Amplitude)
        return PeakItem(unsigned(number - kDdeItemPeak1Amplitude), true);
    if (number >= kDdeItemCompareLeftSpectrumToOverlay1 && number <= kDdeItemCompareRightPeakHoldToOverlay4) {
        const int k = number - kDdeItemCompareLeftSpectrumToOverlay1;
        const int group = k / 4;  // left live, left peak hold, right live, right peak hold
        // With k = 13 the group is 3, which gives channel 1, peak hold and overlay 2.
        return OverlayTest(group / 2, group % 2 == 1, k % 4 + 1);
    }
    return std::nullopt;
}

// Rejects numbers outside the item table, then reads through a temporary reader, so no state of
// the reader survives from one request to the next.
std::optional<std::string> CMainFrame::OnDdeRequest(int number) {
    if (number < 0 || number >= kDdeItemCount) return std::nullopt;
    return DdeItemReader(*this, Records()).Read(number);
}
