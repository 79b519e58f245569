#!/usr/bin/env bash
# Compiles the two libraries' C headers, together, as C89, C99, C++98 and C++17 with gcc and
# clang (-pedantic, every warning an error), in a program that uses their types.
#   header-test.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/qvheaders-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cat > "$work/use.c" <<'C'
#include <Brindec.h>
#include <Trevlink.h>

static int32_t Progress(int32_t counter) { return counter; }

int main(void)
{
    MP3Bool done = 0;
    TrevlinkChar16 path[TREVLINK_PATH_CHARS];
    HidDeviceEntry entry;
    uint16_t vendor = 0, product = 0, interfaceNumber = 0;
    path[0] = 0;
    entry.DevicePath[0] = 0;
    MP3SetExternalValues(0, 1, Progress, 0);
    if (MP3Init(0) && MP3Play(0, 0, 0, &done) == 0)
        return 1;
    ParseDeviceName(path, &vendor, &product, &interfaceNumber);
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
    if ! "$compiler" -std="$std" -pedantic -Wall -Wextra -Werror -I"$src/mp3" -I"$src/devicelink" \
        -fsyntax-only "$file" 2>"$work/errors.txt"; then
      echo "header test: $compiler -std=$std fails:" >&2
      head -n 20 "$work/errors.txt" >&2
      failed=1
    fi
  done
done
[ "$failed" = 0 ] && echo "header test: both headers compile as C89, C99, C++98 and C++17 with gcc and clang"
exit "$failed"
