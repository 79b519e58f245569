#pragma once
// Multitone files (.tones): ini text with one section "Tones" holding the keys of
// MultitoneKeys.h, numbers written "%d" and "%f". Pure code; any thread, one file per call.
#include <string>

#include "audio/GeneratorSettings.h"

// Reads the file into `tones`; a missing file, section or key gives that key's default, and every
// linear amplitude is recomputed from its level. Values are not checked (the dialog checks them
// at OK). False, with `tones` untouched, when the path is empty or `tones` is null.
bool LoadTonesFile(const std::string& path, MultitoneSettings* tones);

// Writes every key, creating the file when needed and keeping its other lines; the file is
// replaced once, so a failed write leaves it as it was. False when it cannot be written.
bool SaveTonesFile(const std::string& path, const MultitoneSettings& tones);
