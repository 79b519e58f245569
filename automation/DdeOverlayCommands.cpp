// Rows 70-97 of the command language: overlays, composite overlays, overlay files and markers.
#include "automation/DdeCommandBindings.h"

// Will bind the rows' actions; until then they answer 0.
void BindDdeOverlayCommands(DdeCommandBindings&) {}
