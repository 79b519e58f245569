// Frame operations that other parts of the program call but whose own parts are not built yet.
// Each does nothing until its part replaces it here, except report itself to a test
// (app/StandInCalls.h). Every one of them is built now.
#include "app/CMainFrame.h"
