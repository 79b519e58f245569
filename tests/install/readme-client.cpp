// The README's client: a wave file's strongest frequency and its samples, read through an
// analyzer that the session bus starts.   readme-client WAVE
#include <IQuorvia_KV.h>

#include <cstdio>

using namespace quorvia_kv;

int main(int argc, char** argv) {
    IQuorvia_KV* axn = nullptr;
    if (argc != 2 || QuorviaKvCreateInstance(nullptr, IID_IQuorvia_KV, reinterpret_cast<void**>(&axn)) != S_OK)
        return 1;
    QuorviaKvArray *hz = nullptr, *db = nullptr, *seconds = nullptr, *samples = nullptr;
    const bool read = axn->OpenWaveFile(argv[1]) == S_OK && axn->StepBlocks(1) == S_OK &&
                      axn->GetSpectrum(0, &hz, &db) == S_OK && axn->GetWaveData(0, &seconds, &samples) == S_OK;
    if (read) {
        int peak = 0;
        for (int i = 1; i < db->count; ++i)
            if (db->data[i] > db->data[peak]) peak = i;
        std::printf("peak %g Hz at %g dB\nsamples %d, the last at %g s\n", hz->data[peak], db->data[peak],
                    samples->count, seconds->data[seconds->count - 1]);
    }
    QuorviaKvArrayDestroy(hz);
    QuorviaKvArrayDestroy(db);
    QuorviaKvArrayDestroy(seconds);
    QuorviaKvArrayDestroy(samples);
    axn->Release();
    return read ? 0 : 1;
}
