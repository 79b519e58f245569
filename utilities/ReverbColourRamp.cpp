#include "utilities/ReverbColourRamp.h"

namespace {

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

}  // namespace

uint32_t ReverbRampColour(int i) {
    if (i < 0 || i >= kReverbRampColours) return 0;
    // Five runs of 40 entries, a = 5i; each run moves one component by 1.28 per step of a.
    const int a = 5 * i;
    if (i < 40) return Rgb(0, 0, int(1.28 * a));
    if (i < 80) return Rgb(0, int(1.28 * (a - 200)), 255);
    if (i < 120) return Rgb(0, 255, int(255 - 1.28 * (a - 400)));
    if (i < 160) return Rgb(int(1.28 * (a - 600)), 255, 0);
    return Rgb(255, int(255 - 1.28 * (a - 800)), 0);
}
