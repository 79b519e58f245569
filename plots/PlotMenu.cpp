/*
 * Assembles the cursor menu from fixed entries, adding the annotate entry before the file command
 * so that the latter stays last.
 */
#include "plots/PlotMenu.h"

std::vector<PlotMenuItem> PlotCursorMenu(bool annotate) {
    std::vector<PlotMenuItem> items = {
        {kPlotCopyCursorValues, "Copy measurement cursor Values to clipboard"},
        {kPlotCopyBitmap, "Copy to clipboard as Bitmap"},
    };
    if (annotate) items.push_back({kPlotAnnotate, "&Annotate"});
    items.push_back({kPlotWriteBitmapFile, "Write to Bitmap File"});
    return items;
}
