// The frame's data logging: the log files of the two logging channels opened at a run's start,
// a row written after each analysed block when its interval has passed and its threshold is
// exceeded, the files closed when the run stops; the items' column names and values; the On and
// Off commands and the settings sheet. GUI thread.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <strings.h>

#include "analysis/BinDisplayValues.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "automation/CDataLoggingMainDlg.h"
#include "automation/DataLogItems.h"
#include "automation/DataLogPaths.h"
#include "automation/DataLogText.h"
#include "automation/DecimalText.h"
#include "automation/DdeItemText.h"
#include "platform/core/Clock.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ProgramLauncher.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TLeqEngine.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr float kNoValue = -999.0f;

struct BinRange {
    unsigned first = 0;
    unsigned last = 0;
};

// The highest peak of a range: by bands in octave mode, by bins otherwise.
void PeakOf(const TSpectralData& s, BinRange r, float* freq, float* level) {
    *freq = 0.0f;
    *level = -999.9f;
    if (s.IsOctaveMode()) {
        s.FindNthPeakBand(r.first, r.last, freq, level, 0);
    } else {
        s.FindNthPeakBin(r.first, r.last, freq, level, 0);
    }
}

enum class Column { Value, PeakHold, Phase };

float ColumnValue(const TSpectralData& s, unsigned k, Column column) {
    switch (column) {
    case Column::PeakHold: return s.GetPeakHoldValue(k);
    case Column::Phase: return s.GetPhase(int(k));
    default: return s.GetValue(k, true);
    }
}

// Entries of a per-bin list, TAB-separated with none after the last; empty when the range is.
template <typename Entry>
void AppendBinEntries(std::string& text, BinRange r, Entry entry) {
    for (unsigned k = r.first; k <= r.last && r.first <= r.last; ++k) {
        if (k > r.first) text += '\t';
        entry(text, k);
    }
}

// Lists at least this long are cut into pieces that the logging's threads build side by side.
constexpr unsigned kMinPieceBins = 2048;

// The pieces range r is cut into: one for a short list, else a few for each thread.
unsigned PieceCount(const DataLogChannelRun& run, const ForkJoinWorkers& workers, BinRange r) {
    if (r.first > r.last) return 1;
    const unsigned bins = r.last - r.first + 1;
    if (run.PieceBins != 0) return (bins + run.PieceBins - 1) / run.PieceBins;
    return workers.CutCount(bins, kMinPieceBins, 2);
}

// Piece i of `count` pieces of range r, nearly equal, in order.
BinRange Piece(BinRange r, unsigned i, unsigned count) {
    const unsigned bins = r.last - r.first + 1;
    return {r.first + ForkJoinWorkers::CutStart(bins, i, count),
            r.first + ForkJoinWorkers::CutStart(bins, i + 1, count) - 1};
}

// Runs piece(p, i) for each piece p of range r on the logging's threads, returning when all
// have ended; `count` from PieceCount.
template <typename PieceTask>
void ForEachPiece(ForkJoinWorkers& workers, BinRange r, unsigned count, const PieceTask& piece) {
    if (count <= 1) {
        piece(r, 0u);
        return;
    }
    auto task = [&](unsigned i) { piece(Piece(r, i, count), i); };
    workers.Run(count, task);
}

// Bins r of a per-bin list of numbers ("%g", TAB-separated, with a TAB before the first when
// `tabFirst`): `values(k, out)` gives bin k's `perBin` numbers, gathered a run of bins at a time
// and passed to `write(numbers, count, tabFirst)` together.
template <typename Values, typename Write>
void ForBinNumbers(BinRange r, unsigned perBin, bool tabFirst, const Values& values, const Write& write) {
    constexpr unsigned kRun = 512;
    float run[kRun];
    unsigned n = 0;
    for (unsigned k = r.first; k <= r.last && r.first <= r.last; ++k) {
        values(k, run + n);
        n += perBin;
        if (n + perBin > kRun || k == r.last) {
            write(run, n, tabFirst);
            tabFirst = true;
            n = 0;
        }
    }
}

// Room for the longest text of each number ("-1.23456e-308" and its TAB) and for the eight
// bytes the writer may store past its last one.
constexpr size_t kNumberRoom = 16;
constexpr size_t kWriterSlack = 8;

// Bins r of a per-bin list, as ForBinNumbers gathers them, added to a piece's text.
template <typename Values>
void AppendBinNumbersOf(DataLogPieceText& out, BinRange r, unsigned perBin, bool tabFirst, const Values& values) {
    ForBinNumbers(r, perBin, tabFirst, values, [&](const float* numbers, unsigned count, bool tab) {
        const size_t room = out.Used + count * kNumberRoom + kWriterSlack;
        if (out.Bytes.size() < room) out.Bytes.resize(std::max(room, 2 * out.Bytes.size()));
        char* const start = out.Bytes.data();
        out.Used = size_t(WriteGeneralDecimalList(start + out.Used, numbers, count, tab) - start);
    });
}

// What a per-bin list gives for each bin.
enum class ListKind { Value, DisplayValue, PeakHold, Phase, Complex };

unsigned NumbersPerBin(ListKind kind) { return kind == ListKind::Complex ? 2 : 1; }

bool NeedsAngles(ListKind kind) { return kind == ListKind::Phase || kind == ListKind::Complex; }

// Calls use(values) with the reader of a list's numbers of bins, values(k, out), for
// ForBinNumbers; `angles[k - anglesFirst]` is bin k's phase angle where the kind needs it. The
// reader only reads, so the logging's threads call it side by side.
template <typename Use>
void WithListValues(const TSpectralData& s, ListKind kind, const float* angles, unsigned anglesFirst, const Use& use) {
    switch (kind) {
    case ListKind::Complex:
        use([&](unsigned k, float* parts) {
            parts[0] = parts[1] = 0.0f;
            s.GetRealImag(parts, int(k), angles[k - anglesFirst]);
        });
        break;
    case ListKind::Phase:
        use([&](unsigned k, float* v) { *v = TSpectralData::PhaseAngleDegrees(angles[k - anglesFirst]); });
        break;
    case ListKind::DisplayValue: {
        const BinDisplayValues values(s, true);
        use([&](unsigned k, float* v) { *v = values.At(k); });
        break;
    }
    case ListKind::PeakHold: use([&](unsigned k, float* v) { *v = ColumnValue(s, k, Column::PeakHold); }); break;
    default: use([&](unsigned k, float* v) { *v = ColumnValue(s, k, Column::Value); }); break;
    }
}

// The phase angles of a range's bins, computed once for all the items of the row being built.
const float* BinAngles(DataLogChannelRun& run, ForkJoinWorkers& workers, const TSpectralData& s, BinRange r) {
    if (run.AnglesKept && run.AnglesFirst == r.first && run.AnglesLast == r.last) return run.Angles.data();
    run.Angles.resize(r.first <= r.last ? r.last - r.first + 1 : 0);
    float* angles = run.Angles.data();
    ForEachPiece(workers, r, PieceCount(run, workers, r), [&](BinRange piece, unsigned) {
        for (unsigned k = piece.first; k <= piece.last && piece.first <= piece.last; ++k)
            angles[k - r.first] = s.GetPhaseAngle(int(k));
    });
    run.AnglesKept = run.BuildingRow;
    run.AnglesFirst = r.first;
    run.AnglesLast = r.last;
    return run.Angles.data();
}

// A per-bin list of numbers added to `text` now: a long one built in pieces by the logging's
// threads, each into a text of its own, then joined in order.
void AppendBinList(std::string& text, DataLogChannelRun& run, ForkJoinWorkers& workers, const TSpectralData& s,
                   BinRange r, ListKind kind) {
    const float* angles = NeedsAngles(kind) ? BinAngles(run, workers, s, r) : nullptr;
    const unsigned count = PieceCount(run, workers, r);
    if (run.Pieces.size() < count) run.Pieces.resize(count);
    WithListValues(s, kind, angles, r.first, [&](const auto& values) {
        ForEachPiece(workers, r, count, [&](BinRange piece, unsigned i) {
            run.Pieces[i].Used = 0;
            AppendBinNumbersOf(run.Pieces[i], piece, NumbersPerBin(kind), i > 0, values);
        });
    });
    for (unsigned i = 0; i < count; ++i) text.append(run.Pieces[i].Bytes.data(), run.Pieces[i].Used);
}

// The long lists a row leaves to be built together: one for each per-bin item at most.
constexpr size_t kMaxDeferredLists = 16;

// The long lists of the row being built, all in one share-out: the lists over one range are cut
// alike, and a piece builds its bins of each of them, the phase angles computed once for all.
// Then the row is joined anew, each list's pieces in its place, into run.Joined, which it returns.
std::string_view BuildDeferredLists(DataLogChannelRun& run, ForkJoinWorkers& workers, const TSpectralData& s) {
    struct Group {
        BinRange range;
        unsigned pieces = 0;
        unsigned firstTask = 0;
        bool angles = false;
        size_t anglesAt = 0;
    };
    Group groups[kMaxDeferredLists];
    size_t groupCount = 0;
    unsigned listGroup[kMaxDeferredLists];
    const size_t lists = std::min(run.Deferred.size(), kMaxDeferredLists);
    for (size_t j = 0; j < lists; ++j) {
        const DataLogDeferredList& list = run.Deferred[j];
        size_t g = 0;
        while (g < groupCount && (groups[g].range.first != list.First || groups[g].range.last != list.Last)) ++g;
        if (g == groupCount) groups[groupCount++].range = {list.First, list.Last};
        groups[g].angles = groups[g].angles || NeedsAngles(ListKind(list.Kind));
        listGroup[j] = unsigned(g);
    }
    unsigned tasks = 0;
    unsigned maxPieces = 1;
    size_t angleBins = 0;
    for (size_t g = 0; g < groupCount; ++g) {
        Group& group = groups[g];
        group.pieces = PieceCount(run, workers, group.range);
        group.firstTask = tasks;
        tasks += group.pieces;
        maxPieces = std::max(maxPieces, group.pieces);
        group.anglesAt = angleBins;
        if (group.angles) angleBins += group.range.last - group.range.first + 1;
    }
    if (run.Angles.size() < angleBins) run.Angles.resize(angleBins);
    if (run.Pieces.size() < lists * maxPieces) run.Pieces.resize(lists * maxPieces);
    float* const angles = run.Angles.data();
    auto task = [&](unsigned t) {
        size_t g = 0;
        while (t >= groups[g].firstTask + groups[g].pieces) ++g;
        const Group& group = groups[g];
        const unsigned i = t - group.firstTask;
        const BinRange piece = Piece(group.range, i, group.pieces);
        float* const groupAngles = angles + group.anglesAt;
        if (group.angles)
            for (unsigned k = piece.first; k <= piece.last; ++k)
                groupAngles[k - group.range.first] = s.GetPhaseAngle(int(k));
        for (size_t j = 0; j < lists; ++j) {
            if (listGroup[j] != g) continue;
            const ListKind kind = ListKind(run.Deferred[j].Kind);
            DataLogPieceText& out = run.Pieces[j * maxPieces + i];
            out.Used = 0;
            WithListValues(s, kind, groupAngles, group.range.first, [&](const auto& values) {
                AppendBinNumbersOf(out, piece, NumbersPerBin(kind), i > 0, values);
            });
        }
    };
    workers.Run(tasks, task);

    // The row's own texts and the pieces in order, copied side by side into the joined row.
    const std::string& row = run.Row;
    std::vector<DataLogJoinCopy>& copies = run.JoinCopies;
    copies.clear();
    size_t size = 0;
    auto add = [&](const char* from, size_t bytes) {
        if (bytes == 0) return;
        copies.push_back({from, bytes, size});
        size += bytes;
    };
    size_t from = 0;
    for (size_t j = 0; j < lists; ++j) {
        add(row.data() + from, run.Deferred[j].At - from);
        from = run.Deferred[j].At;
        for (unsigned i = 0; i < groups[listGroup[j]].pieces; ++i) {
            const DataLogPieceText& piece = run.Pieces[j * maxPieces + i];
            add(piece.Bytes.data(), piece.Used);
        }
    }
    add(row.data() + from, row.size() - from);
    DataLogPieceText& joined = run.Joined;
    if (joined.Bytes.size() < size) joined.Bytes.resize(size);
    joined.Used = size;
    char* const to = joined.Bytes.data();
    auto copy = [&](unsigned t) { std::memcpy(to + copies[t].At, copies[t].From, copies[t].Bytes); };
    workers.Run(unsigned(copies.size()), copy);
    return {to, size};
}

void WarnLogFailure(const std::string& failure) {
    platform::ShowMessageBox("Data logging stopped for this channel: " + failure, platform::kProductTitle,
                             platform::MessageBoxIcon::Warning);
}

}  // namespace

// The channel's marker band, lower bin first, from its own markers when channels scale
// independently, else from channel 0's.
static BinRange MarkedBand(const FrameRecords& f, const TSpectralData& s, int channel) {
    const MarkerSettings& m = f.m_Markers[f.m_FftSettings.IndependentScalingAndCalibration ? channel : 0];
    unsigned a = s.FrequencyToBin(m.MarkerFreq[0]);
    unsigned b = s.FrequencyToBin(m.MarkerFreq[1]);
    if (a > b) std::swap(a, b);
    return {a, b};
}

static BinRange AnalysedBand(const TSpectralData& s) { return {s.GetFirstBin(), s.GetLastBin()}; }

bool CMainFrame::GetLogItemName(int channel, int item, std::string* text) const {
    if (channel < 0 || channel > 1 || item < 0 || item >= kDataLogItems || !text) return false;
    const TSpectralData* s = GetChannelSpectralData(channel);
    if (!s) return false;
    const DataLogItemKind kind = GetDataLogItemKind(item);
    if (kind == DataLogItemKind::Single || kind == DataLogItemKind::Leq) {
        *text += DataLogItemColumnName(item);
        return true;
    }
    const bool marked = kind == DataLogItemKind::MarkedList || kind == DataLogItemKind::MarkedComplex;
    const bool complex = kind == DataLogItemKind::BandComplex || kind == DataLogItemKind::MarkedComplex;
    const BinRange range = marked ? MarkedBand(*this, *s, channel) : AnalysedBand(*s);
    AppendBinEntries(*text, range, [&](std::string& t, unsigned k) {
        AppendLogGeneral(t, s->BinToFrequency(k));
        if (complex) t += '\t';  // a real and an imaginary column for each frequency
    });
    return true;
}

bool CMainFrame::FormatLogItem(int channel, int item, float& value, std::string* text) {
    if (channel < 0 || channel > 1 || item < 0 || item >= kDataLogItems) return false;
    TSpectralData* s = GetChannelSpectralData(channel);
    if (!s) return false;
    const BinRange band = AnalysedBand(*s);
    const BinRange marked = MarkedBand(*this, *s, channel);
    const MarkerSettings& markers = m_Markers[m_FftSettings.IndependentScalingAndCalibration ? channel : 0];
    const unsigned short scale = s->m_AmpScaleType == kAmpScaleDb ? 1 : 0;
    auto markerBin = [&](int n) { return s->FrequencyToBin(markers.MarkerFreq[n]); };

    // The single values and how each prints.
    bool fixed = true;  // "%f"; false: "%g"
    switch (item) {
    case 0:
    case 1:
    case 23:
    case 24: {
        float freq, level;
        PeakOf(*s, item < 2 ? band : marked, &freq, &level);
        value = (item == 0 || item == 23) ? freq : level;
        fixed = item != 1;
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5: value = s->GetTotalPower(band.first, band.last, scale, item - 2, true); break;
    case 6: value = s->GetThd(); break;
    case 7: value = s->GetThdN(); break;
    case 8: value = s->GetImd(); break;
    case 9: value = s->GetSnr(); break;
    case 10: value = s->GetSinad(); break;
    case 25:
    case 26:
    case 27:
    case 28: value = s->GetTotalPower(marked.first, marked.last, scale, item - 25, true); break;
    case 32: value = GetNoiseFigure(); break;
    case 35:
    case 49: {
        const BinRange r = item == 35 ? band : marked;
        value = s->GetPeakHoldMaxFrequency(int(r.first), int(r.last));
        break;
    }
    case 36:
    case 50: {
        const BinRange r = item == 36 ? band : marked;
        value = s->GetPeakHoldMax(int(r.first), int(r.last));
        fixed = item == 50;
        break;
    }
    case 37:
    case 38:
    case 39:
    case 40: value = s->GetPeakHoldTotalPower(band.first, band.last, item - 37); break;
    case 51:
    case 52:
    case 53:
    case 54: value = s->GetPeakHoldTotalPower(marked.first, marked.last, item - 51); break;
    case 55:
        if (!m_pWaveFile) return false;
        value = float(m_pWaveFile->GetEnergyLevel(channel, &m_Calibration[channel]));
        break;
    default:
        if (item >= 15 && item <= 22) {
            value = s->GetValue(markerBin(item - 15), true);
            fixed = false;
        } else if (item >= 41 && item <= 48) {
            value = s->GetPeakHoldValue(markerBin(item - 41));
            fixed = false;
        } else {
            return FormatLogItemText(channel, item, text);
        }
        break;
    }
    if (text) {
        if (fixed) {
            AppendLogFixed(*text, value);
        } else {
            AppendLogGeneral(*text, value);
        }
    }
    return true;
}

// The items that print more than one number; their threshold value stays as it was.
bool CMainFrame::FormatLogItemText(int channel, int item, std::string* text) {
    TSpectralData* s = GetChannelSpectralData(channel);
    if (item == 11) {
        if (!m_Utilities.m_pLeqView) {
            if (text) *text += "Leq Utility is not open\t\t\t\t\t\t\t\t";
            return true;
        }
        const TLeqEngine* leq = m_Utilities.m_pLeqView->GetEngine(channel);
        if (!leq) return false;
        float results[TLeqEngine::kResultCount];
        for (int i = 0; i < TLeqEngine::kResultCount; ++i) results[i] = leq->Result(i);
        if (text) *text += DdeLeqText(results, nullptr, TLeqEngine::kResultCount);
        return true;
    }
    const DataLogItemKind kind = GetDataLogItemKind(item);
    const bool marked = kind == DataLogItemKind::MarkedList || kind == DataLogItemKind::MarkedComplex;
    const BinRange range = marked ? MarkedBand(*this, *s, channel) : AnalysedBand(*s);
    if (!text) return true;
    // dB values left to their first reader are formed here, once, not by the threads that
    // read the spectrum side by side below.
    s->m_pAvgDb.Form();
    DataLogChannelRun& run = m_DataLogRun[channel];
    ListKind list = ListKind::Complex;
    if (kind != DataLogItemKind::BandComplex && kind != DataLogItemKind::MarkedComplex) {
        const int listItem = marked ? item - 29 : item - 12;  // 0 live, 1 peak hold, 2 phase
        list = listItem == 2   ? ListKind::Phase
               : listItem == 1 ? ListKind::PeakHold
               : s->IsOctaveMode() ? ListKind::Value
                                   : ListKind::DisplayValue;
    }
    // A long list of the row being built waits for the row's other long lists, to be built
    // with them.
    if (run.BuildingRow && text == &run.Row && PieceCount(run, m_DataLogWorkers, range) > 1 &&
        run.Deferred.size() < kMaxDeferredLists) {
        run.Deferred.push_back({text->size(), range.first, range.last, int(list)});
        return true;
    }
    AppendBinList(*text, run, m_DataLogWorkers, *s, range, list);
    return true;
}

void CMainFrame::StartDataLogging() {
    if (!m_DataLogSettings.Enable) return;
    // A start that finds files still open (On while idle, then a run) closes them first.
    StopDataLogging();
    DataLogSettings& d = m_DataLogSettings;
    std::string names[2];
    for (int ch = 0; ch < 2; ++ch) {
        const TSpectralData* s = GetChannelSpectralData(ch);
        names[ch] = DataLogChannelName(s ? s->m_Name : nullptr, ch);
    }
    DistinguishDataLogNames(names[0], names[1]);

    const std::string folder = GetFolder(m_WorkingDataPaths, kLogFolder);
    const platform::LocalTime now = platform::LocalTimeNow();
    std::string paths[2];
    bool opens[2] = {false, false};
    for (int ch = 0; ch < 2; ++ch) {
        opens[ch] = d.Channels[ch].Enable != 0 && GetChannelSpectralData(ch) != nullptr;
        if (!opens[ch]) continue;
        paths[ch] = DataLogFilePath(d.FilenameFormat, folder, names[ch],
                                    std::string(FixedText(d.Channels[ch].LogFileName)), now);
    }
    if (opens[0] && opens[1]) SeparateSharedDataLogPaths(paths[0], paths[1]);

    for (int ch = 0; ch < 2; ++ch) {
        if (!opens[ch]) continue;
        DataLogChannelRun& run = m_DataLogRun[ch];
        run.HeaderPending = d.IncludeHeaderFlag != 0;
        SetFixedText(d.Channels[ch].LogFileName, paths[ch]);
        // A run the program starts again itself goes on in the files it stopped.
        if (!run.File.Open(paths[ch], d.OverwriteFlag != 0 && !m_bResumingRun)) WarnLogFailure(run.File.Failure());
        run.Schedule.Reset();
    }
}

void CMainFrame::LogDataRow(int channel, float time) {
    const DataLogSettings& d = m_DataLogSettings;
    if (!d.Enable || channel < 0 || channel > 1) return;
    const DataLogChannelSettings& c = d.Channels[channel];
    if (!c.Enable) return;
    DataLogChannelRun& run = m_DataLogRun[channel];
    if (c.IntervalFlag && !run.Schedule.Due(time, c.IntervalSecs)) return;
    const bool timeStamp = d.IncludeTimeStampFlag != 0;

    if (run.HeaderPending && run.File.IsOpen()) {
        std::string header;
        if (timeStamp) {
            const std::string start = "Logging Start Time: " + DataLogDateText(platform::LocalTimeNow()) + "\n";
            WriteLogText(channel, start);
        }
        if (timeStamp) header = "Time\t";
        bool first = true;
        for (int item = 0; item < kDataLogItems; ++item) {
            if (!c.Items[item]) continue;
            std::string name;
            if (!GetLogItemName(channel, item, &name)) continue;
            if (!first) header += '\t';
            header += name;
            first = false;
        }
        header += '\n';
        WriteLogText(channel, header);
        run.HeaderPending = false;
    }

    bool write = true;
    if (c.bApplyThreshold) {
        float value = kNoValue;
        // Items that print several numbers give no value to test, whatever the level.
        write = DataLogItemHasSingleValue(c.ThresholdType) && FormatLogItem(channel, c.ThresholdType, value, nullptr) &&
                value > c.ThresholdLevel;
        if (!write && !c.IntervalFlag) return;
    }
    if (write && run.File.IsOpen()) {
        // Built in the channel's own row, whose memory serves every row of the run.
        std::string& row = run.Row;
        row.clear();
        run.BuildingRow = true;
        run.Deferred.clear();
        if (timeStamp) row.append(DataLogRowTime(time)).push_back('\t');
        bool any = false;
        for (int item = 0; item < kDataLogItems; ++item) {
            if (!c.Items[item]) continue;
            const size_t before = row.size();
            if (any) row += '\t';
            float value = kNoValue;
            if (!FormatLogItem(channel, item, value, &row)) {
                row.resize(before);  // an item that yields nothing adds nothing
                continue;
            }
            any = true;
        }
        std::string_view whole = row;
        if (any) {
            row += '\n';
            whole = row;
            if (!run.Deferred.empty()) whole = BuildDeferredLists(run, m_DataLogWorkers, *GetChannelSpectralData(channel));
        }
        run.Deferred.clear();
        run.BuildingRow = run.AnglesKept = false;
        if (any) WriteLogText(channel, whole);
    }
    if (c.IntervalFlag) {
        TSpectralData* s = GetChannelSpectralData(channel);
        if (s && c.bResetAverage) s->ClearAverages();
        if (s && c.bResetPeakHold) s->ResetPeakHold();
    }
}

// A failed write closes the channel's file and says so once; the other channel and the run go on.
void CMainFrame::WriteLogText(int channel, std::string_view text) {
    DataLogFile& file = m_DataLogRun[channel].File;
    if (file.IsOpen() && !file.Write(text)) WarnLogFailure(file.Failure());
}

void CMainFrame::StopDataLogging() {
    for (int ch = 0; ch < 2; ++ch) {
        DataLogChannelRun& run = m_DataLogRun[ch];
        if (!run.File.IsOpen()) continue;
        if (m_DataLogSettings.IncludeTimeStampFlag)
            WriteLogText(ch, "Logging Stop Time: " + DataLogDateText(platform::LocalTimeNow()) + "\n");
        run.File.Close();
        run.Schedule.Reset();
    }
    m_DataLogWorkers.Stop();
}

void CMainFrame::OnDataLoggingOn() {
    m_DataLogSettings.Enable = 1;
    StartDataLogging();
    RefreshSecondaryToolbar();
}

void CMainFrame::OnDataLoggingOff() {
    m_DataLogSettings.Enable = 0;
    StopDataLogging();
    RefreshSecondaryToolbar();
}

void CMainFrame::OnDataLoggingSetup() {
    // Logging stops while its settings change; the next run start (or On) opens the files again.
    const bool wasOn = m_DataLogSettings.Enable != 0;
    if (wasOn) {
        m_DataLogSettings.Enable = 0;
        StopDataLogging();
        RefreshSecondaryToolbar();
        m_DataLogSettings.Enable = 1;
    }
    DataLogSettings copy = m_DataLogSettings;
    bool exists[2] = {};
    std::string names[2];
    for (int c = 0; c < 2; ++c) {
        const TSpectralData* s = GetChannelSpectralData(c);
        exists[c] = s != nullptr;
        if (s) names[c] = std::string(FixedText(s->m_Name));
    }
    std::string textFolder = GetFolder(m_WorkingDataPaths, kLogFolder);
    CDataLoggingMainDlg sheet(MainWindow(), &copy, exists, names, m_FftSettings.Format.NumChannels == 2, &textFolder);
    if (!exists[0] && !exists[1])
        platform::ShowMessageBox("No channels are enabled yet!", platform::kProductTitle,
                                 platform::MessageBoxIcon::Information);
    sheet.m_OnSetMarkers = [this](int channel) {
        EditChannelMarkers(m_FftSettings.IndependentScalingAndCalibration ? channel : 0);
    };
    // The viewer named in the sheet shows the file; the stored default, "Notepad.exe", means the
    // desktop's program for text files. Without a file the folder is shown.
    sheet.m_OnViewFile = [&copy, &textFolder](const std::string& file) {
        if (!DataLogFile::CanRead(file)) {
            platform::OpenWithDesktop(textFolder);
            return;
        }
        const std::string viewer(FixedText(copy.LogViewerProgram));
        if (viewer.empty() || strcasecmp(viewer.c_str(), "Notepad.exe") == 0) {
            platform::OpenWithDesktop(file);
        } else {
            platform::StartProgram(viewer, {file});
        }
    };
    sheet.m_OnViewFolder = [&textFolder] { platform::OpenWithDesktop(textFolder); };
    const bool accepted = sheet.DoModal() == QDialog::Accepted;
    SetFolder(m_WorkingDataPaths, kLogFolder, textFolder);
    if (accepted) {
        m_DataLogSettings = copy;
        if (!wasOn && !m_DataLogSettings.Enable &&
            platform::ShowMessageBox("Enable Data Logging?", platform::kProductTitle,
                                     platform::MessageBoxIcon::Question,
                                     platform::MessageBoxButtons::YesNo) == platform::MessageBoxAnswer::Yes)
            m_DataLogSettings.Enable = 1;
    }
    RefreshSecondaryToolbar();
}
