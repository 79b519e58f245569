// ThreadSanitizer's suppressions for the programs that serve or call the bus through QtDBus,
// built into them in ThreadSanitizer builds only (tests/CMakeLists.txt). Qt's bus thread hands
// messages and the connection to the GUI thread under the locks, atomics, posted events and
// wake-up descriptors of libdbus, QtDBus, QtCore and GLib, which are not instrumented, so the
// sanitizer sees none of that order and reports what those libraries touch (QtGui's own
// threads, its font and image workers, likewise); races in our own code are still reported.
// Not for a program that calls libdbus itself from threads of its own (the client library's
// tests): there libdbus's locks are ours to get right.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libdbus-1.so.3\n"
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6DBus.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
