// Rows 118-157 of the command language: scaling, microphone compensation and the trigger.
#include "automation/DdeCommandBindings.h"

// Will bind the rows' actions; until then they answer 0.
void BindDdeScalingCommands(DdeCommandBindings&) {}
