#!/usr/bin/env bash
# The program soak of scripts/soak.sh, run there on a bus of its own (dbus-run-session) with
# HOME, JACK_DEFAULT_SERVER, SOAK_SECONDS and SOAK_BUILD set. Everything it starts it ends by
# its pid.
set -uo pipefail
build="$SOAK_BUILD"
seconds="$SOAK_SECONDS"
service=org.quorvia_kv.Quorvex.Dde.quorvex
topic=/org/quorvia_kv/Quorvex/Dde/Data
pids=()
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
}
trap cleanup EXIT

call() {
  gdbus call --session --timeout 120 --dest "$service" --object-path "$topic" \
    --method "org.quorvia_kv.Quorvex.Dde.$1" "$2"
}
resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$HOME/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 1200); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done
jack_lsp >/dev/null 2>&1 || { echo "soak: the JACK server did not come up" >&2; exit 1; }

"$build/quorvex" >"$HOME/quorvex.log" 2>&1 &
analyzer=$!
pids+=("$analyzer")
# The tone goes in once the analyzer's input port is there; it waits for it.
"$build/tests/jack-tone" 1000 0.5 >"$HOME/tone.log" 2>&1 &
pids+=($!)
for _ in $(seq 1200); do
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.quorvia_kv.Quorvex 2>/dev/null | grep -q true && break
  sleep 0.1
done
for command in "[Open Time Series]" "[Open Spectrum]" "[Open Phase]" "[Open Spectrogram]" "[Open Surface]" \
  "[Set DataLogging File soak-log.txt]" "[Enable DataLogging]" "[Run]"; do
  call Execute "'$command'" >/dev/null || { echo "soak: $command was refused" >&2; exit 1; }
done

# The client: ten times a second the measurements and a spectrum, for the whole run.
/usr/bin/python3 - "$seconds" >"$HOME/client.log" 2>&1 <<'EOF' &
import sys, time, dbus
bus = dbus.SessionBus()
topic = dbus.Interface(bus.get_object('org.quorvia_kv.Quorvex.Dde.quorvex', '/org/quorvia_kv/Quorvex/Dde/Data'),
                       'org.quorvia_kv.Quorvex.Dde')
end = time.monotonic() + float(sys.argv[1])
asked = 0
while time.monotonic() < end:
    for item in ('Peak Frequency', 'Peak Amplitude', 'Total Power', 'FFT Count', 'Spectrum Left'):
        topic.Request(item)
        asked += 1
    time.sleep(0.1)
print('asked', asked, flush=True)
EOF
client=$!
pids+=("$client")

start=$SECONDS
baseline=""
minute=0
while kill -0 "$client" 2>/dev/null; do
  sleep 1
  if [ $((SECONDS - start)) -ge $(((minute + 1) * 60)) ]; then
    minute=$((minute + 1))
    rss=$(resident_kb "$analyzer")
    echo "soak: minute $minute resident ${rss} kB"
    [ "$minute" -eq 2 ] && baseline=$rss
  fi
done
wait "$client"
client_status=$?
rss=$(resident_kb "$analyzer")
blocks=$(call Request "'FFT Count'")
peak=$(call Request "'Peak Frequency'")
log_bytes=$(stat -c %s "$HOME"/Quorvia_KV/log/soak-log.txt 2>/dev/null || echo 0)
echo "soak: end resident ${rss} kB, blocks $blocks, peak $peak Hz, log ${log_bytes} bytes, $(cat "$HOME/client.log")"
status=0
if [ "$client_status" -ne 0 ]; then
  echo "soak: the client failed:" >&2
  cat "$HOME/client.log" >&2
  status=1
fi
if [ -n "$baseline" ] && [ $((rss - baseline)) -gt 4096 ]; then
  echo "soak: the resident memory grew by $((rss - baseline)) kB after the second minute" >&2
  status=1
fi
case "$peak" in
"('99"* | "('100"*) ;;
*)
  echo "soak: the peak frequency is $peak, not the tone's" >&2
  status=1
  ;;
esac
# The clean end: SIGTERM, as at a logout.
kill "$analyzer"
wait "$analyzer"
echo "soak: the analyzer ended with status $?"
exit "$status"
