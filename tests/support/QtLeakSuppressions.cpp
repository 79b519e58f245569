// Linked into the test programs that make a QApplication. The font library keeps its
// configuration caches for the whole process (they are freed only on an explicit request at
// exit, which Qt does not make), so LeakSanitizer would report them in every program that
// draws text. Qt's D-Bus thread likewise ends with the bus library's read buffer of the last
// message it took from a bus, never freed before the process ends. Only those are left out
// of its report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
