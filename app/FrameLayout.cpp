/*
 * Stacks the bars by the heights of those shown; a hidden bar gets a rectangle of no height.
 */
#include "app/FrameLayout.h"

FrameLayout ComputeFrameLayout(int w, int h, bool mainToolbarShown, bool secondaryToolbarShown, bool statusbarShown) {
    const int t1 = mainToolbarShown ? kMainToolbarHeight : 0;
    const int t2 = secondaryToolbarShown ? kSecondaryToolbarHeight : 0;
    const int s = statusbarShown ? kStatusbarHeight : 0;
    FrameLayout layout;
    // With h = 600 and all bars shown the bottom is 68 + 506 = 574.
    layout.mdiClient = {0, t1 + t2, w, t1 + t2 + (h - s - t1 - t2)};
    layout.mainToolbar = {0, 0, w, t1};
    layout.secondaryToolbar = {0, t1, w, t1 + t2};
    layout.statusbar = {0, h - s, w, h};
    return layout;
}
