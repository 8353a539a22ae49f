#!/usr/bin/env bash
# The game's window on an X display of its own (Xvfb) on the Vulkan device with the validation
# layer: one of the screenshots of the window (xwd) taken over its first seconds, not all of one
# colour, must equal a PNG dump of the back buffer (NERITH_GPU_DUMP: every 60th present), the run
# must end with 0 and its graphics line must count 0 validation errors. Skipped (77) where Xvfb cannot start.
# Usage: window-shows-frames.sh --game <nerith> --data <demo data> --compare <shot-matches-dump>
set -uo pipefail
game="" data="" compare=""
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game=$2 ;;
    --data) data=$2 ;;
    --compare) compare=$2 ;;
    *) echo "window-shows-frames: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
source "$(dirname "$0")/../../support/xvfb.sh"
temp=$(mktemp -d "${TMPDIR:-/tmp}/nerith-window.XXXXXX")
trap 'stop_xvfb; rm -rf "$temp"' EXIT
if ! start_xvfb 1600x1000; then
  echo "window-shows-frames: skipped: no X display for the window"
  exit 77
fi
if ! command -v xwd >/dev/null 2>&1; then
  echo "window-shows-frames: skipped: no xwd (scripts/setup.sh installs x11-apps)"
  exit 77
fi
mkdir -p "$temp/documents" "$temp/lock" "$temp/dump"
(cd "$data" && exec env NERITH_HEADLESS=0 NERITH_GPU=vulkan NERITH_GPU_VALIDATION=1 SDL_AUDIODRIVER=dummy \
  NERITH_FRAMES=0 NERITH_GPU_DUMP="$temp/dump" NERITH_DOCUMENTS_DIR="$temp/documents" NERITH_LOCK_DIR="$temp/lock" \
  "$game" >"$temp/out" 2>"$temp/err") &
pid=$!
fail() {
  echo "window-shows-frames: $1"
  echo "--- standard output"; tail -n 30 "$temp/out"
  echo "--- standard error"; tail -n 30 "$temp/err"
  kill -KILL "$pid" 2>/dev/null
  exit 1
}
# The window comes up with the logos, which hold each picture for a while (and frames follow the
# clock): of screenshots taken over the first seconds, some fall on frames that were dumped.
window=""
for _ in $(seq 600); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"NERITH"/ {print $1; exit}')
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the run ended before its window showed"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled NERITH on the display within a minute"
for shot in $(seq 40); do
  xwd -id "$window" -silent >"$temp/shot-$shot.xwd" 2>/dev/null || fail "xwd could not photograph the window"
  sleep 0.2
done
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "the run ended with $status"
grep -q "0 validation errors" "$temp/out" || fail "the graphics line counts validation errors"
grep -q "^gpu: " "$temp/err" && fail "the device reported a problem"
dumps=("$temp"/dump/*.png)
[ -e "${dumps[0]}" ] || fail "no back buffer was dumped"
mapfile -t dumps < <(ls -t "$temp"/dump/*.png)
for shot in "$temp"/shot-*.xwd; do
  if "$compare" "$shot" "${dumps[@]}" >"$temp/compared"; then
    cat "$temp/compared"
    echo "window-shows-frames: the window showed the back buffer"
    exit 0
  fi
done
cat "$temp/compared"
fail "no screenshot of the window equals a frame the back buffer held"
