// Linked into the test programs that make a QApplication. The font library keeps its
// configuration caches for the whole process (they are freed only on an explicit request at
// exit, which Qt does not make), so LeakSanitizer would report them in every program that
// draws text. Only those are left out of its report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
