// The C++ form of automation.c, from the installed header alone.
//   automation-cxx WAVE
#include <IQuorvia_KV.h>

#include <cstdio>

using namespace quorvia_kv;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    IClassFactory* factory = nullptr;
    if (FAILED(QuorviaKvGetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return 1;
    IQuorvia_KV* axn = nullptr;
    HRESULT hr = factory->CreateInstance(nullptr, IID_IQuorvia_KV, reinterpret_cast<void**>(&axn));
    if (hr != S_OK) {
        std::fprintf(stderr, "create: 0x%08x\n", unsigned(hr));
        return 1;
    }
    int32_t position = -1;
    // The || chain keeps the order: the file is opened, three blocks are stepped, then the
    // position is read. The first call that does not return S_OK skips the rest and ends the run.
    if (axn->OpenWaveFile(argv[1]) != S_OK || axn->StepBlocks(3) != S_OK || axn->GetCurrentSample(&position) != S_OK)
        return 1;
    std::printf("position %d\n", int(position));
    axn->Release();
    // The lock taken here is given back at once, leaving the count balanced before the factory is
    // released.
    if (factory->LockServer(1) != S_OK || factory->LockServer(0) != S_OK) return 1;
    factory->Release();
    return 0;
}
