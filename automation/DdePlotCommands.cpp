// Rows 158-194 of the command language: plots, sound devices, calibration and configuration files.
#include "automation/DdeCommandBindings.h"

// Will bind the rows' actions; until then they answer 0.
void BindDdePlotCommands(DdeCommandBindings&) {}
