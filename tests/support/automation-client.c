/* A client of the analyzer's automation object for the process tests, through the client
 * library alone. It runs its steps in order and prints one line for each, flushed at once, so
 * that a test can follow it while it holds its object:
 *   automation-client STEP...
 *   create     makes an object through the factory (the first call goes to the analyzer's name,
 *              so the bus may start an analyzer): "create 0xHHHHHHHH"
 *   wait PATH  waits until PATH exists (the test's go-ahead): "waited"
 *   count      one call on the object (GetFFTCount): "count 0xHHHHHHHH N"
 *   release    releases the object: "released"
 * It exits 0 once every step has run (whatever the results), 2 on a step it does not know or one
 * without its object, 3 when a wait never ends. */
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "automation/client/IQuorvia_KV.h"

/* Far longer than any test waits: a client the test forgot does not stay for ever. */
static const int kWaitLimitSeconds = 600;

static int WaitForFile(const char* path) {
    const struct timespec pause = {0, 10 * 1000 * 1000};
    const time_t deadline = time(NULL) + kWaitLimitSeconds;
    while (access(path, F_OK) != 0) {
        if (time(NULL) > deadline) return 0;
        nanosleep(&pause, NULL);
    }
    return 1;
}

int main(int argc, char** argv) {
    IQuorvia_KVClassFactory* factory = NULL;
    IQuorvia_KV* axn = NULL;
    int i;
    setvbuf(stdout, NULL, _IOLBF, 0);
    for (i = 1; i < argc; ++i) {
        const char* step = argv[i];
        if (strcmp(step, "create") == 0) {
            QuorviaKvResult hr = QuorviaKvGetClassObject(QUORVIA_KV_IID_ICLASSFACTORY, (void**)&factory);
            if (hr == QUORVIA_KV_S_OK) {
                hr = factory->lpVtbl->CreateInstance(factory, NULL, QUORVIA_KV_IID_IQUORVIA_KV, (void**)&axn);
                factory->lpVtbl->Release(factory);
                factory = NULL;
            }
            printf("create 0x%08x\n", (unsigned)hr);
        } else if (strcmp(step, "wait") == 0 && i + 1 < argc) {
            if (!WaitForFile(argv[++i])) return 3;
            printf("waited\n");
        } else if (strcmp(step, "count") == 0 && axn) {
            int32_t count = -1;
            const QuorviaKvResult hr = axn->lpVtbl->GetFFTCount(axn, &count);
            printf("count 0x%08x %d\n", (unsigned)hr, (int)count);
        } else if (strcmp(step, "release") == 0 && axn) {
            axn->lpVtbl->Release(axn);
            axn = NULL;
            printf("released\n");
        } else {
            fprintf(stderr, "automation-client: cannot run step %s\n", step);
            return 2;
        }
    }
    return 0;
}
