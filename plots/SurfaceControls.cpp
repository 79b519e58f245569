#include "plots/SurfaceControls.h"

#include <cstdio>

#include "app/LimitScrollStep.h"

namespace {

std::string Format(const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

platform::ScreenRect At(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

}  // namespace

SurfaceFieldSettings SurfaceAmplitudeFields(int ampScaleType, float plotTop, float plotRange, bool creating) {
    SurfaceFieldSettings f;
    switch (ampScaleType) {
    case 1:
        f.topText = Format("%3.1f", plotTop);
        if (creating) {
            f.topSpin = SpinSettings{nullptr, kLimitScrollAdd, 5.0f, 300.0f, -400.0f};
            f.rangeSpin = SpinSettings{"%1.2f", kLimitScrollAdd, 5.0f, 400.0f, -400.0f};
        }
        f.rangeText = Format("%3.1f", plotRange);
        break;
    case 2:
        f.topText = Format(creating ? "%3.3f" : "%3.4f", plotTop);
        f.topSpin = SpinSettings{"%1.4f", kLimitScrollMultiply, 2.0f, 10000.0f, 1e-5f};
        f.rangeText = Format("%3.6f", plotRange);
        f.rangeSpin = SpinSettings{"%1.6f", kLimitScrollMultiply, 2.0f, 100.0f, 1e-6f};
        break;
    default:
        f.topText = Format("%3.3f", plotTop);
        if (creating) f.topSpin = SpinSettings{"%1.3f", kLimitScrollAdd, 1.0f, 1e7f, 1e-9f};
        f.rangeText = "N/A";
        f.rangeEnabled = false;
        break;
    }
    return f;
}

std::vector<StripControlPlace> LayoutSurfaceStrip(int stripHeight) {
    constexpr int kButton = 28;
    const int y = stripHeight / 2 - 10;
    return {
        {410, At(2, 1, kButton, kButton)},   {411, At(32, 1, kButton, kButton)},
        {412, At(62, 1, kButton, kButton)},  {401, At(106, 1, kButton, kButton)},
        {403, At(136, 1, kButton, kButton)}, {404, At(166, 1, kButton, kButton)},
        {402, At(196, 1, kButton, kButton)}, {420, At(240, 1, kButton, kButton)},
        {480, At(272, 1, kButton, kButton)}, {450, At(362, y, 56, 20)},
        {451, At(420, y, 12, 20)},           {452, At(508, y, 56, 20)},
        {453, At(566, y, 12, 20)},
    };
}
