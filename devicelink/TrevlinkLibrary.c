/* The shared library's own translation unit: it checks that the C interface header compiles
 * as C; the functions come from the device link's static library, linked in whole. */
#include "devicelink/Trevlink.h"

const char* const TrevlinkLibraryName = "Trevlink";
