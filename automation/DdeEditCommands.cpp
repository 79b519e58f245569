// Rows 50-69 of the command language: wave editing, the filter, the peak-search band and the tool windows.
#include "automation/DdeCommandBindings.h"

// Will bind the rows' actions; until then they answer 0.
void BindDdeEditCommands(DdeCommandBindings&) {}
