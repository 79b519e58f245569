// The status bar's quick-settings menus: a left click on a pane offers the values of its
// setting; a choice stops the analyzer, applies the setting and starts it again.
#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <cstdio>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "analysis/TSmoothing.h"
#include "app/BarRecords.h"
#include "app/CStatusbar.h"
#include "app/FrameRunState.h"
#include "app/StatusbarLinks.h"
#include "platform/ui/QtText.h"

using platform::PixelRect;

namespace {

// The command ranges must stay apart and in rising order: OnQuickSetting finds the setting by
// testing a command against one range's upper end after another.
constexpr int kModeCommands = 10;      // 10 Real Time, 11 Recorder, 12 Post Process
constexpr int kFftSizeCommands = 101;  // 101 to 116: 32 to 1048576 points
constexpr int kFftSizeCount = 16;
constexpr int kRateCommands = 200;    // 200 + position in the rate list
constexpr int kWindowCommands = 301;  // 301 to 312
constexpr int kBitsCommands = 400;    // 400 to 402: 1 to 3 bytes per sample
constexpr int kMonoCommand = 450;
constexpr int kStereoCommand = 451;

// One row serves both ways: the menu takes text and command from it, and OnQuickSetting searches
// by command for the window type. The rows are not sorted by command, so a row's position says
// nothing about its command.
struct WindowItem {
    const char* text;
    int command;
    uint16_t type;
};

// In the menu's order, with the command and window type of each.
constexpr WindowItem kWindows[] = {
    {"Bartlet", 301, kWindowBartlett}, {"Blackman", 302, kWindowBlackman},     {"Exponential", 304, kWindowExponential},
    {"Flattop", 303, kWindowFlattop},  {"Force", 305, kWindowForce},           {"Gaussian", 312, kWindowGaussian},
    {"Hamming", 306, kWindowHamming},  {"Hanning", 307, kWindowHanning},       {"Kaiser", 308, kWindowKaiser},
    {"Parzen", 309, kWindowParzen},    {"Triangular", 310, kWindowTriangular}, {"Uniform", 311, kWindowUniform},
};

std::string Format(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Builds the choices for the clicked pane from the current settings without changing them. The
// search starts at the mode pane, so the run-state pane has no menu. The pane's rectangle is
// written as soon as a pane is hit, even if its list then stays empty.
std::vector<CStatusbar::QuickSettingItem> CStatusbar::QuickSettingItems(QPoint point, PixelRect* paneOut) const {
    std::vector<QuickSettingItem> items;
    int pane = kPaneMode;
    while (pane < kPaneCount && !m_Panes[pane].Contains(point.x(), point.y())) ++pane;
    if (pane == kPaneCount) return items;
    if (paneOut != nullptr) *paneOut = m_Panes[pane];

    const FftSettings& fft = m_Frame.GetFftSettings();
    const int mode = m_Frame.OperatingMode();
    const TWaveFormat& format = fft.Format;
    const int rate = int(format.SamplingRate);
    const int bytes = format.BytesPerSample;
    // A wave file open in Recorder or Post Process mode owns the format.
    const bool formatMayChange =
        m_pLinks->HasInputPort() && !(mode != kModeRealTime && m_Frame.CurrentWave() != nullptr);

    switch (pane) {
    case kPaneMode:
        items = {{kModeCommands, "Real Time", mode == kModeRealTime},
                 {kModeCommands + 1, "Recorder", mode == kModeRecorder},
                 {kModeCommands + 2, "Post Process", mode == kModePostProcess}};
        break;
    case kPaneFftSize:
        for (int k = 0; k < kFftSizeCount; ++k) {
            const int size = 32 << k;
            items.push_back({kFftSizeCommands + k, Format("%d", size), fft.FFTsize == size});
        }
        break;
    case kPaneRate:
        if (!formatMayChange) break;
        for (int k = 0; k < kSamplingRateCount; ++k) {
            // The command holds the position in the full rate list, not in the menu: with the
            // first rate unsupported, the second still gets 201.
            if (m_pLinks->IsFormatSupported(kSamplingRates[k], bytes))
                items.push_back({kRateCommands + k, Format("%d Hz", kSamplingRates[k]), rate == kSamplingRates[k]});
        }
        break;
    case kPaneBits:
        if (!formatMayChange) break;
        // Two bytes, for example, give "16 Bit" and command 401.
        for (int b = 1; b <= 3; ++b) {
            if (m_pLinks->IsFormatSupported(rate, b))
                items.push_back({kBitsCommands + b - 1, Format("%d Bit", 8 * b), bytes == b});
        }
        break;
    case kPaneChannels:
        if (!formatMayChange || !m_pLinks->IsFormatSupported(rate, bytes)) break;
        items = {{kMonoCommand, "Mono", format.NumChannels != 2}, {kStereoCommand, "Stereo", format.NumChannels == 2}};
        break;
    case kPaneWindow:
        // With a different window per channel no single row could carry the check mark, so no menu
        // is offered.
        if (format.NumChannels == 2 && fft.SmoothingWindow != fft.SmoothingWindowR) break;
        for (const WindowItem& w : kWindows) items.push_back({w.command, w.text, fft.SmoothingWindow == w.type});
        break;
    default: break;
    }
    return items;
}

void CStatusbar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    PixelRect pane;
    const std::vector<QuickSettingItem> items = QuickSettingItems(event->position().toPoint(), &pane);
    if (items.empty()) return;
    QMenu menu(this);
    // Declared after the menu that is its parent, so it is destroyed first and the menu does not
    // delete it again.
    QActionGroup choices(&menu);  // one value of the setting: the checked item shows as chosen
    for (const QuickSettingItem& item : items) {
        QAction* action = menu.addAction(platform::ToQString(item.text));
        action->setActionGroup(&choices);
        action->setCheckable(true);
        action->setChecked(item.checked);
        action->setData(item.command);
    }
    // Blocks until the menu closes and gives null when nothing was chosen. The action belongs to
    // the menu, so its command is read while the menu still exists.
    const QAction* chosen = menu.exec(mapToGlobal(QPoint(pane.left, pane.top)));
    if (chosen != nullptr) OnQuickSetting(chosen->data().toInt());
}

// Works in a fixed order: check the command, stop, change the settings in place, have them
// applied, then run again if a run was under way. Unknown commands return before Stop and so leave
// a run alone, while choosing the value already set still stops and restarts it.
void CStatusbar::OnQuickSetting(int command) {
    const bool known = (command >= kModeCommands && command <= kModeCommands + 2) ||
                       (command >= kFftSizeCommands && command < kFftSizeCommands + kFftSizeCount) ||
                       (command >= kRateCommands && command < kRateCommands + kSamplingRateCount) ||
                       (command >= kWindowCommands && command <= kWindowCommands + 11) ||
                       (command >= kBitsCommands && command <= kBitsCommands + 2) || command == kMonoCommand ||
                       command == kStereoCommand;
    if (!known) return;

    // Taken before Stop, after which the flag could no longer tell.
    const bool wasRunning = m_Frame.BarRunState().m_bRunning != 0;
    m_pLinks->Stop();
    FftSettings& fft = m_Frame.BarFftSettings();
    const FftSettings before = fft;
    TWaveFormat& format = fft.Format;

    // The check above let only known commands through, so testing upper ends is enough. Command
    // 106 is above 12 and below 117, so it sets 32 << 5 = 1024 points.
    if (command <= kModeCommands + 2) {
        static const int kModes[] = {kModeRealTime, kModeRecorder, kModePostProcess};
        m_pLinks->SetOperatingMode(kModes[command - kModeCommands]);
    } else if (command < kFftSizeCommands + kFftSizeCount) {
        fft.FFTsize = 32 << (command - kFftSizeCommands);
        m_pLinks->ApplySettings();
    } else if (command < kRateCommands + kSamplingRateCount) {
        format.Set(uint32_t(kSamplingRates[command - kRateCommands]), format.NumChannels, format.BytesPerSample, false);
        m_pLinks->ApplySettings();
    } else if (command <= kWindowCommands + 11) {
        for (const WindowItem& w : kWindows) {
            if (w.command != command) continue;
            fft.SmoothingWindow = w.type;
            fft.SmoothingWindowR = w.type;
        }
        m_pLinks->ApplySettings();
        m_Pending.Add(m_Panes[kPaneWindow]);
        m_Pending.RepaintNow(*this);
    } else if (command <= kBitsCommands + 2) {
        format.Set(format.SamplingRate, format.NumChannels, unsigned(command - kBitsCommands + 1), false);
        m_pLinks->ApplySettings();
    } else {
        // Read before Set overwrites the channel count. Only a change from mono to stereo switches
        // processing to both channels; choosing Stereo again keeps the channel processing as it
        // was.
        const bool wasMono = format.NumChannels == 1;
        format.Set(format.SamplingRate, command == kStereoCommand ? 2 : 1, format.BytesPerSample, false);
        if (command == kStereoCommand && wasMono) fft.ChannelProcessing = 2;  // both channels
        m_pLinks->ApplySettings();
    }

    // fft refers to the frame's record and not to a copy, so whatever ApplySettings changed in it
    // counts as a difference too.
    if (!(fft == before)) m_pLinks->ClearConfigurationName();
    if (wasRunning) m_pLinks->Run();
}
