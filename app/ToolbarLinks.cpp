/*
 * Picks a toolbar's links, asking the frame to make them only when none were handed in.
 */
#include "app/ToolbarLinks.h"

#include "app/BarRecords.h"

ToolbarLinks* ChooseToolbarLinks(BarRecords& frame, ToolbarLinks* links, std::unique_ptr<ToolbarLinks>& own) {
    if (links != nullptr) return links;
    own = frame.MakeToolbarLinks();
    return own.get();
}
