#pragma once
// The names of the program's temporary wave files, which tell a later start what each holds:
// "wavXXXXXX.tmp" frames found nowhere else (a recording, a copy the user has edited, an undo
// copy, a pasted wave), "wavXXXXXX.copy.tmp" a copy of a named file as it stands on disk, and
// "wavXXXXXX.part.tmp" the output of a file job not yet saved under its name. Only the last two
// can be made again from the user's files. Pure code; any thread.
#include <string>
#include <string_view>

enum class WorkingFileKind : unsigned char { Unsaved, Copy, Output };

inline constexpr const char* kTemporaryWavePrefix = "wav";

// ".tmp", ".copy.tmp" or ".part.tmp".
const char* TemporaryWaveSuffix(WorkingFileKind kind);
// Whether `name` (a file name without its folder) is one the program gives a temporary of `kind`.
bool IsTemporaryWaveName(std::string_view name, WorkingFileKind kind);
