#pragma once
// The exported interface of the MP3 library (libBrindec.so): 27 plain functions with C
// linkage for up to three players, numbered 0 to 2. Every function takes the player number
// first. Failures are reported only by results and the player's last error code (0 to 5, read
// and cleared by MP3LastError); no exception leaves the library. The functions run on the
// caller's thread; each playing player has a playback thread of its own.
//
// Last error codes: 0 none; 1 out of memory, the input file cannot be opened, or no playback
// thread; 2 no such player, or not allowed in the player's state; 3 no file name, no valid
// frame header, or the file cannot be rewound; 4 the stream cannot seek; 5 bad wave-out device
// number, or the output (sound card or WAV file) cannot be opened.
// States (MP3GetPlayerMode): 0 no file open, 1 open, 2 playback ended, 3 playing, 4 paused.
#include "mp3/MPEG_Args.h"

#include <cstdint>

class TPlayerThread;

extern "C" {

typedef int32_t (*MP3ProgressCallback)(int32_t counter);

bool MP3Close(int32_t player);
bool MP3DeInit(int32_t player);
int32_t MP3GetBitrate(int32_t player);
int32_t MP3GetCurrentPos(int32_t player);
int32_t MP3GetFrequency(int32_t player);
int32_t MP3GetLength(int32_t player);
MPEG_Args* MP3GetMPEG_Args(int32_t player);
TPlayerThread* MP3GetPlayer(int32_t player);
int32_t MP3GetPlayerMode(int32_t player);
int32_t MP3GetStereoMode(int32_t player);
bool MP3Init(int32_t player);
int32_t MP3LastError(int32_t player);
bool MP3Open(int32_t player, const char* fileName);
bool MP3Pause(int32_t player, bool resume);
// Bit 31 of `player` asks for the range to repeat until MP3Stop. Times in milliseconds; end 0
// plays to the end. Returns 0 when playback started, 1 otherwise.
int32_t MP3Play(int32_t player, int32_t startTime, int32_t endTime, bool* done);
void MP3ResetPlayerMode(int32_t player);
bool MP3Restart(int32_t player);
void MP3Resume(int32_t player);
bool MP3Seek(int32_t player, uint32_t time);
bool MP3Seekable(int32_t player);
bool MP3SetCard(int32_t player, int32_t device);
bool MP3SetDevice(int32_t player, int32_t outputKind, const char* fileName);
void MP3SetExternalValues(int32_t player, bool byteOrder, MP3ProgressCallback callback, int32_t* counter);
// priority: a thread priority on the scale -15 (idle), -2 .. 2 (lowest .. highest), 15 (time critical).
bool MP3SetPriority(int32_t player, int32_t priority);
bool MP3Stop(int32_t player);
void MP3Suspend(int32_t player);
bool MP3UseScaleFactor(int32_t player, bool use, float value);

}  // extern "C"
