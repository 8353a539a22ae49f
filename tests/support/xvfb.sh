# Sourced by the test scripts that need an X display: start_xvfb WIDTHxHEIGHT starts an Xvfb of
# that screen size on a display number it picks itself (-displayfd) and exports DISPLAY; it
# answers 1, with the reason on standard error, when there is no Xvfb or it does not come up.
# stop_xvfb ends it again (the scripts call it on exit).
xvfb_pid=""
xvfb_folder=""

start_xvfb() {
  local screen="$1"
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "xvfb: no Xvfb here (scripts/setup.sh installs it)" >&2
    return 1
  fi
  xvfb_folder=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$xvfb_folder/display" \
    >"$xvfb_folder/log" 2>&1 &
  xvfb_pid=$!
  local number=""
  for _ in $(seq 100); do
    number=$(tr -dc '0-9' <"$xvfb_folder/display")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "xvfb: Xvfb did not start: $(tail -n 3 "$xvfb_folder/log" | tr '\n' ' ')" >&2
    stop_xvfb
    return 1
  fi
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
  return 0
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  fi
  if [ -n "$xvfb_folder" ]; then
    rm -rf "$xvfb_folder"
    xvfb_folder=""
  fi
}
