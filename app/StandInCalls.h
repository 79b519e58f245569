#pragma once
// Some of the frame's calls report themselves here (the alerts' checks and alarms, the bars'
// menu checks), so a test can follow them: which were made, in what order, with what.
// A stand-in that would ask the user (closing a changed wave) takes its answer from the
// recorder too. Without a recorder nothing is kept and every stand-in answers as a user who
// agrees would. GUI thread only.
#include <functional>
#include <string>

// Gets each call as text ("OpenSpectrumView 1 {0,0,800,600}") and gives the answer of a call
// that asks; the answer of any other call is ignored.
using StandInRecorder = std::function<bool(const std::string& call)>;

// Installs `recorder` (empty: none) and returns the previous one.
StandInRecorder SetStandInRecorder(StandInRecorder recorder);

// Reports `call`; the recorder's answer, or true without a recorder.
bool NoteStandInCall(const std::string& call);
