/*
 * Turns a window placement into a line of ten numbers and back, adjusts a placement to the current
 * desktop, and maps a window slot to its table entry. Writing and reading share one layout and one
 * field order, so a change to either must be made on both sides. Reading walks the format through
 * a small scanner that stops for good at the first mismatch.
 */
#include "app/WindowPlacementText.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace {

// A scanf-like reader of one format over a text: blanks in the format match any run of blanks
// (also none), "%d" reads a decimal integer after optional blanks, other characters must match.
class FormatScanner {
public:
    explicit FormatScanner(std::string_view text) : m_Text(text) {}

    // Once a mismatch sets m_bStopped, this and Number fail on each later call, so nothing after a
    // bad character is read.
    bool Literal(char c) {
        if (m_bStopped) return false;
        if (std::isspace(static_cast<unsigned char>(c))) {
            SkipBlanks();
            return true;
        }
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == c) {
            ++m_Pos;
            return true;
        }
        m_bStopped = true;
        return false;
    }

    bool Number(int& out) {
        if (m_bStopped) return false;
        SkipBlanks();
        std::size_t p = m_Pos;
        bool negative = false;
        // The sign is consumed through p alone; m_Pos moves only after a digit is found.
        if (p < m_Text.size() && (m_Text[p] == '+' || m_Text[p] == '-')) negative = m_Text[p++] == '-';
        if (p >= m_Text.size() || !std::isdigit(static_cast<unsigned char>(m_Text[p]))) {
            m_bStopped = true;
            return false;
        }
        long long value = 0;
        for (; p < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[p])); ++p) {
            // Digits beyond the guard are consumed but not added, which keeps the multiplication
            // from overflowing. The value is by then far outside int, so the clamp below gives the
            // same result.
            if (value < LLONG_MAX / 10) value = value * 10 + (m_Text[p] - '0');
        }
        if (negative) value = -value;
        if (value > INT_MAX) value = INT_MAX;
        if (value < INT_MIN) value = INT_MIN;
        out = static_cast<int>(value);
        m_Pos = p;
        return true;
    }

private:
    void SkipBlanks() {
        while (m_Pos < m_Text.size() && std::isspace(static_cast<unsigned char>(m_Text[m_Pos]))) ++m_Pos;
    }

    std::string_view m_Text;
    std::size_t m_Pos = 0;
    bool m_bStopped = false;
};

}  // namespace

std::string FormatWindowPlacement(const platform::WindowPlacement& p) {
    // Ten ints of at most 11 characters plus 19 of punctuation need 129, so the text is never cut.
    char text[kPlacementTextChars];
    std::snprintf(text, sizeof text, "%d, %d, {%d,%d}, {%d,%d}, {%d,%d,%d,%d}", p.flags, p.showCmd, p.minPosition.x,
                  p.minPosition.y, p.maxPosition.x, p.maxPosition.y, p.normalPosition.left, p.normalPosition.top,
                  p.normalPosition.right, p.normalPosition.bottom);
    return text;
}

bool ScanWindowPlacement(std::string_view text, platform::WindowPlacement& placement) {
    placement = platform::WindowPlacement{};
    if (text.size() < 3) return false;
    // "%d, %d, {%d,%d}, {%d,%d}, {%d,%d,%d,%d}"
    int* numbers[] = {&placement.flags,
                      &placement.showCmd,
                      &placement.minPosition.x,
                      &placement.minPosition.y,
                      &placement.maxPosition.x,
                      &placement.maxPosition.y,
                      &placement.normalPosition.left,
                      &placement.normalPosition.top,
                      &placement.normalPosition.right,
                      &placement.normalPosition.bottom};
    static constexpr std::string_view kFormat = "%d, %d, {%d,%d}, {%d,%d}, {%d,%d,%d,%d}";
    FormatScanner scanner(text);
    std::size_t next = 0;
    // "1, 2, {3" sets flags 1, showCmd 2 and minPosition.x 3, then stops at the missing comma; the
    // other seven stay 0 and the result is still true.
    for (std::size_t i = 0; i < kFormat.size(); ++i) {
        if (kFormat[i] == '%') {
            ++i;  // the 'd'
            int value = 0;
            if (!scanner.Number(value)) break;
            *numbers[next++] = value;
        } else if (!scanner.Literal(kFormat[i])) {
            break;
        }
    }
    return true;
}

void CorrectWindowPlacement(platform::WindowPlacement& p, platform::ScreenSize desktop, bool mainFrameMinimized) {
    int* coordinates[] = {&p.minPosition.x,        &p.minPosition.y,        &p.maxPosition.x,
                          &p.maxPosition.y,        &p.normalPosition.left,  &p.normalPosition.top,
                          &p.normalPosition.right, &p.normalPosition.bottom};
    // Runs first, so the differences taken below are between non-negative numbers.
    for (int* c : coordinates)
        if (*c < 0) *c = 0;
    // On a desktop 1920 wide, a left of 2000 becomes 960, while exactly 1920 stays. The right edge
    // is not moved along.
    if (p.normalPosition.left > desktop.width) p.normalPosition.left = desktop.width / 2;
    if (p.normalPosition.top > desktop.height) p.normalPosition.top = desktop.height / 2;
    // A rectangle larger than the desktop (stored on a larger screen, or grown by an older
    // version that counted a window manager's frame in it) is fitted to the desktop.
    platform::ScreenRect& n = p.normalPosition;
    // A desktop size of 0 skips the fit, which would otherwise collapse the rectangle to nothing.
    if (desktop.width > 0 && n.right - n.left > desktop.width) {
        n.left = 0;
        n.right = desktop.width;
    }
    if (desktop.height > 0 && n.bottom - n.top > desktop.height) {
        n.top = 0;
        n.bottom = desktop.height;
    }
    if (mainFrameMinimized) {
        p.showCmd = platform::kShowMinimize;
    } else if (p.showCmd == platform::kShowMinimized) {
        p.showCmd = platform::kShowNormal;
    }
}

// Slots 2 to 5 take two entries each, which pushes later slots up by 4. Slot 3 on channel 1 gives
// 2 + 1 * 2 + 1 = 5, and slot 6 gives 10.
int PlacementIndex(WindowSlot slot, int channel) {
    int ch = channel < 0 ? 0 : (channel > 1 ? 1 : channel);
    if (slot < 0 || slot >= kWindowSlotCount) return -1;
    if (slot <= kSlotTimeSeries) return slot;
    if (slot <= kSlotSurface) return 2 + (slot - kSlotSpectrum) * 2 + ch;
    if (slot <= kSlotReverb) return slot + 4;
    // Slots 19 and 18 are swapped in the table, so slot + 4 would give each the other's entry.
    if (slot == kSlotNoiseFigure) return 22;
    if (slot == kSlotMacro) return 23;
    return slot + 4;  // 20 to 23 go to 24 to 27
}
