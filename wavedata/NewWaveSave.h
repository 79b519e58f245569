#pragma once
// Saving a new file-mode wave (decimation, import) under the name it was given, so that the
// file appears whole or not at all: its temporary is moved into place. A wave without frames is
// written from memory instead (its header and chunks), since a file-mode save opens the file
// again afterwards and a wave file without samples does not open. After a failure the
// temporary goes with the wave, and a file that was at the name stays. GUI thread.
class TWaveFile;

bool SaveNewWave(TWaveFile& wave);
