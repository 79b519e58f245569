/* The shared library's own translation unit: it checks that the C interface header compiles
 * as C; the functions come from the MP3 library's static library, linked in whole. */
#include "mp3/Brindec.h"

const char* const BrindecLibraryName = "Brindec";
