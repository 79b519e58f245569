// Rows 268-281 of the command language: the pass string, the menu, the bars and ambient compensation.
#include "automation/DdeCommandBindings.h"

// Will bind the rows' actions; until then they answer 0.
void BindDdeBarCommands(DdeCommandBindings&) {}
