#!/usr/bin/env bash
# The JACK server of the real-server tests, as a ctest fixture, one per test run:
#   jack-fixture.sh start STATE   starts `jackd -S -n NAME -d dummy -r 48000 -p 256 -C 8 -P 2`
#       with a NAME of this build folder and run (again, when it ends before it answers, for up
#       to two minutes), waits until jack_lsp reaches it, and writes NAME and its PID into
#       STATE/run-RUN;
#   jack-fixture.sh stop STATE    ends that server by its PID with SIGTERM and waits for it (a
#       killed server leaves its entry in the machine's registry of 8 servers).
# RUN is the process id of the ctest run (this script's parent), which is also the parent of
# every test it runs: each test finds its run's server, and runs side by side in one build
# folder keep theirs apart. Starting again within a run keeps the server that runs.
# The server runs synchronously (-S): each period waits for its clients, so that a test machine
# busy with other work delays periods instead of dropping them, and what a test plays into the
# program's ports arrives whole.
set -euo pipefail
command=$1
state=$2
run="$state/run-$PPID"

alive() {
  [ -f "$run/pid" ] && kill -0 "$(cat "$run/pid")" 2>/dev/null
}

case "$command" in
start)
  if alive; then
    exit 0
  fi
  rm -rf "$run"
  mkdir -p "$run"
  name="quorvex-$(printf '%s' "$state" | md5sum | cut -c1-8)-$PPID-$$"
  # Up to two minutes: a loaded machine starts it slowly, and on a machine shared with other
  # runs a server may end at once (the registry of 8 servers full for a moment): it is started
  # again until it answers or the time is up.
  starts=0
  deadline=$((SECONDS + 120))
  pid=0
  while [ "$SECONDS" -lt "$deadline" ]; do
    if [ "$pid" -eq 0 ] || ! kill -0 "$pid" 2>/dev/null; then
      if [ "$pid" -ne 0 ]; then
        wait "$pid" 2>/dev/null || true
        sleep 0.25
      fi
      jackd -S -n "$name" -d dummy -r 48000 -p 256 -C 8 -P 2 </dev/null >"$run/jackd.log" 2>&1 &
      pid=$!
      starts=$((starts + 1))
    fi
    if JACK_DEFAULT_SERVER="$name" JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1; then
      echo "$name" >"$run/name"
      echo "$pid" >"$run/pid"
      exit 0
    fi
    sleep 0.05
  done
  echo "jack-fixture: gave up after $starts starts over 120 s" >&2
  if grep -qi "too many servers already active" "$run/jackd.log"; then
    echo "jack-fixture: the server $name cannot start: this machine's JACK server registry is full" \
      "(8 servers; servers that were killed leave their entries in /dev/shm/jack-shm-registry)." \
      "End the JACK servers that run, or remove that file while none runs." >&2
  else
    echo "jack-fixture: the server $name did not come up:" >&2
    cat "$run/jackd.log" >&2
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit 1
  ;;
stop)
  if [ -f "$run/pid" ]; then
    pid=$(cat "$run/pid")
    kill "$pid" 2>/dev/null || true
    # It needs a second or two, more on a loaded machine; killed, it would leave its entry.
    for _ in $(seq 2400); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "jack-fixture: the server $pid did not end 2 minutes after SIGTERM; it is killed" >&2
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$run"
  ;;
*)
  echo "usage: $0 start STATE | stop STATE" >&2
  exit 2
  ;;
esac
