#pragma once
// Placement texts of the frame's placement table: a window placement written as
// "flags, show, {minX,minY}, {maxX,maxY}, {left,top,right,bottom}", how such a text is read
// back, and the corrections that keep a restored window on the desktop. Pure code.
#include <string>
#include <string_view>

#include "app/WindowSlot.h"
#include "platform/core/MainWindow.h"

std::string FormatWindowPlacement(const platform::WindowPlacement& placement);

// Reads the ten numbers of a placement text in the way scanf reads its format: numbers that
// cannot be read (and every number after them) stay 0. False for a text of fewer than 3
// characters, which holds no placement.
bool ScanWindowPlacement(std::string_view text, platform::WindowPlacement& placement);

// Negative coordinates become 0; a normal left (top) beyond the desktop's width (height)
// becomes half of it; a window stored minimised comes back normal, unless the main frame
// itself is minimised, when it is shown minimised. A rectangle wider (taller) than the desktop
// is fitted to its width (height), from its left (top) edge.
void CorrectWindowPlacement(platform::WindowPlacement& placement, platform::ScreenSize desktop,
                            bool mainFrameMinimized);

// The entry of the placement table that holds a slot's window (channel below 0 counts as 0,
// above 1 as 1; slots without channels ignore it). Entries: slots 0, 1, 2 to 5 left and right
// in turn, 6 to 17, 19, 18, 20 to 23. -1 for a slot outside the table.
int PlacementIndex(WindowSlot slot, int channel);
