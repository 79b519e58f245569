/* Plays an MP3 file into a WAV file through the installed MP3 library, as a user's C program
 * would, following the header's comments: play.c IN.mp3 OUT.wav [exit-early]. With a third
 * argument it exits while the player still plays. OUT "-" plays on sound card 0 instead.
 * Prints the length in ms. */
#include <Brindec.h>

#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    bool done = false;
    const bool card = argc > 2 && strcmp(argv[2], "-") == 0;
    if (argc < 3) return 2;
    if (!MP3Init(0) || (!card && !MP3SetDevice(0, MP3_OUTPUT_WAV_FILE, argv[2])) || !MP3Open(0, argv[1])) {
        fprintf(stderr, "play: error %d\n", MP3LastError(0));
        return 1;
    }
    printf("%d\n", MP3GetLength(0));
    if (MP3Play(0, 0, 0, &done) != 0) {
        fprintf(stderr, "play: error %d\n", MP3LastError(0));
        return 1;
    }
    if (argc > 3) {
        while (MP3GetCurrentPos(0) < 500 && MP3GetPlayerMode(0) == 3) sched_yield();
        exit(0); /* the library finishes the WAV file */
    }
    while (!__atomic_load_n(&done, __ATOMIC_SEQ_CST)) sched_yield();
    {
        const int32_t error = MP3LastError(0);
        if (error != 0) {
            fprintf(stderr, "play: error %d at the end\n", error);
            return 1;
        }
    }
    MP3Stop(0);
    MP3Close(0);
    MP3DeInit(0);
    return 0;
}
