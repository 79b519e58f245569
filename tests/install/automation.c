/* A C client of the analyzer, written from the installed header alone: it opens a WAV file in an
 * analyzer the bus starts for it, steps three blocks, prints the position and releases the
 * object; then the factory's last lock lets the analyzer close.
 *   automation WAVE */
#include <IQuorvia_KV.h>
#include <math.h>
#include <stdio.h>

static int check(const char* what, QuorviaKvResult hr) {
    if (hr != QUORVIA_KV_S_OK) fprintf(stderr, "%s: 0x%08x\n", what, (unsigned)hr);
    return hr == QUORVIA_KV_S_OK;
}

int main(int argc, char** argv) {
    IQuorvia_KVClassFactory* factory = NULL;
    IQuorvia_KV* axn = NULL;
    int32_t position = -1;
    float total = -1.0f;
    if (argc != 2) return 2;
    if (!check("class object", QuorviaKvGetClassObject(QUORVIA_KV_IID_ICLASSFACTORY, (void**)&factory))) return 1;
    if (!check("create", factory->lpVtbl->CreateInstance(factory, NULL, QUORVIA_KV_IID_IQUORVIA_KV, (void**)&axn)))
        return 1;
    if (!check("open", axn->lpVtbl->OpenWaveFile(axn, argv[1])) || !check("step", axn->lpVtbl->StepBlocks(axn, 3)) ||
        !check("position", axn->lpVtbl->GetCurrentSample(axn, &position)) ||
        !check("total", axn->lpVtbl->GetTotalTime(axn, &total)))
        return 1;
    if (axn->lpVtbl->GetCurrentSample(axn, NULL) != QUORVIA_KV_E_INVALIDARG) return 1;
    {
        /* Array outs left null are refused like any other out. */
        QuorviaKvArray* a = NULL;
        QuorviaKvArray* b = NULL;
        if (axn->lpVtbl->GetSpectrum(axn, 0, NULL, &a) != QUORVIA_KV_E_INVALIDARG ||
            axn->lpVtbl->GetSpectrum(axn, 0, NULL, NULL) != QUORVIA_KV_E_INVALIDARG ||
            axn->lpVtbl->GetWaveData(axn, 0, &a, NULL) != QUORVIA_KV_E_INVALIDARG ||
            axn->lpVtbl->GetComplexSpectrum(axn, 0, &a, &b, NULL) != QUORVIA_KV_E_INVALIDARG) {
            fprintf(stderr, "a null array out was not refused\n");
            return 1;
        }
    }
    {
        /* Floats that are no number, and results their type cannot hold, are refused. */
        int32_t samples = 0;
        if (axn->lpVtbl->GoToTime(axn, NAN) != QUORVIA_KV_E_INVALIDARG ||
            axn->lpVtbl->GoToTime(axn, INFINITY) != QUORVIA_KV_E_INVALIDARG ||
            axn->lpVtbl->CutSegment(axn, NAN, 0.5f) != QUORVIA_KV_E_INVALIDARG ||
            axn->lpVtbl->SetRunControl(axn, 0, -1, NAN, -1.0f) != QUORVIA_KV_E_INVALIDARG ||
            axn->lpVtbl->SecondsToSamples(axn, 1e12f, &samples) != QUORVIA_KV_E_INVALIDARG) {
            fprintf(stderr, "a float that is no number, or a result too large, was taken\n");
            return 1;
        }
    }
    printf("position %d of %.3f s\n", (int)position, total);
    axn->lpVtbl->Release(axn);
    /* No object and no lock left: the analyzer closes. */
    if (!check("lock", factory->lpVtbl->LockServer(factory, 1)) ||
        !check("unlock", factory->lpVtbl->LockServer(factory, 0)))
        return 1;
    factory->lpVtbl->Release(factory);
    return 0;
}
