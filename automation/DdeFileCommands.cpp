// Rows 98-117 of the command language: files, the main window and data logging.
#include "automation/DdeCommandBindings.h"

// Will bind the rows' actions; until then they answer 0.
void BindDdeFileCommands(DdeCommandBindings&) {}
