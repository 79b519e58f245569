// Rows 195-231 of the command language: plot views, printing and the print texts.
#include "automation/DdeCommandBindings.h"

// Will bind the rows' actions; until then they answer 0.
void BindDdeViewCommands(DdeCommandBindings&) {}
