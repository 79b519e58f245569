/*
 * Measures noise levels per channel and shows them in a grid. Update drives the work: FetchSamples
 * decides whether a block is due and reads it from the wave file or the capture ring, the
 * channel's engine processes it, and Recalculate turns the collected data into readings when the
 * settings call for it. Refresh rebuilds the grid and starts a new measurement, and is run at
 * creation, on Reset and after accepted options. Create has to come first, since the grid and the
 * engines don't exist before it.
 */
#include "utilities/CLeqAnalysisView.h"

#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "analysis/TProcessingChain.h"
#include "analysis/TSpectralData.h"
#include "audio/SoundPorts.h"
#include "audio/TSoundInput.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/CDataGrid.h"
#include "utilities/CLeqOptionsDialog.h"
#include "utilities/LeqReportText.h"
#include "utilities/LeqSettings.h"
#include "utilities/TLeqEngine.h"
#include "utilities/UtilityWindowActions.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/SampleForm.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

// The nine readings take columns 2 to 10; the two columns before them hold no reading.
constexpr int kColumns = 11;
// The read from the capture ring ends a little before its newest frame.
constexpr int32_t kRingLookBack = 8448;
const platform::FontSpec kButtonFont{"Arial", 15, 0};

// Heading i and the engine's Result(i) both go to column i + 2, so this order must match the
// engine's result order.
constexpr const char* kHeadings[9] = {"LeqT", "Leq", "Lsel", "Lpk", "Lmax", "Lmin", "L10", "L50", "L90"};

uint32_t ButtonFace() { return platform::SystemColour(platform::SystemColourRole::ButtonFace); }

}  // namespace

// The ports, chain and settings are kept as references or pointers, so they must outlive the
// window. The channels have no engines until Refresh calls Restart.
CLeqAnalysisView::CLeqAnalysisView(const UtilityWindowContext& context, LeqSettings& settings)
    : CGridToolWindow(context.parent, context.actions, "Leq Analysis Viewer", true, kMinRowHeight),
      m_Ports(context.ports),
      m_Chain(context.chain),
      m_Fft(context.fft),
      m_Scaling(context.scaling),
      m_Calibration(context.calibration),
      m_Settings(settings),
      m_ReadBuffer(TLeqEngine::kBlockSize) {}

CLeqAnalysisView::~CLeqAnalysisView() { DeleteChannels(); }

// The pointers are cleared after the delete, so the destructor or Restart can run this again, and
// Update skips a channel without an engine.
void CLeqAnalysisView::DeleteChannels() {
    for (ChannelState& c : m_Channel) {
        delete c.engine;
        delete c.block;
        c.engine = nullptr;
        c.block = nullptr;
    }
}

void CLeqAnalysisView::Create(const platform::ScreenRect& rect, bool hidden) {
    // A stored or default rectangle may be empty; the size handler grows it to fit the grid.
    platform::PlaceWindow(*this, rect);
    // The grid and buttons must be made before InitializeWindow, because BuildGrid and
    // LayoutWindow return early without a grid.
    MakeGrid(IDC_GRID);
    const char* const captions[3] = {"Options...", "Reset", "Copy to Clipboard"};
    const int ids[3] = {IDC_OPTIONS, IDC_RESET, IDC_COPY};
    for (int i = 0; i < 3; ++i) m_pButtons[i] = MakeButton(captions[i], ids[i]);
    connect(m_pButtons[0], &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(m_pButtons[1], &QPushButton::clicked, this, [this] { Refresh(); });
    connect(m_pButtons[2], &QPushButton::clicked, this, [this] { CopyToClipboard(); });
    InitializeWindow();
    if (!hidden) show();
}

void CLeqAnalysisView::InitializeWindow() {
    setWindowTitle(QStringLiteral("Leq Analysis"));
    const QFont font = platform::ResolveFont(kButtonFont);
    for (QPushButton* button : m_pButtons)
        if (button) button->setFont(font);
    Refresh();
}

bool CLeqAnalysisView::IsChannelEnabled(int channel) const {
    if (channel == 0) return true;
    return channel == 1 && m_Fft.Format.NumChannels != 1;
}

// BuildGrid comes before LayoutWindow because the row height depends on the row count: two rows
// for one channel and three for two, headings included.
void CLeqAnalysisView::Refresh() {
    BuildGrid();
    LayoutWindow();
    Restart();
    update();
}

void CLeqAnalysisView::BuildGrid() {
    for (int c = 0; c < 2; ++c) m_Channel[c].enabled = IsChannelEnabled(c);
    if (!m_pGrid) return;
    CDataGrid& grid = *m_pGrid;
    grid.Reset();
    const int enabled = m_Channel[1].enabled ? 2 : 1;
    grid.SetRowCount(enabled + 1);
    grid.SetColumnCount(kColumns);
    const uint32_t face = ButtonFace();
    for (int c = 0; c < kColumns; ++c) {
        DataGridCell& cell = *grid.Cell(0, c);
        cell.TextColour = 0x000000;
        cell.BackColour = face;
        const uint8_t leftAndRight[4] = {1, 0, 1, 0};
        std::copy(std::begin(leftAndRight), std::end(leftAndRight), cell.Borders);
    }
    grid.AddRowLabel(0, "Channel", face);
    for (int i = 0; i < 9; ++i) grid.SetCellText(0, i + 2, kHeadings[i]);
    int row = 1;
    for (int c = 0; c < 2; ++c) {
        if (!m_Channel[c].enabled) continue;
        const TSpectralData* spectrum = m_Chain.ChannelSpectrum(m_Fft.ChannelProcessing, c);
        char label[128];
        // The precision limits the copy to the size of m_Name, so a name that fills its array
        // without a terminator isn't read past its end. Channel 1 named "Mic" is labelled "1 Mic";
        // without a name it is just "1".
        if (spectrum && spectrum->m_Name[0] != '\0') {
            std::snprintf(label, sizeof label, "%d %.*s", c, int(sizeof spectrum->m_Name), spectrum->m_Name);
        } else {
            std::snprintf(label, sizeof label, "%d", c);
        }
        grid.AddRowLabel(row++, label, 0xFFFFFF);
    }
    for (int c = 1; c < kColumns; ++c) grid.SetColumnPrecision(c, 1);
    UpdateCells();
}

// Both channels share one start time. Setting lastFetch to it as well means that the first block
// is fetched only after more than kFetchPeriod has passed.
void CLeqAnalysisView::Restart() {
    DeleteChannels();
    const float now = Now();
    for (int c = 0; c < 2; ++c) {
        ChannelState& state = m_Channel[c];
        state.enabled = IsChannelEnabled(c);
        if (!state.enabled) continue;
        state.block = new TSampleBlock(TLeqEngine::kBlockSize, m_Fft.Format, 1, false);
        state.engine = new TLeqEngine(m_Settings, m_Scaling[c], m_Calibration[c], 1.0f, m_Fft);
        state.startTime = state.lastFetch = state.lastRecalculation = now;
    }
}

// A position of 96000 frames at 48000 frames per second gives 2.0 s. A sampling rate of zero gives
// 0 instead of a division by zero.
float CLeqAnalysisView::Now() const {
    if (m_Actions.OperatingMode() == kModePostProcess) {
        const TWaveFile* wave = m_Actions.CurrentWave();
        if (!wave || wave->m_Format.SamplingRate == 0) return 0.0f;
        return float(double(wave->GetPosition()) / double(wave->m_Format.SamplingRate));
    }
    return GetTimeOfDaySeconds();
}

TLeqEngine* CLeqAnalysisView::GetEngine(int channel) const {
    if (channel < 0 || channel > 1 || !m_Channel[channel].enabled) return nullptr;
    return m_Channel[channel].engine;
}

bool CLeqAnalysisView::FetchSamples(int channel) {
    ChannelState& state = m_Channel[channel];
    if (!state.engine || !state.block) return false;
    const float now = Now();
    float d = now - state.lastFetch;
    // The clock can stand still or jump back, for instance when the wave position moves from 12.0
    // s to 3.0 s. Taking the new time as the base lets fetching resume just after 3.1 s; otherwise
    // it would wait until 12.1 s. The substitute 0.001 is below the fetch period, so this call
    // fetches nothing.
    if (d <= 0.0f) {
        state.lastFetch = now;
        d = 0.001f;
    }
    if (d <= kFetchPeriod) return false;
    // The time is noted before the read, so a failed read is also not tried again until the period
    // has passed.
    state.lastFetch = now;
    if (state.startTime == kNotStarted) state.startTime = now;
    // If the clock is at or before the start time, the engine keeps its last elapsed time, so a
    // zero or negative one isn't stored.
    if (now - state.startTime > 0.0f) state.engine->m_ElapsedTime = now - state.startTime;

    // During playback the samples come from the wave, though outside Post Process mode Now still
    // follows the time of day.
    const bool fromWave = m_Actions.OperatingMode() == kModePostProcess || m_Actions.IsPlaybackRunning();
    if (!(fromWave ? ReadWaveBlock(channel) : ReadInputBlock(channel))) return false;
    UpdateCells();
    return true;
}

bool CLeqAnalysisView::ReadWaveBlock(int channel) {
    const TWaveFile* wave = m_Actions.CurrentWave();
    TSampleBlock& block = *m_Channel[channel].block;
    if (!wave || !block.m_pSamples) return false;
    const uint32_t position = wave->GetPosition();
    const uint32_t length = wave->GetLength();
    // The first test keeps the unsigned subtraction from wrapping. With a length of 10000 frames,
    // position 1808 leaves exactly 8192 and passes, while 1809 is refused.
    if (position > length || length - position < TLeqEngine::kBlockSize) return false;
    // One read of the block's frames: a file streamed from disk costs one file read a fetch,
    // not one a sample.
    const TWaveFormat format = wave->GetFormat();
    // The buffer is kept from fetch to fetch and replaced only when one of these four format
    // fields changes.
    if (!m_pWaveFrames || m_pWaveFrames->m_Format.NumChannels != format.NumChannels ||
        m_pWaveFrames->m_Format.BytesPerSample != format.BytesPerSample ||
        m_pWaveFrames->m_Format.IsFloat != format.IsFloat || m_pWaveFrames->m_Format.ZeroLevel != format.ZeroLevel)
        m_pWaveFrames = std::make_unique<TWaveData>(TLeqEngine::kBlockSize, format, false);
    TWaveData& frames = *m_pWaveFrames;
    if (frames.m_bError || !wave->ReadFrames(position, frames) || frames.m_Length < TLeqEngine::kBlockSize)
        return false;
    // The wave gives samples relative to its zero level; the block stores them with its own.
    const double zero = block.m_Format.ZeroLevel;
    for (uint32_t i = 0; i < TLeqEngine::kBlockSize; ++i)
        EncodeSampleClipped(block.GetSamplePointer(i), block.m_Format,
                            double(frames.ReadSample(i, channel, false)) + zero);
    return true;
}

bool CLeqAnalysisView::ReadInputBlock(int channel) {
    const TSoundInput* input = m_Ports.Input();
    TSampleBlock& block = *m_Channel[channel].block;
    if (!input || !block.m_pSamples) return false;
    const int32_t ring = input->GetRingSize();
    if (ring <= 0 || input->GetFilledCount() <= int32_t(TLeqEngine::kBlockSize) - 1) return false;
    // Starting 8448 frames back and reading 8192 ends 256 frames before the write index. With a
    // ring of 48000 and a write index of 1000, the remainder is -7448, which adding the ring size
    // turns into 40552.
    int32_t start = (input->GetWriteIndex() - kRingLookBack) % ring;
    if (start < 0) start += ring;
    float* samples = m_ReadBuffer.data();
    if (!input->Read(start, int32_t(TLeqEngine::kBlockSize), channel == 0 ? samples : nullptr,
                     channel == 1 ? samples : nullptr))
        return false;
    for (uint32_t i = 0; i < TLeqEngine::kBlockSize; ++i)
        EncodeSampleClipped(block.GetSamplePointer(i), block.m_Format, double(samples[i]));
    return true;
}

// Each channel first takes in a new block if one is due, then may recalculate, so the readings
// include that block.
void CLeqAnalysisView::Update(bool final) {
    bool fetched = false;
    for (int c = 0; c < 2; ++c) {
        ChannelState& state = m_Channel[c];
        if (!state.enabled || !state.engine || !state.block) continue;
        if (FetchSamples(c)) {
            state.engine->ProcessBlock(state.block);
            fetched = true;
        }
        bool recalculate = false;
        // Mode 1 recalculates only on the final call and mode 0 by the interval; another value
        // leaves the readings as they are.
        switch (m_Settings.RecalculationMode) {
        case 1: recalculate = final; break;
        case 0: {
            const float now = Now();
            float d = now - state.lastRecalculation;
            // As in FetchSamples, a clock that jumped back restarts the wait from the new time.
            if (d <= 0.0f) {
                state.lastRecalculation = now;
                d = 0.001f;
            }
            const bool due = d >= m_Settings.UpdateIntervalSec;
            if (due) state.lastRecalculation = now;
            // On the final call a due interval isn't enough: a block must also have been fetched
            // in this call, by this channel or by the one before it.
            recalculate = due && (!final || fetched);
            break;
        }
        default: break;
        }
        if (recalculate) Recalculate(c);
    }
}

// The cells are filled between the two engine calls, so the grid gets the results before the
// engine is cleared for the next interval.
void CLeqAnalysisView::Recalculate(int channel) {
    TLeqEngine& engine = *m_Channel[channel].engine;
    engine.Recalculate();
    UpdateCells();
    engine.ClearForNextInterval();
}

void CLeqAnalysisView::UpdateCells() {
    if (!m_pGrid) return;
    int row = 1;
    for (const ChannelState& state : m_Channel) {
        if (!state.enabled) continue;
        // A channel without an engine keeps its cells, but its row is still counted, so the rows
        // stay in step with those BuildGrid made.
        if (state.engine)
            for (int i = 0; i < TLeqEngine::kResultCount; ++i)
                m_pGrid->SetCellValue(state.engine->Result(i), row, i + 2);
        ++row;
    }
    m_pGrid->InvalidateColumns(2, kColumns - 1);
}

void CLeqAnalysisView::LayoutWindow() {
    // FitRows may resize the window, which calls this method again through resizeEvent; the flag
    // makes that inner call return at once.
    if (!m_pGrid || m_bLayingOut) return;
    m_bLayingOut = true;
    // At the smallest row height of 16 a column is (16 + 5) * 2 = 42 pixels wide, so the window is
    // at least 11 * 42 = 462 wide and, with two rows, 2 * 16 + 20 = 52 high.
    const int strip = FitRows(m_pGrid->ColumnCount(), kButtonStrip, kMinRowHeight, kMaxRowHeight, StripColumnWidth);
    m_pGrid->setGeometry(0, 0, width(), strip);
    const int left[3] = {1, 81, 161};
    const int widths[3] = {78, 80, 160};
    for (int i = 0; i < 3; ++i)
        if (m_pButtons[i]) m_pButtons[i]->setGeometry(left[i], strip + 1, widths[i], 18);
    m_bLayingOut = false;
}

// The report is built inside the callback, so running out of memory while collecting or formatting
// it is caught by CopyTextToClipboard.
void CLeqAnalysisView::CopyToClipboard() {
    CopyTextToClipboard(
        [this] {
            std::vector<LeqReportChannel> channels;
            for (int c = 0; c < 2; ++c) {
                const TLeqEngine* engine = GetEngine(c);
                if (!engine) continue;
                LeqReportChannel report;
                report.channel = c;
                for (int i = 0; i < TLeqEngine::kResultCount; ++i) report.results[i] = engine->Result(i);
                channels.push_back(report);
            }
            return FormatLeqReport(channels, m_Settings);
        },
        "CopyLeqToClipboard() - Insufficient Memory available");
}

void CLeqAnalysisView::OnOptions() {
    CLeqOptionsDialog dialog(m_Settings, this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    // The comparison must come before the assignment, after which the two records would be equal.
    // m_Settings refers to the caller's record, so the assignment changes that one.
    if (!(dialog.Settings() == m_Settings)) m_Actions.ToolbarClearConfigurationName();
    m_Settings = dialog.Settings();
    // Runs even when OK changed nothing, so accepting the dialog starts a new measurement in
    // either case.
    Refresh();
}

void CLeqAnalysisView::OnGridRightClick(const QPoint& at) {
    // The menu has one entry, so index 0 means copy and -1 means that the menu was dismissed.
    if (TrackGridMenu(at, {"Copy to Clipboard"}) == 0) CopyToClipboard();
}
