/*
 * A constant table pairs each exported function name with a fixed number, for code that must go
 * from one to the other.
 */
#pragma once
// The ordinals of the library's exports: 1 to 27 in alphabetical order of their names.
#include <cstdint>

struct BrindecExport {
    int32_t ordinal;
    const char* name;
};

// Entry i holds ordinal i + 1: MP3Play, ordinal 15, is at index 14. A name inserted in order would
// renumber those after it.
inline constexpr BrindecExport kBrindecExports[27] = {
    {1, "MP3Close"},
    {2, "MP3DeInit"},
    {3, "MP3GetBitrate"},
    {4, "MP3GetCurrentPos"},
    {5, "MP3GetFrequency"},
    {6, "MP3GetLength"},
    {7, "MP3GetMPEG_Args"},
    {8, "MP3GetPlayer"},
    {9, "MP3GetPlayerMode"},
    {10, "MP3GetStereoMode"},
    {11, "MP3Init"},
    {12, "MP3LastError"},
    {13, "MP3Open"},
    {14, "MP3Pause"},
    {15, "MP3Play"},
    {16, "MP3ResetPlayerMode"},
    {17, "MP3Restart"},
    {18, "MP3Resume"},
    {19, "MP3Seek"},
    {20, "MP3Seekable"},
    {21, "MP3SetCard"},
    {22, "MP3SetDevice"},
    {23, "MP3SetExternalValues"},
    {24, "MP3SetPriority"},
    {25, "MP3Stop"},
    {26, "MP3Suspend"},
    {27, "MP3UseScaleFactor"},
};
