#!/usr/bin/env bash
# What live analysis costs, measured as a user runs it (CI does not run this script): for each
# setting the analyzer (bench/LiveAnalysisLoad.cpp, the program with a measuring timer) starts
# under an X server of its own on a JACK dummy server of its own, with its configuration
# written for the setting, and presses Run; a 1 kHz tone plays into both inputs. After a few
# seconds it measures for QUORVEX_LOAD_SECONDS and prints blocks analysed a second, blocks of
# new data a second, its CPU time as a percentage of one core (from /proc/PID/stat) and the
# late periods (xruns) the server reported to it, the late-period lines of the server's own log
# and the machine's load average. A screenshot of each setting is kept.
#
# The server's late-period lines are also counted by whom they blame, from the tones' connection
# to the end of the measurement: client_late_lines gives each JACK client's, driver_late_lines the
# dummy driver's own wake-ups that came late. "quorvex" is the analyzer; the tones are trivial
# clients; "quorvex-listener" (tests/tools/JackListener.cpp) is a trivial client fed from the
# same ports as the analyzer, so the server runs it after the same clients. The listener is the
# analyzer's baseline: the server counts a client "Triggered" as soon as its first source has
# finished, so a client behind a tone that came late is blamed too, whatever its own work. A
# client "Running" had not finished its callback when the server checked. listener_cpu_percent
# is its CPU time as a share of one core from its connection to the end of the measurement: what
# being woken once a period costs a JACK client that does nothing else.
#
# Settings (QUORVEX_LOAD_SETTINGS picks some, in this order by default):
#   spectrum48   48 kHz, 8192 points, stereo, both channels, the spectrum view only
#   views192     192 kHz, 8192 points, stereo, both channels, all five views
#   transfer192  192 kHz, 65536 points, transfer function + coherence, all five views
#   late192      as views192 for QUORVEX_LATE_SECONDS (600): the late periods of a long run
#
#   QUORVEX_BUILD_DIR      the build folder (build/); QUORVEX_SKIP_BUILD=1 uses it as it is
#   QUORVEX_LOAD_SECONDS   measuring time of a setting (60)
#   QUORVEX_LOAD_PERIOD    JACK period in frames (256)
#   QUORVEX_LOAD_PIN       "A,J,X": cores for the analyzer, the server and the X server (none)
#   QUORVEX_LOAD_OUT       where the screenshots and logs go (<build>/live-load)
# Every process the script starts is ended by its PID.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEX_BUILD_DIR:-$root/build}"
if [ "${QUORVEX_SKIP_BUILD:-0}" != 1 ]; then
  bash "$root/scripts/build.sh"
fi
seconds="${QUORVEX_LOAD_SECONDS:-60}"
late_seconds="${QUORVEX_LATE_SECONDS:-600}"
period="${QUORVEX_LOAD_PERIOD:-256}"
settings="${QUORVEX_LOAD_SETTINGS:-spectrum48 views192 transfer192 late192}"
out="${QUORVEX_LOAD_OUT:-$build/live-load}"
harness="$build/bench/live-analysis-load"
tone="$build/tests/jack-tone"
listener="$build/tests/jack-listener"
for program in "$harness" "$tone" "$listener"; do
  if [ ! -x "$program" ]; then
    echo "live-load: $program is not built" >&2
    exit 1
  fi
done
pin_analyzer="" pin_server="" pin_x=""
if [ -n "${QUORVEX_LOAD_PIN:-}" ]; then
  IFS=, read -r pin_analyzer pin_server pin_x <<<"$QUORVEX_LOAD_PIN"
fi
pinned() {  # pinned CORE COMMAND...: COMMAND on CORE, or as it is without a core
  local core=$1
  shift
  # exec: started in the background, the subshell becomes the program, so that $! is its PID.
  if [ -n "$core" ]; then exec taskset -c "$core" "$@"; else exec "$@"; fi
}

mkdir -p "$out"
work="$(mktemp -d "${TMPDIR:-/tmp}/live-load.XXXXXX")"
started=()
stop_pid() {  # ends a process this script started, by its PID, and waits for it
  local pid=$1
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local kept=() p
  for p in "${started[@]}"; do [ "$p" = "$pid" ] || kept+=("$p"); done
  started=("${kept[@]}")
}
cpu_ticks() {  # cpu_ticks PID: user and system time of a process in clock ticks
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || { echo 0; return; }
  # After the name, which ends at the last ")": state is field 3, utime and stime 14 and 15.
  awk '{print $12 + $13}' <<<"${stat##*) }"
}
cleanup() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do stop_pid "${started[i]}"; done
  rm -rf "$work"
}
trap cleanup EXIT

# The X server, on the first free display from :140 on.
display_number=140
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$((display_number + 1))
done
pinned "$pin_x" Xvfb ":$display_number" -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
started+=("$xvfb")
for _ in $(seq 200); do
  [ -e "/tmp/.X11-unix/X$display_number" ] && break
  sleep 0.05
done
if [ ! -e "/tmp/.X11-unix/X$display_number" ]; then
  echo "live-load: the X server did not start" >&2
  exit 1
fi
export DISPLAY=":$display_number"

await_line() {  # await_line PATTERN FILE PID TENTHS: FILE has a line of PATTERN before PID ends or time is up
  local pattern=$1 file=$2 pid=$3 tenths=$4
  for _ in $(seq "$tenths"); do
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "$pattern" "$file" 2>/dev/null
}

# setting NAME -> rate fft channel-processing views measuring-seconds
describe() {
  case "$1" in
  spectrum48) echo "48000 8192 2 spectrum $seconds" ;;
  views192) echo "192000 8192 2 all $seconds" ;;
  transfer192) echo "192000 65536 11 all $seconds" ;;
  late192) echo "192000 8192 2 all $late_seconds" ;;
  *) return 1 ;;
  esac
}

# The analyzer's configuration for a setting, in its data root (the folder above bin/).
write_configuration() {  # write_configuration FOLDER SERVER RATE FFT MODE VIEWS
  local folder=$1 server=$2 rate=$3 fft=$4 mode=$5 views=$6
  local all=0
  [ "$views" = all ] && all=1
  cat >"$folder/quorvex.cfg" <<EOF
[Device]
SoundCardDriverMode=1
InputDeviceName=$server
OutputDeviceName=$server
[Mode]
OpMode=1
[Settings]
FFTsize=$fft
SamplingRate=$rate
BytesPerSample=2
NumChannels=2
ChannelProcessing=$mode
[ViewStatus]
Main=1
TimeSeries=$all
SpectraPlot=1
PhasePlot=$all
Spectrogram=$all
SurfacePlot=$all
EOF
}

run_setting() {
  local name=$1
  local rate fft mode views measure
  read -r rate fft mode views measure <<<"$(describe "$name")"
  local folder="$work/$name"
  mkdir -p "$folder/bin" "$folder/home" "$folder/xdg"
  # The data folders the analyzer expects beside bin/ (a missing one stops the run with a message).
  local data
  for data in wave config cal miccomp overlay log reverb Thd macro filter; do mkdir -p "$folder/$data"; done
  chmod 700 "$folder/xdg"
  cp "$harness" "$folder/bin/quorvex"
  local server="live-load-$$-$name"
  write_configuration "$folder" "$server" "$rate" "$fft" "$mode" "$views"

  pinned "$pin_server" jackd -n "$server" -d dummy -r "$rate" -p "$period" </dev/null >"$out/$name-jackd.log" 2>&1 &
  local jackd=$!
  started+=("$jackd")
  local up=0
  for _ in $(seq 600); do  # up to 30 s on a busy machine
    if JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1; then
      up=1
      break
    fi
    sleep 0.05
  done
  if [ "$up" != 1 ]; then
    echo "live-load: $name: the JACK server did not start" >&2
    return 1
  fi

  local log="$out/$name-analyzer.log"
  (
    cd "$folder"
    export HOME="$folder/home" XDG_RUNTIME_DIR="$folder/xdg" QT_QPA_PLATFORM=xcb
    export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1
    unset DBUS_SESSION_BUS_ADDRESS
    exec taskset -c "${pin_analyzer:-0-$(($(nproc) - 1))}" "$folder/bin/quorvex" "$measure" 5 3
  ) >"$log" 2>&1 &
  local analyzer=$!
  started+=("$analyzer")
  await_line '^live-load: ' "$log" "$analyzer" 1200 || true
  if ! grep -q '^live-load: running' "$log"; then
    echo "live-load: $name: the analyzer did not run:" >&2
    cat "$log" >&2
    return 1
  fi
  local tones=()
  for port in in_1 in_2; do
    JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 "$tone" 1000 0.5 "quorvex:$port" \
      >"$out/$name-tone-$port.log" 2>&1 &
    tones+=("$!")
    started+=("$!")
  done
  local i
  for i in 0 1; do
    await_line '^connected' "$out/$name-tone-in_$((i + 1)).log" "${tones[i]}" 300 ||
      echo "live-load: $name: tone $((i + 1)) did not connect" >&2
  done
  # Started once the tones feed the analyzer: it copies the analyzer's connections.
  local listener_log="$out/$name-listener.log"
  JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 "$listener" quorvex:in_1 quorvex:in_2 \
    >"$listener_log" 2>&1 &
  local listening=$!
  started+=("$listening")
  await_line '^connected' "$listener_log" "$listening" 300 ||
    echo "live-load: $name: the listener did not connect" >&2
  # The clients by name (the part of a port name before its last colon), the server's own aside.
  local clients
  clients="$(JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 jack_lsp 2>/dev/null |
    sed -n 's/:[^:]*$//p' | grep -vx system | sort -u)" || true
  local window_start
  window_start=$(wc -l <"$out/$name-jackd.log")
  local listener_ticks listener_since
  listener_ticks=$(cpu_ticks "$listening")
  listener_since=$(date +%s.%N)

  while ! grep -q '^live-load: seconds=' "$log"; do
    if ! kill -0 "$analyzer" 2>/dev/null; then
      echo "live-load: $name: the analyzer ended early:" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.5
  done
  local window_end
  window_end=$(wc -l <"$out/$name-jackd.log")
  local listener_cpu
  listener_cpu=$(awk -v a="$listener_ticks" -v b="$(cpu_ticks "$listening")" -v t0="$listener_since" \
    -v t1="$(date +%s.%N)" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / (t1 - t0) }')
  import-im6.q16 -window root "$out/$name.png" 2>/dev/null || echo "live-load: $name: no screenshot" >&2
  wait "$analyzer" || true
  stop_pid "$analyzer"
  stop_pid "$listening"
  for pid in "${tones[@]}"; do stop_pid "$pid"; done
  stop_pid "$jackd"
  local late
  late=$(grep -c 'was not finished\|XRun' "$out/$name-jackd.log" || true)
  local window by_client="" client count
  window="$(sed -n "$((window_start + 1)),${window_end}p" "$out/$name-jackd.log")"
  # A client's lines: "client = NAME was not finished, state = S" and "client NAME finished
  # after current callback".
  for client in $clients; do
    count=$(grep -cF -e "client = $client was not finished" -e "client $client finished after" <<<"$window" || true)
    by_client+="${by_client:+,}$client:$count"
  done
  local driver_late
  driver_late=$(grep -c 'JackTimedDriver::Process XRun' <<<"$window" || true)
  local figures
  figures="$(grep '^live-load: seconds=' "$log" | sed 's/^live-load: //')"
  # The machine's load over the last 1, 5 and 15 minutes, as the run ends.
  local load
  load="$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' /)"
  echo "live-load: $name $figures listener_cpu_percent=$listener_cpu server_late_lines=$late load_average=$load" \
    "client_late_lines=$by_client driver_late_lines=$driver_late"
}

for name in $settings; do
  if ! describe "$name" >/dev/null; then
    echo "live-load: no setting $name" >&2
    exit 2
  fi
  run_setting "$name"
done
echo "live-load: screenshots and logs in $out"
