#!/usr/bin/env bash
# Compiles the libraries' C headers, together, as C89, C99, C++98 and C++17 with gcc and clang
# (-pedantic, every warning an error), in a program that uses their types. The automation
# client's header gives C++17 its classes and every other language its C form.
#   header-test.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvheaders-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cat > "$work/use.c" <<'C'
#include <Brindec.h>
#include <IQuorvia_KV.h>
#include <Trevlink.h>

static int32_t Progress(int32_t counter) { return counter; }

static QuorviaKvResult Spectrum(void* object, QuorviaKvArray** f, QuorviaKvArray** a)
{
#if defined(__cplusplus) && __cplusplus >= 201703L
    return static_cast<quorvia_kv::IQuorvia_KV*>(object)->GetSpectrum(0, f, a);
#else
    IQuorvia_KV* axn = (IQuorvia_KV*)object;
    return axn->lpVtbl->GetSpectrum(axn, 0, f, a);
#endif
}

int main(void)
{
    MP3Bool done = 0;
    TrevlinkChar16 path[TREVLINK_PATH_CHARS];
    HidDeviceEntry entry;
    uint16_t vendor = 0, product = 0, interfaceNumber = 0;
    void* object = 0;
    QuorviaKvArray* frequencies = 0;
    QuorviaKvArray* amplitudes = 0;
    path[0] = 0;
    entry.DevicePath[0] = 0;
    MP3SetExternalValues(0, 1, Progress, 0);
    if (MP3Init(0) && MP3Play(0, 0, 0, &done) == 0)
        return 1;
    ParseDeviceName(path, &vendor, &product, &interfaceNumber);
    if (QuorviaKvCreateInstance(0, QUORVIA_KV_IID_IQUORVIA_KV, &object) == QUORVIA_KV_S_OK &&
        QUORVIA_KV_SUCCEEDED(Spectrum(object, &frequencies, &amplitudes)))
        QuorviaKvArrayDestroy(frequencies);
    return OpenUSBHIDDevicePath(path) != 0 || InitializeHIDUSBPacket(&entry) != 0;
}
C
cp "$work/use.c" "$work/use.cpp"
failed=0
for compiler in gcc clang g++ clang++; do
  command -v "$compiler" >/dev/null || { echo "header test: no $compiler" >&2; exit 1; }
  case "$compiler" in
    *++) file="$work/use.cpp"; standards="c++98 c++17" ;;
    *) file="$work/use.c"; standards="c89 c99" ;;
  esac
  for std in $standards; do
    if ! "$compiler" -std="$std" -pedantic -Wall -Wextra -Werror -I"$src/mp3" -I"$src/devicelink" -I"$src/automation/client" \
        -fsyntax-only "$file" 2>"$work/errors.txt"; then
      echo "header test: $compiler -std=$std fails:" >&2
      head -n 20 "$work/errors.txt" >&2
      failed=1
    fi
  done
done
[ "$failed" = 0 ] && echo "header test: the headers compile as C89, C99, C++98 and C++17 with gcc and clang"
exit "$failed"
