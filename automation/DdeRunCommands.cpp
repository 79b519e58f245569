// Rows 1-49 of the command language: run control, operating modes and the analysis settings.
#include "automation/DdeCommandBindings.h"

// Will bind the rows' actions; until then they answer 0.
void BindDdeRunCommands(DdeCommandBindings&) {}
