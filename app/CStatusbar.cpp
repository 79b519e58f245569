/*
 * Keeps a strip of text panes and two level bars in step with the analyzer's state and paints
 * them. Refresh recomputes the state text or the levels, marks rectangles in m_Pending and has
 * them painted; Paint then draws from the stored text, colour, levels and rectangles. Progress
 * takes a separate path through a child control over the run-state pane, and the calls that show,
 * set or hide it do nothing until CreateProgressControl has run.
 */
#include "app/CStatusbar.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QProgressBar>
#include <QResizeEvent>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "analysis/TProcessingChain.h"
#include "analysis/TSmoothing.h"
#include "app/BarRecords.h"
#include "app/FrameRunState.h"
#include "app/RunControlSettings.h"
#include "app/StatusbarLinks.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SystemColours.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/TriggerSettings.h"

using platform::MakeRgb;
using platform::PixelRect;

namespace {

constexpr int kPaneTop = 3;
constexpr int kPaneBottom = 20;
constexpr int kWindowPaneEnd = 580;
constexpr int kWindowPaneEndTwoWindows = 652;
constexpr uint32_t kWhite = MakeRgb(255, 255, 255);
constexpr uint32_t kFrameLight = MakeRgb(230, 230, 230);
constexpr uint32_t kFrameDark = MakeRgb(140, 140, 140);
constexpr uint32_t kRed = MakeRgb(255, 0, 0);
constexpr uint32_t kSegmentGrey = MakeRgb(128, 128, 128);
const platform::FontSpec kBarFont{"Arial", 15};

bool TwoWindows(const FftSettings& fft) {
    return fft.Format.NumChannels == 2 && fft.SmoothingWindow != fft.SmoothingWindowR;
}

}  // namespace

unsigned CStatusbar::s_LastProgress = 0;

// The methods go through m_pLinks; m_pFrameLinks holds an object only when the bar had it made, so
// links passed in must outlive the bar's use of them.
CStatusbar::CStatusbar(BarRecords& frame, QWidget* parent, StatusbarLinks* links) : QWidget(parent), m_Frame(frame) {
    if (links == nullptr) {
        m_pFrameLinks = frame.MakeStatusbarLinks();
        links = m_pFrameLinks.get();
    }
    m_pLinks = links;
    setWindowTitle(QStringLiteral("Statusbar"));
    setObjectName(QStringLiteral("Statusbar"));
    setProperty("controlId", kBarId);
    // Qt then leaves the background unerased, which is why Paint has to fill the whole bar before
    // it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The bar paints in the system's button face: a colour change repaints it.
    platform::OnSystemColoursChanged(this, [this] { update(); });
    LayoutPanes();
}

CStatusbar::~CStatusbar() {
    delete m_pProgress;
    m_pProgress = nullptr;
}

void CStatusbar::CreateProgressControl() {
    if (m_pProgress != nullptr) return;
    m_pProgress = new QProgressBar(this);
    m_pProgress->setProperty("controlId", kProgressId);
    m_pProgress->setRange(0, 100);
    m_pProgress->setTextVisible(false);
    const PixelRect& pane = m_Panes[kPaneRunState];
    m_pProgress->setGeometry(pane.left, pane.top, pane.Width(), pane.Height());
    m_pProgress->setValue(0);
    m_pProgress->hide();
}

void CStatusbar::CreateControls() { m_bCreated = true; }

// The panes have fixed edges with gaps of 3 pixels, and the meter takes the rest. In a bar 800
// wide it runs from 583 to 797, or from 655 when two window names are shown, so a change of window
// or channels needs a new layout.
void CStatusbar::LayoutPanes() {
    static const int kBounds[kPaneCount][2] = {{3, 120},   {123, 223}, {226, 296},           {299, 349},
                                               {352, 402}, {405, 505}, {508, kWindowPaneEnd}};
    for (int p = 0; p < kPaneCount; ++p) m_Panes[p] = PixelRect{kBounds[p][0], kPaneTop, kBounds[p][1], kPaneBottom};
    if (TwoWindows(m_Frame.GetFftSettings())) m_Panes[kPaneWindow].right = kWindowPaneEndTwoWindows;
    m_Meter = PixelRect{m_Panes[kPaneWindow].right + 3, kPaneTop, width() - 3, kPaneBottom};
}

// The finished text goes through "%s" because it may hold a percent sign itself, as in "Acquiring
// FFT (25%)". The colour is set even when the text stays the same.
void CStatusbar::SetStateText(const char* text, bool red) {
    // Most refreshes find the text it shows already.
    if (std::strcmp(m_StateText, text) != 0) std::snprintf(m_StateText, sizeof m_StateText, "%s", text);
    m_bRedText = red;
}

// Picks the text by priority: stopped, then the trigger phases, then waiting for the first block,
// then running. The trigger and first-block branches return early, so "Playing..." can replace
// only the stopped and the running text.
void CStatusbar::UpdateStateText() {
    const FrameRunState& run = m_Frame.BarRunState();
    const TriggerSettings& trigger = m_Frame.GetTriggerSettings();
    const RunControlSettings& runControl = m_Frame.GetRunControl();
    char text[kStateTextChars];
    // Cleared here because one path sets no text: a run without an analysed block, a start delay
    // or an input port keeps the former text, in black.
    m_bRedText = false;
    if (run.m_bRunning == 0) {
        SetStateText("Stopped", false);
    } else {
        // In continue mode the first trigger ends the waiting: from a count of 1 on, the run is
        // shown like one without a trigger.
        const bool triggering =
            trigger.Enable == 1 && !(trigger.Mode == kTriggerModeContinue && run.m_TriggerCount >= 1);
        // Seconds of the start delay still to run (negative once it has passed).
        auto delayLeft = [&] { return double(runControl.RunDelaySeconds) - m_pLinks->RunElapsedSeconds(); };
        if (triggering) {
            double left = 0.0;
            if (run.m_bPostTriggerFilling) {
                // The fraction is cut off, so 9.9 gives 9 and still reads as a detected trigger,
                // while 10.0 gives "Acquiring FFT (10%)".
                const int percent = int(run.m_PostTriggerFillPct);
                if (percent < 10) {
                    SetStateText("Trigger Detected...", true);
                } else {
                    std::snprintf(text, sizeof text, "Acquiring FFT (%d%%)", percent);
                    SetStateText(text, true);
                }
            } else if (run.m_bTriggerDetected) {
                SetStateText("Trigger Detected...", true);
            } else if (runControl.bEnableRunDelay && (left = delayLeft()) > 0.0) {
                std::snprintf(text, sizeof text, "Start Delay (%1.1f)...", left);
                SetStateText(text, false);
            } else {
                SetStateText("Waiting For Trigger...", true);
            }
            return;  // the playback state does not apply
        }
        if (run.m_BlocksAnalysed == 0) {
            if (runControl.bEnableRunDelay) {
                // Once the delay has passed the count stays at 0 until the first block is in.
                std::snprintf(text, sizeof text, "Start Delay (%1.1f)...", std::max(0.0, delayLeft()));
                SetStateText(text, false);
            } else if (m_pLinks->HasInputPort()) {
                // The share of the first block that has arrived: 1024 of 4096 frames give 1024 *
                // 100 / 4096 = 25. Multiplying first keeps the integer division from yielding 0,
                // and a block size of 0 counts as full instead of dividing by zero.
                const int64_t block = TProcessingChain::BlockFrames(m_Frame.GetFftSettings());
                const int64_t percent =
                    block > 0 ? std::min<int64_t>(m_pLinks->InputFilledFrames() * 100 / block, 100) : 100;
                std::snprintf(text, sizeof text, "Acquiring FFT (%d%%)", int(percent));
                SetStateText(text, false);
            }
            return;
        }
        SetStateText(m_Frame.OperatingMode() == kModeRecorder ? "Recording..." : "Running...", false);
    }
    if (run.m_bPlaybackRunning) SetStateText("Playing...", false);
}

// Saves each level in m_PreviousLevel before measuring, so Refresh can tell whether the meter
// changed since the preceding call. Overloads are counted per call, not per block: two calls on
// the same loud block add 2.
void CStatusbar::UpdateLevelMeters() {
    FrameRunState& run = m_Frame.BarRunState();
    const TProcessingChain& chain = m_Frame.BarChain();
    for (int ch = 0; ch < 2; ++ch) {
        m_PreviousLevel[ch] = m_Level[ch];
        // The block is scanned only for a level that shows it: a measuring utility's own level
        // and a stopped run's 0 take its place.
        int level = 0;
        if (run.m_bRunning != 0) {
            int measured = 0;
            if (m_pLinks->MeasuringUtilityLevel(ch, measured))
                level = measured;
            else if (chain.Block(ch) != nullptr)
                level = chain.Block(ch)->PeakAbsolute();
            if (level > 98) ++run.m_OverloadCount[ch];
        }
        m_Level[ch] = level;
    }
}

void CStatusbar::Refresh(int kind) {
    if (kind == 1) {
        UpdateStateText();
        // Compared with the text last painted, which Paint records, not with the last one
        // computed. A change made by another call in between is therefore still noticed.
        if (std::strncmp(m_StateText, m_PaintedStateText, kStateTextChars) != 0) m_Pending.Add(m_Panes[kPaneRunState]);
    } else if (kind == 2) {
        LayoutPanes();
        UpdateStateText();
        UpdateLevelMeters();
        m_Pending.Add(PixelRect{0, 0, width(), height()});
    } else if (kind == 3) {
        UpdateLevelMeters();
        if (m_Level[0] != m_PreviousLevel[0] || m_Level[1] != m_PreviousLevel[1]) m_Pending.Add(m_Meter);
    }
    m_Pending.RepaintNow(*this);
}

void CStatusbar::ShowProgress() {
    if (m_pProgress == nullptr) return;
    m_pProgress->setValue(0);
    m_pProgress->show();
}

void CStatusbar::SetProgress(unsigned percent) {
    // Dropping a repeated percentage spares the forced repaint below when a long job reports the
    // same value many times.
    if (m_pProgress == nullptr || percent >= 100 || percent == s_LastProgress) return;
    m_pProgress->setValue(int(percent));
    m_pProgress->repaint();  // setValue alone waits for a change of a whole chunk
    s_LastProgress = percent;
}

void CStatusbar::HideProgress() {
    if (m_pProgress == nullptr) return;
    m_pProgress->setValue(0);
    m_pProgress->hide();
}

int CStatusbar::OnProgressMessage(int message, unsigned value) {
    switch (message) {
    case kShowProgressMessage: ShowProgress(); return 1;
    case kHideProgressMessage: HideProgress(); return 1;
    case kSetProgressMessage: SetProgress(value); return 1;
    default: return 0;
    }
}

// The arguments are captured by value because the lambda runs later. With the bar as context
// object, Qt drops the call if the bar is destroyed before delivery.
void CStatusbar::PostProgressMessage(int message, unsigned value) {
    QMetaObject::invokeMethod(
        this, [this, message, value] { OnProgressMessage(message, value); }, Qt::QueuedConnection);
}

void CStatusbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPanes();
    if (m_pProgress != nullptr) {
        const PixelRect& pane = m_Panes[kPaneRunState];
        m_pProgress->setGeometry(pane.left, pane.top, pane.Width(), pane.Height());
        // The control and the remembered percentage go back to 0 together. Were s_LastProgress
        // left at 40, say, the next report of 40 would be taken for a repeat and the control would
        // stay empty.
        if (s_LastProgress != 0) {
            m_pProgress->setValue(0);
            m_pProgress->repaint();
            s_LastProgress = 0;
        }
    }
    UpdateStateText();
    UpdateLevelMeters();
    update();
}

void CStatusbar::paintEvent(QPaintEvent* event) {
    m_Backing.Paint(*this, *event, [this](platform::Canvas& canvas, const PixelRect&) { Paint(canvas); });
}

void CStatusbar::Paint(platform::Canvas& canvas) {
    const int w = canvas.Width();
    canvas.FillRect(PixelRect{0, 0, w, canvas.Height()},
                    platform::SystemColour(platform::SystemColourRole::ButtonFace));
    canvas.SetPen(platform::Pen{kWhite, 1, platform::PenStyle::Solid});
    canvas.MoveTo(0, 0);
    canvas.LineTo(w, 0);
    PaintPanes(canvas);
    std::memcpy(m_PaintedStateText, m_StateText, kStateTextChars);
    PaintMeter(canvas);
}

void CStatusbar::PaintPanes(platform::Canvas& canvas) const {
    // Sunken frames: light along the bottom and right, dark along the top and left.
    auto frame = [&](const PixelRect& r) {
        // One unbroken path goes round the rectangle from the bottom left. The dark pen starts at
        // the top right, where the light one stopped, so the order of the LineTo calls matters.
        canvas.SetPen(platform::Pen{kFrameLight, 1, platform::PenStyle::Solid});
        canvas.MoveTo(r.left, r.bottom);
        canvas.LineTo(r.right, r.bottom);
        canvas.LineTo(r.right, r.top);
        canvas.SetPen(platform::Pen{kFrameDark, 1, platform::PenStyle::Solid});
        canvas.LineTo(r.left, r.top);
        canvas.LineTo(r.left, r.bottom);
    };
    for (const PixelRect& pane : m_Panes) frame(pane);
    frame(m_Meter);

    canvas.SetFont(kBarFont);
    canvas.SetBackTransparent(true);
    canvas.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);

    canvas.SetTextColour(m_bRedText ? kRed : 0);
    canvas.TextOut(m_Panes[kPaneRunState].left + 4, 4, m_StateText, &m_Panes[kPaneRunState]);
    canvas.SetTextColour(0);
    for (int pane = kPaneMode; pane < kPaneCount; ++pane) {
        canvas.TextOut(m_Panes[pane].left + 4, 4, PaneText(Pane(pane)));
    }
}

std::string CStatusbar::PaneText(Pane pane) const {
    const FftSettings& fft = m_Frame.GetFftSettings();
    const int mode = m_Frame.OperatingMode();
    const TWaveFile* wave = m_Frame.CurrentWave();
    TWaveFormat format = fft.Format;
    if (mode == kModeRecorder && wave != nullptr) {
        const TWaveFormat file = wave->GetFormat();
        format.SamplingRate = file.SamplingRate;
        format.BitsPerSample = file.BitsPerSample;
    }
    char line[64] = {};
    switch (pane) {
    case kPaneRunState: return m_StateText;
    case kPaneMode: return mode == kModePostProcess ? "Post Process" : mode == kModeRecorder ? "Recorder" : "Real Time";
    case kPaneRate: std::snprintf(line, sizeof line, "%d Hz", int(format.SamplingRate)); break;
    case kPaneBits: std::snprintf(line, sizeof line, "%d Bit", int(format.BitsPerSample)); break;
    case kPaneChannels: return format.NumChannels == 2 ? "Stereo" : "Mono";
    case kPaneFftSize: std::snprintf(line, sizeof line, "FFT %d pts", int(fft.FFTsize)); break;
    case kPaneWindow: {
        char left[32] = {};
        char right[32] = {};
        GetWindowName(fft.SmoothingWindow, left);
        if (!TwoWindows(fft)) return left;
        GetWindowName(fft.SmoothingWindowR, right);
        std::snprintf(line, sizeof line, "%s, %s", left, right);
        break;
    }
    default: break;
    }
    return line;
}

void CStatusbar::PaintMeter(platform::Canvas& canvas) const {
    const int w = m_Meter.Width();
    const int h = m_Meter.Height();
    if (w <= 4) return;
    // Two bars share the height: with 17 pixels t is 5, so the first bar fills rows 5 to 9 and the
    // second rows 12 to 16, counted from the top of the status bar.
    const int t = (h - 6) / 2;
    for (int ch = 0; ch < 2; ++ch) {
        const int top = ch == 0 ? m_Meter.top + 2 : m_Meter.top + t + 4;
        const int level = m_Level[ch];
        if (level >= 99) {
            canvas.FillRect(PixelRect{m_Meter.left + 3, top, m_Meter.left + w, top + t}, kRed);
            continue;
        }
        // Level 50 on a meter 200 wide gives n = 100, so columns 1 to 99 are drawn. The early
        // return for w <= 4 keeps the upper limit above the lower one, as std::clamp requires.
        const int n = std::clamp(level * w / 100, 0, w - 1);
        // Segments of green to orange, red from 98 % of the width on, cut by grey every 4th pixel.
        for (int j = 1; j < n; ++j) {
            uint32_t colour;
            if (j % 4 == 0) {
                colour = kSegmentGrey;
            } else if (j >= 0.98 * w) {
                colour = kRed;
            } else {
                // Red grows and green fades with the distance from the left: at j = 100 of 200, g
                // is 127 and the colour is (127, 213, 0).
                const int g = j * 255 / w;
                colour = MakeRgb(g, 255 - g / 3, 0);
            }
            const int x = m_Meter.left + 2 + j;
            canvas.FillRect(PixelRect{x, top, x + 1, top + t}, colour);
        }
    }
}
