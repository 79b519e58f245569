#!/usr/bin/env bash
# The X server of the window tests, as a ctest fixture:
#   xvfb-fixture.sh start STATE_FOLDER FIRST_DISPLAY   starts Xvfb on the first free display
#       from FIRST_DISPLAY on and writes its pid and display (":N") into STATE_FOLDER;
#   xvfb-fixture.sh stop STATE_FOLDER                  ends that server by its pid.
set -euo pipefail
command=$1
state=$2
case "$command" in
start)
  first=$3
  # A repeated run (ctest --repeat) sets the fixture up again before it ends it once: the server
  # already started serves again instead of a second one that nothing would end.
  if [ -f "$state/pid" ] && [ -f "$state/display" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null &&
    [ "$(cat "/proc/$(cat "$state/pid")/comm" 2>/dev/null)" = Xvfb ]; then
    exit 0
  fi
  mkdir -p "$state"
  rm -f "$state/pid" "$state/display"
  for n in $(seq "$first" $((first + 40))); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp </dev/null >"$state/xvfb.log" 2>&1 &
    pid=$!
    for _ in $(seq 200); do
      [ -S "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$pid" 2>/dev/null; then
      echo "$pid" >"$state/pid"
      echo ":$n" >"$state/display"
      exit 0
    fi
    kill "$pid" 2>/dev/null || true
  done
  echo "xvfb-fixture: no display free from :$first on" >&2
  exit 1
  ;;
stop)
  if [ -f "$state/pid" ]; then
    pid=$(cat "$state/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  rm -f "$state/pid" "$state/display"
  ;;
*)
  echo "usage: $0 start STATE FIRST_DISPLAY | stop STATE" >&2
  exit 2
  ;;
esac
