#!/usr/bin/env bash
# Runs the game executable the way a player does (the first command's run: the demo data set as the
# current directory, real heaps, real frame pacing) and checks how the process ended. The run gets
# a Documents folder and a lock folder of its own in a temporary folder, removed afterwards, so it
# never touches the user's settings, saves or lock, and runs beside other tests.
#
# Usage: run-game.sh --game <nerith> --data <demo data folder> [option...]
#   --frames N        NERITH_FRAMES (default 0: the run ends only when closed)
#   --input FILE      NERITH_INPUT_SCRIPT (format at the top of platform/include/platform/input/Input.h)
#   --input-pipe      NERITH_INPUT_SCRIPT names a named pipe that nothing writes to
#   --save-slot N     puts an empty game save file (768,000 zero bytes) into slot N of the
#                     SAVEDATA folder, so the title offers to continue
#   --documents-pipe PATH  puts a named pipe that nothing writes to at PATH below the Documents
#                     folder (such as MarlQuint/NERITH/SAVEDATA/SYSTEM.DAT; repeatable)
#   --data-pipe PATH  runs on a copy of the data folder with a named pipe that nothing writes to
#                     at PATH in place of what is there (such as Data/PACK00_03.PAK; repeatable)
#   --system-file-zeros N  puts a SYSTEM.DAT of N zero bytes into the SAVEDATA folder
#   --term-on TEXT    sends SIGTERM once the game's diagnostics (standard error) show TEXT
#   --term-delay S    waits S seconds between seeing TEXT and sending SIGTERM (default 0)
#   --signal NAME     the signal --term-on sends instead of TERM (such as HUP)
#   --expect TEXT     standard output must contain TEXT (a fixed string; repeatable)
#   --expect-match RE standard output must have a line matching the extended regular expression
#                     RE (repeatable)
#   --reject TEXT     standard output must not contain TEXT (a fixed string; repeatable)
#   --expect-document PATH  the Documents folder must hold a file of some bytes at PATH once the
#                     run has ended (such as MarlQuint/NERITH/SAVEDATA/GAMEDATA00.pcsave; repeatable)
#   --expect-error TEXT  standard error must contain TEXT (a fixed string; repeatable); without
#                     one, standard error must hold nothing that looks like an error or warning
#   --expect-error-once TEXT  as --expect-error, and TEXT stands on one line of standard error only
#   --reject-error TEXT  standard error must not contain TEXT (a fixed string; repeatable)
#   --settings-text TEXT  the settings file NRsetting.ini holds TEXT (printf's format) at the start
#   --expect-setting LINE  the settings file written at the end holds the line LINE (such as
#                     ScreenHeight=720; repeatable)
#   --settings-folder puts a folder where the settings file NRsetting.ini belongs
#   --settings-temporaries  puts what a settings save killed before its rename leaves beside
#                     NRsetting.ini (NRsetting.ini.partial-Zk3q9W), and files of other names (.bak, .Backup, a
#                     folder of the temporary's form): the run must remove the temporary only
#   --lock-held       another holder keeps the single-instance lock through the run; the run
#                     must leave the settings file unwritten
#   --documents-file  makes the Documents folder a plain file, so nothing can be written below it
#   --settings-unwritten  the run must warn that the settings were not written (and must not say
#                     they were)
#   --exit N          the exit status the run must end with (default 0)
#   --timeout S       the run is killed and fails after S seconds (default 150)
#   --seed N          NERITH_SEED (a seeded run repeats frame for frame)
#   --fps N           NERITH_FPS (0: presents do not wait for the display's refresh)
#   --stdout-to FILE  copies the run's standard output to FILE once it has passed
#   --documents DIR   the Documents folder (settings and saves) to use and keep, instead of a
#                     temporary one
#   --documents-from DIR  the temporary Documents folder starts as a copy of DIR (relative to
#                     the data folder)
#   --env NAME=VALUE  one more variable in the game's environment (repeatable)
#   --xvfb WxH        runs the game with its window on the desktop (NERITH_HEADLESS=0) of an
#                     Xvfb of that screen size started for the run; where Xvfb cannot start, the
#                     test is skipped (exit 77)
#   --window-size WxH the game's window (titled NERITH) must show on that desktop with a client
#                     area of that size (xwininfo)
#   --close-on TEXT   once the game's diagnostics (standard error) show TEXT, closes the window as
#                     a person does: gives it the focus and presses Alt+F4 (xdotool)
#   --press-on TEXT   once the diagnostics show TEXT, gives the window the focus, waits
#                     --press-delay seconds (default 0) and holds the key --press names (an X key
#                     name such as Return) down for a quarter of a second
#   --away-on TEXT    once the diagnostics show TEXT, the game's window has the focus and then
#                     another program's window (xlogo) takes it, as a person switching windows
#                     does; a --press-on waits for this first, and gives the focus back
#   --away-before TEXT  the diagnostics may not show TEXT yet once the focus has gone (what is to
#                     happen while the window lacks the focus must not have begun before)
#   --keys FILE       a person at the keyboard of the window: the file's steps, in order, one a
#                     line (# starts a comment): "wait TEXT" until the diagnostics show TEXT;
#                     "press KEY" (an X key name, held a tenth of a second); "press KEY until
#                     TEXT", again every 0.4 s until the diagnostics show TEXT; "hold KEY S" for
#                     S seconds; "hold KEY until TEXT", down until the diagnostics show TEXT;
#                     "close" (Alt+F4). A step's "until" looks only at what the diagnostics show
#                     after the step began; KEY may be a chord such as s+a (held together). The
#                     window has the focus from the first key on
#   --resize-on TEXT  once the diagnostics show TEXT, sizes the window to --resize WxH as a
#                     person dragging its frame does (xdotool windowsize); a --term-on waits for
#                     the resize first
#   --max-fps N       the run's presents ("frames presented") per second of its time may not
#                     exceed N (the frames are paced)
#   --heaps-flat N    the summary's heap line must be there, and no framework heap may hold more
#                     than N bytes more in use at the end than at frame 10000
#   --system-heaps    in builds that serve the framework heaps from the system allocator
#                     (sanitizer builds), keeps them so (every block visible to the sanitizers);
#                     without it such builds run over the real heaps (NERITH_REAL_HEAPS=1), as
#                     every other build does
#
# The run fails on another exit status, on an end by a signal, on a missing summary line (after a
# status of 0: "nerith: <n> frames", then "nerith: settings written to ..." or, with
# --settings-unwritten, the warning that they were not), on a missing --expect or --expect-error
# text, on error-looking lines on standard error when none is expected, and when shut-down
# reports blocks still in a framework heap. Both outputs are printed when it fails.
set -uo pipefail

game=""
data=""
frames=0
input=""
save_slot=""
system_zeros=""
term_on=""
term_delay=0
signal=TERM
expects=()
rejects=()
matches=()
expect_errors=()
reject_errors=()
once_errors=()
settings_text=""
expect_settings=()
expect_documents=()
settings_folder=0
settings_temporaries=0
lock_held=0
documents_file=0
settings_unwritten=0
expected_exit=0
timeout=150
real_heaps=1
seed=""
fps=""
stdout_to=""
documents=""
documents_from=""
extra_env=()
heaps_flat=""
input_pipe=0
xvfb_screen=""
window_size=""
close_on=""
press_on=""
press_key=""
press_delay=0
resize_on=""
away_on=""
away_before=""
keys_file=""
away_pid=""
resize_to=""
max_fps=""
documents_pipes=()
data_pipes=()

while [ $# -gt 0 ]; do
  option=$1
  case "$option" in
    --system-heaps) real_heaps=0; shift; continue ;;
    --settings-folder) settings_folder=1; shift; continue ;;
    --settings-temporaries) settings_temporaries=1; shift; continue ;;
    --lock-held) lock_held=1; shift; continue ;;
    --documents-file) documents_file=1; shift; continue ;;
    --settings-unwritten) settings_unwritten=1; shift; continue ;;
    --input-pipe) input_pipe=1; shift; continue ;;
  esac
  [ $# -ge 2 ] || { echo "run-game: $option needs a value" >&2; exit 2; }
  value=$2
  shift 2
  case "$option" in
    --game) game=$value ;;
    --data) data=$value ;;
    --frames) frames=$value ;;
    --input) input=$value ;;
    --save-slot) save_slot=$value ;;
    --system-file-zeros) system_zeros=$value ;;
    --term-on) term_on=$value ;;
    --term-delay) term_delay=$value ;;
    --signal) signal=$value ;;
    --expect) expects+=("$value") ;;
    --reject) rejects+=("$value") ;;
    --expect-match) matches+=("$value") ;;
    --expect-error) expect_errors+=("$value") ;;
    --expect-error-once) expect_errors+=("$value"); once_errors+=("$value") ;;
    --reject-error) reject_errors+=("$value") ;;
    --settings-text) settings_text=$value ;;
    --expect-setting) expect_settings+=("$value") ;;
    --expect-document) expect_documents+=("$value") ;;
    --exit) expected_exit=$value ;;
    --timeout) timeout=$value ;;
    --seed) seed=$value ;;
    --fps) fps=$value ;;
    --stdout-to) stdout_to=$value ;;
    --documents) documents=$value ;;
    --documents-from) documents_from=$value ;;
    --env) extra_env+=("$value") ;;
    --heaps-flat) heaps_flat=$value ;;
    --documents-pipe) documents_pipes+=("$value") ;;
    --data-pipe) data_pipes+=("$value") ;;
    --xvfb) xvfb_screen=$value ;;
    --window-size) window_size=$value ;;
    --close-on) close_on=$value ;;
    --press-on) press_on=$value ;;
    --press) press_key=$value ;;
    --press-delay) press_delay=$value ;;
    --resize-on) resize_on=$value ;;
    --away-on) away_on=$value ;;
    --away-before) away_before=$value ;;
    --keys) keys_file=$value ;;
    --resize) resize_to=$value ;;
    --max-fps) max_fps=$value ;;
    *) echo "run-game: unknown option $option" >&2; exit 2 ;;
  esac
done
if [ ! -x "$game" ] || [ ! -d "$data" ]; then
  echo "run-game: --game must name the executable and --data the demo data folder" >&2
  exit 2
fi
key_steps=()
if [ -n "$keys_file" ]; then
  [ -f "$keys_file" ] || { echo "run-game: --keys names no file: $keys_file" >&2; exit 2; }
  while IFS= read -r line; do
    line=${line%%#*}
    line=$(echo "$line" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
    [ -n "$line" ] && key_steps+=("$line")
  done < "$keys_file"
fi
# The run's current directory is the data folder: paths given relative to here are made absolute.
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
[ -n "$input" ] && input=$(cd "$(dirname "$input")" && pwd)/$(basename "$input")
[ -n "$documents" ] && { mkdir -p "$documents" && documents=$(cd "$documents" && pwd); }

temp=$(mktemp -d "${TMPDIR:-/tmp}/nerith-run.XXXXXX")
source "$(dirname "$0")/../../support/xvfb.sh"
trap '[ -z "$away_pid" ] || kill "$away_pid" 2>/dev/null; stop_xvfb; rm -rf "$temp"' EXIT
if [ -n "$xvfb_screen" ]; then
  if ! start_xvfb "$xvfb_screen"; then
    echo "run-game: skipped: no X display for the window"
    exit 77
  fi
  extra_env+=(NERITH_HEADLESS=0 DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy)
  if [ -n "$away_on" ] && ! command -v xlogo >/dev/null 2>&1; then
    echo "run-game: skipped: no xlogo to take the focus (scripts/setup.sh installs x11-apps)"
    exit 77
  fi
fi
mkdir -p "$temp/documents" "$temp/lock"
if [ -n "$documents_from" ]; then
  cp -r "$data/$documents_from/." "$temp/documents/"
fi
if [ $settings_folder = 1 ]; then
  mkdir -p "$temp/documents/MarlQuint/NERITH/NRsetting.ini"
fi
settings="${documents:-$temp/documents}/MarlQuint/NERITH"
if [ -n "$settings_text" ]; then
  mkdir -p "$settings"
  # shellcheck disable=SC2059
  printf "$settings_text" > "$settings/NRsetting.ini"
fi
if [ $settings_temporaries = 1 ]; then
  mkdir -p "$settings/NRsetting.ini.partial-Dir000"
  printf '[Lang]\nLangu' > "$settings/NRsetting.ini.partial-Zk3q9W"
  printf 'kept\n' > "$settings/NRsetting.ini.bak"
  printf 'kept\n' > "$settings/NRsetting.ini.Backup"
fi
if [ $lock_held = 1 ]; then
  # Descriptor 9 holds the lock until this script ends; the game is started without it.
  exec 9> "$temp/lock/LarkinSteam.lock"
  flock -n 9 || { echo "run-game: the lock could not be taken for --lock-held"; exit 1; }
fi
if [ $documents_file = 1 ]; then
  rm -rf "$temp/documents"
  : > "$temp/documents"
fi
if [ $input_pipe = 1 ]; then
  input="$temp/input.fifo"
  mkfifo "$input"
fi
for pipe in "${documents_pipes[@]}"; do
  mkdir -p "$(dirname "$temp/documents/$pipe")"
  mkfifo "$temp/documents/$pipe"
done
if [ ${#data_pipes[@]} -gt 0 ]; then
  cp -r "$data"/. "$temp/data"
  data=$temp/data
  for pipe in "${data_pipes[@]}"; do
    rm -rf "$data/$pipe"
    mkfifo "$data/$pipe"
  done
fi
if [ -n "$save_slot" ]; then
  saves="$temp/documents/MarlQuint/NERITH/SAVEDATA"
  mkdir -p "$saves"
  head -c 768000 /dev/zero > "$saves/$(printf 'GAMEDATA%02d.pcsave' "$save_slot")"
fi
if [ -n "$system_zeros" ]; then
  mkdir -p "$settings/SAVEDATA"
  head -c "$system_zeros" /dev/zero > "$settings/SAVEDATA/SYSTEM.DAT"
fi
out="$temp/stdout"
err="$temp/stderr"
: > "$out"
: > "$err"

env_vars=(NERITH_DOCUMENTS_DIR="${documents:-$temp/documents}" NERITH_LOCK_DIR="$temp/lock" NERITH_FRAMES="$frames"
          NERITH_DEBUG_OUTPUT=on NERITH_REAL_HEAPS=$real_heaps "${extra_env[@]}")
[ -n "$input" ] && env_vars+=(NERITH_INPUT_SCRIPT="$input")
[ -n "$seed" ] && env_vars+=(NERITH_SEED="$seed")
[ -n "$fps" ] && env_vars+=(NERITH_FPS="$fps")

(cd "$data" && exec env "${env_vars[@]}" "$game") > "$out" 2> "$err" 9>&- &
pid=$!
started_at=$(date +%s.%N)

fail() {
  echo "run-game: $*"
  echo "---- standard output"; cat "$out"
  echo "---- standard error (last 60 lines)"; tail -n 60 "$err"
  exit 1
}

# The desktop window titled NERITH: its id, and its size once it is mapped ("" until then).
window_id() { xdotool search --name '^NERITH$' 2>/dev/null | head -n 1; }
mapped_size() {
  xwininfo -id "$1" 2>/dev/null |
    awk '/Width:/ { w = $2 } /Height:/ { h = $2 } /Map State: IsViewable/ { v = 1 } END { if (v) print w "x" h }'
}

# Polls every 20 ms: sends SIGTERM once the awaited text shows, kills the run at the time-out.
deadline=$((SECONDS + timeout))
termed=0
closed=0
pressed=0
resized=0
away=0
key_step=0
keys_focused=0
# Where standard error stood when the current --keys step began (-1: not begun), and the keys a
# "hold ... until" step holds down.
step_from=-1
held_keys=""
# Whether the diagnostics showed the text since the current step began.
shown_since_step() { tail -c +$((step_from + 1)) "$err" | grep -qF -- "$1"; }
# One step of --keys; answers 0 once the step is done (the next one is due), 1 while it waits.
take_key_step() {
  local step=$1 word rest key
  word=${step%% *}
  rest=${step#* }
  [ "$rest" = "$step" ] && rest=""
  [ $step_from -ge 0 ] || step_from=$(stat -c %s "$err")
  if [ "$word" = wait ]; then
    grep -qF -- "$rest" "$err"
    return
  fi
  id=$(window_id)
  [ -n "$id" ] || { kill -KILL "$pid"; fail "the keys' step \"$step\" found no window"; }
  if [ $keys_focused = 0 ]; then
    xdotool windowfocus --sync "$id"
    keys_focused=1
  fi
  case "$word" in
    press)
      key=${rest%% *}
      if [ "$key" != "$rest" ]; then
        local until=${rest#* until }
        shown_since_step "$until" && return 0
        xdotool keydown "$key"; sleep 0.1; xdotool keyup "$key"; sleep 0.3
        return 1
      fi
      xdotool keydown "$key"; sleep 0.1; xdotool keyup "$key" ;;
    hold)
      key=${rest%% *}
      if [[ "$rest" == *" until "* ]]; then
        if shown_since_step "${rest#* until }"; then
          xdotool keyup "$key"
          held_keys=""
          return 0
        fi
        [ -n "$held_keys" ] || { xdotool keydown "$key"; held_keys=$key; }
        return 1
      fi
      xdotool keydown "$key"; sleep "${rest#* }"; xdotool keyup "$key" ;;
    close)
      xdotool key alt+F4 ;;
    *)
      kill -KILL "$pid"; fail "the keys' step \"$step\" is not wait, press, hold or close" ;;
  esac
  return 0
}
seen_size=""
while kill -0 "$pid" 2>/dev/null; do
  if [ -n "$term_on" ] && [ $termed = 0 ] && { [ -z "$resize_on" ] || [ $resized = 1 ]; } &&
     grep -qF -- "$term_on" "$err"; then
    sleep "$term_delay"
    kill -"$signal" "$pid" 2>/dev/null
    termed=1
  fi
  if [ -n "$window_size" ] && [ -z "$seen_size" ]; then
    id=$(window_id)
    [ -n "$id" ] && seen_size=$(mapped_size "$id")
  fi
  if [ -n "$close_on" ] && [ $closed = 0 ] && grep -qF -- "$close_on" "$err"; then
    id=$(window_id)
    [ -n "$id" ] || { kill -KILL "$pid"; fail "the diagnostics showed \"$close_on\" but there is no window to close"; }
    xdotool windowfocus --sync "$id" key alt+F4
    closed=1
  fi
  if [ -n "$away_on" ] && [ $away = 0 ] && grep -qF -- "$away_on" "$err"; then
    id=$(window_id)
    [ -n "$id" ] || { kill -KILL "$pid"; fail "the diagnostics showed \"$away_on\" but there is no window to leave"; }
    xdotool windowfocus --sync "$id"
    xlogo -geometry 200x200+0+0 >/dev/null 2>&1 &
    away_pid=$!
    other=""
    for _ in $(seq 100); do
      other=$(xdotool search --class xlogo 2>/dev/null | head -n 1)
      [ -z "$other" ] || [ -z "$(mapped_size "$other")" ] || break
      other=""
      sleep 0.05
    done
    [ -n "$other" ] || { kill -KILL "$pid"; fail "the other window (xlogo) did not show"; }
    xdotool windowfocus --sync "$other"
    if [ -n "$away_before" ] && grep -qF -- "$away_before" "$err"; then
      kill -KILL "$pid"
      fail "the diagnostics showed \"$away_before\" before the focus had gone"
    fi
    away=1
  fi
  if [ -n "$press_on" ] && [ $pressed = 0 ] && { [ -z "$away_on" ] || [ $away = 1 ]; } &&
     grep -qF -- "$press_on" "$err"; then
    id=$(window_id)
    [ -n "$id" ] || { kill -KILL "$pid"; fail "the diagnostics showed \"$press_on\" but there is no window for the key"; }
    xdotool windowfocus --sync "$id"
    sleep "$press_delay"
    # Held over several frames, as a person's press is: the game reads the key's state each frame.
    xdotool keydown "$press_key"
    sleep 0.25
    xdotool keyup "$press_key"
    pressed=1
  fi
  if [ $key_step -lt ${#key_steps[@]} ] && take_key_step "${key_steps[$key_step]}"; then
    key_step=$((key_step + 1))
    step_from=-1
  fi
  if [ -n "$resize_on" ] && [ $resized = 0 ] && grep -qF -- "$resize_on" "$err"; then
    id=$(window_id)
    [ -n "$id" ] || { kill -KILL "$pid"; fail "the diagnostics showed \"$resize_on\" but there is no window to size"; }
    xdotool windowsize --sync "$id" "${resize_to%x*}" "${resize_to#*x}"
    resized=1
  fi
  if [ $SECONDS -ge $deadline ]; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    fail "no end after ${timeout} s; killed"
  fi
  sleep 0.02
done
wait "$pid"
status=$?
ended_at=$(date +%s.%N)

if [ -n "$term_on" ] && [ $termed = 0 ]; then
  fail "the run ended (status $status) before its diagnostics showed \"$term_on\""
fi
if [ -n "$press_on" ] && [ $pressed = 0 ]; then
  fail "the run ended (status $status) before its diagnostics showed \"$press_on\""
fi
if [ $key_step -lt ${#key_steps[@]} ]; then
  fail "the run ended (status $status) at the keys' step \"${key_steps[$key_step]}\""
fi
if [ -n "$away_on" ] && [ $away = 0 ]; then
  fail "the run ended (status $status) before its diagnostics showed \"$away_on\""
fi
if [ -n "$resize_on" ] && [ $resized = 0 ]; then
  fail "the run ended (status $status) before its diagnostics showed \"$resize_on\""
fi
if [ -n "$close_on" ] && [ $closed = 0 ]; then
  fail "the run ended (status $status) before its diagnostics showed \"$close_on\""
fi
if [ -n "$window_size" ] && [ "$seen_size" != "$window_size" ]; then
  fail "the window on the desktop was ${seen_size:-never seen mapped}, not $window_size"
fi
if [ $status -gt 128 ] && [ $status != "$expected_exit" ]; then
  fail "ended by signal $((status - 128)) (SIG$(kill -l $((status - 128)) 2>/dev/null))"
fi
[ $status = "$expected_exit" ] || fail "exit status $status, expected $expected_exit"
if [ $status = 0 ]; then
  grep -qE '^nerith: [0-9]+ frames$' "$out" || fail "the summary's frame count is missing"
  if [ $settings_unwritten = 1 ]; then
    grep -q '^nerith: settings written to ' "$out" && fail "the settings are said to be written"
    grep -q '^nerith: warning: the settings were not written to ' "$err" ||
      fail "the warning that the settings were not written is missing"
  else
    grep -q '^nerith: settings written to ' "$out" || fail "the summary's settings line is missing"
  fi
fi
if [ $settings_temporaries = 1 ]; then
  [ -e "$settings/NRsetting.ini.partial-Zk3q9W" ] && fail "the settings temporary left by an interrupted save is still there"
  [ -f "$settings/NRsetting.ini.bak" ] && [ -f "$settings/NRsetting.ini.Backup" ] && [ -d "$settings/NRsetting.ini.partial-Dir000" ] ||
    fail "files beside the settings that are not the writer's temporaries were removed"
fi
if [ $lock_held = 1 ] && [ -e "$settings/NRsetting.ini" ]; then
  fail "the settings file was written though another instance held the lock"
fi
for text in "${expects[@]}"; do
  grep -qF -- "$text" "$out" || fail "standard output lacks \"$text\""
done
for text in "${rejects[@]}"; do
  grep -qF -- "$text" "$out" && fail "standard output holds \"$text\""
done
for pattern in "${matches[@]}"; do
  grep -qE -- "$pattern" "$out" || fail "standard output has no line matching \"$pattern\""
done
for path in "${expect_documents[@]}"; do
  [ -s "${documents:-$temp/documents}/$path" ] || fail "the Documents folder holds no file $path with bytes in it"
done
for text in "${expect_errors[@]}"; do
  grep -qF -- "$text" "$err" || fail "standard error lacks \"$text\""
done
for text in "${once_errors[@]}"; do
  count=$(grep -cF -- "$text" "$err")
  [ "$count" -le 1 ] || fail "standard error holds \"$text\" on $count lines, not once"
done
for text in "${reject_errors[@]}"; do
  grep -qF -- "$text" "$err" && fail "standard error holds \"$text\""
done
for line in "${expect_settings[@]}"; do
  grep -qxF -- "$line" "$settings/NRsetting.ini" || fail "the settings file written lacks the line \"$line\""
done
# A normal run says nothing on standard error that looks like a problem. The demo set carries the
# music and ambience the playthrough plays only: the lines naming the other music and ambient sound
# files a run asks for (a boss's music, another map's ambience) are not taken as problems.
if [ ${#expect_errors[@]} = 0 ] && [ $settings_unwritten = 0 ] &&
   grep -vE '^nerith: the sound file .*[.]vvs cannot be opened; it stays silent$' "$err" |
   grep -qiE 'err[12]_|war[123]_|error|warning|fail|could not|cannot|not found|missing'; then
  fail "standard error holds lines that look like errors"
fi
if grep -qE 'blocks are still in the [A-Za-z-]+ heap as it is taken down' "$err"; then
  fail "shut-down reports blocks left in a framework heap"
fi
if [ -n "$max_fps" ]; then
  presented=$(sed -n 's/^nerith: graphics: .* \([0-9][0-9]*\) frames presented, .*/\1/p' "$out")
  [ -n "$presented" ] || fail "the graphics line counts no frames presented"
  rate=$(awk -v n="$presented" -v a="$started_at" -v b="$ended_at" 'BEGIN { printf "%.1f", n / (b - a) }')
  echo "run-game: $presented frames presented in $(awk -v a="$started_at" -v b="$ended_at" 'BEGIN { printf "%.1f", b - a }') s, $rate a second"
  awk -v r="$rate" -v m="$max_fps" 'BEGIN { exit !(r <= m) }' || fail "$rate frames a second, more than $max_fps"
fi
if [ -n "$heaps_flat" ]; then
  heaps=$(grep -E '^nerith: heaps in use at frame [0-9]+ / at the end \(bytes\):' "$out") ||
    fail "the summary's heap line is missing"
  # "Name A / B" per heap: B may exceed A by at most the allowance.
  grown=$(echo "${heaps#*:*:}" | tr ',' '\n' |
          awk -v allowed="$heaps_flat" 'NF == 4 && $4 - $2 > allowed { print $1 " grew by " $4 - $2 " bytes" }')
  [ -z "$grown" ] || fail "heaps grew between frame 10000 and the end: $grown"
fi
[ -n "$stdout_to" ] && cp "$out" "$stdout_to"
echo "run-game: exit status $status; $(grep -E '^nerith: [0-9]+ frames' "$out" || true)"
