/* The exported interface of the MP3 library (libBrindec.so): 27 plain functions with C linkage
 * that play MPEG-1 and MPEG-2 Layer III files on the sound card or write them to 16-bit PCM WAV
 * files, for up to three players numbered 0 to 2. Usable from C (C89 on) and C++ (C++98 on);
 * link with `pkg-config --cflags --libs brindec`. MPEG 2.5 files (8, 11.025 and 12 kHz) are
 * not supported: MP3Open refuses them with error 3.
 *
 * Every function takes the player number first. Failures are reported only by results and the
 * player's last error code, which MP3LastError reads and clears; no exception leaves the
 * library. Most functions clear the code first (all but MP3GetLength and MP3LastError), so an
 * error that ends playback (error 3 or 5, left by the playback thread before it sets the done
 * flag) is read with MP3LastError before any other call. The functions run on the caller's thread; each playing player has a playback thread
 * of its own. Players still playing when the process exits (or the library is unloaded) are
 * stopped first, and their WAV files finished.
 *
 * Units: times in milliseconds, bit rates in bit/s, sampling rates in Hz.
 *
 * Last error codes:
 *   0  no error
 *   1  out of memory, the input file cannot be opened, or no playback thread
 *   2  no such player, or the call is not allowed in the player's state
 *   3  no file name, no MPEG audio stream in the file (a file is taken only when its first
 *      frame header is followed by a second one; MPEG 2.5 is not supported), the file cannot
 *      be rewound, or no name for a WAV output; at the end of playback (state 2): the frames
 *      ended before the count that the file's Info tag declares (a cut or damaged file), or
 *      before the start of the range or the place a seek asked for (a length that was only
 *      an estimate), or a stream of another sampling rate follows, which is not played
 *   4  the stream cannot seek
 *   5  bad sound-card device number, or the output (sound card or WAV file) cannot be opened
 *      (so on a machine without a sound card, where the "default" device does not exist)
 *
 * Player states (MP3GetPlayerMode):
 *   0 no file open, 1 file open, 2 playback ended (the done flag is 1), 3 playing, 4 paused.
 *
 * Times: time 0 is the file's first audio frame (the encoder's Info frame, which holds none,
 * comes before it). A frame lasts 1152 samples (576 at the MPEG-2 rates), so a seek or a range
 * starts at the beginning of the frame that holds the time asked for.
 *
 * Usual order: MP3Init; settings (MP3SetCard or MP3SetDevice, MP3UseScaleFactor,
 * MP3SetPriority, MP3SetExternalValues); MP3Open; MP3Play; while playing MP3Pause, MP3Seek and
 * the getters; when the done flag turns 1, MP3Stop or MP3ResetPlayerMode (or MP3Restart);
 * MP3Close; MP3DeInit. Settings apply at the next MP3Play. */
#ifndef BRINDEC_H
#define BRINDEC_H

#include <stdint.h>

/* The library's one-byte truth value: bool in C99 and C++, an unsigned char (the same byte)
 * in C89. */
#if defined(__cplusplus)
typedef bool MP3Bool;
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L
#include <stdbool.h>
typedef bool MP3Bool;
#else
typedef unsigned char MP3Bool;
#endif

#ifdef __cplusplus
class MPEG_Args;
class TPlayerThread;
extern "C" {
#else
/* The player's record and playback thread: opaque to C callers. */
typedef struct MPEG_Args MPEG_Args;
typedef struct TPlayerThread TPlayerThread;
#endif

/* Output kinds of MP3SetDevice. */
#define MP3_OUTPUT_SOUND_CARD 0 /* 1 is the same */
#define MP3_OUTPUT_WAV_FILE 2

/* Called with the counter's value each time the frames read since the last call exceed
 * 102400 bytes; the result is not used. */
typedef int32_t (*MP3ProgressCallback)(int32_t counter);

/* Creates player 0, 1 or 2. False with error 2 if it exists already, error 1 out of memory. */
MP3Bool MP3Init(int32_t player);
/* Closes the player's file (stopping playback) and destroys the player; true. */
MP3Bool MP3DeInit(int32_t player);

/* Opens an MPEG audio file (states 0 and 1). Error 1: it cannot be opened or is not a regular
 * file (a FIFO is refused at once); error 3: no name (null or empty), or no frame stream in
 * it. Its length is known from then on (MP3GetLength). */
MP3Bool MP3Open(int32_t player, const char* fileName);
/* Stops playback and closes the file (states 1 to 4); state 0. */
MP3Bool MP3Close(int32_t player);

/* Plays from `startTime` to `endTime` ms on the output chosen (states 1 and 2); `endTime` 0
 * plays to the end of the file. The start time applies only when it is above 0 and below both
 * the end time and the length: otherwise, so with a start of 0 or an end of 0, playback starts
 * where the last play started (0 after MP3Open). To play from the beginning again after a
 * range, give a start of 1 ms (it lies in the first frame) with an end time (MP3GetLength for
 * the whole file), or open the file again. `done` (may be null) is set to 1 when playback ends
 * by itself. Bit 31 of `player` repeats the range until MP3Stop. Returns 0 when playback
 * started; 1 otherwise, with error 2 (state), 5 (no output) or 1 (no thread). */
int32_t MP3Play(int32_t player, int32_t startTime, int32_t endTime, MP3Bool* done);
/* Ends playback (states 2, 3 and 4); state 1, the done flag 0. Waits for the playback thread. */
MP3Bool MP3Stop(int32_t player);
/* Pauses (resume false, state 3) or resumes (resume true, state 4); the playback thread
 * carries the change out at its next frame. False with error 2 when nothing plays. */
MP3Bool MP3Pause(int32_t player, MP3Bool resume);
/* Plays the range of the last MP3Play again from the start of the file (states 1 and 2). */
MP3Bool MP3Restart(int32_t player);
/* Moves playback to `time` ms (states 3 and 4): the frame that holds it is the next one
 * played. False without error past the length, unless the length is only an estimate (see
 * MP3GetLength); a seek past the last frame ends playback (state 2). */
MP3Bool MP3Seek(int32_t player, uint32_t time);
/* True when the stream can seek (always for a file). */
MP3Bool MP3Seekable(int32_t player);
/* Back from state 2 to 1, with the done flag cleared. */
void MP3ResetPlayerMode(int32_t player);
/* Holds and releases the playback thread. */
void MP3Suspend(int32_t player);
void MP3Resume(int32_t player);

/* Position of the frame being played in ms; minus one frame time before the first frame. */
int32_t MP3GetCurrentPos(int32_t player);
/* Length of the open file in ms, -1 with no file open: from the encoder's Info tag when the
 * file can hold the frames it declares; else counted frame by frame when the frames differ in
 * bit rate or the tag claims too much; else estimated from the file size and the first frame.
 * Once playback has met the end of the frames, the length found there. Does not touch the
 * last error. */
int32_t MP3GetLength(int32_t player);
/* Bit rate of the current frame in bit/s (0 for free format). */
int32_t MP3GetBitrate(int32_t player);
/* Sampling rate in Hz: 44100, 48000, 32000 (MPEG-1) or 22050, 24000, 16000 (MPEG-2). */
int32_t MP3GetFrequency(int32_t player);
/* Channel mode: 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel; 1 with error 2
 * for a player that does not exist. */
int32_t MP3GetStereoMode(int32_t player);
/* The state 0 to 4 above; -1 with error 2 for a player that does not exist. */
int32_t MP3GetPlayerMode(int32_t player);
/* The last error code above, cleared by reading it; 2 for a number that is no player. */
int32_t MP3LastError(int32_t player);

/* Sound card: 0 (the default) and -1 are the system's "default" device; 1 and on the other
 * playable devices, in the order of the list the analyzer's output port shows. Error 5 for a
 * number past the last device; where there is no "default" device (no sound card), MP3Play
 * on card 0 fails with error 5. */
MP3Bool MP3SetCard(int32_t player, int32_t device);
/* Output kind: MP3_OUTPUT_SOUND_CARD (0 or 1), or MP3_OUTPUT_WAV_FILE (2) written to `fileName`
 * (fewer than 260 bytes; error 3 without a name). Another kind changes nothing. */
MP3Bool MP3SetDevice(int32_t player, int32_t outputKind, const char* fileName);
/* Output scale of the decoder: full scale 32768 unless `use` is true, then `value`. */
MP3Bool MP3UseScaleFactor(int32_t player, MP3Bool use, float value);
/* Playback thread priority: -15 idle, -2 to 2 lowest to highest, 15 time critical. */
MP3Bool MP3SetPriority(int32_t player, int32_t priority);
/* The byte order of the stream words (true on this processor, the default) and the player's
 * progress callback with its byte counter (both may be null). */
void MP3SetExternalValues(int32_t player, MP3Bool byteOrder, MP3ProgressCallback callback, int32_t* counter);

/* The player's record and playback thread (null when there is none); C++ callers of this
 * library's own build only. */
MPEG_Args* MP3GetMPEG_Args(int32_t player);
TPlayerThread* MP3GetPlayer(int32_t player);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
