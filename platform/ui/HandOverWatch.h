#pragma once
// Delivers the sound ports' buffer hand-overs on the GUI thread: a watch on the hand-over
// descriptor that pumps them whenever the event loop finds it readable, in modal loops too.
// One watch serves the process; every main window asks for it, so a program (or a test that
// runs the event loop) needs nothing else. GUI thread only, with a QApplication made.

namespace platform {

// Makes the process's watch once; later calls do nothing. It lives as long as the application.
void WatchBufferHandOvers();

}  // namespace platform
