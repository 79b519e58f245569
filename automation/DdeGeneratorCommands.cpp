// Rows 232-267 of the command language: the generator, the measurement windows and macros.
#include "automation/DdeCommandBindings.h"

// Will bind the rows' actions; until then they answer 0.
void BindDdeGeneratorCommands(DdeCommandBindings&) {}
