#!/usr/bin/env bash
# The mix at a sound server, as a player hears it: a PulseAudio server of the test's own with a
# null sink (a sound card that keeps time but plays nowhere) takes the game's SDL audio device
# (NERITH_AUDIO=sdl, SDL's pulseaudio driver) while the title music plays for a few seconds, and
# parec records the sink's monitor. The recording (nerith-capture-level) must hold the music for
# seconds on end, at the peak the game's sound line reports for its mix (the server passes the
# samples at full volume), at the music's loudness, and with no gap: an underrun between the
# game's queue and the server would leave a stretch of digital silence longer than any in the
# music, or cut a note off into silence. Skipped (77) where there is no PulseAudio server or it does not start.
# Usage: sound-capture.sh --game <nerith> --data <demo data> --input <skip-logos.input> --level <nerith-capture-level>
set -uo pipefail
game="" data="" input="" level=""
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game=$2 ;;
    --data) data=$2 ;;
    --input) input=$2 ;;
    --level) level=$2 ;;
    *) echo "sound-capture: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
for tool in pulseaudio pactl parec; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "sound-capture: skipped: no $tool (scripts/setup.sh installs pulseaudio and pulseaudio-utils)"
    exit 77
  fi
done
temp=$(mktemp -d "${TMPDIR:-/tmp}/nerith-sound.XXXXXX")
server_pid="" record_pid=""
cleanup() {
  [ -n "$record_pid" ] && kill "$record_pid" 2>/dev/null && wait "$record_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$temp"
}
trap cleanup EXIT
mkdir -m 700 "$temp/runtime" "$temp/home"
socket="$temp/runtime/native"
# The server of this test alone: no configuration files, no session bus, its socket in the test's
# folder, and a null sink at the game's rate as the default sink.
XDG_RUNTIME_DIR="$temp/runtime" HOME="$temp/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --use-pid-file=no --system=no --disable-shm=yes --log-target=stderr \
  --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
  --load="module-null-sink sink_name=nerith_capture rate=48000 channels=2" >"$temp/server" 2>&1 &
server_pid=$!
export PULSE_SERVER="unix:$socket"
started=0
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && { started=1; break; }
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ $started = 0 ]; then
  echo "sound-capture: skipped: the PulseAudio server did not start: $(grep '^E:' "$temp/server" | head -n 3 | tr '\n' ' ')"
  exit 77
fi
parec -d nerith_capture.monitor --format=s16le --rate=48000 --channels=2 --latency-msec=20 --raw \
  >"$temp/capture.raw" 2>"$temp/record" &
record_pid=$!
# The title is up a little after the logos are skipped; its music then plays for five seconds.
bash "$(dirname "$0")/run-game.sh" --game "$game" --data "$data" --input "$input" \
  --term-on "the title is up" --term-delay 5 --stdout-to "$temp/stdout" \
  --env NERITH_AUDIO=sdl --env SDL_AUDIODRIVER=pulseaudio --env PULSE_SERVER="$PULSE_SERVER" \
  --expect-match "^nerith: sound: music sy_title01 playing since frame [0-9]+, peak .* dB \(2 channels at 48000 Hz, sdl, [0-9]+ passes\)" \
  >"$temp/run" 2>&1
status=$?
sleep 0.3
kill "$record_pid" 2>/dev/null
wait "$record_pid" 2>/dev/null
record_pid=""
if [ $status != 0 ]; then
  cat "$temp/run"
  echo "sound-capture: the run failed"
  exit 1
fi
grep '^nerith: sound: ' "$temp/stdout"
peak=$(sed -n 's/^nerith: sound: .*, peak \(-*[0-9.]*\) dB (.*/\1/p' "$temp/stdout")
[ -n "$peak" ] || { echo "sound-capture: the sound line names no peak"; exit 1; }
# The music's quietest moments are the ends of its notes, each faded out; the longest stretch of
# silence in it, between two beats of the intro, is about 30 ms. Its first seconds measure about
# -36 dB RMS.
"$level" "$temp/capture.raw" --peak-db "$peak" --peak-tolerance-db 1 --rms-db-min -42 --rms-db-max -30 \
  --min-seconds 4 --max-silence-ms 60
